// Colour values of samples under each illuminant and observer, the black
// sample, the refused degree and the two colour differences.
#include "../core/FuzzyCompare.h"
#include "CieTables.h"
#include "Colorimetry.h"

#include <QtTest>

#include <climits>
#include <cmath>
#include <vector>

namespace
{

using R = ColorimetryRecord;

// Sets the same reflectance fraction at every grid point: 1.0 is a perfect white, 0.18 a mid grey
// and 0.0 black.
std::vector<double> flat(double fraction)
{
    return std::vector<double>(CieTables::gridPoints, fraction);
}

// 100 % inside [from, to] nm, 0 elsewhere.
std::vector<double> band(int from, int to)
{
    std::vector<double> out(CieTables::gridPoints, 0.0);
    // gridWavelength turns an index into nanometres. Both bounds are inclusive, so band(600, 780)
    // is 1 from 600 nm through 780 nm.
    for (int i = 0; i < CieTables::gridPoints; ++i) {
        const double nm = CieTables::gridWavelength(i);
        out[size_t(i)] = nm >= from && nm <= to ? 1.0 : 0.0;
    }
    return out;
}

ColorimetryRecord compute(const std::vector<double> &sample, uint32_t illuminant, int degree)
{
    ColorimetryRecord record;
    // A refused computation only logs a warning and still returns the untouched default record, so
    // the caller's comparisons run against defaults.
    const bool ok = Colorimetry::computeColorimetry(sample.data(), CieTables::illuminantTable(illuminant).constData(),
                                                    degree, record);
    if (!ok)
        qWarning("computation refused");
    return record;
}

} // namespace

// Registers LabValue with the meta-type system so that QTest can hold it as a data column.
Q_DECLARE_METATYPE(LabValue)

class TestColorimetry : public QObject
{
    Q_OBJECT

private slots:
    // A sample at 100 % everywhere is the illuminant's own white.
    void perfectWhite_data()
    {
        QTest::addColumn<uint>("illuminant");
        QTest::addColumn<int>("degree");
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("expected");
        // Each call adds one row: one record position for one illuminant and observer, with its
        // expected value.
        const auto row = [](const char *name, uint illuminant, int degree, int position, double expected) {
            QTest::newRow(name) << illuminant << degree << position << expected;
        };
        // D65 white: Y is normalised to 1 and L* to 100, a* and b* are 0, and the sample's u' and
        // v' equal the white point's.
        row("D65 2 X", ILLUMINANT_D65, 2, R::X, 0.950435);
        row("D65 2 Y", ILLUMINANT_D65, 2, R::Y, 1.0);
        row("D65 2 Z", ILLUMINANT_D65, 2, R::Z, 1.088347);
        row("D65 2 x", ILLUMINANT_D65, 2, R::CHROMA_X, 0.312768);
        row("D65 2 y", ILLUMINANT_D65, 2, R::CHROMA_Y, 0.329079);
        row("D65 2 L", ILLUMINANT_D65, 2, R::L_STAR, 100.0);
        row("D65 2 a", ILLUMINANT_D65, 2, R::A_STAR, 0.0);
        row("D65 2 b", ILLUMINANT_D65, 2, R::B_STAR, 0.0);
        row("D65 2 C", ILLUMINANT_D65, 2, R::C_STAR_AB, 0.0);
        row("D65 2 h", ILLUMINANT_D65, 2, R::HUE_AB, 0.0);
        row("D65 2 u'", ILLUMINANT_D65, 2, R::U_PRIME, 0.197848);
        row("D65 2 v'", ILLUMINANT_D65, 2, R::V_PRIME, 0.468372);
        row("D65 2 white u'", ILLUMINANT_D65, 2, R::WHITE_U_PRIME, 0.197848);
        row("D65 2 white v'", ILLUMINANT_D65, 2, R::WHITE_V_PRIME, 0.468372);
        row("D65 2 Yn", ILLUMINANT_D65, 2, R::WHITE_Y, 1.0);
        row("D65 2 R", ILLUMINANT_D65, 2, R::RED, 255.0);
        row("D65 2 G", ILLUMINANT_D65, 2, R::GREEN, 255.0);
        row("A 2 x", ILLUMINANT_A, 2, R::CHROMA_X, 0.447538);
        row("A 2 y", ILLUMINANT_A, 2, R::CHROMA_Y, 0.407435);
        // E's X and Z sit slightly above 1, at 1.000009 and 1.000010, and the 1e-6 tolerance is
        // tight enough to tell them from 1.
        row("E 2 X", ILLUMINANT_E, 2, R::X, 1.000009);
        row("E 2 Y", ILLUMINANT_E, 2, R::Y, 1.0);
        row("E 2 Z", ILLUMINANT_E, 2, R::Z, 1.000010);
        row("D65 10 x", ILLUMINANT_D65, 10, R::CHROMA_X, 0.313855);
        row("D65 10 y", ILLUMINANT_D65, 10, R::CHROMA_Y, 0.331024);
    }
    void perfectWhite()
    {
        QFETCH(uint, illuminant);
        QFETCH(int, degree);
        QFETCH(int, position);
        QFETCH(double, expected);
        const ColorimetryRecord record = compute(flat(1.0), illuminant, degree);
        // Every row shares one tolerance of 1e-6.
        FUZZY_COMPARE_TOL(record.at(position), expected, 1e-6);
    }

