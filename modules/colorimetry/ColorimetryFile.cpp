#include "ColorimetryFile.h"

#include "CieTables.h"
#include "ReadableFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

namespace
{

const char *const columnTitles[] = {"Name", "X",  "Y",   "Z",   "x", "y", "R", "G", "B", "u",
                                    "v",    "up", "vpp", "CCT", "L", "a", "b", "C", "H"};
constexpr int columnCount = int(sizeof columnTitles / sizeof columnTitles[0]);

// Record position of each value column (1 to 18); column 13 is the colour
// temperature, stored apart from the 36 values.
constexpr int cctColumn = 13;
constexpr int columnPositions[columnCount] = {
    0,
    ColorimetryRecord::X,
    ColorimetryRecord::Y,
    ColorimetryRecord::Z,
    ColorimetryRecord::CHROMA_X,
    ColorimetryRecord::CHROMA_Y,
    ColorimetryRecord::RED,
    ColorimetryRecord::GREEN,
    ColorimetryRecord::BLUE,
    ColorimetryRecord::U_STAR,
    ColorimetryRecord::V_STAR,
    ColorimetryRecord::U_PRIME,
    ColorimetryRecord::V_PRIME,
    0,
    ColorimetryRecord::L_STAR,
    ColorimetryRecord::A_STAR,
    ColorimetryRecord::B_STAR,
    ColorimetryRecord::C_STAR_AB,
    ColorimetryRecord::HUE_AB,
};

const QString beginMarker = QStringLiteral("Colorimetry data begin");
const QString endMarker = QStringLiteral("Colorimetry data end");
const QString sample1Key = QStringLiteral("DeltaE Sample 1");
const QString sample2Key = QStringLiteral("DeltaE Sample 2");
constexpr int maxSteps = 1000;
constexpr qint64 firstLineBytes = 4096;

// Four decimals where they hold the value whole, otherwise the fewest digits
// that read back as the same number: the samples reopen with the values the
// tab showed, and the Delta E computed again from them is the one shown.
QString fileNumber(double value)
{
    const QString fixed = QString::number(value, 'f', 4);
    bool ok = false;
    if (QLocale::c().toDouble(fixed, &ok) == value && ok)
        return fixed;
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The colour temperature is a whole number of kelvin.
QString fileTemperature(int kelvin)
{
    return QString::number(kelvin) + QStringLiteral(".0000");
}

double fieldNumber(const QString &field)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(field.trimmed(), &ok);
    return ok ? value : 0.0;
}

enum class ReadState { Preamble, Table, Trailer, Done };

// Whether a line feed follows in what is left of device (read to its end,
// which the file's size bound keeps short).
bool lineFeedAhead(QIODevice &device)
{
    while (!device.atEnd()) {
        const QByteArray chunk = device.read(64 * 1024);
        if (chunk.isEmpty())
            return false;
        if (chunk.contains('\n'))
            return true;
    }
    return false;
}

} // namespace

QString colorimetryColumnName(int index)
{
    return index >= 0 && index < columnCount ? QString::fromLatin1(columnTitles[index]) : QString();
}

int colorimetryColumnIndex(const QString &title)
{
    QString key = title;
    key.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')).remove(QLatin1Char(','));
    for (int i = 0; i < columnCount; ++i) {
        if (key == QLatin1String(columnTitles[i]))
            return i;
    }
    return 0;
}

QString colorimetrySampleName(const QString &name)
{
    QString out = name;
    return out.replace(QLatin1Char(','), QLatin1Char(';'));
}

QByteArray colorimetryFileText(const ColorimetryFileContent &content)
{
    QStringList lines;
    lines << beginMarker;
    lines << QStringLiteral("Dark set,") + (content.darkSet ? QStringLiteral("yes") : QStringLiteral("no"));
    lines << QStringLiteral("Reference set,") + (content.referenceSet ? QStringLiteral("yes") : QStringLiteral("no"));
    lines << QStringLiteral("Illuminant,") + illuminantName(content.illuminant);
    lines << QStringLiteral("Degree,") + (content.degree == 2 ? QStringLiteral("2") : QStringLiteral("10"));

    QStringList titles;
    for (int i = 0; i < columnCount; ++i)
        titles << colorimetryColumnName(i);
    lines << titles.join(QStringLiteral(", "));

    for (int s = 0; s < content.records.size(); ++s) {
        const ColorimetryRecord &record = content.records.at(s);
        QString line = colorimetrySampleName(content.names.value(s));
        for (int column = 1; column < columnCount; ++column) {
            line += QStringLiteral(", ") + (column == cctColumn ? fileTemperature(record.cct)
                                                                : fileNumber(record.at(columnPositions[column])));
        }
        lines << line;
    }
    lines << sample1Key + QLatin1Char(',') + colorimetrySampleName(content.sample1);
    lines << sample2Key + QLatin1Char(',') + colorimetrySampleName(content.sample2);
    lines << QStringLiteral("DeltaE 1976,") + QString::number(content.deltaE1976, 'g', 6);
    lines << QStringLiteral("DeltaE 2000,") + QString::number(content.deltaE2000, 'g', 6);
    lines << endMarker;

    QByteArray out;
    for (const QString &line : qAsConst(lines))
        out += line.toLocal8Bit() + '\n';
    return out;
}

