#include "DisplayPipeline.h"
#include "FuzzyCompare.h"

#include <QtTest>

#include <limits>

using namespace DisplayPipeline;
using Doubles = QVector<double>;

Q_DECLARE_METATYPE(XConversion)

class TstDisplayPipeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convertX_data();
    void convertX();
    void convertY_data();
    void convertY();
    void intensitiesFromFile_data();
    void intensitiesFromFile();
    void normalisationFactor_data();
    void normalisationFactor();
    void pixelWindow_data();
    void pixelWindow();
    void uniformSamples();
};

void TstDisplayPipeline::convertX_data()
{
    QTest::addColumn<Doubles>("x");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("laser");
    QTest::addColumn<XConversion>("conversion");
    QTest::addColumn<Doubles>("expected");

    const auto converted = XConversion::Converted;
    const auto hidden = XConversion::Hidden;
    const auto unchanged = XConversion::Unchanged;
    const Doubles nm{600};
    const Doubles waveNumber{1e7 / 600};
    const Doubles shift{2130.3285};

    QTest::newRow("nm in nm") << nm << 0 << 0 << 0.0 << converted << nm;
    QTest::newRow("nm in wave number") << nm << 0 << 2 << 0.0 << converted << Doubles{16666.6667};
    QTest::newRow("nm in Raman, 532 nm laser") << nm << 0 << 3 << 532.0 << converted << shift;
    QTest::newRow("below the laser: negative shift")
        << Doubles{500} << 0 << 3 << 532.0 << converted << Doubles{-1203.0075};
    QTest::newRow("nm in Raman without laser") << nm << 0 << 3 << 0.0 << hidden << Doubles{};
    QTest::newRow("nm in pixel") << nm << 0 << 1 << 0.0 << hidden << Doubles{};
    // Pixel indices are no wavelength: drawn on the pixel axis only.
    QTest::newRow("pixel data in pixel mode") << Doubles{12, 13} << 1 << 1 << 0.0 << converted << Doubles{12, 13};
    for (int mode : {0, 2, 3}) {
        QTest::addRow("pixel data in mode %d", mode) << Doubles{12, 13} << 1 << mode << 532.0 << hidden << Doubles{};
    }
    QTest::newRow("wave number in nm") << waveNumber << 2 << 0 << 0.0 << converted << nm;
    QTest::newRow("wave number in Raman") << waveNumber << 2 << 3 << 532.0 << converted << shift;
    QTest::newRow("wave number in pixel") << waveNumber << 2 << 1 << 532.0 << hidden << Doubles{};
    QTest::newRow("Raman in nm") << shift << 3 << 0 << 532.0 << converted << nm;
    QTest::newRow("Raman in wave number") << shift << 3 << 2 << 532.0 << converted << waveNumber;
    QTest::newRow("Raman in nm without laser") << shift << 3 << 0 << 0.0 << hidden << Doubles{};
    QTest::newRow("Raman in Raman without laser") << shift << 3 << 3 << 0.0 << converted << shift;
    QTest::newRow("computed in pixel mode") << nm << 4 << 1 << 0.0 << unchanged << Doubles{};
}

void TstDisplayPipeline::convertX()
{
    QFETCH(Doubles, x);
    QFETCH(int, unit);
    QFETCH(int, mode);
    QFETCH(double, laser);
    QFETCH(XConversion, conversion);
    QFETCH(Doubles, expected);

    Doubles out;
    QCOMPARE(DisplayPipeline::convertX(x, unit, mode, laser, &out), conversion);
    FUZZY_COMPARE_ARRAYS(out, expected);
}

void TstDisplayPipeline::convertY_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<Doubles>("y");
    QTest::addColumn<Doubles>("reference");
    QTest::addColumn<Doubles>("coefficients");
    QTest::addColumn<Doubles>("expected");

    const Doubles y{10, 200, 3000};
    QTest::newRow("intensity passes through") << 0 << y << Doubles{} << Doubles{} << y;
    QTest::newRow("%T of the reference itself") << 2 << y << y << Doubles{} << Doubles{100, 100, 100};
    QTest::newRow("%T where the reference is 0") << 2 << y << Doubles{10, 0, -5} << Doubles{} << Doubles{100, 0, 0};
    QTest::newRow("%R with coefficients")
        << 1 << y << Doubles{20, 200, 3000} << Doubles{0.5, 0.9, 1} << Doubles{25, 90, 100};
    QTest::newRow("%R without coefficients") << 1 << y << y << Doubles{} << Doubles{0, 0, 0};
    QTest::newRow("absorbance of the reference itself") << 3 << y << y << Doubles{} << Doubles{0, 0, 0};
    QTest::newRow("absorbance of a tenth") << 3 << Doubles{100} << Doubles{1000} << Doubles{} << Doubles{1};
    QTest::newRow("absorbance of 0 and below")
        << 3 << Doubles{0, -4} << Doubles{100, 100} << Doubles{} << Doubles{0, 0};
    QTest::newRow("reference shorter than the spectrum") << 2 << y << Doubles{20} << Doubles{} << Doubles{50, 0, 0};
}

