#pragma once

#include "SpectrumObjects.h"

#include <QVector>

#include <cmath>

// A capture as the main window hands it over: named "Capture", x and y in
// the second pair. Gaussian lines of 1000 counts over a baseline of 100.
inline Spectrum::SpectrumObject captureWithLines(const QVector<double> &centres, double first, double last, double step,
                                                 double sigma)
{
    Spectrum::SpectrumObject capture(nullptr);
    capture.name = QStringLiteral("Capture");
    for (int i = 0; first + i * step <= last + 1e-9; ++i) {
        const double at = first + i * step;
        double v = 100.0;
        for (double c : centres)
            v += 1000.0 * std::exp(-((at - c) / sigma) * ((at - c) / sigma) / 2.0);
        capture.processedX << at;
        capture.processedY << v;
    }
    return capture;
}
