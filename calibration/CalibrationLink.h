#pragma once

#include <QByteArray>

#include <optional>

// What the calibration exchanges need from the board link. The window
// implements it on its port and receive queue; tests implement it with a
// scripted board.
class CalibrationLink
{
public:
    virtual ~CalibrationLink() = default;
    // Writes the whole line; false when the port did not take all of it.
    virtual bool send(const QByteArray &line) = 0;
    // The next answer piece, waiting at most timeoutMs while events run;
    // nothing when the board stays silent that long.
    virtual std::optional<QByteArray> nextAnswer(int timeoutMs) = 0;
    // True when the board acknowledges within its usual second.
    virtual bool awaitAcknowledgement() = 0;
    // Lets events run for ms milliseconds.
    virtual void pause(int ms) = 0;
    // Boards before firmware 60 end their GADV answer with a lone LF.
    virtual void useLfSeparator() = 0;
};
