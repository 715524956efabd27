/*
 * Tests two recalibration paths with QtTest data-driven slots. The Raman path turns a measured
 * line into a corrected laser wavelength. The lamp path matches lamp peaks to reference
 * wavelengths, averages their shift, moves a record's calibration points and refits its
 * polynomial. Helpers in the anonymous namespace build the inputs: lines() synthesises a capture
 * of Gaussian peaks, lampReading() derives lamp line positions from the default references, and
 * peaksAt() wraps positions as equal-height peaks. Configuration tests parse JSON bytes or files
 * into Config values whose untouched fields keep what they held, and the last test replays write
 * sequences to check what CalibrationInForce puts back after a failed run.
 */
#include "AutoRecalibration.h"
#include "RamanRecalibration.h"

#include "../core/FuzzyCompare.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using RamanRecalibration::Config;

namespace
{
// Marks a reference with no peak; since NaN never equals itself, rows expecting it are checked
// with std::isnan rather than QCOMPARE.
const double noMatch = std::numeric_limits<double>::quiet_NaN();

// Gaussian lines of 1000 counts over a baseline of 100, sampled from first
// to last in steps of step.
void lines(const QVector<double> &centres, double first, double last, double step, double sigma, QVector<double> &x,
           QVector<double> &y)
{
    x.clear();
    y.clear();
    // The 1e-9 slack keeps the last sample when first + i * step rounds a hair above last; each x
    // is computed from i rather than accumulated, so rounding does not drift. From 340 to 1039.5
    // in 0.5 nm steps this gives 1400 samples.
    for (int i = 0; first + i * step <= last + 1e-9; ++i) {
        const double at = first + i * step;
        double v = 100.0;
        // Lines add up, so an isolated line peaks at 1100 counts at its centre and close
        // neighbours raise each other's flanks.
        for (double c : centres)
            v += 1000.0 * std::exp(-((at - c) / sigma) * ((at - c) / sigma) / 2.0);
        x << at;
        y << v;
    }
}

// Read once from a default AutoRecalibration::Config, so every lamp test follows the default
// reference list; the unaligned-lines message below expects 13 of them.
const QVector<double> lampLines = AutoRecalibration::Config().referenceWavelengths;

// The default lamp lines moved by shift, those listed in moved by their own amount, those in dropped left out.
QVector<double> lampReading(double shift, const QMap<double, double> &moved = {}, const QVector<double> &dropped = {})
{
    QVector<double> read;
    for (double line : lampLines)
        if (!dropped.contains(line))
            read << line + shift + moved.value(line, 0.0);
    return read;
}

QList<QPointF> peaksAt(const QVector<double> &positions)
{
    QList<QPointF> peaks;
    // Every peak gets the same height of 1000, so only positions matter to the code under test.
    for (double p : positions)
        peaks << QPointF(p, 1000.0);
    return peaks;
}
} // namespace

// The Raman laser-wavelength correction and the lamp-line recalibration:
// their settings files, peak choices, shifts and the polynomial refit.
class TstRecalibration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each *_data slot builds named rows; QtTest then runs the slot of the same name once per row,
    // reading its columns with QFETCH.
    void ramanShiftAndCorrection();
    void ramanEvaluation_data();
    void ramanEvaluation();
    void ramanPeaksFromCapture();
    void ramanConfig_data();
    void ramanConfig();
    void ramanConfigFileMissing();

    // Lamp recalibration, from config parsing through matching, shifting and refitting to the
    // put-back after a failed run.
    void autorecalConfig_data();
    void autorecalConfig();
    void peakMatching_data();
    void peakMatching();
    void averageShiftAndLimit();
    void pixelSearch_data();
    void pixelSearch();
    void shiftAndRefit();
    void unusableRecords_data();
    void unusableRecords();
    void pointsOffTheSensor_data();
    void pointsOffTheSensor();
    void lampLinesGiveTheShift();
    void linesAlignedByOneShift_data();
    void linesAlignedByOneShift();
    void linesInPlaceAfterTheWrite_data();
    void linesInPlaceAfterTheWrite();
    void failedRunPutsBackWhatWasInForce_data();
    void failedRunPutsBackWhatWasInForce();
};

