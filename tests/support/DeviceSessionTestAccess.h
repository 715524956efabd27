#pragma once

#include "DeviceSession.h"
#include "FakeByteLink.h"

// What tests reach inside a session: who holds the board's link, and the
// flags a fixture sets as the handshake or the cycle would leave them.
class DeviceSessionTestAccess
{
public:
    // From here the link keeps every write made while no turn holds it
    // (FakeByteLink::writesOutsideTurn): only a turn may write.
    static void checkTurns(DeviceSession &session, FakeByteLink &link)
    {
        link.setTurnCheck([&session] { return session.boardTurns.isHeld(session.nowMs()); });
    }
    // The flags a fixture sets as the handshake or the cycle would leave
    // them (a board ready, a capture in flight).
    static DeviceSession::LinkState &flags(DeviceSession &session) { return session.link_; }
    // The writes checkTurns caught, for a test's failure message; empty when none.
    static QByteArray writtenOutsideTurn(const FakeByteLink &link)
    {
        return link.writesOutsideTurn().join(' ').replace("\r\n", "");
    }
};
