/*
 * Checks the AnswerParsers functions that read the board's text answers, either into returned
 * values or into fields of an OrlaParams. Each parser has a data table of lines and expected
 * outcomes. Where a parser writes into OrlaParams, the test slot first presets marker values, so a
 * row can show which fields a line overwrote and which it left as they were. Helpers build RALL
 * dumps and padded lines, and fixedBufferOutcome folds four small parsers into one text so a
 * single table covers them. Rows that expect a debug message declare it with ignoreMessage, which
 * relies on initTestCase turning the trace category on.
 */
#include "AnswerParsers.h"

#include <QRegularExpression>
#include <QLoggingCategory>
#include <QtTest>

#include <clocale>

using namespace AnswerParsers;

namespace
{

// A RALL dump of n lines with the lines the handshake reads set; the other
// lines hold what the board sends there, which nobody reads.
QList<QByteArray> rallDump(int n, const QByteArray &startRow, const QByteArray &serial, const QList<QByteArray> &points)
{
    // Every filler line is FFFF followed by its index. The start row sits 18 lines from the end,
    // the serial 5 from the end and the four points in the last four lines, so for 20 lines they
    // fill indexes 2, 15 and 16 to 19. An n below 18 would index outside the list, and
    // points.value gives an empty line for a missing point.
    QList<QByteArray> lines;
    for (int i = 0; i < n; ++i)
        lines << QByteArray("FFFF") + QByteArray::number(i);
    lines[n - 18] = startRow;
    lines[n - 5] = serial;
    for (int i = 0; i < 4; ++i)
        lines[n - 4 + i] = points.value(i);
    return lines;
}

// Each point is four hex digits of wavelength followed by four of pixel: 019002C1 gives wavelength
// 0x0190 = 400 and pixel 0x02C1 = 705, the first pair expected below.
const QList<QByteArray> fourPoints = {"019002C1", "01F40226", "025802A4", "02BC0330"};

// Pixel, wavelength pairs of the four points above.
const QList<uint> fourPointsExpected = {705, 400, 550, 500, 676, 600, 816, 700};

// A complete 44-character GINF record: firmware 118, module 5, exposure 100 ms,
// gain 2.00, 2048 x 64 binned of 1024 lines, IMX334, line step 4, 10-bit ADC,
// 16-bit samples, full range, 14 apparent bits.
const QByteArray fullGinf = "7605000000" "0064" "00C8" "0800" "0040" "0400" "02" "00" "04" "0A" "10" "01" "0E";

// QString::number prints whole values without a fraction, so readings 1, 2, 3 and 4095 come out as
// 1,2,3,4095.
QString listText(const QVector<double> &values)
{
    QStringList parts;
    for (double v : values)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

// The outcome of one fixed-buffer answer as text, "-" when it did not parse.
QString fixedBufferOutcome(const QByteArray &line)
{
    // The prefix picks the parser; every other line goes to parseGbtp, so the GBTP rows need no
    // prefix check of their own.
    if (line.startsWith("GBLV")) {
        const std::optional<int> v = parseGblv(line);
        return v ? QString::number(*v) : QStringLiteral("-");
    }
    if (line.startsWith("GADE")) {
        // deviceDark starts true so that a "no dark" outcome proves parseGade wrote false; when
        // the parse fails, the flag is not read at all.
        OrlaParams p;
        p.deviceDark = true;
        if (!parseGade(line, p))
            return QStringLiteral("-");
        return p.deviceDark ? QStringLiteral("dark") : QStringLiteral("no dark");
    }
    if (line.startsWith("UV8R")) {
        const std::optional<QVector<double>> v = parseUv8r(line);
        return v ? listText(*v) : QStringLiteral("-");
    }
    const std::optional<float> v = parseGbtp(line);
    return v ? QString::number(double(*v)) : QStringLiteral("-");
}

QByteArray padded(const QByteArray &line, int length)
{
    // Appends blanks up to the given length; the rows use it to show that 31 bytes still parse and
    // 32 do not.
    return line + QByteArray(length - line.size(), ' ');
}

} // namespace

class TstAnswerParsers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // These checks read the board link's trace lines, off by default.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("veltranova.device.debug=true")); }
    void rall_data();
    void rall();
    void ginf_data();
    void ginf();
    void gadv_data();
    void gadv();
    void gadvIgnoresProcessLocale();
    void moduleTypeForSpectrometer_data();
    void moduleTypeForSpectrometer();
    void gswc_data();
    void gswc();
    void gsoc_data();
    void gsoc();
    void fixedBufferAnswers_data();
    void fixedBufferAnswers();
    void physio_data();
    void physio();
    void overload_data();
    void overload();
};

