#pragma once

#include <QStringList>

// What the Colorimetry tab's own Capture button waits for: a board ready to
// capture, and a valid dark and reference to relate the sample to.
struct ColorimetryCaptureConditions {
    bool boardReady = false;
    bool darkValid = false;
    bool referenceValid = false;
};

// What is still missing, one sentence each for the user; empty when the
// button may capture.
QStringList colorimetryCaptureMissing(const ColorimetryCaptureConditions &conditions);
