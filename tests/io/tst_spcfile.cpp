/*
 * Tests the SPC writer and reader: the byte layout a written file takes, how a memo is split
 * between the 128-byte field and the log text, and that values, names and unit codes read back. It
 * also covers how readSpcSpectrum reads or refuses files. initTestCase runs a Python generator
 * once to fill a temporary folder with variant files and a manifest.json of their expected
 * results. variants_data makes one row per manifest key, so it relies on initTestCase having run
 * first. Files of other programs come from a shared data folder and are checked against expected
 * CSV values, with header fields read through little-endian helpers at fixed offsets.
 */
#include "FuzzyCompare.h"
#include "IoTestSupport.h"
#include "RequiredInput.h"
#include "SpcFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{

// Reads the little-endian 32-bit word at offset; the caller keeps offset + 4 within bytes.
quint32 u32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

float f32At(const QByteArray &bytes, int offset)
{
    // Copies the bits into a float instead of converting the integer's value, so the float stored
    // at the offset comes back unchanged.
    const quint32 bits = u32At(bytes, offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double f64At(const QByteArray &bytes, int offset)
{
    // Same bit copy for the 64-bit doubles that hold the header's x range at offsets 8 and 16.
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData() + offset);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Every value within 1e-5 of the expected one, relative to it (the files
// and the reader keep single precision); empty when all match.
QString relativeMismatch(const QVector<double> &actual, const QVector<double> &expected)
{
    // Different lengths are reported first, so the loop never indexes past either vector.
    if (actual.size() != expected.size())
        return QStringLiteral("got %1 values, expected %2").arg(actual.size()).arg(expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        // The tolerance scales with the expected value: for 400 a gap of up to 0.004 passes, while
        // an expected 0 accepts only an exact 0.
        if (std::abs(actual[i] - expected[i]) > 1e-5 * std::abs(expected[i]))
            return QStringLiteral("[%1]: got %2, expected %3")
                .arg(i)
                .arg(actual[i], 0, 'g', 10)
                .arg(expected[i], 0, 'g', 10);
    }
    return QString();
}

// Evenly stepped values, e.g. floats(3, 400, 1) gives 400, 401, 402; n of 0 gives an empty vector.
QVector<float> floats(int n, float first, float step)
{
    QVector<float> values;
    for (int i = 0; i < n; ++i)
        values << first + step * i;
    return values;
}

// One fixed UTC moment for every writer, so the packed date word at offset 32 is known in advance.
const QDateTime writtenAt(QDate(2026, 3, 5), QTime(14, 7, 9), Qt::UTC);

} // namespace

class TstSpcFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void layoutOf1024Points();
    void memo_data();
    void memo();
    void writtenReadsBack();
    void aGoodReadPrintsNothing();
    void spectrumName_data();
    void spectrumName();
    void unitCodes_data();
    void unitCodes();
    void indexesOutOfRange();
    void variants_data();
    void variants();
    void limits();
    void filesOfOtherPrograms_data();
    void filesOfOtherPrograms();

private:
    std::unique_ptr<QTemporaryDir> variantDir;
    // Maps each variant file name to its expected outcome: a refusal text, or x, y, units and a
    // skipped count.
    QJsonObject manifest;
};

void TstSpcFile::initTestCase()
{
    variantDir = std::make_unique<QTemporaryDir>();
    QProcess generator;
    // The temporary folder is the script's one argument; the interpreter and script paths come
    // from build definitions.
    generator.start(QStringLiteral(VN_PYTHON3), {QStringLiteral(VN_SPC_VARIANTS_SCRIPT), variantDir->path()});
    QVERIFY2(generator.waitForFinished(30000), "the SPC variant generator did not finish");
    // A crash or non-zero exit fails the setup, with the script's error output as the message.
    QVERIFY2(generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0,
             generator.readAllStandardError().constData());
    manifest = QJsonDocument::fromJson(readAll(variantDir->filePath(QStringLiteral("manifest.json")))).object();
    // An empty manifest would leave variants without rows and pass silently.
    QVERIFY(!manifest.isEmpty());
}

void TstSpcFile::layoutOf1024Points()
{
    const int n = 1024;
    const QVector<float> x = floats(n, 400, 0.5f);
    const QVector<float> y = floats(n, 10, 2);
    const QByteArray image = SpcFile(x, y, 3, 129, writtenAt, QStringLiteral("memo")).bytes();

    // 8800 = 512 header + 4 x 1024 x floats + 32 subheader + 4 x 1024 y floats + 64 log block.
    QCOMPARE(image.size(), 8800);
    // Byte 1 is the version 0x4B the reader accepts; byte 0 is the flag byte the limits test
    // clears to get a Y-only file.
    QCOMPARE(image.left(4), QByteArray::fromHex("804b0080"));
    QCOMPARE(u32At(image, 4), quint32(n));
    QCOMPARE(f64At(image, 8), 400.0);
    // The last x is 400 + 0.5 x 1023 = 911.5.
    QCOMPARE(f64At(image, 16), 400.0 + 0.5 * 1023);
    QCOMPARE(u32At(image, 24), 1u);
    // The x and y type arguments land as single bytes: 3 at offset 28 and 129 (0x81) at 29.
    QCOMPARE(image.mid(28, 4), QByteArray::fromHex("03810000"));
    // Minute in bits 0-5, hour from bit 6, day from bit 11, month from bit 16, year from bit 20;
    // seconds are not stored.
    QCOMPARE(u32At(image, 32), quint32(7 | 14 << 6 | 5 << 11 | 3 << 16 | 2026 << 20));
    QCOMPARE(image.mid(36, 52), QByteArray(52, '\0'));
    // The memo field runs 128 bytes from 88; its newline and a 0 follow at 216 and 217.
    QCOMPARE(image.mid(216, 2), QByteArray::fromHex("0a00"));
    QCOMPARE(image.mid(218, 30), QByteArray(30, '\0'));
    // The log block starts right after the y values: 512 + 4096 + 32 + 4096 = 8736.
    QCOMPARE(u32At(image, 248), 8736u);
    QCOMPARE(image.mid(252, 260), QByteArray(260, '\0'));
    QCOMPARE(f32At(image, 512), 400.0f);
    QCOMPARE(f32At(image, 512 + 4 * 1023), x.last());
    // Subheader: float exponent and the point count, all else 0.
    const int sub = 512 + 4 * n;
    QCOMPARE(image.mid(sub, 4), QByteArray::fromHex("00800000"));
    QCOMPARE(image.mid(sub + 4, 12), QByteArray(12, '\0'));
    QCOMPARE(u32At(image, sub + 16), quint32(n));
    QCOMPARE(image.mid(sub + 20, 12), QByteArray(12, '\0'));
    QCOMPARE(f32At(image, sub + 32), 10.0f);
    QCOMPARE(f32At(image, sub + 32 + 4 * 1023), y.last());
    // Log block: sizes and text offset, no text.
    QCOMPARE(image.mid(8736, 12), QByteArray::fromHex("400000000000000040000000"));
    QCOMPARE(image.mid(8748), QByteArray(52, '\0'));
}

// The memo field holds whole lines only; a memo that does not fit is
// written whole to the log text too.
void TstSpcFile::memo_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("logText"); // after the log's 64 bytes; empty: none
    // Pads text with zeros to the field's 128 bytes and adds the newline stored after it; text
    // must be at most 128 bytes.
    const auto padded = [](const QByteArray &text) { return text + QByteArray(128 - text.size(), '\0') + "\n"; };
    QTest::newRow("short") << QStringLiteral("Gain,1\n") << padded("Gain,1\n") << QByteArray();
    // 127 bytes leave room for the terminating 0 inside the field, so nothing goes to the log.
    QTest::newRow("127 bytes and its 0") << QString(127, 'a') << padded(QByteArray(127, 'a')) << QByteArray();
    QTest::newRow("utf-8") << QStringLiteral("\u00B5s") << padded("\xc2\xb5s") << QByteArray();
    const QString statements = QStringLiteral("Excitation mode,Halogen\nExposure (ms),100\nGain,1\n"
                                              "Capture mode,cyclic 10 shots 100ms rest, stopped after 3 shots\n"
                                              "Preheat,Not required\n");
    // The first four lines take 24 + 18 + 7 + 63 = 112 bytes; the Preheat line would bring them to
    // 133, past 127, so it is left out, and the log holds every line with CRLF endings and a final
    // 0.
    QTest::newRow("statements past 127 bytes: the lines that fit")
        << statements
        << padded("Excitation mode,Halogen\nExposure (ms),100\nGain,1\n"
                  "Capture mode,cyclic 10 shots 100ms rest, stopped after 3 shots\n")
        << QByteArray(statements.toUtf8()).replace("\n", "\r\n") + '\0';
    QTest::newRow("one line longer than the field")
        << QString(200, 'b') << padded(QByteArray()) << QByteArray(200, 'b') + '\0';
    // 126 bytes plus the two-byte character and newline make 129: the character would be split at
    // the field's end, so no line fits and the field stays empty.
    QTest::newRow("a two-byte character across the end of the field")
        << QString(126, 'c') + QStringLiteral("\u00B5\n") << padded(QByteArray())
        << QByteArray(126, 'c') + "\xc2\xb5\r\n" + '\0';
}

