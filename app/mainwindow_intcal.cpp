#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "CalibrationLink.h"
#include "FileDialogs.h"
#include "FlashCalibration.h"
#include "IntensityCalibration.h"
#include "Interlock.h"
#include "ReadableFile.h"
#include "ShellLogging.h"
#include "SaveNames.h"
#include "SpectrumImporter.h"
#include "TimelapseFileTask.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>

#include <utility>

// The intensity calibration of the calibration page and the board's flash
// correction table. The numbers and the board exchanges live in
// IntensityCalibration and FlashCalibration; these slots read the form and
// show the outcome.

bool MainWindow::deviceReady() const
{
    // The board's parameters have arrived and the port has not been lost since.
    return captureAllowed && deviceState != 0;
}

void MainWindow::resizeCalibrationVectors()
{
    intensityVectors.resize(int(params.pointCount), params.startWavelength, params.stopWavelength);
}

void MainWindow::recomputeCalibration()
{
    QCustomPlot *plot = ui->CALCP;
    plot->xAxis->setRange(params.startWavelength, params.stopWavelength);
    qCDebug(lcShell) << "[CAL] recomputing";
    intensityVectors.recompute(int(params.pointCount), float(ui->SBINTCALXMIN->value()),
                               float(ui->SBINTCALXMAX->value()));
    plot->graph(0)->setData(calGrid, storedCorrection);
    plot->graph(1)->setData(calGrid, newCorrection);
    plot->graph(2)->setData(sourceFileX, sourceFileCurve, true);
    plot->graph(3)->setData(calGrid, capturedSpectrum);
    plot->graph(4)->setData(calGrid, correctedCapture);
    plot->graph(5)->setData(calGrid, masterCurve);
    // Without a point inside the rescale range the previous y range stays.
    if (const auto range = intensityVectors.yRange(ui->SBCALXMIN->value(), ui->SBCALXMAX->value()))
        plot->yAxis->setRange(range->first, range->second);
    plot->replot();
}

void MainWindow::on_PBCALCPI_pressed()
{
    session->runProcedure(QStringLiteral("intensity calibration capture"), [this] { captureCalibrationSpectra(); });
}

void MainWindow::captureCalibrationSpectra()
{
    resizeCalibrationVectors();
    IntensityCalibration::CaptureSteps steps;
    steps.sendAlert = [this](const QString &text) { sendCustomAlert(text); };
    bool timedOut = false;
    std::unique_ptr<CalibrationLink> link = calibrationLink();
    // Its captures are its own: they run inside its turn.
    steps.capture = [this, &timedOut, &link](QVector<double> &values, int source) {
        const bool captured = captureSpectrumBlocking(values, source, procedureOf(*link));
        // A locked interlock refuses the lamp at once (and said so); any other failure waited in vain.
        timedOut = !captured && !(source > 0 && interlock && interlock->isLocked());
        return captured;
    };
    const QString message = IntensityCalibration::captureDarkAndLamp(intensityVectors, *link, steps);
    // Its turn ends before the handshake asks for its own.
    link.reset();
    showCalibrationMessage(message);
    // The handshake puts the board's own modes back.
    GetDeviceParameters();
    // Its notices about those modes would otherwise hide why the capture stopped.
    if (timedOut)
        showCalibrationMessage(tr("Connection timed out while capturing"));
    recomputeCalibration();
}

namespace
{

// A calibration file as a worker read it: why it did not open, or what it gave.
struct CalibrationFileRead {
    ReadableFile::Refusal refused;
    IntensityCalibration::CalibrationText text;
};

} // namespace

