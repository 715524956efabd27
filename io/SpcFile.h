#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVector>

#include <cstdint>

// The single-spectrum subset of the SPC file format (new layout, version
// byte 0x4B, little-endian): Y-only files with evenly spaced x and XY files
// with an X array, integer or float Y.

class SpcFile;

// A read view on the first subfile of an SpcFile; it owns nothing and must
// not outlive its file. A view refused by SpcFile::subfile has 0 points.
class SpcSubfile
{
public:
    SpcSubfile() = default;

    quint32 count() const;
    // An index at or past count() is logged and gives 0.
    double x(quint32 index) const;
    double y(quint32 index) const;

private:
    friend class SpcFile;
    const char *header = nullptr; // 512 bytes
    const char *xArray = nullptr; // count() floats, or null for evenly spaced x
    const char *yData = nullptr;  // count() values after the 32-byte subheader
    bool floatY = false;
    int exponent = 0; // integer Y: 2^exponent * v / 2^32
};

class SpcFile
{
public:
    enum HeaderResult : int {
        HeaderUsable = 0,
        NoHeader = 2,      // 512 bytes or less
        LogBeyondFile = 3, // the header stays usable
        UnsupportedVersion = 4,
    };

    // Builds the image of a one-subfile XY file. The memo field holds the
    // memo's leading lines that fit whole in its 128 bytes (ended by a 0); a
    // memo longer than that is written whole to the log text as well.
    SpcFile(const QVector<float> &x, const QVector<float> &y, quint8 xType, quint8 yType, const QDateTime &written,
            const QString &memo);
    // Copies the bytes and runs parseHeader.
    explicit SpcFile(const QByteArray &bytes);

    int parseHeader();
    // A usable header was found (HeaderUsable or LogBeyondFile).
    bool hasHeader() const;
    // The view of the first subfile; an index other than 0 is logged and
    // gives the first. Empty (0 points) when the flags are not those of a
    // single spectrum or the points it announces do not end where its data
    // end (at the log block, or else at the end of the file).
    SpcSubfile subfile(int index);

    QByteArray header() const;
    QByteArray bytes() const;
    // The log block, empty when the file has none.
    QByteArray log() const;
    // Memo text (fcmnt up to its first 0 byte), UTF-8.
    QString memo() const;
    quint8 xType() const;
    quint8 yType() const;
    // Why the file or its subfile was refused; empty when nothing was.
    QString errorString() const;

    // fdate of a time: minute, hour, day, month and year packed in 32 bits (UTC).
    static quint32 packDate(const QDateTime &time);
    // Chart unit codes of the SPC unit bytes.
    static int chartXUnit(quint8 xType);
    static int chartYUnit(quint8 yType);
    // The unit bytes of the x and y written, in the chart's unit codes:
    // chartXUnit's and chartYUnit's inverses, so a file reads back in the
    // unit it was written in (wave numbers are never taken for a Raman shift).
    static quint8 writtenXType(int chartXUnit);
    // Pixel indices: arbitrary x, read back as pixels.
    static constexpr quint8 pixelXType = 0;
    static quint8 writtenYType(int chartYUnit);

private:
    QByteArray image;
    int logOffset = -1;
    bool headerUsable = false;
    QString error;
};

// What an SPC file may make the program hold: a larger one is refused whole.
// The file limit leaves room for an XY file of the most points.
namespace SpcLimits
{
constexpr qint64 maxFileBytes = 96 * 1024 * 1024;
constexpr quint32 maxPoints = 10000000;
} // namespace SpcLimits

// One spectrum read from the bytes of an SPC file, in the chart's units.
struct SpcSpectrum {
    QVector<double> x;
    QVector<double> y;
    int xUnit = 0;
    int yUnit = 0;
    QString name;          // the memo; the file's name when the memo is empty or was written by this program
    QString error;         // why nothing was read; empty when x and y hold the points
    int skippedPoints = 0; // points whose x or y is not a finite number, left out
    // What a memo written here stated (exposure, gain, processing ...), by
    // header key; empty for a file of another program.
    QMap<QString, QString> statedInFile;
};

// Header, first subfile and every finite point; fileName (any directory
// dropped) names a spectrum whose memo does not. Refused: a file beyond the
// limits, one whose point count does not match its size, one without a
// finite point.
SpcSpectrum readSpcSpectrum(const QByteArray &bytes, const QString &fileName);
// The same from the file at path; a file beyond the size limit is not read.
SpcSpectrum readSpcSpectrumFile(const QString &path);
// The popup text of the points left out; empty when none was.
QString spcSkippedText(const SpcSpectrum &spectrum);

// The image of a one-spectrum file from the chart's doubles, in single precision.
QByteArray spcSpectrumFile(const QVector<double> &x, const QVector<double> &y, quint8 xType, quint8 yType,
                           const QDateTime &written, const QString &memo);
