// User scripts and the internal math engine in the whole application against
// the simulated board: the engine and the scripts run as real Python
// processes through the launcher laid beside the test program.

#include "AppUnderTest.h"
#include "InternalPython.h"
#include "MathGen.h"
#include "ModPython.h"
#include "OrlaChart.h"
#include "PyLink.h"
#include "ScriptingTestSupport.h"
#include "SourcesBox.h"
#include "SpObjectContainer.h"
#include "SpectrumObjects.h"
#include "TestWaits.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{

// Used both as the pipeline's window parameter and for the expected moving average, and the first
// test needs a capture longer than it.
constexpr int movingAverageWindow = 5;

// Builds one pipeline entry as the math dialog writes it: a single moving-average function with
// one integer parameter. Its pipeName is the name under which the engine's answer is drawn on the
// chart.
QJsonObject smoothingPipeline(const QString &name)
{
    // The key holds the same text as the placeholder in the functor string below, which pairs this
    // parameter with that slot.
    const QJsonObject window{{"name", "Window (points)"},
                             {"type", "int"},
                             {"value", movingAverageWindow},
                             {"code", "window=%1"},
                             {"key", "#window#"}};
    const QJsonObject function{{"arg_name", "Moving average"},
                               {"functor", "moving_average(#window#)"},
                               {"pos", 0},
                               {"parameters", QJsonArray{window}}};
    // Called with "smooth5", so the first and last tests look up a spectrum of that name.
    return QJsonObject{
        {"pipeName", name}, {"templateName", "pipeline-template.tpt"}, {"arguments", QJsonArray{function}}};
}

} // namespace

