/*
 * Qt Test suite for the IntensityCalibration functions: it checks how Vectors builds its
 * wavelength grid, recomputes the correction, scales the lamp curve from the slider and loads lamp
 * files by wavelength, and how calibration text is parsed and refused. It also checks the
 * dark-and-lamp capture sequence sent over a CalibrationLink. Each data-driven slot has a matching
 * _data slot that adds rows, which the slot reads with QFETCH or QTEST. RecordingLink and the
 * CaptureSteps lambdas append to one shared events list, so a test can compare the exact order of
 * commands, pauses, alerts and captures.
 */
#include "CalibrationLink.h"
#include "FuzzyCompare.h"
#include "IntensityCalibration.h"

#include <QBuffer>
#include <QtTest>

using namespace IntensityCalibration;

namespace
{
// Records what the capture procedure sends and shows, in order.
class RecordingLink : public CalibrationLink
{
public:
    // Holds, in call order, the trimmed command lines, "pause N" entries, and the "alert" and
    // "capture" entries that captureSequence's lambdas push into the same list.
    QStringList events;
    bool send(const QByteArray &line) override
    {
        // Trimming strips the line terminator, so expectations can be written as bare commands
        // such as "LBM1".
        events << QString::fromLatin1(line.trimmed());
        return true;
    }
    // No answer ever comes back, while every send and acknowledgement succeeds, so only the order
    // of what is sent is under test.
    std::optional<QByteArray> nextAnswer(int) override { return std::nullopt; }
    bool awaitAcknowledgement() override { return true; }
    void pause(int ms) override { events << QStringLiteral("pause %1").arg(ms); }
    // Deliberately a no-op: the separator choice is not recorded and does not appear in events.
    void useLfSeparator() override {}
};

// A 1200-point grid from 300 to 900 nm (0.5 nm steps).
Vectors gridOf(int count = 1200)
{
    Vectors v;
    // The step is (900 - 300) / 1200 = 0.5 nm, so the last point is 899.5 nm and 900 itself is
    // never on the grid.
    v.resize(count, 300, 900);
    return v;
}
} // namespace

class TstIntensityCalibration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridAndResize();
    void correction_data();
    void correction();
    void shortCaptureKeepsHundredPercent();
    void yRangeOnlyInsideTheRescaleRange();
    void sliderAndSpinConversions_data();
    void sliderAndSpinConversions();
    void lampCurveLoad_data();
    void lampCurveLoad();
    void correctionNeedsCapturesAndLamp_data();
    void correctionNeedsCapturesAndLamp();
    void calibrationLines_data();
    void calibrationLines();
    void lastLineWithoutNewlineKeepsItsDigits();
    void calibrationFiles_data();
    void calibrationFiles();
    void captureSequence_data();
    void captureSequence();
};

void TstIntensityCalibration::gridAndResize()
{
    Vectors v = gridOf();
    QCOMPARE(v.calGrid.size(), 1200);
    QCOMPARE(v.calGrid.first(), 300.0);
    QCOMPARE(v.calGrid.at(1), 300.5);
    QCOMPARE(v.calGrid.last(), 899.5);
    QCOMPARE(v.masterCurve.size(), 1200);

    // Growing keeps what was there and adds zeros.
    v.capturedSpectrum[3] = 42;
    // (1000 - 300) / 1400 is again 0.5 nm, so the new grid continues the old spacing and point
    // 1399 lies at 999.5 nm.
    v.resize(1400, 300, 1000);
    QCOMPARE(v.capturedSpectrum.size(), 1400);
    QCOMPARE(v.capturedSpectrum.at(3), 42.0);
    QCOMPARE(v.capturedSpectrum.at(1399), 0.0);
    // Compared fuzzily because the grid value is computed, not stored exactly.
    FUZZY_COMPARE(v.calGrid.at(1399), 300 + 1399 * 0.5);
}

