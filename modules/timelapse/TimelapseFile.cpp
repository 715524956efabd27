#include "TimelapseFile.h"

#include "TimelapseText.h"

#include <QFile>
#include <QStringList>

namespace
{

QString yUnitText(int mode)
{
    switch (mode) {
    case TIMELAPSE_REFLECTANCE:
        return QStringLiteral("%R");
    case TIMELAPSE_TRANSMITTANCE:
        return QStringLiteral("%T");
    case TIMELAPSE_ABSORBANCE:
        return QStringLiteral("%A");
    default:
        return TimelapseText::tr("Absolute (a.u.)");
    }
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
    lines << TimelapseText::tr("Dynamics") + QStringLiteral(",10bit");
    lines << TimelapseText::tr("Timestamp") + comma + h.timestamp;
    lines << TimelapseText::tr("Capture mode") + comma + TimelapseText::tr("Timelapse");
    lines << TimelapseText::tr("Captures per packet") + comma + h.capturesPerPacket;
    lines << TimelapseText::tr("Capture interval") + QStringLiteral(" (") + h.captureUnit + QStringLiteral("),") +
                 h.captureInterval;
    if (h.burst) {
        lines << TimelapseText::tr("Number of packets") + comma + h.packets;
        lines << TimelapseText::tr("Capture interval") + QStringLiteral(" (") + h.packetUnit + QStringLiteral("),") +
                     h.packetInterval;
    } else {
        lines << TimelapseText::tr("Number of packets") + QStringLiteral(",0");
        lines << TimelapseText::tr("Capture interval") + QStringLiteral(" (ms),");
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool isBlank(const QString &line)
{
    return line.isEmpty() || line == QLatin1String("\r");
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
    for (int i = 0; i < x.size(); ++i) {
        text += QString::number(x[i], 'f', 2);
        for (const TimelapseCapture *capture : captures) {
            text += QLatin1Char(',');
            // A capture with fewer points than the first leaves its field empty.
            if (i < capture->processedY.size())
                text += QString::number(capture->processedY[i], 'f', 3);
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
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return TimelapseFileStatus::OpenFailed;
    const QByteArray bytes = timelapseCsvText(header, captures).toUtf8();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError ? TimelapseFileStatus::Ok : TimelapseFileStatus::OpenFailed;
}

QString timelapseTooLargeText()
{
    return TimelapseText::tr("This file is too large: at most %1 MiB, %2 captures and %3 values in all can be opened")
        .arg(TimelapseLimits::maxFileBytes >> 20)
        .arg(TimelapseLimits::maxColumns)
        .arg(TimelapseLimits::maxValues);
}

TimelapseReadResult parseTimelapseCsv(const QString &text)
{
    TimelapseReadResult result;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int skippedHeader = 5;

    int at = skippedHeader;
    // The rest of the key-value header ends at the first blank line.
    while (at < lines.size() && !isBlank(lines[at]))
        ++at;
    ++at;
    while (at < lines.size() && isBlank(lines[at]))
        ++at;
    if (at >= lines.size()) {
        result.status = TimelapseFileStatus::Invalid;
        return result;
    }
    const int columnCount = lines[at].count(QLatin1Char(','));
    if (columnCount <= 0) {
        result.status = TimelapseFileStatus::Invalid;
        return result;
    }
    if (columnCount > TimelapseLimits::maxColumns) {
        result.status = TimelapseFileStatus::TooLarge;
        return result;
    }
    ++at;

    auto value = [](const QString &field) {
        bool ok = false;
        const float v = field.trimmed().toFloat(&ok);
        return ok ? static_cast<double>(v) : 0.0;
    };
    result.columns.resize(columnCount);
    qint64 values = 0;
    for (; at < lines.size(); ++at) {
        const QStringList fields = lines[at].split(QLatin1Char(','));
        if (fields.size() <= 1)
            continue;
        if (fields.size() < columnCount + 1) {
            result.status = TimelapseFileStatus::Invalid;
            result.columns.clear();
            return result;
        }
        values += columnCount;
        if (values > TimelapseLimits::maxValues) {
            result.status = TimelapseFileStatus::TooLarge;
            result.columns.clear();
            return result;
        }
        const double x = value(fields[0]);
        for (int i = 0; i < columnCount; ++i) {
            result.columns[i].first.append(x);
            result.columns[i].second.append(value(fields[i + 1]));
        }
    }
    return result;
}

TimelapseReadResult readTimelapseCsv(const QString &fileName)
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
    if (file.size() > TimelapseLimits::maxFileBytes) {
        failed.status = TimelapseFileStatus::TooLarge;
        return failed;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        failed.status = TimelapseFileStatus::OpenFailed;
        return failed;
    }
    return parseTimelapseCsv(QString::fromUtf8(bytes));
}
