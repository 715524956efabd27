/*
 * Helpers for one capture, from the board's bytes to plotted values. routeSamplePiece decides
 * which pieces reach the CaptureAssembler. The assembler is armed with the byte count that
 * expectedCaptureBytes gives, glues the pieces together and hands back the finished block through
 * takeCapture. A block whose samples are all equal can be refused a bounded number of times,
 * through isCaptureVaried and CaptureRetryCounter. decodeSamples turns bytes into doubles, which
 * foldIntoMean, subtractDark and captureAxis then work on. The message helpers only build
 * translated status texts and keep no state.
 */
#include "CaptureAssembler.h"

#include "OrlaParams.h"
#include "SaturatingCast.h"

#include <QCoreApplication>

#include <cstring>

// Only UNKNOWN and RAW_DATA answers carry sample bytes; every other type is None whatever the
// mode.
SampleRoute routeSamplePiece(AnswerType type, bool imageMode)
{
    if (type != AnswerType::UNKNOWN && type != AnswerType::RAW_DATA)
        return SampleRoute::None;
    return imageMode ? SampleRoute::ImageRow : SampleRoute::Capture;
}

// Exposure weighs ten times its milliseconds on top of a fixed margin: 100 ms gives 1000 + 5000 =
// 6000 ms single, 1000 + 700 = 1700 ms cyclic; saturatingCast keeps huge exposures from
// overflowing int.
int captureTimeoutMs(float integrationTimeMs, bool cyclic)
{
    return saturatingCast<int>(integrationTimeMs * 10.0f + (cyclic ? 700.0f : 5000.0f));
}

QString cyclicProgressMessage(int capturesAfterThis, const QString &seriesLengthText)
{
    return QString::number(capturesAfterThis) +
           QCoreApplication::translate("MainWindow", " captures remaining out of ") + seriesLengthText;
}

QString cyclicStoppedMessage(int captures, int seriesLength)
{
    // %n takes the capture count, so the translator can choose a plural form; %1 is the series
    // length.
    return QCoreApplication::translate("MainWindow", "cyclic series stopped after %n of %1 captures", "", captures)
        .arg(seriesLength);
}

QString captureDoneMessage()
{
    return QCoreApplication::translate("MainWindow", "capture done");
}

QString captureTimedOutMessage()
{
    return QCoreApplication::translate("MainWindow", "capture timed out");
}

QString captureAbortedMessage()
{
    return QCoreApplication::translate("MainWindow", "capture cancelled");
}

QString captureNotConnectedMessage()
{
    return QCoreApplication::translate("MainWindow", "capture not taken: no board connected");
}

QString capturesPausedMessage()
{
    return QCoreApplication::translate("MainWindow", "capture not taken: captures are paused");
}

QString captureLightRefusedMessage()
{
    return QCoreApplication::translate("MainWindow", "capture not taken: the light source is locked");
}

QString captureSourceMissingMessage(int scriptSourceNumber)
{
    return QCoreApplication::translate("MainWindow", "capture not taken: the module has no source %1")
        .arg(scriptSourceNumber);
}

QString captureWithoutModuleMessage(int scriptSourceNumber)
{
    return QCoreApplication::translate("MainWindow", "capture not taken: the board has no light-source module for source %1")
        .arg(scriptSourceNumber);
}

QString captureTooLongMessage(qint64 expectedSamples)
{
    return QCoreApplication::translate("MainWindow", "capture refused: the board sent more than the %1 samples announced")
        .arg(expectedSamples);
}

QString captureIncompleteMessage(qint64 receivedSamples, qint64 expectedSamples)
{
    return QCoreApplication::translate("MainWindow", "capture refused: %1 of the %2 samples announced came in time")
        .arg(receivedSamples)
        .arg(expectedSamples);
}

// A bit depth of 12 or 16 gives 2 bytes, 17 up to 32 gives 4.
int captureSampleBytes(const OrlaParams &params)
{
    return params.sampleBitDepth > 16 ? 4 : 2;
}