void TstIntensityCalibration::correction_data()
{
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<double>("lamp");
    QTest::addColumn<double>("capture");
    QTest::addColumn<double>("at500");
    QTest::addColumn<double>("corrected500");

    // At 500 nm, inside 400 to 700: correction = 100 × 2000 / 1000 = 200 %, and the corrected
    // capture = 1000 × 200 / 100 = 2000.
    QTest::newRow("inside the range") << 400 << 700 << 2000.0 << 1000.0 << 200.0 << 2000.0;
    // With no range every point keeps the neutral 100 %, so the corrected capture equals the raw
    // 1000.
    QTest::newRow("range 0/0: nothing inside") << 0 << 0 << 2000.0 << 1000.0 << 100.0 << 1000.0;
    // A capture close to zero expects a 0 % correction and a corrected value of 0, not an enormous
    // ratio.
    QTest::newRow("near-zero capture") << 400 << 700 << 2000.0 << 0.001 << 0.0 << 0.0;
    // A negative capture also expects 0, never a negative percentage.
    QTest::newRow("negative capture") << 400 << 700 << 2000.0 << -5.0 << 0.0 << 0.0;
    QTest::newRow("0 over 0") << 400 << 700 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TstIntensityCalibration::correction()
{
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(double, lamp);
    QFETCH(double, capture);
    QFETCH(double, at500);
    QFETCH(double, corrected500);

    Vectors v = gridOf();
    v.sourceFileCurve.fill(lamp);
    v.capturedSpectrum.fill(capture);
    // Arguments are the point count, then the range ends as floats. The ends are exclusive, as the
    // checks below show.
    v.recompute(1200, float(lo), float(hi));
    const int i500 = 400; // 300 + 400 x 0.5
    QCOMPARE(v.calGrid.at(i500), 500.0);
    FUZZY_COMPARE(v.newCorrection.at(i500), at500);
    FUZZY_COMPARE(v.correctedCapture.at(i500), corrected500);
    // The range ends themselves are outside (strict comparison).
    QCOMPARE(v.newCorrection.at(200), 100.0); // 400 nm
    QCOMPARE(v.newCorrection.at(800), 100.0); // 700 nm
    // Index 0 is 300 nm, outside every row's range, so it always stays at the neutral 100 %.
    QCOMPARE(v.newCorrection.at(0), 100.0);
}

void TstIntensityCalibration::shortCaptureKeepsHundredPercent()
{
    // A capture that timed out is empty; one that came back short covers only its points.
    for (int captured : {0, 500}) {
        Vectors v = gridOf();
        v.sourceFileCurve.fill(2000);
        // 0 points stands for a timed-out capture; 500 points for one that returned short of the
        // 1200-point grid.
        v.capturedSpectrum = QVector<double>(captured, 1000.0);
        v.recompute(1200, 300, 900);
        // The correction still spans the whole grid even when the capture is shorter.
        QCOMPARE(v.newCorrection.size(), 1200);
        if (captured > 0)
            QCOMPARE(v.newCorrection.at(captured - 1), 200.0);
        // Index 501 lies past the captured points, so it stays at 100 %. With an empty capture,
        // index 1 shows the same.
        QCOMPARE(v.newCorrection.at(captured + 1), 100.0);
        QCOMPARE(v.newCorrection.last(), 100.0);
        // Grid points without a captured value yield a corrected value of 0.
        QCOMPARE(v.correctedCapture.last(), 0.0);
    }
}

void TstIntensityCalibration::yRangeOnlyInsideTheRescaleRange()
{
    Vectors v = gridOf();
    // Every other curve keeps its zeros, so 0 inside the range becomes the minimum.
    v.newCorrection.fill(100);
    v.capturedSpectrum[400] = 5000;  // 500 nm
    v.masterCurve[0] = -7;           // 300 nm: outside 300 < x < 600
    v.storedCorrection[700] = 99999; // 650 nm
    // Only points strictly between 300 and 600 nm count. The -7 at 300 nm and 99999 at 650 nm are
    // left out, giving 0 to 5000.
    const auto range = v.yRange(300, 600);
    QVERIFY(range);
    QCOMPARE(range->first, 0.0);
    QCOMPARE(range->second, 5000.0);
    // An empty range gives no y range at all.
    QVERIFY(!v.yRange(0, 0));
    // A default Vectors has no grid points, so it also yields none.
    QVERIFY(!Vectors().yRange(300, 600));
}

void TstIntensityCalibration::sliderAndSpinConversions_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<double>("percent");
    // The slider holds hundredths of a percent: 10000 is 100 %.
    QTest::newRow("default") << 10000 << 100.0;
    QTest::newRow("150 %") << 15000 << 150.0;
    QTest::newRow("87.5 %") << 8750 << 87.5;
    // In double arithmetic 0.29 × 100 is 28.999999999999996. Truncating it would give slider 28,
    // so the conversion must round to 29.
    QTest::newRow("0.29 % is not truncated to 0.28") << 29 << 0.29;
    QTest::newRow("top") << 100000 << 1000.0;
}

