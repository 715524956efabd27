#pragma once

#include "BaseSpectrum.h"

#include <QString>
#include <QStringList>

// What the Colorimetry tab's own Capture button waits for: a board ready to
// capture, and a valid dark and reference to relate the sample to.
struct ColorimetryCaptureConditions {
    bool boardReady = false;
    bool darkValid = false;
    bool referenceValid = false;
    // Its capture asked before is still on its way: one at a time, so that
    // each press's answer is the sample it adds.
    bool captureWaiting = false;
};

// What is still missing, one sentence each for the user; empty when the
// button may capture.
QStringList colorimetryCaptureMissing(const ColorimetryCaptureConditions &conditions);

// What the tab's own Capture measures: the capture (counts, dark subtracted)
// in percent of the reference, times the reference material's coefficient at
// each point; the %R the Spectrum chart shows and sends, and its %T while the
// material is not known (coefficients 1). The reference is taken point by
// point, as the chart does; where it is not above the dark it holds no light
// to compare with, and the value there is not a number: no value, as the
// chart leaves a gap.
BaseSpectrum colorimetryPercentOfReference(const BaseSpectrum &capture, const BaseSpectrum &reference,
                                           const BaseSpectrum &material);

// Why a capture related to the reference gives no colour, for the user; empty
// when it gives one. A reference with nothing above zero leaves no point with
// a value, and a sample at 0 everywhere has no chromaticity (x, y, CCT).
QString colorimetryMeasureRefusal(const BaseSpectrum &reference, const BaseSpectrum &percent);

// Why a sample on the colour grid gives no colour: the wavelengths where it
// has no value (its reference held no light there), for the user; empty when
// every grid point has one. The colour integrates every grid point, so a
// point without value is not guessed at (neither 0 nor left out, which would
// shift the colour without a word): the sample is refused.
QString colorimetryNoValueRefusal(const QVector<double> &gridX, const QVector<double> &values);

// The tab's own capture with the dark subtracted as it was when the capture
// was asked: a dark switched off (or on) while the capture was in flight
// does not change what the sample is measured against. dark is the dark the
// session holds (kept when it is switched off); y is left as it is when the
// dark does not fit it.
QVector<double> colorimetryDarkAsAsked(const QVector<double> &y, bool askedWithDark, bool darkSubtracted,
                                       const QVector<double> &dark);

// base followed by the smallest number from 1 that no name in taken has, so
// that the Delta E lists tell the samples apart.
QString colorimetryNumberedName(const QString &base, const QStringList &taken);
