#include "TimelapseFile.h"

#include "TimelapseText.h"

#include "CaptureStatement.h"
#include "FileReplacement.h"
#include "HeaderKeys.h"
#include "NumberText.h"
#include "ReadableFile.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

// A point without value: an empty field.
constexpr double noValue = std::numeric_limits<double>::quiet_NaN();

// Earlier versions wrote "%A", which reads as absorbance too.
QString absorbanceUnit()
{
    return QStringLiteral("Absorbance");
}

QString yUnitText(int mode)
{
    switch (mode) {
    case TIMELAPSE_REFLECTANCE:
        return QStringLiteral("%R");
    case TIMELAPSE_TRANSMITTANCE:
        return QStringLiteral("%T");
    case TIMELAPSE_ABSORBANCE:
        return absorbanceUnit();
    default:
        return TimelapseText::tr("Absolute (a.u.)");
    }
}

// As the spectrum files write it.
QString xUnitText(bool pixels)
{
    return pixels ? QStringLiteral("pixel") : QStringLiteral("nm");
}

// Keys added since files were written in the interface language are written
// in English only, so that every version reads them whatever its language.
QString normalisationKey()
{
    return QStringLiteral("Normalisation");
}

QString normalisationText(const TimelapseFileHeader &h)
{
    // Absorbance is never normalised.
    if (!h.normalised || h.yMode == TIMELAPSE_ABSORBANCE)
        return QStringLiteral("none");
    if (!h.normalisationWindow)
        return QStringLiteral("maximum");
    return QStringLiteral("maximum in %1-%2 nm")
        .arg(QString::number(double(h.window.min), 'g', 6), QString::number(double(h.window.max), 'g', 6));
}

// Absorbance, and normalised values (absorbance never is), lie around 1.
int valueDecimals(const TimelapseFileHeader &h)
{
    return h.yMode == TIMELAPSE_ABSORBANCE || h.normalised ? 6 : 3;
}

// The captures as the statements of a spectrum file see them: how each was
// taken, without its values.
QList<SpectrumColumn> statedColumns(const TimelapseFileHeader &h)
{
    QList<SpectrumColumn> columns;
    columns.reserve(h.takenBy.size());
    for (int i = 0; i < h.takenBy.size(); ++i) {
        const std::optional<CaptureRequest> &request = h.takenBy[i];
        SpectrumColumn column;
        if (request) {
            column.conditions = request->takenWith;
            column.request = request;
        }
        column.statedInFile = h.statedInFile.value(i);
        columns << column;
    }
    return columns;
}

const QStringList &intervalUnits()
{
    static const QStringList units{QStringLiteral("ms"), QStringLiteral("s"), QStringLiteral("mn"),
                                   QStringLiteral("h")};
    return units;
}

// An interval the captures share, "2 s", is written "key (s),2"; one not
// known or not shared has no unit of its own: "key,unknown".
QString intervalLine(const QString &key, const QString &interval)
{
    const QStringList parts = interval.split(QLatin1Char(' '));
    if (parts.size() == 2 && intervalUnits().contains(parts.at(1)))
        return key + QStringLiteral(" (") + parts.at(1) + QStringLiteral("),") + parts.at(0);
    return key + QLatin1Char(',') + interval;
}