// parseRall accepts only 19 or 20 lines. The start row reads as hex in either case, so 0010 gives
// 16 and 00ff gives 255. The serial stops at the first blank, at 32 characters, and before the
// first non-ASCII byte.
void TstAnswerParsers::rall_data()
{
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<uint>>("points");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("startRow");

    QTest::newRow("20 lines") << rallDump(20, "0010", "ABC123 rest of line", fourPoints) << true
                              << fourPointsExpected << "ABC123" << 16;
    QTest::newRow("19 lines") << rallDump(19, "00ff", "ABC123", fourPoints) << true << fourPointsExpected
                              << "ABC123" << 255;
    QTest::newRow("18 lines") << rallDump(18, "0010", "ABC123", fourPoints) << false << QList<uint>() << QString() << -1;
    QTest::newRow("21 lines") << rallDump(21, "0010", "ABC123", fourPoints) << false << QList<uint>() << QString() << -1;
    QTest::newRow("serial cut at 32") << rallDump(20, "0010", QByteArray(40, 'S'), fourPoints) << true
                                      << fourPointsExpected << QString(32, QLatin1Char('S')) << 16;
    QTest::newRow("serial cut at a non-ASCII byte") << rallDump(20, "0010", "AB\xE9" "12", fourPoints) << true
                                                    << fourPointsExpected << "AB" << 16;
    // A point field that does not convert reads 0 while the dump stays valid. 01F4zz26 keeps
    // wavelength 500 with pixel 0, the short 0258 keeps 600 with pixel 0, and 02bc0330 shows that
    // lower-case hex reads as 700 and 816. The start row 00G1 gives none.
    QTest::newRow("unparsable fields") << rallDump(20, "00G1", "X", {"019002C1", "01F4zz26", "0258", "02bc0330"}) << true
                                       << QList<uint>{705, 400, 0, 500, 0, 600, 816, 700} << "X" << -1;
}

void TstAnswerParsers::rall()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(bool, valid);
    QFETCH(QList<uint>, points);
    QFETCH(QString, serial);
    QFETCH(int, startRow);

    const std::optional<RallDump> dump = parseRall(lines);
    QCOMPARE(dump.has_value(), valid);
    if (!dump)
        return;
    QList<uint> read;
    for (const CalibrationPoint &p : dump->calibrationPoints)
        read << p.pixel << p.wavelength;
    QCOMPARE(read, points);
    QCOMPARE(dump->serialNumber, serial);
    // A start row that does not parse leaves the optional empty, shown here as -1.
    QCOMPARE(dump->sensorStartRow.has_value() ? int(*dump->sensorStartRow) : -1, startRow);
}

