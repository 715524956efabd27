/*
 * Checks how NumberText reads one field, given as a begin/end pointer pair over raw UTF-8 bytes,
 * and when it counts a field as blank. The rows expect a decimal comma to work like a point, ASCII
 * and Unicode blanks and a byte order mark around the number to be skipped, and the Unicode minus
 * to count as a sign, even in the exponent. They also expect only one sign, with inner spaces,
 * other characters, cut byte sequences, nan and inf refused. Reading uses single precision unless
 * Precision::Double is passed, which the doublePrecision test checks.
 */
#include "NumberText.h"

#include <QtTest>

#include <optional>

class TstNumberText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readNumber_data();
    void readNumber();
    void doublePrecision();
    void isBlank_data();
    void isBlank();
};

void TstNumberText::readNumber_data()
{
    // `read` says whether a value is expected at all; `value` is checked only when it is.
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("read");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << QByteArray("12.5") << true << 12.5;
    QTest::newRow("decimal comma") << QByteArray("12,5") << true << 12.5;
    QTest::newRow("ASCII blanks around") << QByteArray(" \t12.5\r ") << true << 12.5;
    // The literal is split because a hex escape swallows every hex digit that follows, so "\xa012"
    // would be one escape rather than the byte A0 then "12".
    QTest::newRow("no-break space padding") << QByteArray("\xc2\xa0"
                                                          "12.5\xc2\xa0")
                                            << true << 12.5;
    QTest::newRow("narrow no-break space") << QByteArray("\xe2\x80\xaf"
                                                         "7")
                                           << true << 7.0;
    QTest::newRow("thin and ideographic spaces") << QByteArray("\xe2\x80\x89"
                                                               "7\xe3\x80\x80")
                                                 << true << 7.0;
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf"
                                                   "400")
                                     << true << 400.0;
    QTest::newRow("Unicode minus") << QByteArray("\xe2\x88\x92"
                                                 "3.25")
                                   << true << -3.25;
    QTest::newRow("Unicode minus in the exponent") << QByteArray("5e\xe2\x88\x92"
                                                                 "1")
                                                   << true << 0.5;
    QTest::newRow("Unicode minus, decimal comma, padding") << QByteArray("\xc2\xa0\xe2\x88\x92"
                                                                         "1,5\xc2\xa0")
                                                           << true << -1.5;
    QTest::newRow("plus") << QByteArray("+2") << true << 2.0;
    // At most one sign: a plus followed by either minus is refused.
    QTest::newRow("plus then minus") << QByteArray("+-2") << false << 0.0;
    QTest::newRow("plus then Unicode minus") << QByteArray("+\xe2\x88\x92"
                                                           "2")
                                             << false << 0.0;
    QTest::newRow("two minus signs") << QByteArray("\xe2\x88\x92-2") << false << 0.0;
    // Blanks count only around the number; one between digits makes the field unreadable.
    QTest::newRow("space inside") << QByteArray("1\xc2\xa0"
                                                "234")
                                  << false << 0.0;
    QTest::newRow("other Unicode character") << QByteArray("\xe2\x80\x93"
                                                           "2")
                                             << false << 0.0; // en dash
    // Only the first two bytes of the three-byte minus, then a digit: the cut sequence is refused,
    // not skipped.
    QTest::newRow("cut Unicode minus") << QByteArray("\xe2\x88"
                                                     "2")
                                       << false << 0.0;
    QTest::newRow("only a no-break space") << QByteArray("\xc2\xa0") << false << 0.0;
    QTest::newRow("nan") << QByteArray("nan") << false << 0.0;
    QTest::newRow("inf") << QByteArray("-inf") << false << 0.0;
    // 1e39 is beyond the largest float (about 3.4e38) and is refused, while 1e-999 underflows and
    // is accepted as 0.
    QTest::newRow("beyond single precision") << QByteArray("1e39") << false << 0.0;
    QTest::newRow("tiny reads as zero") << QByteArray("1e-999") << true << 0.0;
    // The expected value is float 0.1 widened to double, so the default read must round through
    // float.
    QTest::newRow("single precision") << QByteArray("0.1") << true << double(0.1f);
}

// The lamp curve keeps double precision; only what a double cannot hold is refused.
void TstNumberText::doublePrecision()
{
    // Passes Precision::Double, unlike readNumber(), which relies on the default.
    const auto read = [](const QByteArray &field) {
        return NumberText::readNumber(field.constData(), field.constData() + field.size(),
                                      NumberText::Precision::Double);
    };
    QCOMPARE(read("0.1"), std::optional<double>(0.1));
    QCOMPARE(read("1e39"), std::optional<double>(1e39));
    QCOMPARE(read("\xe2\x88\x92" "2,5"), std::optional<double>(-2.5));
    // 1e999 overflows even a double, so the result is an empty optional rather than infinity.
    QCOMPARE(read("1e999"), std::optional<double>());
    QCOMPARE(read("nan"), std::optional<double>());
}

void TstNumberText::readNumber()
{
    QFETCH(QByteArray, field);
    QFETCH(bool, read);
    // No precision argument, so the single-precision default applies, as the 1e39 and 0.1 rows
    // show.
    const std::optional<double> value = NumberText::readNumber(field.constData(), field.constData() + field.size());
    QCOMPARE(value.has_value(), read);
    // `*value` is dereferenced only when a value was expected and, by the comparison above,
    // present.
    if (read)
        QTEST(*value, "value");
}

void TstNumberText::isBlank_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("blank");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ASCII") << QByteArray(" \t\r") << true;
    QTest::newRow("no-break spaces") << QByteArray("\xc2\xa0\xe2\x80\xaf") << true;
    QTest::newRow("a digit") << QByteArray("\xc2\xa0"
                                           "0")
                             << false;
    // A lone lead byte of a two-byte sequence is not blank.
    QTest::newRow("half a no-break space") << QByteArray("\xc2") << false;
}

void TstNumberText::isBlank()
{
    QFETCH(QByteArray, field);
    QTEST(NumberText::isBlank(field.constData(), field.constData() + field.size()), "blank");
}

QTEST_APPLESS_MAIN(TstNumberText)
#include "tst_numbertext.moc"
