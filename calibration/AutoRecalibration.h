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

// What a run borrowed from the board, so that one that does not succeed
// gives it back. The board reads back only its stored calibration; a
// corrected one written as the temporary set is remembered with the stored
// calibration it corrected and the board's serial number, and counts as in
// force while that board still reads that stored calibration back (a
// permanent write replaces both).
class CalibrationInForce
{
public:
    struct Write {
        PolycalRecord record;
        bool permanent = false;
    };
    // A run has read the stored calibration back, before it writes anything.
    void runStarted(const PolycalRecord &stored, const QString &serialNumber);
    // The run wrote a calibration to the board.
    void written(const PolycalRecord &record, bool permanent);
    // The run succeeded: its last write stays in force.
    void runSucceeded();
    // The run did not succeed: the writes that put back what was in force
    // before it, in order; none when it wrote nothing.
    QList<Write> putBack();
    // The connection was lost: nothing can be put back.
    void runAbandoned();

private:
    struct Correction {
        PolycalRecord stored;
        PolycalRecord corrected;
        QString serialNumber;
    };
    std::optional<Correction> kept;
    // The run's.
    PolycalRecord stored;
    QString serialNumber;
    std::optional<PolycalRecord> temporaryBefore; // none: the stored calibration was in force
    std::optional<Write> lastWrite;
    bool wrotePermanent = false;
    bool wroteCorrection = false; // a temporary set other than the stored calibration
};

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

// How far a line may lie from where it is expected and still count as there:
// one sample step of the capture's axis (the peaks' own resolution), at
// least 0.1 nm.
double lineTolerance(const QVector<double> &x);

// The lamp's lines read through one shift common to them all. The lines are
// 11 nm apart and more: pairing each reference with its own nearest peak
// pairs it with a neighbour's line once the shift passes half of that.
struct LineAlignment {
    double offset = 0.0; // nm the paired lines read high: mean of match - reference
    // Per reference, its line, or NaN when none lies within tolerance of where the shift puts it.
    QVector<double> matches;
    // Every reference has its line (true without references).
    bool complete() const;
};
// Tries each shift that puts a peak on a reference strictly within the
// window and keeps the one that pairs the most references with a peak
// within tolerance of reference + shift (then the least total deviation,
// then the smallest shift). A line is paired when it lies within tolerance
// of the mean shift of the lines that fit that shift.
LineAlignment alignLines(const QList<QPointF> &peaks, const QVector<double> &references, double window,
                         double tolerance);
// Why no single shift fits: how far the lines that fit read off, and the
// references without a line where that shift puts them.
QString unalignedLinesText(const QVector<double> &references, const LineAlignment &alignment, double tolerance);

// The capture taken through the corrected calibration, line by line.
struct LinesInPlace {
    bool inPlace = false;       // every line within tolerance of its wavelength
    double largestOffset = 0.0; // nm, the line farthest from its wavelength
    QString missing;            // the references without a peak within the window, as "397, 416"
};
LinesInPlace checkLinesInPlace(const QList<QPointF> &peaks, const QVector<double> &references, double window,
                               double tolerance);

// The reference lines without a match, as "397, 416".
QString missingLines(const QVector<double> &references, const QVector<double> &matches);
// Why no shift could be measured: the reference lines without a peak within
// the window (a module whose source is not the reference lamp lights none).
QString missingLinesText(const QVector<double> &references, const QVector<double> &matches, double window);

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
