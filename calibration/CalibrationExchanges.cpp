/*
 * Runs the calibration page's board exchanges over a CalibrationLink. Each exchange sends with
 * link.send, then takes the board's answers in order through nextAnswer or awaitAcknowledgement
 * against its own clock. writePolynomial relies on readStoredPolynomial to confirm its write, and
 * initFlash chains the camera sequence, writeAdvancedParameters and readBackTail. Most exchanges
 * return the translated text to show; writeAdvancedParameters returns the form it sent and
 * readStoredPolynomial returns what came back.
 */
#include "CalibrationExchanges.h"

#include "DeviceCommandSet.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

namespace CalibrationExchanges
{

QString writePolynomial(CalibrationLink &link, const WavelengthCalibration::TablePoints &points, int degree,
                        int readBackTimeoutMs)
{
    // unreadableRow is 0-based and the message counts from 1, so 2 reports "Row 3"; it is checked
    // before fitting so that nothing reaches the board.
    if (points.unreadableRow >= 0)
        return QCoreApplication::translate("MainWindow", "Row %1 of the calibration table is not a pixel and a "
                                                         "wavelength. Nothing was written")
            .arg(points.unreadableRow + 1);
    const std::vector<double> coefficients =
        WavelengthCalibration::fitPolynomial(points.pixels, points.lambdas, degree);
    const QByteArray line = WavelengthCalibration::polynomialLine(points.pixels, points.lambdas, coefficients, false);
    // An empty line means polynomialLine refused the fit or the points, so the write stops before
    // sending.
    if (line.isEmpty())
        return QCoreApplication::translate("MainWindow", WavelengthCalibration::fitRefusedMessage);
    qDebug() << "sent SPCC line:" << line;
    if (!link.send(line))
        return QCoreApplication::translate("MainWindow", polynomialNotWrittenMessage);
    // The board gives no acknowledgement for SPCC, so a timeout, a failed send, an ignored answer
    // or a different polynomial all end as unconfirmed.
    const ReadOutcome stored = readStoredPolynomial(link, readBackTimeoutMs);
    if (stored.kind != ReadOutcome::Read || !WavelengthCalibration::samePolynomial(stored.polynomial, line)) {
        qWarning() << "[CAL] the polynomial read back after the write differs or did not come";
        return QCoreApplication::translate("MainWindow", polynomialNotConfirmedMessage);
    }
    return QCoreApplication::translate("MainWindow", polynomialSavedMessage);
}

void readBackTail(CalibrationLink &link, int firmwareVersion)
{
    // These requests are sent without checking the results, since only their answers matter to the
    // page.
    link.send(DeviceCommandSet::encodeGSWC());
    link.send(DeviceCommandSet::encodeGSOC());
    link.send(DeviceCommandSet::encodeGADE());
    link.pause(500);
    // The separator is switched before GADV is sent, so its answer from a board below firmware 60
    // (for example 59) is cut at the lone LF.
    if (firmwareVersion < 60)
        link.useLfSeparator();
    link.send(DeviceCommandSet::encodeGADV());
}

QString writeFixedPoints(CalibrationLink &link, const QStringList &wavelengthTexts, const QList<int> &pixels)
{
    const WavelengthCalibration::FixedPointCheck check =
        WavelengthCalibration::checkFixedPoints(wavelengthTexts, pixels);
    if (!check.refusal.isEmpty())
        return check.refusal;
    const QList<QByteArray> frames = WavelengthCalibration::fixedPointFrames(check.points);
    for (int i = 0; i < frames.size(); ++i) {
        // SAVC would store a table that holds this point's old value.
        if (!link.send(frames.at(i)) || !link.awaitAcknowledgement())
            return QCoreApplication::translate("MainWindow", fixedPointNotConfirmedMessage)
                .arg(i + 1)
                .arg(frames.size());
    }
    // SAVC is sent only once every frame has been acknowledged, and its own acknowledgement picks
    // the message.
    if (!(link.send(DeviceCommandSet::encodeSAVC()) && link.awaitAcknowledgement()))
        return QCoreApplication::translate("MainWindow", fixedPointsFailedMessage);
    return QCoreApplication::translate("MainWindow", fixedPointsSavedMessage) + QLatin1Char('\n') +
           WavelengthCalibration::fixedPointsSummary(check.points);
}

ReadOutcome readStoredPolynomial(CalibrationLink &link, int timeoutMs)
{
    ReadOutcome outcome;
    if (!link.send(DeviceCommandSet::encodeGPCC())) {
        outcome.kind = ReadOutcome::SendFailed;
        return outcome;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The remaining time is recomputed on each pass, so skipped pieces do not stretch the
        // total wait past timeoutMs; qMax turns an overrun into a zero wait.
        const int left = qMax(0, timeoutMs - int(clock.elapsed()));
        const std::optional<QByteArray> piece = link.nextAnswer(left);
        if (!piece) {
            outcome.kind = ReadOutcome::TimedOut;
            return outcome;
        }
        if (!WavelengthCalibration::isGpccReply(*piece))
            continue;
        const auto stored = WavelengthCalibration::parseGpcc(*piece);
        // A GPCC reply that does not parse or is not version 1 ends the read as Ignored instead of
        // waiting for another.
        if (!stored || stored->version != 1) {
            outcome.kind = ReadOutcome::Ignored;
            return outcome;
        }
        outcome.kind = ReadOutcome::Read;
        outcome.polynomial = *stored;
        return outcome;
    }
}

int writeAdvancedParameters(CalibrationLink &link, const FactoryFlash::AdvancedValues &values)
{
    FactoryFlash::AdvancedFallback fallback(values);
    link.send(fallback.firstLine());
    QElapsedTimer clock;
    clock.start();
    // The clock restarts after each fallback line, so the exchange ends after 300 ms without an
    // answer that needs a new line, or as soon as nextAnswer gives nothing.
    while (clock.elapsed() <= advancedAnswerWindowMs) {
        const std::optional<QByteArray> piece = link.nextAnswer(qMax(0, advancedAnswerWindowMs - int(clock.elapsed())));
        if (!piece)
            break;
        const QByteArray next = fallback.onAnswer(*piece);
        if (!next.isEmpty()) {
            link.send(next);
            clock.restart();
        }
    }
    return fallback.exhausted() ? 0 : fallback.form();
}

QString initFlash(CalibrationLink &link, const FlashSetup &setup)
{
    // Each send is written before "&& allSent", so a failed command does not short-circuit the
    // ones after it, which are still sent.
    bool allSent = link.send(DeviceCommandSet::encodeSFFR(setup.fullRange, setup.totalBits, setup.apparentBits));
    const QByteArray serial = FactoryFlash::serialField(setup.serial);
    DeviceCommandSet::FactorySequence camera;
    if (setup.camera == QLatin1String("MT9M001")) {
        // Only MT9M001 gets a black level; an unknown camera name leaves the sequence empty, and
        // no camera command is sent.
        allSent = link.send(DeviceCommandSet::encodeSBLV(setup.blackLevel)) && allSent;
        camera = DeviceCommandSet::factoryConfigMT9M001(setup.gain, setup.exposureMs, serial, setup.startRow);
    } else if (setup.camera == QLatin1String("IMX464")) {
        camera = DeviceCommandSet::factoryConfigIMX464(setup.gain, setup.exposureMs, serial, setup.startRow);
    } else if (setup.camera == QLatin1String("IMX334")) {
        camera = DeviceCommandSet::factoryConfigIMX334(setup.gain, setup.exposureMs, serial, setup.startRow);
    }
    for (const DeviceCommandSet::FactoryStep &step : camera) {
        allSent = link.send(step.bytes) && allSent;
        if (step.pauseMs > 0)
            link.pause(step.pauseMs);
    }
    link.pause(250);
    // The form returned is ignored, so a refused SADV still yields the initialised message; the
    // read-back tail is not checked either.
    writeAdvancedParameters(link, setup.advanced);
    link.pause(250);
    readBackTail(link, setup.firmwareVersion);
    return QCoreApplication::translate("MainWindow", allSent ? flashInitializedMessage : flashNotInitializedMessage);
}

} // namespace CalibrationExchanges