// The record is read in prefixes. Fewer than 18 characters are rejected; 18 give firmware, module,
// exposure and gain; 30 add width and the two line counts; the remaining fields need more.
void TstAnswerParsers::ginf_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("exposure");
    QTest::addColumn<float>("gain");
    // Fields of OrlaParams after applyGinf, in this order: firmware, module type,
    // width, binned lines, sensor lines, sensor type, line step, ADC bits,
    // sample bits, full range, apparent bits, full scale.
    QTest::addColumn<QList<uint>>("params");

    // The values a default OrlaParams holds in the geometry fields; rows that stop short of those
    // fields expect them unchanged after applyGinf.
    const QList<uint> untouchedGeometry = {1280, 100, 1000, 0, 0, 12, 12, 0, 12, 1024};
    QTest::newRow("17 characters") << fullGinf.left(17) << false << 0u << 0.0f << QList<uint>();
    QTest::newRow("18 characters") << fullGinf.left(18) << true << 100u << 2.0f
                                   << (QList<uint>{118, 5} + untouchedGeometry);
    QTest::newRow("30 characters") << fullGinf.left(30) << true << 100u << 2.0f
                                   << QList<uint>{118, 5, 2048, 64, 1024, 0, 0, 12, 12, 0, 12, 1024};
    // 41 characters take sensor type and line step but leave ADC bits, sample bits, full range,
    // apparent bits and full scale at their defaults, which only the full 44 characters change.
    QTest::newRow("41 characters") << fullGinf.left(41) << true << 100u << 2.0f
                                   << QList<uint>{118, 5, 2048, 64, 1024, 2, 4, 12, 12, 0, 12, 1024};
    QTest::newRow("44 characters") << fullGinf << true << 100u << 2.0f
                                   << QList<uint>{118, 5, 2048, 64, 1024, 2, 4, 10, 16, 1, 14, 64 * 1023};
    QTest::newRow("lower-case hex") << fullGinf.toLower() << true << 100u << 2.0f
                                    << QList<uint>{118, 5, 2048, 64, 1024, 2, 4, 10, 16, 1, 14, 64 * 1023};
    // A firmware field of 0, or one that is not hex, rejects the whole record.
    QTest::newRow("firmware 0") << "00" + fullGinf.mid(2) << false << 0u << 0.0f << QList<uint>();
    QTest::newRow("firmware not hex") << "Z1" + fullGinf.mid(2) << false << 0u << 0.0f << QList<uint>();
    // A gain field that does not convert reads 0.0, and the record is still valid.
    QTest::newRow("unparsable gain reads 0") << fullGinf.left(14) + "00x8" << true << 100u << 0.0f
                                             << (QList<uint>{118, 5} + untouchedGeometry);
}

void TstAnswerParsers::ginf()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, valid);
    QFETCH(uint, exposure);
    QFETCH(float, gain);
    QFETCH(QList<uint>, params);

    const std::optional<GinfRecord> record = parseGinf(value);
    QCOMPARE(record.has_value(), valid);
    if (!record)
        return;
    QCOMPARE(record->integrationTimeMs, exposure);
    QCOMPARE(record->gain, gain);

    // A fresh OrlaParams, so every field the record does not reach keeps its default, as the table
    // expects.
    OrlaParams p;
    applyGinf(*record, p);
    const QList<uint> applied = {uint(p.firmwareVersion), uint(p.moduleType), p.imageWidth, p.binnedLines,
                                 p.sensorLines, uint(p.sensorType), p.lineStep, p.adcBitDepth, p.sampleBitDepth,
                                 uint(p.fullRange), p.apparentBitDepth, p.fullScale};
    QCOMPARE(applied, params);
    // Exposure and gain are the handshake's choice, never written here.
    QCOMPARE(p.integrationTime, OrlaParams().integrationTime);
    QCOMPARE(p.gain, OrlaParams().gain);
}

// The first field is the revision. Revision 1 reads type, method, start, stop and point count but
// no laser. Revision 2 adds an integer laser and revision 3 a real one, exponent and a trailing CR
// included. Revision 4 is returned but changes nothing and logs that it is not supported.
void TstAnswerParsers::gadv_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("revision"); // -1: none
    // type, method, start, stop, point count after parsing
    QTest::addColumn<QList<uint>>("fields");
    QTest::addColumn<float>("laser");

    const QList<uint> before = {7, 1, 1, 2, 3};
    QTest::newRow("revision 1") << QByteArray("GADV 1 0 0 350 1000 2048") << 1 << QList<uint>{0, 0, 350, 1000, 2048}
                                << 532.0f;
    QTest::newRow("revision 2, integer laser") << QByteArray("GADV 2 3 1 800 1000 1024 785") << 2
                                               << QList<uint>{3, 1, 800, 1000, 1024} << 785.0f;
    QTest::newRow("revision 3, real laser") << QByteArray("GADV 3 3 1 800 1000 1024 785.5") << 3
                                            << QList<uint>{3, 1, 800, 1000, 1024} << 785.5f;
    QTest::newRow("revision 3, exponent") << QByteArray("GADV 3 3 1 800 1000 1024 7.8525e2") << 3
                                          << QList<uint>{3, 1, 800, 1000, 1024} << 785.25f;
    QTest::newRow("CR left by the LF separator") << QByteArray("GADV 3 3 1 800 1000 1024 785.5\r") << 3
                                                 << QList<uint>{3, 1, 800, 1000, 1024} << 785.5f;
    QTest::newRow("revision 4 not supported") << QByteArray("GADV 4 3 1 800 1000 1024 785.5") << 4 << before
                                              << 532.0f;
    // Fields are stored one by one as they convert: type 3 and method 1 are kept, and the x stops
    // the parse, leaving start, stop and point count at their presets.
    QTest::newRow("fields stored as they convert") << QByteArray("GADV 1 3 1 x") << 1
                                                   << QList<uint>{3, 1, 1, 2, 3} << 532.0f;
    QTest::newRow("revision 2 without laser") << QByteArray("GADV 2 3 1 800 1000 1024") << 2
                                              << QList<uint>{3, 1, 800, 1000, 1024} << 532.0f;
    QTest::newRow("no revision") << QByteArray("GADV") << -1 << before << 532.0f;
}

