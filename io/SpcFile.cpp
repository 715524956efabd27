/*
 * Reads and writes single-spectrum SPC files held whole in one byte image. A read copies the bytes
 * into SpcFile, whose parseHeader checks the version byte and the log offset. subfile then checks
 * the flags and the point count against the file's size and returns an SpcSubfile of pointers into
 * that image, which decodes x and y on demand and so must not outlive the file. readSpcSpectrum
 * drives this path, keeps each finite point, maps the unit bytes to chart units and takes the name
 * and stated settings from the memo. Writing runs the other way: spcSpectrumFile narrows the
 * chart's doubles to floats, and the building constructor lays out header, X array, subheader, Y
 * values and log block in one image.
 */
#include "SpcFile.h"

#include "CaptureStatement.h"
#include "HeaderKeys.h"
#include "ReadableFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace
{

// What a normal read goes through: for whoever follows a read, not the terminal.
Q_LOGGING_CATEGORY(lcSpcFile, "veltranova.io.spc", QtWarningMsg)

constexpr int headerSize = 512;
// Layout sizes in bytes: the main header, the subfile header before the Y values, and the log
// block header before its text. The memo field starts at byte 88, is read as 130 bytes and is
// written with at most 128.
constexpr int subheaderSize = 32;
constexpr int logHeaderSize = 64;
constexpr int memoOffset = 88;
constexpr int memoField = 130;
constexpr int memoBytes = 128;

// subfile() accepts only these flag values. 0x80 means an X array follows the header; 0x4B is the
// only version byte read, and 0x4D is refused with its own message. floatExponent in an exponent
// byte marks float Y.
constexpr quint8 flagXArray = 0x80;
constexpr quint8 flagAxisLabels = 0x20;
constexpr quint8 versionNew = 0x4B;
constexpr quint8 versionOld = 0x4D;
constexpr quint8 floatExponent = 0x80;

quint32 u32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

double f64(const char *p)
{
    // memcpy moves the bit pattern into the double without breaking aliasing rules; the byte order
    // is fixed first, so this works on any host.
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float f32(const char *p)
{
    const quint32 bits = u32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The put helpers write in place: offset plus the field's width must lie inside image, which the
// constructor sizes beforehand.
void putU32(QByteArray &image, int offset, quint32 value)
{
    qToLittleEndian(value, image.data() + offset);
}

void putF64(QByteArray &image, int offset, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, image.data() + offset);
}

void putF32(QByteArray &image, int offset, float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    putU32(image, offset, bits);
}

struct SpcTexts {
    Q_DECLARE_TR_FUNCTIONS(SpcFile)
};

QString tooLargeText(qint64 size)
{
    // The limit is shown in MiB by shifting out 20 bits, so 96 MiB prints as 96.
    return SpcTexts::tr("The file holds %1 bytes; at most %2 MiB can be opened.")
        .arg(size)
        .arg(SpcLimits::maxFileBytes >> 20);
}

// A memo written here holds the acquisition header, in the language it was
// written in.
bool writtenHere(const QString &memo)
{
    // A memo counts as written here when any spelling of the excitation-mode key is followed by a
    // comma, the key,value form of its lines.
    for (const QString &key : HeaderKeys::spellings(HeaderKeys::Key::ExcitationMode)) {
        if (memo.contains(key + QLatin1Char(',')))
            return true;
    }
    return false;
}

// The statements of a memo written here: its lines, and those of the log
// text that holds it whole when the field was too short, as key and value.
QMap<QString, QString> memoStatements(const QString &memo, const QByteArray &log)
{
    QStringList keys;
    for (CaptureStatement::Setting setting : CaptureStatement::statedSettings())
        keys << CaptureStatement::fileKey(setting);
    QMap<QString, QString> stated;
    // Memo lines come before log lines. The log is split at CR, LF and 0, so a CR LF pair gives an
    // empty line that matches no key.
    const QStringList lines =
        memo.split(QLatin1Char('\n')) + QString::fromUtf8(log.constData(), log.size()).split(QRegularExpression(QStringLiteral("[\r\n\\x00]")));
    for (const QString &line : lines) {
        const int keyEnd = line.indexOf(QLatin1Char(','));
        // Only a known key before the first comma counts, and its first statement wins: a value in
        // the memo field hides the same key in the log.
        if (keyEnd > 0 && keys.contains(line.left(keyEnd)) && !stated.contains(line.left(keyEnd)))
            stated.insert(line.left(keyEnd), line.mid(keyEnd + 1).trimmed());
    }
    // "unknown" states nothing.
    for (auto it = stated.begin(); it != stated.end();)
        it = it.value() == QLatin1String("unknown") ? stated.erase(it) : std::next(it);
    // Because "unknown" is dropped only after the lookup, a key first stated as unknown is not
    // taken from a later line either.
    return stated;
}

} // namespace

quint32 SpcSubfile::count() const
{
    // A default view has no header and so reports 0 points, which readSpcSpectrum treats as a
    // refusal.
    return header ? u32(header + 4) : 0;
}

double SpcSubfile::x(quint32 index) const
{
    const quint32 n = count();
    if (index >= n) {
        qWarning() << "Index out of range.";
        return 0;
    }
    // With an X array each x is its own float. Otherwise x is spread evenly from the header's
    // first to last x: first 100, last 200, 11 points, index 3 gives 100 + 10 × 3 = 130.
    if (xArray)
        return f32(xArray + 4 * qint64(index));
    const double first = f64(header + 8);
    const double last = f64(header + 16);
    // One point has no spacing: it sits at the first x.
    if (n == 1)
        return first;
    return first + (last - first) / (n - 1) * index;
}

double SpcSubfile::y(quint32 index) const
{
    if (index >= count()) {
        qWarning() << "Index out of range.";
        return 0;
    }
    // Each Y value takes four bytes, float or integer; the index is widened before the multiply.
    const char *p = yData + 4 * qint64(index);
    if (floatY)
        return f32(p);
    // Integer Y is a signed 32-bit value scaled by 2^(exponent − 32): with exponent 16, a raw
    // 65536 gives 65536 × 2^-16 = 1.
    return std::ldexp(double(qint32(u32(p))), exponent - 32);
}

namespace
{

// The memo's leading lines that fit its field whole, with the 0 that ends
// them: a statement is never cut inside a word or a character. When some do
// not fit, the whole memo goes to the log text too (lines ended by CR LF,
// then a 0), where nothing limits its length.
struct MemoPlaces {
    QByteArray field;
    QByteArray logText;
};

MemoPlaces placeMemo(const QString &memo)
{
    const QByteArray text = memo.toUtf8();
    MemoPlaces places;
    // A memo under 128 bytes fits whole, leaving room for the ending 0 that the zero-filled image
    // supplies.
    if (text.size() < memoBytes) {
        places.field = text;
        return places;
    }
    int fits = 0;
    // Keeps the end of the last line whose line feed lies before byte 127. With feeds at bytes 50
    // and 130, fits is 51 and the field holds the first line only. A first feed at or past byte
    // 127 leaves the field empty.
    for (int end = text.indexOf('\n'); end >= 0 && end < memoBytes - 1; end = text.indexOf('\n', end + 1))
        fits = end + 1;
    places.field = text.left(fits);
    // CR LF is first made LF, so each line ends in exactly one CR LF, never CR CR LF.
    places.logText = QByteArray(text).replace("\r\n", "\n").replace('\n', "\r\n") + '\0';
    return places;
}

} // namespace

SpcFile::SpcFile(const QVector<float> &x, const QVector<float> &y, quint8 xType, quint8 yType, const QDateTime &written,
                 const QString &memo)
{
    // Points beyond the shorter vector are dropped. Traced for 3 points: X array at 512, subheader
    // at 524, Y at 556, log header at 568, log text at 632.
    const int n = qMin(x.size(), y.size());
    const int xArrayAt = headerSize;
    const int subheaderAt = xArrayAt + 4 * n;
    const int yAt = subheaderAt + subheaderSize;
    const int logAt = yAt + 4 * n;
    const MemoPlaces memoPlaces = placeMemo(memo);
    // The image is zero-filled, so each field not written below is 0 and the memo field stays
    // ended by a 0.
    image = QByteArray(logAt + logHeaderSize, '\0');

    image[0] = char(flagXArray);
    image[1] = char(versionNew);
    image[3] = char(floatExponent);
    putU32(image, 4, quint32(n));
    putF64(image, 8, n > 0 ? x[0] : 0.0);
    putF64(image, 16, n > 0 ? x[n - 1] : 0.0);
    putU32(image, 24, 1);
    image[28] = char(xType);
    image[29] = char(yType);
    putU32(image, 32, packDate(written));

    std::memcpy(image.data() + memoOffset, memoPlaces.field.constData(), size_t(memoPlaces.field.size()));
    image[memoOffset + memoBytes] = '\n';
    image[memoOffset + memoBytes + 1] = '\0';
    // Offset 248 holds the log block's offset, which parseHeader reads back.
    putU32(image, 248, quint32(logAt));

    for (int i = 0; i < n; ++i) {
        putF32(image, xArrayAt + 4 * i, x[i]);
        putF32(image, yAt + 4 * i, y[i]);
    }
    // Float Y is marked both in the file header (byte 3) and in the subheader's exponent, and the
    // point count is stored in the subheader too.
    image[subheaderAt + 1] = char(floatExponent);
    putU32(image, subheaderAt + 16, quint32(n));

    // The log header holds the block's whole size (its 64 bytes plus the text) and, at +8, where
    // the text starts within the block.
    putU32(image, logAt, quint32(logHeaderSize + memoPlaces.logText.size()));
    putU32(image, logAt + 8, logHeaderSize);
    image += memoPlaces.logText;

    // The built image needs no parseHeader, so log() and memo() work at once.
    logOffset = logAt;
    headerUsable = true;
}

SpcFile::SpcFile(const QByteArray &bytes) : image(bytes)
{
    parseHeader();
}

int SpcFile::parseHeader()
{
    // All state is reset first, so parseHeader may run again on the same image.
    headerUsable = false;
    logOffset = -1;
    error.clear();
    // An image of fewer than 2 bytes skips the version test and is refused below as having no
    // header.
    if (image.size() >= 2) {
        const quint8 version = quint8(image[1]);
        if (version == versionOld) {
            error = QStringLiteral("Old SPC format (version byte 0x4D) is not supported: nothing imported.");
            qWarning().noquote() << error;
            return UnsupportedVersion;
        }
        if (version != versionNew) {
            error = QStringLiteral("Unable to interpret file type data. Nothing done.");
            qInfo().noquote() << error;
            qInfo().noquote() << QStringLiteral("Raw data 1 = %1").arg(version);
            return UnsupportedVersion;
        }
    }
    qCDebug(lcSpcFile) << "New format import.";
    // The header must be followed by at least one byte, so an image of exactly 512 bytes is
    // refused.
    if (image.size() <= headerSize) {
        error = QStringLiteral("Not enough data to have a complete header: we leave import.");
        qWarning().noquote() << error;
        return NoHeader;
    }
    headerUsable = true;
    const quint32 offset = u32(image.constData() + 248);
    if (offset == 0) {
        qCDebug(lcSpcFile) << "No log in the file.";
        return HeaderUsable;
    }
    // A log offset past the file leaves logOffset at -1. The header stays usable, log() is empty,
    // and subfile() expects the data to end with the file.
    if (offset >= quint32(image.size())) {
        qWarning() << "Not enough data to have a log block: we leave import.";
        return LogBeyondFile;
    }
    logOffset = int(offset);
    return HeaderUsable;
}

bool SpcFile::hasHeader() const
{
    return headerUsable;
}

SpcSubfile SpcFile::subfile(int index)
{
    if (index != 0)
        qWarning() << "Single Y or XY type: no other index than 0. First subfile sent by default.";
    SpcSubfile view;
    if (!headerUsable)
        return view;

    const char *head = image.constData();
    const quint8 flags = quint8(head[0]);
    // Only three flag values are read: 0 and 0x20 for evenly spaced x, and 0x80 for one X array.
    // Any other combination is refused.
    if (flags != 0 && flags != flagAxisLabels && flags != flagXArray) {
        error = QStringLiteral("Unable to interpret type flag: we stop here.");
        qWarning().noquote() << error;
        return view;
    }
    const qint64 n = u32(head + 4);
    if (n == 0) {
        error = QStringLiteral("The file holds no point: nothing imported.");
        qWarning().noquote() << error;
        return view;
    }
    const bool hasXArray = flags == flagXArray;
    // Sizes are qint64, so 4 × n cannot overflow for any 32-bit count.
    const qint64 subheaderAt = headerSize + (hasXArray ? 4 * n : 0);
    const qint64 needed = subheaderAt + subheaderSize + 4 * n;
    if (needed > image.size()) {
        error = QStringLiteral("The file announces %1 points but holds only %2 bytes of the %3 they need: "
                               "nothing imported.")
                    .arg(n)
                    .arg(image.size())
                    .arg(needed);
        qWarning().noquote() << error;
        return view;
    }
    // The data end where the log begins, or with the file: a count that does
    // not match would read y from the X array or from another block.
    const qint64 dataEnd = logOffset > 0 ? logOffset : image.size();
    // For example, a Y-only file of 100 points without a log must be exactly 512 + 32 + 400 = 944
    // bytes long.
    if (needed != dataEnd) {
        error = QStringLiteral("The file announces %1 points, whose data end at byte %2, but its data end at byte %3: "
                               "nothing imported.")
                    .arg(n)
                    .arg(needed)
                    .arg(dataEnd);
        qWarning().noquote() << error;
        return view;
    }

    const char *subheader = head + subheaderAt;
    const qint8 subExponent = qint8(subheader[1]);
    view.header = head;
    view.xArray = hasXArray ? head + headerSize : nullptr;
    view.yData = subheader + subheaderSize;
    // Some writers mark float Y only in the file header and leave the
    // subfile's exponent at 0; read as integers, that spectrum would be noise.
    view.floatY = quint8(subExponent) == floatExponent || (subExponent == 0 && quint8(head[3]) == floatExponent);
    // The subheader's exponent byte is signed, so integer scaling can shrink or grow values.
    view.exponent = subExponent;
    return view;
}

QByteArray SpcFile::header() const
{
    return headerUsable ? image.left(headerSize) : QByteArray();
}

QByteArray SpcFile::bytes() const
{
    return image;
}

QByteArray SpcFile::log() const
{
    // The log runs from its offset to the end of the image, its header included.
    return logOffset > 0 ? image.mid(logOffset) : QByteArray();
}

QString SpcFile::memo() const
{
    if (!headerUsable)
        return QString();
    // Reads up to 130 bytes from offset 88, fewer if the image is shorter, and stops at the first
    // 0; a field with no 0 is taken whole.
    const QByteArray field = image.mid(memoOffset, memoField);
    const int end = field.indexOf('\0');
    return QString::fromUtf8(end < 0 ? field : field.left(end));
}

quint8 SpcFile::xType() const
{
    return headerUsable ? quint8(image[28]) : 0;
}

quint8 SpcFile::yType() const
{
    return headerUsable ? quint8(image[29]) : 0;
}

QString SpcFile::errorString() const
{
    return error;
}

quint32 SpcFile::packDate(const QDateTime &time)
{
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    const QTime clock = utc.time();
    // Bits 0–5 hold the minute, 6–10 the hour, 11–15 the day, 16–19 the month and 20 upward the
    // year, all in UTC.
    return quint32(clock.minute()) | quint32(clock.hour()) << 6 | quint32(date.day()) << 11 |
           quint32(date.month()) << 16 | quint32(date.year()) << 20;
}

int SpcFile::chartXUnit(quint8 xType)
{
    // Both 0 and 22 read as unit 1; any byte not listed gives 0.
    switch (xType) {
    case 0:
    case 22:
        return 1;
    case 1:
        return 2;
    case 13:
        return 3;
    default:
        return 0;
    }
}

int SpcFile::chartYUnit(quint8 yType)
{
    switch (yType) {
    case 2:
        return 3;
    case 11:
    case 128:
        return 2;
    case 129:
        return 1;
    default:
        return 0;
    }
}

quint8 SpcFile::writtenXType(int chartXUnit)
{
    // Traced back through chartXUnit: chart unit 0 is written as 3 and read back as 0 by the
    // default, 1 as 0, 2 as 1, and 3 as 13, so each unit survives a round trip.
    switch (chartXUnit) {
    case 1:
        return pixelXType;
    case 2:
        return 1;
    case 3:
        return 13;
    default:
        return 3;
    }
}

quint8 SpcFile::writtenYType(int chartYUnit)
{
    // Likewise 0 → 0 → 0, 1 → 129 → 1, 2 → 128 → 2, and any other unit → 2, which reads back as 3.
    switch (chartYUnit) {
    case 0:
        return 0;
    case 2:
        return 128;
    case 1:
        return 129;
    default:
        return 2;
    }
}

SpcSpectrum readSpcSpectrum(const QByteArray &bytes, const QString &fileName)
{
    SpcSpectrum spectrum;
    // The size is checked before any parsing, so an oversized buffer is refused without being
    // copied into an SpcFile.
    if (bytes.size() > SpcLimits::maxFileBytes) {
        spectrum.error = tooLargeText(bytes.size());
        return spectrum;
    }
    SpcFile file(bytes);
    const SpcSubfile subfile = file.hasHeader() ? file.subfile(0) : SpcSubfile();
    // The file's error is copied even when points follow, where it is empty. A refused subfile has
    // 0 points and returns here with that error.
    spectrum.error = file.errorString();
    if (subfile.count() == 0)
        return spectrum;
    // The point limit is checked before reserving, and it keeps every count within int for the
    // casts below.
    if (subfile.count() > SpcLimits::maxPoints) {
        spectrum.error = SpcTexts::tr("The file holds %1 points; at most %2 can be opened.")
                             .arg(subfile.count())
                             .arg(SpcLimits::maxPoints);
        return spectrum;
    }
    spectrum.x.reserve(int(subfile.count()));
    spectrum.y.reserve(int(subfile.count()));
    // A point that is not a finite number is left out and counted, as the
    // text files' reader does.
    for (quint32 i = 0; i < subfile.count(); ++i) {
        const double x = subfile.x(i);
        const double y = subfile.y(i);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            ++spectrum.skippedPoints;
            continue;
        }
        spectrum.x << x;
        spectrum.y << y;
    }
    if (spectrum.x.isEmpty()) {
        spectrum.error = SpcTexts::tr("The file holds no point with finite numbers: nothing imported.");
        return spectrum;
    }
    spectrum.xUnit = SpcFile::chartXUnit(file.xType());
    spectrum.yUnit = SpcFile::chartYUnit(file.yType());
    spectrum.name = file.memo();
    // Settings are taken only from a memo this program wrote. Such a memo is a header, not a name,
    // so the file's name replaces it, as it replaces an empty memo.
    if (writtenHere(spectrum.name))
        spectrum.statedInFile = memoStatements(spectrum.name, file.log());
    if (spectrum.name.isEmpty() || writtenHere(spectrum.name))
        spectrum.name = QFileInfo(fileName).fileName();
    return spectrum;
}

