#pragma once

#include "TimelapseSeries.h"
#include "TimelapseSurface.h"
#include "TimelapseViewSampling.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class QIODevice;

// What the header of a timelapse CSV file describes: how each capture was
// taken, and the board's and the timelapse form's settings when writing.
struct TimelapseFileHeader {
    // The request each capture answered (its source, exposure and gain), in
    // the series' order; none for a column of a reopened file. The header
    // states the value they share, or each one's where they differ.
    QVector<std::optional<CaptureRequest>> takenBy;
    // For a column of a reopened file, what its file stated of how it was
    // taken (TimelapseReadResult::statedInFile); empty otherwise.
    QVector<QMap<QString, QString>> statedInFile;

    bool xInPixels = false; // x counts sensor columns ("X unit,pixel"), else wavelengths
    int bitDepth = 12; // the board's, for the "Dynamics" line
    int yMode = TIMELAPSE_ABSOLUTE;
    // The values are divided by their maximum (never in absorbance), searched
    // only inside the window when it is on.
    bool normalised = false;
    bool normalisationWindow = false;
    AxisRange window;
    QString timestamp; // "yyyy/MM/dd HH:mm:ss"

    // How each capture's series was timed (timelapseTimingOf), in the
    // series' order; empty for a capture nothing says it of (CAPTURE pressed
    // outside a series, a column of a file that did not state it). The
    // header states the value they share, or each one's where they differ.
    QVector<QMap<QString, QString>> timing;
};

// The timing lines of the header, by key: "Captures per packet", "Capture
// interval" (a value and its unit, "2 s"), "Number of packets" and "Packet
// interval" ("none" without bursts).
namespace TimelapseTiming
{
const QString capturesPerPacket = QStringLiteral("Captures per packet");
const QString captureInterval = QStringLiteral("Capture interval");
const QString packets = QStringLiteral("Number of packets");
const QString packetInterval = QStringLiteral("Packet interval");
} // namespace TimelapseTiming

// The timing of a capture its series took with these settings.
QMap<QString, QString> timelapseTimingOf(const TimelapseSeries::Settings &settings);

// What a save writes, taken from the series at once. The arrays are shared
// with the series (implicitly shared, not copied), so the series may change
// or be cleared while the file is written elsewhere.
struct TimelapseFileSnapshot {
    TimelapseFileHeader header;
    QVector<double> x; // the first capture's processed x: one row per point
    // Every capture, for its name and processed values.
    QVector<TimelapseCapture> captures;
};

TimelapseFileSnapshot timelapseSnapshot(const TimelapseFileHeader &header, const QList<TimelapseCapture *> &captures);
// The same from a held series, on a worker: copying the arrays' handles of
// a long series takes a while. The header's Y mode and normalisation are
// those the values follow.
TimelapseFileSnapshot timelapseSnapshot(TimelapseFileHeader header, const TimelapseHeldSeries &series);

// Told the share of the file done so far, in thousandths, now and then while
// a file is read or written; returns false to stop (Cancelled).
using TimelapseFileProgress = std::function<bool(int permille)>;

// The whole file: the header lines, a blank line, "x," and the capture names,
// then one row per point of the first capture with the processed values: six
// decimals for absorbance and normalised values, which lie around 1, three
// otherwise; a point without value (NaN) is an empty field. Written a
// block at a time; false when a write failed or progress stopped it.
bool writeTimelapseCsv(QIODevice &out, const TimelapseFileSnapshot &snapshot,
                       const TimelapseFileProgress &progress = {});
// The same text at once, for small series.
QString timelapseCsvText(const TimelapseFileHeader &header, const QList<TimelapseCapture *> &captures);

enum class TimelapseFileStatus {
    Ok,
    NoFileName, // no file name or nothing to write
    OpenFailed, // also a failed write or read
    Empty,      // nothing in the file
    Invalid,    // no column header row, a row short of fields, or a line far longer than any written
    TooLarge,   // beyond one of the limits below
    Cancelled,  // the progress callback asked to stop
};

