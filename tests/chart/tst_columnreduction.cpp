/*
 * Checks ColumnReduction::reduce, which cuts a line down to what its pixel columns show. Each row
 * builds a line of Points with keys in the middle of their columns and maps each key to a column
 * number: the floor of the key, or of its negation for a falling axis. After reducing, the test
 * compares the original positions of the points kept with the expected ones. It also checks that
 * each kept point has its original key and value, with NaN matching NaN. The rows cover an empty
 * line and a single point, flat columns, peaks and dips kept in their order, joins between
 * columns, and gaps made by missing values or keys.
 */
#include "ColumnReduction.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

// A large graph reduced to its pixel columns: what stays of a line, by the
// positions of the points kept.
class TstColumnReduction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsWhatTheColumnsShow_data();
    void keepsWhatTheColumnsShow();
};

namespace
{

// NaN marks a point without a value or, at keyMissingAt, without a key.
constexpr double none = std::numeric_limits<double>::quiet_NaN();

// A point of the line; index lets the test tell which of the original points survived.
struct Point {
    double key;
    double value;
    int index; // its position in the line
};

} // namespace

void TstColumnReduction::keepsWhatTheColumnsShow_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<int>("perColumn");
    QTest::addColumn<int>("keyMissingAt"); // -1: every point has its key
    QTest::addColumn<bool>("fallingColumns"); // as on a reversed axis
    QTest::addColumn<QVector<int>>("kept");

    const QVector<double> rising{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const QVector<double> risingThenFalling{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

    QTest::newRow("no line") << QVector<double>{} << 10 << -1 << false << QVector<int>{};
    QTest::newRow("one point") << QVector<double>{5} << 10 << -1 << false << QVector<int>{0};
    QTest::newRow("a point a column: all kept") << QVector<double>{3, 1, 4, 1, 5} << 1 << -1 << false
                                                << QVector<int>{0, 1, 2, 3, 4};
    QTest::newRow("a flat column keeps its ends")
        << QVector<double>(10, 3.0) << 10 << -1 << false << QVector<int>{0, 9};
    // Within one column the reduction keeps the column's ends and its extreme: 0, the peak of 9 at
    // 3, and 9.
    QTest::newRow("a peak inside a column") << QVector<double>{1, 1, 1, 9, 1, 1, 1, 1, 1, 1} << 10 << -1 << false
                                            << QVector<int>{0, 3, 9};
    QTest::newRow("a dip, then a peak, in their order")
        << QVector<double>{5, 5, 0, 5, 5, 9, 5, 5, 5, 5} << 10 << -1 << false << QVector<int>{0, 2, 5, 9};
    QTest::newRow("a peak, then a dip, in their order")
        << QVector<double>{5, 9, 5, 5, 0, 5, 5, 5, 5, 6} << 10 << -1 << false << QVector<int>{0, 1, 4, 9};
    // Twenty points make two columns of ten; the peak of 90 is the second column's last point, so
    // 19 is kept once, as that column's end.
    QTest::newRow("a peak of one point at the line's end")
        << QVector<double>{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 90} << 10 << -1 << false
        << QVector<int>{0, 9, 10, 19};
    QTest::newRow("columns join through their own ends")
        << risingThenFalling << 10 << -1 << false << QVector<int>{0, 9, 10, 19};
    QTest::newRow("falling columns (a reversed axis)")
        << risingThenFalling << 10 << -1 << true << QVector<int>{0, 9, 10, 19};
    QTest::newRow("a gap inside a column")
        << QVector<double>{1, 2, none, 4, 5, 6, 7, 8, 9, 10} << 10 << -1 << false << QVector<int>{0, 1, 2, 3, 9};
    QTest::newRow("points without value in a row break the line once")
        << QVector<double>{1, 2, none, none, none, 6, 7, 8, 9, 10} << 10 << -1 << false
        << QVector<int>{0, 1, 2, 5, 9};
    QTest::newRow("a gap across columns")
        << QVector<double>{1, 2, 3, 4, 5, 6, 7, 8, none, none, none, none, none, 14, 15, 16, 17, 18, 19, 20} << 10
        << -1 << false << QVector<int>{0, 7, 8, 13, 19};
    QTest::newRow("points without value at both ends stay")
        << QVector<double>{none, 2, 3, 4, 5, 6, 7, 8, 9, none} << 10 << -1 << false << QVector<int>{0, 1, 8, 9};
    QTest::newRow("a lone point between gaps stays")
        << QVector<double>{1, 1, none, 7, none, 1, 1, 1, 1, 1} << 10 << -1 << false
        << QVector<int>{0, 1, 2, 3, 4, 5, 9};
    // A point with no key is kept, together with the points on either side of it (3 and 5),
    // besides the column's ends.
    QTest::newRow("a point without key breaks the line")
        << QVector<double>(10, 1.0) << 10 << 4 << false << QVector<int>{0, 3, 4, 5, 9};
    // 21 values at seven per column; the middle column holds 8, 9, 10, a gap, then 1, 2, 3.
    QTest::newRow("a column with a gap among whole columns")
        << (rising + QVector<double>{none} + rising) << 7 << -1 << false
        // columns: 0-6, 7-13 (a gap at 10), 14-20
        << QVector<int>{0, 6, 7, 9, 10, 11, 13, 14, 20};
}

void TstColumnReduction::keepsWhatTheColumnsShow()
{
    QFETCH(QVector<double>, values);
    QFETCH(int, perColumn);
    QFETCH(int, keyMissingAt);
    QFETCH(bool, fallingColumns);
    QFETCH(QVector<int>, kept);

    std::vector<Point> line;
    for (int i = 0; i < values.size(); ++i) {
        // Keys in the middle of their column's span, so that a falling
        // column keeps the same points together.
        const double key = i == keyMissingAt ? none : (i + 0.5) / perColumn;
        line.push_back({key, values[i], i});
    }
    // With ten per column, key 0.95 (i = 9) gives column 0 and key 1.05 (i = 10) gives column 1;
    // negated they give -1 and -2. Keys on the boundary, 0.9 and 1.0, would fall into one column
    // once negated.
    const auto column = [fallingColumns](double key) { return std::floor(fallingColumns ? -key : key); };
    std::vector<Point> reduced;
    // Reduces the range between the two iterators and appends the points kept to reduced.
    ColumnReduction::reduce(line.cbegin(), line.cend(), column, reduced);

    QVector<int> positions;
    for (const Point &point : reduced) {
        positions << point.index;
        // Each kept as it was, at its own key and value.
        const Point &original = line[std::size_t(point.index)];
        // NaN never compares equal, so a missing key or value has to be matched with isnan.
        QVERIFY(point.key == original.key || (std::isnan(point.key) && std::isnan(original.key)));
        QVERIFY(point.value == original.value || (std::isnan(point.value) && std::isnan(original.value)));
    }
    QCOMPARE(positions, kept);
}

QTEST_APPLESS_MAIN(TstColumnReduction)
#include "tst_columnreduction.moc"
