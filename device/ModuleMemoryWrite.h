#pragma once

#include "DeviceSession.h"

#include <utility>

// A module memory write, the only path its packets take to the board:
// begin() sends WMMEM once the write's turn holds the link, each packet goes
// out inside that turn, and end() (or the end of this object) lets go of
// the link. A packet after the loss of the link, or of another write, goes
// nowhere and is never reported sent.
class ModuleMemoryWrite
{
public:
    explicit ModuleMemoryWrite(DeviceSession &session) : session(session) {}
    ~ModuleMemoryWrite() { end(); }
    ModuleMemoryWrite(const ModuleMemoryWrite &) = delete;
    ModuleMemoryWrite &operator=(const ModuleMemoryWrite &) = delete;

    // Refused while captures run (RefusedDuringCapture), like every packet.
    // A write this one began before ends first.
    DeviceSession::MemoryRequest begin()
    {
        end();
        return session.startModuleMemoryWrite(ticket);
    }
    DeviceSession::MemoryRequest packet(const char *bytes, int count)
    {
        return session.writeModuleMemoryPacket(ticket, bytes, count);
    }
    // The end packet went out, or the write is given up.
    void end() { session.endModuleMemoryWrite(std::exchange(ticket, 0)); }

private:
    DeviceSession &session;
    quint64 ticket = 0;
};