// What a series may make the program hold, live or opened from a file: what
// the program saves, it opens. A file beyond the limits is refused whole; a
// live series stops at them.
namespace TimelapseLimits
{
constexpr qint64 memoryBudget = qint64(1) << 30;
// A series holds 8 bytes a value as captured (the captures share one x,
// values shown as they are are not copied), 12 once derived in another unit
// (single-precision processed values) and 16 for a moment while derived
// anew; 17 leaves room for the arrays' own overhead.
constexpr qint64 seriesBytesPerValue = 17;
// While a file is read its values wait beside the series shown, which they
// replace only once all are read (Cancel keeps the series).
constexpr qint64 readBytesPerValue = 8;
constexpr qint64 bytesPerValue = seriesBytesPerValue + readBytesPerValue;
// The 3D view holds a thinned sample: with Mesa's software OpenGL, 1,040
// bytes a value it shows.
constexpr qint64 viewBytes = qint64(TimelapseView::maxRows) * TimelapseView::maxColumns * 1040;
// Each capture's own record, name and arrays, generously.
constexpr int maxCaptures = 100000;
constexpr qint64 bytesPerCapture = 1024;
constexpr qint64 maxValues = (memoryBudget - viewBytes - qint64(maxCaptures) * bytesPerCapture) / bytesPerValue;
// No row the program writes comes near this; a longer line is not read.
constexpr qint64 maxLineBytes = qint64(maxCaptures + 1) * 64;
} // namespace TimelapseLimits

// The memory a series of this many values and captures may take at most:
// held, with its view, and a file of its size read beside it.
constexpr qint64 timelapseMemoryCost(qint64 values, qint64 captures)
{
    return values * TimelapseLimits::bytesPerValue + captures * TimelapseLimits::bytesPerCapture +
           TimelapseLimits::viewBytes;
}

// Writes the file beside its final name in blocks, and puts it in place only
// once complete (FileReplacement): a failure or a stop leaves the file that
// was there as it was. Every failure is reported.
TimelapseFileStatus saveTimelapseCsv(const QString &fileName, const TimelapseFileSnapshot &snapshot,
                                     const TimelapseFileProgress &progress = {});

// One column of a timelapse file: x and y read back in single precision; an
// empty value field reads as no value (NaN).
using TimelapseColumn = QPair<QVector<double>, QVector<double>>;

struct TimelapseReadResult {
    TimelapseFileStatus status = TimelapseFileStatus::Ok;
    QVector<TimelapseColumn> columns;
    // What the header states: the Y mode of the values ("Y unit", in any
    // language the program wrote it; counts when it names no other), and
    // whether they were normalised.
    int yMode = TIMELAPSE_ABSOLUTE;
    bool normalised = false;
    // What the header states of how each column was taken (source, Smart
    // Source lines, exposure, gain), by the key a spectrum file states it
    // under (CaptureStatement::fileKey); saved again, a column states the same.
    QVector<QMap<QString, QString>> statedInFile;
    QMap<QString, QString> statements; // the header's lines of them, as read
    // What the header states of each column's timing (TimelapseFileHeader::timing).
    QVector<QMap<QString, QString>> timingInFile;
    QMap<QString, QString> timingStatements; // the header's timing lines, as read
    bool xInPixels = false; // "X unit" states pixel
    // The file's last row had no line end (the file was cut while it was
    // written): it was not read.
    bool lastRowCut = false;
    // TooLarge: the limit the file passes; OpenFailed: what the name is
    // instead of a file (empty for any other failure); for the user.
    QString refusal;
};

// The columns of a file's text (UTF-8). The header up to the first blank
// line after its first five lines is searched for the Y unit and
// normalisation lines only. Every column shares the x array of the rows.
// maxValues: the series' limit (tests lower it).
TimelapseReadResult parseTimelapseCsv(const QByteArray &bytes, const TimelapseFileProgress &progress = {},
                                      qint64 maxValues = TimelapseLimits::maxValues);
// The same from a file, read a block at a time: the file's own bytes are
// never held whole.
TimelapseReadResult readTimelapseCsv(const QString &fileName, const TimelapseFileProgress &progress = {},
                                     qint64 maxValues = TimelapseLimits::maxValues);
