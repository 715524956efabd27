#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// Packets of a module memory transfer, both directions: type (1 data, 2 end
// of transfer), data length most significant byte first, address least
// significant byte first, then the data. Received packets come from the
// receive queue with their four address bytes reversed (most significant
// first).
namespace ModuleMemoryPacket
{

enum Type : uint8_t { Data = 1, End = 2 };
constexpr int headerLength = 7;

// The header and the data; the length field is the data's size. Empty when
// the data does not fit the 16-bit length.
QByteArray encode(uint8_t type, uint32_t address, const QByteArray &data = {});
// 02 00 00 00 00 00 00.
QByteArray endPacket();

struct Received {
    uint8_t type = 0;
    uint16_t length = 0;
    uint32_t address = 0;
    // The data bytes, only when the length is not 0 and the packet's size
    // is exactly the header plus the length; empty otherwise.
    QByteArray data;
};

// Nothing when the packet is shorter than its header.
std::optional<Received> parseReceived(const uint8_t *bytes, uint32_t size);

// Whether a data packet has data and all of it lies inside an image of that
// size. The address and length come from the board: a packet that does not
// fit is dropped whole, never cut.
bool fitsImage(const Received &packet, qint64 imageSize);
// Puts a data packet's bytes into the image at its address. False, with the
// image unchanged, for a packet that does not fit the image.
bool storeData(QByteArray &image, const Received &packet);

} // namespace ModuleMemoryPacket
