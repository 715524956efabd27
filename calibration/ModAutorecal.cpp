#include "ModAutorecal.h"

#include "LanguageFollower.h"
#include "ui_ModAutorecal.h"

#include "CustomTable.h"
#include "OrlaChart.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>

namespace
{
// Shared by every instance; read when one is built.
AutoRecalibration::Config settings;

void readAutorecalConfig()
{
    AutoRecalibration::readConfigFile(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                                          QLatin1String(AutoRecalibration::configFile),
                                      settings);
}
} // namespace

ModAutorecal::ModAutorecal(QWidget *parent) : QWidget(parent), ui(new Ui_ModAutorecal), before(nullptr), after(nullptr)
{
    IModuleGui::parent = parent;
    page = this;
    // The chart is not named "GV": that name finds the main window's chart.
    ui->setupUi(this);
    followLanguage(this, {ui->LB_shift}, [this] { ui->retranslateUi(this); });
    readAutorecalConfig();
    connect(ui->PB_startCalibration, &QPushButton::pressed, this, &ModAutorecal::onUserStartCalibration);
    connect(ui->calibrationTable, &CustomTable::tableRecomputeRequested, this, &ModAutorecal::recomputeTableValues);
    const Qt::ItemFlags readOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const auto headers = [] { return QStringList{tr("Theor. λ(nm)"), tr("Meas. λ(nm)"), tr("Δλ(nm)")}; };
    ui->calibrationTable->init(headers(), {readOnly, readOnly, readOnly});
    followLanguage(ui->calibrationTable, [this, headers] { ui->calibrationTable->setHorizontalHeaderLabels(headers()); });
    for (double reference : qAsConst(settings.referenceWavelengths)) {
        ui->calibrationTable->insertRow(-1);
        ui->calibrationTable->setCellNumber(ui->calibrationTable->rowCount() - 1, 0, reference);
    }
}

ModAutorecal::~ModAutorecal()
{
    delete ui;
}

void ModAutorecal::refresh()
{
    ui->GV_AUTORECAL->refresh(true);
}

void ModAutorecal::onNewCapture(const Spectrum::SpectrumBaseObject &capture)
{
    switch (stage) {
    case 1:
        advance();
        break;
    case 2:
        plotCapture(capture, before, QStringLiteral("before"), Qt::white);
        break;
    case 4:
        plotCapture(capture, after, QStringLiteral("after"), Qt::red);
        break;
    default:
        break;
    }
}

void ModAutorecal::onDarkValid(bool isValid)
{
    darkValid = isValid;
    if (isValid)
        advance();
}

void ModAutorecal::onDevParamsChanged(OrlaParams newParams)
{
    params = newParams;
    record.params = params;
}

void ModAutorecal::onNewTheme(THEME_T newTheme)
{
    ui->GV_AUTORECAL->setTheme(newTheme);
}

void ModAutorecal::startCapture()
{
    emit requestCapture();
}

void ModAutorecal::onNewPolycalData(QVector<float> coeffs, QVector<float> pixels, QVector<float> lambdas)
{
    polycalReceived = true;
    if (pixels.size() == lambdas.size()) {
        record.coeffs = coeffs;
        record.pixels = pixels;
        record.lambdas = lambdas;
    }
    advance();
}

void ModAutorecal::sendRequestPolycalData()
{
    if (polycalRequested)
        return;
    polycalRequested = true;
    emit requestPolycalData();
}

void ModAutorecal::abort()
{
    stage = 0;
    totalShift = 0;
    captureRequested = false;
    captureReceived = false;
    polycalRequested = false;
    polycalReceived = false;
    ui->GV_AUTORECAL->clearAll(true);
}

void ModAutorecal::onUserStartCalibration()
{
    if (stage != 0)
        return;
    params.integrationTime = float(settings.exposureFor(params.sensorType));
    params.gain = float(settings.gainFor(params.sensorType));
    emit devParamsChanged(params);
    // A dark taken with the lamp lit would cancel the lamp's lines: the
    // reference source is lit only for the lamp captures.
    emit requestSetSourceId(darkValid ? settings.referenceSourceId : -1);
    ui->GV_AUTORECAL->clearAll(true);
    if (captureRequested) {
        advance();
        return;
    }
    captureRequested = true;
    if (darkValid) {
        emit requestCapture();
    } else {
        darkValid = false;
        emit requestDark();
    }
    advance();
}

void ModAutorecal::recomputeTableValues()
{
    CustomTable *table = ui->calibrationTable;
    for (int row = 0; row < table->rowCount(); ++row) {
        const double measured = table->cellValue(row, 1);
        table->setCellNumber(row, 2, std::isnan(measured) ? measured : std::abs(table->cellValue(row, 0) - measured));
    }
}