void TstSpcFile::memo()
{
    QFETCH(QString, memo);
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, logText);
    const QByteArray image = SpcFile(floats(2, 1, 1), floats(2, 1, 1), 3, 0, writtenAt, memo).bytes();
    // 130 bytes from 88: the padded field, its newline and the 0 after it.
    QCOMPARE(image.mid(88, 130), field + QByteArray(1, '\0'));
    const SpcFile read(image);
    // The memo read back is the field up to its first 0, or all 128 bytes when it has none.
    QCOMPARE(read.memo().toUtf8(), field.left(field.indexOf('\0') < 0 ? 128 : field.indexOf('\0')));
    const QByteArray log = read.log();
    // The first log word is the block size: 64 plus the text, so exactly 64 when the memo fit.
    QCOMPARE(int(u32At(log, 0)), 64 + logText.size());
    QCOMPARE(int(u32At(log, 8)), 64);
    QCOMPARE(log.mid(64), logText);
    // The spectrum still reads whole, its data ending where the log begins.
    QCOMPARE(readSpcSpectrum(image, QStringLiteral("/data/x.spc")).y.size(), 2);
}

void TstSpcFile::writtenReadsBack()
{
    const QVector<float> x{800.5f, 700.25f, 650.125f};
    const QVector<float> y{-1.5f, 3e-7f, 65535.5f};
    // The written image is parsed again through the byte-array constructor.
    SpcFile file(SpcFile(x, y, 13, 2, writtenAt, QStringLiteral("Sample 1")).bytes());
    QCOMPARE(file.parseHeader(), int(SpcFile::HeaderUsable));
    QCOMPARE(file.header().size(), 512);
    QCOMPARE(file.log().left(4), QByteArray::fromHex("40000000"));
    QCOMPARE(file.memo(), QStringLiteral("Sample 1"));
    // X type 13 and y type 2 both map to chart unit 3, as in the unit code table.
    QCOMPARE(SpcFile::chartXUnit(file.xType()), 3);
    QCOMPARE(SpcFile::chartYUnit(file.yType()), 3);
    const SpcSpectrum read = readSpcSpectrum(file.bytes(), QStringLiteral("/data/x.spc"));
    QCOMPARE(read.name, QStringLiteral("Sample 1"));
    QCOMPARE(read.xUnit, 3);
    QCOMPARE(read.yUnit, 3);
    QCOMPARE(read.x, (QVector<double>{800.5, 700.25, 650.125}));
    // The file keeps single precision, so 3e-7 comes back as the nearest float, not the double
    // 3e-7; the other values are exact in float.
    QCOMPARE(read.y, (QVector<double>{-1.5, double(3e-7f), 65535.5}));
    QVERIFY(read.error.isEmpty());
}

