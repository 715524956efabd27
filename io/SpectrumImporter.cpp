#include "SpectrumImporter.h"

#include "CaptureStatement.h"
#include "HeaderKeys.h"
#include "LargeArrays.h"
#include "NumberText.h"
#include "ReadableFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <limits>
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

// The lines of a file, read a block at a time: each byte is read once, and
// no more is held than a block and the line that crosses it. A line stays
// valid until the next call of next().
class Lines
{
public:
    static constexpr int blockBytes = 64 * 1024;

    // Reads no more than size bytes of device: what the file held when opened.
    // progress, when given, hears of every block read.
    Lines(QIODevice *device, qint64 size, const ImportProgress &progress = {})
        : device(device), unread(size), size(size), progress(progress)
    {
    }

    // The first separator of the file, "," or ";"; 0 when it has neither.
    // The bytes read to find it are kept for next().
    char findSeparator()
    {
        qint64 searched = 0;
        do {
            const auto found = std::find_if(buffer.cbegin() + searched, buffer.cend(),
                                            [](char c) { return c == ',' || c == ';'; });
            if (found != buffer.cend())
                return *found;
            searched = buffer.size();
        } while (fill());
        return 0;
    }
    void setSeparator(char value) { separator = value; }

    bool next(Line *line)
    {
        if (done)
            return false;
        const char *feed = nullptr;
        while (!(feed = static_cast<const char *>(std::memchr(buffer.constData() + at, '\n', size_t(buffer.size() - at)))) &&
               fill()) {
        }
        line->begin = buffer.constData() + at;
        if (feed) {
            line->end = feed;
            at = int(feed - buffer.constData()) + 1;
            if (line->end > line->begin && line->end[-1] == '\r')
                --line->end;
        } else {
            line->end = buffer.constData() + buffer.size();
            done = true;
            unended = line->begin != line->end;
        }
        const char *kept = line->end;
        while (kept > line->begin && kept[-1] == separator)
            --kept;
        if (line->end - kept >= 2)
            line->end = kept;
        return true;
    }

    // True once the line read last is the file's end without its line feed.
    bool lastLineUnended() const { return unended; }
    // Bytes not yet handed out as lines.
    qint64 remaining() const { return done ? 0 : buffer.size() - at + unread; }
    // The lines that the bytes not yet handed out may hold, judged by the
    // width of those already read, with a quarter more for rows that narrow
    // (noisy counts that fall from the peak); at least 1 while any byte
    // remains.
    qint64 estimatedLines() const
    {
        const char *from = buffer.constData() + at;
        const qint64 buffered = buffer.size() - at;
        const qint64 feeds = std::count(from, from + buffered, '\n');
        if (feeds == 0 || unread == 0)
            return feeds + 1;
        const qint64 more = unread * feeds / buffered;
        return feeds + 1 + more + more / 4;
    }
    // True when the device failed before its end: what was read is not the file.
    bool failed() const { return readFailed; }
    // True once progress asked to stop: nothing more is read.
    bool cancelled() const { return stopped; }

private:
    // Appends the next block; false at the end of what is to be read.
    bool fill()
    {
        if (unread <= 0 || readFailed)
            return false;
        if (at > 0) {
            buffer.remove(0, at);
            at = 0;
        }
        const int kept = buffer.size();
        const int wanted = int(std::min<qint64>(blockBytes, unread));
        buffer.resize(kept + wanted);
        const qint64 got = device->read(buffer.data() + kept, wanted);
        buffer.resize(kept + int(std::max<qint64>(got, 0)));
        if (got < 0)
            readFailed = true;
        if (got <= 0)
            unread = 0;
        else
            unread -= got;
        if (got > 0 && progress && !progress(int((size - unread) * 1000 / size))) {
            stopped = true;
            unread = 0;
            return false;
        }
        return got > 0;
    }

    QIODevice *device;
    qint64 unread;
    const qint64 size;
    const ImportProgress &progress;
    QByteArray buffer;
    int at = 0;
    char separator = 0;
    bool done = false;
    bool readFailed = false;
    bool stopped = false;
    bool unended = false;
};

