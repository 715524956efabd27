// The saved text of the chart's math operations.

#include "MathOperationText.h"
#include "SettingsNames.h"

#include <QtTest>

Q_DECLARE_METATYPE(COperation)

class TestMathOperationText : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("operands"); // A, operator, B or derivative, operand

        // The character after the enabled flag gives the operation's kind: 0 for a derivative, 1
        // for a binary operation, 2 for custom.
        const QChar unary(0), binary(1), custom(2);
        QTest::newRow("binary on") << QString("1") + binary + "Capture+Ref" << true << 1 << "Capture+Ref"
                                   << QStringList{"Capture", "+", "Ref"};
        // "-" appears twice and would split the text into three pieces, not two. The entry still
        // parses, but A, the operator and B stay empty.
        QTest::newRow("no operator splits in two")
            << QString("1") + binary + "Capture-1-2" << true << 1 << "Capture-1-2" << QStringList{"", "", ""};
        // "+" splits the text into exactly two pieces, and B keeps "-C-D" whole.
        QTest::newRow("first operator that splits")
            << QString("0") + binary + "A+B-C-D" << false << 1 << "A+B-C-D" << QStringList{"A", "+", "B-C-D"};
        // The derivative is the text before the brackets, and the operand is the text inside them.
        QTest::newRow("second derivative off") << QString("0") + unary + "d²/dx²[Capture]" << false << 0
                                               << "d²/dx²[Capture]" << QStringList{"d²/dx²", "Capture"};
        QTest::newRow("first derivative")
            << QString("1") + unary + "d/dx[Ref]" << true << 0 << "d/dx[Ref]" << QStringList{"d/dx", "Ref"};
        QTest::newRow("custom is always on")
            << QString("0") + custom + "smooth5" << true << 2 << "smooth5" << QStringList{};
        // A custom entry is enabled even when stored with "0", and any kind character other than 0
        // or 1 reads as custom.
        QTest::newRow("other kind is custom") << QString("0") + QChar(7) + "p" << true << 2 << "p" << QStringList{};
    }

    void parse()
    {
        QFETCH(QString, entry);
        QFETCH(bool, enabled);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QStringList, operands);
        const std::optional<COperation> op = MathOperationText::parse(entry);
        QVERIFY(op);
        QCOMPARE(op->enabled, enabled);
        QCOMPARE(op->kind, kind);
        QCOMPARE(op->name, name);
        if (kind == COperation::Binary)
            QCOMPARE(QStringList({op->operandA, op->operatorText, op->operandB}), operands);
        if (kind == COperation::Derivative)
            QCOMPARE(QStringList({op->derivative, op->unaryOperand}), operands);
    }

    void emptyEntryGivesNothing() { QVERIFY(!MathOperationText::parse(QString())); }

    // The application's own settings store keeps the kind characters.
    void savedTextRoundTrip()
    {
        // Expects the settings store to start empty.
        QCOMPARE(MathOperationText::readSaved(), QString());
        // Entries are separated by ";", and each holds the flag, the kind character and the name.
        const QString text = QString("1") + QChar(1) + "A+B;0" + QChar(0) + "d/dx[A];1" + QChar(2) + "p1";
        QVERIFY(MathOperationText::writeSaved(text));
        QCOMPARE(MathOperationText::readSaved(), text);
    }

    void entriesAreJoined()
    {
        const QString text = MathOperationText::join(
            {MathOperationText::entry(true, 1, "A+B"), MathOperationText::entry(false, 2, "p1")});
        // entry writes "1" or "0" and the kind character before the name, and join puts ";"
        // between entries.
        QCOMPARE(text, QString("1") + QChar(1) + "A+B;0" + QChar(2) + "p1");
    }
};

QTEST_GUILESS_MAIN(TestMathOperationText)
#include "tst_mathoperationtext.moc"