// Filled by recordMessage only while it is installed; cleared before each use.
QStringList printed;

// What the logging rules let through to the terminal.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    printed << message;
}

// Reading a file as it should be is not worth a line on the terminal.
void TstSpcFile::aGoodReadPrintsNothing()
{
    const QByteArray bytes = SpcFile(floats(3, 400, 1), floats(3, 1, 1), 1, 2, writtenAt, QStringLiteral("S")).bytes();
    printed.clear();
    // The handler is in place only around the read and is restored before the checks, so their
    // failures print normally.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    const SpcSpectrum read = readSpcSpectrum(bytes, QStringLiteral("/data/s.spc"));
    qInstallMessageHandler(previous);
    QVERIFY(read.error.isEmpty());
    QCOMPARE(printed, QStringList());
}

void TstSpcFile::spectrumName_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("name");
    QTest::newRow("memo of another program") << "Quartz, 10 s"
                                             << "Quartz, 10 s";
    // An empty memo, like the key-value statements this program writes, falls back to the file
    // name with its extension.
    QTest::newRow("empty memo") << ""
                                << "run 7.spc";
    QTest::newRow("written here") << "Excitation mode,Halogen\nGain,1\n"
                                  << "run 7.spc";
}

void TstSpcFile::spectrumName()
{
    QFETCH(QString, memo);
    QFETCH(QString, name);
    const QByteArray bytes = SpcFile(floats(2, 1, 1), floats(2, 1, 1), 3, 0, writtenAt, memo).bytes();
    QCOMPARE(readSpcSpectrum(bytes, QStringLiteral("/data/runs/run 7.spc")).name, name);
}

