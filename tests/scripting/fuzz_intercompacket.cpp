// Feeds the intercom stream reader arbitrary bytes in reads of varying size,
// as a script's socket delivers them, and checks every packet it yields.
//
// Input: the first byte sets the read size, (byte % 64) + 1; the rest is the
// stream. Every packet must serialise back to a frame of frameSize bytes that
// parses to the same frame again; after each read the reader holds less than
// one frame.
#include "IntercomPacket.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{

using VeltranovaIntercomData::Packet;
using VeltranovaIntercomData::PacketStreamReader;

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkRoundTrip(const Packet &packet, Packet &again)
{
    check(packet.destinationCount <= VeltranovaIntercomData::maxDestinations);
    const QByteArray frame = packet.toFrame();
    check(frame.size() == packet.frameSize());
    QByteArray buffer = frame;
    check(again.parse(buffer));
    check(buffer == frame);
    check(again.toFrame() == frame);
    packet.integrationTimeValue();
    packet.gainValue();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(dropMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t readSize = (data[0] % 64) + 1;
    const auto packet = std::make_unique<Packet>();
    const auto again = std::make_unique<Packet>();
    PacketStreamReader reader;
    for (size_t at = 1; at < size; at += readSize) {
        const size_t n = qMin(readSize, size - at);
        reader.append(QByteArray(reinterpret_cast<const char *>(data + at), int(n)));
        while (reader.next(*packet))
            checkRoundTrip(*packet, *again);
        check(reader.pending().size() < VeltranovaIntercomData::maxFrameSize);
    }
    return 0;
}