void TstDisplayPipeline::convertY()
{
    QFETCH(int, mode);
    QFETCH(Doubles, y);
    QFETCH(Doubles, reference);
    QFETCH(Doubles, coefficients);
    QFETCH(Doubles, expected);

    FUZZY_COMPARE_ARRAYS(DisplayPipeline::convertY(mode, y, reference, coefficients), expected);
}

void TstDisplayPipeline::intensitiesFromFile_data()
{
    QTest::addColumn<int>("yUnit");
    QTest::addColumn<Doubles>("y");
    QTest::addColumn<Doubles>("reference");
    QTest::addColumn<Doubles>("expected");

    QTest::newRow("%T against ones") << 2 << Doubles{50, 50} << Doubles{1, 1} << Doubles{0.5, 0.5};
    QTest::newRow("%R, no coefficients involved") << 1 << Doubles{50} << Doubles{300} << Doubles{150};
    QTest::newRow("absorbance 1 against 1000") << 3 << Doubles{1} << Doubles{1000} << Doubles{100};
    QTest::newRow("intensity unchanged") << 0 << Doubles{7, 8} << Doubles{2, 2} << Doubles{7, 8};
}

void TstDisplayPipeline::intensitiesFromFile()
{
    QFETCH(int, yUnit);
    QFETCH(Doubles, y);
    QFETCH(Doubles, reference);
    QFETCH(Doubles, expected);

    const Doubles intensities = DisplayPipeline::intensitiesFromFile(yUnit, y, reference);
    FUZZY_COMPARE_ARRAYS(intensities, expected);
    // Shown in the file's mode against the same reference, the file's values come back.
    if (yUnit != 0)
        FUZZY_COMPARE_ARRAYS(DisplayPipeline::convertY(yUnit, intensities, reference, Doubles(y.size(), 1.0)), y);
}

void TstDisplayPipeline::normalisationFactor_data()
{
    QTest::addColumn<Doubles>("y");
    QTest::addColumn<bool>("rangeEnabled");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("stop");
    QTest::addColumn<double>("expected");

    const Doubles y{1, 9, 4, 2, 3};
    QTest::newRow("maximum") << y << false << 0.0 << 0.0 << 9.0;
    QTest::newRow("range bounds are excluded") << y << true << 401.0 << 404.0 << 4.0;
    QTest::newRow("nothing positive gives 1") << Doubles{-1, -2, 0, -5, -3} << false << 0.0 << 0.0 << 1.0;
    QTest::newRow("empty range gives 1") << y << true << 500.0 << 600.0 << 1.0;
}

void TstDisplayPipeline::normalisationFactor()
{
    QFETCH(Doubles, y);
    QFETCH(bool, rangeEnabled);
    QFETCH(double, start);
    QFETCH(double, stop);
    QFETCH(double, expected);

    const Doubles x{400, 401, 402, 403, 404};
    FUZZY_COMPARE(double(DisplayPipeline::normalisationFactor(x, y, rangeEnabled, start, stop)), expected);
}

void TstDisplayPipeline::pixelWindow_data()
{
    QTest::addColumn<int>("xMode");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<float>("laser");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    QTest::newRow("nm") << 0 << 400.0 << 700.0 << 0.0f << 200 << 800;
    QTest::newRow("pixel") << 1 << 10.7 << 1000.2 << 0.0f << 10 << 1000;
    QTest::newRow("wave number with laser") << 2 << 1000.0 << 2000.0 << 500.0f << 526 << 555;
    QTest::newRow("Raman without laser") << 3 << 100.0 << 3000.0 << 0.0f << 0 << 1200;
    QTest::newRow("nm zoomed far out") << 0 << -1e12 << 1e12 << 0.0f << std::numeric_limits<int>::min()
                                       << std::numeric_limits<int>::max();
    QTest::newRow("pixel zoomed far out")
        << 1 << -1e300 << 1e300 << 0.0f << std::numeric_limits<int>::min() << std::numeric_limits<int>::max();
}

void TstDisplayPipeline::pixelWindow()
{
    QFETCH(int, xMode);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(float, laser);
    QFETCH(int, first);
    QFETCH(int, last);

    const QPair<int, int> window = DisplayPipeline::pixelWindow(xMode, lower, upper, laser);
    QCOMPARE(window.first, first);
    QCOMPARE(window.second, last);
}

void TstDisplayPipeline::uniformSamples()
{
    QCOMPARE(DisplayPipeline::uniformSamples(BaseSpectrum{}, 400, 700, 3), Doubles(3, 0.0));
    const BaseSpectrum line{{400, 500, 600, 700}, {4, 5, 6, 7}};
    FUZZY_COMPARE_ARRAYS(DisplayPipeline::uniformSamples(line, 400, 700, 3), (Doubles{4, 5, 6}));
}

QTEST_APPLESS_MAIN(TstDisplayPipeline)
#include "tst_displaypipeline.moc"
