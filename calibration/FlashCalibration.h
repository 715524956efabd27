#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class CalibrationLink;

// The board's intensity-correction table (flash slot 3): one little-endian
// 32-bit float per spectrum point, 1.0 leaving the point unchanged. Written
// after "W323" in paced 64-byte chunks and acknowledged by "done"; read back
// after "R323" as raw bytes that the receive queue cuts at every CR LF.
namespace FlashCalibration
{

inline constexpr int slot = 3;
inline constexpr int capacity = 1536; // values the table holds
inline constexpr int chunkBytes = 64;
inline constexpr int chunkGapMs = 11;       // the board's pace for table data
inline constexpr int commandSettleMs = 150; // between "W323" and the data
inline constexpr int doneTimeoutMs = 15000;
inline constexpr int calibrateDoneTimeoutMs = 5000; // the write inside CALIBRATE
inline constexpr int readTimeoutMs = 5000;

inline const char *const notLoadedMessage = QT_TRANSLATE_NOOP("MainWindow", "Unable to write calibration: device parameters not loaded yet. Please "
                                            "wait for the device to finish syncing and try again");
inline const char *const capacityMessage =
    QT_TRANSLATE_NOOP("MainWindow", "This device is configured for %1 points, which exceeds the %2-point capacity of the flash calibration table. "
    "The device cannot be calibrated this way until that's resolved.");
inline const char *const tooFewFactorsMessage = QT_TRANSLATE_NOOP("MainWindow", "Unable to write calibration: not enough data points");
inline const char *const tooFewFilePointsMessage = QT_TRANSLATE_NOOP("MainWindow", "Calibration file does not contain enough valid points");
inline const char *const calibratedMessage = QT_TRANSLATE_NOOP("MainWindow", "The device was successfully calibrated");
inline const char *const writeTimedOutMessage = QT_TRANSLATE_NOOP("MainWindow", "Connection timed out while writing to the device");
inline const char *const readTimedOutMessage = QT_TRANSLATE_NOOP("MainWindow", "Connection timed out while reading the device");

// Why a table of pointCount values cannot be written from factorCount
// factors; nothing when it can.
std::optional<QString> refusal(int pointCount, int factorCount);
// The same for a calibration file's pairs, checked before resampling onto
// the grid of pointCount points from start to stop: fewer than two pairs,
// pairs that do not reach both ends of the grid (a factor guessed beyond the
// file's range is no calibration), or a factor factorsFromFile would have to
// replace by 1.
std::optional<QString> fileRefusal(int pointCount, const QList<QPointF> &pairs, double start, double stop);

// The first count factors as the table's bytes.
QByteArray tableBytes(const QVector<double> &factors, int count);
// The table cut into 64-byte chunks, then the remainder when there is one.
QList<QByteArray> chunks(const QByteArray &table);

// Turns a calibration file's pairs into count factors on the grid from start
// in steps of (stop - start) / count: interpolated inside the file's range,
// extrapolated through its first or last two points outside it, in double
// precision. A negative
// or non-finite factor (equal wavelengths at an end give infinities), or one
// beyond a float's range, is 1.
QVector<double> factorsFromFile(const QList<QPointF> &pairs, double start, double stop, int count);

// Bytes of the table sent so far, of the whole table.
using Progress = std::function<void(int bytesDone, int bytesTotal)>;

// Checks, sends "W323", the table in paced chunks, and waits up to
// doneTimeout ms for "done"; the link's pauses let events run meanwhile. The
// message to show the user.
QString writeTable(CalibrationLink &link, const QVector<double> &factors, int pointCount, int doneTimeout,
                   const Progress &progress = {});

// Collects the read-back pieces: CR LF goes back between two pieces, as the
// queue took it out of the data.
class ReadBack
{
public:
    explicit ReadBack(int pointCount) : buffer(4 * qMax(0, pointCount), '\0') {}
    // Adds one piece; true once the table is complete.
    bool add(const QByteArray &piece);
    bool complete() const { return position >= buffer.size(); }
    // The values times 100 (percent).
    QVector<double> percent() const;

private:
    void put(const QByteArray &bytes);
    QByteArray buffer;
    int position = 0;
};

// "R323" and its answer; nothing when the table was not complete within
// timeout ms. Without points there is nothing to ask for.
std::optional<QVector<double>> readTable(CalibrationLink &link, int pointCount, int timeout = readTimeoutMs);

} // namespace FlashCalibration