void TstIntensityCalibration::sliderAndSpinConversions()
{
    QFETCH(int, slider);
    QFETCH(double, percent);
    // sliderPercent's result is cast to double and compared fuzzily, since 0.29 has no exact
    // binary value.
    FUZZY_COMPARE(double(sliderPercent(slider)), percent);
    QCOMPARE(sliderValueForPercent(percent), slider);
    // Equal values must not trigger an update; a 0.01 difference must.
    QVERIFY(!spinNeedsUpdate(percent, sliderPercent(slider)));
    QVERIFY(spinNeedsUpdate(percent + 0.01, sliderPercent(slider)));

    // The lamp curve follows the slider.
    Vectors v = gridOf(4);
    v.sourceFileRaw = {1000, 2000, 0, 4};
    // The curve is raw × percent / 100. At slider 15000, raw 1000 becomes 1500, written here as 10
    // × percent.
    v.applyScale(slider, 4);
    // fuzzyMismatch returns an empty string when every element matches; otherwise its text becomes
    // the failure message.
    QVERIFY2(fuzzyMismatch(v.sourceFileCurve, {10 * percent, 20 * percent, 0, 0.04 * percent}).isEmpty(),
             qPrintable(fuzzyMismatch(v.sourceFileCurve, {10 * percent, 20 * percent, 0, 0.04 * percent})));
}

// A lamp with a kink at every nanometre, straight in between: what a file
// sampled every nanometre or finer holds, and the truth at every grid point.
double lampAt(double nm)
{
    // Whole-nanometre value: 2 + 0.01 per nm above 300, plus 0.5 on odd nanometres. For example,
    // 301 nm gives 2.51.
    const auto kinked = [](double whole) { return 2.0 + 0.01 * (whole - 300.0) + (int(whole) % 2 == 0 ? 0.0 : 0.5); };
    const double below = std::floor(nm);
    // Straight line between neighbouring whole nanometres: 300.5 nm gives (2.0 + 2.51) / 2 =
    // 2.255.
    return kinked(below) + (nm - below) * (kinked(below + 1) - kinked(below));
}

QList<QPointF> lampFile(double from, double to, double step)
{
    QList<QPointF> pairs;
    // The sign of step picks the stop test, so a negative step builds a file with descending
    // wavelengths. Steps of 0.5 and 1 add exactly in binary.
    for (double nm = from; step > 0 ? nm <= to : nm >= to; nm += step)
        pairs << QPointF(nm, lampAt(nm));
    return pairs;
}

