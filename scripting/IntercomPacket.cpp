#include "IntercomPacket.h"

#include "LogLimits.h"

#include <QDebug>
#include <QtEndian>

#include <cstring>

namespace VeltranovaIntercomData
{

namespace
{

constexpr int magicSize = int(sizeof frameMagic);

const QByteArray &magicBytes()
{
    static const QByteArray bytes(reinterpret_cast<const char *>(frameMagic), magicSize);
    return bytes;
}

// A record filled by hand may claim more ids than it can hold; never read past them.
int destinationsOnWire(const Packet &packet)
{
    return qMin(int(packet.destinationCount), maxDestinations);
}

float leadingFloat(const Packet &packet, int opcode)
{
    if (packet.opcode != opcode || packet.payloadLength < 4)
        return 1.0f;
    const quint32 bits = qFromLittleEndian<quint32>(packet.payload);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

int Packet::frameSize() const
{
    return destinationsOnWire(*this) + payloadLength + frameOverhead;
}

void Packet::serialize(unsigned char *out, int *length) const
{
    const int n = destinationsOnWire(*this);
    std::memcpy(out, frameMagic, magicSize);
    out[6] = static_cast<unsigned char>(sourceId);
    out[7] = static_cast<unsigned char>(n);
    for (int i = 0; i < n; ++i)
        out[8 + i] = static_cast<unsigned char>(destinationIds[i]);
    out[8 + n] = static_cast<unsigned char>(opcode);
    out[9 + n] = static_cast<unsigned char>(payloadLength & 0xFF);
    out[10 + n] = static_cast<unsigned char>(payloadLength >> 8);
    std::memcpy(out + frameOverhead + n, payload, payloadLength);
    *length = frameSize();
}

QByteArray Packet::toFrame() const
{
    QByteArray frame(frameSize(), Qt::Uninitialized);
    int length = 0;
    serialize(reinterpret_cast<unsigned char *>(frame.data()), &length);
    return frame;
}

bool Packet::parse(QByteArray &buffer)
{
    for (;;) {
        const int start = buffer.indexOf(magicBytes());
        if (start < 0)
            return false;
        buffer.remove(0, start);
        if (buffer.size() < 8)
            return false;

        const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.constData());
        const int n = bytes[7];
        if (n > maxDestinations) {
            // The record holds 32 ids: drop this magic and resynchronise on the next one.
            // A script may send nothing but such frames.
            static WarningThrottle throttle;
            if (const std::optional<int> heldBack = throttle.admit(LogLimits::nowMs()))
                qWarning().nospace().noquote()
                    << "[LegacyIntercom] dropped a frame with " << n << " destination ids (at most " << maxDestinations
                    << ")" << LogLimits::heldBackNote(*heldBack);
            buffer.remove(0, magicSize);
            continue;
        }
        if (buffer.size() < n + frameOverhead)
            return false;
        const int length = bytes[9 + n] | (bytes[10 + n] << 8);
        if (buffer.size() < n + length + frameOverhead)
            return false;

        std::memcpy(magic, frameMagic, magicSize);
        sourceId = bytes[6];
        destinationCount = static_cast<uint8_t>(n);
        for (int i = 0; i < n; ++i)
            destinationIds[i] = bytes[8 + i];
        opcode = bytes[8 + n];
        payloadLength = static_cast<uint16_t>(length);
        std::memcpy(payload, bytes + frameOverhead + n, length);
        return true;
    }
}

float Packet::integrationTimeValue() const
{
    return leadingFloat(*this, 1);
}

float Packet::gainValue() const
{
    return leadingFloat(*this, 2);
}

void PacketStreamReader::append(const QByteArray &chunk)
{
    buffer.append(chunk);
}

bool PacketStreamReader::next(Packet &packet)
{
    if (packet.parse(buffer)) {
        buffer.remove(0, packet.frameSize());
        return true;
    }
    // Without a magic only its first bytes, split from the rest by the read,
    // can still start a frame: keep those so that a client sending no frames
    // cannot grow the buffer without bound.
    if (!buffer.startsWith(magicBytes()) && buffer.size() > magicSize - 1)
        buffer.remove(0, buffer.size() - (magicSize - 1));
    return false;
}

} // namespace VeltranovaIntercomData
