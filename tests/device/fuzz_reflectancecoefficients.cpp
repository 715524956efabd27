// Feeds arbitrary bytes to the reflectance coefficients file reader and puts
// what it reads on a grid. The first two bytes pick the grid's point count;
// the rest is the file. Every line is either a point or a problem naming it;
// every point is finite; the grid holds one coefficient per point, each
// above 0 (1 where the curve gives none), so %R is never divided away.
#include "FuzzSupport.h"
#include "SpectralAxis.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>

using FuzzSupport::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // Small grids, or a board's full grid.
    const int count = (data[1] & 1 ? 4000 : 1) + data[0] % 128;
    const QByteArray text(reinterpret_cast<const char *>(data) + 2, int(size - 2));
    const SpectralAxis::CoefficientPoints points = SpectralAxis::parseCoefficientText(text);
    require(points.wavelengths.size() == points.coefficients.size());
    require(points.wavelengths.size() + points.problems.size() <= text.count('\n') + 1);
    for (int i = 0; i < points.wavelengths.size(); ++i)
        require(std::isfinite(points.wavelengths[i]) && std::isfinite(points.coefficients[i]));

    const QVector<double> grid =
        SpectralAxis::coefficientsOnGrid(points.wavelengths, points.coefficients, 400.0, 800.0, count);
    require(grid.size() == count);
    for (double coefficient : grid)
        require(coefficient > 0.0);
    return 0;
}