void TstAnswerParsers::gadv()
{
    QFETCH(QByteArray, line);
    QFETCH(int, revision);
    QFETCH(QList<uint>, fields);
    QFETCH(float, laser);

    // Marker values, so each row shows which fields the parse wrote.
    OrlaParams p;
    p.spectrometerType = 7;
    p.calibrationMethod = 1;
    p.startWavelength = 1;
    p.stopWavelength = 2;
    p.pointCount = 3;
    p.laserWavelength = 532.0f;
    // ignoreMessage makes the message expected, so a revision 4 row also fails if the parser does
    // not log it.
    if (revision == 4)
        QTest::ignoreMessage(QtDebugMsg, "ADVPARAM Rev 4 not supported");

    const std::optional<unsigned> parsed = parseGadv(line, p);
    QCOMPARE(parsed ? int(*parsed) : -1, revision);
    const QList<uint> after = {uint(p.spectrometerType), uint(p.calibrationMethod), p.startWavelength,
                               p.stopWavelength, p.pointCount};
    QCOMPARE(after, fields);
    QCOMPARE(p.laserWavelength, laser);
}

void TstAnswerParsers::gadvIgnoresProcessLocale()
{
    // A decimal comma locale must not change how the board's numbers read.
    const QByteArray previous = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale gives null when the German locale is not installed. The test then still runs with
    // only Qt's default locale changed, and says so at the end.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    OrlaParams p;
    parseGadv("GADV 3 3 1 800 1000 1024 785.5", p);
    // Both locales are restored before the comparison, because a failing QCOMPARE returns from the
    // slot at once and would leave the German locale in place for the tests that follow.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, previous.constData());
    QCOMPARE(p.laserWavelength, 785.5f);
    if (!german)
        qInfo("de_DE.UTF-8 is not installed; only the Qt default locale was German");
}

void TstAnswerParsers::moduleTypeForSpectrometer_data()
{
    QTest::addColumn<int>("spectrometerType");
    QTest::addColumn<int>("moduleType");
    QTest::addColumn<int>("expected");

    // For Raman, module types 0 and 2 become 1 while 5 and 9 are kept; for NIR, 2 is kept.
    QTest::newRow("Raman forces 1") << int(SPECTRO_RAMAN) << 2 << 1;
    QTest::newRow("Raman from 0") << int(SPECTRO_RAMAN) << 0 << 1;
    QTest::newRow("Raman keeps 5") << int(SPECTRO_RAMAN) << 5 << 5;
    QTest::newRow("Raman keeps 9") << int(SPECTRO_RAMAN) << 9 << 9;
    QTest::newRow("NIR keeps 2") << int(SPECTRO_NIR) << 2 << 2;
}

void TstAnswerParsers::moduleTypeForSpectrometer()
{
    QFETCH(int, spectrometerType);
    QFETCH(int, moduleType);
    QFETCH(int, expected);
    QCOMPARE(AnswerParsers::moduleTypeForSpectrometer(spectrometerType, moduleType), expected);
}