QString headerText(const TimelapseFileHeader &h)
{
    using CaptureStatement::Setting;
    const QList<SpectrumColumn> columns = statedColumns(h);
    const auto stated = [&columns](Setting setting) { return CaptureStatement::fileText(columns, setting); };
    QStringList lines;
    const QString comma = QStringLiteral(",");
    if (!CaptureStatement::anySmartSource(columns)) {
        lines << TimelapseText::tr("Excitation mode") + comma + stated(Setting::Excitation);
    } else {
        // The light-source lines separate key and value with ", ".
        const QString separator = QStringLiteral(", ");
        lines << TimelapseText::tr("Excitation mode") + separator + stated(Setting::Excitation);
        lines << TimelapseText::tr("Source name") + separator + stated(Setting::SourceName);
        lines << TimelapseText::tr("Source PWM intensity") + QStringLiteral(" (%)") + separator +
                     stated(Setting::PwmPercent);
        lines << TimelapseText::tr("Source PWM perdiod") + QString::fromUtf8(" (\xC2\xB5s)") + separator +
                     stated(Setting::PwmPeriod);
    }
    lines << TimelapseText::tr("Exposure (ms)") + comma + stated(Setting::Exposure);
    lines << TimelapseText::tr("Gain") + comma + stated(Setting::Gain);
    lines << TimelapseText::tr("X unit") + comma + xUnitText(h.xInPixels);
    lines << TimelapseText::tr("Y unit") + comma + yUnitText(h.yMode);
    lines << normalisationKey() + comma + normalisationText(h);
    lines << TimelapseText::tr("Dynamics") + comma + QString::number(h.bitDepth) + QStringLiteral("bit");
    lines << TimelapseText::tr("Timestamp") + comma + h.timestamp;
    lines << TimelapseText::tr("Capture mode") + comma + TimelapseText::tr("Timelapse");
    const auto timing = [&h](const QString &key) {
        QList<std::optional<QString>> values;
        for (int i = 0; i < h.takenBy.size(); ++i) {
            const QMap<QString, QString> of = h.timing.value(i);
            values << (of.contains(key) ? std::optional<QString>(of.value(key)) : std::nullopt);
        }
        return CaptureStatement::combinedText(values);
    };
    lines << TimelapseText::tr("Captures per packet") + comma + timing(TimelapseTiming::capturesPerPacket);
    lines << intervalLine(TimelapseText::tr("Capture interval"), timing(TimelapseTiming::captureInterval));
    lines << TimelapseText::tr("Number of packets") + comma + timing(TimelapseTiming::packets);
    // A series without bursts has no packet interval.
    const QString packetInterval = timing(TimelapseTiming::packetInterval);
    if (packetInterval != QLatin1String("none"))
        lines << intervalLine(TimelapseText::tr("Packet interval"), packetInterval);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

QMap<QString, QString> timelapseTimingOf(const TimelapseSeries::Settings &settings)
{
    const auto interval = [](qint64 value, const QString &unit) {
        return QString::number(value) + QLatin1Char(' ') + unit;
    };
    QMap<QString, QString> timing;
    timing.insert(TimelapseTiming::capturesPerPacket, QString::number(settings.captures));
    timing.insert(TimelapseTiming::captureInterval, interval(settings.captureInterval, settings.captureUnit));
    timing.insert(TimelapseTiming::packets, QString::number(settings.burst ? settings.packets : 1));
    timing.insert(TimelapseTiming::packetInterval,
                  settings.burst ? interval(settings.packetInterval, settings.packetUnit) : QStringLiteral("none"));
    return timing;
}

TimelapseFileSnapshot timelapseSnapshot(const TimelapseFileHeader &header, const QList<TimelapseCapture *> &captures)
{
    TimelapseFileSnapshot snapshot;
    snapshot.header = header;
    snapshot.captures.reserve(captures.size());
    for (const TimelapseCapture *capture : captures)
        snapshot.captures << *capture;
    if (!captures.isEmpty())
        snapshot.x = captures.first()->processedX;
    return snapshot;
}

TimelapseFileSnapshot timelapseSnapshot(TimelapseFileHeader header, const TimelapseHeldSeries &series)
{
    TimelapseFileSnapshot snapshot;
    series.read([&](const QList<TimelapseCapture *> &captures, const TimelapseDerivation &settings) {
        header.yMode = settings.mode;
        header.normalised = settings.normalize;
        header.normalisationWindow = settings.window;
        header.window = settings.range;
        snapshot = timelapseSnapshot(header, captures);
    });
    return snapshot;
}

namespace
{

// What is written at a time: memory stays bounded at any series' size.
constexpr int writeBlockBytes = 1 << 20;

bool writeBlock(QIODevice &out, QByteArray &block)
{
    const bool written = out.write(block) == block.size();
    block.resize(0); // keeps the reserved capacity
    return written;
}

} // namespace

bool writeTimelapseCsv(QIODevice &out, const TimelapseFileSnapshot &snapshot, const TimelapseFileProgress &progress)
{
    // Stopped before it began: nothing written.
    if (progress && !progress(0))
        return false;
    QByteArray block;
    block.reserve(writeBlockBytes + 4096);
    block += headerText(snapshot.header).toUtf8();
    block += '\n';
    QStringList names;
    for (const TimelapseCapture &capture : snapshot.captures)
        names << capture.name;
    block += "x," + names.join(QLatin1Char(',')).toUtf8() + '\n';
    if (snapshot.captures.isEmpty())
        return writeBlock(out, block);

    const QVector<double> &x = snapshot.x;
    const int decimals = valueDecimals(snapshot.header);
    for (int i = 0; i < x.size(); ++i) {
        // The numbers as QString::number writes them: locale-free.
        block += QByteArray::number(x[i], 'f', 2);
        for (const TimelapseCapture &capture : snapshot.captures) {
            block += ',';
            // A capture with fewer points than the first, or a point without
            // value (no light in the reference), leaves its field empty.
            const double value = i < capture.shownCount() ? capture.shownY(i) : noValue;
            if (!std::isnan(value))
                block += QByteArray::number(value, 'f', decimals);
        }
        block += '\n';
        if (block.size() >= writeBlockBytes) {
            if (!writeBlock(out, block))
                return false;
            if (progress && !progress(int(1000 * qint64(i + 1) / x.size())))
                return false;
        }
    }
    return writeBlock(out, block);
}

QString timelapseCsvText(const TimelapseFileHeader &header, const QList<TimelapseCapture *> &captures)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeTimelapseCsv(buffer, timelapseSnapshot(header, captures));
    return QString::fromUtf8(buffer.data());
}

