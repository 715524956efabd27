#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>
#include <utility>

class CalibrationLink;
class QIODevice;

// The intensity calibration without widgets: the vectors behind the
// intensity plot, the new correction, the lamp curve and its scale, the
// calibration text file and the dark and lamp captures.
namespace IntensityCalibration
{

inline const char *const lengthMismatchMessage = QT_TRANSLATE_NOOP("MainWindow", "Error : dark and capture length mismatch");
inline const char *const darkAlertText = QT_TRANSLATE_NOOP("MainWindow", "The device is about to capture a DARK spectrum.\n");
inline const char *const sourceAlertText = QT_TRANSLATE_NOOP("MainWindow", "The device is about to capture a SOURCE spectrum.\n");
inline constexpr int captureSettleMs = 250;
inline constexpr int darkSource = 0;
inline constexpr int lampSource = 2;
// A quotient beyond this (a capture near zero) is not a correction.
inline constexpr double largestCorrection = 100000.0;

// Point i of a grid of count points from start in steps of
// (stop - start) / count, in single precision like the board.
double gridPoint(double start, double stop, int count, int i);

// The ten vectors of the intensity page, all in the board's point order.
struct Vectors {
    QVector<double> calGrid;          // wavelength of each point
    QVector<double> storedCorrection; // read back from flash, percent
    QVector<double> newCorrection;    // percent
    QVector<double> sourceFileX;      // lamp curve wavelengths
    QVector<double> sourceFileCurve;  // lamp curve, scaled
    QVector<double> sourceFileRaw;    // lamp curve times 1000, before scaling
    QVector<double> capturedSpectrum; // lamp minus dark
    QVector<double> darkSpectrum;
    QVector<double> correctedCapture; // newCorrection x capturedSpectrum / 100
    QVector<double> masterCurve;
    // Wavelengths of the loaded lamp file's first and last pair; nothing before a load.
    std::optional<std::pair<double, double>> lampSpan;
    // The dark and the lamp of the last Capture both came, of the grid's length.
    bool capturesValid = false;

    // Sizes every vector to count (kept values stay, new ones are 0) and
    // rebuilds the grid. Captures of another length are no longer valid.
    void resize(int count, double start, double stop);

    // The new correction inside lo < wavelength < hi (100 elsewhere) and the
    // corrected capture. Indexes stop at every vector's own size, so a capture
    // that timed out or came back short leaves its points at 100 %.
    void recompute(int pointCount, float lo, float hi);

    // Smallest and largest value of the plotted curves at the points strictly
    // between lo and hi; nothing when no point lies there.
    std::optional<std::pair<double, double>> yRange(double lo, double hi) const;

    // Rescales the lamp curve to sliderValue hundredths of a percent.
    void applyScale(int sliderValue, int pointCount);

    // "Load file": the lamp's pairs read by wavelength onto the grid from
    // start to stop, as the direct flash write reads them, then scaled when
    // the largest value is positive. A file that does not reach both ends of
    // the calibration range (lo, hi) is refused: the reason, and nothing changes.
    QString loadLampCurve(const QList<QPointF> &pairs, double start, double stop, int pointCount, int sliderValue,
                          float lo, float hi);

    // Why the new correction over (lo, hi) must not be written: no dark and
    // lamp capture of this run, or no lamp file covering the range. Empty
    // when it can be written.
    QString correctionRefusal(int pointCount, float lo, float hi) const;
    // The new correction as flash factors (1.0 leaves a point unchanged).
    QVector<double> newFactors(int pointCount) const;

    // A spectrum opened on the calibration page, resampled onto the grid's span.
    void setMaster(const QVector<double> &x, const QVector<double> &y);

    // Takes the dark from the lamp capture; the message when their lengths differ.
    QString subtractDark();
};

// Why a lamp file whose pairs run from lamp.first to lamp.second (either
// way) cannot serve the grid points strictly between lo and hi: it does not
// reach both ends of them. Empty when it does, or when no point lies there.
QString coverageRefusal(const std::pair<double, double> &lamp, const QVector<double> &grid, float lo, float hi);

// The scale slider counts hundredths of a percent; the spin box shows percent.
float sliderPercent(int sliderValue);
int sliderValueForPercent(double percent);
// True when the spin box does not show the slider's percent yet.
bool spinNeedsUpdate(double spinValue, float percent);

// A calibration file's pairs read by wavelength onto count points from
// start in steps of (stop - start) / count: interpolated inside the file's
// range, extrapolated through its first or last two points outside it. The
// pairs may run either way; numbers beyond a float's range are infinities.
QVector<double> resampleFileCurve(const QList<QPointF> &pairs, double start, double stop, int count);

// One line of a calibration text file: "wavelength,value" (or ';' or ' ').
// Only the line end (LF and/or CR) is stripped. Nothing for a line that does
// not split into exactly two fields, or whose fields are not both finite
// numbers (read as the spectrum importer reads a value, in double precision).
std::optional<QPointF> parseCalibrationLine(QByteArray line);

// A larger calibration file is refused unread.
inline constexpr qint64 maxCalibrationFileBytes = 4 * 1024 * 1024;

// What a calibration file gave: its pairs in file order, the lines that are
// neither blank nor a pair (counted, never read as 0), and why the file was
// refused (too large, no pair at all, a value the board's table cannot hold
// as it is, wavelengths that do not rise or fall line by line, or numbers
// separated by a tab or written with a decimal comma, each named by its
// line); no pair is kept then.
struct CalibrationText {
    QList<QPointF> pairs;
    int skippedLines = 0;
    QString refusal;
};
CalibrationText readCalibrationText(QIODevice &file);
// The popup text of the lines skipped; empty when none was.
QString skippedLinesText(const CalibrationText &read);

// The dark and lamp captures. sendAlert shows the user a message and
// returns when it is closed; capture is the blocking capture (values, source).
struct CaptureSteps {
    std::function<void(const QString &)> sendAlert;
    std::function<bool(QVector<double> &, int)> capture;
};
// Wavelength mode on and intensity correction off, the dark (source 0), then
// the lamp (source 2) when the dark came; the message to show, if any.
QString captureDarkAndLamp(Vectors &vectors, CalibrationLink &link, const CaptureSteps &steps);

} // namespace IntensityCalibration
