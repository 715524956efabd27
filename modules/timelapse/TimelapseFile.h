#pragma once

#include "TimelapseSurface.h"
#include "TimelapseViewSampling.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

// What the header of a timelapse CSV file describes, read from the device
// parameters, the light-source panel and the timelapse form when writing.
struct TimelapseFileHeader {
    // Light-source module channel that is on; < 0 when none is, and the
    // board's source name is written instead.
    int moduleSourceIndex = -1;
    QString moduleSourceName;
    int pwmPercent = 0;
    int pwmPeriodUs = 0;
    QString sourceName;

    double exposureMs = 0.0;
    double gain = 0.0;
    int bitDepth = 12; // the board's, for the "Dynamics" line
    int yMode = TIMELAPSE_ABSOLUTE;
    // The values are divided by their maximum (never in absorbance), searched
    // only inside the window when it is on.
    bool normalised = false;
    bool normalisationWindow = false;
    AxisRange window;
    QString timestamp; // "yyyy/MM/dd HH:mm:ss"

    // Texts of the form's boxes and unit combos.
    QString capturesPerPacket;
    QString captureUnit;
    QString captureInterval;
    bool burst = false;
    QString packets;
    QString packetUnit;
    QString packetInterval;
};

// The whole file: the header lines, a blank line, "x," and the capture names,
// then one row per point of the first capture with the processed values: six
// decimals for absorbance and normalised values, which lie around 1, three
// otherwise.
QString timelapseCsvText(const TimelapseFileHeader &header, const QList<TimelapseCapture *> &captures);

enum class TimelapseFileStatus {
    Ok,
    NoFileName, // no file name or nothing to write
    OpenFailed, // also a failed write or read
    Empty,      // nothing in the file
    Invalid,    // no column header row, or a row short of fields
    TooLarge,   // beyond one of the limits below
    Cancelled,  // the reader's progress callback asked to stop
};

// What a file may make the program hold: a larger one is refused whole. An
// opened series costs, per value, its place in the series and the graph's
// data, and the 3D view's renderer with the OpenGL driver: with Mesa's
// software OpenGL a file of 447 captures of 2,400 points, drawn, held 1,080
// bytes a value above the idle program. The values a file may hold keep that
// within the budget; the file's own bytes, held while it is read, are
// bounded on their own.
namespace TimelapseLimits
{
constexpr qint64 seriesBytesPerValue = 40; // a ratio mode or normalised; 32 in counts
constexpr qint64 viewBytesPerValue = 1040;
constexpr qint64 memoryBudget = qint64(1) << 30;
constexpr qint64 maxValues = memoryBudget / (seriesBytesPerValue + viewBytesPerValue); // over every column
constexpr int maxColumns = 20000;
// A live series is held to the same budget: its values beside the view,
// which never holds more than its thinned surface.
constexpr qint64 maxLiveValues =
    (memoryBudget - qint64(TimelapseView::maxRows) * TimelapseView::maxColumns * viewBytesPerValue) /
    seriesBytesPerValue;
// Over 60 bytes per value: far more than the program writes (about 10).
constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
} // namespace TimelapseLimits

// The memory a series of values values costs once opened and shown.
constexpr qint64 timelapseMemoryCost(qint64 values)
{
    return values * (TimelapseLimits::seriesBytesPerValue + TimelapseLimits::viewBytesPerValue);
}


// Writes the file in text mode; every failure is reported.
TimelapseFileStatus saveTimelapseCsv(const QString &fileName, const TimelapseFileHeader &header,
                                     const QList<TimelapseCapture *> &captures);

// One column of a timelapse file: x and y read back in single precision.
using TimelapseColumn = QPair<QVector<double>, QVector<double>>;

struct TimelapseReadResult {
    TimelapseFileStatus status = TimelapseFileStatus::Ok;
    QVector<TimelapseColumn> columns;
    // What the header states: the Y mode of the values ("Y unit", in any
    // language the program wrote it; counts when it names no other), and
    // whether they were normalised.
    int yMode = TIMELAPSE_ABSOLUTE;
    bool normalised = false;
    // TooLarge: the limit the file passes, for the user.
    QString refusal;
};

// Told the share of the rows read so far, in thousandths, now and then
// while a file is read; returns false to stop the reading (Cancelled).
using TimelapseReadProgress = std::function<bool(int permille)>;

// The columns of a file's text (UTF-8), read in place. The header up to the
// first blank line after its first five lines is searched for the Y unit and
// normalisation lines only. Every column shares the x array of the rows.
TimelapseReadResult parseTimelapseCsv(const QByteArray &bytes, const TimelapseReadProgress &progress = {});
TimelapseReadResult readTimelapseCsv(const QString &fileName, const TimelapseReadProgress &progress = {});
