#include "SpectrumTextFile.h"

#include "CaptureStatement.h"
#include "CommonGrid.h"
#include "HeaderKeys.h"
#include "ReadableFile.h"
#include "SpcFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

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

// The TXT title of the x column.
QString xTitle(int xUnit)
{
    switch (xUnit) {
    case 0:
        return QStringLiteral("Wavelength nm");
    case 1:
        return QStringLiteral("Pixel");
    case 3:
        return QStringLiteral("Raman shift cm\u207B\u00B9");
    default:
        return QStringLiteral("Wave number cm\u207B\u00B9");
    }
}

// Absorbance and normalised values lie around 1: three decimals would keep
// one or two digits of them.
int valueDecimals(const QList<SpectrumColumn> &columns, int yUnit)
{
    const bool normalised = std::any_of(columns.cbegin(), columns.cend(), CaptureStatement::isNormalised);
    return yUnit == 3 || normalised ? 6 : 3;
}

// A value read from a file (reopened, or taken from another program) may
// hold more decimals than the program writes of its own: it is written with
// the fewest, up to this many, that give it back as it is.
constexpr int maxKeptDecimals = 12;

bool holds(double value, int decimals)
{
    return QByteArray::number(value, 'f', decimals).toDouble() == value;
}

// The decimals a column is written with: at least base, more when every one
// of its values is a decimal of more (read from a file) that base would cut.
// A computed value (a quotient, a mean) is held by none: base.
int columnDecimals(const QVector<std::optional<double>> &values, int base)
{
    int decimals = base;
    for (const std::optional<double> &value : values) {
        if (!value || holds(*value, decimals))
            continue;
        while (decimals < maxKeptDecimals && !holds(*value, ++decimals)) {
        }
        if (!holds(*value, decimals))
            return base;
    }
    return decimals;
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
        return QStringLiteral("Absorbance");
    }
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

QByteArray dataRows(const QList<SpectrumColumn> &columns, int yUnit)
{
    const int base = valueDecimals(columns, yUnit);
    QByteArray rows;
    const QVector<double> x = rowX(columns);
    QList<QVector<std::optional<double>>> values;
    QVector<int> decimals;
    for (const SpectrumColumn &column : columns) {
        values << CommonGrid::valuesAt(column, x);
        decimals << columnDecimals(values.last(), base);
    }
    for (int i = 0; i < x.size(); ++i) {
        rows += QByteArray::number(x[i], 'f', 2);
        for (int k = 0; k < values.size(); ++k) {
            rows += ',';
            if (values[k][i])
                rows += QByteArray::number(*values[k][i], 'f', decimals[k]);
        }
        rows += '\n';
    }
    return rows;
}

QByteArray csvFile(const AcquisitionHeader &header, const QList<SpectrumColumn> &columns)
{
    using CaptureStatement::Setting;
    const QString comma = QStringLiteral(",");
    const auto stated = [&columns, &comma](Setting setting) {
        return CaptureStatement::fileKey(setting) + comma + CaptureStatement::fileText(columns, setting);
    };
    QString text = serialBlock(header);
    addLine(text, stated(Setting::Excitation));
    if (CaptureStatement::anySmartSource(columns)) {
        addLine(text, stated(Setting::SourceName));
        addLine(text, stated(Setting::PwmPercent));
        addLine(text, stated(Setting::PwmPeriod));
    }
    addLine(text, stated(Setting::Exposure));
    addLine(text, stated(Setting::Gain));
    addLine(text, key(HeaderKeys::Key::XUnit) + comma + xUnitText(header.xUnit));
    if (header.xUnit == 3)
        addLine(text, key(HeaderKeys::Key::RamanWavelength) + QLatin1Char(',') +
                          QString::number(header.laserWavelength, 'g', 6));
    addLine(text, key(HeaderKeys::Key::YUnit) + comma + yUnitText(header.yUnit));
    addLine(text, stated(Setting::Processing));
    addLine(text, QStringLiteral("Dynamics") + comma + QString::number(header.bitDepth) + QStringLiteral("bit"));
    addLine(text, QStringLiteral("Timestamp") + comma + header.timestamp);
    addLine(text, stated(Setting::CaptureMode));
    addLine(text, QStringLiteral("Preheat") + comma + preheatText(header.preheatState));
    const QStringList resampled = resampledNames(columns);
    if (!resampled.isEmpty())
        addLine(text, QStringLiteral("Resampled onto x") + comma + resampled.join(comma));
    addLine(text, QString());

    QStringList names;
    for (const SpectrumColumn &column : columns)
        names << column.name;
    addLine(text, QStringLiteral("x,") + names.join(comma));
    return text.toUtf8() + dataRows(columns, header.yUnit);
}

QByteArray txtFile(const AcquisitionHeader &header, const QList<SpectrumColumn> &columns, const QString &fileName)
{
    QString text = serialBlock(header);
    addLine(text, QLatin1Char('"') + QFileInfo(fileName).fileName() + QStringLiteral(" - RawData\""));
    // A reference's values stay in counts whatever the unit of the others;
    // what was done to a column's values follows its unit.
    QStringList titles{xTitle(header.xUnit)};
    for (const SpectrumColumn &column : columns) {
        QString title = column.name + QLatin1Char(' ') + yUnitText(column.isReference ? 0 : header.yUnit);
        const QString processing = CaptureStatement::fileText({column}, CaptureStatement::Setting::Processing);
        if (processing != QLatin1String("none"))
            title += QStringLiteral(" (") + processing + QLatin1Char(')');
        titles << title;
    }
    addLine(text, QLatin1Char('"') + titles.join(QStringLiteral("\",\"")) + QLatin1Char('"'));
    return text.toUtf8() + dataRows(columns, header.yUnit);
}

bool isWrittenTxtFile(const QString &path)
{
    QFile file(path);
    if (ReadableFile::open(file, QIODevice::ReadOnly | QIODevice::Text))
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

quint8 spcYType(const AcquisitionHeader &header, const SpectrumColumn &spectrum)
{
    // Normalised values are ratios to their peak, not in the unit's scale.
    return SpcFile::writtenYType(CaptureStatement::isNormalised(spectrum) ? 0 : header.yUnit);
}

QString spcMemo(const AcquisitionHeader &header, const SpectrumColumn &spectrum)
{
    using CaptureStatement::Setting;
    const QList<SpectrumColumn> columns{spectrum};
    const QString comma = QStringLiteral(",");
    QString memo;
    const auto stated = [&columns, &comma](Setting setting) {
        return CaptureStatement::fileKey(setting) + comma + CaptureStatement::fileText(columns, setting);
    };
    addLine(memo, key(HeaderKeys::Key::ExcitationMode) + comma +
                      CaptureStatement::fileText(columns, Setting::BoardSource));
    addLine(memo, stated(Setting::Exposure));
    addLine(memo, stated(Setting::Gain));
    // What was done to the values: the y type states only their unit.
    addLine(memo, stated(Setting::Processing));
    addLine(memo, stated(Setting::CaptureMode));
    addLine(memo, QStringLiteral("Preheat") + comma + preheatText(header.preheatState));
    return memo;
}

WriteResult writeFile(const QString &path, const QByteArray &bytes, bool textMode)
{
    return FileReplacement::write(path, bytes, textMode);
}

} // namespace SpectrumTextFile
