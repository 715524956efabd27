/*
 * Tests the SpectralAxis helpers that build a wavelength grid and a reflectance coefficient for
 * each grid point. isValidGrid and evenGrid define the grid. parseCoefficientText turns wavelength
 * and coefficient text into points plus a list of rejected lines. curveFromFile and
 * curveFromReferenceMaterial resample such data onto the grid. Both resampling tests compare the
 * curve's x with the evenGrid points and its coefficients with a fuzzy compare, and each expects 1
 * wherever no data covers a grid point.
 */
#include "SpectralAxis.h"

#include "../core/FuzzyCompare.h"

#include <QLocale>
#include <QtTest>

using namespace SpectralAxis;

namespace
{

// Builds an absolute path from the VN_TEST_DATA_DIR string literal, so the test does not depend on
// the working directory.
QString fixture(const QString &name)
{
    return QStringLiteral(VN_TEST_DATA_DIR "/") + name;
}

} // namespace

class TstSpectralAxis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validGrid_data();
    void validGrid();
    void evenGridEndsOneStepShortOfStop();
    void parseText_data();
    void parseText();
    void parseIgnoresTheDefaultLocale();
    void coefficientFile_data();
    void coefficientFile();
    void referenceMaterial_data();
    void referenceMaterial();
};

// A grid is valid only when start is below stop and the count lies in 1 to 100000. The rows probe
// both ends of that count range.
void TstSpectralAxis::validGrid_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("stop");
    QTest::addColumn<double>("count");
    QTest::addColumn<bool>("valid");

    QTest::newRow("400 to 800, 4 points") << 400.0 << 800.0 << 4.0 << true;
    QTest::newRow("start not below stop") << 800.0 << 800.0 << 4.0 << false;
    QTest::newRow("no points") << 400.0 << 800.0 << 0.0 << false;
    QTest::newRow("100000 points") << 400.0 << 800.0 << 100000.0 << true;
    QTest::newRow("more than 100000 points") << 400.0 << 800.0 << 100001.0 << false;
}

void TstSpectralAxis::validGrid()
{
    QFETCH(double, start);
    QFETCH(double, stop);
    QFETCH(double, count);
    QFETCH(bool, valid);
    QCOMPARE(isValidGrid(start, stop, count), valid);
}

void TstSpectralAxis::evenGridEndsOneStepShortOfStop()
{
    // The step is (800 - 400) / 4 = 100, so the four points start at 400 and stop itself is never
    // on the grid.
    QCOMPARE(evenGrid(400, 800, 4), (QVector<double>{400, 500, 600, 700}));
}

// Every row must yield the same two points. In the rejected rows, one bad line is skipped and
// reported with its 1-based line number and quoted text, while the lines around it still parse.
void TstSpectralAxis::parseText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVector<double>>("wavelengths");
    QTest::addColumn<QVector<double>>("coefficients");
    QTest::addColumn<QStringList>("problems");

    const QVector<double> w{400, 800};
    const QVector<double> c{0.5, 0.9};
    QTest::newRow("commas") << QByteArray("400,0.5\n800,0.9\n") << w << c << QStringList();
    QTest::newRow("semicolons") << QByteArray("400;0.5\n800;0.9\n") << w << c << QStringList();
    // Runs of blanks, and blanks at the start or end of a line, act as a single separator.
    QTest::newRow("blanks, several in a row") << QByteArray("400   0.5\n 800 0.9 \n") << w << c << QStringList();
    QTest::newRow("blanks around a comma") << QByteArray("400 , 0.5\n800,0.9\n") << w << c << QStringList();
    QTest::newRow("blank lines skipped") << QByteArray("\n400,0.5\n\n  \n800,0.9\n") << w << c << QStringList();
    QTest::newRow("three fields rejected")
        << QByteArray("400,0.5\n600,0.7,1\n800,0.9\n") << w << c
        << QStringList{QStringLiteral("line 2: expected a wavelength and a coefficient, got \"600,0.7,1\"")};
    // The header fails as a whole line instead of turning into a zero point. The last line has no
    // line end and is still read.
    QTest::newRow("header rejected, not read as (0, 0)")
        << QByteArray("nm;coefficient\n400;0.5\n800;0.9") << w << c
        << QStringList{QStringLiteral("line 1: expected a wavelength and a coefficient, got \"nm;coefficient\"")};
    // Only a point marks the decimal, so 400;0,5 is refused and the next line supplies the single
    // 400 point.
    QTest::newRow("decimal comma rejected")
        << QByteArray("400;0,5\n400;0.5\n800;0.9\n") << w << c
        << QStringList{QStringLiteral("line 1: expected a wavelength and a coefficient, got \"400;0,5\"")};
    // A value that reads as NaN is rejected, so only finite numbers reach the points.
    QTest::newRow("not a finite number") << QByteArray("400,0.5\n500,nan\n800,0.9\n") << w << c
                                         << QStringList{QStringLiteral(
                                                "line 2: expected a wavelength and a coefficient, got \"500,nan\"")};
}

void TstSpectralAxis::parseText()
{
    QFETCH(QByteArray, text);
    QFETCH(QVector<double>, wavelengths);
    QFETCH(QVector<double>, coefficients);
    QFETCH(QStringList, problems);

    const CoefficientPoints points = parseCoefficientText(text);
    QCOMPARE(points.wavelengths, wavelengths);
    QCOMPARE(points.coefficients, coefficients);
    QCOMPARE(points.problems, problems);
}