int importColorimetryFile(const QString &path, ColorimetryFileData &data)
{
    if (path.isEmpty())
        return COLORIMETRY_EMPTY_PATH;
    QFile file(path);
    if (const ReadableFile::Refusal refused = ReadableFile::open(file, QIODevice::ReadOnly | QIODevice::Text)) {
        if (refused.notAFile)
            data.refusal = refused.why;
        return COLORIMETRY_CANNOT_OPEN;
    }
    if (file.size() > maxColorimetryFileBytes) {
        data.refusal = ReadableFile::tooLarge(maxColorimetryFileBytes).why;
        return COLORIMETRY_CANNOT_OPEN;
    }
    return readColorimetryFile(file, data);
}

int readColorimetryFile(QIODevice &device, ColorimetryFileData &data)
{
    if (device.size() == 0 || device.atEnd())
        return COLORIMETRY_EMPTY_OR_INVALID;
    // The first line is the begin marker: a longer one is no such line.
    const QByteArray first = device.readLine(firstLineBytes);
    if (!first.endsWith('\n')) {
        // A file without line feeds (none at all, or a carriage return alone
        // at each line's end) reads as one line of which nothing can be taken.
        if (!lineFeedAhead(device))
            data.refusal = QCoreApplication::translate(
                "ModLighting", "it has no line feeds: each line of a colorimetry file ends with one.");
        return COLORIMETRY_EMPTY_OR_INVALID;
    }
    if (!QString::fromUtf8(first).contains(beginMarker))
        return COLORIMETRY_EMPTY_OR_INVALID;

    // Looked up through the translations, unchanged when none provides them.
    const QString illuminantKey = QCoreApplication::translate("ModLighting", "Illuminant");
    const QString degreeKey = QCoreApplication::translate("ModLighting", "Degree");
    const QString nameKey = QStringLiteral("Name");

    ReadState state = ReadState::Preamble;
    QStringList titles;
    for (int step = 0; step < maxSteps && state != ReadState::Done && !device.atEnd(); ++step) {
        QString line = QString::fromUtf8(device.readLine());
        // Every line this program writes ends in a line feed: a last line
        // without one is the end of a file cut while it was written, whose
        // last value may be cut short, so it is left out and said. The end
        // line is whole whatever follows it.
        if (!line.endsWith(QLatin1Char('\n')) && device.atEnd()) {
            line.remove(QLatin1Char('\r'));
            data.lastLineCut = !line.trimmed().isEmpty() && line != endMarker;
            break;
        }
        line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        const QStringList fields = line.split(QLatin1Char(','));

        if (state == ReadState::Preamble) {
            if (line.contains(illuminantKey) && fields.size() >= 2) {
                data.illuminant = int(illuminantIndex(fields.at(1)));
            } else if (line.contains(degreeKey) && fields.size() >= 2) {
                bool ok = false;
                const int degree = fields.at(1).toInt(&ok, 10);
                data.degree = ok ? degree : 0;
            } else if (line.contains(nameKey)) {
                titles = fields;
                state = ReadState::Table;
            }
            continue;
        }
        if (state == ReadState::Table) {
            if (!titles.isEmpty() && !line.contains(sample1Key) && fields.size() == titles.size()) {
                ColorimetryRecord record;
                QString name;
                for (int i = 0; i < fields.size(); ++i) {
                    const int column = colorimetryColumnIndex(titles.at(i));
                    if (column == 0)
                        name = fields.at(i);
                    else if (column == cctColumn)
                        record.cct = Colorimetry::truncatedOrMin(fieldNumber(fields.at(i)));
                    else
                        record.at(columnPositions[column]) = fieldNumber(fields.at(i));
                }
                // The file holds L* and v* once; the record keeps a copy of
                // each for every colour space that shows it.
                using R = ColorimetryRecord;
                for (int copy : {R::L_STAR_LCH_AB, R::L_STAR_LUV, R::L_STAR_LCH_UV})
                    record.at(copy) = record.at(R::L_STAR);
                record.at(R::V_STAR_COPY) = record.at(R::V_STAR);
                data.records.append(record);
                data.names.append(name);
                continue;
            }
            state = ReadState::Trailer; // the same line, taken again below
        }
        if (line.contains(sample1Key)) {
            if (fields.size() >= 2)
                data.sample1 = fields.at(1);
        } else if (line.contains(sample2Key)) {
            if (fields.size() >= 2)
                data.sample2 = fields.at(1);
        } else {
            state = ReadState::Done;
        }
    }
    return COLORIMETRY_READ_OK;
}
