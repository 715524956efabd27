#include "OpenedText.h"

#include <algorithm>

OpenedText OpenedText::fromFile(const QString &path, bool hasHeader, bool forChart, const ImportProgress &progress)
{
    OpenedText opened;
    opened.read = readSpectrumFile(path, hasHeader, progress);
    if (!forChart || opened.read.result != ImportOk)
        return opened;
    opened.spectra = pairReferences(opened.read.records);
    // The arrays a graph shows of a spectrum read in its own units: the very
    // arrays handed to the chart. A shared reference is built once.
    for (const SpectrumToDraw &spectrum : qAsConst(opened.spectra)) {
        opened.points << GraphPoints::of(spectrum.x, spectrum.y);
        const bool built = std::any_of(opened.points.cbegin(), opened.points.cend(), [&](const GraphPoints &points) {
            return points.areOf(spectrum.referenceX, spectrum.referenceY);
        });
        if (!spectrum.referenceY.isEmpty() && !built)
            opened.points << GraphPoints::of(spectrum.referenceX, spectrum.referenceY);
    }
    return opened;
}
