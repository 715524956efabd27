/*
 * Unit tests for the functions of the WavelengthCalibration namespace and of FactoryFlash,
 * CorrectionPanels and SensorImageView, each called directly with literal inputs. The slots follow
 * a calibration round trip. They read a degree from text, fit pixel–wavelength pairs to a
 * polynomial, and render the fit as a formula and as an SPCC or SPTC command line. They also parse
 * a GPCC reply, build fixed-point frames, copy and paste table text, map between sensor pixels and
 * profile coordinates, and step down through SADV forms. Data-driven slots pair a *_data table
 * with a checker that fetches each row.
 */
#include "SensorImageView.h"
#include "WavelengthCalibration.h"

#include <QtTest>

#include <cmath>

using namespace WavelengthCalibration;

class TestWavelengthCalibration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void degreeRule_data();
    void degreeRule();
    void twoPointFitSendsTheExampleLine();
    void unfittableTablesAreRefused_data();
    void unfittableTablesAreRefused();
    void formula_data();
    void formula();
    void oversizedSpccLineIsRefused();
    void gpccReplies_data();
    void gpccReplies();
    void fixedPointFrames();
    void clipboardText();
    void pasteSplitsRowsAndFields();
    void profileMapping();
    void flatProfileLiesAtMidHeight();
    void serialField_data();
    void serialField();
    void advancedFallbackStepsDown();
    void correctionPanelsShowOnlyValidRecords();
    void sensorImagePictures();
};

// The rows pin down the rule for degreeFromText. Text that is not a number, zero or a negative
// falls back to 3, anything above 10 is clamped to 10, and in-range values such as 1 and 7 come
// back unchanged.
void TestWavelengthCalibration::degreeRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("degree");
    QTest::newRow("not a number") << "abc" << 3;
    QTest::newRow("zero") << "0" << 3;
    QTest::newRow("negative") << "-2" << 3;
    QTest::newRow("above ten") << "12" << 10;
    QTest::newRow("in range") << "7" << 7;
    QTest::newRow("one") << "1" << 1;
}

void TestWavelengthCalibration::degreeRule()
{
    QFETCH(QString, text);
    QFETCH(int, degree);
    QCOMPARE(degreeFromText(text), degree);
}

// The points (100, 360) and (200, 370) give slope 10/100 = 0.1 and intercept 360 − 0.1·100 = 350,
// so the degree-1 fit has exactly these two coefficients, lowest power first.
void TestWavelengthCalibration::twoPointFitSendsTheExampleLine()
{
    const QVector<double> pixels{100, 200};
    const QVector<double> lambdas{360, 370};
    const std::vector<double> c = fitPolynomial(pixels, lambdas, 1);
    QCOMPARE(int(c.size()), 2);
    QVERIFY(std::abs(c[0] - 350) < 1e-9);
    QVERIFY(std::abs(c[1] - 0.1) < 1e-12);
    // The formula prints the constant bare and each later term as coefficient*X^power.
    QCOMPARE(formulaText(c), QStringLiteral("Y(nm) = 3.5e+02+0.1*X^1"));
    // The SPCC line holds, in order: version 1, the coefficient count, each coefficient in
    // six-decimal exponent form, the point count, every pixel and then every wavelength with one
    // decimal, a trailing space and CR LF.
    QCOMPARE(polynomialLine(pixels, lambdas, c, false),
             QByteArray("SPCC 1 2 3.500000E+02 1.000000E-01 2 100.0 200.0 360.0 370.0 \r\n"));
    // Passing true changes the command word to SPTC; only that prefix is checked.
    QVERIFY(polynomialLine(pixels, lambdas, c, true).startsWith("SPTC 1 2 "));
    // Identical measured and fitted lists give an R² of exactly 1.
    QCOMPARE(QString::number(rSquared({360, 370}, {360, 370}), 'g', 6), QStringLiteral("1"));
}

// Each row must yield no coefficients: no rows at all, one row for a cubic, only two distinct
// pixels (5 and 6) for a cubic, and values of 1e300, whose squares lie beyond double range.
void TestWavelengthCalibration::unfittableTablesAreRefused_data()
{
    QTest::addColumn<QVector<double>>("pixels");
    QTest::addColumn<QVector<double>>("lambdas");
    QTest::addColumn<int>("degree");
    QTest::newRow("empty table") << QVector<double>{} << QVector<double>{} << 3;
    QTest::newRow("one fresh row") << QVector<double>{0} << QVector<double>{0} << 3;
    QTest::newRow("repeated pixels") << QVector<double>{5, 5, 5, 6} << QVector<double>{1, 2, 3, 4} << 3;
    QTest::newRow("overflowing values") << QVector<double>{1e300, 2e300} << QVector<double>{1, 2} << 1;
}