    void perfectWhiteBlueAndCopies()
    {
        const ColorimetryRecord r = compute(flat(1.0), ILLUMINANT_D65, 2);
        // Blue for D65 white stops just short of 255, at about 254.92. Checked to 0.005.
        QVERIFY2(std::abs(r.at(R::BLUE) - 254.92) < 0.005, qPrintable(QString::number(r.at(R::BLUE))));
        // L* is stored at four positions, and every copy must equal L_STAR exactly.
        QCOMPARE(r.at(R::L_STAR_LCH_AB), r.at(R::L_STAR));
        QCOMPARE(r.at(R::L_STAR_LUV), r.at(R::L_STAR));
        QCOMPARE(r.at(R::L_STAR_LCH_UV), r.at(R::L_STAR));
    }

    void correlatedColourTemperature_data()
    {
        QTest::addColumn<uint>("illuminant");
        QTest::addColumn<int>("degree");
        QTest::addColumn<int>("cct");
        // The CCT is an integer and depends on the observer: D65 gives 6500 with 2 degrees but
        // 6428 with 10 degrees.
        QTest::newRow("D65 2") << uint(ILLUMINANT_D65) << 2 << 6500;
        QTest::newRow("A 2") << uint(ILLUMINANT_A) << 2 << 2857;
        QTest::newRow("D50 2") << uint(ILLUMINANT_D50) << 2 << 4999;
        QTest::newRow("D65 10") << uint(ILLUMINANT_D65) << 10 << 6428;
    }
    void correlatedColourTemperature()
    {
        QFETCH(uint, illuminant);
        QFETCH(int, degree);
        QFETCH(int, cct);
        QCOMPARE(compute(flat(1.0), illuminant, degree).cct, cct);
    }

    // A grey sample keeps the white's chromaticity at a lower lightness.
    void greySample()
    {
        const ColorimetryRecord r = compute(flat(0.18), ILLUMINANT_D65, 2);
        // A flat 0.18 scales the white's Y of 1 to 0.18 and leaves x at the white's value.
        FUZZY_COMPARE_TOL(r.at(R::Y), 0.18, 1e-12);
        FUZZY_COMPARE_TOL(r.at(R::CHROMA_X), 0.312768, 1e-6);
        // Y = 0.18 lies above the CIE linear-segment limit, so L* takes the cube-root branch: 116
        // × 0.5646 − 16 ≈ 49.5.
        FUZZY_COMPARE_TOL(r.at(R::L_STAR), 116.0 * std::pow(0.18, 0.33333333333333) - 16.0, 1e-9);
        QVERIFY(std::abs(r.at(R::A_STAR)) < 1e-9);
    }

