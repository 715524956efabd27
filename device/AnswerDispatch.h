#pragma once

#include "ReceiveQueue.h"

#include <QByteArray>

// Where the fast device timer sends each classified piece of the board's
// stream. Pure rules; the main window applies them to its form and state.
namespace AnswerDispatch
{

// What an ANSWER line is, by its leading bytes, in the order the dispatch
// tests them. Identity lines, "OK", "KO" and the like are Dropped: the
// handshake and the acknowledgement wait consume those themselves.
enum class AnswerRoute {
    SensorImageEnd,      // "$$" while a sensor image runs and at most half the binned lines remain
    AdvancedParameters,  // GADV: completes the connection
    AdcReadings,         // UV8R
    DeviceValue,         // GBTP
    BlackLevel,          // GBLV
    SelectiveWavelength, // GSWC
    SecondOrder,         // GSOC
    DeviceDark,          // GADE
    Dropped,
};
AnswerRoute routeAnswer(const QByteArray &line, bool imageMode, int capturesRemaining, quint32 binnedLines);

// Whether a piece goes to the capture side: an UNKNOWN piece only while
// sample bytes are awaited (captures remain, or one is still in flight after
// STOP), a RAW_DATA piece always (capture bytes or a sensor-image row).
bool isSamplePiece(AnswerType type, int capturesRemaining, bool captureInFlight);

// Captures still to take as the fast timer sees them: none while not
// connected, and none for a count beyond 100000 (a corrupted request).
int sanitizedCapturesRemaining(int capturesRemaining, bool connected);

} // namespace AnswerDispatch
