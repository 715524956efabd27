/*
 * The table WVCALTB2 holds one row per calibration point: pixel and wavelength are editable, while
 * the estimate and residual columns are computed. Row 0 of WVCALTB1 holds the polynomial degree
 * and R². Each row is paired with a draggable mobileLine in polyTableLines, and addCalValue and
 * remCalValue add or remove one line with each row. Dragging a line writes its pixel into the
 * table and calls updateWVCALTB, which moves the other lines and refits. Board procedures go
 * through session->runProcedure, and each procedure builds its own WindowLink from
 * calibrationLink.
 */
#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "Waiting.h"
#include "CalibrationExchanges.h"
#include "DeviceSession.h"
#include "LinkProcedure.h"
#include "MobileLine.h"
#include "Notifier.h"
#include "NumericHelpers.h"
#include "ReceiveQueue.h"
#include "WavelengthCalibration.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMenu>
#include <QSignalBlocker>

// The wavelength calibration of the calibration page: the table and its fit,
// the clipboard, CALIBRATE and Read Device, and the factory write. The board
// exchanges run over a CalibrationLink so they do not depend on how the
// window reaches the port.

namespace
{
// A calibration exchange is one turn of the session's gate: it starts once
// the capture in flight has its answer, and no capture starts until it ends.
class WindowLink : public CalibrationLink
{
public:
    // Every CalibrationLink call forwards unchanged to the owned LinkProcedure, created under the
    // name "calibration"; procedure() exposes it for procedureOf.
    explicit WindowLink(DeviceSession &session) : turn(session, QStringLiteral("calibration")) {}
    const LinkProcedure &procedure() const { return turn; }

    bool send(const QByteArray &line) override { return turn.send(line); }
    std::optional<QByteArray> nextAnswer(int timeoutMs) override { return turn.nextAnswer(timeoutMs); }
    bool awaitAcknowledgement() override { return turn.awaitAcknowledgement(); }
    void pause(int ms) override { turn.pause(ms); }
    void useLfSeparator() override { turn.useLfSeparator(); }

private:
    LinkProcedure turn;
};

// Cells are centred; a non-editable cell loses only the ItemIsEditable flag.
QTableWidgetItem *newCell(const QString &text, bool editable)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setTextAlignment(Qt::AlignCenter);
    if (!editable)
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    return cell;
}

// An existing item is reused and keeps its flags; a new one is editable only in the pixel and
// wavelength columns (0 and 1).
void setCellText(QTableWidget *table, int row, int column, const QString &text)
{
    if (QTableWidgetItem *cell = table->item(row, column))
        cell->setText(text);
    else
        table->setItem(row, column, newCell(text, column < 2));
}

// A missing cell reads as an empty string.
QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *cell = table->item(row, column);
    return cell ? cell->text() : QString();
}
} // namespace

// Each call makes a new link, so each procedure gets its own LinkProcedure.
std::unique_ptr<CalibrationLink> MainWindow::calibrationLink()
{
    return std::make_unique<WindowLink>(*session);
}

// Only links made by calibrationLink yield a procedure; any other CalibrationLink gives nullptr.
const LinkProcedure *MainWindow::procedureOf(const CalibrationLink &link)
{
    const auto *windowLink = dynamic_cast<const WindowLink *>(&link);
    return windowLink ? &windowLink->procedure() : nullptr;
}

void MainWindow::showCalibrationMessage(const QString &message)
{
    if (popupNotifier && !message.isEmpty())
        popupNotifier->popup(message);
}

// The typed degree is normalised by degreeFromText and written back under a signal blocker, so the
// cell shows the degree actually used without raising a change signal.
int MainWindow::applyDegreeRule()
{
    const int degree = WavelengthCalibration::degreeFromText(cellText(ui->WVCALTB1, 0, 0));
    QSignalBlocker blocker(ui->WVCALTB1);
    setCellText(ui->WVCALTB1, 0, 0, QString::number(degree));
    return degree;
}

// Values are appended, one per row, so indices match rows; callers pass empty vectors.
void MainWindow::readCalibrationTable(QVector<double> &pixels, QVector<double> &lambdas) const
{
    const QTableWidget *table = ui->WVCALTB2;
    for (int row = 0; row < table->rowCount(); ++row) {
        pixels << WavelengthCalibration::cellValue(cellText(table, row, 0));
        lambdas << WavelengthCalibration::cellValue(cellText(table, row, 1));
    }
}

