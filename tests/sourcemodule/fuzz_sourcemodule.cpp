// Feeds the module memory's decoders arbitrary bytes: the record functions
// over an arbitrary image, the JSON decoder over arbitrary text, and the
// transfer over arbitrary received packets and write plans.
//
// Input: one mode byte, then the payload.
//   mode % 3 == 0: the payload, repeated, is the 64 KiB image; every record
//                  is read, a reference record built from the payload is
//                  written, and the image goes through the document and back
//   mode % 3 == 1: the payload is the text of a document
//   mode % 3 == 2: the payload is a stream of received packets, each a
//                  16-bit big-endian size followed by that many bytes (a size
//                  of 0 starts another read), then a write plan
#include "EepromImage.h"
#include "MemoryDocument.h"
#include "ModuleMemoryTransfer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Present when the leak sanitizer is linked in.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace
{

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Encoding 17 records takes half a second under the sanitizers; the count
// rules are read before this, the document needs only a few records.
void holdSourceCount(QByteArray &image)
{
    const auto count = uint8_t(image[EepromMap::sourceCountAddress]);
    if (count != 0xFF && count > 3)
        image[EepromMap::sourceCountAddress] = char(3);
}

class AcceptingLink : public ModuleMemoryLink
{
public:
    bool requestModuleRead() override { return true; }
    bool requestModuleBlockRead(uint32_t, uint32_t) override { return true; }
    bool requestModuleWrite() override { return true; }
    bool writePacket(const QByteArray &packet) override
    {
        require(packet.size() >= 7);
        return true;
    }
};

void records(const uint8_t *data, size_t size)
{
    QByteArray image(EepromMap::imageSize, char(0xFF));
    for (size_t at = 0; size > 0 && at < size_t(image.size()); at += size)
        std::memcpy(image.data() + at, data, std::min(size, size_t(image.size()) - at));
    eepromInit();
    eepromBindImage(&image);

    eepromReadDescriptor();
    eepromReadSourceTable();
    for (int i = 0; i < 20; ++i)
        eepromReadSource(uint8_t(i));
    EEPROM_REF_STRUCT_V1 reference;
    std::memset(&reference, 0, sizeof reference);
    std::memcpy(&reference, data, std::min(size, sizeof reference));
    eepromReadReference(reference.spectrumId, &reference);

    const QByteArray before = image;
    eepromWriteReference(&reference);
    require(image.size() == EepromMap::imageSize);
    require(image.left(EepromMap::referenceCountAddress) == before.left(EepromMap::referenceCountAddress));

    holdSourceCount(image);
    const QByteArray decoded = jsonToMemory(memoryToJsonText(image));
    require(decoded.size() == EepromMap::imageSize);
    require(applyDecodedImage(image, decoded));
    eepromBindImage(nullptr);
}

void document(const uint8_t *data, size_t size)
{
    // Qt 5.15's JSON parser loses the object of a duplicated key; only that
    // call is exempt from the leak check.
    if (__lsan_disable)
        __lsan_disable();
    QByteArray image = jsonToMemory(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    if (__lsan_enable)
        __lsan_enable();
    require(image.size() == EepromMap::imageSize);
    holdSourceCount(image);
    memoryToJson(image);
}

void packets(const uint8_t *data, size_t size)
{
    QByteArray image(EepromMap::imageSize, char(0xFF));
    AcceptingLink link;
    KnownBytes known;
    ModuleMemoryTransfer transfer(image, known, link);
    transfer.setPacer({});
    transfer.readModule();
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = size_t(data[at] << 8 | data[at + 1]);
        at += 2;
        if (length == 0) {
            if (at < size)
                transfer.requestBlockRead(PendingRead(data[at++] % 6));
            continue;
        }
        const size_t n = std::min(length, size - at);
        transfer.onRawXferPktAvailable(data + at, uint32_t(n));
        at += n;
        require(image.size() == EepromMap::imageSize);
    }
    if (size >= 4) {
        const BlockPlan plan{uint32_t(data[0] << 8 | data[1]) % 600, uint32_t(data[2] << 8 | data[3]) % 600};
        transfer.writeBinaryToModule(image, known, plan);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(dropMessage);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
    case 0:
        records(data + 1, size - 1);
        break;
    case 1:
        document(data + 1, size - 1);
        break;
    default:
        packets(data + 1, size - 1);
        break;
    }
    return 0;
}