SpcSpectrum readSpcSpectrumFile(const QString &path)
{
    SpcSpectrum spectrum;
    QFile file(path);
    if (const ReadableFile::Refusal refused = ReadableFile::open(file)) {
        spectrum.error = refused.notAFile ? SpcTexts::tr("The file cannot be opened: %1").arg(refused.why)
                                          : SpcTexts::tr("An error occured while opening file. Please try again");
        return spectrum;
    }
    // Refused before anything is read.
    if (file.size() > SpcLimits::maxFileBytes) {
        spectrum.error = tooLargeText(file.size());
        return spectrum;
    }
    const QByteArray bytes = file.readAll();
    // A read error after a successful open gives the generic message rather than a partial
    // spectrum.
    if (file.error() != QFileDevice::NoError) {
        spectrum.error = SpcTexts::tr("An error occured while opening file. Please try again");
        return spectrum;
    }
    return readSpcSpectrum(bytes, path);
}

QString spcSkippedText(const SpcSpectrum &spectrum)
{
    if (spectrum.skippedPoints == 0)
        return QString();
    return SpcTexts::tr("Points skipped because they are not finite numbers: %1").arg(spectrum.skippedPoints);
}

QByteArray spcSpectrumFile(const QVector<double> &x, const QVector<double> &y, quint8 xType, quint8 yType,
                           const QDateTime &written, const QString &memo)
{
    QVector<float> xs;
    QVector<float> ys;
    // Only as many pairs as the shorter vector holds are kept, each narrowed to single precision.
    for (int i = 0; i < x.size() && i < y.size(); ++i) {
        xs << float(x[i]);
        ys << float(y[i]);
    }
    return SpcFile(xs, ys, xType, yType, written, memo).bytes();
}