void MainWindow::updateWVCALTB()
{
    // When this runs inside a line's moved signal, sender() is the dragged line, which is skipped
    // below so it is not pulled away from the cursor.
    const auto *sendingLine = qobject_cast<const mobileLine *>(sender());
    redrawCalibFrame();
    redrawLambdaLines(snapAnchors);

    QTableWidget *table = ui->WVCALTB2;
    const QSignalBlocker fitBlocker(ui->WVCALTB1);
    const QSignalBlocker pointBlocker(table);
    // The blockers keep the cell writes below from signalling back into this refit.
    const int degree = applyDegreeRule();
    if (table->rowCount() == 0) {
        setCellText(ui->WVCALTB1, 0, 1, QStringLiteral("-"));
        ui->WVFUNC->setText(QStringLiteral("-"));
        return;
    }

    // The loop is bounded by both the row count and the line count.
    for (int row = 0; row < table->rowCount() && row < polyTableLines.size(); ++row) {
        mobileLine *line = polyTableLines.at(row);
        if (line == sendingLine)
            continue;
        const float pixel = float(WavelengthCalibration::cellValue(cellText(table, row, 0)));
        line->setX(WavelengthCalibration::profileX(pixel, float(params.imageWidth), linePixmap.width()));
    }

    QVector<double> pixels, lambdas;
    readCalibrationTable(pixels, lambdas);
    // An empty coefficient vector means no unique fit exists yet.
    const std::vector<double> coefficients = WavelengthCalibration::fitPolynomial(pixels, lambdas, degree);
    QFont formulaFont = ui->WVFUNC->font();
    formulaFont.setPointSize(7);
    ui->WVFUNC->setFont(formulaFont);
    ui->WVFUNC->setText(WavelengthCalibration::formulaText(coefficients));
    if (coefficients.empty()) {
        // No unique fit yet (too few distinct pixels): nothing to estimate.
        setCellText(ui->WVCALTB1, 0, 1, QStringLiteral("-"));
        for (int row = 0; row < table->rowCount(); ++row) {
            setCellText(table, row, 2, QStringLiteral("-"));
            setCellText(table, row, 3, QStringLiteral("-"));
        }
        return;
    }
    // estimated has one entry per row because pixels does, so row indices apply to both.
    const QVector<double> estimated = polyvalVector(coefficients, degree, pixels);
    setCellText(ui->WVCALTB1, 0, 1, QString::number(WavelengthCalibration::rSquared(estimated, lambdas), 'g', 6));
    for (int row = 0; row < table->rowCount(); ++row) {
        setCellText(table, row, 2, QString::number(estimated.at(row), 'g', 6));
        // Residual is measured minus estimated, e.g. 546.1 measured and 545.9 estimated gives 0.2.
        setCellText(table, row, 3, QString::number(lambdas.at(row) - estimated.at(row), 'g', 6));
    }
}

void MainWindow::WVCALTB_lineMovedEvent(int)
{
    // A pixmap of zero width cannot map positions to pixels, so nothing is done.
    if (linePixmap.width() <= 0)
        return;
    // Every row takes its line's pixel; the refit then puts every line but
    // the dragged one back onto its row.
    QTableWidget *table = ui->WVCALTB2;
    {
        // The writes are blocked so that only the single refit in updateWVCALTB runs.
        const QSignalBlocker blocker(table);
        for (int row = 0; row < table->rowCount() && row < polyTableLines.size(); ++row) {
            const int pixel = WavelengthCalibration::sensorPixel(polyTableLines.at(row)->getPosition(),
                                                                 float(params.imageWidth), linePixmap.width());
            setCellText(table, row, 0, QString::number(pixel));
        }
    }
    updateWVCALTB();
}

