#include "DeviceSession.h"

#include "DeviceCommandSet.h"
#include "ReceiveQueue.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

namespace
{

// The sensor needs this long to take a new exposure.
constexpr unsigned long exposureSettleMs = 200;

// One sample per point (per sensor column in pixel mode): two bytes, four
// with 32-bit samples.
qint64 blockingCaptureBytes(const OrlaParams &params, bool pixelMode)
{
    const qint64 samples = pixelMode ? params.imageWidth : params.pointCount;
    return samples * (params.fullRange ? 4 : 2);
}

} // namespace

DeviceSession::BlockingCapture DeviceSession::captureBlocking(QVector<double> &samples, int sourceId, bool pixelMode)
{
    samples.clear();
    if (sourceId > 0 && !allowsLight(true)) {
        qWarning() << "[MAINWINDOW] laser interlock locked: blocking capture with source" << sourceId << "refused";
        return BlockingCapture::Refused;
    }

    // The dispatch rests while this reads the queue itself: the fast timer
    // would otherwise take the pieces (and start captures of its own).
    const bool wasSuspended = link_.answersSuspended;
    link_.answersSuspended = true;
    const qint64 timeoutMs = params.blockingTimeout;
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;

    // A capture of the cycle already on its way (live view) completes through
    // the normal dispatch first, so its bytes are never taken for this one.
    while (link_.captureInFlight && !timedOut) {
        pump();
        while (const std::unique_ptr<AnswerRecord> record = receiveQueue->takeFirstRecord()) {
            link_.lastAnswerTicks = record->arrivalTicks;
            dispatchRecord(*record);
        }
        timedOut = link_.captureInFlight && clock.elapsed() > timeoutMs;
    }

    const qint64 expected = blockingCaptureBytes(params, pixelMode);
    const QByteArray separator = receiveQueue->currentSeparator();
    CaptureAssembler pieces; // the cycle's own stays with the cycle
    pieces.arm(expected, separator);
    if (!timedOut && !DeviceCommandSet::sendCPI(sourceId)) {
        qWarning() << "[MAINWINDOW] blocking capture: CPI did not go out";
        timedOut = true;
    }
    clock.restart();

    bool complete = false;
    while (!complete && !timedOut) {
        pump();
        // The time-out counts only while nothing is waiting.
        if (receiveQueue->isEmpty()) {
            timedOut = clock.elapsed() > timeoutMs;
            continue;
        }
        const std::unique_ptr<AnswerRecord> piece = receiveQueue->takeFirstRecord();
        // Pieces of any other kind are not this capture's.
        if (routeSamplePiece(piece->type, false) != SampleRoute::Capture)
            continue;
        if (pieces.append(piece->data, int(piece->length)) != CaptureAssembler::Append::Complete)
            continue;
        if (pieces.gatheredSize() == expected) {
            samples = decodeSamples(pieces.takeCapture(), params.fullRange);
            complete = true;
        } else {
            // A block of the wrong length is no capture of this board: wait on.
            pieces.arm(expected, separator);
        }
    }

    link_.answersSuspended = wasSuspended;
    return complete ? BlockingCapture::Captured : BlockingCapture::TimedOut;
}

DeviceSession::BlockingCapture DeviceSession::measureAtExposure(int exposureMs, QVector<double> &samples, int sourceId,
                                                                bool pixelMode)
{
    if (!DeviceCommandSet::sendSINT(quint32(qMax(exposureMs, 0))))
        qWarning() << "[MAINWINDOW] SINT" << exposureMs << "did not go out";
    QThread::msleep(exposureSettleMs);
    return captureBlocking(samples, sourceId, pixelMode);
}
