#include "LargeArrays.h"

#include <QFile>
#include <QtTest>

#include <cstdint>

namespace
{

// The system's transparent huge page mode: "always", "madvise" or "never";
// empty when it has none.
QByteArray hugePageMode()
{
    QFile setting(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!setting.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = setting.readAll();
    const int open = text.indexOf('[');
    const int close = text.indexOf(']', open);
    return open < 0 || close < 0 ? QByteArray() : text.mid(open + 1, close - open - 1);
}

// Whether the mapping that holds address may be backed by huge pages, as
// the kernel tells in this process's smaps; -1 when it does not say.
int hugePageEligible(const void *address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const auto at = quintptr(address);
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash) {
            bool startRead = false;
            bool endRead = false;
            const quintptr start = line.left(dash).toULongLong(&startRead, 16);
            const quintptr end = line.mid(dash + 1, space - dash - 1).toULongLong(&endRead, 16);
            if (startRead && endRead) {
                inside = start <= at && at < end;
                continue;
            }
        }
        if (inside && line.startsWith("THPeligible:"))
            return line.mid(int(qstrlen("THPeligible:"))).trimmed().toInt();
    }
    return -1;
}

} // namespace

class TstLargeArrays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roomOfAMillionPointsMayTakeHugePages();
};

// A column of a million values is reserved where the system may back it
// with huge pages: otherwise its first fill takes a fault per 4 KiB.
void TstLargeArrays::roomOfAMillionPointsMayTakeHugePages()
{
    const QByteArray mode = hugePageMode();
    if (mode != "madvise" && mode != "always")
        QSKIP("This system offers no transparent huge pages.");
    QVector<double> column{1.5, -2.0};
    LargeArrays::reserve(column, 1000000);
    QVERIFY(column.capacity() >= 1000000);
    QCOMPARE(column, (QVector<double>{1.5, -2.0}));
    // A 2 MiB page lies wholly inside the room whatever its alignment.
    constexpr quintptr huge = quintptr(2) << 20;
    const auto inside = (quintptr(column.constData()) + huge - 1) & ~(huge - 1);
    const int eligible = hugePageEligible(reinterpret_cast<const void *>(inside));
    if (eligible < 0)
        QSKIP("This kernel does not tell which memory may take huge pages.");
    QCOMPARE(eligible, 1);
}

QTEST_GUILESS_MAIN(TstLargeArrays)
#include "tst_largearrays.moc"