void MainWindow::addCalValue(int id)
{
    QTableWidget *table = ui->WVCALTB2;
    {
        const QSignalBlocker fitBlocker(ui->WVCALTB1);
        const QSignalBlocker pointBlocker(table);
        // The new row is always appended at the end, with four "-" cells.
        const int row = table->rowCount();
        table->insertRow(row);
        for (int column = 0; column < 4; ++column)
            table->setItem(row, column, newCell(QStringLiteral("-"), column < 2));
    }
    // Lines are numbered from 1 in creation order and always appended; an insertion shifts cell
    // texts, not lines.
    auto *line = new mobileLine(this, lineScene, linePixmap.width(), linePixmap.height(), 100,
                                QPen(QColor(160, 160, 240), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin), snapAnchors,
                                int(polyTableLines.size()) + 1);
    connect(line, &mobileLine::moved, this, &MainWindow::WVCALTB_lineMovedEvent);
    polyTableLines << line;
    // With id >= 0 the rows from id down are moved one row lower and row id is cleared, e.g. rows
    // 0–2 with id 1: row 3 takes row 2, row 2 takes row 1, and row 1 becomes "-".
    if (id >= 0) {
        for (int row = table->rowCount() - 1; row > id; --row)
            for (int column = 0; column < 4; ++column)
                setCellText(table, row, column, cellText(table, row - 1, column));
        for (int column = 0; column < 4; ++column)
            setCellText(table, id, column, QStringLiteral("-"));
    }
    updateWVCALTB();
}

void MainWindow::remCalValue(int id)
{
    QTableWidget *table = ui->WVCALTB2;
    // With no rows, nothing is removed.
    const int last = table->rowCount() - 1;
    if (last < 0)
        return;
    // With id >= 0 the rows below id move up over it and then the last row goes, e.g. rows 0–3
    // with id 1: row 1 takes row 2, row 2 takes row 3, and row 3 is removed; id -1 removes only
    // the last row.
    if (id >= 0)
        for (int row = id; row < last; ++row)
            for (int column = 0; column < 4; ++column)
                setCellText(table, row, column, cellText(table, row + 1, column));
    {
        const QSignalBlocker fitBlocker(ui->WVCALTB1);
        const QSignalBlocker pointBlocker(table);
        table->removeRow(last);
        if (!polyTableLines.isEmpty())
            polyTableLines.takeLast()->deleteLater();
    }
    updateWVCALTB();
}

void MainWindow::WVCALTB2_insertRow()
{
    // The new row goes above the first selected index's row; with nothing selected nothing is
    // inserted.
    const QModelIndexList selected = ui->WVCALTB2->selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        addCalValue(selected.first().row());
}

