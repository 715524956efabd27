/*
 * Tests an interlock gate that announces lock and unlock changes as it is armed, disarmed and
 * answered with key verdicts. It also tests the static helpers that judge an entered key, map a
 * random 32-bit value onto the key alphabet and draw whole keys. The transition tests replay a
 * string of one-letter steps through the local run helper and compare both the announcements and
 * the final isLocked state.
 */
#include "InterlockGate.h"

#include <QRandomGenerator>
#include <QtTest>

#include <array>

// Registering Verdict as a metatype lets it serve as a QTest data column and be read back with
// QFETCH in verdict().
Q_DECLARE_METATYPE(InterlockGate::Verdict)

namespace
{

// One letter per step: T setActive(true), F setActive(false), R right key, W
// wrong key, S silent answer. Each step leaves one letter of what the gate
// announced: L lock, U unlock, - nothing.
QString run(InterlockGate &gate, const QString &steps)
{
    // Gets one letter per step, so the result is always as long as steps.
    QString said;
    for (const QChar step : steps) {
        InterlockGate::Change change = InterlockGate::Change::None;
        switch (step.toLatin1()) {
        case 'T':
            change = gate.setActive(true);
            break;
        case 'F':
            change = gate.setActive(false);
            break;
        case 'R':
            change = gate.apply(InterlockGate::Verdict::Right);
            break;
        case 'W':
            change = gate.apply(InterlockGate::Verdict::Wrong);
            break;
        case 'S':
            change = gate.apply(InterlockGate::Verdict::Silent);
            break;
        default:
            // Aborts on an unknown letter, so a mistyped data row fails loudly instead of being
            // read as a silent '-'.
            qFatal("unknown step");
        }
        said += change == InterlockGate::Change::Locked     ? QLatin1Char('L')
                : change == InterlockGate::Change::Unlocked ? QLatin1Char('U')
                                                            : QLatin1Char('-');
    }
    return said;
}

} // namespace

class TstInterlockGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transitions_data();
    void transitions();
    void verdict_data();
    void verdict();
    void keyIndex_data();
    void keyIndex();
    void keyAlphabet();
    void drawnKeys();
};

// The rows show that a fresh gate holds its lock while inert: disarming it announces U, and arming
// it straight away is silent but leaves it locked.
void TstInterlockGate::transitions_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("announced");
    QTest::addColumn<bool>("locked");

    QTest::newRow("fresh gate is inert") << QString() << QString() << false;
    QTest::newRow("start-up: disarm fresh gate opens it") << QStringLiteral("F") << QStringLiteral("U") << false;
    QTest::newRow("arm after start-up") << QStringLiteral("FT") << QStringLiteral("UL") << true;
    QTest::newRow("arm fresh gate: already locked, silent") << QStringLiteral("T") << QStringLiteral("-") << true;
    QTest::newRow("arm twice: one lock") << QStringLiteral("FTT") << QStringLiteral("UL-") << true;
    QTest::newRow("right key opens") << QStringLiteral("FTR") << QStringLiteral("ULU") << false;
    QTest::newRow("re-arm after right key locks again") << QStringLiteral("FTRT") << QStringLiteral("ULUL") << true;
    QTest::newRow("every arming asks again") << QStringLiteral("FTRTRT") << QStringLiteral("ULULUL") << true;
    // Trace FTW: F gives U, T gives L, and the wrong key gives a second L, leaving the gate
    // locked.
    QTest::newRow("wrong key announces lock again") << QStringLiteral("FTW") << QStringLiteral("ULL") << true;
    QTest::newRow("silent answer changes nothing") << QStringLiteral("FTS") << QStringLiteral("UL-") << true;
    QTest::newRow("disarm armed locked gate") << QStringLiteral("FTF") << QStringLiteral("ULU") << false;
    QTest::newRow("disarm inert gate") << QStringLiteral("FF") << QStringLiteral("U-") << false;
    QTest::newRow("disarm unlocked gate") << QStringLiteral("FTRF") << QStringLiteral("ULU-") << false;
    // The wrong key still announces L here, yet isLocked stays false because the gate is not
    // armed.
    QTest::newRow("inert gate never blocks, even with locked set")
        << QStringLiteral("FW") << QStringLiteral("UL") << false;
    // The lock was already announced by the wrong key, so the later arming adds nothing and only
    // flips isLocked to true.
    QTest::newRow("armed after inert wrong key: silent") << QStringLiteral("FWT") << QStringLiteral("UL-") << true;
}

void TstInterlockGate::transitions()
{
    QFETCH(QString, steps);
    QFETCH(QString, announced);
    QFETCH(bool, locked);

    InterlockGate gate;
    // Both checks are needed: in the FW row the last letter is L while the final state is
    // unlocked.
    QCOMPARE(run(gate, steps), announced);
    QCOMPARE(gate.isLocked(), locked);
}

