#pragma once

#include "OrlaParams.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>

#include <optional>

// The board's polynomial calibration as read back, moved by a total shift and
// refitted. wavelength(pixel) = sum of coeffs[j] * pixel^j.
struct PolycalRecord {
    QVector<float> coeffs; // constant term first
    QVector<float> pixels;
    QVector<float> lambdas; // nm, index by index with pixels
    OrlaParams params;      // only imageWidth (the sensor width) is used: the upper clamp of the search

    // Moves every point to the pixel where the current polynomial reads
    // lambdas[i] - totalShift. False when a search missed its 0.1 nm
    // tolerance or there is no point to move: the points are then unusable.
    bool shiftPoints(double totalShift);
    // Refits the coefficients (same count) through the points. False, with
    // the coefficients unchanged, when that cannot be done.
    bool refit();
};

// The automatic recalibration on lamp lines without widgets.
namespace AutoRecalibration
{

// Looked up in the program's folder.
inline constexpr char configFile[] = "utils/cfg/mod_autorecal.cfg";
inline constexpr char failureText[] = "An error occured. Couldn't recalibrate.";

struct Config {
    QVector<double> referenceWavelengths{397, 416, 429, 445, 465, 488.5, 510, 525, 536, 553.5, 590, 612.5, 697};
    double peakDetectionWindow_nm = 20.0;
    double maximumAverageShift_nm = 20.0;
    double referenceExposureMsIMX = 200.0;
    double referenceExposureMsMT9 = 800.0;
    double referenceGainIMX = 3.0;
    double referenceGainMT9 = 6.0;
    int referenceSourceId = 0;
    int isWriteTemporary = 1;

    // The exposure and gain for a sensor type: MT9 for type 1, IMX otherwise.
    double exposureFor(int sensorType) const;
    double gainFor(int sensorType) const;
};

// Applies the keys present in the top-level object of the JSON text (not
// JSON: no key). The reference list is replaced as a whole and sorted.
void applyConfig(const QByteArray &json, Config &config);
// As applyConfig on the file's text; a file that cannot be read changes nothing.
void readConfigFile(const QString &path, Config &config);

// The lamp's peaks, as the calibration page finds them.
QList<QPointF> lampPeaks(const QVector<double> &x, const QVector<double> &y);

// For each reference, the peak nearest to it strictly within the window
// (earlier peaks winning ties), or NaN.
QVector<double> matchPeaks(const QList<QPointF> &peaks, const QVector<double> &references, double window);

// Mean of reference - match; 0 without references, NaN when a match is NaN.
double averageShift(const QVector<double> &references, const QVector<double> &matches);

// The reference lines without a match, as "397, 416".
QString missingLines(const QVector<double> &references, const QVector<double> &matches);
// Why no shift could be measured: the reference lines without a peak within
// the window (a module whose source is not the reference lamp lights none).
QString missingLinesText(const QVector<double> &references, const QVector<double> &matches, double window);

// A capture reads the lines right when their average shift is a number no
// larger than one sample step of its axis (the peaks' own resolution), or
// than 0.1 nm on a finer axis.
bool linesReadRight(double averageShift, const QVector<double> &x);

// The shift is usable when it is a number whose magnitude stays within the limit.
bool shiftAccepted(double totalShift, double limit);

// The pixel in 1 .. 10000 where the polynomial (evaluated at the pixel
// clamped to 0 .. the sensor width) reads target within 0.1 nm, by bisection.
// converged is false when the search gave up (the middle of the last bracket
// is returned) or could not start (5000.5).
float pixelForWavelength(const QVector<float> &coeffs, float target, float sensorWidth, bool *converged);

// A calibration point whose shifted wavelength the polynomial reads only off
// the searched pixels: below pixel 1, where the search starts, or past the
// sensor width.
struct PointOffSensor {
    int index = 0;      // 0-based
    float pixel = 0.0f; // where the point was
    float lambda = 0.0f;
    float target = 0.0f; // nm the point had to move to
    bool pastWidth = false;
    float boundPixel = 0.0f; // 1 or the sensor width
    float boundLambda = 0.0f; // what the polynomial reads there
};

// The first point of the record that shiftPoints cannot move by totalShift
// because its target lies off the sensor, as the search bounds it; none when
// every target lies on it.
std::optional<PointOffSensor> pointOffSensor(const PolycalRecord &record, double totalShift);
// Why the recalibration stopped, naming the point and the bound.
QString pointOffSensorText(const PointOffSensor &point);

} // namespace AutoRecalibration
