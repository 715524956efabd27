// Feeds arbitrary bytes to the calibration text file reader (lamp curve and
// correction factors) and what it reads to both of its users: the lamp curve
// stored by index on a grid, and the factors resampled for the flash table.
// Every pair read is finite, and a file without a pair is refused.
// The first two bytes pick the grid's point count; the rest is the file.
// Every factor is a finite positive float; the lamp curve fills at most the
// grid and never more pairs than the file has.
#include "FlashCalibration.h"
#include "FuzzSupport.h"
#include "IntensityCalibration.h"

#include <QBuffer>
#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

using FuzzSupport::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // Small grids, or grids about the flash table's capacity.
    const int count = (data[1] & 1 ? 1500 : 1) + data[0] % 64;
    QByteArray bytes(reinterpret_cast<const char *>(data) + 2, int(size - 2));
    QBuffer file(&bytes);
    require(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const IntensityCalibration::CalibrationText read = IntensityCalibration::readCalibrationText(file);
    const QList<QPointF> &pairs = read.pairs;
    require(pairs.size() + read.skippedLines <= bytes.count('\n') + 1);
    require(read.refusal.isEmpty() == !pairs.isEmpty());
    for (const QPointF &pair : pairs)
        require(std::isfinite(pair.x()) && std::isfinite(pair.y()));

    IntensityCalibration::Vectors vectors;
    vectors.resize(count, 400.0, 800.0);
    const QString refused = vectors.loadLampCurve(pairs, 400.0, 800.0, count, 10000, 500.0f, 700.0f);
    require(refused.isEmpty() == bool(vectors.lampSpan));
    require(vectors.sourceFileX.size() == count && vectors.sourceFileCurve.size() == count);

    const QVector<double> factors = FlashCalibration::factorsFromFile(pairs, 400.0, 800.0, count);
    // Whatever a file covers, its factors stay floats the table can hold.
    const bool covering = !FlashCalibration::fileRefusal(count, pairs, 400.0, 800.0);
    require(!covering || refused.isEmpty());
    if (pairs.size() >= 2 && !FlashCalibration::refusal(count, count)) {
        require(factors.size() == count);
        for (double factor : factors)
            require(std::isfinite(factor) && factor >= 0.0 && factor <= double(std::numeric_limits<float>::max()));
        FlashCalibration::chunks(FlashCalibration::tableBytes(factors, count));
    }
    return 0;
}