void ModAutorecal::requestNewCapture()
{
    if (captureRequested)
        return;
    captureRequested = true;
    emit requestCapture();
}

void ModAutorecal::requestDarkCapture()
{
    if (captureRequested)
        return;
    captureRequested = true;
    darkValid = false;
    emit requestDark();
}

void ModAutorecal::advance()
{
    switch (stage) {
    case 0:
        if (!captureRequested)
            return;
        captureRequested = false;
        captureReceived = false;
        polycalRequested = false;
        polycalReceived = false;
        stage = darkValid ? 2 : 1;
        break;
    case 1:
        if (!darkValid)
            return;
        // The stage moves before each request: the main window may answer
        // inside the emission (the calibration read-back does).
        captureRequested = true;
        stage = 2;
        emit requestSetSourceId(settings.referenceSourceId);
        emit requestCapture();
        break;
    case 2:
        if (!captureReceived)
            return;
        captureRequested = false;
        captureReceived = false;
        stage = 3;
        sendRequestPolycalData();
        break;
    case 3: {
        if (!polycalReceived)
            return;
        polycalRequested = false;
        polycalReceived = false;
        // A shift of either sign beyond the limit, a line without a peak, or
        // points that cannot be moved or refitted: nothing reaches the board.
        const QString refusal = computeShift();
        if (!refusal.isEmpty()) {
            showMessage(refusal);
            stage = 0;
            return;
        }
        stage = 4;
        emitPolycal();
        requestNewCapture();
        break;
    }
    case 4:
        if (!captureReceived)
            return;
        captureRequested = false;
        captureReceived = false;
        stage = 0;
        emit requestSetSourceId(-1);
        showMessage(tr("Auto-calibration successful.\nTotal shift : ") + QString::number(totalShift, 'g', 6) +
                    QStringLiteral("nm"));
        break;
    default:
        stage = 0;
        break;
    }
}

void ModAutorecal::plotCapture(const Spectrum::SpectrumBaseObject &capture, Spectrum::SpectrumObject &target,
                               const QString &name, const QColor &colour)
{
    target.copyDataFrom(capture);
    target.name = name;
    QVector<double> x, y;
    if (!capture.sourceY.isEmpty()) {
        x = capture.sourceX;
        y = capture.sourceY;
    } else if (!capture.processedY.isEmpty()) {
        x = capture.processedX;
        y = capture.processedY;
    } else if (!capture.displayY.isEmpty()) {
        x = capture.displayX;
        y = capture.displayY;
    }
    target.sourceX = target.processedX = target.displayX = x;
    target.sourceY = target.processedY = target.displayY = y;
    ui->GV_AUTORECAL->setGraphColor(ui->GV_AUTORECAL->importSpectrumObject(&target, 0, false), colour);
    ui->GV_AUTORECAL->autoScaleXY();
    captureReceived = true;
    advance();
}

QString ModAutorecal::computeShift()
{
    const QVector<double> &references = settings.referenceWavelengths;
    const QVector<double> matches =
        AutoRecalibration::matchPeaks(AutoRecalibration::lampPeaks(before.processedX, before.processedY), references,
                                      settings.peakDetectionWindow_nm);
    totalShift = AutoRecalibration::averageShift(references, matches);
    for (int row = 0; row < matches.size(); ++row)
        ui->calibrationTable->setCellNumber(row, 1, matches.at(row));
    recomputeTableValues();
    ui->LB_shift->setText(QString::number(totalShift, 'g', 6));
    const QString failure = tr(AutoRecalibration::failureText);
    if (std::isnan(totalShift))
        return failure;
    // Asked before the points move: the message names a point where it was.
    const std::optional<AutoRecalibration::PointOffSensor> offSensor =
        AutoRecalibration::pointOffSensor(record, totalShift);
    const bool moved = record.shiftPoints(totalShift);
    const bool refitted = moved && record.refit();
    if (!AutoRecalibration::shiftAccepted(totalShift, settings.maximumAverageShift_nm))
        return failure;
    if (!moved && offSensor)
        return AutoRecalibration::pointOffSensorText(*offSensor);
    return refitted ? QString() : failure;
}

void ModAutorecal::emitPolycal()
{
    if (settings.isWriteTemporary != 0)
        emit newTemporaryPolycalData(record.coeffs, record.pixels, record.lambdas);
    else
        emit newPolycalData(record.coeffs, record.pixels, record.lambdas);
}

void ModAutorecal::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::Information, tr("Veltranova"), text, QMessageBox::Ok, this);
    box.exec();
}
