// Any bytes given to the Beer-Lambert file reader end in a result, never a
// crash; a file it accepts holds at least the header lines.
#include "BeerLambertFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const BeerLambertFile::ReadResult read = BeerLambertFile::parse(bytes);
    if (read.status == BeerLambertFile::ReadStatus::Ok && read.lineCount < 11)
        std::abort();
    if (read.status != BeerLambertFile::ReadStatus::Ok && !read.document.standards.isEmpty())
        std::abort();
    return 0;
}
