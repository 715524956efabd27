// The "Python" tab and its script handler, with the real launcher beside the
// test program and Debian's interpreter.

#include "ConsoleTail.h"
#include "ModPython.h"
#include "PythonScriptHandler.h"
#include "ScriptingTestSupport.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

class TestModPython : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir scripts;

    // On a failed write this only warns and still returns the path, so the test fails later, where
    // the script runs.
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
    // Console text as it comes: a read may end inside a line, the next goes
    // on with it; a final line end is held until more comes.
    void outputLineEnds_data()
    {
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<QString>("expected");
        // The CR before the LF is dropped too, and the held final LF adds no empty line at the
        // end.
        QTest::newRow("CR LF cut") << QStringList{"abc\r\n"} << "abc";
        QTest::newRow("final LF held") << QStringList{"abc\n"} << "abc";
        // A read holding only a line end gives an empty line once the next read arrives.
        QTest::newRow("empty lines kept") << QStringList{"abc\n", "\n", "d"} << "abc\n\nd";
        QTest::newRow("a line in two reads") << QStringList{"tick", " 180\n", "tick", " 181\n"} << "tick 180\ntick 181";
        // The console shows markup as plain text, with its tags kept.
        QTest::newRow("markup stays text") << QStringList{"<b>x</b>"} << "<b>x</b>";
    }

    void outputLineEnds()
    {
        QFETCH(QStringList, reads);
        QFETCH(QString, expected);
        ModPython tab;
        for (const QString &read : reads)
            emit tab.handler().newOutput(read);
        QCOMPARE(shown(tab), expected);
    }

    // Lines as the script wrote them, whatever the pipe's reads, and its end
    // said with the exit status.
    void scriptLinesAndEnd_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("lines"); // after the start line
        QTest::newRow("a line in two writes")
            << QByteArray("import sys\nfor i in range(3):\n    sys.stdout.write('tick'); sys.stdout.flush()\n"
                          "    sys.stdout.write(' %d\\n' % i); sys.stdout.flush()\n")
            << QStringList{"tick 0", "tick 1", "tick 2", "Script finished"};
        QTest::newRow("blank lines") << QByteArray("print('a')\nprint()\nprint('b')\n")
                                     << QStringList{"a", "", "b", "Script finished"};
        // A NUL byte is shown as \x00, in the same way LogLimits::printable escapes it.
        QTest::newRow("NUL byte shown") << QByteArray("import sys\nsys.stdout.write('a\\0b\\n')\n")
                                        << QStringList{"a\\x00b", "Script finished"};
        // A non-zero exit status is named in the last line, and a zero status gives the plain
        // "Script finished".
        QTest::newRow("exit status") << QByteArray("print('bad')\nraise SystemExit(3)\n")
                                     << QStringList{"bad", "Script finished with exit code 3"};
        // Text without a final line end is still shown once the script ends.
        QTest::newRow("unfinished last line") << QByteArray("import sys\nsys.stdout.write('no end')\n")
                                              << QStringList{"no end", "Script finished"};
    }

    void scriptLinesAndEnd()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, lines);
        ModPython tab;
        QSignalSpy state(&tab, &ModPython::pythonStateChanged);
        const QString path = script(QStringLiteral("lines.py"), body);
        tab.findChild<QLineEdit *>("LE_SCRIPTNAME")->setText(path);
        press(startStop(tab));
        // The state changes twice, to running and then to stopped. The wait also needs the end
        // line in the console before the lines are compared.
        QVERIFY(waitUntil([&] { return state.count() == 2 && shown(tab).contains(QLatin1String("Script ")); }));
        QCOMPARE(shown(tab).split('\n'), QStringList{"Starting user script : " + path} + lines);
    }

    // Cancel in the script dialog keeps the script already chosen.
    void cancelKeepsTheChosenScript()
    {
        ModPython tab;
        QLineEdit *name = tab.findChild<QLineEdit *>("LE_SCRIPTNAME");
        const QString path = script(QStringLiteral("chosen.py"), "print('hello')\n");
        name->setText(path);
        bool cancelled = false;
        QTimer closer;
        // Pressing the button blocks inside the modal dialog's own event loop, so only a timer
        // running during that loop can close it.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                dialog->reject();
                cancelled = true;
            }
        });
        closer.start(20);
        press(tab.findChild<QPushButton *>("PB_SCRIPTNAME"));
        // cancelled being true shows that a dialog really opened and was rejected.
        QVERIFY(cancelled);
        QCOMPARE(name->text(), path);
    }

    // Lines left out are counted as lines, not as reads: 6,000 lines written
    // in two pieces each stay within the console's 10,000.
    void leftOutCountsLines()
    {
        ModPython tab;
        QSignalSpy state(&tab, &ModPython::pythonStateChanged);
        tab.findChild<QLineEdit *>("LE_SCRIPTNAME")
            ->setText(script(QStringLiteral("halves.py"),
                             "import sys\nfor i in range(6000):\n    sys.stdout.write('tick'); sys.stdout.flush()\n"
                             "    sys.stdout.write(' %d\\n' % i); sys.stdout.flush()\n"));
        press(startStop(tab));
        QVERIFY(waitUntil([&] { return state.count() == 2; }, 50000));
        const QStringList console = shown(tab).split('\n');
        QVERIFY2(console.first().startsWith(QLatin1String("Starting user script")), qPrintable(console.first()));
        // The start line, 6000 tick lines and the end line make 6002, which fits under 10,000 only
        // if each line counts once, though it came in two reads.
        QCOMPARE(console.size(), 6002);
        QCOMPARE(console.at(6000), QStringLiteral("tick 5999"));
    }

    // A script that prints without end: the console keeps its last lines
    // after a first line that counts those left out, and Clear starts afresh.
    void consoleKeepsItsTail()
    {
        ModPython tab;
        // Printing half as many lines again as the console keeps makes sure that some are left
        // out.
        const int lines = ConsoleTail::defaultLines * 3 / 2;
        QStringList printed;
        for (int i = 1; i <= lines; ++i)
            printed << QStringLiteral("line %1").arg(i);
        // One read of 1000 lines at a time.
        for (int i = 0; i < lines; i += 1000)
            emit tab.handler().newOutput(printed.mid(i, 1000).join('\n') + '\n');

        const QStringList console = shown(tab).split('\n');
        // The console's first line is the note, so the lines left out are those printed minus the
        // lines kept. For example, 100 printed and 81 console lines give 100 - 80 = 20.
        const int leftOut = lines - (console.size() - 1);
        QCOMPARE(console.first(), ConsoleTail::leftOutNote(leftOut));
        // The console can keep more lines than the default but not fewer.
        QVERIFY2(console.size() - 1 >= ConsoleTail::defaultLines, qPrintable(console.first()));
        QVERIFY2(leftOut > 0, qPrintable(console.first()));
        // The kept lines are exactly the last ones printed, in order.
        QCOMPARE(console.mid(1), printed.mid(leftOut));

        press(tab.findChild<QPushButton *>("PB_CLEAR"));
        emit tab.handler().newOutput(QStringLiteral("again"));
        // After Clear there is neither a note nor a start line, only the new text.
        QCOMPARE(shown(tab), QStringLiteral("again"));
    }

    // The console shows its last line as lines come; scrolled up by the
    // user, it stays where it was put; back at the end, it follows again.
    void consoleFollowsItsEnd()
    {
        ModPython tab;
        tab.resize(600, 400);
        tab.show();
        // The widget has to be shown and exposed before the viewport has real geometry and the
        // scroll bar a range.
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        auto *console = tab.findChild<QTextBrowser *>("TB_OUTPUT");
        QScrollBar *bar = console->verticalScrollBar();
        const auto lastLineShown = [&] {
            const QTextCursor last(console->document()->lastBlock());
            return console->viewport()->rect().contains(console->cursorRect(last).center());
        };
        int next = 1;
        const auto print = [&](int lines) {
            QString text;
            for (int i = 0; i < lines; ++i)
                text += QStringLiteral("line %1\n").arg(next++);
            emit tab.handler().newOutput(text);
            // Processing events lets the layout update the scroll bar range before anything checks
            // it.
            QCoreApplication::processEvents();
        };

        // 40 reads of 35 lines give 1400 lines, far more than the 400-pixel view can show.
        for (int read = 0; read < 40; ++read)
            print(35);
        QVERIFY(bar->maximum() > 0);
        QVERIFY2(lastLineShown(), qPrintable(QString::number(bar->value())));
        QCOMPARE(bar->value(), bar->maximum());

        // Moving the view a third of the way down leaves it away from the end, as a user scrolling
        // back would.
        bar->setValue(bar->maximum() / 3);
        const int readingAt = bar->value();
        print(200);
        // 200 new lines must not move a view that the user has scrolled up.
        QCOMPARE(bar->value(), readingAt);
        QVERIFY(!lastLineShown());

        // Back at the maximum, the view follows new lines again.
        bar->setValue(bar->maximum());
        print(200);
        QVERIFY(lastLineShown());
        QCOMPARE(bar->value(), bar->maximum());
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
        // 250 writes of 10,000 characters with no line end make 2,500,000 characters, with letters
        // that repeat from a to z.
        for (int i = 0; i < 250; ++i)
            chunks += QString(10000, QChar('a' + i % 26));
        QTest::newRow("10,000-character writes without a line end")
            << QByteArray("import sys\nfor i in range(250):\n"
                          "    sys.stdout.write(chr(97 + i % 26) * 10000)\n    sys.stdout.flush()\n")
            << chunks << true;
        QString lines;
        // 20 lines of 100,000 characters plus their line ends.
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

        // This is the handler's own log, separate from the tab's console.
        const QString log = tab.handler().outputLog();
        if (!cut) {
            QCOMPARE(log, printed);
        } else {
            // Lines left out, then characters cut from the first kept line:
            // together with the kept text, exactly what was printed.
            static const QRegularExpression notes(QString::fromUtf8(
                "^(?:\\[(\\d+) earlier lines left out\\]\n)?(?:\\[… (\\d+) characters left out\\])?"));
            const QRegularExpressionMatch match = notes.match(log);
            // A cut row must start with at least one of the notes.
            QVERIFY2(match.capturedLength() > 0, qPrintable(log.left(80)));
            const QString kept = log.mid(match.capturedLength());
            QVERIFY2(kept.size() <= ConsoleTail::defaultCharacters, qPrintable(QString::number(kept.size())));
            QVERIFY(printed.endsWith(kept));
            const QString leftOut = printed.left(printed.size() - kept.size());
            // The lines left out are the line ends in the dropped prefix. With no line note,
            // captured(1) is empty and toInt gives 0.
            QCOMPARE(leftOut.count('\n'), match.captured(1).toInt());
            // The characters cut are those after the prefix's last line end. With no line end,
            // lastIndexOf gives -1 and the whole prefix counts: for example, a prefix of 5 gives 5
            // - 1 + 1 = 5.
            QCOMPARE(leftOut.size() - 1 - leftOut.lastIndexOf('\n'), match.captured(2).toInt());
        }

        // The tab shows the output after a note on the lines left out; a
        // single line too long keeps its end after a note on the characters
        // cut, below the start line.
        const QString console = shown(tab);
        const QString note = console.section('\n', 0, 0);
        // Only the 100,000-character row, cut and with several line ends, loses its start line.
        // The row with no line end keeps its start line.
        const bool linesCut = printed.count('\n') > 1 && cut;
        QCOMPARE(note.startsWith(QStringLiteral("Starting user script : ")), !linesCut);
        if (linesCut)
            QVERIFY2(QRegularExpression(R"(^\[\d+ earlier lines left out\]$)").match(note).hasMatch(),
                     qPrintable(note));
        // The single long line of the row with no line end shows the note on characters cut, just
        // under the start line.
        if (cut && !linesCut)
            QVERIFY2(QRegularExpression(QString::fromUtf8("^\\[… \\d+ characters left out\\]"))
                         .match(console.section('\n', 1, 1))
                         .hasMatch(),
                     qPrintable(console.section('\n', 1, 1).left(60)));
        // Besides the first line, the console holds at most defaultCharacters.
        QVERIFY2(console.size() <= note.size() + 1 + ConsoleTail::defaultCharacters,
                 qPrintable(QString::number(console.size())));
        // The console puts its own line end before the end line, so line ends are removed on both
        // sides and only the text is compared.
        const QString end = printed.right(20000).remove('\n') + QStringLiteral("Script finished");
        QVERIFY(QString(console).remove('\n').endsWith(end));
    }

    void scriptRunsAndFinishes()
    {
        ModPython tab;
        QSignalSpy state(&tab, &ModPython::pythonStateChanged);
        // clearSource has to fire once, right as Start is pressed.
        QSignalSpy cleared(&tab, &ModPython::clearSource);
        QCOMPARE(startStop(tab)->text(), QStringLiteral("START"));
        const QString path = script("hello.py", "import sys\nprint('hello from', sys.argv[0])\n");
        tab.findChild<QLineEdit *>("LE_SCRIPTNAME")->setText(path);
        // Typing in the line edit sets the handler's script path straight away.
        QCOMPARE(tab.handler().scriptPath(), path);

        press(startStop(tab));
        QCOMPARE(cleared.count(), 1);
        QVERIFY(waitUntil([&] { return state.count() == 2; }));
        QCOMPARE(state.at(0).at(0).toBool(), true);
        QCOMPARE(state.at(1).at(0).toBool(), false);
        QCOMPARE(startStop(tab)->text(), QStringLiteral("START"));
        const QStringList lines = shown(tab).split('\n');
        QCOMPARE(lines.first(), "Starting user script : " + path);
        // The launcher runs the script with its own path as sys.argv[0].
        QCOMPARE(lines.at(1), "hello from " + path);
        QCOMPARE(lines.last(), QStringLiteral("Script finished"));

        press(tab.findChild<QPushButton *>("PB_CLEAR"));
        QCOMPARE(shown(tab), QString());
        // Clear empties the handler's log as well as the console.
        QCOMPARE(tab.handler().outputLog(), QString());
    }

    void emptyPathIsRefusedByTheLauncher()
    {
        ModPython tab;
        QSignalSpy state(&tab, &ModPython::pythonStateChanged);
        // With no script set, the launcher prints its refusal and exits with code 2.
        press(startStop(tab));
        QVERIFY(waitUntil([&] { return state.count() == 2; }));
        QVERIFY2(shown(tab).contains("pyLink: no script given"), qPrintable(shown(tab)));
        QVERIFY2(shown(tab).endsWith("Script finished with exit code 2"), qPrintable(shown(tab)));
    }

    // Stop ends the tab's own script; another handler's script of the same
    // launcher goes on.
    void stopEndsOnlyOurScript()
    {
        const QString path = script("wait.py", "import time\nprint('waiting')\ntime.sleep(60)\n");
        // A second handler, outside any tab, runs the same script through the same launcher.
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
        // Stop acts at once: both state changes have arrived as soon as the press returns.
        QCOMPARE(state.count(), 2);
        QCOMPARE(state.at(1).at(0).toBool(), false);
        QVERIFY(!tab.handler().isRunning());
        QVERIFY2(shown(tab).endsWith("waiting\nScript kill requested\nScript stopped"), qPrintable(shown(tab)));
        QCOMPARE(startStop(tab)->text(), QStringLiteral("START"));

        // 200 ms gives a wrongly sent kill time to end the other script before it is checked.
        QTest::qWait(200);
        QVERIFY(other.isRunning());
        QCOMPARE(otherState.count(), 1);
        // Stopping the other handler keeps its 60-second sleep from outliving the test.
        other.stop();
        QVERIFY(!other.isRunning());
    }
};

// QTEST_MAIN rather than the guiless form, because the tab is a widget that these tests show and
// click.
QTEST_MAIN(TestModPython)
#include "tst_modpython.moc"