void MainWindow::chooseCalibrationFile(
    std::function<void(const QString &failure, const QList<QPointF> &pairs, const QString &skipped)> chosen)
{
    const auto done = [this, chosen](const QString &failure, const QList<QPointF> &pairs,
                                     const QString &skipped = QString()) {
        chosen(failure, pairs, skipped);
        emit calibrationFileEnded();
    };
    if (calibrationFileTask) {
        done(tr("Another calibration file is being opened: open this one once it is used."), {});
        return;
    }
    if (!fileDialogs)
        fileDialogs = std::make_shared<FileDialogs>();
    const QString name = fileDialogs->openFileName(this, tr("Open calibration file"), startFolder(lastOpenFolderKey),
                                                   tr("Text files") + QStringLiteral(" (*.txt)"));
    if (name.isEmpty()) {
        done(tr("Invalid calibration file"), {});
        return;
    }
    rememberFolder(lastOpenFolderKey, name);
    // Read on a worker, as a spectrum file is: a file of many lines under
    // the size bound still takes a while.
    auto read = std::make_shared<CalibrationFileRead>();
    calibrationFileTask = new TimelapseFileTask(
        QStringLiteral("CALFILEPROGRESS"), tr("Opening %1...").arg(QFileInfo(name).fileName()),
        [name, read](const TimelapseFileTask::Progress &) {
            QFile file(name);
            read->refused = ReadableFile::open(file, QIODevice::ReadOnly | QIODevice::Text);
            if (!read->refused)
                read->text = IntensityCalibration::readCalibrationText(file);
        },
        this);
    TimelapseFileTask *task = calibrationFileTask;
    connect(task, &TimelapseFileTask::finished, this, [this, task, read, done] {
        task->deleteLater();
        calibrationFileTask = nullptr;
        if (read->refused) {
            done(read->refused.notAFile ? tr("Cannot open calibration file: %1").arg(read->refused.why)
                                        : tr("Cannot open calibration file"),
                 {});
            return;
        }
        if (!read->text.refusal.isEmpty()) {
            done(read->text.refusal, {});
            return;
        }
        // Said before anything is drawn or written to the board.
        const QString skipped = IntensityCalibration::skippedLinesText(read->text);
        showCalibrationMessage(skipped);
        done(QString(), read->text.pairs, skipped);
    });
    task->start();
}

void MainWindow::on_PBCALLOAF_pressed()
{
    chooseCalibrationFile([this](const QString &failure, const QList<QPointF> &pairs, const QString &) {
        ui->CALCP->xAxis->setRange(params.startWavelength, params.stopWavelength);
        resizeCalibrationVectors();
        QString refused = failure;
        if (refused.isEmpty())
            refused = intensityVectors.loadLampCurve(pairs, params.startWavelength, params.stopWavelength,
                                                     int(params.pointCount), ui->CALSL->value(),
                                                     float(ui->SBINTCALXMIN->value()),
                                                     float(ui->SBINTCALXMAX->value()));
        if (refused.isEmpty()) {
            ui->CALCP->graph(2)->setData(sourceFileX, sourceFileCurve, true);
            ui->CALCP->replot();
        } else {
            showCalibrationMessage(refused);
        }
        recomputeCalibration();
    });
}

void MainWindow::on_PBCALLOAM_pressed()
{
    prepareOpen();
}

void MainWindow::importMasterCurve(const ImportedSpectrum &spectrum)
{
    resizeCalibrationVectors();
    intensityVectors.setMaster(spectrum.x, spectrum.y);
    recomputeCalibration();
}

void MainWindow::on_CALSL_valueChanged(int value)
{
    // Dragging recomputes once, 50 ms after the last movement.
    if (!calibrationScaleTimer) {
        calibrationScaleTimer = new QTimer(this);
        calibrationScaleTimer->setSingleShot(true);
        connect(calibrationScaleTimer, &QTimer::timeout, this, &MainWindow::recomputeCalibration);
    }
    calibrationScaleTimer->stop();
    intensityVectors.applyScale(value, int(params.pointCount));
    calibrationScaleTimer->start(50);
    const float percent = IntensityCalibration::sliderPercent(value);
    if (IntensityCalibration::spinNeedsUpdate(ui->CALSB->value(), percent))
        ui->CALSB->setValue(double(percent));
}

void MainWindow::on_CALSB_valueChanged(double value)
{
    const int sliderValue = IntensityCalibration::sliderValueForPercent(value);
    if (sliderValue != ui->CALSL->value())
        ui->CALSL->setValue(sliderValue);
}

