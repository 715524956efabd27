// Feeds arbitrary bytes to the module memory file reader. The first byte
// picks the form: even a raw image, odd a text document. Whatever the bytes,
// a loaded image is exactly 64 KiB; a raw image is its file's first bytes
// padded with 0xFF, with a note exactly when the file was not 64 KiB; a
// refused file names why and gives no image.
#include "FuzzSupport.h"
#include "MemoryFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

using FuzzSupport::require;

namespace
{

constexpr int imageSize = 65536;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::dropQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool text = data[0] % 2 == 1;
    // Repeated, a short input also makes files longer than the image.
    const int repeats = 1 + (data[0] >> 1) % 64;
    QByteArray bytes = QByteArray(reinterpret_cast<const char *>(data) + 1, int(size - 1)).repeated(repeats);
    QBuffer buffer(&bytes);
    require(buffer.open(text ? QIODevice::ReadOnly | QIODevice::Text : QIODevice::ReadOnly));
    const MemoryFiles::LoadedMemory loaded = [&] {
        const FuzzSupport::LeakCheckPause pause;
        return MemoryFiles::readMemory(buffer, text, QStringLiteral("m.bin"));
    }();
    require(loaded.image.has_value() == loaded.whyNot.isEmpty());
    if (!loaded.image)
        return 0;
    require(loaded.image->size() == imageSize);
    if (text)
        return 0;
    const int kept = qMin(bytes.size(), imageSize);
    require(loaded.image->left(kept) == bytes.left(kept));
    require(loaded.image->mid(kept) == QByteArray(imageSize - kept, char(0xFF)));
    require(loaded.note.isEmpty() == (bytes.size() == imageSize));
    return 0;
}