qint64 expectedCaptureBytes(const OrlaParams &params, bool pixelMode)
{
    // Pixel mode sends one sample per image column, otherwise one per point: 1024 points at 24
    // bits give 1024 × 4 = 4096 bytes.
    const qint64 samples = pixelMode ? params.imageWidth : params.pointCount;
    return samples * captureSampleBytes(params);
}

void CaptureAssembler::arm(qint64 expectedBytes, const QByteArray &cutAt)
{
    buffer.clear();
    // Reserves only for sizes an int can hold, with 2 bytes of slack; larger or non-positive sizes
    // just grow the buffer as pieces come.
    if (expectedBytes > 0 && expectedBytes < (qint64(1) << 30))
        buffer.reserve(int(expectedBytes) + 2);
    separator = cutAt;
    // A negative size counts as 0, so the first append that brings any byte already overflows.
    expected = qMax<qint64>(expectedBytes, 0);
    armed = true;
    started = false;
}

void CaptureAssembler::clear()
{
    buffer.clear();
    expected = 0;
    armed = false;
    started = false;
}

CaptureAssembler::Append CaptureAssembler::append(const char *bytes, int n)
{
    if (!armed)
        return Append::Ignored;
    // The separator goes in before every piece after the first, even when the first was empty.
    // With expected 6, "AB" is Pending, and then "CD" makes "AB\r\nCD", which is Complete.
    if (started)
        buffer.append(separator);
    if (bytes && n > 0)
        buffer.append(bytes, n);
    started = true;
    // An overflow drops everything and disarms, so later pieces of the same answer are Ignored,
    // not started as a new capture.
    if (buffer.size() > expected) {
        clear();
        return Append::TooLong;
    }
    return buffer.size() == expected ? Append::Complete : Append::Pending;
}

QByteArray CaptureAssembler::takeCapture()
{
    // The buffer is moved out rather than copied; clear() then empties it and disarms, so a second
    // take returns an empty array.
    QByteArray capture = std::move(buffer);
    clear();
    return capture;
}

bool CaptureRetryCounter::accept(bool varied, AnswerType completingPiece)
{
    // Any type other than RAW_DATA counts against the UNKNOWN counter.
    int &counter = completingPiece == AnswerType::RAW_DATA ? rawDataRetries : unknownRetries;
    // With maxRetries 2, two uniform captures in a row raise the counter to 1 and then 2; the
    // third is accepted because the counter has reached 2. A varied capture is accepted at once,
    // and either way the counter goes back to 0.
    if (varied || counter >= maxRetries) {
        counter = 0;
        return true;
    }
    ++counter;
    return false;
}

int CaptureRetryCounter::retries(AnswerType completingPiece) const
{
    return completingPiece == AnswerType::RAW_DATA ? rawDataRetries : unknownRetries;
}

bool isCaptureVaried(const QByteArray &capture, int apparentBitDepth)
{
    int unit;
    if (apparentBitDepth <= 8)
        unit = 1;
    else if (apparentBitDepth <= 16)
        unit = 2;
    else if (apparentBitDepth <= 32)
        unit = 4;
    else
        return false;

    const char *data = capture.constData();
    // A trailing partial unit is not compared; an empty or one-unit capture never enters the loop
    // and counts as uniform.
    const int units = int(capture.size()) / unit;
    for (int i = 1; i < units; ++i) {
        // Each unit is compared with the first one, so a single odd sample anywhere is enough to
        // return true.
        if (std::memcmp(data, data + i * unit, size_t(unit)) != 0)
            return true;
    }
    return false;
}