void TstIntensityCalibration::lampCurveLoad_data()
{
    QTest::addColumn<QList<QPointF>>("pairs");
    QTest::addColumn<float>("lo");
    QTest::addColumn<float>("hi");
    QTest::addColumn<QString>("refusal"); // a part of it; empty: loaded

    // One row per grid point, 300 to 899.5 nm, so row k matches grid point k only in this case.
    QTest::newRow("on the grid") << lampFile(300, 899.5, 0.5) << 400.0f << 700.0f << QString();
    QTest::newRow("every nanometre") << lampFile(290, 910, 1) << 400.0f << 700.0f << QString();
    QTest::newRow("every nanometre, descending") << lampFile(910, 290, -1) << 400.0f << 700.0f << QString();
    QTest::newRow("starts inside the range")
        << lampFile(450, 910, 1) << 400.0f << 700.0f << QStringLiteral("covers 450 to 910 nm");
    // Range ends are exclusive, so the file must cover the interior grid points 400.5 to 699.5 nm,
    // and 650 falls short.
    QTest::newRow("ends inside the range")
        << lampFile(290, 650, 1) << 400.0f << 700.0f << QStringLiteral("needs 400.5 to 699.5 nm");
    // With a 0/0 range there is nothing to cover, so a file spanning only 450 to 650 nm is
    // accepted.
    QTest::newRow("no range set yet: any span") << lampFile(450, 650, 1) << 0.0f << 0.0f << QString();
    QTest::newRow("one line") << QList<QPointF>{{500, 1}} << 0.0f << 0.0f << QStringLiteral("at least two lines");
}

// The lamp is read by wavelength: row k of the file is not grid point k.
void TstIntensityCalibration::lampCurveLoad()
{
    QFETCH(QList<QPointF>, pairs);
    QFETCH(float, lo);
    QFETCH(float, hi);
    QFETCH(QString, refusal);
    Vectors v = gridOf();
    v.sourceFileCurve.fill(-7);
    // Slider 15000 applies 150 %. An empty return means loaded; otherwise it is the refusal text.
    const QString refused = v.loadLampCurve(pairs, 300, 900, 1200, 15000, lo, hi);
    QVERIFY2(refusal.isEmpty() ? refused.isEmpty() : refused.contains(refusal), qPrintable(refused));
    if (!refusal.isEmpty()) {
        // A refused file leaves the previous curve (all -7) untouched and sets no lampSpan.
        QCOMPARE(v.sourceFileCurve, QVector<double>(1200, -7));
        QVERIFY(!v.lampSpan);
        return;
    }
    QCOMPARE(v.sourceFileX, v.calGrid);
    // Taking min and max of both ends handles descending files too.
    const double low = qMin(pairs.first().x(), pairs.last().x());
    const double high = qMax(pairs.first().x(), pairs.last().x());
    for (int i = 0; i < 1200; ++i) {
        const double nm = v.calGrid.at(i);
        // Grid points outside the file's span are not checked.
        if (nm < low || nm > high)
            continue;
        const double truth = lampAt(nm);
        // Scale 150 % of the values times 1000.
        QVERIFY2(qAbs(v.sourceFileRaw.at(i) - 1000 * truth) < 1e-6 * 1000 * truth, qPrintable(QString::number(nm)));
        QVERIFY2(qAbs(v.sourceFileCurve.at(i) - 1500 * truth) < 1e-6 * 1500 * truth, qPrintable(QString::number(nm)));
    }
}

// CALIBRATE writes only a correction made of this run's dark and lamp
// captures and a lamp file that covers the calibration range.
void TstIntensityCalibration::correctionNeedsCapturesAndLamp_data()
{
    QTest::addColumn<bool>("darkCaptured");
    QTest::addColumn<bool>("lampCaptured");
    QTest::addColumn<double>("fileFrom"); // 0: no lamp file loaded
    QTest::addColumn<float>("hi");
    QTest::addColumn<QString>("refusal"); // a part of it; empty: written

    const QString captures = QStringLiteral("needs a dark and a lamp capture");
    QTest::newRow("both captured, lamp covers") << true << true << 290.0 << 700.0f << QString();
    QTest::newRow("dark timed out") << false << true << 290.0 << 700.0f << captures;
    QTest::newRow("lamp timed out") << true << false << 290.0 << 700.0f << captures;
    QTest::newRow("no lamp file") << true << true << 0.0 << 700.0f << QStringLiteral("needs the lamp file");
    QTest::newRow("range moved beyond the lamp") << true << true << 450.0 << 700.0f << QStringLiteral("covers 450");
    // lo = hi = 400 leaves an empty range, so neither a lamp file nor lamp coverage is needed and
    // the factors stay neutral.
    QTest::newRow("empty range: neutral table") << true << true << 0.0 << 400.0f << QString();
}

