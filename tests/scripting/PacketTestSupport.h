#pragma once

#include "IntercomPacket.h"

#include <QByteArray>
#include <QVector>

#include <cstring>
#include <memory>

// Builds a packet record field by field, as a script would send it.
inline std::unique_ptr<VeltranovaIntercomData::Packet> makePacket(int source, const QVector<int> &destinations,
                                                                  int opcode, const QByteArray &payload)
{
    auto p = std::make_unique<VeltranovaIntercomData::Packet>();
    std::memset(p->magic, 0, sizeof p->magic); // serialisation writes the constant, not this field
    p->sourceId = source;
    p->destinationCount = uint8_t(destinations.size());
    for (int i = 0; i < destinations.size(); ++i)
        p->destinationIds[i] = destinations[i];
    p->opcode = opcode;
    p->payloadLength = uint16_t(payload.size());
    std::memcpy(p->payload, payload.constData(), size_t(payload.size()));
    return p;
}
