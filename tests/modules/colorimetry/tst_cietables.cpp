// The CIE tables: the compiled-in published values against the reference
// files, the computed illuminants and the illuminant names.
#include "../core/FuzzyCompare.h"
#include "CieTables.h"
#include "RequiredInput.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace
{

// Rows of a reference CSV (header skipped) as numbers.
QVector<QVector<double>> readCsv(const QString &name)
{
    QVector<QVector<double>> rows;
    // A file that cannot be opened yields no rows, and callers treat an empty result as missing
    // reference input through VN_REQUIRE_INPUT rather than as a failure.
    QFile file(QDir(QStringLiteral(VN_CIE_DATA_DIR)).filePath(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    // Discards the header line so that every stored row holds only numbers.
    file.readLine();
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Blank lines, such as the one after a final line feed, add no row.
        if (line.isEmpty())
            continue;
        QVector<double> row;
        for (const QString &field : line.split(QLatin1Char(',')))
            row << field.toDouble();
        rows << row;
    }
    return rows;
}

} // namespace

class TestCieTables : public QObject
{
    Q_OBJECT

private slots:
    void observersMatchPublishedFiles_data()
    {
        QTest::addColumn<int>("degree");
        QTest::addColumn<QString>("file");
        QTest::newRow("2 degrees") << 2 << QStringLiteral("cie1931_2deg_380_780_5nm.csv");
        QTest::newRow("10 degrees") << 10 << QStringLiteral("cie1964_10deg_380_780_5nm.csv");
    }
    void observersMatchPublishedFiles()
    {
        QFETCH(int, degree);
        QFETCH(QString, file);
        // Each CSV row i must pair with table row i, so the file and the table must have exactly
        // gridPoints rows each.
        const QVector<QVector<double>> rows = readCsv(file);
        VN_REQUIRE_INPUT(!rows.isEmpty(), "the CIE reference files (../shared/data/cie) are not present");
        const auto *table = CieTables::observer(degree);
        QVERIFY(table);
        QCOMPARE(rows.size(), CieTables::gridPoints);
        // Wavelength is compared as an integer. The three colour-matching values go through
        // QCOMPARE's floating-point comparison.
        for (int i = 0; i < CieTables::gridPoints; ++i) {
            const ColourMatchingRow &row = (*table)[size_t(i)];
            QCOMPARE(row.wavelength, int(rows[i][0]));
            QCOMPARE(row.xBar, rows[i][1]);
            QCOMPARE(row.yBar, rows[i][2]);
            QCOMPARE(row.zBar, rows[i][3]);
        }
    }

    // The files go on to 780 nm; the tables stop at 770 nm and read 0 after.
    void illuminantsBAndCMatchPublishedFiles_data()
    {
        QTest::addColumn<uint>("number");
        QTest::addColumn<QString>("file");
        QTest::newRow("B") << uint(ILLUMINANT_B) << QStringLiteral("illuminant_b_380_780_5nm.csv");
        QTest::newRow("C") << uint(ILLUMINANT_C) << QStringLiteral("illuminant_c_380_780_5nm.csv");
    }
    void illuminantsBAndCMatchPublishedFiles()
    {
        QFETCH(uint, number);
        QFETCH(QString, file);
        // The 91 entries step 5 nm up from entry 0 at 380 nm: entry 36 is 560 nm, 80 is 780 nm and
        // 90 is 830 nm.
        const QVector<double> &table = CieTables::illuminantTable(number);
        QCOMPARE(table.size(), 91);
        QCOMPARE(table[79], 0.0); // 775 nm
        QCOMPARE(table[80], 0.0); // 780 nm
        QCOMPARE(table[90], 0.0);
        const QVector<QVector<double>> rows = readCsv(file);
        VN_REQUIRE_INPUT(!rows.isEmpty(), "the CIE reference files (../shared/data/cie) are not present");
        // Only the first publishedBCCount file rows are checked against the table. File rows after
        // that are not compared.
        for (int i = 0; i < CieTables::publishedBCCount; ++i) {
            // Checks that the file's own wavelength column sits on the grid. For example, i = 36
            // must read gridStart + 180.
            QCOMPARE(int(rows[i][0]), CieTables::gridStart + 5 * i);
            QCOMPARE(table[i], rows[i][1]);
        }
    }

    void daylightBasisMatchesPublishedFile()
    {
        const QVector<QVector<double>> rows = readCsv(QStringLiteral("daylight_s0_s1_s2_300_830_5nm.csv"));
        VN_REQUIRE_INPUT(!rows.isEmpty(), "the CIE reference files (../shared/data/cie) are not present");
        int k = 0;
        for (const QVector<double> &row : rows) {
            // The file runs from 300 nm in 5 nm steps. Only rows at 380 nm or above on a 10 nm
            // step are kept, so 300 to 375 and 385, 395 and so on are skipped.
            if (row[0] < 380 || int(row[0]) % 10 != 0)
                continue;
            // Checked before indexing, so a file with too many matching rows fails here instead of
            // reading past daylightBasis.
            QVERIFY(k < CieTables::daylightBasisCount);
            const CieTables::DaylightBasisRow &basis = CieTables::daylightBasis[size_t(k++)];
            QCOMPARE(basis.wavelength, int(row[0]));
            QCOMPARE(basis.s0, row[1]);
            QCOMPARE(basis.s1, row[2]);
            QCOMPARE(basis.s2, row[3]);
        }
        // Also fails when the file supplies fewer matching rows than the basis holds.
        QCOMPARE(k, CieTables::daylightBasisCount);
    }

    void illuminantValues_data()
    {
        QTest::addColumn<uint>("number");
        QTest::addColumn<int>("entry");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("tolerance");
        // Tolerances follow the precision of each expected value. A is pinned to 100 at 560 nm, so
        // that row allows only 1e-9.
        QTest::newRow("A at 380 nm") << uint(ILLUMINANT_A) << 0 << 9.802205 << 1e-6;
        QTest::newRow("A at 560 nm") << uint(ILLUMINANT_A) << 36 << 100.0 << 1e-9;
        QTest::newRow("A at 780 nm") << uint(ILLUMINANT_A) << 80 << 241.571406 << 1e-6;
        QTest::newRow("A at 830 nm") << uint(ILLUMINANT_A) << 90 << 261.472641 << 1e-6;
        QTest::newRow("D65 at 380 nm") << uint(ILLUMINANT_D65) << 0 << 49.9227 << 1e-4;
        QTest::newRow("D65 at 560 nm") << uint(ILLUMINANT_D65) << 36 << 100.0 << 1e-3;
        QTest::newRow("D50 at 380 nm") << uint(ILLUMINANT_D50) << 0 << 24.4479 << 1e-4;
        QTest::newRow("D50 at 560 nm") << uint(ILLUMINANT_D50) << 36 << 100.0 << 1e-3;
        // 385 nm is the mean of its 10 nm neighbours.
        QTest::newRow("D65 at 385 nm") << uint(ILLUMINANT_D65) << 1
                                       << (CieTables::illuminantTable(ILLUMINANT_D65)[0] +
                                           CieTables::illuminantTable(ILLUMINANT_D65)[2]) /
                                              2
                                       << 1e-12;
        // A tolerance of 0.0 demands the exact value.
        QTest::newRow("E at 780 nm") << uint(ILLUMINANT_E) << 80 << 100.0 << 0.0;
        // A number with no illuminant of its own returns E's table, and entry 89 is E's last
        // because its table has 90 entries.
        QTest::newRow("number 9 is E") << 9u << 89 << 100.0 << 0.0;
    }
    void illuminantValues()
    {
        QFETCH(uint, number);
        QFETCH(int, entry);
        QFETCH(double, expected);
        QFETCH(double, tolerance);
        // value() returns -1 for an entry past the end, so a short table fails the tolerance check
        // instead of indexing out of range.
        const double actual = CieTables::illuminantTable(number).value(entry, -1.0);
        // An absolute tolerance is used because QCOMPARE's relative comparison cannot handle
        // expected values near 0.
        QVERIFY2(std::abs(actual - expected) <= tolerance,
                 qPrintable(QStringLiteral("got %1, expected %2").arg(actual, 0, 'g', 12).arg(expected, 0, 'g', 12)));
    }

    void tableLengths()
    {
        // Walks every number from A to D65, which relies on those enumerators being consecutive. E
        // is checked apart because it is one entry shorter.
        for (uint n = ILLUMINANT_A; n <= ILLUMINANT_D65; ++n)
            QCOMPARE(CieTables::illuminantTable(n).size(), 91);
        QCOMPARE(CieTables::illuminantTable(ILLUMINANT_E).size(), 90);
    }

    void observersEndWithZeroZBar()
    {
        // A degree other than 2 or 10, here 7, gets a null table.
        QVERIFY(!CieTables::observer(7));
        // The 2-degree table's last row is 780 nm, and its z-bar is exactly 0.
        QCOMPARE(CieTables::observer(2)->back().zBar, 0.0);
        QCOMPARE(CieTables::observer(2)->back().wavelength, 780);
        for (const ColourMatchingRow &row : *CieTables::observer(10)) {
            // In the 10-degree table, z-bar must be exactly 0 at every row from 560 nm upward.
            if (row.wavelength >= 560)
                QCOMPARE(row.zBar, 0.0);
        }
    }

    void illuminantIndexIsExact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("expected");
        // Matching is exact: A to E map to 0 through 5. An empty name, a different case or a
        // leading blank also gives 5, the same as E.
        QTest::newRow("A") << QStringLiteral("A") << 0u;
        QTest::newRow("B") << QStringLiteral("B") << 1u;
        QTest::newRow("C") << QStringLiteral("C") << 2u;
        QTest::newRow("D50") << QStringLiteral("D50") << 3u;
        QTest::newRow("D65") << QStringLiteral("D65") << 4u;
        QTest::newRow("E") << QStringLiteral("E") << 5u;
        QTest::newRow("empty") << QString() << 5u;
        QTest::newRow("lower case") << QStringLiteral("d65") << 5u;
        QTest::newRow("leading blank") << QStringLiteral(" D65") << 5u;
    }
    void illuminantIndexIsExact()
    {
        QFETCH(QString, name);
        QFETCH(uint, expected);
        QCOMPARE(illuminantIndex(name), expected);
    }

    void illuminantNames()
    {
        const QStringList names{"A", "B", "C", "D50", "D65", "E"};
        // Name and index must round-trip for all six illuminants. Number 6 has no name and gives
        // an empty string.
        for (uint n = 0; n < 6; ++n) {
            QCOMPARE(illuminantName(n), names[int(n)]);
            QCOMPARE(illuminantIndex(illuminantName(n)), n);
        }
        QCOMPARE(illuminantName(6), QString());
    }
};

QTEST_GUILESS_MAIN(TestCieTables)
#include "tst_cietables.moc"