void TstRecalibration::ramanShiftAndCorrection()
{
    // The expected figures follow 1e7/laser − 1e7/line in cm-1: 1e7/785 − 1e7/790 ≈ 12738.85 −
    // 12658.23 = 80.63, and for 797 nm 12738.85 − 12547.05 = 191.80.
    QVERIFY(fuzzyEqual(RamanRecalibration::ramanShift(785, 790.0), 80.63, 1e-4));
    QVERIFY(fuzzyEqual(RamanRecalibration::ramanShift(785, 797.0), 191.80, 1e-4));
    // Solving 1e7/L = 12547.05 + 191 = 12738.05 gives L ≈ 785.0494, the laser at which 797 nm
    // reads exactly 191 cm-1.
    const double corrected =
        RamanRecalibration::correctedLaserWavelength(785, RamanRecalibration::ramanShift(785, 797.0), 191);
    QVERIFY2(std::abs(corrected - 785.0494) < 5e-5, qPrintable(QString::number(corrected, 'f', 6)));
    // The corrected laser puts the measured line exactly at the reference shift.
    QVERIFY(fuzzyEqual(RamanRecalibration::ramanShift(corrected, 797.0), 191.0, 1e-9));
}

void TstRecalibration::ramanEvaluation_data()
{
    QTest::addColumn<QVector<double>>("peaks");
    QTest::addColumn<double>("laser");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("newLaser");

    // 790 nm lies below the floor of 100 cm-1, 797 nm near the reference.
    QTest::newRow("first below the floor, second chosen") << QVector<double>{790.0, 797.0} << 785.0 << true << 785.0494;
    // 797 nm reads 191.8 cm-1 and 800 nm about 238.9, so 797 is nearer the reference 191 and gives
    // the same laser as the row above.
    QTest::newRow("nearest to the reference wins") << QVector<double>{797.0, 800.0} << 785.0 << true << 785.0494;
    // Where nothing is found, newLaserWavelength is expected to stay equal to the laser passed in.
    QTest::newRow("only below the floor") << QVector<double>{790.0} << 785.0 << false << 785.0;
    QTest::newRow("no peak") << QVector<double>{} << 785.0 << false << 785.0;
    // Zero and negative lasers are refused even though 790 and 797 would otherwise give a match.
    QTest::newRow("no laser wavelength") << QVector<double>{790.0, 797.0} << 0.0 << false << 0.0;
    QTest::newRow("negative laser wavelength") << QVector<double>{790.0, 797.0} << -785.0 << false << -785.0;
    // Shift 600 cm-1 would move the laser by about 26 nm: beyond the 20 nm limit.
    QTest::newRow("change beyond the limit") << QVector<double>{823.8} << 785.0 << false << 785.0;
}

void TstRecalibration::ramanEvaluation()
{
    QFETCH(QVector<double>, peaks);
    QFETCH(double, laser);
    QFETCH(bool, found);
    QFETCH(double, newLaser);
    // Config() is the Raman Config brought in by the using-declaration, so the reference of 191
    // cm-1 and the floor of 100 come from its defaults.
    const RamanRecalibration::Evaluation e = RamanRecalibration::evaluatePeaks(peaksAt(peaks), laser, Config());
    QCOMPARE(e.found, found);
    // An absolute difference rather than QCOMPARE, because the expected laser is rounded to four
    // decimals.
    QVERIFY2(std::abs(e.newLaserWavelength - newLaser) < 5e-5, qPrintable(QString::number(e.newLaserWavelength)));
}

void TstRecalibration::ramanPeaksFromCapture()
{
    QVector<double> x, y;
    // Peaks of sigma 0.3 nm sampled every 0.1 nm from 780 to 810 nm; evaluate must find both from
    // the capture itself rather than from given positions.
    lines({790.0, 797.0}, 780.0, 810.0, 0.1, 0.3, x, y);
    const RamanRecalibration::Evaluation e = RamanRecalibration::evaluate(x, y, 785.0, Config());
    QCOMPARE(e.peaks.size(), 2);
    QVERIFY(e.found);
    // Ten times looser than in ramanEvaluation, allowing for peak positions found from sampled
    // data rather than given exactly.
    QVERIFY2(std::abs(e.newLaserWavelength - 785.0494) < 5e-4, qPrintable(QString::number(e.newLaserWavelength)));
}

void TstRecalibration::ramanConfig_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("logged");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("referenceWavenumber");
    QTest::addColumn<int>("sourceId");

    // Wherever the file leaves them out, rows expect gain 6.0, reference 191.0 and sourceId 2, the
    // value preset in ramanConfig.
    QTest::newRow("only gain") << QByteArray(R"({"RamanCalibrationEngine": {"gain": 3}})") << false << 3.0 << 191.0
                               << 2;
    QTest::newRow("every key") << QByteArray(R"({"RamanCalibrationEngine": {"gain": 4.5, "referenceWavenumber": 1001.4,
                                            "sourceId": 1}})")
                               << false << 4.5 << 1001.4 << 1;
    // A sourceId given as text is not taken as its number: the field becomes 0, replacing the
    // preset 2.
    QTest::newRow("source id as text") << QByteArray(R"({"RamanCalibrationEngine": {"sourceId": "1"}})") << false << 6.0
                                       << 191.0 << 0;
    // A file without the RamanCalibrationEngine object, or one that is not JSON, changes nothing
    // and logs a message instead.
    QTest::newRow("object missing") << QByteArray(R"({"ModAutorecal": {"gain": 3}})") << true << 6.0 << 191.0 << 2;
    QTest::newRow("not JSON") << QByteArray("gain = 3") << true << 6.0 << 191.0 << 2;
}