void MainWindow::WVCALTB2_removeSelected()
{
    QList<int> rows;
    for (const QModelIndex &index : ui->WVCALTB2->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    // Rows are removed from the highest down so that lower indices stay valid, e.g. rows 1 and 3:
    // removing 1 first would shift the old row 4 into index 3.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        remCalValue(row);
}

void MainWindow::WVCALTB2_copy()
{
    QList<WavelengthCalibration::ClipCell> cells;
    // Each selected cell's row and text are handed to copyText, which builds the clipboard text.
    for (const QModelIndex &index : ui->WVCALTB2->selectionModel()->selectedIndexes())
        cells << WavelengthCalibration::ClipCell{index.row(), index.data().toString()};
    QApplication::clipboard()->setText(WavelengthCalibration::copyText(cells));
}

void MainWindow::WVCALTB2_paste()
{
    const QList<QStringList> lines = WavelengthCalibration::pasteRows(QApplication::clipboard()->text());
    if (lines.isEmpty())
        return;
    const QModelIndexList selected = ui->WVCALTB2->selectionModel()->selectedIndexes();
    // Pasting starts at the first selected row, or at row 0; rows are appended until the target
    // row exists, and only the first two fields of each line are used.
    const int start = selected.isEmpty() ? 0 : selected.first().row();
    QTableWidget *table = ui->WVCALTB2;
    for (int i = 0; i < lines.size(); ++i) {
        const int row = start + i;
        while (table->rowCount() <= row)
            addCalValue(-1);
        const QStringList &fields = lines.at(i);
        setCellText(table, row, 0, fields.at(0));
        if (fields.size() > 1)
            setCellText(table, row, 1, fields.at(1));
    }
}

void MainWindow::WVCALTB2_customMenuRequested(QPoint pos)
{
    QMenu menu(this);
    menu.addAction(tr("Copy"), this, &MainWindow::WVCALTB2_copy);
    menu.addAction(tr("Paste"), this, &MainWindow::WVCALTB2_paste);
    menu.addAction(tr("Remove selected"), this, &MainWindow::WVCALTB2_removeSelected);
    menu.addAction(tr("Insert row"), this, &MainWindow::WVCALTB2_insertRow);
    // exec blocks until an action is chosen or the menu closes; the chosen action calls its slot.
    menu.exec(ui->WVCALTB2->viewport()->mapToGlobal(pos));
}

void MainWindow::on_CALPB_pressed()
{
    // A procedure asked while another runs waits for its end.
    session->runProcedure(QStringLiteral("CALIBRATE"), [this] { calibrate(); });
}

void MainWindow::calibrate()
{
    // CALRB3 writes the correction to flash; CALRB2 writes either the polynomial (WVCALCB index 1)
    // or the four fixed points; with neither checked nothing is sent.
    if (ui->CALRB3->isChecked()) {
        writeNewCorrectionToFlash();
        return;
    }
    if (!ui->CALRB2->isChecked())
        return;
    const std::unique_ptr<CalibrationLink> link = calibrationLink();
    if (ui->WVCALCB->currentIndex() == 1) {
        const int degree = applyDegreeRule();
        QList<QStringList> rows;
        for (int row = 0; row < ui->WVCALTB2->rowCount(); ++row)
            rows << QStringList{cellText(ui->WVCALTB2, row, 0), cellText(ui->WVCALTB2, row, 1)};
        const WavelengthCalibration::TablePoints points = WavelengthCalibration::tablePoints(rows);
        showCalibrationMessage(CalibrationExchanges::writePolynomial(*link, points, degree));
        // After the polynomial write, readBackTail runs on the same link with the firmware
        // version.
        CalibrationExchanges::readBackTail(*link, params.firmwareVersion);
        return;
    }
    const QStringList wavelengths{ui->LEL1->text(), ui->LEL2->text(), ui->LEL3->text(), ui->LEL4->text()};
    const QList<int> pixels{ui->SPL1->value(), ui->SPL2->value(), ui->SPL3->value(), ui->SPL4->value()};
    showCalibrationMessage(CalibrationExchanges::writeFixedPoints(*link, wavelengths, pixels));
}

void MainWindow::on_WCALRD_pressed()
{
    session->runProcedure(QStringLiteral("Read Device"), [this] { readDeviceCalibration(); });
}

void MainWindow::readDeviceCalibration()
{
    const std::unique_ptr<CalibrationLink> link = calibrationLink();
    const CalibrationExchanges::ReadOutcome outcome = CalibrationExchanges::readStoredPolynomial(*link);
    // A timeout and a failed send show the same message; any other outcome that is not Read
    // returns silently.
    if (outcome.kind == CalibrationExchanges::ReadOutcome::TimedOut ||
        outcome.kind == CalibrationExchanges::ReadOutcome::SendFailed) {
        showCalibrationMessage(tr(CalibrationExchanges::readTimedOutMessage));
        return;
    }
    if (outcome.kind != CalibrationExchanges::ReadOutcome::Read)
        return;
    const WavelengthCalibration::StoredPolynomial &stored = outcome.polynomial;
    // The existing rows and their lines are removed from the end before the stored points are
    // added, each step refitting.
    while (ui->WVCALTB2->rowCount() > 0)
        remCalValue(-1);
    for (int i = 0; i < stored.pixels.size(); ++i) {
        addCalValue(-1);
        const int row = ui->WVCALTB2->rowCount() - 1;
        setCellText(ui->WVCALTB2, row, 0, QString::number(stored.pixels.at(i), 'g', 6));
        setCellText(ui->WVCALTB2, row, 1, QString::number(stored.lambdas.at(i), 'g', 6));
    }
    // The stored coefficients, pixels and wavelengths are emitted as read.
    emit newPolycalData(stored.coeffs, stored.pixels, stored.lambdas);
}

namespace
{
// At most count values are converted, stopping early if values is shorter.
QVector<double> widened(const QVector<float> &values, int count)
{
    QVector<double> out;
    for (int i = 0; i < count && i < values.size(); ++i)
        out << double(values.at(i));
    return out;
}
} // namespace

void MainWindow::writePolynomialFromModule(const QVector<float> &coeffs, const QVector<float> &pixels,
                                           const QVector<float> &lambdas, bool temporary)
{
    const QVector<double> c = widened(coeffs, coeffs.size());
    // lambdas is widened to pixels.size(), so both lists have the same length when lambdas is at
    // least that long, which the check below requires.
    const QByteArray line =
        WavelengthCalibration::polynomialLine(widened(pixels, pixels.size()), widened(lambdas, pixels.size()),
                                              std::vector<double>(c.begin(), c.end()), temporary);
    // Nothing is shown for these writes; a refused or failed one is logged.
    if (line.isEmpty() || lambdas.size() < pixels.size()) {
        qDebug() << "[CAL] polynomial from the recalibration module not written";
        return;
    }
    // Asked while another procedure (the handshake) runs: it waits for its end.
    session->runProcedure(QStringLiteral("polynomial from a module"), [this, line] {
        if (!calibrationLink()->send(line))
            qDebug() << "[CAL] polynomial from the recalibration module not written";
    });
}

void MainWindow::onWritePolycalDataRequest(QVector<float> coeffs, QVector<float> pixels, QVector<float> lambdas)
{
    writePolynomialFromModule(coeffs, pixels, lambdas, false);
}

void MainWindow::onWriteTempPolycalDataRequest(QVector<float> coeffs, QVector<float> pixels, QVector<float> lambdas)
{
    writePolynomialFromModule(coeffs, pixels, lambdas, true);
}

void MainWindow::on_FLASH_CBVARIANT_currentTextChanged(QString text)
{
    // The laser wavelength field is enabled only for the RAMAN variant.
    ui->FLASH_SPLASER->setEnabled(text == tr("RAMAN"));
}

void MainWindow::on_FLASH_PBSAVE_clicked()
{
    showCalibrationMessage(tr("Initializing FLASH..."));
    CalibrationExchanges::FlashSetup setup;
    setup.fullRange = ui->FLASH_RBFPGAFULLRANGE->isChecked();
    setup.totalBits = ui->FLASH_FPGALEBIT->text().toInt();
    setup.apparentBits = ui->FLASH_FPGALEDISPBIT->text().toInt();
    const QString camera = ui->FLASH_CBCAMERA->currentText();
    // The camera is matched by its translated label but stored under its untranslated name; an
    // unmatched label leaves setup.camera unset.
    for (const char *name : {"MT9M001", "IMX464", "IMX334"})
        if (camera == tr(name))
            setup.camera = QLatin1String(name);
    setup.blackLevel = ui->CAL_SP_BLV->value();
    setup.gain = float(ui->FLASH_SPGAIN->value());
    setup.exposureMs = quint32(ui->FLASH_SPEXP->value());
    setup.serial = ui->FLASH_LESN->text();
    setup.startRow = ui->FLASH_LESR->text().toInt();

    const QStringList variants{tr("VIS"),    tr("NIR"),   tr("OEM"),  tr("RAMAN"),
                               tr("VISNIR"), tr("UVVIS"), tr("SWIR"), tr("COLOR")};
    // The type code is derived from the current variant text and the translated variant list.
    params.spectrometerType = FactoryFlash::typeCode(ui->FLASH_CBVARIANT->currentText(), variants);
    params.calibrationMethod = ui->FLASH_RBPOLYCAL->isChecked() ? 1 : 0;
    params.startWavelength = quint32(ui->FLASH_SPSTARTWL->value());
    params.stopWavelength = quint32(ui->FLASH_SPSTOPWL->value());
    params.pointCount = quint32(ui->FLASH_SPNBPOINTS->value());
    params.laserWavelength = float(ui->FLASH_SPLASER->value());
    // The intensity calibration's grid follows the new wavelength range at once.
    resizeCalibrationVectors();
    // The advanced block is built after params has been updated, so it carries the same values the
    // window now holds.
    setup.advanced = {quint32(params.spectrometerType),
                      quint32(params.calibrationMethod),
                      params.startWavelength,
                      params.stopWavelength,
                      params.pointCount,
                      params.laserWavelength};
    setup.firmwareVersion = params.firmwareVersion;

    const std::unique_ptr<CalibrationLink> link = calibrationLink();
    showCalibrationMessage(CalibrationExchanges::initFlash(*link, setup));
    // The device parameters are read again after the flash initialisation.
    GetDeviceParameters();
}
