#include "TimelapseFile.h"

#include "TimelapseText.h"

#include "FileReplacement.h"
#include "NumberText.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace
{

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

QString headerText(const TimelapseFileHeader &h)
{
    QStringList lines;
    const QString comma = QStringLiteral(",");
    if (h.moduleSourceIndex < 0) {
        lines << TimelapseText::tr("Excitation mode") + comma + h.sourceName;
    } else {
        // The light-source lines separate key and value with ", ".
        lines << TimelapseText::tr("Excitation mode") + QStringLiteral(", Smart Source");
        lines << TimelapseText::tr("Source name") + QStringLiteral(", ") + h.moduleSourceName;
        lines << TimelapseText::tr("Source PWM intensity") + QStringLiteral(" (%), ") + QString::number(h.pwmPercent);
        lines << TimelapseText::tr("Source PWM perdiod") + QString::fromUtf8(" (\xC2\xB5s), ") +
                     QString::number(h.pwmPeriodUs);
    }
    lines << TimelapseText::tr("Exposure (ms)") + comma + QString::number(h.exposureMs, 'g', 6);
    lines << TimelapseText::tr("Gain") + comma + QString::number(h.gain, 'g', 6);
    lines << TimelapseText::tr("X unit") + QStringLiteral(",nm");
    lines << TimelapseText::tr("Y unit") + comma + yUnitText(h.yMode);
    lines << normalisationKey() + comma + normalisationText(h);
    lines << TimelapseText::tr("Dynamics") + comma + QString::number(h.bitDepth) + QStringLiteral("bit");
    lines << TimelapseText::tr("Timestamp") + comma + h.timestamp;
    lines << TimelapseText::tr("Capture mode") + comma + TimelapseText::tr("Timelapse");
    lines << TimelapseText::tr("Captures per packet") + comma + h.capturesPerPacket;
    lines << TimelapseText::tr("Capture interval") + QStringLiteral(" (") + h.captureUnit + QStringLiteral("),") +
                 h.captureInterval;
    if (h.burst) {
        lines << TimelapseText::tr("Number of packets") + comma + h.packets;
        lines << TimelapseText::tr("Packet interval") + QStringLiteral(" (") + h.packetUnit + QStringLiteral("),") +
                     h.packetInterval;
    } else {
        lines << TimelapseText::tr("Number of packets") + QStringLiteral(",1"); // the series is one packet
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

QString timelapseCsvText(const TimelapseFileHeader &header, const QList<TimelapseCapture *> &captures)
{
    QString text = headerText(header);
    text += QLatin1Char('\n');

    QStringList names;
    for (const TimelapseCapture *capture : captures)
        names << capture->name;
    text += QStringLiteral("x,") + names.join(QLatin1Char(',')) + QLatin1Char('\n');

    if (captures.isEmpty())
        return text;
    const QVector<double> &x = captures.first()->processedX;
    const int decimals = valueDecimals(header);
    for (int i = 0; i < x.size(); ++i) {
        text += QString::number(x[i], 'f', 2);
        for (const TimelapseCapture *capture : captures) {
            text += QLatin1Char(',');
            // A capture with fewer points than the first leaves its field empty.
            if (i < capture->processedY.size())
                text += QString::number(capture->processedY[i], 'f', decimals);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

TimelapseFileStatus saveTimelapseCsv(const QString &fileName, const TimelapseFileHeader &header,
                                     const QList<TimelapseCapture *> &captures)
{
    if (fileName.isEmpty() || captures.isEmpty())
        return TimelapseFileStatus::NoFileName;
    return FileReplacement::write(fileName, timelapseCsvText(header, captures).toUtf8(), true) ==
                   FileReplacement::Result::Written
               ? TimelapseFileStatus::Ok
               : TimelapseFileStatus::OpenFailed;
}

namespace
{

// One line of the file's bytes, line feed excluded.
struct Line {
    const char *begin = nullptr;
    const char *end = nullptr;
    bool isBlank() const { return begin == end || (end - begin == 1 && *begin == '\r'); }
};

// The next line from at; false at the end of the bytes.
bool nextLine(const char *&at, const char *last, Line *line)
{
    if (at >= last)
        return false;
    const auto *feed = static_cast<const char *>(std::memchr(at, '\n', size_t(last - at)));
    line->begin = at;
    line->end = feed ? feed : last;
    at = feed ? feed + 1 : last;
    return true;
}

// A field that is not a finite number reads 0, as files of earlier versions did.
double fieldValue(const char *begin, const char *end)
{
    return NumberText::readNumber(begin, end).value_or(0.0);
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
    else if (key == normalisationKey())
        result->normalised = value != QLatin1String("none");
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

TimelapseReadResult parseTimelapseCsv(const QByteArray &bytes, const TimelapseReadProgress &progress)
{
    const char *at = bytes.constData();
    const char *const last = at + bytes.size();
    TimelapseReadResult header;
    Line line;
    // The first five lines, then the rest of the key-value header up to the
    // first blank line, then any further blank lines.
    for (int i = 0; i < 5; ++i) {
        if (!nextLine(at, last, &line))
            return failed(TimelapseFileStatus::Invalid);
        readHeaderLine(line, &header);
    }
    do {
        if (!nextLine(at, last, &line))
            return failed(TimelapseFileStatus::Invalid);
        readHeaderLine(line, &header);
    } while (!line.isBlank());
    do {
        if (!nextLine(at, last, &line))
            return failed(TimelapseFileStatus::Invalid);
    } while (line.isBlank());

    const int columnCount = int(std::min<qint64>(std::count(line.begin, line.end, ','), INT_MAX));
    if (columnCount <= 0)
        return failed(TimelapseFileStatus::Invalid);
    if (columnCount > TimelapseLimits::maxColumns)
        return tooLarge(TimelapseText::tr("This file holds %1 captures: at most %2 can be opened.")
                            .arg(columnCount)
                            .arg(TimelapseLimits::maxColumns));

    // Read in place: the text is never copied, and every column shares one x
    // array. Rows are gathered in blocks and handed to the columns a block
    // at a time, so that each column's array is touched once per block
    // rather than once per value.
    constexpr int blockRows = 64;
    const qint64 rowsAtMost = std::count(at, last, '\n') + 1;
    const int reserved = int(std::min(rowsAtMost, TimelapseLimits::maxValues / columnCount + 1));
    QVector<double> x;
    x.reserve(reserved);
    std::vector<QVector<double>> ys(static_cast<size_t>(columnCount));
    for (QVector<double> &y : ys)
        y.reserve(reserved);
    std::vector<double> block(static_cast<size_t>(blockRows) * size_t(columnCount));
    int rowsInBlock = 0;
    const auto flush = [&] {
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
    const char *const rowsBegin = at;
    while (nextLine(at, last, &line)) {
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
        if (values > TimelapseLimits::maxValues)
            return tooLarge(TimelapseText::tr("This file holds more than %1 values in all: at most that many "
                                              "can be opened.")
                                .arg(TimelapseLimits::maxValues));
        x.append(fieldValue(line.begin, commas[0]));
        double *row = block.data() + size_t(rowsInBlock) * size_t(columnCount);
        for (int i = 0; i < columnCount; ++i) {
            const char *fieldEnd = size_t(i + 1) < found ? commas[size_t(i) + 1] : line.end;
            row[i] = fieldValue(commas[size_t(i)] + 1, fieldEnd);
        }
        if (++rowsInBlock == blockRows) {
            flush();
            if (progress && !progress(int(1000 * (at - rowsBegin) / std::max<qint64>(1, last - rowsBegin))))
                return failed(TimelapseFileStatus::Cancelled);
        }
    }
    flush();

    TimelapseReadResult result = header;
    result.columns.reserve(columnCount);
    for (QVector<double> &y : ys) {
        result.columns.append({x, y});
        y = QVector<double>();
    }
    return result;
}

TimelapseReadResult readTimelapseCsv(const QString &fileName, const TimelapseReadProgress &progress)
{
    TimelapseReadResult failed;
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        failed.status = TimelapseFileStatus::OpenFailed;
        return failed;
    }
    if (file.size() <= 0) {
        failed.status = TimelapseFileStatus::Empty;
        return failed;
    }
    if (file.size() > TimelapseLimits::maxFileBytes)
        return tooLarge(TimelapseText::tr("This file is %1 MiB: at most %2 MiB can be opened.")
                            .arg((file.size() + (1 << 20) - 1) >> 20)
                            .arg(TimelapseLimits::maxFileBytes >> 20));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        failed.status = TimelapseFileStatus::OpenFailed;
        return failed;
    }
    return parseTimelapseCsv(bytes, progress);
}
