#include "ModAutorecal.h"

#include "LanguageFollower.h"
#include "ui_ModAutorecal.h"

#include "CustomTable.h"
#include "OrlaChart.h"
#include "OpenMessage.h"
#include "WholeTextWidth.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace
{
// Room above the highest lamp line, as a share of the values' span.
constexpr double lineHeadroom = 0.05;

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
    followLanguage(this, {ui->LB_shift}, [this] {
        ui->retranslateUi(this);
        retranslateGraphNames();
    });
    // The panel grows with its table's headers and its button's text.
    keepWholeTextWidth(ui->PB_startCalibration);
    keepWholeTextWidth(ui->toolbox);
    readAutorecalConfig();
    stageClock = new QTimer(this);
    stageClock->setSingleShot(true);
    connect(stageClock, &QTimer::timeout, this, &ModAutorecal::onStageTimeout);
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
        plotCapture(capture, before, tr("before"), Qt::white);
        break;
    case 4:
        plotCapture(capture, after, tr("after"), Qt::red);
        break;
    default:
        break;
    }
}

void ModAutorecal::onCaptureLost(const QString &why)
{
    if (captureRequested && (stage == 2 || stage == 4))
        endRun(RunEnd::Failed, tr("The auto-calibration was stopped: its capture did not come (%1).").arg(why));
}

void ModAutorecal::onDarkLost(const QString &why)
{
    if (captureRequested && stage == 1)
        endRun(RunEnd::Failed, tr("The auto-calibration was stopped: its dark capture did not come (%1).").arg(why));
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
    if (stage != 0) {
        // Said once the caller (the connection's reset) has returned.
        endRun(RunEnd::ConnectionLost, QString());
        QTimer::singleShot(0, this, [this] {
            showMessage(tr("The auto-calibration was stopped: the connection to the device was reset."));
        });
    }
    // A dark of the old connection is not trusted: the next run takes its own.
    darkValid = false;
    totalShift = 0;
    ui->GV_AUTORECAL->clearAll(true);
}

void ModAutorecal::onReferenceSourceMissing(int sourceId)
{
    if (stage == 0)
        return;
    endRun(RunEnd::Failed,
           tr("Couldn't recalibrate: the module has no reference source to light the lamp (source %1 of its table).")
               .arg(sourceId + 1));
}