TimelapseFileStatus saveTimelapseCsv(const QString &fileName, const TimelapseFileSnapshot &snapshot,
                                     const TimelapseFileProgress &progress)
{
    if (fileName.isEmpty() || snapshot.captures.isEmpty())
        return TimelapseFileStatus::NoFileName;
    bool stopped = false; // by progress, not by a failed write
    const FileReplacement::Result result = FileReplacement::write(fileName, true, [&](QIODevice &file) {
        return writeTimelapseCsv(file, snapshot, [&](int permille) {
            stopped = progress && !progress(permille);
            return !stopped;
        });
    });
    if (result == FileReplacement::Result::Written)
        return TimelapseFileStatus::Ok;
    return stopped ? TimelapseFileStatus::Cancelled : TimelapseFileStatus::OpenFailed;
}

namespace
{

// One line of the file's bytes, line feed excluded.
struct Line {
    const char *begin = nullptr;
    const char *end = nullptr;
    bool unended = false; // the end of the text, without a line feed
    bool isBlank() const { return begin == end || (end - begin == 1 && *begin == '\r'); }
};

// The lines of a file's text, from bytes in memory or from a file read a
// block at a time. A line stays valid until the next one is asked for.
class LineSource
{
public:
    explicit LineSource(const QByteArray &bytes) : buffer(bytes), total(bytes.size()), atEnd(true) {}
    LineSource(QIODevice *device, qint64 size) : device(device), total(size), atEnd(false) {}

    // False at the end of the text, or with failed() set.
    bool next(Line *line)
    {
        for (;;) {
            const char *begin = buffer.constData() + at;
            const char *last = buffer.constData() + buffer.size();
            const auto *feed = static_cast<const char *>(std::memchr(begin, '\n', size_t(last - begin)));
            if (feed || (atEnd && begin < last)) {
                line->begin = begin;
                line->end = feed ? feed : last;
                line->unended = !feed;
                at = feed ? int(feed + 1 - buffer.constData()) : buffer.size();
                return true;
            }
            if (atEnd || !fill())
                return false;
        }
    }
    bool failed() const { return error; }
    // A line beyond maxLineBytes stopped the reading.
    bool tooLong() const { return lineTooLong; }
    // The thousandths of the text taken so far.
    int permille() const { return int(1000 * (consumed + at) / std::max<qint64>(1, total)); }
    // The bytes of text after the current line.
    qint64 remaining() const { return std::max<qint64>(0, total - consumed - at); }

private:
    static constexpr int blockBytes = 4 << 20;