void TstAnswerParsers::gswc_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("updated");
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<int>("bands");
    QTest::addColumn<QList<uint>>("cutoffs");
    QTest::addColumn<QList<float>>("red");
    QTest::addColumn<QList<float>>("green");
    QTest::addColumn<QList<float>>("blue");
    QTest::addColumn<bool>("enabled");

    // Revision 1 is followed by the algorithm, the band count, one cutoff fewer than the bands,
    // then red, green and blue weights per band, and the enable flag; one band therefore has no
    // cutoffs. Revision 2 is refused and leaves every preset.
    QTest::newRow("three bands") << QByteArray("GSWC 1 2 3 100 200 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1") << true
                                 << 2 << 3 << QList<uint>{100, 200} << QList<float>{0.1f, 0.2f, 0.3f}
                                 << QList<float>{0.4f, 0.5f, 0.6f} << QList<float>{0.7f, 0.8f, 0.9f} << true;
    QTest::newRow("one band, disabled") << QByteArray("GSWC 1 1 1 0.5 0.6 0.7 0") << true << 1 << 1 << QList<uint>{}
                                        << QList<float>{0.5f} << QList<float>{0.6f} << QList<float>{0.7f} << false;
    QTest::newRow("revision 2 untouched") << QByteArray("GSWC 2 1 1 0.5 0.6 0.7 0") << false << 9 << 4
                                          << QList<uint>{9, 9, 9} << QList<float>{9.0f} << QList<float>{9.0f}
                                          << QList<float>{9.0f} << true;
    // A line cut short fills what it holds and leaves the rest empty; the preset values are
    // replaced, not kept.
    QTest::newRow("cut short in the green weights") << QByteArray("GSWC 1 2 3 100 200 0.1 0.2 0.3 0.4") << true << 2
                                                    << 3 << QList<uint>{100, 200} << QList<float>{0.1f, 0.2f, 0.3f}
                                                    << QList<float>{0.4f} << QList<float>{} << true;
    // A band count of 2000000000 is stored as given, yet the lists hold only what the line
    // carries, here the one cutoff 5.
    QTest::newRow("band count far beyond the line") << QByteArray("GSWC 1 0 2000000000 5") << true << 0 << 2000000000
                                                    << QList<uint>{5} << QList<float>{} << QList<float>{}
                                                    << QList<float>{} << true;
}

void TstAnswerParsers::gswc()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, updated);
    QFETCH(int, algorithm);
    QFETCH(int, bands);
    QFETCH(QList<uint>, cutoffs);
    QFETCH(QList<float>, red);
    QFETCH(QList<float>, green);
    QFETCH(QList<float>, blue);
    QFETCH(bool, enabled);

    OrlaParams p;
    SelectiveWavelengthParams &sw = p.selectiveWavelength;
    // Presets that no revision 1 row matches, so every checked field shows it was written, or, for
    // revision 2, kept.
    sw.algorithm = 9;
    sw.nbBands = 4;
    sw.cutoffs = {9, 9, 9};
    sw.redWeights = sw.greenWeights = sw.blueWeights = {9.0f};
    sw.isEnabled = true;

    // A second identical answer must leave the same lists, not longer ones.
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(parseGswc(line, p), updated);
        QCOMPARE(sw.isValid, updated ? 1 : 0);
        QCOMPARE(sw.algorithm, algorithm);
        QCOMPARE(sw.nbBands, bands);
        QCOMPARE(sw.cutoffs, cutoffs);
        QCOMPARE(sw.redWeights, red);
        QCOMPARE(sw.greenWeights, green);
        QCOMPARE(sw.blueWeights, blue);
        QCOMPARE(sw.isEnabled, enabled);
    }
}

