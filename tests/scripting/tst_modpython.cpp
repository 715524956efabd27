// The "Python" tab and its script handler, with the real launcher beside the
// test program and Debian's interpreter.

#include "ConsoleTail.h"
#include "ModPython.h"
#include "PythonScriptHandler.h"
#include "ScriptingTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

class TestModPython : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir scripts;

    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = scripts.path() + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size())
            qWarning() << "cannot write" << path;
        return path;
    }

    static QPushButton *startStop(ModPython &tab) { return tab.findChild<QPushButton *>("PB_START_STOP"); }
    static QString shown(ModPython &tab) { return tab.findChild<QTextBrowser *>("TB_OUTPUT")->toPlainText(); }
    static void press(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

private slots:
    void outputLineEnds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CR LF cut") << "abc\r\n"
                                   << "abc";
        QTest::newRow("single LF kept") << "abc\n"
                                        << "abc\n";
        QTest::newRow("markup stays text") << "<b>x</b>"
                                           << "<b>x</b>";
    }

    void outputLineEnds()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        ModPython tab;
        emit tab.handler().newOutput(text);
        QCOMPARE(shown(tab), expected);
    }

    // A script that prints without end: the console keeps its last lines
    // after a first line that counts those left out, and Clear starts afresh.
    void consoleKeepsItsTail()
    {
        ModPython tab;
        const int lines = ConsoleTail::defaultLines * 3 / 2;
        QStringList printed;
        for (int i = 1; i <= lines; ++i)
            printed << QStringLiteral("line %1").arg(i);
        // One read of 1000 lines at a time, each read shown from a new line.
        for (int i = 0; i < lines; i += 1000)
            emit tab.handler().newOutput(printed.mid(i, 1000).join('\n'));

        const QStringList console = shown(tab).split('\n');
        const int leftOut = lines - (console.size() - 1);
        QCOMPARE(console.first(), ConsoleTail::leftOutNote(leftOut));
        QVERIFY2(console.size() - 1 >= ConsoleTail::defaultLines, qPrintable(console.first()));
        QVERIFY2(leftOut > 0, qPrintable(console.first()));
        QCOMPARE(console.mid(1), printed.mid(leftOut));

        press(tab.findChild<QPushButton *>("PB_CLEAR"));
        emit tab.handler().newOutput(QStringLiteral("again"));
        QCOMPARE(shown(tab), QStringLiteral("again"));
    }

    // What a script prints, as the handler's log and the tab hold it: a
    // script that writes without end, with or without line ends, leaves the
    // end of its output after notes that say what was left out.
    void scriptOutputIsBounded_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<bool>("cut");

        QString chunks;
        for (int i = 0; i < 250; ++i)
            chunks += QString(10000, QChar('a' + i % 26));
        QTest::newRow("10,000-character writes without a line end")
            << QByteArray("import sys\nfor i in range(250):\n"
                          "    sys.stdout.write(chr(97 + i % 26) * 10000)\n    sys.stdout.flush()\n")
            << chunks << true;
        QString lines;
        for (int i = 0; i < 20; ++i)
            lines += QString(100000, QChar('a' + i % 26)) + '\n';
        QTest::newRow("100,000-character lines")
            << QByteArray("for i in range(20):\n    print(chr(97 + i % 26) * 100000, flush=True)\n") << lines << true;
        QString shortLines;
        for (int i = 0; i < 100; ++i)
            shortLines += QStringLiteral("line %1\n").arg(i);
        QTest::newRow("short lines") << QByteArray("for i in range(100):\n    print('line', i)\n") << shortLines
                                     << false;
    }

    void scriptOutputIsBounded()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, printed);
        QFETCH(bool, cut);
        ModPython tab;
        QSignalSpy state(&tab, &ModPython::pythonStateChanged);
        tab.findChild<QLineEdit *>("LE_SCRIPTNAME")->setText(script("prints.py", body));
        press(startStop(tab));
        QVERIFY(waitUntil([&] { return state.count() == 2; }, 50000));

        const QString log = tab.handler().outputLog();
        if (!cut) {
            QCOMPARE(log, printed);
        } else {
            // Lines left out, then characters cut from the first kept line:
            // together with the kept text, exactly what was printed.
            static const QRegularExpression notes(QString::fromUtf8(
                "^(?:\\[(\\d+) earlier lines left out\\]\n)?(?:\\[… (\\d+) characters left out\\])?"));
            const QRegularExpressionMatch match = notes.match(log);
            QVERIFY2(match.capturedLength() > 0, qPrintable(log.left(80)));
            const QString kept = log.mid(match.capturedLength());
            QVERIFY2(kept.size() <= ConsoleTail::defaultCharacters, qPrintable(QString::number(kept.size())));
            QVERIFY(printed.endsWith(kept));
            const QString leftOut = printed.left(printed.size() - kept.size());
            QCOMPARE(leftOut.count('\n'), match.captured(1).toInt());
            QCOMPARE(leftOut.size() - 1 - leftOut.lastIndexOf('\n'), match.captured(2).toInt());
        }

        // The tab shows each read from a new line, after a note on the lines
        // left out.
        const QString console = shown(tab);
        const QString note = console.section('\n', 0, 0);
        QCOMPARE(note.startsWith(QStringLiteral("Starting user script : ")), !cut);
        if (cut)
            QVERIFY2(QRegularExpression(R"(^\[\d+ earlier lines left out\]$)").match(note).hasMatch(),
                     qPrintable(note));
        QVERIFY2(console.size() <= note.size() + 1 + ConsoleTail::defaultCharacters,
                 qPrintable(QString::number(console.size())));
        const QString end = printed.right(20000).remove('\n') + QStringLiteral("Script finished");
        QVERIFY(QString(console).remove('\n').endsWith(end));
    }

    void scriptRunsAndFinishes()
    {
        ModPython tab;
        QSignalSpy state(&tab, &ModPython::pythonStateChanged);
        QSignalSpy cleared(&tab, &ModPython::clearSource);
        QCOMPARE(startStop(tab)->text(), QStringLiteral("START"));
        const QString path = script("hello.py", "import sys\nprint('hello from', sys.argv[0])\n");
        tab.findChild<QLineEdit *>("LE_SCRIPTNAME")->setText(path);
        QCOMPARE(tab.handler().scriptPath(), path);

        press(startStop(tab));
        QCOMPARE(cleared.count(), 1);
        QVERIFY(waitUntil([&] { return state.count() == 2; }));
        QCOMPARE(state.at(0).at(0).toBool(), true);
        QCOMPARE(state.at(1).at(0).toBool(), false);
        QCOMPARE(startStop(tab)->text(), QStringLiteral("START"));
        const QStringList lines = shown(tab).split('\n');
        QCOMPARE(lines.first(), "Starting user script : " + path);
        // The script's line may come in several reads, each shown on a line
        // of its own.
        QVERIFY2(shown(tab).remove(QLatin1Char('\n')).contains("hello from " + path), qPrintable(shown(tab)));
        QCOMPARE(lines.last(), QStringLiteral("Script finished"));

        press(tab.findChild<QPushButton *>("PB_CLEAR"));
        QCOMPARE(shown(tab), QString());
        QCOMPARE(tab.handler().outputLog(), QString());
    }

    void emptyPathIsRefusedByTheLauncher()
    {
        ModPython tab;
        QSignalSpy state(&tab, &ModPython::pythonStateChanged);
        press(startStop(tab));
        QVERIFY(waitUntil([&] { return state.count() == 2; }));
        QVERIFY2(shown(tab).contains("pyLink: no script given"), qPrintable(shown(tab)));
        QVERIFY(shown(tab).endsWith("Script finished"));
    }

    // Stop ends the tab's own script; another handler's script of the same
    // launcher goes on.
    void stopEndsOnlyOurScript()
    {
        const QString path = script("wait.py", "import time\nprint('waiting')\ntime.sleep(60)\n");
        PythonScriptHandler other;
        other.setScript(path);
        QSignalSpy otherState(&other, &PythonScriptHandler::scriptStatusChanged);
        other.start();

        ModPython tab;
        QSignalSpy state(&tab, &ModPython::pythonStateChanged);
        tab.findChild<QLineEdit *>("LE_SCRIPTNAME")->setText(path);
        press(startStop(tab));
        QVERIFY(waitUntil([&] { return shown(tab).contains("waiting") && otherState.count() == 1; }));
        QCOMPARE(startStop(tab)->text(), QStringLiteral("STOP"));

        press(startStop(tab));
        QCOMPARE(state.count(), 2);
        QCOMPARE(state.at(1).at(0).toBool(), false);
        QVERIFY(!tab.handler().isRunning());
        QVERIFY(shown(tab).endsWith("Script finished\nScript kill requested"));
        QCOMPARE(startStop(tab)->text(), QStringLiteral("START"));

        QTest::qWait(200);
        QVERIFY(other.isRunning());
        QCOMPARE(otherState.count(), 1);
        other.stop();
        QVERIFY(!other.isRunning());
    }
};

QTEST_MAIN(TestModPython)
#include "tst_modpython.moc"