// An empty fit must pass through the other helpers too: the formula shows a dash and
// polynomialLine builds no line, so the caller gets nothing to send.
void TestWavelengthCalibration::unfittableTablesAreRefused()
{
    QFETCH(QVector<double>, pixels);
    QFETCH(QVector<double>, lambdas);
    QFETCH(int, degree);
    const std::vector<double> c = fitPolynomial(pixels, lambdas, degree);
    QVERIFY(c.empty());
    QCOMPARE(formulaText(c), QStringLiteral("-"));
    QVERIFY(polynomialLine(pixels, lambdas, c, false).isEmpty());
}

// With {1, −2, 0} the zero term is appended without a sign after −2*X^1, giving 1-2*X^10*X^2. A
// NaN coefficient turns the whole formula into a dash.
void TestWavelengthCalibration::formula_data()
{
    QTest::addColumn<std::vector<double>>("coefficients");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero gets no sign") << std::vector<double>{1, -2, 0} << "Y(nm) = 1-2*X^10*X^2";
    QTest::newRow("nan") << std::vector<double>{std::nan(""), 1} << "-";
}

void TestWavelengthCalibration::formula()
{
    QFETCH(std::vector<double>, coefficients);
    QFETCH(QString, text);
    QCOMPARE(formulaText(coefficients), text);
}

// 40 points with 11 coefficients make polynomialLine return nothing. Cutting the table to 5 points
// gives a line within the 511 bytes checked here.
void TestWavelengthCalibration::oversizedSpccLineIsRefused()
{
    QVector<double> pixels, lambdas;
    for (int i = 0; i < 40; ++i) {
        pixels << 1000 + i;
        lambdas << 500 + i;
    }
    const std::vector<double> c(11, 1.0);
    QVERIFY(polynomialLine(pixels, lambdas, c, false).isEmpty());
    const QByteArray fits = polynomialLine(pixels.mid(0, 5), lambdas.mid(0, 5), c, false);
    QVERIFY(!fits.isEmpty());
    QVERIFY(fits.size() <= 511);
}

// A GPCC reply reads: version, coefficient count, coefficients, point count, pixels, then
// wavelengths. A reply of another version is accepted but yields no points. Counts above 255,
// fewer fields than the counts promise, a non-numeric field, another command word or a missing
// version are each refused.
void TestWavelengthCalibration::gpccReplies_data()
{
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("points");
    QTest::newRow("version 1") << QByteArray("GPCC 1 2 1.0e+00 2.0e+00 2 100 200 400 500") << true << 1 << 2;
    QTest::newRow("other version") << QByteArray("GPCC 2 9 9 9") << true << 2 << 0;
    QTest::newRow("not GPCC") << QByteArray("GADV 1 2") << false << 0 << 0;
    QTest::newRow("coefficient count over 255") << QByteArray("GPCC 1 256 1 2") << false << 0 << 0;
    // Here one coefficient, 1.0, is followed by a point count of 300.
    QTest::newRow("point count over 255") << QByteArray("GPCC 1 1 1.0 300 1 2") << false << 0 << 0;
    QTest::newRow("short of its counts") << QByteArray("GPCC 1 2 1.0 2.0 3 100 200") << false << 0 << 0;
    QTest::newRow("field not a number") << QByteArray("GPCC 1 1 x 1 100 400") << false << 0 << 0;
    QTest::newRow("no version") << QByteArray("GPCC") << false << 0 << 0;
}

void TestWavelengthCalibration::gpccReplies()
{
    QFETCH(QByteArray, piece);
    QFETCH(bool, accepted);
    QFETCH(int, version);
    QFETCH(int, points);
    // parseGpcc returns an optional that is empty when the reply is refused; otherwise its lists
    // hold floats.
    const auto stored = parseGpcc(piece);
    QCOMPARE(stored.has_value(), accepted);
    if (!stored)
        return;
    QCOMPARE(int(stored->version), version);
    QCOMPARE(stored->pixels.size(), points);
    if (version == 1) {
        QCOMPARE(stored->coeffs, (QVector<float>{1.0f, 2.0f}));
        QCOMPARE(stored->pixels, (QVector<float>{100, 200}));
        QCOMPARE(stored->lambdas, (QVector<float>{400, 500}));
    }
}

