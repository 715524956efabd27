// Feeds the colorimetry data-file reader arbitrary files and checks what it
// gives back: a known result code, one name per record, and for a file it
// accepted, at most the samples that fit in its line budget.
//
// Input: the file's bytes.
#include "ColorimetryFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    static const bool quiet = (qInstallMessageHandler(dropMessage), true);
    Q_UNUSED(quiet);

    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(bytes), int(size));
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    ColorimetryFileData data;
    const int result = readColorimetryFile(buffer, data);
    check(result == COLORIMETRY_READ_OK || result == COLORIMETRY_EMPTY_OR_INVALID);
    check(data.records.size() == data.names.size());
    check(data.records.size() <= 999);
    if (result != COLORIMETRY_READ_OK)
        check(data.records.isEmpty());
    return 0;
}