    void blackSample()
    {
        // A black sample must give NaN for every position that needs chromaticity and 0 for the
        // Lab-based and RGB positions.
        const ColorimetryRecord r = compute(flat(0.0), ILLUMINANT_D65, 2);
        for (int position : {int(R::CHROMA_X), int(R::CHROMA_Y), int(R::U_PRIME), int(R::V_1960), int(R::V_PRIME),
                             int(R::U_STAR), int(R::V_STAR), int(R::C_STAR_UV), int(R::HUE_UV)})
            QVERIFY2(std::isnan(r.at(position)), qPrintable(QStringLiteral("position %1").arg(position)));
        for (int position : {int(R::L_STAR), int(R::A_STAR), int(R::B_STAR), int(R::C_STAR_AB), int(R::HUE_AB),
                             int(R::RED), int(R::GREEN), int(R::BLUE)})
            QVERIFY2(r.at(position) == 0.0, qPrintable(QStringLiteral("position %1").arg(position)));
        // INT_MIN marks "no CCT".
        QCOMPARE(r.cct, INT_MIN);
    }

    void otherDegreeComputesNothing()
    {
        ColorimetryRecord record;
        // The record is prefilled so the test can show that a refused degree leaves it untouched.
        record.at(R::X) = 7.0;
        record.cct = 1234;
        const std::vector<double> sample = flat(1.0);
        // QTest fails the test unless this exact debug message is emitted.
        QTest::ignoreMessage(QtDebugMsg, "[MOD LIGHTING] ERROR DEGREE");
        QVERIFY(!Colorimetry::computeColorimetry(sample.data(), CieTables::illuminantTable(ILLUMINANT_D65).constData(),
                                                 5, record));
        QCOMPARE(record.at(R::X), 7.0);
        QCOMPARE(record.cct, 1234);
    }

