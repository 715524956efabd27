#include "SpectrumTextFile.h"

#include "CommonGrid.h"
#include "HeaderKeys.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace SpectrumTextFile
{

namespace
{

// The labels the header reads show the main window's translated texts.
struct LabelText {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

// The header is written in English whatever the interface language, so that
// every language reads the file back with its units.
QString key(HeaderKeys::Key known)
{
    return HeaderKeys::written(known);
}

QString xUnitText(int xUnit)
{
    switch (xUnit) {
    case 0:
        return QStringLiteral("nm");
    case 1:
        return QStringLiteral("pixel");
    case 3:
        return QStringLiteral("ramanshift");
    default:
        return QStringLiteral("cm\u207B\u00B9");
    }
}

QString yUnitText(int yUnit)
{
    switch (yUnit) {
    case 0:
        return QStringLiteral("Absolute (a.u.)");
    case 2:
        return QStringLiteral("%T");
    case 1:
        return QStringLiteral("%R");
    default:
        return QStringLiteral("%A");
    }
}

void addLine(QString &text, const QString &line)
{
    text += line;
    text += QLatin1Char('\n');
}

// The columns whose values are not at the rows' x but interpolated there.
QStringList resampledNames(const QList<SpectrumColumn> &columns)
{
    const QVector<double> x = rowX(columns);
    QStringList names;
    for (int i = 1; i < columns.size(); ++i) {
        if (!CommonGrid::isOn(columns[i], x))
            names << columns[i].name;
    }
    return names;
}

QString serialBlock(const AcquisitionHeader &header)
{
    if (!hasSerialNumber(header.serialLabel))
        return QString();
    return QStringLiteral("SerialNumber ,") + header.serialLabel + QStringLiteral("\n\n");
}

} // namespace

QList<int> chooseGraphs(const QStringList &graphNames, const QStringList &selection)
{
    QList<int> chosen;
    for (int i = 0; i < graphNames.size(); ++i) {
        if (!selection.contains(graphNames[i]))
            continue;
        if (graphNames[i] == QLatin1String("GlobalReference"))
            chosen.prepend(i);
        else
            chosen.append(i);
    }
    return chosen;
}

bool hasSerialNumber(const QString &serialLabel)
{
    return serialLabel != QLatin1String("disabled") && serialLabel != LabelText::tr("disabled");
}

QString captureModeText(const AcquisitionHeader &header)
{
    if (header.modeLabel != QLatin1String("cyclic") && header.modeLabel != LabelText::tr("cyclic"))
        return QStringLiteral("single shot");
    const QString series = QStringLiteral("cyclic ") + header.cyclesLabel + QStringLiteral(" shots ") +
                           header.restLabel + QStringLiteral("ms rest");
    // The mean of a stopped series holds fewer captures than were asked for.
    if (header.stoppedAfter >= 0)
        return series + QStringLiteral(", stopped after %1 shots").arg(header.stoppedAfter);
    return series;
}

QString preheatText(int preheatState)
{
    switch (preheatState) {
    case 0:
        return QStringLiteral("Not required");
    case 3:
        return QStringLiteral("OK");
    default:
        return QStringLiteral("Cold");
    }
}

QVector<double> rowX(const QList<SpectrumColumn> &columns)
{
    if (columns.isEmpty())
        return {};
    const SpectrumColumn &first = columns.first();
    return first.x.mid(0, qMin(first.x.size(), first.y.size()));
}

QByteArray dataRows(const QList<SpectrumColumn> &columns)
{
    QByteArray rows;
    const QVector<double> x = rowX(columns);
    QList<QVector<std::optional<double>>> values;
    for (const SpectrumColumn &column : columns)
        values << CommonGrid::valuesAt(column, x);
    for (int i = 0; i < x.size(); ++i) {
        rows += QByteArray::number(x[i], 'f', 2);
        for (const QVector<std::optional<double>> &column : qAsConst(values)) {
            rows += ',';
            if (column[i])
                rows += QByteArray::number(*column[i], 'f', 3);
        }
        rows += '\n';
    }
    return rows;
}

QByteArray csvFile(const AcquisitionHeader &header, const QList<SpectrumColumn> &columns)
{
    QString text = serialBlock(header);
    const QString comma = QStringLiteral(",");
    if (header.sourceIndex < 0) {
        addLine(text, key(HeaderKeys::Key::ExcitationMode) + comma + header.sourceLabel);
    } else {
        addLine(text, key(HeaderKeys::Key::ExcitationMode) + comma + QStringLiteral("Smart Source"));
        addLine(text, QStringLiteral("Source name") + comma + header.sourceName);
        addLine(text,
                QStringLiteral("Source PWM intensity") + QStringLiteral(" (%),") + QString::number(header.pwmPercent));
        addLine(text, QStringLiteral("Source PWM period") + QStringLiteral(" (\u00B5s),") +
                          QString::number(header.pwmPeriodUs));
    }
    addLine(text, QStringLiteral("Exposure (ms)") + comma + header.exposureLabel);
    addLine(text, QStringLiteral("Gain") + comma + header.gainLabel);
    addLine(text, key(HeaderKeys::Key::XUnit) + comma + xUnitText(header.xUnit));
    if (header.xUnit == 3)
        addLine(text, key(HeaderKeys::Key::RamanWavelength) + QLatin1Char(',') +
                          QString::number(header.laserWavelength, 'g', 6));
    addLine(text, key(HeaderKeys::Key::YUnit) + comma + yUnitText(header.yUnit));
    addLine(text, QStringLiteral("Dynamics") + comma + QString::number(header.bitDepth) + QStringLiteral("bit"));
    addLine(text, QStringLiteral("Timestamp") + comma + header.timestamp);
    addLine(text, QStringLiteral("Capture mode") + comma + captureModeText(header));
    addLine(text, QStringLiteral("Preheat") + comma + preheatText(header.preheatState));
    const QStringList resampled = resampledNames(columns);
    if (!resampled.isEmpty())
        addLine(text, QStringLiteral("Resampled onto x") + comma + resampled.join(comma));
    addLine(text, QString());

    QStringList names;
    for (const SpectrumColumn &column : columns)
        names << column.name;
    addLine(text, QStringLiteral("x,") + names.join(comma));
    return text.toUtf8() + dataRows(columns);
}

QByteArray txtFile(const AcquisitionHeader &header, const QList<SpectrumColumn> &columns, const QString &fileName)
{
    QString text = serialBlock(header);
    addLine(text, QLatin1Char('"') + QFileInfo(fileName).fileName() + QStringLiteral(" - RawData\""));
    const QString xTitle = header.xUnit == 0   ? QStringLiteral("Wavelength nm")
                           : header.xUnit == 1 ? QStringLiteral("Pixel")
                                               : QStringLiteral("Wave number cm\u207B\u00B9");
    const QString yTitle = header.yUnit == 0   ? QStringLiteral("Abs.")
                           : header.yUnit == 1 ? QStringLiteral("%R")
                           : header.yUnit == 2 ? QStringLiteral("%T")
                                               : QStringLiteral("%A");
    addLine(text, QLatin1Char('"') + xTitle + QStringLiteral("\",\"") + yTitle + QLatin1Char('"'));
    return text.toUtf8() + dataRows(columns);
}

bool isWrittenTxtFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // The serial block takes two lines; the title follows.
    for (int i = 0; i < 3 && !file.atEnd(); ++i) {
        const QByteArray line = file.readLine(4096).trimmed();
        if (line.startsWith("SerialNumber ,") || line.isEmpty())
            continue;
        return line.startsWith('"') && line.endsWith(" - RawData\"");
    }
    return false;
}

QString spcMemo(const AcquisitionHeader &header)
{
    const QString comma = QStringLiteral(",");
    QString memo;
    addLine(memo, key(HeaderKeys::Key::ExcitationMode) + comma + header.sourceLabel);
    addLine(memo, QStringLiteral("Exposure (ms)") + comma + header.exposureLabel);
    addLine(memo, QStringLiteral("Gain") + comma + header.gainLabel);
    addLine(memo, QStringLiteral("Capture mode") + comma + captureModeText(header));
    addLine(memo, QStringLiteral("Preheat") + comma + preheatText(header.preheatState));
    return memo;
}

WriteResult writeFile(const QString &path, const QByteArray &bytes, bool textMode)
{
    return FileReplacement::write(path, bytes, textMode);
}

} // namespace SpectrumTextFile
