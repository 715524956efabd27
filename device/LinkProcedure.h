#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class DeviceSession;

// A run that writes to the board and reads its answers itself (a
// calibration read or write, a blocking capture): one turn of the session's
// gate, from the first command to its end. It takes its place in line when
// made, and waits for its turn (the capture in flight has its answer, the
// exchanges before it have theirs) at its first command; until it is
// destroyed no capture and no other exchange goes out. Procedures made
// while one runs run inside it.
class LinkProcedure
{
public:
    LinkProcedure(DeviceSession &session, QString owner);
    ~LinkProcedure();
    LinkProcedure(const LinkProcedure &) = delete;
    LinkProcedure &operator=(const LinkProcedure &) = delete;

    // Waits for the turn; false when it did not come (ABORT, a lost board,
    // or turnWaitMs passed).
    bool awaitTurn();
    // Writes the whole command once the turn has come and the link is in
    // step after a failed request; false when it did not go out.
    bool send(const QByteArray &command);
    // The next answer piece, waiting at most timeoutMs while events run.
    std::optional<QByteArray> nextAnswer(int timeoutMs);
    // True when the board acknowledges within its usual second.
    bool awaitAcknowledgement();
    // Lets events run for ms milliseconds, the link still held.
    void pause(int ms);
    // Boards before firmware 60 end their GADV answer with a lone LF.
    void useLfSeparator();

    // Longest wait for the turn: a capture held by the board ends by its
    // own time-out well before.
    static constexpr int turnWaitMs = 60000;

private:
    DeviceSession &session;
    QString owner;
    quint64 ticket = 0;
    bool holding = false;
};
