// Feeds arbitrary text to the timelapse CSV reader. A file it accepts gives
// columns of equal length, x and y paired, and no more columns or values
// than the limits allow; a refused file gives no column.
#include "FuzzSupport.h"
#include "TimelapseFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using FuzzSupport::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const TimelapseReadResult read = parseTimelapseCsv(text);
    if (read.status != TimelapseFileStatus::Ok) {
        require(read.columns.isEmpty());
        return 0;
    }
    require(!read.columns.isEmpty() && read.columns.size() <= TimelapseLimits::maxCaptures);
    const QVector<double> &x = read.columns.first().first;
    for (const TimelapseColumn &column : read.columns) {
        require(column.first.size() == column.second.size());
        require(column.first.size() == x.size());
    }
    require(qint64(x.size()) * read.columns.size() <= TimelapseLimits::maxValues);
    return 0;
}