    // Narrow bands land in the hue quadrant of their a* and b* signs; h_uv
    // stays in radians and may be negative.
    void hueQuadrants_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("minHue");
        QTest::addColumn<double>("maxHue");
        // Hue ranges are in degrees for h_ab. Each band's a* and b* signs place it in one
        // quadrant.
        QTest::newRow("green: a < 0, b > 0") << 510 << 550 << 90.0 << 180.0;
        QTest::newRow("cyan: a < 0, b < 0") << 470 << 500 << 180.0 << 270.0;
        QTest::newRow("violet: a > 0, b < 0") << 380 << 440 << 270.0 << 360.0;
        QTest::newRow("red: a > 0, b > 0") << 600 << 780 << 0.0 << 90.0;
    }
    void hueQuadrants()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, minHue);
        QFETCH(double, maxHue);
        const ColorimetryRecord r = compute(band(from, to), ILLUMINANT_D65, 2);
        const double hue = r.at(R::HUE_AB);
        QVERIFY2(hue > minHue && hue < maxHue, qPrintable(QString::number(hue)));
        QCOMPARE(r.at(R::V_STAR_COPY), r.at(R::V_STAR));
        // h_uv must equal atan2(v*, u*) exactly, in radians, with no shift to a positive range.
        QCOMPARE(r.at(R::HUE_UV), std::atan2(r.at(R::V_STAR), r.at(R::U_STAR)));
    }

    void ciede2000PublishedPairs_data()
    {
        QTest::addColumn<LabValue>("first");
        QTest::addColumn<LabValue>("second");
        QTest::addColumn<double>("expected");
        // Sharma, Wu and Dalal (2005), test data of CIEDE2000.
        QTest::newRow("1") << LabValue{50, 2.6772, -79.7751} << LabValue{50, 0, -82.7485} << 2.0425;
        QTest::newRow("2") << LabValue{50, 3.1571, -77.2803} << LabValue{50, 0, -82.7485} << 2.8615;
        QTest::newRow("3") << LabValue{50, 2.8361, -74.0200} << LabValue{50, 0, -82.7485} << 3.4412;
        QTest::newRow("4") << LabValue{50, -1.3802, -84.2814} << LabValue{50, 0, -82.7485} << 1.0000;
        // The a values are ±2.49 and the b values have tiny opposite signs, so the two hue angles
        // straddle 0°/360°.
        QTest::newRow("hue across 0") << LabValue{50, 2.49, -0.001} << LabValue{50, -2.49, 0.0009} << 7.1792;
        QTest::newRow("17") << LabValue{50, 2.5, 0} << LabValue{73, 25, -18} << 27.1492;
        QTest::newRow("24") << LabValue{60.2574, -34.0099, 36.2677} << LabValue{60.4626, -34.1751, 39.4387} << 1.2644;
        QTest::newRow("34") << LabValue{2.0776, 0.0795, -1.1350} << LabValue{0.9033, -0.0636, -0.5514} << 0.9082;
        // With mean L at 50, S_L = 1 and both chromas are 0, so ΔE00 reduces to ΔL = 10.
        QTest::newRow("neutral, L 45 and 55") << LabValue{45, 0, 0} << LabValue{55, 0, 0} << 10.0;
        QTest::newRow("same colour") << LabValue{60, 20, -30} << LabValue{60, 20, -30} << 0.0;
    }
    void ciede2000PublishedPairs()
    {
        QFETCH(LabValue, first);
        QFETCH(LabValue, second);
        QFETCH(double, expected);
        // Computing both orders checks that deltaE2000 is symmetric.
        const double forward = Colorimetry::deltaE2000(first, second);
        const double backward = Colorimetry::deltaE2000(second, first);
        QVERIFY2(std::abs(forward - expected) < 1e-4, qPrintable(QString::number(forward, 'f', 6)));
        QVERIFY2(std::abs(backward - expected) < 1e-4, qPrintable(QString::number(backward, 'f', 6)));
    }

    void deltaE1976()
    {
        QCOMPARE(Colorimetry::deltaE1976({50, 10, 10}, {50, 10, 10}), 0.0);
        // Euclidean distance: a differs by 4, L by 3 and b by 0, giving exactly 5.
        QCOMPARE(Colorimetry::deltaE1976({50, 0, 0}, {53, 4, 0}), 5.0);
        // Single precision: the result is a float's value.
        const double d = Colorimetry::deltaE1976({50, 2.6772, -79.7751}, {50, 0, -82.7485});
        // The result must survive a round trip through float unchanged, which shows it was
        // computed in single precision.
        QCOMPARE(d, double(float(d)));
        // The expected value is the Euclidean distance: Δa = 2.6772 and Δb = 82.7485 − 79.7751 =
        // 2.9734.
        FUZZY_COMPARE_TOL(d, std::hypot(2.6772, 2.9734), 1e-6);
    }

    void cctOfNonNumbers()
    {
        // A NaN chromaticity gives INT_MIN.
        QCOMPARE(Colorimetry::mcCamyCct(std::nan(""), 0.3), INT_MIN);
        // y = 0.1858 makes the McCamy denominator zero.
        QCOMPARE(Colorimetry::mcCamyCct(0.3, 0.1858), INT_MIN); // infinite slope
        // truncatedOrMin truncates toward zero, so 6500.9 gives 6500 and −12.7 gives −12. A value
        // outside int range, such as 1e12, gives INT_MIN.
        QCOMPARE(Colorimetry::truncatedOrMin(6500.9), 6500);
        QCOMPARE(Colorimetry::truncatedOrMin(-12.7), -12);
        QCOMPARE(Colorimetry::truncatedOrMin(1e12), INT_MIN);
    }
};

QTEST_GUILESS_MAIN(TestColorimetry)
#include "tst_colorimetry.moc"
