#include "DeviceSession.h"
#include "DeviceLogging.h"

#include "DeviceCommandSet.h"
#include "LinkProcedure.h"
#include "ReceiveQueue.h"
#include "Waiting.h"

#include <QDebug>
#include <QElapsedTimer>

#include <optional>

namespace
{

// The sensor needs this long to take a new exposure.
constexpr float exposureSettleMs = 200;

// Bytes of one sample: four with 32-bit samples, else two.
qint64 blockingSampleBytes(const OrlaParams &params)
{
    return params.fullRange ? 4 : 2;
}

// One sample per point (per sensor column in pixel mode).
qint64 blockingCaptureBytes(const OrlaParams &params, bool pixelMode)
{
    const qint64 samples = pixelMode ? params.imageWidth : params.pointCount;
    return samples * blockingSampleBytes(params);
}

} // namespace

DeviceSession::BlockingCapture DeviceSession::captureBlocking(QVector<double> &samples, int sourceId, bool pixelMode,
                                                              const LinkProcedure *within)
{
    samples.clear();
    if (sourceId > 0 && !allowsLight(true)) {
        qWarning() << "[MAINWINDOW] laser interlock locked: blocking capture with source" << sourceId << "refused";
        return BlockingCapture::Refused;
    }

    // The capture in flight, and every turn asked before, end first; inside
    // the procedure asking for it, it holds the link at once.
    std::optional<LinkProcedure> ownTurn;
    if (within)
        ownTurn.emplace(*this, QStringLiteral("blocking capture"), *within);
    else
        ownTurn.emplace(*this, QStringLiteral("blocking capture"));
    LinkProcedure &turn = *ownTurn;
    if (!turn.awaitTurn())
        return BlockingCapture::TimedOut;

    // The dispatch rests while this reads the queue itself: the fast timer
    // would otherwise take the pieces (and start captures of its own).
    const bool wasSuspended = link_.answersSuspended;
    link_.answersSuspended = true;
    const qint64 timeoutMs = params.blockingTimeout;
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;

    // A capture of the cycle already on its way (live view) completes through
    // the normal dispatch first, so its bytes are never taken for this one;
    // after a failed one, the board answers TEST first.
    while (!timedOut && (link_.captureInFlight || !synchroniseLink()) && turn.holdsLink()) {
        pump();
        while (const std::unique_ptr<AnswerRecord> record = receiveQueue->takeFirstRecord()) {
            answerTaken(record->arrivalTicks);
            dispatchRecord(*record);
        }
        timedOut = clock.elapsed() > timeoutMs;
    }

    const qint64 expected = blockingCaptureBytes(params, pixelMode);
    const QByteArray separator = receiveQueue->currentSeparator();
    CaptureAssembler pieces; // the cycle's own stays with the cycle
    if (!timedOut)
        dropInputBeforeRequest();
    pieces.arm(expected, separator);
    if (!timedOut && !(turn.holdsLink() && write(DeviceCommandSet::encodeCPI(sourceId)))) {
        qWarning() << "[MAINWINDOW] blocking capture: CPI did not go out";
        timedOut = true;
    }
    clock.restart();

    bool complete = false;
    bool tooLong = false;
    while (!complete && !tooLong && !timedOut) {
        pump();
        // The link lost (ABORT, unplug): nothing after it is this capture's.
        if (!turn.holdsLink() || everyWaitEnded()) {
            timedOut = true;
            break;
        }
        // The time-out counts only while nothing is waiting.
        if (receiveQueue->isEmpty()) {
            timedOut = clock.elapsed() > timeoutMs;
            continue;
        }
        const std::unique_ptr<AnswerRecord> piece = receiveQueue->takeFirstRecord();
        // Pieces of any other kind are not this capture's.
        if (routeSamplePiece(piece->type, false) != SampleRoute::Capture)
            continue;
        switch (pieces.append(piece->data, int(piece->length))) {
        case CaptureAssembler::Append::Complete:
            samples = decodeSamples(pieces.takeCapture(), params.fullRange);
            complete = true;
            break;
        case CaptureAssembler::Append::TooLong:
            tooLong = true;
            break;
        case CaptureAssembler::Append::Ignored:
        case CaptureAssembler::Append::Pending:
            break;
        }
    }
    resumeAnswers(wasSuspended);
    if (complete)
        return BlockingCapture::Captured;

    // Nothing of a failed answer is taken, and what is still coming of it
    // never reaches the next request.
    raiseBarrier();
    const qint64 sampleBytes = blockingSampleBytes(params);
    if (tooLong) {
        qCWarning(lcDevice) << "blocking capture refused: the answer is longer than the" << expected << "bytes announced";
        emit statusMessage(captureTooLongMessage(expected / sampleBytes));
        return BlockingCapture::Mismatched;
    }
    if (pieces.gatheredSize() > 0)
        emit statusMessage(captureIncompleteMessage(pieces.gatheredSize() / sampleBytes, expected / sampleBytes));
    return BlockingCapture::TimedOut;
}

DeviceSession::BlockingCapture DeviceSession::measureAtExposure(int exposureMs, QVector<double> &samples, int sourceId,
                                                                bool pixelMode)
{
    // The exposure and the capture at it are one turn: nothing goes out between.
    LinkProcedure turn(*this, QStringLiteral("capture at an exposure"));
    if (!turn.send(DeviceCommandSet::encodeSINT(quint32(qMax(exposureMs, 0)))))
        qWarning() << "[MAINWINDOW] SINT" << exposureMs << "did not go out";
    // The search leaves the board, and the panel, at the last exposure tried.
    onBoard = CaptureConditions{float(exposureMs), boardConditions().gain};
    asked = CaptureConditions{float(exposureMs), askedConditions().gain};
    // The window goes on while the sensor settles; the dispatch rests, as
    // during the capture that follows, so nothing starts a capture meanwhile.
    const bool wasSuspended = link_.answersSuspended;
    link_.answersSuspended = true;
    waitWithEvents(int(exposureSettleMs));
    link_.answersSuspended = wasSuspended;
    return captureBlocking(samples, sourceId, pixelMode, &turn);
}
