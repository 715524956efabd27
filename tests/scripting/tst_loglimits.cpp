/*
 * Checks how LogLimits::printable makes script text fit on one log line, and how WarningThrottle
 * limits a warning that repeats. printable escapes control and invisible characters, and cuts long
 * text with a note giving how many characters were left out. WarningThrottle lets the first
 * occurrences through, then at most one per interval, and reports how many it held back. Each
 * _data slot builds the rows, and its partner slot fetches the columns and compares the call's
 * result with the expected value.
 */
#include "LogLimits.h"

#include <QtTest>

// Text from scripts on one log line, and warnings that repeat per frame.
class TstLogLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printable_data();
    void printable();
    void throttle_data();
    void throttle();
};

void TstLogLimits::printable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "dark 1" << 80 << "dark 1";
    QTest::newRow("empty") << "" << 80 << "";
    QTest::newRow("line breaks and tab") << "a\nb\r\tc" << 80 << "a\\nb\\r\\tc";
    QTest::newRow("escape sequence") << "\x1b[2Jred" << 80 << "\\x1b[2Jred";
    QTest::newRow("NUL byte") << QString::fromLatin1("a\0b", 3) << 80 << "a\\x00b";
    // The backslash is doubled so that an input backslash followed by n stays distinct from the
    // escaped line break in the row above.
    QTest::newRow("backslash doubled") << "a\\nb" << 80 << "a\\\\nb";
    // An invisible direction override is written as its code point in lowercase hex inside braces.
    QTest::newRow("right-to-left override") << QString::fromUtf8("abc\u202Edef") << 80 << "abc\\u{202e}def";
    QTest::newRow("accents and symbols stay") << QString::fromUtf8("Grüße €") << 80 << QString::fromUtf8("Grüße €");
    // A character outside the BMP is a surrogate pair in QString, and it must be kept as one
    // character rather than escaped half by half.
    QTest::newRow("outside the BMP stays whole")
        << QString::fromUtf8("a\U0001F600b") << 80 << QString::fromUtf8("a\U0001F600b");
    // The limit counts the output kept. Here 10 x's are kept, and the note counts the rest of the
    // input: 100 - 10 = 90.
    QTest::newRow("cut") << QString(100, QLatin1Char('x')) << 10 << "xxxxxxxxxx... (90 more characters)";
    QTest::newRow("exactly the limit") << QString(10, QLatin1Char('x')) << 10 << "xxxxxxxxxx";
    // Input of 9 characters fits the limit of 9, but the line break's escape takes two output
    // characters (8 + 2 = 10), so the whole escape is dropped. The note counts the one input
    // character, not its two escaped ones.
    QTest::newRow("an escape is not split") << "abcdefgh\n" << 9 << "abcdefgh... (1 more characters)";
    // Each BEL becomes the 4 characters \x07, so 80 / 4 = 20 fit and 65536 - 20 = 65516 are
    // counted as left out.
    QTest::newRow("64 KiB of control bytes")
        << QString(65536, QChar(0x07)) << 80 << QString("\\x07").repeated(20) + "... (65516 more characters)";
}

void TstLogLimits::printable()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, expected);
    QCOMPARE(LogLimits::printable(text, maxLength), expected);
}

// Occurrences at the given times (ms) with a 1000 ms interval and the first
// two free: which ones print, and with how many held back before them.
void TstLogLimits::throttle_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<int>>("printed"); // -1: only counted
    QTest::addColumn<int>("heldAtEnd");
    QTest::newRow("first ones print") << QList<qint64>{5, 6} << QList<int>{0, 0} << 0;
    // Trace: 0 and 1 are free. 2, 3 and 999 come within 1000 ms of the print at 1, so they are
    // counted. 1001 prints with those 3. 1002 and 1500 are counted. 2001, 1000 ms after 1001,
    // prints with 2. 2002 is left held at the end.
    QTest::newRow("a flood prints once per interval after the first two")
        << QList<qint64>{0, 1, 2, 3, 999, 1001, 1002, 1500, 2001, 2002}
        << QList<int>{0, 0, -1, -1, -1, 3, -1, -1, 2, -1} << 1;
    // No occurrence comes between 2 and 1002, so the two free ones come back. 1002 prints and
    // reports the one held at 2, and 1003 also prints, though it comes only 1 ms later.
    QTest::newRow("a quiet interval restores the first two")
        << QList<qint64>{0, 1, 2, 1002, 1003} << QList<int>{0, 0, -1, 1, 0} << 0;
    QTest::newRow("sparse ones all print") << QList<qint64>{0, 1000, 5000, 9000} << QList<int>{0, 0, 0, 0} << 0;
}

void TstLogLimits::throttle()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QList<int>, printed);
    QFETCH(int, heldAtEnd);
    // 1000 is the interval in ms and 2 the number of free occurrences, as the comment above the
    // rows describes.
    WarningThrottle throttle(1000, 2);
    QList<int> seen;
    for (qint64 t : times) {
        const std::optional<int> heldBack = throttle.admit(t);
        seen << (heldBack ? *heldBack : -1);
    }
    QCOMPARE(seen, printed);
    QCOMPARE(throttle.heldBack(), heldAtEnd);
    QCOMPARE(LogLimits::heldBackNote(3), QStringLiteral(" (3 more since the last report)"));
    // A zero count gives an empty note, so the message gets no text appended.
    QCOMPARE(LogLimits::heldBackNote(0), QString());
}

QTEST_GUILESS_MAIN(TstLogLimits)
#include "tst_loglimits.moc"