void TstSpcFile::unitCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("xUnit");
    QTest::addColumn<int>("yUnit");
    // Each row: a type byte and the chart x and y units it maps to; e.g. 13 gives x unit 3, and
    // 255 gives 0 for both.
    QTest::newRow("0") << 0 << 1 << 0;
    QTest::newRow("1") << 1 << 2 << 0;
    QTest::newRow("2") << 2 << 0 << 3;
    QTest::newRow("3") << 3 << 0 << 0;
    QTest::newRow("11") << 11 << 0 << 2;
    QTest::newRow("13") << 13 << 3 << 0;
    QTest::newRow("22") << 22 << 1 << 0;
    QTest::newRow("128") << 128 << 0 << 2;
    QTest::newRow("129") << 129 << 0 << 1;
    QTest::newRow("255") << 255 << 0 << 0;
}

void TstSpcFile::unitCodes()
{
    QFETCH(int, code);
    QFETCH(int, xUnit);
    QFETCH(int, yUnit);
    QCOMPARE(SpcFile::chartXUnit(quint8(code)), xUnit);
    QCOMPARE(SpcFile::chartYUnit(quint8(code)), yUnit);
    // Every x and y mode written reads back as itself: wave numbers are
    // never labelled Raman shift, whatever laser wavelength is set.
    for (int mode = 0; mode < 4; ++mode) {
        QCOMPARE(SpcFile::chartYUnit(SpcFile::writtenYType(mode)), mode);
        QCOMPARE(SpcFile::chartXUnit(SpcFile::writtenXType(mode)), mode);
    }
    // Modes 0, 2 and 3 are written as x types 3, 1 and 13, which chartXUnit maps back to 0, 2 and
    // 3.
    QCOMPARE(SpcFile::writtenXType(0), quint8(3));
    QCOMPARE(SpcFile::writtenXType(2), quint8(1));
    QCOMPARE(SpcFile::writtenXType(3), quint8(13));
}

void TstSpcFile::indexesOutOfRange()
{
    SpcFile file(SpcFile(floats(2, 1, 1), floats(2, 5, 1), 3, 0, writtenAt, QString()).bytes());
    // Each ignoreMessage covers one message and is set just before the call that prints it; a
    // registered message that never comes fails the test.
    QTest::ignoreMessage(QtWarningMsg, "Single Y or XY type: no other index than 0. First subfile sent by default.");
    // Index 3 on a single-Y file falls back to the first subfile instead of failing.
    const SpcSubfile subfile = file.subfile(3);
    QCOMPARE(subfile.count(), 2u);
    QTest::ignoreMessage(QtWarningMsg, "Index out of range.");
    // Point index 2 on a two-point subfile gives 0.0 with a warning.
    QCOMPARE(subfile.x(2), 0.0);
    QTest::ignoreMessage(QtWarningMsg, "Index out of range.");
    QCOMPARE(subfile.y(7), 0.0);
    QCOMPARE(SpcSubfile().count(), 0u);
}

void TstSpcFile::variants_data()
{
    QTest::addColumn<QString>("name");
    // One row per manifest key, in QJsonObject's sorted key order.
    for (const QString &name : manifest.keys())
        QTest::newRow(qPrintable(name)) << name;
}

void TstSpcFile::variants()
{
    QFETCH(QString, name);
    const QJsonObject expected = manifest.value(name).toObject();
    const QByteArray bytes = readAll(variantDir->filePath(name));
    QVERIFY(!bytes.isEmpty());
    const SpcSpectrum read = readSpcSpectrum(bytes, name);
    // A refused variant must give no points and an error containing the manifest's refusal text.
    if (expected.contains(QStringLiteral("refused"))) {
        QVERIFY2(read.x.isEmpty(), "a refused file gave points");
        QVERIFY2(read.error.contains(expected.value(QStringLiteral("refused")).toString()), qPrintable(read.error));
        return;
    }
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QVector<double> x, y;
    for (const QJsonValue v : expected.value(QStringLiteral("x")).toArray())
        x << v.toDouble();
    for (const QJsonValue v : expected.value(QStringLiteral("y")).toArray())
        y << v.toDouble();
    // X uses the fuzzy helper; y uses the relative 1e-5 tolerance, scaled to each value.
    FUZZY_COMPARE_ARRAYS(read.x, x);
    const QString yMismatch = relativeMismatch(read.y, y);
    QVERIFY2(yMismatch.isEmpty(), qPrintable(yMismatch));
    QCOMPARE(read.xUnit, expected.value(QStringLiteral("xUnit")).toInt());
    QCOMPARE(read.yUnit, expected.value(QStringLiteral("yUnit")).toInt());
    QCOMPARE(read.skippedPoints, expected.value(QStringLiteral("skipped")).toInt());
}

