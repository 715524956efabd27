/*
 * Tests two parts of how script output reaches the console. ConsoleTail keeps only the last lines
 * of appended text, and optionally the last characters too, and puts a note in front that counts
 * what was dropped. ScriptOutputDecoder turns raw bytes, read in pieces, into text: it joins CR LF
 * pairs and UTF-8 sequences that were split between reads, and writes a lone CR, NUL and ESC as
 * \xNN escapes. Each test feeds its pieces in order and compares the combined result. The tail
 * tests also check that clear() resets both the text and the dropped count.
 */
#include "ConsoleTail.h"
#include "ScriptOutputDecoder.h"

#include <QtTest>

class TstConsoleTail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodedOutput_data();
    void decodedOutput();

    void tail_data()
    {
        QTest::addColumn<QStringList>("pieces"); // as read, into a tail of three lines
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("leftOut");

        QTest::newRow("nothing") << QStringList{} << QString() << 0;
        QTest::newRow("within the tail, as it came") << QStringList{"a\n", "b"} << "a\nb" << 0;
        QTest::newRow("three lines and their line end") << QStringList{"a\nb\nc\n"} << "a\nb\nc\n" << 0;
        // "a", "b" and "c" are complete and "d" is open, making four lines. "a" is dropped, and
        // the note ends with its own line end.
        QTest::newRow("a fourth line pushes the first out")
            << QStringList{"a\nb\nc\n", "d"} << "[1 earlier lines left out]\nb\nc\nd" << 1;
        // Pieces without a line end extend the open line, so "b", "b" and "b" become "bbb".
        QTest::newRow("a line in pieces is one line")
            << QStringList{"a\nb", "b", "b\nc\n"} << "a\nbbb\nc\n" << 0;
        // Six complete lines keep 4, 5 and 6, so 3 are left out. As in the row above, a final line
        // end opens no further line.
        QTest::newRow("one read of many lines")
            << QStringList{"1\n2\n3\n4\n5\n6\n"} << "[3 earlier lines left out]\n4\n5\n6\n" << 3;
        // Five lines: four empty ones and "x". The last three are "", "" and "x", so 2 are left
        // out.
        QTest::newRow("empty lines count") << QStringList{"\n\n\n\nx"} << "[2 earlier lines left out]\n\n\nx" << 2;
    }
    void tail()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QString, text);
        QFETCH(int, leftOut);
        // A limit of three lines and no character limit.
        ConsoleTail tail(3);
        for (const QString &piece : pieces)
            tail.append(piece);
        QCOMPARE(tail.text(), text);
        QCOMPARE(tail.leftOut(), qint64(leftOut));

        // clear() must also reset the count shown in the note.
        tail.clear();
        tail.append(QStringLiteral("new"));
        QCOMPARE(tail.text(), QStringLiteral("new"));
        QCOMPARE(tail.leftOut(), qint64(0));
    }

    // A tail of ten characters (line ends count) and many lines.
    void characters_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("text");

        QTest::newRow("short lines as they came") << QStringList{"ab\n", "cd\n"} << "ab\ncd\n";
        // The open line holds 15 characters, so its first 5 are cut. The note then runs straight
        // into the rest, with no line end.
        QTest::newRow("open line keeps its end")
            << QStringList{"0123456789", "abcde"} << QString::fromUtf8("[… 5 characters left out]56789abcde");
        QTest::newRow("cuts of the open line add up")
            << QStringList{"0123456789", "abcde", "fghij"} << QString::fromUtf8("[… 10 characters left out]abcdefghij");
        // "abcd\n" counts 5 characters. Dropping it as a whole line leaves 7, within the limit of
        // 10.
        QTest::newRow("line ends count") << QStringList{"abcd\nefgh\nij"} << "[1 earlier lines left out]\nefgh\nij";
        QTest::newRow("a long line pushes earlier ones out")
            << QStringList{"ab\n", "0123456789xy"}
            << QString::fromUtf8("[1 earlier lines left out]\n[… 2 characters left out]23456789xy");
        // The line end counts, so 13 characters keep the last 10 and 3 are left out.
        QTest::newRow("a long complete line keeps its end")
            << QStringList{"0123456789ab\n"} << QString::fromUtf8("[… 3 characters left out]3456789ab\n");
        // Once "cd" arrives, the cut line is dropped whole, and its character note goes with it.
        QTest::newRow("a cut line leaves whole, its note with it")
            << QStringList{"0123456789ab\n", "cd"} << "[1 earlier lines left out]\ncd";
    }
    void characters()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QString, text);
        // A limit of 100 lines and 10 characters, so only the character limit applies here.
        ConsoleTail tail(100, 10);
        for (const QString &piece : pieces)
            tail.append(piece);
        QCOMPARE(tail.text(), text);

        tail.clear();
        tail.append(QStringLiteral("new"));
        QCOMPARE(tail.text(), QStringLiteral("new"));
    }
};

// What a script wrote, read in pieces, as the console shows it: nothing the
// script wrote is dropped, whatever the cut between two reads.
void TstConsoleTail::decodedOutput_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QString>("shown");
    // A CR at the end of a read is held back until the next read shows whether an LF follows.
    QTest::newRow("CR LF cut between reads") << QList<QByteArray>{"a\r", "\nb"} << "a\nb";
    QTest::newRow("CR LF in one read") << QList<QByteArray>{"a\r\nb\r\n"} << "a\nb\n";
    QTest::newRow("lone CR") << QList<QByteArray>{"a\rb"} << "a\\x0db";
    // finish() writes a CR still held at the end as an escape.
    QTest::newRow("CR at the end") << QList<QByteArray>{"a\r"} << "a\\x0d";
    // The explicit length keeps the NUL inside the byte array.
    QTest::newRow("NUL inside") << QList<QByteArray>{QByteArray("x\0y\n", 4)} << "x\\x00y\n";
    QTest::newRow("escape sequence") << QList<QByteArray>{"\x1b[31mred"} << "\\x1b[31mred";
    QTest::newRow("tab and text") << QList<QByteArray>{"a\tb"} << "a\tb";
    // The UTF-8 sequence split between reads is joined into one character.
    QTest::newRow("UTF-8 cut between reads") << QList<QByteArray>{"caf\xc3", "\xa9!"} << QString::fromUtf8("café!");
    // finish() writes a replacement for the unfinished sequence instead of dropping it.
    QTest::newRow("UTF-8 cut at the end") << QList<QByteArray>{"caf\xc3"} << QString::fromUtf8("caf\xef\xbf\xbd");
}

void TstConsoleTail::decodedOutput()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QString, shown);
    // The decoder carries bytes held back from one decode() call to the next.
    ScriptOutputDecoder decoder;
    QString text;
    for (const QByteArray &read : reads)
        text += decoder.decode(read);
    // Flushes whatever the last read left held back.
    text += decoder.finish();
    QCOMPARE(text, shown);
}

// No widgets are involved, so a core application object is enough.
QTEST_GUILESS_MAIN(TstConsoleTail)
#include "tst_consoletail.moc"