// The points of one column as they are read, appended into room reserved
// ahead: neither zero-filled first nor, as long as the rows keep their width,
// copied as they grow (fresh memory is what costs on large files, so large
// room is taken in huge pages).
class Column
{
public:
    void reserve(int room)
    {
        LargeArrays::reserve(x, room);
        LargeArrays::reserve(y, room);
    }
    int capacity() const { return x.capacity(); }
    int count() const { return x.size(); }
    // A value at xValue; the empty cells met since the column's last value
    // come first, as its points without a value.
    void append(double xValue, double yValue)
    {
        for (double gapX : gapsSinceValue) {
            x.append(gapX);
            y.append(std::numeric_limits<double>::quiet_NaN());
        }
        gapsSinceValue.clear();
        x.append(xValue);
        y.append(yValue);
    }
    // An empty cell at xValue: a point without a value between two of the
    // column's values; none before its first value or after its last (the
    // column's range ends there).
    void appendEmpty(double xValue)
    {
        if (!x.isEmpty())
            gapsSinceValue.push_back(xValue);
    }
    // The points append(xValue, yValue) would add now.
    int pointsOfNextValue() const { return int(gapsSinceValue.size()) + 1; }
    // Hands the points over; room far above what came is given back.
    void finish(QVector<double> *xOut, QVector<double> *yOut)
    {
        if (x.capacity() > x.size() + x.size() / 2 + 16) {
            x.squeeze();
            y.squeeze();
        }
        *xOut = x;
        *yOut = y;
    }

private:
    QVector<double> x;
    QVector<double> y;
    std::vector<double> gapsSinceValue;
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
    // Earlier versions wrote absorbance as "%A".
    if (value.contains(QLatin1String("Absorbance")) || value.contains(QLatin1String("%A")))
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
    if (notes.lastRowCut)
        parts << Texts::tr("The last row is cut short (the file may be incomplete): it was not read.");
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
    case ImportCancelled:
        return QString();
    case ImportUnreadable:
        return notes.refusal.isEmpty() ? Texts::tr("The file cannot be read.") : notes.refusal;
    case ImportEmptyFile:
        return Texts::tr("The file is empty.");
    default:
        return Texts::tr("No column line was found: a title line, an empty line, then the column line \"x,\" "
                         "followed by the column names.");
    }
}

namespace
{

// Reads size bytes of device, the whole file, as importSpectrumText says.
int importFrom(QIODevice *device, qint64 size, bool hasHeader, QList<ImportedSpectrum> *records,
               double *ramanWavelength, ImportNotes *notes, const ImportProgress &progress = {})
{
    if (size == 0)
        return ImportEmptyFile;
    Lines lines(device, size, progress);
    // The first of the two separators in the file is the file's.
    const char separator = lines.findSeparator();
    if (lines.cancelled())
        return ImportCancelled;
    if (lines.failed())
        return ImportUnreadable;
    if (separator == 0)
        return ImportNoColumns;
    lines.setSeparator(separator);
    const QChar qSeparator = QLatin1Char(separator);

    using HeaderKeys::Key;
    const char columnStart[] = {'x', separator};
    int xUnit = 0;
    int yUnit = 0;
    bool xUnitRead = false;
    bool yUnitRead = false;
    bool previousEmpty = false;
    bool columnLineFound = false;
    QMap<QString, QString> statements; // the header's lines of the columns' statements
    QStringList statementKeys;
    for (CaptureStatement::Setting setting : CaptureStatement::statedSettings())
        statementKeys << CaptureStatement::fileKey(setting);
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
            const int keyEnd = text.indexOf(qSeparator);
            if (keyEnd > 0 && statementKeys.contains(text.left(keyEnd)))
                statements.insert(text.left(keyEnd), text.mid(keyEnd + 1).trimmed());
        } else if (!xUnitRead && i < 10) {
            const int unit = xUnitOfHeaderValue(line.text(), -1);
            if (unit >= 0) {
                xUnit = unit;
                xUnitRead = true;
            }
        }
    }
    if (lines.cancelled())
        return ImportCancelled;
    if (lines.failed())
        return ImportUnreadable;
    if (!columnLineFound)
        return ImportNoColumns;

    const QStringList titles = line.text().split(qSeparator).mid(1);
    if (titles.size() > ImportLimits::maxColumns)
        return refuse(notes, Texts::tr("The file has %1 columns; at most %2 can be opened.")
                                 .arg(titles.size())
                                 .arg(ImportLimits::maxColumns));

    const int columnCount = titles.size();
    std::vector<Column> columns(static_cast<size_t>(columnCount));
    // A column has a point per line at most: the lines are judged by the
    // width of the first block's rows, so that columns are seldom copied as
    // they grow; room reserved and not used is never touched, so costs no
    // memory until it is given back.
    const qint64 dataBytes = lines.remaining();
    if (columnCount > 0) {
        // A value takes two bytes at least: sparse wide files reserve little.
        const qint64 values = dataBytes / 2 / columnCount + 1;
        const int reserved = int(std::min({lines.estimatedLines(), values, ImportLimits::maxPoints / columnCount}));
        for (Column &column : columns)
            column.reserve(reserved);
    }
    // Past its room, a column grows to what the rest of the file promises at
    // the rate it filled so far.
    const auto grownRoom = [&](int count) {
        const qint64 left = lines.remaining();
        const qint64 read = std::max<qint64>(1, dataBytes - left);
        const qint64 more = qint64(count) * left / read;
        return int(std::min<qint64>(count + 16 + more + more / 16, ImportLimits::maxPoints + 1));
    };
    qint64 points = 0;
    int skippedRows = 0;
    int skippedValues = 0;
    bool lastRowCut = false;
    while (lines.next(&line)) {
        if (line.isEmpty())
            continue;
        // Every row this program writes ends in a line feed: a last row
        // without one is the end of a file cut while it was written, and no
        // rule of lengths tells a cut number from a short one (2027.000 cut
        // to 2), so it is left out and said.
        if (lines.lastLineUnended()) {
            lastRowCut = !NumberText::isBlank(line.begin, line.end);
            break;
        }
        const char *fieldEnd = std::find(line.begin, line.end, separator);
        const std::optional<double> x = NumberText::readNumber(line.begin, fieldEnd, NumberText::Precision::Double);
        if (!x) {
            ++skippedRows;
            continue;
        }
        for (int k = 0; k < columnCount; ++k) {
            Column &column = columns[size_t(k)];
            // Cells missing at the row's end are empty ones.
            if (fieldEnd == line.end) {
                column.appendEmpty(*x);
                continue;
            }
            const char *fieldBegin = fieldEnd + 1;
            fieldEnd = std::find(fieldBegin, line.end, separator);
            if (NumberText::isBlank(fieldBegin, fieldEnd)) {
                column.appendEmpty(*x);
                continue;
            }
            const std::optional<double> y =
                NumberText::readNumber(fieldBegin, fieldEnd, NumberText::Precision::Double);
            if (!y) {
                ++skippedValues;
                continue;
            }
            points += column.pointsOfNextValue();
            if (points > ImportLimits::maxPoints)
                return refuse(
                    notes,
                    Texts::tr("The file has more than %1 values; it cannot be opened.").arg(ImportLimits::maxPoints));
            if (column.count() + column.pointsOfNextValue() > column.capacity())
                column.reserve(grownRoom(column.count() + column.pointsOfNextValue()));
            column.append(*x, *y);
        }
    }
    if (lines.cancelled())
        return ImportCancelled;
    if (lines.failed())
        return ImportUnreadable;

    for (int k = 0; k < columnCount; ++k) {
        ImportedSpectrum record;
        record.xUnit = xUnit;
        record.yUnit = yUnit;
        record.name = titles[k];
        record.statedInFile = CaptureStatement::statementsOfColumn(statements, k, columnCount);
        columns[size_t(k)].finish(&record.x, &record.y);
        records->append(record);
    }
    if (notes) {
        notes->skippedRows = skippedRows;
        notes->skippedValues = skippedValues;
        notes->lastRowCut = lastRowCut;
    }
    return ImportOk;
}

} // namespace