void TstIntensityCalibration::correctionNeedsCapturesAndLamp()
{
    QFETCH(bool, darkCaptured);
    QFETCH(bool, lampCaptured);
    QFETCH(double, fileFrom);
    QFETCH(float, hi);
    QFETCH(QString, refusal);
    Vectors v = gridOf();
    RecordingLink link;
    CaptureSteps steps;
    steps.sendAlert = [](const QString &) {};
    steps.capture = [&](QVector<double> &values, int source) {
        // Dark reads 10 and lamp 1010 everywhere, a difference of 1000 per point.
        values = QVector<double>(1200, source == darkSource ? 10.0 : 1010.0);
        // Each capture reports success from its own row flag, so the dark and the lamp can time
        // out independently.
        return source == darkSource ? darkCaptured : lampCaptured;
    };
    // A good run first: a failed one later must not borrow its captures.
    captureDarkAndLamp(v, link, CaptureSteps{steps.sendAlert, [](QVector<double> &values, int) {
                                                 values = QVector<double>(1200, 500.0);
                                                 return true;
                                             }});
    captureDarkAndLamp(v, link, steps);
    // fileFrom 0 means no file is loaded. Otherwise it loads at 100 % (slider 10000) with a 0/0
    // range, so the span is not refused here.
    if (fileFrom > 0)
        QVERIFY(v.loadLampCurve(lampFile(fileFrom, 910, 1), 300, 900, 1200, 10000, 0, 0).isEmpty());
    // correctionRefusal is asked after recompute with the same range that recompute used.
    v.recompute(1200, 400, hi);
    const QString refused = v.correctionRefusal(1200, 400, hi);
    QVERIFY2(refusal.isEmpty() ? refused.isEmpty() : refused.contains(refusal), qPrintable(refused));
    if (refusal.isEmpty()) {
        // Factors are ratios, not percentages: 1.0 outside the range.
        const QVector<double> factors = v.newFactors(1200);
        QCOMPARE(factors.size(), 1200);
        // 300 nm lies outside every row's range.
        QCOMPARE(factors.at(0), 1.0);
        // Only a non-empty range has a point inside it to check.
        if (hi > 400)
            FUZZY_COMPARE(factors.at(500), v.sourceFileCurve.at(500) / 1000.0); // 550 nm: lamp / (1010 - 10)
    }
}

