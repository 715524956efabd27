#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class DeviceSession;

// A run that writes to the board and reads its answers itself (a
// calibration read or write, a blocking capture): one turn of the session's
// queue, from its first command to its end. It takes its place in line when
// made, and waits for its turn (the capture in flight has its answer, the
// turns before it have ended) at its first command; until it is destroyed
// nothing else goes out. A procedure never runs inside another unless made
// within it (its own blocking capture); one asked while another runs in
// place could never have its turn, and is refused at once (see
// DeviceSession::runProcedure for one that waits). Its turn ends at the loss
// of the link (ABORT, unplug, a time-out): from there it reads nothing.
class LinkProcedure
{
public:
    LinkProcedure(DeviceSession &session, QString owner);
    // Inside the procedure within, which holds the link: holds it at once.
    LinkProcedure(DeviceSession &session, QString owner, const LinkProcedure &within);
    ~LinkProcedure();
    LinkProcedure(const LinkProcedure &) = delete;
    LinkProcedure &operator=(const LinkProcedure &) = delete;

    // Waits for the turn; false when it did not come (refused, ABORT, a lost
    // board, the program ending, or turnWaitMs passed).
    bool awaitTurn();
    // The turn holds the link now (it may have ended at a loss of the link).
    bool holdsLink() const;
    // Writes the whole command once the turn has come and the link is in
    // step after a failed request; false when it did not go out.
    bool send(const QByteArray &command);
    // The next answer piece, waiting at most timeoutMs while events run;
    // nothing once the turn has ended.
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
    friend class DeviceSession;
    DeviceSession &session;
    QString owner;
    quint64 ticket = 0;
    bool holding = false;
};