// checkFixedPoints takes the wavelength texts and their pixels. fixedPointFrames builds one
// ten-byte frame per point: the WLA prefix, the point index, two binary fields and CR LF.
void TestWavelengthCalibration::fixedPointFrames()
{
    const WavelengthCalibration::FixedPointCheck check =
        WavelengthCalibration::checkFixedPoints({"436", "488", "701", "65535"}, {440, 575, 705, 65535});
    const QList<QByteArray> frames = WavelengthCalibration::fixedPointFrames(check.points);
    QCOMPARE(frames.size(), 4);
    QCOMPARE(frames[0], QByteArray("WLA0\xB8\x01\xB4\x01\r\n", 10));
    QCOMPARE(frames[2], QByteArray("WLA2\xC1\x02\xBD\x02\r\n", 10));
    // The largest values the board's 16-bit fields hold.
    QCOMPARE(frames[3], QByteArray("WLA3\xFF\xFF\xFF\xFF\r\n", 10));
}

// copyText joins cells of the same row with tabs and starts a new line when the row number
// changes. An empty selection gives a null string.
void TestWavelengthCalibration::clipboardText()
{
    QCOMPARE(copyText({{0, "a"}, {0, "b"}, {1, "c"}}), QStringLiteral("a\tb\nc"));
    QCOMPARE(copyText({}), QString());
}

// pasteRows splits the text on LF into rows and each row on tabs into fields. An empty text gives
// no rows at all, not one empty row.
void TestWavelengthCalibration::pasteSplitsRowsAndFields()
{
    QCOMPARE(pasteRows("10\t400\n20\t500"), (QList<QStringList>{{"10", "400"}, {"20", "500"}}));
    // A trailing LF leaves an empty last line.
    QCOMPARE(pasteRows("1\t2\n"), (QList<QStringList>{{"1", "2"}, {""}}));
    QVERIFY(pasteRows(QString()).isEmpty());
}

// With a 1280-pixel sensor shown 640 wide the scale is 2, so profile x 200 maps to sensor pixel
// 400 and back. A sensor width of zero gives x 0.
void TestWavelengthCalibration::profileMapping()
{
    QCOMPARE(sensorPixel(200, 1280, 640), 400);
    QCOMPARE(profileX(400, 1280, 640), 200);
    QCOMPARE(profileX(401, 1280, 640), 201); // 200.5 rounds up
    QCOMPARE(profileX(100, 0, 640), 0);
}

// Heights run downwards as on screen, so the smallest value sits at the full height 100 and the
// largest at 0. A flat profile, with no spread to scale, is placed at half height.
void TestWavelengthCalibration::flatProfileLiesAtMidHeight()
{
    const QVector<double> flat = profileHeights({7, 7, 7}, 100);
    QCOMPARE(flat, (QVector<double>{50, 50, 50}));
    QCOMPARE(profileHeights({0, 5, 10}, 100), (QVector<double>{100, 50, 0}));
}

// In each row the field is 8 bytes. Copying stops at the first blank, longer text is cut after 8
// characters, and the rest is padded with NUL bytes.
void TestWavelengthCalibration::serialField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("blank ends the copy") << "AB 123" << QByteArray("AB\0\0\0\0\0\0", 8);
    QTest::newRow("ten letters") << "ABCDEFGHIJ" << QByteArray("ABCDEFGH");
    QTest::newRow("empty") << "" << QByteArray(8, '\0');
}

void TestWavelengthCalibration::serialField()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, field);
    QCOMPARE(FactoryFlash::serialField(text), field);
}

// AdvancedFallback starts at form 3 and drops one form for each answer containing "not supported".
// Form 3 sends the laser wavelength with four decimals, form 2 rounds it to 785, and form 1 leaves
// it out. An OK answer returns no next line and keeps the form. Once form 1 is refused, no line is
// left and exhausted() turns true.
void TestWavelengthCalibration::advancedFallbackStepsDown()
{
    FactoryFlash::AdvancedValues values;
    values.typeCode = 3;
    values.method = 1;
    values.startNm = 300;
    values.stopNm = 900;
    values.pointCount = 1200;
    values.laserNm = 785.1234f;
    FactoryFlash::AdvancedFallback fallback(values);
    // After SADV come the form, then the type code, method, start and stop in nm, point count and
    // laser wavelength.
    QCOMPARE(fallback.firstLine(), QByteArray("SADV 3 3 1 300 900 1200 785.1234\r\n"));
    QVERIFY(fallback.onAnswer("OK").isEmpty());
    QCOMPARE(fallback.form(), 3);
    QCOMPARE(fallback.onAnswer("command not supported"), QByteArray("SADV 2 3 1 300 900 1200 785\r\n"));
    QCOMPARE(fallback.onAnswer("not supported"), QByteArray("SADV 1 3 1 300 900 1200\r\n"));
    QVERIFY(!fallback.exhausted());
    QVERIFY(fallback.onAnswer("not supported").isEmpty());
    QVERIFY(fallback.exhausted());
    // typeCode is the name's index in the list, and a name not in the list also gives 0.
    QCOMPARE(FactoryFlash::typeCode("RAMAN", {"VIS", "NIR", "OEM", "RAMAN"}), 3);
    QCOMPARE(FactoryFlash::typeCode("other", {"VIS", "NIR"}), 0);
}

