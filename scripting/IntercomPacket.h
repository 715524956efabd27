#pragma once

#include "DeviceValueType.h"

#include <QByteArray>
#include <QMetaType>

#include <cstdint>

namespace VeltranovaIntercomData
{

// Every frame starts with these six bytes; the stream resynchronises on them.
inline constexpr unsigned char frameMagic[6] = {0x7B, 0x38, 0x02, 0x03, 0x2F, 0xE7};

constexpr int maxDestinations = 32;
constexpr int maxPayloadLength = 65535;
// Magic, source id, destination count, opcode and the two length bytes.
constexpr int frameOverhead = 11;
constexpr int maxFrameSize = frameOverhead + maxDestinations + maxPayloadLength;

// Party ids, one byte on the wire.
enum PartyId : int {
    PARTY_BROADCAST = 0, // every connected script
    PARTY_APPLICATION = 1,
    PARTY_COLORIMETRY = 7,
    PARTY_INTERNAL_MATH = 8,
};

// One intercom message. A plain record copied by value through signals; only
// the used part of the payload travels on the wire. The header fields start
// zeroed; the payload is left uninitialised and only its first payloadLength
// bytes are ever read.
struct Packet {
    unsigned char magic[6] = {0x7B, 0x38, 0x02, 0x03, 0x2F, 0xE7};
    int32_t sourceId = 0;
    uint8_t destinationCount = 0;
    int32_t destinationIds[maxDestinations] = {};
    int32_t opcode = 0;
    uint16_t payloadLength = 0;
    unsigned char payload[maxPayloadLength + 1];

    int frameSize() const;
    // Writes the frame into out, which holds at least frameSize() bytes.
    void serialize(unsigned char *out, int *length) const;
    QByteArray toFrame() const;

    // Looks for one complete frame at the front of a receive buffer. Bytes
    // before the first magic are dropped from the buffer; on success the frame
    // stays in it and the caller removes frameSize() bytes. False means that no
    // complete frame is there yet.
    bool parse(QByteArray &buffer);

    // The float of an opcode-1 (resp. opcode-2) payload, or 1.0 when there is
    // none.
    float integrationTimeValue() const;
    float gainValue() const;
};

// Cuts one client's byte stream, received in chunks of any size, into packets.
class PacketStreamReader
{
public:
    void append(const QByteArray &chunk);
    // Takes the next complete frame off the buffer.
    bool next(Packet &packet);
    const QByteArray &pending() const { return buffer; }

private:
    QByteArray buffer;
};

} // namespace VeltranovaIntercomData

Q_DECLARE_METATYPE(VeltranovaIntercomData::Packet)