void TstIntensityCalibration::calibrationLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("used");
    QTest::addColumn<QPointF>("pair");

    QTest::newRow("comma") << QByteArray("500,1.2\n") << true << QPointF(500, 1.2);
    QTest::newRow("semicolon") << QByteArray("500;1.2\n") << true << QPointF(500, 1.2);
    QTest::newRow("space") << QByteArray("500 1.2\n") << true << QPointF(500, 1.2);
    // Consecutive separators leave an empty field, which is dropped, so two fields remain.
    QTest::newRow("empty field removed") << QByteArray("500,,1.2\n") << true << QPointF(500, 1.2);
    QTest::newRow("CR LF") << QByteArray("500,1.2\r\n") << true << QPointF(500, 1.2);
    QTest::newRow("no line end") << QByteArray("900,1.5") << true << QPointF(900, 1.5);
    QTest::newRow("space after comma") << QByteArray("500, 1.2\n") << true << QPointF(500, 1.2);
    QTest::newRow("text is no pair") << QByteArray("abc,1.2\n") << false << QPointF();
    QTest::newRow("text value is no pair") << QByteArray("500,n/a\n") << false << QPointF();
    QTest::newRow("nan") << QByteArray("500,nan\n") << false << QPointF();
    QTest::newRow("infinity") << QByteArray("inf,1.2\n") << false << QPointF();
    // 1e999 overflows a double, so it is refused rather than read as infinity.
    QTest::newRow("beyond double precision") << QByteArray("500,1e999\n") << false << QPointF();
    QTest::newRow("no-break space and Unicode minus") << QByteArray("500\xc2\xa0;\xe2\x88\x92"
                                                                    "1.5\n")
                                                      << true << QPointF(500, -1.5);
    // A decimal comma splits the line into four fields, so no pair is taken.
    QTest::newRow("decimal comma is two fields") << QByteArray("500,5;1,2\n") << false << QPointF();
    QTest::newRow("three fields") << QByteArray("500,1.2,3\n") << false << QPointF();
    QTest::newRow("one field") << QByteArray("500\n") << false << QPointF();
    QTest::newRow("empty") << QByteArray("\n") << false << QPointF();
}

void TstIntensityCalibration::calibrationLines()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, used);
    QFETCH(QPointF, pair);
    const std::optional<QPointF> parsed = parseCalibrationLine(line);
    QCOMPARE(parsed.has_value(), used);
    if (used)
        QCOMPARE(*parsed, pair);
}

void TstIntensityCalibration::lastLineWithoutNewlineKeepsItsDigits()
{
    // The comment line counts as the single skipped line. The last line has no newline yet must
    // keep its final digits.
    QByteArray text("300,1.0\n# comment line\n500;1.25\n900,1.5");
    QBuffer file(&text);
    // Text mode turns CR LF into LF before the reader sees it.
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const CalibrationText read = readCalibrationText(file);
    QCOMPARE(read.pairs, (QList<QPointF>{{300, 1.0}, {500, 1.25}, {900, 1.5}}));
    QCOMPARE(read.skippedLines, 1);
    QVERIFY(read.refusal.isEmpty());
}

