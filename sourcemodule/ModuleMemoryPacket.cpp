/*
 * Builds and reads the packets of a module memory transfer. encode lays out header and data for
 * sending, and parseReceived splits a received packet into its fields. fitsImage and storeData
 * decide whether, and where, a data packet's bytes land in the image. Nothing is kept between
 * calls.
 */
#include "ModuleMemoryPacket.h"

#include <algorithm>
#include <cstring>

namespace ModuleMemoryPacket
{

QByteArray encode(uint8_t type, uint32_t address, const QByteArray &data)
{
    // Two length bytes hold at most 0xFFFF, so larger data gives an empty result rather than a
    // packet with a wrong length.
    if (data.size() > 0xFFFF)
        return {};
    const int length = int(data.size());
    QByteArray packet;
    packet.reserve(headerLength + length);
    packet.append(char(type));
    packet.append(char(length >> 8));
    packet.append(char(length & 0xFF));
    // The address goes out least significant byte first, so 0x12345678 is sent as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8)
        packet.append(char((address >> shift) & 0xFF));
    packet.append(data);
    return packet;
}

QByteArray endPacket()
{
    return encode(End, 0);
}

std::optional<Received> parseReceived(const uint8_t *bytes, uint32_t size)
{
    if (!bytes || size < uint32_t(headerLength))
        return std::nullopt;
    Received p;
    p.type = bytes[0];
    p.length = uint16_t(bytes[1] << 8 | bytes[2]);
    p.address = uint32_t(bytes[3]) << 24 | uint32_t(bytes[4]) << 16 | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]);
    // A zero-length packet, or one whose size is not exactly header plus length, keeps its header
    // fields but gets no data, so fitsImage rejects it.
    if (p.length != 0 && size == uint32_t(headerLength) + p.length)
        p.data = QByteArray(reinterpret_cast<const char *>(bytes + headerLength), p.length);
    return p;
}

bool fitsImage(const Received &packet, qint64 imageSize)
{
    // The sum is taken in 64 bits so an address near 0xFFFFFFFF cannot wrap past the image end.
    return packet.type == Data && !packet.data.isEmpty() &&
           quint64(packet.address) + quint64(packet.data.size()) <= quint64(std::max<qint64>(imageSize, 0));
}

bool storeData(QByteArray &image, const Received &packet)
{
    if (!fitsImage(packet, image.size()))
        return false;
    std::memcpy(image.data() + packet.address, packet.data.constData(), size_t(packet.data.size()));
    return true;
}

} // namespace ModuleMemoryPacket