    // Keeps the unfinished line and reads the next block after it.
    bool fill()
    {
        const int kept = buffer.size() - at;
        if (kept >= TimelapseLimits::maxLineBytes) {
            lineTooLong = error = true;
            return false;
        }
        if (at > 0) {
            std::memmove(buffer.data(), buffer.constData() + at, size_t(kept));
            consumed += at;
            at = 0;
        }
        buffer.resize(kept + blockBytes);
        const qint64 read = device->read(buffer.data() + kept, blockBytes);
        if (read < 0) {
            error = true;
            return false;
        }
        buffer.resize(kept + int(read));
        atEnd = read == 0;
        return true;
    }

    QIODevice *device = nullptr;
    QByteArray buffer;
    int at = 0;          // in buffer, where the next line begins
    qint64 consumed = 0; // the text dropped from the buffer's front
    qint64 total = 0;
    bool atEnd;
    bool error = false;
    bool lineTooLong = false;
};

// A field that is not a finite number reads 0, as files of earlier versions did.
double fieldValue(const char *begin, const char *end)
{
    return NumberText::readNumber(begin, end).value_or(0.0);
}

// A value field left empty has no value: the point is a gap, as when it was
// saved (no light in the reference there, or a capture shorter than the first).
double cellValue(const char *begin, const char *end)
{
    return NumberText::isBlank(begin, end) ? noValue : fieldValue(begin, end);
}

// The Y mode a file's "Y unit" value names; counts for any other text (the
// translated "Absolute (a.u.)").
int yModeOfUnit(const QString &unit)
{
    if (unit == QLatin1String("%R"))
        return TIMELAPSE_REFLECTANCE;
    if (unit == QLatin1String("%T"))
        return TIMELAPSE_TRANSMITTANCE;
    if (unit == QLatin1String("%A") || unit == absorbanceUnit())
        return TIMELAPSE_ABSORBANCE;
    return TIMELAPSE_ABSOLUTE;
}

// Takes what a header line states into result; other lines change nothing.
// Earlier versions wrote the keys in the interface language.
// The key a spectrum file states a line of the header under, when the line
// states how the captures were taken; empty otherwise. The header is written
// in the tab's language, or was in English.
QString statementKey(const QString &key)
{
    using CaptureStatement::Setting;
    struct Written {
        const char *key;
        const char *suffix;
        Setting setting;
    };
    static const Written written[] = {{"Excitation mode", "", Setting::Excitation},
                                      {"Source name", "", Setting::SourceName},
                                      {"Source PWM intensity", " (%)", Setting::PwmPercent},
                                      {"Source PWM perdiod", " (\xC2\xB5s)", Setting::PwmPeriod},
                                      {"Exposure (ms)", "", Setting::Exposure},
                                      {"Gain", "", Setting::Gain}};
    for (const Written &line : written) {
        const QString suffix = QString::fromUtf8(line.suffix);
        if (key == QLatin1String(line.key) + suffix || key == TimelapseText::tr(line.key) + suffix)
            return CaptureStatement::fileKey(line.setting);
    }
    return QString();
}

// Takes a timing line into result: true when the line is one.
bool readTimingLine(const QString &key, const QString &value, TimelapseReadResult *result)
{
    static const QRegularExpression withUnit(QStringLiteral("^(.+) \\((ms|s|mn|h)\\)$"));
    const QRegularExpressionMatch match = withUnit.match(key);
    const QString bare = match.hasMatch() ? match.captured(1) : key;
    const auto is = [&bare](const QString &english) {
        return bare == english || bare == TimelapseText::tr(english.toUtf8().constData());
    };
    QMap<QString, QString> &timing = result->timingStatements;
    QString stated = value;
    if (match.hasMatch())
        stated = value.isEmpty() ? QStringLiteral("none") : value + QLatin1Char(' ') + match.captured(2);
    if (is(TimelapseTiming::capturesPerPacket) || is(TimelapseTiming::packets)) {
        timing.insert(is(TimelapseTiming::packets) ? TimelapseTiming::packets : TimelapseTiming::capturesPerPacket,
                      value);
    } else if (is(TimelapseTiming::captureInterval)) {
        // Earlier files wrote the packet interval under this key too, after the packets.
        const bool packet = timing.contains(TimelapseTiming::packets);
        timing.insert(packet ? TimelapseTiming::packetInterval : TimelapseTiming::captureInterval, stated);
    } else if (is(TimelapseTiming::packetInterval)) {
        timing.insert(TimelapseTiming::packetInterval, stated);
    } else {
        return false;
    }
    return true;
}

void readHeaderLine(const Line &line, TimelapseReadResult *result)
{
    static const QStringList yUnitKeys{QStringLiteral("Y unit"), QStringLiteral("Unit\u00e9 Y"),
                                       QStringLiteral("Y-Einheit")};
    const QString text = QString::fromUtf8(line.begin, int(line.end - line.begin));
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return;
    const QString key = text.left(comma).trimmed();
    const QString value = text.mid(comma + 1).trimmed();
    if (yUnitKeys.contains(key) || key == TimelapseText::tr("Y unit"))
        result->yMode = yModeOfUnit(value);
    else if (HeaderKeys::spellings(HeaderKeys::Key::XUnit).contains(key) || key == TimelapseText::tr("X unit"))
        result->xInPixels = value == xUnitText(true);
    else if (key == normalisationKey())
        result->normalised = value != QLatin1String("none");
    else if (const QString stated = statementKey(key); !stated.isEmpty())
        result->statements.insert(stated, value);
    else
        readTimingLine(key, value, result);
}

TimelapseReadResult failed(TimelapseFileStatus status)
{
    TimelapseReadResult result;
    result.status = status;
    return result;
}

TimelapseReadResult tooLarge(const QString &why)
{
    TimelapseReadResult result = failed(TimelapseFileStatus::TooLarge);
    result.refusal = why;
    return result;
}

} // namespace