QVector<double> decodeSamples(const QByteArray &capture, bool fullRange)
{
    const auto *b = reinterpret_cast<const uchar *>(capture.constData());
    // Sized at construction: resize() from empty rounds the block up to a
    // power of two, and a timelapse series holds each capture's block.
    QVector<double> samples(int(capture.size()) / (fullRange ? 4 : 2));
    const int n = samples.size();
    if (fullRange) {
        for (int i = 0; i < n; ++i, b += 4) {
            // Bytes FF FF FF FF form 0xFFFFFFFF, which the qint32 cast reads as -1.
            const quint32 u = quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
            samples[i] = double(qint32(u));
        }
    } else {
        for (int i = 0; i < n; ++i, b += 2)
            samples[i] = double(quint16(b[0] << 8 | b[1]));
    }
    return samples;
}

int cyclicAveragedCount(int seriesLength, int capturesRemaining, bool *inconsistent)
{
    // The captures still to take are counted after this one: length 10 with 7 remaining puts 2
    // captures in the mean already; with 10 remaining c is -1.
    const int c = seriesLength - capturesRemaining - 1;
    if (inconsistent)
        *inconsistent = c < 0;
    return qMax(c, 0);
}

void foldIntoMean(QVector<double> &mean, const QVector<double> &fresh, int averaged)
{
    if (averaged <= 0) {
        mean = fresh;
        return;
    }
    // Reserving before resize gives the buffer exactly fresh's length. If mean was shorter, the
    // added elements start at 0.0, so they become fresh / (averaged + 1).
    mean.reserve(fresh.size());
    mean.resize(fresh.size());
    const double c = averaged;
    double *m = mean.data();
    const double *f = fresh.constData();
    // With 2 captures averaged, a mean of 4 and a fresh 7 give (2 × 4 + 7) / 3 = 5.
    for (int i = 0; i < fresh.size(); ++i)
        m[i] = (c * m[i] + f[i]) / (c + 1.0);
}

DarkCorrection subtractDark(const QVector<double> &capture, const QVector<double> &dark, bool subtract)
{
    DarkCorrection result;
    if (!subtract) {
        result.corrected = capture;
        return result;
    }
    // Mismatched lengths keep the raw capture and set the flag, so the caller can show
    // darkLengthMismatchMessage rather than subtract.
    if (dark.size() != capture.size()) {
        result.corrected = capture;
        result.lengthMismatch = true;
        return result;
    }
    result.corrected = QVector<double>(capture.size());
    double *out = result.corrected.data();
    const double *c = capture.constData();
    const double *d = dark.constData();
    for (int i = 0; i < capture.size(); ++i)
        out[i] = c[i] - d[i];
    return result;
}

QString latchedOutdatedMessage(bool dark)
{
    return dark ? QCoreApplication::translate("MainWindow", "The dark came in after the exposure, gain or pixel mode "
                                                            "changed: it is outdated and not subtracted.")
                : QCoreApplication::translate("MainWindow", "The reference came in after the exposure, gain or pixel "
                                                            "mode changed: it is outdated and serves no capture.");
}

QString darkLengthMismatchMessage(int darkLength, int captureLength)
{
    return QCoreApplication::translate("MainWindow", "background length") + QStringLiteral(" [") +
           QString::number(darkLength) + QStringLiteral("] ") +
           QCoreApplication::translate("MainWindow", "doesn't match capture") + QStringLiteral(" [") +
           QString::number(captureLength) + QStringLiteral("] - ") +
           QCoreApplication::translate("MainWindow", "ignoring differential mode");
}

QVector<double> captureAxis(int n, bool pixelMode, quint32 start, quint32 stop, quint32 count)
{
    // A negative n gives an empty axis.
    QVector<double> x(qMax(n, 0));
    if (pixelMode) {
        for (int i = 0; i < x.size(); ++i)
            x[i] = i;
        return x;
    }
    const float first = float(start);
    // Signed difference: a stop below start must not wrap around.
    const float step = count > 0 ? (float(stop) - float(start)) / float(count) : 0.0f;
    for (int i = 0; i < x.size(); ++i)
        x[i] = double(first + float(i) * step);
    return x;
}