void TstAnswerParsers::gsoc_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("broadcast");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QList<int>>("boundsAndEnabled");
    // ratio, first-order centre, second-order centre, then the coefficients
    QTest::addColumn<QList<float>>("reals");

    const QList<int> keptBounds = {11, 22, 1};
    const QList<float> keptReals = {0.5f, 1.0f, 2.0f, 7.0f, 8.0f, 9.0f};
    // After the revision come the lower and upper bound, the ratio, the two centres, three
    // coefficients and the enable flag. Only a line with all nine stores the bounds and the flag.
    // Shorter lines keep them, and a line of five fields also zeroes the coefficients.
    QTest::newRow("all nine fields") << QByteArray("GSOC 1 100 900 0.25 400 800 1.5 2.5 3.5 0") << true << 1
                                     << QList<int>{100, 900, 0} << QList<float>{0.25f, 400, 800, 1.5f, 2.5f, 3.5f};
    QTest::newRow("five fields") << QByteArray("GSOC 1 100 900 0.25 400 800") << true << 1 << keptBounds
                                 << QList<float>{0.25f, 400, 800, 0, 0, 0};
    QTest::newRow("enabled flag missing") << QByteArray("GSOC 1 100 900 0.25 400 800 1.5 2.5 3.5") << true << 1
                                          << keptBounds << QList<float>{0.25f, 400, 800, 1.5f, 2.5f, 3.5f};
    // Revision 2 still returns true but stores nothing and reads its revision as 0; a line without
    // a number returns false.
    QTest::newRow("revision 2") << QByteArray("GSOC 2 100 900 0.25 400 800 1.5 2.5 3.5 0") << true << 0
                                << keptBounds << keptReals;
    QTest::newRow("no revision") << QByteArray("GSOC x") << false << 0 << keptBounds << keptReals;
}

void TstAnswerParsers::gsoc()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, broadcast);
    QFETCH(int, revision);
    QFETCH(QList<int>, boundsAndEnabled);
    QFETCH(QList<float>, reals);

    OrlaParams p;
    SecondOrderParams &so = p.secondOrder;
    so.lowerBound = 11;
    so.upperBound = 22;
    so.isEnabled = true;
    so.ratio = 0.5f;
    so.firstOrderCenter = 1.0f;
    so.secondOrderCenter = 2.0f;
    so.coefficients = {7.0f, 8.0f, 9.0f};

    QCOMPARE(parseGsoc(line, p), broadcast);
    // isReceived is set in every row, whether or not the line was used.
    QCOMPARE(so.isReceived, 1);
    QCOMPARE(so.revNumber, revision);
    QCOMPARE((QList<int>{so.lowerBound, so.upperBound, int(so.isEnabled)}), boundsAndEnabled);
    QCOMPARE((QList<float>{so.ratio, so.firstOrderCenter, so.secondOrderCenter} + so.coefficients), reals);
}

void TstAnswerParsers::fixedBufferAnswers_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("logged");

    // The parsers take lines below 32 bytes: 31 parse and 32 fail without a message. GADE and GBTP
    // log the lines they cannot parse, and GBLV accepts negatives. Of the values shown, GADE
    // treats 0 and -1 as no dark, and UV8R wants four readings.
    QTest::newRow("GBLV") << QByteArray("GBLV 12") << "12" << QString();
    QTest::newRow("GBLV negative") << QByteArray("GBLV -3") << "-3" << QString();
    QTest::newRow("GBLV 31 bytes") << padded("GBLV 12", 31) << "12" << QString();
    QTest::newRow("GBLV 32 bytes") << padded("GBLV 12", 32) << "-" << QString();
    QTest::newRow("GBLV no number") << QByteArray("GBLV x") << "-" << QString();
    QTest::newRow("GADE on") << QByteArray("GADE 1") << "dark" << QString();
    QTest::newRow("GADE off") << QByteArray("GADE 0") << "no dark" << QString();
    QTest::newRow("GADE negative") << QByteArray("GADE -1") << "no dark" << QString();
    QTest::newRow("GADE no number") << QByteArray("GADE x") << "-" << "[MAINWINDOW] Couldn't parse GADE packet : <GADE x>";
    QTest::newRow("GADE 32 bytes, no message") << padded("GADE 1", 32) << "-" << QString();
    QTest::newRow("UV8R") << QByteArray("UV8R 1 2 3 4095") << "1,2,3,4095" << QString();
    QTest::newRow("UV8R three readings") << QByteArray("UV8R 1 2 3") << "-" << QString();
    QTest::newRow("UV8R 32 bytes") << padded("UV8R 1 2 3 4", 32) << "-" << QString();
    QTest::newRow("GBTP") << QByteArray("GBTP 25.5") << "25.5" << QString();
    QTest::newRow("GBTP no number") << QByteArray("GBTP ?") << "-" << "[MAINWINDOW] Couldn't parse GBTP packet : <GBTP ?>";
    QTest::newRow("GBTP 32 bytes, no message") << padded("GBTP 25.5", 32) << "-" << QString();
}