// A second-order record is shown with isReceived 1 and three coefficients; isReceived 255 or a
// list of two coefficients hides it. For the selective record, isValid 0 or 255, algorithm 0, or a
// blue list of one weight for three bands each hides it.
void TestWavelengthCalibration::correctionPanelsShowOnlyValidRecords()
{
    SecondOrderParams second;
    second.isReceived = 1;
    second.revNumber = 1;
    second.coefficients = {1, 2, 3};
    QVERIFY(CorrectionPanels::secondOrderShown(second));
    second.isReceived = 255;
    QVERIFY(!CorrectionPanels::secondOrderShown(second));
    second.isReceived = 1;
    second.coefficients = {1, 2};
    QVERIFY(!CorrectionPanels::secondOrderShown(second));

    SelectiveWavelengthParams selective;
    selective.isValid = 1;
    selective.algorithm = 1;
    selective.nbBands = 3;
    selective.cutoffs = {100, 200};
    selective.redWeights = selective.greenWeights = selective.blueWeights = {0.1f, 0.2f, 0.3f};
    QVERIFY(CorrectionPanels::selectiveWavelengthShown(selective));
    SelectiveWavelengthParams erased = selective;
    erased.isValid = 255;
    QVERIFY(!CorrectionPanels::selectiveWavelengthShown(erased));
    SelectiveWavelengthParams none = selective;
    none.isValid = 0;
    QVERIFY(!CorrectionPanels::selectiveWavelengthShown(none));
    SelectiveWavelengthParams shortList = selective;
    shortList.blueWeights = {0.1f};
    QVERIFY(!CorrectionPanels::selectiveWavelengthShown(shortList));
    SelectiveWavelengthParams noAlgorithm = selective;
    noAlgorithm.algorithm = 0;
    QVERIFY(!CorrectionPanels::selectiveWavelengthShown(noAlgorithm));
}

// processedImage returns the 4×1 picture with its two edge bytes zeroed and its inner two kept.
// pictureSize with true fits the 1280×1000 sensor into the 640×400 box by height: 400/1000 = 0.4,
// and 1280·0.4 = 512. With false it returns the sensor size.
void TestWavelengthCalibration::sensorImagePictures()
{
    QCOMPARE(SensorImageView::processedImage(QByteArray("\x0a\x14\x1e\x28", 4), 4, 1),
             QByteArray("\x00\x14\x1e\x00", 4));
    QCOMPARE(SensorImageView::pictureSize(true, QSize(640, 400), 1280, 1000), QSize(512, 400));
    QCOMPARE(SensorImageView::pictureSize(false, QSize(640, 400), 1280, 1000), QSize(1280, 1000));
    // These helpers use the same 1280/640 = 2 scale, so 200 becomes 400 and 440 becomes 220.
    QCOMPARE(SensorImageView::fixedLinePixel(200, 1280, 640), 400);
    QCOMPARE(SensorImageView::fixedLineX(440, 1280, 640), 220);

    // A flat bright profile is drawn across the middle; a dark one keeps the old peaks.
    QList<QPointF> peaks{QPointF(1, 1)};
    // With a height of 10, the flat line at level 50 lands on row 5, half the height, drawn in
    // red.
    const QImage flat = SensorImageView::profilePicture(QVector<float>(8, 50.0f), 10, peaks);
    QCOMPARE(flat.pixelColor(3, 5), QColor(Qt::red));
    QList<QPointF> kept{QPointF(1, 1)};
    // An all-zero profile leaves the peaks list, passed by reference, as it was.
    SensorImageView::profilePicture(QVector<float>(8, 0.0f), 10, kept);
    QCOMPARE(kept, (QList<QPointF>{QPointF(1, 1)}));

    // A uniform grey picture gives that grey level for each of its four columns, so the two rows
    // are not summed.
    QImage grey(4, 2, QImage::Format_Grayscale8);
    grey.fill(100);
    QCOMPARE(SensorImageView::columnProfile(grey), (QVector<float>{100, 100, 100, 100}));
}

QTEST_GUILESS_MAIN(TestWavelengthCalibration)
#include "tst_wavelengthcalibration.moc"
