#pragma once

#include "MainWindow.h"
#include "OrlaChart.h"
#include "SpectrumObjects.h"

#include <QVector>

// What a capture carried and what the window drew of it, for the end-to-end tests.
namespace CaptureProbe
{

// The board's samples as the window holds them.
inline QVector<double> toDoubles(const QVector<qint64> &samples)
{
    QVector<double> out;
    out.reserve(samples.size());
    for (qint64 s : samples)
        out << double(s);
    return out;
}

// The y of the Spectrum chart's "Capture" graph; empty when there is none.
inline QVector<double> drawnCapture(MainWindow &window)
{
    const auto *chart = window.findChild<OrlaChart *>(QStringLiteral("GV"));
    const Spectrum::SpectrumBaseObject *capture =
        chart ? chart->spectrumObjects.findSpectrumByName(QStringLiteral("Capture")) : nullptr;
    return capture ? capture->sourceY : QVector<double>();
}

} // namespace CaptureProbe