void MainWindow::writeFlashCalibration(const QVector<double> &factors, int doneTimeoutMs, const QString &alsoSaid)
{
    // A procedure asked while another runs waits for its end.
    session->runProcedure(QStringLiteral("calibration table write"),
                          [this, factors, doneTimeoutMs, alsoSaid] { writeFlashTable(factors, doneTimeoutMs, alsoSaid); });
}

void MainWindow::writeFlashTable(const QVector<double> &factors, int doneTimeoutMs, const QString &alsoSaid)
{
    if (pacedWriteRunning) {
        showCalibrationMessage(tr("Another transfer to the device is in progress. Please wait."));
        return;
    }
    // Events run between the chunks: the write's procedure holds the link,
    // once the capture in flight has its answer, so nothing else reaches the
    // port meanwhile.
    pacedWriteRunning = true;
    const QString outcome = FlashCalibration::writeTable(
        *calibrationLink(), factors, int(params.pointCount), doneTimeoutMs, [this](int done, int total) {
            statusBar()->showMessage(tr("Writing the calibration table: %1 of %2 bytes").arg(done).arg(total));
        });
    pacedWriteRunning = false;
    statusBar()->clearMessage();
    showCalibrationMessage(alsoSaid.isEmpty() ? outcome : outcome + QLatin1Char('\n') + alsoSaid);
}

void MainWindow::writeNewCorrectionToFlash()
{
    const int count = int(params.pointCount);
    // The table's own limits first: they hold whatever was captured.
    const QString refused = FlashCalibration::refusal(count, count)
                                .value_or(intensityVectors.correctionRefusal(count, float(ui->SBINTCALXMIN->value()),
                                                                             float(ui->SBINTCALXMAX->value())));
    if (!refused.isEmpty()) {
        showCalibrationMessage(refused);
        return;
    }
    writeFlashCalibration(intensityVectors.newFactors(count), FlashCalibration::calibrateDoneTimeoutMs);
}

void MainWindow::on_PBCALERASE_pressed()
{
    if (!deviceReady()) {
        showCalibrationMessage(tr("Cannot erase calibration: device not connected"));
        return;
    }
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("Erase calibration"),
                              tr("This will erase the intensity calibration currently stored on the device. Continue?"),
                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    resizeCalibrationVectors();
    writeFlashCalibration(QVector<double>(int(params.pointCount), 1.0), FlashCalibration::doneTimeoutMs);
}

void MainWindow::on_PBCALWRITEFILE_pressed()
{
    if (!deviceReady()) {
        showCalibrationMessage(tr("Cannot write calibration: device not connected"));
        return;
    }
    chooseCalibrationFile([this](const QString &failure, const QList<QPointF> &pairs, const QString &skipped) {
        if (!failure.isEmpty()) {
            showCalibrationMessage(failure);
            return;
        }
        // The board may have gone while the file was read.
        if (!deviceReady()) {
            showCalibrationMessage(tr("Cannot write calibration: device not connected"));
            return;
        }
        resizeCalibrationVectors();
        const int count = int(params.pointCount);
        if (const std::optional<QString> refused =
                FlashCalibration::fileRefusal(count, pairs, params.startWavelength, params.stopWavelength)) {
            showCalibrationMessage(*refused);
            return;
        }
        writeFlashCalibration(
            FlashCalibration::factorsFromFile(pairs, params.startWavelength, params.stopWavelength, count),
            FlashCalibration::doneTimeoutMs, skipped);
    });
}

void MainWindow::on_PBCALRFLASH_pressed()
{
    session->runProcedure(QStringLiteral("Read flash"), [this] { readFlashTable(); });
}

void MainWindow::readFlashTable()
{
    resizeCalibrationVectors();
    if (!deviceReady())
        return;
    ui->CALCP->xAxis->setRange(params.startWavelength, params.stopWavelength);
    if (const std::optional<QVector<double>> stored =
            FlashCalibration::readTable(*calibrationLink(), int(params.pointCount))) {
        storedCorrection = *stored;
        ui->CALCP->graph(0)->setData(calGrid, storedCorrection);
        ui->CALCP->replot();
    } else {
        qDebug() << "[CAL]" << FlashCalibration::readTimedOutMessage;
        showCalibrationMessage(tr(FlashCalibration::readTimedOutMessage));
    }
    recomputeCalibration();
}