void TstRecalibration::ramanConfig()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, logged);
    QFETCH(double, gain);
    QFETCH(double, referenceWavenumber);
    QFETCH(int, sourceId);
    Config config;
    config.sourceId = 2; // a value from an earlier read
    // ignoreMessage makes the row expect this exact message, logged at debug level despite its
    // CRITICAL prefix, and keeps it out of the test output.
    if (logged)
        QTest::ignoreMessage(QtDebugMsg, "CRITICAL : missing RamanCalibrationEngine calibration file");
    RamanRecalibration::applyConfig(json, config);
    QCOMPARE(config.gain, gain);
    QCOMPARE(config.referenceWavenumber, referenceWavenumber);
    QCOMPARE(config.sourceId, sourceId);
    // No row sets exposureMs or floorWavenumber, so these check that their defaults survive every
    // kind of input.
    QCOMPARE(config.exposureMs, 500.0);
    QCOMPARE(config.floorWavenumber, 100.0);
}

void TstRecalibration::ramanConfigFileMissing()
{
    // QTemporaryDir removes the directory and its contents when the test returns.
    QTemporaryDir dir;
    Config config;
    config.gain = 2;
    // The subdirectory does not exist, so no file is read and the gain set above must remain.
    RamanRecalibration::readConfigFile(dir.filePath(QStringLiteral("utils/cfg/mod_spectrum.cfg")), config);
    QCOMPARE(config.gain, 2.0);

    QFile file(dir.filePath(QStringLiteral("mod_spectrum.cfg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A file naming only exposureMs shows that absent keys leave fields as they were, here gain 2.
    file.write(R"({"RamanCalibrationEngine": {"exposureMs": 250}})");
    file.close();
    RamanRecalibration::readConfigFile(file.fileName(), config);
    QCOMPARE(config.exposureMs, 250.0);
    QCOMPARE(config.gain, 2.0);
}

void TstRecalibration::autorecalConfig_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVector<double>>("references");
    QTest::addColumn<int>("isWriteTemporary");
    QTest::addColumn<double>("window");

    const QVector<double> defaults = AutoRecalibration::Config().referenceWavelengths;
    // The defaults expected here are the stock reference list, isWriteTemporary 1 and a 20 nm
    // window.
    QTest::newRow("no key: the defaults") << QByteArray("{}") << defaults << 1 << 20.0;
    QTest::newRow("sorted, duplicates kept") << QByteArray(R"({"referenceWavelengths": [600, 400, 500, 400]})")
                                             << QVector<double>{400, 400, 500, 600} << 1 << 20.0;
    QTest::newRow("empty list") << QByteArray(R"({"referenceWavelengths": []})") << QVector<double>{} << 1 << 20.0;
    // A key present with the wrong type clears the list, unlike unparseable JSON, which keeps the
    // defaults.
    QTest::newRow("not a list") << QByteArray(R"({"referenceWavelengths": 500})") << QVector<double>{} << 1 << 20.0;
    // A non-numeric element reads as 0 and, after sorting, comes first.
    QTest::newRow("element not a number")
        << QByteArray(R"({"referenceWavelengths": [450, "x"]})") << QVector<double>{0, 450} << 1 << 20.0;
    QTest::newRow("permanent write") << QByteArray(R"({"isWriteTemporary": 0})") << defaults << 0 << 20.0;
    // A JSON true is not read as a number, so isWriteTemporary becomes 0.
    QTest::newRow("true is no number") << QByteArray(R"({"isWriteTemporary": true})") << defaults << 0 << 20.0;
    QTest::newRow("window") << QByteArray(R"({"peakDetectionWindow_nm": 7.5})") << defaults << 1 << 7.5;
    QTest::newRow("not JSON: nothing changes") << QByteArray("[1, 2") << defaults << 1 << 20.0;
}

void TstRecalibration::autorecalConfig()
{
    QFETCH(QByteArray, json);
    QFETCH(QVector<double>, references);
    QFETCH(int, isWriteTemporary);
    QFETCH(double, window);
    AutoRecalibration::Config config;
    AutoRecalibration::applyConfig(json, config);
    QCOMPARE(config.referenceWavelengths, references);
    QCOMPARE(config.isWriteTemporary, isWriteTemporary);
    QCOMPARE(config.peakDetectionWindow_nm, window);
}

void TstRecalibration::peakMatching_data()
{
    QTest::addColumn<QVector<double>>("peaks");
    QTest::addColumn<QVector<double>>("references");
    QTest::addColumn<QVector<double>>("expected");

    // 397 is 2 nm from both 395 and 399 and takes 395, the earlier; 416 takes 420 at 4 nm rather
    // than 399 at 17.
    QTest::newRow("nearest peak") << QVector<double>{395, 399, 420} << QVector<double>{397, 416}
                                  << QVector<double>{395, 420};
    QTest::newRow("tie: the earlier peak") << QVector<double>{498, 502} << QVector<double>{500} << QVector<double>{498};
    // A peak exactly 20 nm off, the window passed in peakMatching, is outside it: the window is
    // exclusive.
    QTest::newRow("exactly the window away: no match")
        << QVector<double>{520} << QVector<double>{500} << QVector<double>{noMatch};
    // Peaks are not used up: 505 serves both 500 and 510.
    QTest::newRow("one peak for two references")
        << QVector<double>{505} << QVector<double>{500, 510} << QVector<double>{505, 505};
    QTest::newRow("no peak") << QVector<double>{} << QVector<double>{500} << QVector<double>{noMatch};
}

void TstRecalibration::peakMatching()
{
    QFETCH(QVector<double>, peaks);
    QFETCH(QVector<double>, references);
    QFETCH(QVector<double>, expected);
    // The result has one entry per reference, in reference order, with NaN where none matched.
    const QVector<double> matches = AutoRecalibration::matchPeaks(peaksAt(peaks), references, 20.0);
    QCOMPARE(matches.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        if (std::isnan(expected[i]))
            QVERIFY(std::isnan(matches[i]));
        else
            QCOMPARE(matches[i], expected[i]);
    }
}

void TstRecalibration::averageShiftAndLimit()
{
    // The shift is reference minus match, averaged: (400 − 402 + 500 − 503) / 2 = −2.5, so lines
    // reading high give a negative shift.
    QCOMPARE(AutoRecalibration::averageShift({400, 500}, {402, 503}), -2.5);
    // With no pairs the average is 0, not NaN.
    QCOMPARE(AutoRecalibration::averageShift({}, {}), 0.0);
    // One unmatched reference makes the whole average NaN.
    QVERIFY(std::isnan(AutoRecalibration::averageShift({400, 500}, {402, noMatch})));

    // The limit holds for both signs.
    QVERIFY(AutoRecalibration::shiftAccepted(-2, 20));
    // The limit itself is accepted; NaN is refused.
    QVERIFY(AutoRecalibration::shiftAccepted(20, 20));
    QVERIFY(!AutoRecalibration::shiftAccepted(30, 20));
    QVERIFY(!AutoRecalibration::shiftAccepted(-30, 20));
    QVERIFY(!AutoRecalibration::shiftAccepted(noMatch, 20));
}

void TstRecalibration::pixelSearch_data()
{
    QTest::addColumn<float>("target");
    QTest::addColumn<bool>("converged");
    QTest::addColumn<float>("pixel");

    // 340 nm + 0.5 nm per pixel over a sensor of 1280 pixels.
    QTest::newRow("inside the sensor") << 392.0f << true << 104.0f;
    QTest::newRow("near the last pixel") << 979.0f << true << 1278.0f;
    // 1042 nm would need pixel 1404 and 300 nm pixel −80; neither converges, and the rows pin the
    // pixels returned, near 10000 and near 1.
    QTest::newRow("beyond the last pixel") << 1042.0f << false << 10000.0f;
    QTest::newRow("below the first pixel") << 300.0f << false << 1.0f;
    QTest::newRow("not a number") << static_cast<float>(noMatch) << false << 5000.5f;
}

void TstRecalibration::pixelSearch()
{
    QFETCH(float, target);
    QFETCH(bool, converged);
    QFETCH(float, pixel);
    // Preset to the opposite of the expected flag, so the compare only passes if
    // pixelForWavelength writes it.
    bool met = !converged;
    const float found = AutoRecalibration::pixelForWavelength({340.0f, 0.5f}, target, 1280.0f, &met);
    QCOMPARE(met, converged);
    // A pixel found reads the target within the 0.1 nm tolerance.
    const float tolerance = converged ? 0.2f : 0.4f;
    QVERIFY2(std::abs(found - pixel) <= tolerance, qPrintable(QString::number(found)));
}

void TstRecalibration::shiftAndRefit()
{
    PolycalRecord record;
    record.coeffs = {340.0f, 0.5f};
    record.pixels = {100.0f, 600.0f, 1200.0f};
    record.lambdas = {390.0f, 640.0f, 940.0f};
    // Lines read 2 nm too high: every point moves to where the old curve reads 2 nm more.
    QVERIFY(record.shiftPoints(-2.0));
    // A shift of −2 targets each wavelength plus 2 nm: 390 + 2 = 392 nm is pixel 104 on the old
    // curve, so every pixel moves up 4.
    const QVector<float> expected{104.0f, 604.0f, 1204.0f};
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(std::abs(record.pixels[i] - expected[i]) <= 0.2f, qPrintable(QString::number(record.pixels[i])));
    // Only pixels move; the wavelengths keep their values.
    QCOMPARE(record.lambdas, (QVector<float>{390.0f, 640.0f, 940.0f}));
    // Refitting (104, 390), (604, 640), (1204, 940) gives slope 0.5 and intercept 390 − 52 = 338,
    // keeping the number of coefficients.
    QVERIFY(record.refit());
    QCOMPARE(record.coeffs.size(), 2);
    QVERIFY2(std::abs(record.coeffs[0] - 338.0f) < 0.2f, qPrintable(QString::number(record.coeffs[0])));
    QVERIFY(std::abs(record.coeffs[1] - 0.5f) < 1e-3f);
}

void TstRecalibration::unusableRecords_data()
{
    QTest::addColumn<QVector<float>>("coeffs");
    QTest::addColumn<QVector<float>>("pixels");
    QTest::addColumn<QVector<float>>("lambdas");
    QTest::addColumn<bool>("shifted");
    QTest::addColumn<bool>("refitted");

    // Without points or without coefficients there is nothing to shift or refit, and both calls
    // report failure.
    QTest::newRow("no points") << QVector<float>{340, 0.5f} << QVector<float>{} << QVector<float>{} << false << false;
    QTest::newRow("no coefficients") << QVector<float>{} << QVector<float>{100, 1200} << QVector<float>{390, 940}
                                     << false << false;
    // 979.5 nm shifted by −2 targets 981.5 nm, pixel 1283 on this curve, so the shift is refused;
    // the refit of the record still succeeds.
    QTest::newRow("a point beyond the sensor")
        << QVector<float>{340, 0.5f} << QVector<float>{100, 1279} << QVector<float>{390, 979.5f} << false << true;
    // Two points at one wavelength meet at one pixel: a line cannot be fitted.
    QTest::newRow("singular fit") << QVector<float>{340, 0.5f} << QVector<float>{100, 200} << QVector<float>{400, 400}
                                  << true << false;
    // Three coefficients cannot be fitted from two points, so the shift succeeds but the refit
    // fails.
    QTest::newRow("more coefficients than points")
        << QVector<float>{340, 0.5f, 0} << QVector<float>{100, 1200} << QVector<float>{390, 940} << true << false;
}

void TstRecalibration::unusableRecords()
{
    QFETCH(QVector<float>, coeffs);
    QFETCH(QVector<float>, pixels);
    QFETCH(QVector<float>, lambdas);
    QFETCH(bool, shifted);
    QFETCH(bool, refitted);
    PolycalRecord record;
    record.coeffs = coeffs;
    record.pixels = pixels;
    record.lambdas = lambdas;
    QCOMPARE(record.shiftPoints(-2.0), shifted);
    QCOMPARE(record.refit(), refitted);
    // A failed refit must leave the coefficients as they were.
    if (!refitted)
        QCOMPARE(record.coeffs, coeffs);
}

void TstRecalibration::pointsOffTheSensor_data()
{
    QTest::addColumn<QVector<float>>("pixels");
    QTest::addColumn<QVector<float>>("lambdas");
    QTest::addColumn<double>("shift");
    QTest::addColumn<int>("offIndex"); // -1: every point can move
    QTest::addColumn<bool>("pastWidth");
    QTest::addColumn<float>("boundLambda");

    // 340 nm + 0.5 nm per pixel over a sensor of 1280 pixels: 340.5 nm at
    // pixel 1, 980 nm at the width.
    QTest::newRow("every point on the sensor")
        << QVector<float>{100, 1200} << QVector<float>{390, 940} << -2.0 << -1 << false << 0.0f;
    // 979.8 + 0.25 = 980.05 nm, pixel 1280.1, still counts as on the sensor: within the tolerance
    // of the last pixel.
    QTest::newRow("within the tolerance of the width")
        << QVector<float>{100, 1279.6f} << QVector<float>{390, 979.8f} << -0.25 << -1 << false << 0.0f;
    // 979.5 + 2 = 981.5 nm lies past 980 nm, so point 1 is named with the width as its bound.
    QTest::newRow("past the width") << QVector<float>{100, 1279} << QVector<float>{390, 979.5f} << -2.0 << 1 << true
                                    << 980.0f;
    // A positive shift lowers the target: 341 − 2 = 339 nm, below 340.5 nm at pixel 1.
    QTest::newRow("below the first pixel")
        << QVector<float>{2, 1200} << QVector<float>{341, 940} << 2.0 << 0 << false << 340.5f;
    // Where a point starts does not matter: point 0 starts at pixel 0 but its target 341.5 nm is
    // on the sensor, while point 1's target of 1041.5 nm is past the width.
    QTest::newRow("points at the ends of a wider range")
        << QVector<float>{0, 1400} << QVector<float>{340, 1040} << -1.5 << 1 << true << 980.0f;
}

// The point named is the one the search cannot move, at the bound it meets.
void TstRecalibration::pointsOffTheSensor()
{
    QFETCH(QVector<float>, pixels);
    QFETCH(QVector<float>, lambdas);
    QFETCH(double, shift);
    QFETCH(int, offIndex);
    QFETCH(bool, pastWidth);
    QFETCH(float, boundLambda);
    PolycalRecord record;
    record.coeffs = {340.0f, 0.5f};
    record.pixels = pixels;
    record.lambdas = lambdas;
    // pointOffSensor reads the width from the record's params, so the upper bound of 1280 comes
    // from this setting.
    record.params.imageWidth = 1280;

    const std::optional<AutoRecalibration::PointOffSensor> off = AutoRecalibration::pointOffSensor(record, shift);
    QCOMPARE(off.has_value(), offIndex >= 0);
    // pointOffSensor and shiftPoints must agree: the shift succeeds exactly when no point is
    // named.
    QCOMPARE(record.shiftPoints(shift), !off.has_value());
    if (!off)
        return;
    QCOMPARE(off->index, offIndex);
    QCOMPARE(off->pixel, pixels.at(offIndex));
    QCOMPARE(off->lambda, lambdas.at(offIndex));
    // The target is the point's wavelength minus the shift, as in shiftAndRefit.
    QVERIFY(fuzzyEqual(off->target, lambdas.at(offIndex) - shift, 1e-4));
    QCOMPARE(off->pastWidth, pastWidth);
    QCOMPARE(off->boundPixel, pastWidth ? 1280.0f : 1.0f);
    QVERIFY(fuzzyEqual(off->boundLambda, boundLambda, 1e-4));
}

void TstRecalibration::lampLinesGiveTheShift()
{
    AutoRecalibration::Config config;
    QVector<double> shifted;
    // Every reference is read 2 nm high.
    for (double reference : config.referenceWavelengths)
        shifted << reference + 2.0;
    QVector<double> x, y;
    lines(shifted, 340.0, 1039.5, 0.5, 1.0, x, y);
    const QVector<double> matches = AutoRecalibration::matchPeaks(
        AutoRecalibration::lampPeaks(x, y), config.referenceWavelengths, config.peakDetectionWindow_nm);
    // Matches are compared exactly, so each detected peak must land on the sampled position of its
    // shifted line.
    QCOMPARE(matches, shifted);
    // Reference minus match gives −2 for every line, and so for their mean.
    QCOMPARE(AutoRecalibration::averageShift(config.referenceWavelengths, matches), -2.0);
}

// The lines are 11 nm apart and more: past a shift of half that, a line's
// nearest peak is its neighbour's. One shift must put every line within a
// sample of where it reads (0.5 nm here), or the lamp is refused.
void TstRecalibration::linesAlignedByOneShift_data()
{
    QTest::addColumn<QVector<double>>("read");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QVector<double>>("unaligned"); // references left without a line

    QTest::newRow("1.5 nm high") << lampReading(1.5) << 1.5 << QVector<double>{};
    QTest::newRow("6 nm high") << lampReading(6) << 6.0 << QVector<double>{};
    QTest::newRow("12 nm high") << lampReading(12) << 12.0 << QVector<double>{};
    QTest::newRow("14 nm high") << lampReading(14) << 14.0 << QVector<double>{};
    QTest::newRow("14 nm low") << lampReading(-14) << -14.0 << QVector<double>{};
    // A sample's worth apart still counts: the peaks lie on the capture's samples.
    QTest::newRow("one line half a sample off") << lampReading(6, {{510, 0.5}}) << 6.0 + 0.5 / 13 << QVector<double>{};
    // 525 + 14 lies 3 nm from 536: its nearest peak, not its line.
    QTest::newRow("14 nm high, 536 missing") << lampReading(14, {}, {536}) << 14.0 << QVector<double>{536};
    // With 697 dropped, the other 12 lines still give the 1.5 nm shift and 697 alone is left
    // unmatched.
    QTest::newRow("1.5 nm high, 697 missing") << lampReading(1.5, {}, {697}) << 1.5 << QVector<double>{697};
    // 445 reads 15 nm high, 3 nm more than the common 12, so it is left unaligned and the offset
    // stays 12.
    QTest::newRow("12 nm high, 445 read 3 nm farther") << lampReading(12, {{445, 3}}) << 12.0 << QVector<double>{445};
    // With no lines every reference is unaligned, and the offset is not checked.
    QTest::newRow("no line") << QVector<double>{} << 0.0 << lampLines;
}

void TstRecalibration::linesAlignedByOneShift()
{
    QFETCH(QVector<double>, read);
    QFETCH(double, offset);
    QFETCH(QVector<double>, unaligned);
    QVector<double> x, y;
    lines(read, 340.0, 1039.5, 0.5, 1.0, x, y);
    const double tolerance = AutoRecalibration::lineTolerance(x);
    // lineTolerance comes out as the 0.5 nm sample step of this capture.
    QCOMPARE(tolerance, 0.5);
    const AutoRecalibration::LineAlignment alignment =
        AutoRecalibration::alignLines(AutoRecalibration::lampPeaks(x, y), lampLines, 20.0, tolerance);
    // alignLines returns one entry per reference, NaN for each left without a line.
    QCOMPARE(alignment.matches.size(), lampLines.size());
    QCOMPARE(alignment.complete(), unaligned.isEmpty());
    for (int i = 0; i < lampLines.size(); ++i) {
        const double line = lampLines.at(i);
        const double match = alignment.matches.at(i);
        if (unaligned.contains(line))
            QVERIFY2(std::isnan(match), qPrintable(QStringLiteral("%1 paired with %2").arg(line).arg(match)));
        else
            QVERIFY2(read.contains(match) && std::abs(match - line - offset) <= tolerance,
                     qPrintable(QStringLiteral("%1 paired with %2").arg(line).arg(match)));
    }
    // The offset is the mean over the aligned lines: with one line at 6.5 and twelve at 6, (12 × 6
    // + 6.5) / 13 = 6 + 0.5 / 13.
    if (unaligned.size() < lampLines.size())
        QVERIFY2(fuzzyEqual(alignment.offset, offset, 1e-9), qPrintable(QString::number(alignment.offset)));
    // The message is checked only with exactly one line unaligned; for 697 at 1.5 nm it states
    // 1.50 nm and expects the line at 698.5 nm.
    if (unaligned.size() == 1) {
        QCOMPARE(AutoRecalibration::unalignedLinesText(lampLines, alignment, tolerance),
                 QStringLiteral("Couldn't recalibrate: the lamp lines do not read one shift off. 12 of 13 lines read "
                                "%1 nm off their wavelengths; no line lies within 0.5 nm of where that shift puts "
                                "%2 nm (expected at %3 nm).")
                     .arg(QString::number(offset, 'f', 2))
                     .arg(unaligned.first())
                     .arg(QString::number(unaligned.first() + offset, 'f', 1)));
    }
}

// The capture through the corrected calibration: every line, not their
// mean, within a sample of its wavelength.
void TstRecalibration::linesInPlaceAfterTheWrite_data()
{
    QTest::addColumn<QVector<double>>("read");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<double>("largestOffset");
    QTest::addColumn<QString>("missing");

    QTest::newRow("in place") << lampReading(0) << true << 0.0 << QString();
    QTest::newRow("0.5 nm high, a sample") << lampReading(0.5) << true << 0.5 << QString();
    // Their mean, 0.12 nm, is within a sample.
    QTest::newRow("one line 1.5 nm off") << lampReading(0, {{510, 1.5}}) << false << 1.5 << QString();
    // +2 and −2 cancel in the mean, but the largest offset, 2, exceeds a sample.
    QTest::newRow("lines opposite ways") << lampReading(0, {{416, 2}, {590, -2}}) << false << 2.0 << QString();
    // Each line's nearest peak is its neighbour's, their mean -0.23 nm.
    QTest::newRow("14 nm high") << lampReading(14) << false << 14.0 << QString();
    // A missing line fails the check and is named, as text, in missing, while largestOffset stays
    // 0.
    QTest::newRow("a line missing") << lampReading(0, {}, {697}) << false << 0.0 << QStringLiteral("697");
}

void TstRecalibration::linesInPlaceAfterTheWrite()
{
    QFETCH(QVector<double>, read);
    QFETCH(bool, inPlace);
    QFETCH(double, largestOffset);
    QFETCH(QString, missing);
    QVector<double> x, y;
    lines(read, 340.0, 1039.5, 0.5, 1.0, x, y);
    const AutoRecalibration::LinesInPlace check = AutoRecalibration::checkLinesInPlace(
        AutoRecalibration::lampPeaks(x, y), lampLines, 20.0, AutoRecalibration::lineTolerance(x));
    QCOMPARE(check.inPlace, inPlace);
    QVERIFY2(fuzzyEqual(check.largestOffset, largestOffset, 1e-9), qPrintable(QString::number(check.largestOffset)));
    QCOMPARE(check.missing, missing);
}

// A run that does not succeed gives back what it borrowed: the board's
// temporary set of an earlier run, or its stored calibration. Steps: "read S"
// (the board reads back S; B another board), "temporary X", "permanent X",
// "succeeded", then the put-back writes are compared.
void TstRecalibration::failedRunPutsBackWhatWasInForce_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("putBack");

    // Writing the stored S as temporary leaves S in force, so there is nothing to give back.
    QTest::newRow("refused after writing the stored as temporary, first run")
        << QStringList{"read S", "temporary S"} << QStringList{};
    QTest::newRow("correction written and refused, first run")
        << QStringList{"read S", "temporary S", "temporary C"} << QStringList{"temporary S"};
    // The earlier successful run left C as the temporary set, and the failed run gives C back, not
    // the stored S.
    QTest::newRow("refused after a run that succeeded")
        << QStringList{"read S", "temporary S", "temporary C", "succeeded", "read S", "temporary S"}
        << QStringList{"temporary C"};
    QTest::newRow("second correction refused after a run that succeeded")
        << QStringList{"read S", "temporary S", "temporary C", "succeeded", "read S", "temporary S", "temporary D"}
        << QStringList{"temporary C"};
    // The stored calibration changed (a write replaces the temporary set too).
    QTest::newRow("refused after the stored calibration changed")
        << QStringList{"read S", "temporary S", "temporary C", "succeeded", "read T", "temporary T"} << QStringList{};
    // Another board (read B) with the same stored calibration gets nothing back.
    QTest::newRow("refused on another board")
        << QStringList{"read S", "temporary S", "temporary C", "succeeded", "read B", "temporary S"} << QStringList{};
    // A permanent write is undone by rewriting the stored S permanently, then the earlier
    // temporary C is restored, in that order.
    QTest::newRow("permanent correction refused after a run that succeeded")
        << QStringList{"read S", "temporary S", "temporary C", "succeeded", "read S", "temporary S", "permanent D"}
        << QStringList{"permanent S", "temporary C"};
    // After a permanent C succeeded, the failed run puts back a temporary S rather than C.
    QTest::newRow("refused after a permanent correction succeeded")
        << QStringList{"read S", "temporary S", "permanent C", "succeeded", "read S", "temporary S", "temporary D"}
        << QStringList{"temporary S"};
    QTest::newRow("nothing written") << QStringList{"read S"} << QStringList{};
}

void TstRecalibration::failedRunPutsBackWhatWasInForce()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, putBack);
    // Maps a letter to a record whose intercept is 340 plus the letter's distance from 'A', so S
    // gives 358 and C gives 342; the points are the same for all.
    const auto calibration = [](const QString &name) {
        PolycalRecord record;
        record.coeffs = {340.0f + float(name.at(0).unicode() - 'A'), 0.5f};
        record.pixels = {100.0f, 1200.0f};
        record.lambdas = {390.0f, 940.0f};
        return record;
    };
    // Inverts calibration by reading the letter back from the intercept.
    const auto name = [](const PolycalRecord &record) { return QChar('A' + int(record.coeffs.value(0) - 340.0f)); };
    AutoRecalibration::CalibrationInForce inForce;
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        // "read B" reads the same calibration S under board id B-2; every other read comes from
        // board A-1.
        if (words.first() == QLatin1String("read"))
            inForce.runStarted(calibration(words.at(1) == QLatin1String("B") ? QStringLiteral("S") : words.at(1)),
                               words.at(1) == QLatin1String("B") ? QStringLiteral("B-2") : QStringLiteral("A-1"));
        else if (words.first() == QLatin1String("succeeded"))
            inForce.runSucceeded();
        else
            inForce.written(calibration(words.at(1)), words.first() == QLatin1String("permanent"));
    }
    QStringList writes;
    // Each write is rendered as in the step strings so the list can be compared with the row.
    for (const AutoRecalibration::CalibrationInForce::Write &write : inForce.putBack())
        writes << (write.permanent ? QStringLiteral("permanent ") : QStringLiteral("temporary ")) + name(write.record);
    QCOMPARE(writes, putBack);
    // Given back once: a second failure has nothing left to put back.
    QVERIFY(inForce.putBack().isEmpty());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; the moc include supplies the
// meta-object for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TstRecalibration)
#include "tst_recalibration.moc"