// Beyond a limit the file is refused whole, before any point is read.
void TstSpcFile::limits()
{
    // The message gives 100663297, so maxFileBytes is 96 x 1024 x 1024 = 100663296, and one byte
    // more is refused.
    const SpcSpectrum tooLarge = readSpcSpectrum(QByteArray(int(SpcLimits::maxFileBytes) + 1, '\0'), "big.spc");
    QVERIFY(tooLarge.x.isEmpty());
    QCOMPARE(tooLarge.error, QStringLiteral("The file holds 100663297 bytes; at most 96 MiB can be opened."));

    // Y only, evenly spaced: one point more than the limit, in a file of the right size.
    const quint32 n = SpcLimits::maxPoints + 1;
    // Keeps only the 512-byte header of a valid one-point file, to edit it in place.
    QByteArray image = SpcFile(floats(1, 1, 1), floats(1, 1, 1), 3, 0, writtenAt, QString()).bytes().left(512);
    // Clearing the flag byte drops the x array, so the file holds y values alone.
    image[0] = 0;
    qToLittleEndian<quint32>(n, image.data() + 4);
    // Log offset 0: no log block follows the data.
    qToLittleEndian<quint32>(0, image.data() + 248);
    // The subheader plus 4n bytes of y make 512 + 32 + 40000004 = 40000548 bytes, under the byte
    // limit, so only the point count can refuse the file.
    image += QByteArray(32 + 4 * int(n), '\0');
    // Byte 1 of the subheader gets the same 0x80 the writer puts there for float y values.
    image[512 + 1] = char(0x80);
    const SpcSpectrum tooMany = readSpcSpectrum(image, "many.spc");
    QVERIFY(tooMany.x.isEmpty());
    QCOMPARE(tooMany.error, QStringLiteral("The file holds 10000001 points; at most 10000000 can be opened."));
}

void TstSpcFile::filesOfOtherPrograms_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("RAMAN.SPC") << "RAMAN.SPC" << QString();
    QTest::newRow("Ft-ir.spc") << "Ft-ir.spc" << QString();
    QTest::newRow("s_xy.spc") << "s_xy.spc" << QString();
    QTest::newRow("CAthickyellow_try4_18.spc") << "CAthickyellow_try4_18.spc" << QString();
    QTest::newRow("test_input.spc") << "test_input.spc" << QString();
    QTest::newRow("m_xyxy.spc") << "m_xyxy.spc"
                                << "Unable to interpret type flag";
    QTest::newRow("DOERNER.spc") << "DOERNER.spc"
                                 << "Old SPC format";
    QTest::newRow("nir.spc") << "nir.spc"
                             << "Unable to interpret type flag";
}

void TstSpcFile::filesOfOtherPrograms()
{
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    const QDir folder(QStringLiteral(VN_SHARED_DATA_DIR "/spc"));
    VN_REQUIRE_INPUT(folder.exists(), "the shared data folder with the SPC files of other programs is absent");
    const SpcSpectrum read = readSpcSpectrum(readAll(folder.filePath(name)), name);
    if (!refusal.isEmpty()) {
        QVERIFY(read.x.isEmpty());
        QVERIFY2(read.error.contains(refusal), qPrintable(read.error));
        return;
    }
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QVector<double> x, y;
    // The expected CSV's first line is a title and is skipped; only lines of exactly two fields
    // count, which drops the empty last line.
    const QList<QByteArray> lines = readAll(folder.filePath(name + ".expected.csv")).split('\n');
    for (const QByteArray &line : lines.mid(1)) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() == 2) {
            x << fields[0].toDouble();
            y << fields[1].toDouble();
        }
    }
    // Ensures the expected file gave values, so the checks below compare something.
    QVERIFY(!x.isEmpty());
    const QString xMismatch = relativeMismatch(read.x, x);
    QVERIFY2(xMismatch.isEmpty(), qPrintable(xMismatch));
    const QString yMismatch = relativeMismatch(read.y, y);
    QVERIFY2(yMismatch.isEmpty(), qPrintable(yMismatch));
}

// No application object is created for these slots.
QTEST_APPLESS_MAIN(TstSpcFile)
#include "tst_spcfile.moc"