// Only an accepted, exact and non-empty entry is Right. A cancel gives Silent whatever the text,
// and an accepted empty entry gives Silent too. The rows show that no trimming or case folding is
// applied.
void TstInterlockGate::verdict_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<InterlockGate::Verdict>("expected");

    using V = InterlockGate::Verdict;
    QTest::newRow("exact") << true << "A7B0Z" << V::Right;
    QTest::newRow("cancelled with the right text") << false << "A7B0Z" << V::Silent;
    QTest::newRow("cancelled empty") << false << "" << V::Silent;
    QTest::newRow("accepted empty") << true << "" << V::Silent;
    QTest::newRow("lower case") << true << "a7b0z" << V::Wrong;
    QTest::newRow("trailing blank") << true << "A7B0Z " << V::Wrong;
    QTest::newRow("leading blank") << true << " A7B0Z" << V::Wrong;
    QTest::newRow("blank only") << true << " " << V::Wrong;
    QTest::newRow("one character off") << true << "A7B0Y" << V::Wrong;
    QTest::newRow("letter O for digit 0") << true << "A7BOZ" << V::Wrong;
    QTest::newRow("prefix") << true << "A7B0" << V::Wrong;
    QTest::newRow("one character more") << true << "A7B0ZZ" << V::Wrong;
    QTest::newRow("newline appended") << true << "A7B0Z\n" << V::Wrong;
}

void TstInterlockGate::verdict()
{
    QFETCH(bool, accepted);
    QFETCH(QString, entered);
    QFETCH(InterlockGate::Verdict, expected);

    // Every row is judged against the same expected key, A7B0Z.
    QCOMPARE(InterlockGate::judge(accepted, entered, QStringLiteral("A7B0Z")), expected);
}

void TstInterlockGate::keyIndex_data()
{
    QTest::addColumn<quint32>("r");
    QTest::addColumn<int>("index");

    // Index i starts at ceil(i * 2^32 / 46).
    QTest::newRow("zero") << quint32(0) << 0;
    // 2^32 / 46 is about 93368854.26, so index 1 starts at 93368855 and this value is the last one
    // mapped to 0.
    QTest::newRow("last of A") << quint32(93368854u) << 0;
    QTest::newRow("first of B") << quint32(93368855u) << 1;
    QTest::newRow("last of Z") << quint32(2427590210u) << 25;
    // 26 * 2^32 / 46 is about 2427590210.78, so its ceiling 2427590211 starts index 26.
    QTest::newRow("first of the first 0") << quint32(2427590211u) << 26;
    QTest::newRow("first of the second 0") << quint32(3361278754u) << 36;
    // 4294967295 * 46 / 2^32 is just under 46, so the top value lands on the last index, 45.
    QTest::newRow("largest") << quint32(0xFFFFFFFFu) << 45;
}

void TstInterlockGate::keyIndex()
{
    QFETCH(quint32, r);
    QFETCH(int, index);

    QCOMPARE(InterlockGate::keyIndex(r), index);
}

void TstInterlockGate::keyAlphabet()
{
    // 46 is 26 letters plus the ten digits listed twice, which is why each digit should be drawn
    // twice as often as each letter.
    QCOMPARE(InterlockGate::keyAlphabetSize, 46);
    QCOMPARE(QLatin1String(InterlockGate::keyAlphabet),
             QLatin1String("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890123456789"));
}

// Seeded, so the counts are fixed: five characters of A-Z and 0-9 only, and
// each digit about twice as frequent as each letter.
void TstInterlockGate::drawnKeys()
{
    // The fixed seed makes the draw repeatable, so the tolerance bands below cannot fail by chance
    // on a later run.
    QRandomGenerator generator(20240611u);
    std::array<int, 128> counts{};
    const int keys = 46000;
    for (int i = 0; i < keys; ++i) {
        const QString key = InterlockGate::drawKey(generator);
        // keyLength is five, which gives the 230000 characters counted below.
        QCOMPARE(key.size(), InterlockGate::keyLength);
        for (const QChar c : key) {
            QVERIFY2((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                         (c >= QLatin1Char('0') && c <= QLatin1Char('9')),
                     qPrintable(key));
            // A character is counted only after the check above passes, so its Latin-1 code is
            // below 128 and fits in counts.
            ++counts[c.toLatin1()];
        }
    }
    // 230000 characters: 5000 expected per letter, 10000 per digit.
    for (char c = 'A'; c <= 'Z'; ++c)
        QVERIFY2(counts[c] > 4600 && counts[c] < 5400, qPrintable(QStringLiteral("%1: %2").arg(c).arg(counts[c])));
    // The digit band is ±600 around 10000, and the letter band above is ±400 around 5000.
    for (char c = '0'; c <= '9'; ++c)
        QVERIFY2(counts[c] > 9400 && counts[c] < 10600, qPrintable(QStringLiteral("%1: %2").arg(c).arg(counts[c])));
}

// Runs the tests without creating an application object. The moc include below supplies the
// Q_OBJECT code for this class, which is declared in the .cpp file.
QTEST_APPLESS_MAIN(TstInterlockGate)
#include "tst_interlockgate.moc"
