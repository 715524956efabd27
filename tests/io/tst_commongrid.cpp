#include "CommonGrid.h"
#include "IoTestSupport.h"

#include <QtTest>

#include <limits>
#include <optional>

using Values = QVector<std::optional<double>>;
Q_DECLARE_METATYPE(Values)

namespace
{

const double notANumber = std::numeric_limits<double>::quiet_NaN();

// x as a file holds it: written with two decimals, read back.
QVector<double> writtenAndRead(const QVector<double> &x)
{
    QVector<double> read;
    for (double v : x)
        read << QByteArray::number(v, 'f', 2).toDouble();
    return read;
}

QVector<double> shifted(const QVector<double> &x, double by)
{
    QVector<double> out;
    for (double v : x)
        out << v + by;
    return out;
}

Values some(const QVector<double> &y)
{
    Values values;
    for (double v : y)
        values << v;
    return values;
}

} // namespace

class TstCommonGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesAt_data();
    void valuesAt();
};

void TstCommonGrid::valuesAt_data()
{
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<QVector<double>>("grid");
    QTest::addColumn<Values>("expected");
    QTest::addColumn<bool>("onGrid");
    const QVector<double> grid = ramp(5, 400, 0.5);
    QTest::newRow("same grid, values as they are")
        << grid << QVector<double>{7, -3, 0.1, 1e300, 5} << grid << some({7, -3, 0.1, 1e300, 5}) << true;
    // A capture's grid from its polynomial, and that grid in cm-1: saved,
    // read back and saved again, every value stays on its own row, the end
    // rows too (rounded inwards here).
    const QVector<double> capture = ramp(5, 340.0712, 0.49998);
    const QVector<double> noisy{7, -3, 250, 5, 1e4};
    QTest::newRow("nm as written, the grid's own points")
        << writtenAndRead(capture) << noisy << capture << some(noisy) << true;
    QVector<double> waveNumbers;
    for (double v : capture)
        waveNumbers << 1e7 / v;
    QTest::newRow("cm-1 as written, the grid's own points")
        << writtenAndRead(waveNumbers) << noisy << waveNumbers << some(noisy) << true;
    // Ties: x.xx5 written as the decimal above, which reads back a hair off.
    const QVector<double> ties = ramp(4, 0.625, 0.25);
    QTest::newRow("ties as written") << writtenAndRead(ties) << QVector<double>{1, 9, 2, 8} << ties
                                     << some({1, 9, 2, 8}) << true;
    // Further off than a file rounds: between points, on the line.
    const QVector<double> off = shifted(grid, 0.0051);
    QTest::newRow("just over half a decimal off")
        << off << line(off) << grid << Values{std::nullopt, 802, 803, 804, 805} << false;
    // A math result's grid: step 0.49964 nm where the capture's is 0.5.
    const QVector<double> math = ramp(6, 399.9, 0.49964);
    QTest::newRow("other step, on the line") << math << line(math) << grid << some(line(grid)) << false;
    QTest::newRow("between points and on one") << QVector<double>{399, 401} << QVector<double>{0.1, 0.3} << grid
                                               << Values{0.2, 0.25, 0.3, std::nullopt, std::nullopt} << false;
    QTest::newRow("blank outside the range") << ramp(3, 400.5, 0.5) << line(ramp(3, 400.5, 0.5)) << grid
                                             << Values{std::nullopt, 802, 803, 804, std::nullopt} << false;
    QTest::newRow("shorter, same start") << ramp(2, 400, 0.5) << QVector<double>{4, 6} << grid
                                         << Values{4, 6, std::nullopt, std::nullopt, std::nullopt} << false;
    QTest::newRow("descending x") << QVector<double>{402, 401, 400} << QVector<double>{3, 2, 1} << grid
                                  << Values{1, 1.5, 2, 2.5, 3} << false;
    QTest::newRow("a single point") << QVector<double>{401} << QVector<double>{9} << grid
                                    << Values{std::nullopt, std::nullopt, 9, std::nullopt, std::nullopt} << false;
    QTest::newRow("no point") << QVector<double>() << QVector<double>() << grid << Values(5) << false;
    // A file that holds only points with a value (an SPC file) leaves the
    // gaps out: on the grid beside them, the column has none there.
    const QVector<double> wide = ramp(8, 400, 0.5);
    QTest::newRow("grid points skipped among consecutive ones are gaps")
        << QVector<double>{400, 400.5, 402, 402.5, 403, 403.5} << QVector<double>{1, 2, 5, 6, 7, 8} << wide
        << Values{1, 2, std::nullopt, std::nullopt, 5, 6, 7, 8} << false;
    QTest::newRow("a gap at the column's second point")
        << QVector<double>{400, 401, 401.5} << QVector<double>{1, 3, 4} << ramp(4, 400, 0.5)
        << Values{1, std::nullopt, 3, 4} << false;
    QTest::newRow("x that is not a number") << QVector<double>{400, notANumber, 402} << QVector<double>{1, 50, 3}
                                            << QVector<double>{401, notANumber} << Values{2, std::nullopt} << false;
}

void TstCommonGrid::valuesAt()
{
    QFETCH(QVector<double>, x);
    QFETCH(QVector<double>, y);
    QFETCH(QVector<double>, grid);
    QFETCH(Values, expected);
    QFETCH(bool, onGrid);
    const Values values = CommonGrid::valuesAt(SpectrumColumn{QStringLiteral("A"), x, y}, grid);
    QCOMPARE(values.size(), expected.size());
    for (int i = 0; i < values.size(); ++i) {
        QVERIFY2(values[i].has_value() == expected[i].has_value(), qPrintable(QString::number(i)));
        if (expected[i])
            QVERIFY2(qAbs(*values[i] - *expected[i]) <= 1e-9 * qMax(1.0, qAbs(*expected[i])),
                     qPrintable(QStringLiteral("%1: %2, expected %3").arg(i).arg(*values[i]).arg(*expected[i])));
    }
    QCOMPARE(CommonGrid::isOn(SpectrumColumn{QStringLiteral("A"), x, y}, grid), onGrid);
}

QTEST_GUILESS_MAIN(TstCommonGrid)
#include "tst_commongrid.moc"
