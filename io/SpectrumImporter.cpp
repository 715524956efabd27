#include "SpectrumImporter.h"

#include "HeaderKeys.h"
#include "NumberText.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace
{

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

double numberOrZero(const QString &field)
{
    const QByteArray bytes = field.toUtf8();
    return NumberText::readNumber(bytes.constData(), bytes.constData() + bytes.size()).value_or(0.0);
}

// One line of the file: CR before LF removed, and a run of two or more
// separators at its end dropped (it holds no value).
struct Line {
    const char *begin = nullptr;
    const char *end = nullptr;
    bool isEmpty() const { return begin == end; }
    bool startsWith(const char *prefix, int length) const
    {
        return end - begin >= length && std::equal(prefix, prefix + length, begin);
    }
    QString text() const { return QString::fromUtf8(begin, int(end - begin)); }
};

class Lines
{
public:
    Lines(const QByteArray &bytes, char separator)
        : at(bytes.constData()), last(bytes.constData() + bytes.size()), separator(separator)
    {
    }
    bool next(Line *line)
    {
        if (done)
            return false;
        const char *feed = std::find(at, last, '\n');
        line->begin = at;
        line->end = feed;
        if (feed == last) {
            done = true;
        } else {
            at = feed + 1;
            if (line->end > line->begin && line->end[-1] == '\r')
                --line->end;
        }
        const char *kept = line->end;
        while (kept > line->begin && kept[-1] == separator)
            --kept;
        if (line->end - kept >= 2)
            line->end = kept;
        return true;
    }

    qint64 remaining() const { return done ? 0 : last - at; }
    // The lines still to come, empty ones included.
    qint64 count() const { return done ? 0 : std::count(at, last, '\n') + 1; }

private:
    const char *at;
    const char *last;
    char separator;
    bool done = false;
};

// The points of one column as they are read: written in place into arrays
// sized ahead, which grow by doubling only past the room made for them.
class Column
{
public:
    void grow(int room)
    {
        x.resize(room);
        y.resize(room);
        xAt = x.data();
        yAt = y.data();
    }
    void append(double xValue, double yValue)
    {
        if (count == x.size())
            grow(std::max(16, 2 * count));
        xAt[count] = xValue;
        yAt[count] = yValue;
        ++count;
    }
    // Hands the points over; room far above what came is given back.
    void finish(QVector<double> *xOut, QVector<double> *yOut)
    {
        x.resize(count);
        y.resize(count);
        if (x.capacity() > count + count / 4 + 16) {
            x.squeeze();
            y.squeeze();
        }
        *xOut = x;
        *yOut = y;
    }

private:
    QVector<double> x;
    QVector<double> y;
    double *xAt = nullptr;
    double *yAt = nullptr;
    int count = 0;
};

int xUnitOfHeaderValue(const QString &value, int current)
{
    if (value.contains(QLatin1String("nm")))
        return 0;
    if (value.contains(QLatin1String("pixel"), Qt::CaseInsensitive))
        return 1;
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

// The titles of the common reference (never translated).
bool isReferenceTitle(const QString &title)
{
    return title == QLatin1String("GlobalReference") || title == QLatin1String("Reference");
}

struct Texts {
    Q_DECLARE_TR_FUNCTIONS(SpectrumImporter)
};

int refuse(ImportNotes *notes, const QString &why)
{
    if (notes)
        notes->refusal = why;
    return ImportTooLarge;
}

} // namespace

QString skippedText(const ImportNotes &notes)
{
    QStringList parts;
    if (notes.skippedRows > 0)
        parts << Texts::tr("Rows skipped because their x is not a number: %1").arg(notes.skippedRows);
    if (notes.skippedValues > 0)
        parts << Texts::tr("Values skipped because they are not numbers: %1").arg(notes.skippedValues);
    return parts.join(QLatin1Char('\n'));
}

QString importNotesText(int result, const ImportNotes &notes)
{
    switch (result) {
    case ImportOk:
        return skippedText(notes);
    case ImportTooLarge:
        return notes.refusal;
    case ImportEmptyPath:
        return QString();
    case ImportUnreadable:
        return Texts::tr("The file cannot be read.");
    case ImportEmptyFile:
        return Texts::tr("The file is empty.");
    default:
        return Texts::tr("No column line was found: a title line, an empty line, then the column line \"x,\" "
                         "followed by the column names.");
    }
}

int importSpectrumText(const QByteArray &bytes, bool hasHeader, QList<ImportedSpectrum> *records,
                       double *ramanWavelength, ImportNotes *notes)
{
    *ramanWavelength = 0;
    if (bytes.isEmpty())
        return ImportEmptyFile;

    // The first of the two separators in the file is the file's.
    const char *first = std::find_if(bytes.cbegin(), bytes.cend(), [](char c) { return c == ',' || c == ';'; });
    if (first == bytes.cend())
        return ImportNoColumns;
    const char separator = *first;
    const QChar qSeparator = QLatin1Char(separator);

    using HeaderKeys::Key;
    const char columnStart[] = {'x', separator};
    int xUnit = 0;
    int yUnit = 0;
    bool xUnitRead = false;
    bool yUnitRead = false;
    bool previousEmpty = false;
    bool columnLineFound = false;
    Lines lines(bytes, separator);
    Line line;
    for (int i = 0; lines.next(&line); ++i) {
        if (i > 0 && previousEmpty && line.startsWith(columnStart, 2)) {
            columnLineFound = true;
            break;
        }
        previousEmpty = line.isEmpty();
        if (hasHeader) {
            const QString text = line.text();
            QString value;
            if (!xUnitRead && HeaderKeys::lineHas(text, Key::XUnit)) {
                xUnitRead = true;
                if (headerValue(text, qSeparator, &value))
                    xUnit = xUnitOfHeaderValue(value, xUnit);
            }
            if (!yUnitRead && HeaderKeys::lineHas(text, Key::YUnit)) {
                yUnitRead = true;
                if (headerValue(text, qSeparator, &value))
                    yUnit = yUnitOfHeaderValue(value);
            }
            if (HeaderKeys::lineHas(text, Key::RamanWavelength) && headerValue(text, qSeparator, &value))
                *ramanWavelength = numberOrZero(value);
        } else if (!xUnitRead && i < 10) {
            const int unit = xUnitOfHeaderValue(line.text(), -1);
            if (unit >= 0) {
                xUnit = unit;
                xUnitRead = true;
            }
        }
    }
    if (!columnLineFound)
        return ImportNoColumns;

    const QStringList titles = line.text().split(qSeparator).mid(1);
    if (titles.size() > ImportLimits::maxColumns)
        return refuse(notes, Texts::tr("The file has %1 columns; at most %2 can be opened.")
                                 .arg(titles.size())
                                 .arg(ImportLimits::maxColumns));

    const int columnCount = titles.size();
    std::vector<Column> columns(static_cast<size_t>(columnCount));
    // A column has a point per line at most: the lines are counted (a pass
    // over bytes in memory) rather than guessed from one row's width, so
    // that no column is copied over as it grows, which on large files costs
    // more than the parsing (page faults of fresh memory).
    if (columnCount > 0) {
        const qint64 rows = lines.count();
        // A value takes two bytes at least: sparse wide files reserve little.
        const qint64 values = lines.remaining() / 2 / columnCount + 1;
        const int reserved = int(std::min({rows, values, ImportLimits::maxPoints / columnCount}));
        for (Column &column : columns)
            column.grow(reserved);
    }
    qint64 points = 0;
    int skippedRows = 0;
    int skippedValues = 0;
    while (lines.next(&line)) {
        if (line.isEmpty())
            continue;
        const char *fieldEnd = std::find(line.begin, line.end, separator);
        const std::optional<double> x = NumberText::readNumber(line.begin, fieldEnd);
        if (!x) {
            ++skippedRows;
            continue;
        }
        for (int k = 0; k < columnCount && fieldEnd != line.end; ++k) {
            const char *fieldBegin = fieldEnd + 1;
            fieldEnd = std::find(fieldBegin, line.end, separator);
            if (NumberText::isBlank(fieldBegin, fieldEnd))
                continue;
            const std::optional<double> y = NumberText::readNumber(fieldBegin, fieldEnd);
            if (!y) {
                ++skippedValues;
                continue;
            }
            if (++points > ImportLimits::maxPoints)
                return refuse(
                    notes,
                    Texts::tr("The file has more than %1 values; it cannot be opened.").arg(ImportLimits::maxPoints));
            columns[size_t(k)].append(*x, *y);
        }
    }

    for (int k = 0; k < columnCount; ++k) {
        ImportedSpectrum record;
        record.xUnit = xUnit;
        record.yUnit = yUnit;
        record.name = titles[k];
        columns[size_t(k)].finish(&record.x, &record.y);
        records->append(record);
    }
    if (notes) {
        notes->skippedRows = skippedRows;
        notes->skippedValues = skippedValues;
    }
    return ImportOk;
}

int importSpectrumFile(const QString &path, bool hasHeader, QList<ImportedSpectrum> *records, double *ramanWavelength,
                       ImportNotes *notes)
{
    *ramanWavelength = 0;
    if (path.isEmpty())
        return ImportEmptyPath;
    QFile file(path);
    if (file.size() == 0)
        return ImportEmptyFile;
    if (file.size() > ImportLimits::maxFileBytes)
        return refuse(notes, Texts::tr("The file holds %1 bytes; at most %2 MiB can be opened.")
                                 .arg(file.size())
                                 .arg(ImportLimits::maxFileBytes >> 20));
    if (!file.open(QIODevice::ReadOnly))
        return ImportUnreadable;
    return importSpectrumText(file.readAll(), hasHeader, records, ramanWavelength, notes);
}

QList<SpectrumToDraw> pairReferences(const QList<ImportedSpectrum> &records)
{
    const ImportedSpectrum *common = nullptr;
    // Looked up by name, so wide files pair in linear time; the last of
    // several records of one name wins.
    QHash<QString, const ImportedSpectrum *> byName;
    for (const ImportedSpectrum &record : records) {
        byName.insert(record.name, &record);
        if (!common && isReferenceTitle(record.name))
            common = &record;
    }

    const QString ownPrefix = QStringLiteral("Reference_");
    QList<SpectrumToDraw> drawn;
    for (const ImportedSpectrum &record : records) {
        if (isReferenceTitle(record.name))
            continue;
        if (record.name.startsWith(ownPrefix) && byName.contains(record.name.mid(ownPrefix.size())))
            continue;
        const ImportedSpectrum *reference = byName.value(ownPrefix + record.name, common);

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