// Lines that are not two finite numbers are skipped and counted, never read
// as 0 (a 0 would become a 0 % correction in the board's flash).
void TstIntensityCalibration::calibrationFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QPointF>>("pairs");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QString>("refusal");
    // The header, nan, inf and "-" lines make 4 skipped lines; only the two numeric pairs are
    // kept.
    QTest::newRow("header line and bad values counted")
        << QByteArray("Wavelength (nm),Irradiance\n300,1.0\n310,nan\n320,inf\n330,-\n340,2.5\n")
        << QList<QPointF>{{300, 1.0}, {340, 2.5}} << 4 << QString();
    // Empty or whitespace-only lines, including a no-break space, are ignored without counting.
    QTest::newRow("blank lines are not counted")
        << QByteArray("\n300,1.0\r\n \t\n\xc2\xa0\n310,2\n") << QList<QPointF>{{300, 1.0}, {310, 2}} << 0 << QString();
    QTest::newRow("nothing readable: refused")
        << QByteArray("wavelength,value\nabc,def\n300,nan\n") << QList<QPointF>{} << 3
        << QStringLiteral("The file holds no line of two numbers (wavelength, value).");
    QTest::newRow("empty: refused") << QByteArray() << QList<QPointF>{} << 0
                                    << QStringLiteral("The file holds no line of two numbers (wavelength, value).");
    // Numbers in a form this reader does not take are named, not skipped.
    const QString tab = QStringLiteral("Line %1 separates its numbers with a tab: separate them with a comma, a "
                                       "semicolon or a space. The file was not used.");
    const QString comma = QStringLiteral("Line %1 writes its numbers with a decimal comma (\"%2\"): write them with "
                                         "a decimal point. The file was not used.");
    QTest::newRow("tab-separated: refused")
        << QByteArray("nm\tvalue\n340\t1.0\n1040\t1.2\n") << QList<QPointF>{} << 3 << tab.arg(2);
    // A single tab-separated line refuses the whole file, even though the other lines read well.
    QTest::newRow("one tab-separated line among pairs: refused")
        << QByteArray("340 1.0\n500\t1.1\n1040 1.2\n") << QList<QPointF>{} << 1 << tab.arg(2);
    QTest::newRow("decimal comma, semicolons: refused")
        << QByteArray("340;1,0\n1040;1,25\n") << QList<QPointF>{} << 2 << comma.arg(1).arg("340;1,0");
    QTest::newRow("decimal comma, spaces: refused")
        << QByteArray("340,5 1,5\r\n1040 1.2\r\n") << QList<QPointF>{} << 1 << comma.arg(1).arg("340,5 1,5");
    // A tab inside a non-numeric line is just a skipped text line, not a refusal.
    QTest::newRow("a tab in a text line is no number")
        << QByteArray("lamp\tfile\n340 1\n1040 2\n") << QList<QPointF>{{340, 1}, {1040, 2}} << 1 << QString();
    // A value the table cannot hold is refused by its line, never replaced
    // by a stand-in; so are wavelengths in no order, which interpolation
    // between neighbours would turn into values the file never gave.
    const auto notUsed = [](const char *why) {
        return QString::fromLatin1(why) + QStringLiteral(" The file was not used.");
    };
    QTest::newRow("first line twice: refused")
        << QByteArray("340 1\n340 1\n341 1.2\n") << QList<QPointF>{} << 0
        << notUsed("Line 2 gives 340 nm after 340 nm on line 1: the wavelengths must rise (or fall) from one line "
                   "to the next.");
    QTest::newRow("unsorted: refused")
        << QByteArray("nm,value\n300,1\n500,1\n400,1\n600,1\n") << QList<QPointF>{} << 1
        << notUsed("Line 4 gives 400 nm after 500 nm on line 3: the wavelengths must rise (or fall) from one line "
                   "to the next.");
    // Each offending line is listed, whatever its separator.
    QTest::newRow("negative values: refused, naming their lines")
        << QByteArray("490 1\n500 -0.5\n505,-0.5\n510 -0.5\n520 1\n") << QList<QPointF>{} << 0
        << notUsed("Values below 0 or beyond 3.40282e+38 cannot be stored, on line(s) 2, 3, 4.");
    // 1e39 exceeds the largest float, 3.40282e+38, even though it fits a double.
    QTest::newRow("beyond a float: refused")
        << QByteArray("639 1.2\n640 1e39\n641 1.301\n") << QList<QPointF>{} << 0
        << notUsed("Values below 0 or beyond 3.40282e+38 cannot be stored, on line(s) 2.");
    QTest::newRow("a wavelength beyond a float: refused")
        << QByteArray("300 1\n1e39 1\n") << QList<QPointF>{} << 0
        << notUsed("Values below 0 or beyond 3.40282e+38 cannot be stored, on line(s) 2.");
    // Zero values and a falling wavelength order are both accepted.
    QTest::newRow("falling wavelengths and a 0 are used")
        << QByteArray("900 0\n300 1.5\n") << QList<QPointF>{{900, 0}, {300, 1.5}} << 0 << QString();
    QByteArray manyNegative;
    for (int nm = 300; nm < 312; ++nm)
        manyNegative += QByteArray::number(nm) + " -1\n";
    // Twelve lines, 300 to 311 nm, each hold -1: only the first ten are listed, then "and 2 more".
    QTest::newRow("many lines: the first ten named")
        << manyNegative << QList<QPointF>{} << 0
        << notUsed("Values below 0 or beyond 3.40282e+38 cannot be stored, on line(s) 1, 2, 3, 4, 5, 6, 7, 8, 9, "
                   "10 and 2 more.");
    // Newlines fill the buffer to one byte past the limit; the readable pair is then prepended.
    QByteArray tooLarge(int(maxCalibrationFileBytes) + 1, '\n');
    tooLarge.prepend("300,1\n");
    // Truncating back to limit + 1 bytes keeps the file just over the limit while it still starts
    // with a pair. The message puts the limit at 4 MiB, 4194304 bytes.
    tooLarge.resize(int(maxCalibrationFileBytes) + 1);
    QTest::newRow("beyond the size limit: refused unread")
        << tooLarge << QList<QPointF>{} << 0
        << QStringLiteral("The file holds 4194305 bytes; at most 4 MiB can be opened.");
}

