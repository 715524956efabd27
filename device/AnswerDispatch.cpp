/*
 * Classifies pieces of the board's stream with pure functions. routeAnswer maps an answer line to
 * a route, isSamplePiece decides whether a piece goes to capture, and sanitizedCapturesRemaining
 * turns the remaining-capture count into one the caller can use. The caller supplies the imaging
 * state and counts; nothing here is stored.
 */
#include "AnswerDispatch.h"

namespace AnswerDispatch
{

namespace
{
constexpr int maxCapturesRemaining = 100000;
}

// The qint64 casts keep a negative count negative instead of making it a huge unsigned value.
// Example: binnedLines 64 gives a limit of 32, so "$$" with 40 captures remaining is dropped and
// with 32 ends the image.
AnswerRoute routeAnswer(const QByteArray &line, bool imageMode, int capturesRemaining, quint32 binnedLines)
{
    // "$$" outside the end of an image falls through to the keys below and is dropped.
    if (line.startsWith("$$") && imageMode && qint64(capturesRemaining) <= qint64(binnedLines >> 1))
        return AnswerRoute::SensorImageEnd;
    if (line.startsWith("GADV"))
        return AnswerRoute::AdvancedParameters;
    if (line.startsWith("UV8R"))
        return AnswerRoute::AdcReadings;
    if (line.startsWith("GBTP"))
        return AnswerRoute::DeviceValue;
    if (line.startsWith("GBLV"))
        return AnswerRoute::BlackLevel;
    if (line.startsWith("GSWC"))
        return AnswerRoute::SelectiveWavelength;
    if (line.startsWith("GSOC"))
        return AnswerRoute::SecondOrder;
    if (line.startsWith("GADE"))
        return AnswerRoute::DeviceDark;
    return AnswerRoute::Dropped;
}

bool isSamplePiece(AnswerType type, int capturesRemaining, bool captureInFlight)
{
    if (type == AnswerType::RAW_DATA)
        return true;
    return type == AnswerType::UNKNOWN && (capturesRemaining > 0 || captureInFlight);
}

int sanitizedCapturesRemaining(int capturesRemaining, bool connected)
{
    // A count of exactly 100000 passes unchanged; 100001 and above become 0.
    if (!connected || capturesRemaining > maxCapturesRemaining)
        return 0;
    return capturesRemaining;
}

} // namespace AnswerDispatch