// With a German default locale a comma would be the decimal mark, yet 400.5 still parses. This
// shows the parser ignores the default locale.
void TstSpectralAxis::parseIgnoresTheDefaultLocale()
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const CoefficientPoints points = parseCoefficientText("400.5;0.25\n");
    // The default is restored before comparing, because a failing QCOMPARE returns at once and
    // would leave the German locale set for later tests.
    QLocale::setDefault(previous);
    QCOMPARE(points.wavelengths, QVector<double>{400.5});
    QCOMPARE(points.coefficients, QVector<double>{0.25});
}

void TstSpectralAxis::coefficientFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("stop");
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<double>>("coefficients");
    QTest::addColumn<int>("problems");

    // With a grid of 400 to 800 and 4 points, a line from 0.5 at 400 to 0.9 at 800 gives 0.6 at
    // 500, 0.7 at 600 and 0.8 at 700.
    const QVector<double> rising{0.5, 0.6, 0.7, 0.8};
    QTest::newRow("two points, linear between")
        << "reflective_coefficients_two_points.txt" << 400.0 << 800.0 << 4 << rising << 0;
    QTest::newRow("last line without line end")
        << "reflective_coefficients_last_line_without_newline.txt" << 400.0 << 800.0 << 4 << rising << 0;
    // One bad line is counted as a problem, and the points around it still give the rising curve.
    QTest::newRow("header line reported")
        << "reflective_coefficients_header_line.txt" << 400.0 << 800.0 << 4 << rising << 1;
    // Points in falling wavelength order with CR LF line ends give the same curve as the plain
    // rows.
    QTest::newRow("descending, CR LF line ends")
        << "reflective_coefficients_descending_windows_lines.txt" << 400.0 << 800.0 << 4 << rising << 0;
    // Per the row, coefficients that are zero or negative come out as 1 at 500 and 600, while 400
    // and 700 keep 0.5.
    QTest::newRow("zero and negative give 1")
        << "reflective_coefficients_not_above_zero.txt" << 400.0 << 800.0 << 4 << QVector<double>{0.5, 1, 1, 0.5} << 0;
    // The step is (800 - 300) / 5 = 100. The point at 300 lies below the first point at 400 and
    // gets 1, and the rest match the two-point rows.
    QTest::newRow("grid beyond the file gives 1 there") << "reflective_coefficients_two_points.txt" << 300.0 << 800.0
                                                        << 5 << QVector<double>{1, 0.5, 0.6, 0.7, 0.8} << 0;
    // A file that cannot be read gives 1 everywhere and reports no problem.
    QTest::newRow("missing file gives ones")
        << "no_such_file.txt" << 400.0 << 800.0 << 4 << QVector<double>(4, 1.0) << 0;
}

void TstSpectralAxis::coefficientFile()
{
    QFETCH(QString, file);
    QFETCH(double, start);
    QFETCH(double, stop);
    QFETCH(int, count);
    QFETCH(QVector<double>, coefficients);
    QFETCH(int, problems);

    QStringList reported;
    const ReflectanceCurve curve = curveFromFile(fixture(file), start, stop, count, &reported);
    QCOMPARE(curve.x, evenGrid(start, stop, count));
    FUZZY_COMPARE_ARRAYS(curve.coefficients, coefficients);
    QCOMPARE(reported.size(), problems);
    // Every reported problem must name the file and contain "line ".
    for (const QString &problem : reported)
        QVERIFY2(problem.contains(file) && problem.contains(QStringLiteral("line ")), qPrintable(problem));
}

void TstSpectralAxis::referenceMaterial_data()
{
    QTest::addColumn<quint32>("pointCount");
    QTest::addColumn<float>("startNm");
    QTest::addColumn<float>("stepNm");
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<QVector<double>>("coefficients");

    // Resampled onto 400 to 800 with 4 points: 400, 500, 600, 700.
    QTest::newRow("material covering the grid")
        << 4u << 400.0f << 100.0f << QVector<float>{0.5f, 0.6f, 0.7f, 0.8f} << QVector<double>{0.5, 0.6, 0.7, 0.8};
    // Samples every 50 nm from 400 to 700, and the grid lands on indices 0, 2, 4 and 6. The 0.9
    // values in between therefore never reach the result.
    QTest::newRow("material every 50 nm")
        << 7u << 400.0f << 50.0f << QVector<float>{0.5f, 0.9f, 0.6f, 0.9f, 0.7f, 0.9f, 0.8f}
        << QVector<double>{0.5, 0.6, 0.7, 0.8};
    // Three values cover 400 to 600, so 700 lies beyond the material and gets 1.
    QTest::newRow("grid beyond the material gives 1")
        << 3u << 400.0f << 100.0f << QVector<float>{0.5f, 0.6f, 0.7f} << QVector<double>{0.5, 0.6, 0.7, 1};
    // Only the two supplied values are used, although the count says 1000. 400 and 500 come from
    // them, and 600 and 700 get 1.
    QTest::newRow("point count above the values supplied")
        << 1000u << 400.0f << 100.0f << QVector<float>{0.5f, 0.6f} << QVector<double>{0.5, 0.6, 1, 1};
}

void TstSpectralAxis::referenceMaterial()
{
    QFETCH(quint32, pointCount);
    QFETCH(float, startNm);
    QFETCH(float, stepNm);
    QFETCH(QVector<float>, values);
    QFETCH(QVector<double>, coefficients);

    // Every row uses the same grid, 400 to 800 with 4 points.
    const ReflectanceCurve curve = curveFromReferenceMaterial(pointCount, startNm, stepNm, values, 400, 800, 4);
    QCOMPARE(curve.x, (QVector<double>{400, 500, 600, 700}));
    FUZZY_COMPARE_ARRAYS(curve.coefficients, coefficients);
}

QTEST_GUILESS_MAIN(TstSpectralAxis)
#include "tst_spectralaxis.moc"