void TstAnswerParsers::fixedBufferAnswers()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, outcome);
    QFETCH(QString, logged);

    if (!logged.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, logged.toLatin1().constData());
    QCOMPARE(fixedBufferOutcome(line), outcome);
}

void TstAnswerParsers::physio_data()
{
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("battery");
    QTest::addColumn<QString>("temperature");

    // A degree sign followed by C, the unit every temperature text ends in.
    const QString degrees = QString(QChar(0x00B0)) + QLatin1Char('C');
    // A piece is a battery field and a thermistor field joined by a dash. Going by the row names,
    // the battery field counts in 1/32 V, so 125 is 3.906 V. The rows map 128 and 125 to 100%, 124
    // and 122 to 80%, 119 to 60%, 116 to 40%, 113 to 20% and 112 to LOW. Thermistor 128 reads 25
    // degrees and 000 reads -273.
    QTest::newRow("128-128") << QByteArray("128-128") << true << "100%" << "25" + degrees;
    QTest::newRow("112-000") << QByteArray("112-000") << true << "LOW" << "-273" + degrees;
    // Thermistor readings of 256 and 300 both give -100 degrees, the rows named for a divider at
    // and beyond 2500 mV.
    QTest::newRow("3.906 V, divider at 2500 mV") << QByteArray("125-256") << true << "100%" << "-100" + degrees;
    QTest::newRow("3.875 V, beyond 2500 mV") << QByteArray("124-300") << true << "80%" << "-100" + degrees;
    QTest::newRow("3.8125 V, warm") << QByteArray("122-100") << true << "80%" << "35.3" + degrees;
    QTest::newRow("3.71875 V") << QByteArray("119-128") << true << "60%" << "25" + degrees;
    QTest::newRow("3.625 V") << QByteArray("116-128") << true << "40%" << "25" + degrees;
    QTest::newRow("3.53125 V") << QByteArray("113-128") << true << "20%" << "25" + degrees;
    // A letter in either field rejects the whole piece.
    QTest::newRow("letter in the battery field") << QByteArray("12a-128") << false << QString() << QString();
    QTest::newRow("letter in the thermistor field") << QByteArray("128-1x8") << false << QString() << QString();
}

void TstAnswerParsers::physio()
{
    QFETCH(QByteArray, piece);
    QFETCH(bool, valid);
    QFETCH(QString, battery);
    QFETCH(QString, temperature);

    const std::optional<PhysioReading> r = parsePhysio(piece);
    QCOMPARE(r.has_value(), valid);
    if (!r)
        return;
    QCOMPARE(r->batteryText, battery);
    QCOMPARE(r->temperatureText, temperature);
}

void TstAnswerParsers::overload_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("marker"); // 1 shown, 0 hidden, -1 unchanged

    // Only the first character after OVERLOAD and one blank counts: 1 shows the marker and 0 hides
    // it. Anything else, a missing blank or nothing at all leaves the marker unchanged.
    QTest::newRow("digit 1") << QByteArray("OVERLOAD 1") << 1;
    QTest::newRow("digit 0") << QByteArray("OVERLOAD 0") << 0;
    QTest::newRow("digit 1 and more") << QByteArray("OVERLOAD 12") << 1;
    QTest::newRow("other character") << QByteArray("OVERLOAD x") << -1;
    QTest::newRow("no blank") << QByteArray("OVERLOAD1") << -1;
    QTest::newRow("nothing after") << QByteArray("OVERLOAD ") << -1;
}

void TstAnswerParsers::overload()
{
    QFETCH(QByteArray, line);
    QFETCH(int, marker);

    const std::optional<bool> shown = parseOverload(line);
    QCOMPARE(shown ? int(*shown) : -1, marker);
}

// Runs the tests without creating any application object.
QTEST_APPLESS_MAIN(TstAnswerParsers)
#include "tst_answerparsers.moc"