int importSpectrumText(const QByteArray &bytes, bool hasHeader, QList<ImportedSpectrum> *records,
                       double *ramanWavelength, ImportNotes *notes)
{
    *ramanWavelength = 0;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return importFrom(&buffer, bytes.size(), hasHeader, records, ramanWavelength, notes);
}

int importSpectrumFile(const QString &path, bool hasHeader, QList<ImportedSpectrum> *records, double *ramanWavelength,
                       ImportNotes *notes, const ImportProgress &progress)
{
    *ramanWavelength = 0;
    if (path.isEmpty())
        return ImportEmptyPath;
    QFile file(path);
    if (!file.exists())
        return ImportEmptyFile;
    // Read in blocks rather than mapped: a mapped file cut short by another
    // program meanwhile would stop this one.
    if (const ReadableFile::Refusal refused = ReadableFile::open(file, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (notes && refused.notAFile)
            notes->refusal = Texts::tr("The file cannot be opened: %1").arg(refused.why);
        return ImportUnreadable;
    }
    if (file.size() == 0)
        return ImportEmptyFile;
    if (file.size() > ImportLimits::maxFileBytes)
        return refuse(notes, Texts::tr("The file holds %1 bytes; at most %2 MiB can be opened.")
                                 .arg(file.size())
                                 .arg(ImportLimits::maxFileBytes >> 20));
    const int result = importFrom(&file, file.size(), hasHeader, records, ramanWavelength, notes, progress);
    // A stopped read gives nothing, not even what its header said.
    if (result == ImportCancelled)
        *ramanWavelength = 0;
    return result;
}

SpectrumFileRead readSpectrumFile(const QString &path, bool hasHeader, const ImportProgress &progress)
{
    SpectrumFileRead read;
    read.result = importSpectrumFile(path, hasHeader, &read.records, &read.ramanWavelength, &read.notes, progress);
    return read;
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
        spectrum.statedInFile = record.statedInFile;
        if (reference) {
            spectrum.referenceX = reference->x.mid(0, reference->y.size());
            spectrum.referenceY = reference->y;
            spectrum.referenceStatedInFile = reference->statedInFile;
        }
        drawn.append(spectrum);
    }
    return drawn;
}
