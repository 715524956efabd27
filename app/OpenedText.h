#pragma once

#include "GraphPoints.h"
#include "SpectrumImporter.h"

// A spectrum text file read for the chart, with all the work that grows with
// its points done where it is read (on a worker for a large file): its
// records paired with their references, and the points of the graphs they
// make. The GUI thread then only adds the graphs and draws them.
struct OpenedText {
    SpectrumFileRead read;
    QList<SpectrumToDraw> spectra; // to draw; none when the file was not read whole
    ReadyGraphPoints points;       // of each spectrum and reference drawn as read

    // forChart: false when the records go elsewhere (the Calibration tab),
    // with nothing paired nor built. Touches nothing but its arguments.
    static OpenedText fromFile(const QString &path, bool hasHeader, bool forChart, const ImportProgress &progress = {});
};