void TstIntensityCalibration::calibrationFiles()
{
    QFETCH(QByteArray, text);
    QBuffer file(&text);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const CalibrationText read = readCalibrationText(file);
    // QTEST compares against the current row's column of that name.
    QTEST(read.pairs, "pairs");
    QTEST(read.skippedLines, "skipped");
    QTEST(read.refusal, "refusal");
    // The skipped-lines text is empty exactly when no line was skipped.
    QCOMPARE(skippedLinesText(read).isEmpty(), read.skippedLines == 0);
}

void TstIntensityCalibration::captureSequence_data()
{
    QTest::addColumn<int>("darkLength"); // -1: the dark capture times out
    QTest::addColumn<int>("lampLength"); // -1: the lamp capture times out
    QTest::addColumn<QString>("message");
    QTest::addColumn<QVector<double>>("captured");

    // Lamp values 100, 200, 300 minus dark 10 give 90, 190, 290.
    QTest::newRow("both") << 3 << 3 << QString() << QVector<double>{90, 190, 290};
    // Two dark points against three lamp points: the message is returned and the lamp values are
    // kept without subtraction.
    QTest::newRow("length mismatch keeps the raw lamp")
        << 2 << 3 << QString::fromLatin1(lengthMismatchMessage) << QVector<double>{100, 200, 300};
    // When the dark times out, no lamp capture is taken and the spectrum stays empty.
    QTest::newRow("dark timed out: no lamp capture") << -1 << 3 << QString() << QVector<double>{};
    QTest::newRow("lamp timed out") << 3 << -1 << QString() << QVector<double>{};
}

void TstIntensityCalibration::captureSequence()
{
    QFETCH(int, darkLength);
    QFETCH(int, lampLength);
    QFETCH(QString, message);
    QFETCH(QVector<double>, captured);

    Vectors v = gridOf(3);
    RecordingLink link;
    CaptureSteps steps;
    steps.sendAlert = [&](const QString &text) { link.events << QStringLiteral("alert ") + text.trimmed(); };
    steps.capture = [&](QVector<double> &values, int source) {
        link.events << QStringLiteral("capture %1").arg(source);
        const int length = source == darkSource ? darkLength : lampLength;
        values.clear();
        for (int i = 0; i < length; ++i)
            values << (source == darkSource ? 10.0 : 100.0 * (i + 1));
        // A length of -1 adds no values and reports a timeout.
        return length >= 0;
    };
    QCOMPARE(captureDarkAndLamp(v, link, steps), message);
    QCOMPARE(v.capturedSpectrum, captured);

    // Each command is followed by a 250 ms pause, and the dark alert comes before the first
    // capture, which is taken with source 0.
    QStringList expected{"LBM1",      "pause 250", "FBM1",
                         "pause 250", "SCM0",      "alert " + QString(darkAlertText).trimmed(),
                         "pause 250", "capture 0"};
    // The lamp alert and the capture with source 2 follow only when the dark capture did not time
    // out.
    if (darkLength >= 0)
        expected << "alert " + QString(sourceAlertText).trimmed() << "pause 250"
                 << "capture 2";
    QCOMPARE(link.events, expected);
}

// Runs the suite without a GUI application object.
QTEST_GUILESS_MAIN(TstIntensityCalibration)
#include "tst_intensitycalibration.moc"