namespace
{

TimelapseReadResult parseLines(LineSource &source, const TimelapseFileProgress &progress, qint64 maxValues)
{
    const auto ended = [&source] {
        return failed(source.failed() && !source.tooLong() ? TimelapseFileStatus::OpenFailed
                                                           : TimelapseFileStatus::Invalid);
    };
    TimelapseReadResult header;
    Line line;
    // The first five lines, then the rest of the key-value header up to the
    // first blank line, then any further blank lines.
    for (int i = 0; i < 5; ++i) {
        if (!source.next(&line))
            return ended();
        readHeaderLine(line, &header);
    }
    do {
        if (!source.next(&line))
            return ended();
        readHeaderLine(line, &header);
    } while (!line.isBlank());
    do {
        if (!source.next(&line))
            return ended();
    } while (line.isBlank());

    const int columnCount = int(std::min<qint64>(std::count(line.begin, line.end, ','), INT_MAX));
    if (columnCount <= 0)
        return failed(TimelapseFileStatus::Invalid);
    if (columnCount > TimelapseLimits::maxCaptures)
        return tooLarge(TimelapseText::tr("This file holds %1 captures: at most %2 can be opened.")
                            .arg(columnCount)
                            .arg(TimelapseLimits::maxCaptures));

    // Every column shares one x array. Rows are gathered in blocks and
    // handed to the columns a block at a time, so that each column's array
    // is touched once per block rather than once per value.
    const int blockRows = std::max(1, std::min(64, 65536 / columnCount));
    QVector<double> x;
    std::vector<QVector<double>> ys(static_cast<size_t>(columnCount));
    std::vector<double> block(static_cast<size_t>(blockRows) * size_t(columnCount));
    int rowsInBlock = 0;
    const qint64 rowsBytes = source.remaining();
    qint64 blocksBytes = 0; // the text of the rows in blocks so far
    const auto flush = [&] {
        // The arrays are sized once, from the rows of the first block, so
        // that they are not grown (and held twice) again and again.
        if (x.size() == rowsInBlock && rowsInBlock > 0) {
            const qint64 estimate = rowsBytes * rowsInBlock / std::max<qint64>(1, blocksBytes) * 9 / 8 + blockRows;
            const int reserved = int(std::min(estimate, maxValues / columnCount + 1));
            x.reserve(reserved);
            for (QVector<double> &y : ys)
                y.reserve(reserved);
        }
        for (int c = 0; c < columnCount; ++c) {
            QVector<double> &y = ys[size_t(c)];
            const int start = y.size();
            y.resize(start + rowsInBlock);
            double *to = y.data() + start;
            for (int r = 0; r < rowsInBlock; ++r)
                to[r] = block[size_t(r) * size_t(columnCount) + size_t(c)];
        }
        rowsInBlock = 0;
    };
    std::vector<const char *> commas(static_cast<size_t>(columnCount) + 1);
    qint64 values = 0;
    bool lastRowCut = false;
    while (source.next(&line)) {
        // Every row this program writes ends in a line feed: a last row
        // without one is the end of a file cut while it was written, and
        // its last value may be cut short (10020.001 to 100), so it is left
        // out and said.
        if (line.unended) {
            lastRowCut = !line.isBlank();
            break;
        }
        blocksBytes += line.end - line.begin + 1;
        // The field ends: a row without a comma is no row.
        size_t found = 0;
        for (const char *p = line.begin; p < line.end && found < commas.size(); ++p) {
            if (*p == ',')
                commas[found++] = p;
        }
        if (found == 0)
            continue;
        if (found < size_t(columnCount))
            return failed(TimelapseFileStatus::Invalid);
        values += columnCount;
        if (values > maxValues)
            return tooLarge(TimelapseText::tr("This file holds more than %1 values in all: at most that many "
                                              "can be opened.")
                                .arg(maxValues));
        x.append(fieldValue(line.begin, commas[0]));
        double *row = block.data() + size_t(rowsInBlock) * size_t(columnCount);
        for (int i = 0; i < columnCount; ++i) {
            const char *fieldEnd = size_t(i + 1) < found ? commas[size_t(i) + 1] : line.end;
            row[i] = cellValue(commas[size_t(i)] + 1, fieldEnd);
        }
        if (++rowsInBlock == blockRows) {
            flush();
            if (progress && !progress(source.permille()))
                return failed(TimelapseFileStatus::Cancelled);
        }
    }
    if (source.failed())
        return ended();
    flush();

    TimelapseReadResult result = header;
    result.lastRowCut = lastRowCut;
    result.columns.reserve(columnCount);
    // A header without a packet interval line states a series without bursts.
    QMap<QString, QString> &timing = result.timingStatements;
    if (timing.contains(TimelapseTiming::packets) && !timing.contains(TimelapseTiming::packetInterval))
        timing.insert(TimelapseTiming::packetInterval, QStringLiteral("none"));
    for (int c = 0; c < columnCount; ++c) {
        result.statedInFile << CaptureStatement::statementsOfColumn(header.statements, c, columnCount);
        result.timingInFile << CaptureStatement::statementsOfColumn(timing, c, columnCount);
    }
    x.squeeze();
    for (QVector<double> &y : ys) {
        y.squeeze();
        result.columns.append({x, y});
        y = QVector<double>();
    }
    return result;
}

} // namespace

TimelapseReadResult parseTimelapseCsv(const QByteArray &bytes, const TimelapseFileProgress &progress,
                                      qint64 maxValues)
{
    LineSource source(bytes);
    return parseLines(source, progress, maxValues);
}

TimelapseReadResult readTimelapseCsv(const QString &fileName, const TimelapseFileProgress &progress,
                                     qint64 maxValues)
{
    QFile file(fileName);
    if (const ReadableFile::Refusal refused = ReadableFile::open(file)) {
        TimelapseReadResult result = failed(TimelapseFileStatus::OpenFailed);
        if (refused.notAFile)
            result.refusal = refused.why;
        return result;
    }
    if (file.size() <= 0)
        return failed(TimelapseFileStatus::Empty);
    LineSource source(&file, file.size());
    return parseLines(source, progress, maxValues);
}