void ModAutorecal::onUserStartCalibration()
{
    // The button is disabled while a run goes on; a queued press may still come.
    if (stage != 0)
        return;
    userExposureMs = params.integrationTime;
    userGain = params.gain;
    emit runStarted();
    params.integrationTime = float(settings.exposureFor(params.sensorType));
    params.gain = float(settings.gainFor(params.sensorType));
    // Other settings outdate the dark: the main window says so before this returns.
    emit devParamsChanged(params);
    ui->GV_AUTORECAL->clearAll(true);
    captureRequested = false;
    captureReceived = false;
    polycalRequested = false;
    polycalReceived = false;
    ui->PB_startCalibration->setEnabled(false);
    // The stored calibration first: the shift is applied to it, so the lamp
    // must be measured through it, not through an earlier run's temporary one.
    enterStage(3);
    sendRequestPolycalData();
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
    emit requestSetSourceId(settings.referenceSourceId);
    // Ended there when the module has no such source.
    if (stage != 0)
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

void ModAutorecal::enterStage(int next)
{
    stage = next;
    stageClock->start(stageTimeoutMs);
}

void ModAutorecal::onStageTimeout()
{
    const QString waitedFor = stage == 1   ? tr("no valid dark capture came")
                              : stage == 2 ? tr("the lamp capture did not come")
                              : stage == 3 ? tr("the device's calibration was not read back")
                                           : tr("the capture with the new calibration did not come");
    endRun(RunEnd::Failed,
           tr("The auto-calibration was stopped: %1 within %2 s.").arg(waitedFor).arg(stageTimeoutMs / 1000.0));
}

void ModAutorecal::endRun(RunEnd how, const QString &message)
{
    stageClock->stop();
    QString said = message;
    if (how == RunEnd::Succeeded) {
        inForce.runSucceeded();
    } else if (how == RunEnd::Failed) {
        for (const AutoRecalibration::CalibrationInForce::Write &back : inForce.putBack())
            write(back.record, back.permanent);
        said += QLatin1Char('\n') + tr("The previous calibration stays in force.");
    } else {
        inForce.runAbandoned();
    }
    stage = 0;
    captureRequested = false;
    captureReceived = false;
    polycalRequested = false;
    polycalReceived = false;
    params.integrationTime = userExposureMs;
    params.gain = userGain;
    emit devParamsChanged(params);
    emit runEnded();
    ui->PB_startCalibration->setEnabled(true);
    if (!said.isEmpty())
        showMessage(said);
}

void ModAutorecal::advance()
{
    switch (stage) {
    case 3: {
        if (!polycalReceived)
            return;
        polycalRequested = false;
        polycalReceived = false;
        if (record.coeffs.isEmpty() || record.pixels.isEmpty()) {
            endRun(RunEnd::Failed, tr(AutoRecalibration::failureText));
            return;
        }
        // Every run measures through the stored calibration (what the board
        // keeps across a power cycle), written as the temporary set; what it
        // replaces comes back if the run does not succeed.
        inForce.runStarted(record, params.serialNumber);
        write(record, false);
        // The stage moves before each request: the main window may answer
        // inside the emission.
        if (darkValid) {
            enterStage(2);
            requestNewCapture();
            break;
        }
        // A dark taken with the lamp lit would cancel the lamp's lines: the
        // reference source is lit only for the lamp captures.
        enterStage(1);
        emit requestSetSourceId(-1);
        requestDarkCapture();
        break;
    }
    case 1:
        if (!darkValid)
            return;
        captureRequested = false;
        enterStage(2);
        requestNewCapture();
        break;
    case 2: {
        if (!captureReceived)
            return;
        captureRequested = false;
        captureReceived = false;
        // A shift of either sign beyond the limit, a line without a peak, or
        // points that cannot be moved or refitted: nothing reaches the board.
        const QString refusal = computeShift();
        if (!refusal.isEmpty()) {
            endRun(RunEnd::Failed, refusal);
            return;
        }
        enterStage(4);
        emitPolycal();
        requestNewCapture();
        break;
    }
    case 4: {
        if (!captureReceived)
            return;
        emit requestSetSourceId(-1);
        const QString failure = afterCaptureVerdict();
        if (failure.isEmpty())
            endRun(RunEnd::Succeeded, tr("Auto-calibration successful.\nTotal shift : ") +
                                          QString::number(totalShift, 'g', 6) + QStringLiteral("nm"));
        else
            endRun(RunEnd::Failed, failure);
        break;
    }
    default:
        break;
    }
}

QString ModAutorecal::afterCaptureVerdict() const
{
    const QVector<double> &references = settings.referenceWavelengths;
    const AutoRecalibration::LinesInPlace check = AutoRecalibration::checkLinesInPlace(
        AutoRecalibration::lampPeaks(after.processedX, after.processedY), references, settings.peakDetectionWindow_nm,
        AutoRecalibration::lineTolerance(after.processedX));
    if (check.inPlace)
        return QString();
    return !check.missing.isEmpty()
               ? tr("The corrected calibration was written, but the capture taken with it shows no line near %1 nm: "
                    "the auto-calibration did not succeed.")
                     .arg(check.missing)
               : tr("The corrected calibration was written, but the lamp lines still read %1 nm off their "
                    "wavelengths: the auto-calibration did not succeed.")
                     .arg(QString::number(check.largestOffset, 'f', 2));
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
    OrlaChart *chart = ui->GV_AUTORECAL;
    chart->setGraphColor(chart->importSpectrumObject(&target, 0, false), colour);
    chart->autoScaleXY();
    // The fit puts the highest line's top on the plot's edge, where a
    // saturated line's flat top cannot be told from the frame: room above it.
    const QCPRange fitted = chart->yAxis->range();
    chart->yAxis->setRange(fitted.lower, fitted.upper + lineHeadroom * fitted.size());
    chart->replot();
    captureReceived = true;
    advance();
}

// The legend names the run's two captures in the language now in force.
void ModAutorecal::retranslateGraphNames()
{
    OrlaChart *chart = ui->GV_AUTORECAL;
    bool renamed = false;
    for (const auto &[capture, name] : {std::pair<Spectrum::SpectrumObject *, QString>{&before, tr("before")},
                                        std::pair<Spectrum::SpectrumObject *, QString>{&after, tr("after")}}) {
        // The chart draws its own copy, found under the name it was given;
        // none after a clear.
        if (Spectrum::SpectrumBaseObject *drawn = chart->spectrumObjects.findByName(capture->name)) {
            drawn->setName(name);
            renamed = true;
        }
        capture->name = name;
    }
    if (renamed)
        chart->replot();
}

QString ModAutorecal::computeShift()
{
    const QVector<double> &references = settings.referenceWavelengths;
    const double window = settings.peakDetectionWindow_nm;
    const double tolerance = AutoRecalibration::lineTolerance(before.processedX);
    const QList<QPointF> peaks = AutoRecalibration::lampPeaks(before.processedX, before.processedY);
    const QVector<double> nearest = AutoRecalibration::matchPeaks(peaks, references, window);
    const AutoRecalibration::LineAlignment alignment =
        AutoRecalibration::alignLines(peaks, references, window, tolerance);
    // NaN while a reference has no line; 0 without references.
    totalShift = AutoRecalibration::averageShift(references, alignment.matches);
    for (int row = 0; row < alignment.matches.size(); ++row)
        ui->calibrationTable->setCellNumber(row, 1, alignment.matches.at(row));
    recomputeTableValues();
    const QString failure = tr(AutoRecalibration::failureText);
    if (std::isnan(totalShift)) {
        ui->LB_shift->setText(QStringLiteral("-"));
        // A reference without any peak in its window says more than a shift that fits the others.
        if (std::any_of(nearest.cbegin(), nearest.cend(), [](double m) { return std::isnan(m); }))
            return AutoRecalibration::missingLinesText(references, nearest, window);
        return AutoRecalibration::unalignedLinesText(references, alignment, tolerance);
    }
    ui->LB_shift->setText(QString::number(totalShift, 'g', 6));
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
    write(record, settings.isWriteTemporary == 0);
}

void ModAutorecal::write(const PolycalRecord &calibration, bool permanent)
{
    inForce.written(calibration, permanent);
    if (permanent)
        emit newPolycalData(calibration.coeffs, calibration.pixels, calibration.lambdas);
    else
        emit newTemporaryPolycalData(calibration.coeffs, calibration.pixels, calibration.lambdas);
}

void ModAutorecal::showMessage(const QString &text)
{
    // Shown from a capture's completion: no event loop may run under it.
    OpenMessage::show(QMessageBox::Information, tr("Veltranova"), text, this);
}
