#include "SpectrumImporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QStringList>

namespace
{

// A header key as the writer wrote it: the translated text or the English one.
bool containsKey(const QString &line, const char *key)
{
    return line.contains(QLatin1String(key)) || line.contains(QCoreApplication::translate("MainWindow", key));
}

// The second field of a header line, quotes removed; false when there is none.
bool headerValue(const QString &line, QChar separator, QString *value)
{
    QString unquoted = line;
    unquoted.remove(QLatin1Char('"'));
    const QStringList fields = unquoted.split(separator);
    if (fields.size() < 2)
        return false;
    *value = fields[1];
    return true;
}

// A number field: a decimal comma reads as a point, single precision, 0 when
// it is not a number.
double numberField(QString field)
{
    field.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(field.trimmed(), &ok);
    return ok ? double(float(value)) : 0.0;
}

// Runs of two or more separators at the end of a line hold no value.
QString dropTrailingSeparatorRun(const QString &line, QChar separator)
{
    int end = line.size();
    while (end > 0 && line[end - 1] == separator)
        --end;
    return line.size() - end >= 2 ? line.left(end) : line;
}

int xUnitOfHeaderValue(const QString &value, int current)
{
    if (value.contains(QLatin1String("nm")))
        return 0;
    if (value.contains(QLatin1String("cm")))
        return 2;
    if (value.contains(QLatin1String("raman")))
        return 3;
    return current;
}

int yUnitOfHeaderValue(const QString &value)
{
    if (value.contains(QLatin1String("%A")))
        return 3;
    if (value.contains(QLatin1String("%T")))
        return 2;
    if (value.contains(QLatin1String("%R")))
        return 1;
    return 0;
}

bool isReferenceTitle(const QString &title)
{
    for (const char *name : {"GlobalReference", "Reference"}) {
        if (title == QLatin1String(name) || title == QCoreApplication::translate("MainWindow", name))
            return true;
    }
    return false;
}

} // namespace

int importSpectrumText(const QByteArray &bytes, bool hasHeader, QList<ImportedSpectrum> *records,
                       double *ramanWavelength)
{
    *ramanWavelength = 0;
    if (bytes.isEmpty())
        return ImportEmptyFile;
    QString text = QString::fromUtf8(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    const int comma = text.indexOf(QLatin1Char(','));
    const int semicolon = text.indexOf(QLatin1Char(';'));
    if (comma < 0 && semicolon < 0)
        return ImportNoColumns;
    const QChar separator = semicolon < 0 || (comma >= 0 && comma < semicolon) ? QLatin1Char(',') : QLatin1Char(';');

    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = dropTrailingSeparatorRun(line, separator);
    if (lines.isEmpty())
        return ImportNoColumns;

    const QString columnStart = QLatin1Char('x') + separator;
    int xUnit = 0;
    int yUnit = 0;
    bool xUnitRead = false;
    bool yUnitRead = false;
    int columnLine = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        QString value;
        if (hasHeader) {
            if (!xUnitRead && containsKey(line, "X unit")) {
                xUnitRead = true;
                if (headerValue(line, separator, &value))
                    xUnit = xUnitOfHeaderValue(value, xUnit);
            }
            if (!yUnitRead && containsKey(line, "Y unit")) {
                yUnitRead = true;
                if (headerValue(line, separator, &value))
                    yUnit = yUnitOfHeaderValue(value);
            }
            if (containsKey(line, "Raman Wavelength (nm)") && headerValue(line, separator, &value))
                *ramanWavelength = numberField(value);
        } else if (!xUnitRead && i < 10) {
            const int unit = xUnitOfHeaderValue(line, -1);
            if (unit >= 0) {
                xUnit = unit;
                xUnitRead = true;
            }
        }
        if (line.isEmpty() && i + 1 < lines.size() && lines[i + 1].startsWith(columnStart)) {
            columnLine = i + 1;
            break;
        }
    }
    if (columnLine < 0)
        return ImportNoColumns;

    const QStringList titles = lines[columnLine].split(separator).mid(1);
    QVector<double> x;
    QVector<QVector<double>> columns(titles.size());
    for (int i = columnLine + 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QStringList fields = lines[i].split(separator);
        x.append(numberField(fields[0]));
        for (int k = 1; k <= titles.size() && k < fields.size(); ++k) {
            if (!fields[k].trimmed().isEmpty())
                columns[k - 1].append(numberField(fields[k]));
        }
    }

    for (int k = 0; k < titles.size(); ++k) {
        ImportedSpectrum record;
        record.xUnit = xUnit;
        record.yUnit = yUnit;
        record.name = titles[k];
        record.x = x;
        record.y = columns[k];
        records->append(record);
    }
    return ImportOk;
}

int importSpectrumFile(const QString &path, bool hasHeader, QList<ImportedSpectrum> *records, double *ramanWavelength)
{
    *ramanWavelength = 0;
    if (path.isEmpty())
        return ImportEmptyPath;
    QFile file(path);
    if (file.size() == 0)
        return ImportEmptyFile;
    if (!file.open(QIODevice::ReadOnly))
        return ImportUnreadable;
    return importSpectrumText(file.readAll(), hasHeader, records, ramanWavelength);
}

QList<SpectrumToDraw> pairReferences(const QList<ImportedSpectrum> &records)
{
    const ImportedSpectrum *common = nullptr;
    QStringList names;
    for (const ImportedSpectrum &record : records) {
        names << record.name;
        if (!common && isReferenceTitle(record.name))
            common = &record;
    }

    const QString ownPrefix = QStringLiteral("Reference_");
    QList<SpectrumToDraw> drawn;
    for (const ImportedSpectrum &record : records) {
        if (isReferenceTitle(record.name))
            continue;
        if (record.name.startsWith(ownPrefix) && names.contains(record.name.mid(ownPrefix.size())))
            continue;
        const ImportedSpectrum *reference = common;
        for (const ImportedSpectrum &candidate : records) {
            if (candidate.name == ownPrefix + record.name)
                reference = &candidate;
        }

        SpectrumToDraw spectrum;
        spectrum.name = record.name;
        spectrum.x = record.x.mid(0, record.y.size());
        spectrum.y = record.y;
        spectrum.xUnit = record.xUnit;
        spectrum.yUnit = record.yUnit;
        if (reference) {
            spectrum.referenceX = reference->x.mid(0, reference->y.size());
            spectrum.referenceY = reference->y;
        }
        drawn.append(spectrum);
    }
    return drawn;
}