// One application instance serves every test slot in declaration order, so the state one slot
// leaves, such as the Capture spectrum or the smooth5 pipeline, is what the next slot starts from.
class TestE2eScripting : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and destroyed in cleanupTestCase.
    std::unique_ptr<AppUnderTest> app;
    // Holds the scripts and the CSV the tests write; deleted when the test object goes.
    QTemporaryDir scripts;
    // Gathers every text handed to the engine output presenter; the pipeline test expects it to
    // stay empty.
    QStringList engineOutputShown;

    MainWindow &window() { return app->window(); }
    OrlaChart *chart() { return window().findChild<OrlaChart *>(QStringLiteral("GV")); }
    // Returns nullptr while no spectrum has that name, so callers wait until it is non-null.
    const Spectrum::SpectrumBaseObject *spectrum(const QString &name)
    {
        return chart()->spectrumObjects.findSpectrumByName(name);
    }
    // Its text, START or STOP, shows whether the tab's script runs.
    QPushButton *startStop() { return window().modPython->findChild<QPushButton *>(QStringLiteral("PB_START_STOP")); }
    // The tab's whole output as plain text; tests check its end for the finishing message.
    QString tabOutput()
    {
        return window().modPython->findChild<QTextBrowser *>(QStringLiteral("TB_OUTPUT"))->toPlainText();
    }

    // Idle means device state 1, no captures left and none in flight; returns false if that does
    // not hold within the end-to-end timeout.
    bool waitIdle()
    {
        return AppUnderTest::waitFor(
            [this] {
                return window().deviceState == 1 && window().capturesRemaining <= 0 && !window().captureInFlight;
            },
            TestWaits::endToEndMs);
    }

    // Clearing first makes the output checks see only this run's lines.
    void runTabScript(const QString &path)
    {
        window().modPython->findChild<QPushButton *>(QStringLiteral("PB_CLEAR"))->click();
        window().modPython->findChild<QLineEdit *>(QStringLiteral("LE_SCRIPTNAME"))->setText(path);
        QTest::mouseClick(startStop(), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(scripts.isValid());
        // Listening on port 0 lets the system pick a free local port; its number goes into the
        // environment under PyLink's variable before the application starts, and the probe is
        // closed so the port is free again.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        qputenv(PyLink::portVariable, QByteArray::number(probe.serverPort()));
        probe.close();
        // Set before the window exists, so every text the engine wants shown lands in
        // engineOutputShown.
        InternalPython::engineOutputPresenter() = [this](const QString &text) { engineOutputShown << text; };

        // The user's pipelines, as the math dialog writes them, before the
        // window (and its engine) starts.
        QVERIFY(writeMathGen(QJsonObject{{"templateName", "math-template.tpt"},
                                         {"generators", QJsonArray{smoothingPipeline("smooth5")}}}));

        // Started only after the pipelines file is written and the port chosen, since both are
        // read as the window starts.
        app = std::make_unique<AppUnderTest>();
        QVERIFY2(app->start(), qPrintable(app->errorString()));
        // The engine is a separate process; the first test needs it running.
        QVERIFY(AppUnderTest::waitFor([this] { return window().mathEngine->handler().isRunning(); },
                                      TestWaits::endToEndMs));
    }

    void cleanupTestCase() { app.reset(); }

    // A capture goes to the engine as opcode 17; the pipeline's answer
    // (opcode 18) is drawn under the pipeline's name.
    void pipelineResultIsDrawnUnderItsName()
    {
        QVERIFY(waitIdle());
        // CSBT takes one capture from the simulated board.
        QTest::mouseClick(window().findChild<QPushButton *>(QStringLiteral("CSBT")), Qt::LeftButton);
        QVERIFY(AppUnderTest::waitFor([this] { return spectrum(QStringLiteral("Capture")) != nullptr; },
                                      TestWaits::endToEndMs));
        QVERIFY(waitIdle());
        const Spectrum::SpectrumBaseObject *capture = spectrum(QStringLiteral("Capture"));
        // A copy of what is displayed, so later captures cannot change what is compared.
        const BaseSpectrum sent{capture->displayX, capture->displayY};
        // The moving average over 5 points needs more than 5 to be meaningful.
        QVERIFY(sent.x.size() > movingAverageWindow);

        // The engine connects on its own time: the chart's "Send to
        // Processing" goes out again until an answer is drawn.
        QVERIFY(AppUnderTest::waitFor(
            [&] {
                emit chart()->newSpectrumForInternalPython(sent);
                // Each round emits the spectrum again and then waits 500 ms for an answer, until
                // the outer end-to-end timeout.
                return AppUnderTest::waitFor([this] { return spectrum(QStringLiteral("smooth5")) != nullptr; }, 500);
            },
            TestWaits::endToEndMs));
        const Spectrum::SpectrumBaseObject *result = spectrum(QStringLiteral("smooth5"));
        const QVector<double> expected = movingAverageOfFloats(sent.y, movingAverageWindow);
        QCOMPARE(result->sourceY.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            // Relative tolerance with a floor of 1: an expected 250 allows 0.025, an expected 0.3
            // allows 0.0001.
            if (std::abs(result->sourceY[i] - expected[i]) > 1e-4 * qMax(1.0, std::abs(expected[i])))
                QFAIL(qPrintable(
                    QStringLiteral("y[%1] = %2, expected %3").arg(i).arg(result->sourceY[i]).arg(expected[i])));
            // X is compared with the sent value rounded to float, within 1e-9.
            if (std::abs(result->sourceX[i] - double(float(sent.x[i]))) > 1e-9)
                QFAIL(qPrintable(QStringLiteral("x[%1] = %2").arg(i).arg(result->sourceX[i])));
        }
        // The engine printed nothing while it answered.
        QCOMPARE(engineOutputShown, QStringList());
    }

    // The example script takes a capture through the link and prints it.
    void tabScriptTakesACaptureAndPrintsIt()
    {
        QVERIFY(waitIdle());
        // Only commands logged after this point are searched for the capture command.
        const int commandsBefore = app->board().commandLog().size();
        runTabScript(QCoreApplication::applicationDirPath() +
                     QStringLiteral("/utils/python/internal/example_capture.py"));
        QVERIFY2(AppUnderTest::waitFor([this] { return tabOutput().endsWith(QLatin1String("Script finished")); },
                                       TestWaits::endToEndMs),
                 qPrintable(tabOutput()));
        QVERIFY(app->board().commandLog().mid(commandsBefore).contains(QStringLiteral("CPI0")));
        QVERIFY(waitIdle());

        // The script prints a header with the point count, then one line per point whose second
        // tab-separated field is the y value.
        const QVector<double> drawn = spectrum(QStringLiteral("Capture"))->sourceY;
        QStringList lines = tabOutput().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const int header = lines.indexOf(QStringLiteral("capture of %1 points").arg(drawn.size()));
        QVERIFY2(header >= 0, qPrintable(tabOutput().left(500)));
        // Keeps exactly as many lines after the header as the chart has points.
        lines = lines.mid(header + 1, drawn.size());
        QCOMPARE(lines.size(), drawn.size());
        for (int i = 0; i < drawn.size(); ++i) {
            // The C locale parses a dot as the decimal point whatever the machine's locale is.
            const double printed = QLocale::c().toDouble(lines[i].section(QLatin1Char('\t'), 1, 1));
            // 5e-4 absolute plus 1e-6 relative: a drawn 1000 allows 0.0015.
            if (std::abs(printed - drawn[i]) > 5e-4 + 1e-6 * std::abs(drawn[i]))
                QFAIL(qPrintable(QStringLiteral("line %1: %2, drawn %3").arg(i).arg(lines[i]).arg(drawn[i])));
        }
        // After the script ends the button is back to START.
        QCOMPARE(startStop()->text(), QStringLiteral("START"));
    }

    // The second example: a timed series of captures written as CSV.
    void tabScriptWritesATimedSeries()
    {
        QVERIFY(waitIdle());
        const QString csv = scripts.path() + QStringLiteral("/series.csv");
        // Set in this process's environment before the script is started; the script reads count,
        // period and output path from them.
        qputenv("VELTRANOVA_SERIES_COUNT", "3");
        qputenv("VELTRANOVA_SERIES_PERIOD", "0.2");
        qputenv("VELTRANOVA_SERIES_CSV", csv.toLocal8Bit());
        runTabScript(QCoreApplication::applicationDirPath() +
                     QStringLiteral("/utils/python/internal/example_timed_series.py"));
        QVERIFY2(AppUnderTest::waitFor([this] { return tabOutput().endsWith(QLatin1String("Script finished")); },
                                       TestWaits::endToEndMs),
                 qPrintable(tabOutput()));
        QVERIFY2(tabOutput().contains(QStringLiteral("series written to ") + csv), qPrintable(tabOutput()));

        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QList<QByteArray> rows = file.readAll().trimmed().split('\n');
        QCOMPARE(rows.size(), 4); // wavelengths, then one row per capture
        const int points = int(spectrum(QStringLiteral("Capture"))->sourceY.size());
        for (const QByteArray &row : rows)
            QCOMPARE(row.count(','), points);
        double previous = -1;
        for (int i = 1; i < rows.size(); ++i) {
            // The first field of each capture row is its time, which must rise strictly from row
            // to row.
            const double t = QLocale::c().toDouble(QString::fromLatin1(rows[i].split(',').first()));
            QVERIFY2(t > previous, rows[i].left(40).constData());
            previous = t;
        }
        // The third capture comes at least 0.4 s after the first; 0.01 s of slack is allowed.
        QVERIFY(previous >= 0.39); // three captures 0.2 s apart
    }

    // With live view on, each capture the script asks for is one taken
    // after it asked, not a live capture that was waiting in its link. The
    // board stamps each capture with the system's monotonic clock when its
    // CPI came; the script notes the same clock just before it asks, so a
    // capture taken before it asked shows, however slow the machine.
    void timedSeriesWithLiveViewOnGetsFreshCaptures()
    {
        QVERIFY(waitIdle());
        const QString path = scripts.path() + QStringLiteral("/fresh_captures.py");
        QFile script(path);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script masks its clock to 16 bits of milliseconds, the same width it reads back from
        // y[0].
        QVERIFY(script.write("import time\n"
                             "import internallink as il\n"
                             "with il.Link() as link:\n"
                             "    for i in range(5):\n"
                             "        asked = int(time.monotonic() * 1000) & 0xFFFF\n"
                             "        x, y = link.capture()\n"
                             "        print('asked %d taken %d' % (asked, int(y[0])))\n"
                             "        time.sleep(0.1)\n") > 0);
        script.close();
        // With clock_stamp on, the board puts its 16-bit millisecond stamp in each capture's first
        // y value.
        QVERIFY(app->board().set(QStringLiteral("clock_stamp"), QStringLiteral("1")));
        // LFCB turns live view on, so live captures keep flowing while the script asks for its
        // own.
        window().findChild<QAbstractButton *>(QStringLiteral("LFCB"))->setChecked(true);
        runTabScript(path);
        // The result is kept so live view and the clock stamp are turned off before the check; a
        // failing QVERIFY returns at once and would leave them on for later tests.
        const bool finished = AppUnderTest::waitFor(
            [this] { return tabOutput().endsWith(QLatin1String("Script finished")); }, TestWaits::endToEndMs);
        window().findChild<QAbstractButton *>(QStringLiteral("LFCB"))->setChecked(false);
        QVERIFY(app->board().set(QStringLiteral("clock_stamp"), QStringLiteral("0")));
        QVERIFY2(finished, qPrintable(tabOutput()));
        QVERIFY(waitIdle());

        const QRegularExpression line(QStringLiteral("^asked (\\d+) taken (\\d+)$"),
                                      QRegularExpression::MultilineOption);
        int captures = 0;
        for (auto match = line.globalMatch(tabOutput()); match.hasNext(); ++captures) {
            const QRegularExpressionMatch taken = match.next();
            // Modulo 65536 ms: taken before asked wraps to the upper half.
            const int afterMs = (taken.captured(2).toInt() - taken.captured(1).toInt() + 65536) % 65536;
            QVERIFY2(afterMs < 32768, qPrintable(QStringLiteral("capture %1 was taken %2 ms before its script asked")
                                                     .arg(captures + 1)
                                                     .arg(65536 - afterMs)));
        }
        // Exactly five lines, one per capture in the script's loop.
        QVERIFY2(captures == 5, qPrintable(tabOutput()));
    }

    // Stop ends the tab's script and nothing else: the math engine goes on.
    // Meanwhile the source box shows "None" and gets its source back after.
    void stopEndsOnlyTheUserScript()
    {
        auto *sources = window().findChild<SourcesBox *>(QStringLiteral("sourcesBox"));
        // Two sources with UV2 checked, so the test can see the selection cleared and restored.
        sources->setSources({{0, QStringLiteral("UV1")}, {1, QStringLiteral("UV2")}});
        sources->setSourceChecked(1);

        const QString path = scripts.path() + QStringLiteral("/wait_for_stop.py");
        QFile script(path);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The 120 s sleep means only Stop can end this script within the test.
        QVERIFY(script.write("import time\nprint('waiting for stop')\ntime.sleep(120)\n") > 0);
        script.close();

        runTabScript(path);
        QVERIFY(AppUnderTest::waitFor([this] { return tabOutput().contains(QLatin1String("waiting for stop")); },
                                      TestWaits::endToEndMs));
        QCOMPARE(startStop()->text(), QStringLiteral("STOP"));
        // While a script runs no source is checked.
        QCOMPARE(sources->checkedSourceId(), -1);

        QTest::mouseClick(startStop(), Qt::LeftButton);
        // Checked right after the click, so the kill has taken effect by the time the click
        // returns.
        QVERIFY(!window().modPython->handler().isRunning());
        QVERIFY2(tabOutput().endsWith(QLatin1String("Script kill requested\nScript stopped")), qPrintable(tabOutput()));
        QCOMPARE(startStop()->text(), QStringLiteral("START"));
        // The source checked before the script is checked again.
        QCOMPARE(sources->checkedSourceId(), 1);

        // Gives a delayed effect of the kill on the engine time to show before the engine is
        // checked.
        QTest::qWait(200);
        QVERIFY(window().mathEngine->handler().isRunning());
        // And it still answers.
        emit chart()->newSpectrumForInternalPython(BaseSpectrum{{1, 2, 3}, {7, 7, 7}});
        QVERIFY(AppUnderTest::waitFor(
            [this] {
                const Spectrum::SpectrumBaseObject *s = spectrum(QStringLiteral("smooth5"));
                return s && s->sourceY.size() == 3;
            },
            TestWaits::endToEndMs));
    }
};

// QTEST_MAIN builds a full application object, which the window needs.
QTEST_MAIN(TestE2eScripting)
#include "tst_e2e_scripting.moc"
