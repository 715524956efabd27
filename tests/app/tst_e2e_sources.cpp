// Light-source modules on the simulated board: the panel the window builds
// for them, what their switches put on the wire, the preheat cycle of a
// source that must warm up, and the laser gate in front of the panel and of
// scripts.

#include "AppUnderTest.h"
#include "ExtendedSourceController.h"
#include "Interlock.h"
#include "ModuleImages.h"
#include "ModuleReads.h"
#include "Notifier.h"
#include "ModSmartSource.h"
#include "PolynomialTable.h"
#include "PrivateHome.h"
#include "PyLink.h"
#include "ReceiveQueue.h"
#include "ScriptClientSupport.h"
#include "SourcesBox.h"
#include "StatusButton.h"
#include "Switch.h"
#include "TestWaits.h"
#include "ui_mainwindow.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtTest>

namespace
{

// The key is the last line of the warning.
QString keyOf(const QString &label)
{
    return label.split(QLatin1Char('\n'), Qt::SkipEmptyParts).last();
}

QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void keepWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg)
        warnings << text;
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

class TstE2eSources : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // Two version-4 sources; the first warms up for 500 ms and goes cold
    // again only after a minute without captures.
    QTemporaryFile memoryFile;
    QTemporaryFile erasedFile;
    quint16 intercomPort = 0;

    // The board's commands since `from`, without the keep-alive polls.
    static QStringList wireSince(AppUnderTest &app, int from)
    {
        QStringList wire = app.board().commandLog().mid(from);
        wire.removeAll(QStringLiteral("TEST"));
        return wire;
    }

    // Waits until the line comes after the first `from` commands.
    static bool waitSince(AppUnderTest &app, int from, const char *line)
    {
        return AppUnderTest::waitFor([&] { return wireSince(app, from).contains(QLatin1String(line)); },
                                     TestWaits::endToEndMs);
    }

    static QString popupText(AppUnderTest &app) { return app.window().popupNotifier->findChild<QLabel *>()->text(); }

    // The selector's button for a source once it is shown: buttons added to
    // a shown box appear at the event loop's next pass.
    static QAbstractButton *waitShownButton(SourcesBox *sources, const QString &text)
    {
        const auto shown = [sources, &text]() -> QAbstractButton * {
            for (QAbstractButton *b : sources->findChildren<QAbstractButton *>()) {
                if (b->text() == text && b->isVisible())
                    return b;
            }
            return nullptr;
        };
        return AppUnderTest::waitFor([&] { return shown() != nullptr; }, TestWaits::endToEndMs) ? shown() : nullptr;
    }

    // A module with memory that carries a laser (type 9): the gate applies.
    QStringList laserModule() const
    {
        return {QStringLiteral("--module-type"), QStringLiteral("9"),
                QStringLiteral("--laser-wl"),    QStringLiteral("785"),
                QStringLiteral("--memory-file"), memoryFile.fileName()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        usePrivateHome(home);
        const QByteArray memory = ModuleImages::withSources(4, 2);
        QVERIFY(memoryFile.open());
        QCOMPARE(memoryFile.write(memory), qint64(memory.size()));
        QVERIFY(memoryFile.flush());
        QVERIFY(erasedFile.open());
        QCOMPARE(erasedFile.write(ModuleImages::erased()), qint64(EepromMap::imageSize));
        QVERIFY(erasedFile.flush());
        intercomPort = ScriptClientSupport::freePort();
        QVERIFY(intercomPort != 0);
        qputenv(PyLink::portVariable, QByteArray::number(intercomPort));
        previousHandler = qInstallMessageHandler(keepWarnings);
    }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void moduleType3()
    {
        // An erased memory holds no source table: the panel keeps its own.
        AppUnderTest app({QStringLiteral("--profile"), QStringLiteral("source-module"), QStringLiteral("--memory-file"),
                          erasedFile.fileName()});
        QVERIFY2(app.start(), qPrintable(app.errorString()));
        QVERIFY(waitModuleReadsDone(app.window()));
        ExtendedSourceController *panel = app.window().sourceController;
        QCOMPARE(panel->sourceCount(), 8);
        QCOMPARE(panel->sourceChannels().size(), 8);
        QCOMPARE(panel->channelCount(), 4);

        // Channel 3 on: the source and the controls as they stand, 0-based.
        panel->sourceChannels().at(2)->toggleSwitch()->setChecked(true);
        for (const char *line : {"SIO2", "UV8P 2 0", "PWMT 2 1000", "DACV 2 0"})
            QVERIFY2(app.board().waitForCommand(QLatin1String(line)), line);
        panel->sourceChannels().at(2)->toggleSwitch()->setChecked(false);
        QVERIFY(app.board().waitForCommand(QStringLiteral("RIO2")));
    }

    // The panel follows the module's type and memory alone: the same module
    // gives the same panel at every connection, also when the board is
    // plugged back during live view (whose captures then pause for the
    // module reads, without a refusal).
    void panelIsTheSameAtEveryConnection()
    {
        // The board's own memory: zeros, a descriptor of no source.
        AppUnderTest app({QStringLiteral("--profile"), QStringLiteral("source-module")});
        QVERIFY2(app.start(), qPrintable(app.errorString()));
        MainWindow &window = app.window();
        QVERIFY(waitModuleReadsDone(window));
        ExtendedSourceController *panel = window.sourceController;
        const auto shown = [panel] {
            QStringList names;
            for (const ExtendedSourceControllerChannel *channel : panel->sourceChannels())
                names << channel->name();
            return QStringLiteral("%1 sources %2, read-outs %3")
                .arg(panel->sourceCount())
                .arg(names.join(QLatin1Char(',')))
                .arg(panel->channelCount());
        };
        QCOMPARE(shown(), QStringLiteral("0 sources , read-outs 4"));
        auto *editorPopup = window.modSmartSource->findChild<notifier *>()->findChild<QLabel *>();
        editorPopup->clear();
        window.popupNotifier->setPopupText(QString());

        for (bool liveView : {true, false}) {
            window.ui->LFCB->setChecked(liveView);
            const int before = app.board().commandLog().size();
            if (liveView)
                QVERIFY(AppUnderTest::waitFor([&] { return wireSince(app, before).count("CPI0") >= 2; }, TestWaits::endToEndMs));
            QVERIFY2(app.replugAndReconnect(), qPrintable(app.errorString()));
            // The last of the connection's reads has come in.
            QVERIFY(AppUnderTest::waitFor(
                [&] {
                    return wireSince(app, before).contains(QStringLiteral("RMMEMB 32768 8192")) &&
                           ReceiveQueue::rawTransferMode == 0;
                },
                15000));
            QCOMPARE(shown(), QStringLiteral("0 sources , read-outs 4"));
            if (liveView) {
                // Live view goes on after the reads.
                const int afterReads = app.board().commandLog().size();
                QVERIFY(AppUnderTest::waitFor([&] { return wireSince(app, afterReads).count("CPI0") >= 2; }, TestWaits::endToEndMs));
                window.ui->LFCB->setChecked(false);
            }
            QVERIFY(waitModuleReadsDone(window));
            QCOMPARE(shown(), QStringLiteral("0 sources , read-outs 4"));
        }
        QCOMPARE(editorPopup->text(), QString());
        QCOMPARE(popupText(app).contains(QLatin1String("Unable")), false);
        QCOMPARE(app.user().unexpected(), 0);
    }

    // The module's first source needs a preheat: cold, heating with the
    // captures withheld, ready with them given back, then off again.
    void preheatCycle()
    {
        AppUnderTest app({QStringLiteral("--module-type"), QStringLiteral("3"), QStringLiteral("--memory-file"),
                          memoryFile.fileName()});
        QVERIFY2(app.start(), qPrintable(app.errorString()));
        MainWindow &window = app.window();
        SourcesBox *sources = window.ui->sourcesBox;
        QVERIFY(waitModuleReadsDone(app.window()));
        QCOMPARE(sources->sourceName(1), QStringLiteral("LED405"));
        QVERIFY(ScriptClientSupport::waitIdle(window));
        StatusButton *button = window.ui->PREHEATBT;

        // The user picks the first source once it is shown.
        QAbstractButton *first = waitShownButton(sources, QStringLiteral("LED365"));
        QVERIFY(first);
        int before = app.board().commandLog().size();
        first->click();
        QCOMPARE(sources->checkedSourceId(), 0);
        // Off for the choice, and again as the cycle's bookkeeping restarts:
        // both are on the wire before the next step counts the board's lines.
        QVERIFY(AppUnderTest::waitFor([&] { return wireSince(app, before).count(QStringLiteral("RIO0")) == 2; },
                                      TestWaits::endToEndMs));
        QCOMPARE(window.preheatState, 1);
        QCOMPARE(button->state(), 2);

        // No dark yet: the question is answered Yes. The heating checks
        // come before any event is processed: on a loaded machine the
        // 500 ms heating could end while the test waited for the board.
        app.user().then(ModalResponder::accept());
        before = app.board().commandLog().size();
        button->pressed();
        QCOMPARE(app.user().seen().last().text, QStringLiteral("Dark is unset. Proceed anyway ?"));
        QCOMPARE(popupText(app), QStringLiteral("Starting preheat cycle. Please wait"));
        QCOMPARE(window.preheatState, 2);
        QCOMPARE(button->state(), 3);
        QVERIFY(!window.captureAllowed);

        // Heating: a second press only tells so, and a capture is not taken.
        button->pressed();
        QCOMPARE(popupText(app), QStringLiteral("Preheat cycle in progress. Please wait"));
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("CSBT")), Qt::LeftButton);
        QVERIFY(waitSince(app, before, "SIO0"));

        // Ready: captures come back with the lit source.
        QVERIFY(AppUnderTest::waitFor([&window] { return window.preheatState == 3; }, TestWaits::endToEndMs));
        QCOMPARE(button->state(), 1);
        QVERIFY(window.captureAllowed);
        QCOMPARE(wireSince(app, before).join(QLatin1Char(' ')), QStringLiteral("SIO0"));
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("CSBT")), Qt::LeftButton);
        QVERIFY(waitSince(app, before, "CPI1"));
        QVERIFY(ScriptClientSupport::waitIdle(window));

        // A press when ready puts the source out and the cycle back to cold.
        before = app.board().commandLog().size();
        button->pressed();
        QCOMPARE(popupText(app), QStringLiteral("Source disabled"));
        QVERIFY(waitSince(app, before, "RIO0"));
        QCOMPARE(wireSince(app, before).join(QLatin1Char(' ')), QStringLiteral("RIO0"));
        QCOMPARE(window.preheatState, 1);
        QCOMPARE(app.user().unexpected(), 0);
    }

    // A polynomial CALIBRATE reads the board and the module again: the
    // source the user chose and warmed up stays chosen and warm, and the
    // captures asked for at once and after the reads go out lit and
    // complete at the first try.
    void chosenSourceSurvivesCalibration_data()
    {
        QTest::addColumn<bool>("duringModuleRead");
        QTest::newRow("capture asked at once") << false;
        QTest::newRow("capture asked during the module read") << true;
    }

    void chosenSourceSurvivesCalibration()
    {
        QFETCH(bool, duringModuleRead);
        AppUnderTest app({QStringLiteral("--module-type"), QStringLiteral("3"), QStringLiteral("--memory-file"),
                          memoryFile.fileName()});
        QVERIFY2(app.start(), qPrintable(app.errorString()));
        MainWindow &window = app.window();
        SourcesBox *sources = window.ui->sourcesBox;
        QVERIFY(waitModuleReadsDone(window));
        QVERIFY(ScriptClientSupport::waitIdle(window));
        QAbstractButton *first = waitShownButton(sources, QStringLiteral("LED365"));
        QVERIFY(first);
        first->click();
        app.user().then(ModalResponder::accept());
        window.ui->PREHEATBT->pressed();
        QVERIFY(AppUnderTest::waitFor([&window] { return window.preheatState == 3; }, TestWaits::endToEndMs));

        fillTwoPolynomialRows(window);
        warnings.clear();
        QSignalSpy captured(window.session, &DeviceSession::captureReady);
        const int before = app.board().commandLog().size();
        window.on_CALPB_pressed();
        QVERIFY(waitSince(app, before, "GADV"));
        if (duringModuleRead)
            QVERIFY(waitSince(app, before, "RMMEMB 256 16384"));
        QPushButton *capture = window.findChild<QPushButton *>(QStringLiteral("CSBT"));
        QTest::mouseClick(capture, Qt::LeftButton);
        QVERIFY(AppUnderTest::waitFor([&] { return captured.count() == 1; }, TestWaits::endToEndMs));
        QVERIFY(waitModuleReadsDone(window));
        QCOMPARE(sources->checkedSourceId(), 0);
        QCOMPARE(window.preheatState, 3);

        QTest::mouseClick(capture, Qt::LeftButton);
        QVERIFY(AppUnderTest::waitFor([&] { return captured.count() == 2; }, TestWaits::endToEndMs));
        QCOMPARE(wireSince(app, before).filter(QRegularExpression(QStringLiteral("^CPI"))),
                 (QStringList{QStringLiteral("CPI1"), QStringLiteral("CPI1")}));
        QCOMPARE(warnings.filter(QStringLiteral("Capture failed")), QStringList());
        QCOMPARE(app.user().unexpected(), 0);
    }

    // A laser module locks the gate: the panel's switch asks for the key and
    // nothing lights until it is given.
    void panelChannelAsksForTheKey()
    {
        AppUnderTest app(laserModule());
        QVERIFY2(app.start(), qPrintable(app.errorString()));
        ExtendedSourceController *panel = app.window().sourceController;
        QVERIFY(waitModuleReadsDone(app.window()));
        QCOMPARE(panel->sourceCount(), 2);
        QVERIFY(app.window().interlock->isLocked());

        const int before = app.board().commandLog().size();
        QStringList wireWhileAsked;
        app.user().then(
            ModalResponder::inspect([&](QWidget *) { wireWhileAsked = wireSince(app, before); },
                                    ModalResponder::enterText([](const QString &label) { return keyOf(label); })));
        panel->sourceChannels().at(0)->toggleSwitch()->setChecked(true);
        QVERIFY(waitSince(app, before, "SIO0"));
        QCOMPARE(app.user().seen().size(), 1);
        QCOMPARE(app.user().seen().at(0).title, QStringLiteral("DANGER LASER"));
        QVERIFY2(!wireWhileAsked.contains(QStringLiteral("SIO0")), qPrintable(wireWhileAsked.join(' ')));
        QVERIFY(!app.window().interlock->isLocked());
        QCOMPARE(app.user().unexpected(), 0);
    }

    // A source switched on and then off while the board holds a capture,
    // from the panel or by a script: the board ends dark (the laser off),
    // as the switch shows, whichever order the on and off reach it.
    void lightSwitchedOnThenOffDuringACaptureEndsOff_data()
    {
        QTest::addColumn<bool>("byScript");
        QTest::newRow("panel switch") << false;
        QTest::newRow("script") << true;
    }
    void lightSwitchedOnThenOffDuringACaptureEndsOff()
    {
        QFETCH(bool, byScript);
        AppUnderTest app(laserModule());
        QVERIFY2(app.start(), qPrintable(app.errorString()));
        MainWindow &window = app.window();
        ExtendedSourceController *panel = window.sourceController;
        QVERIFY(waitModuleReadsDone(window));
        QCOMPARE(panel->sourceCount(), 2);
        QVERIFY(ScriptClientSupport::waitIdle(window));
        Switch *channel = panel->sourceChannels().at(0)->toggleSwitch();

        const int before = app.board().commandLog().size();
        QVERIFY(app.board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        window.on_CSBT_pressed();
        QVERIFY(waitSince(app, before, "CPI0"));
        app.user().then(ModalResponder::enterText([](const QString &label) { return keyOf(label); }));
        if (byScript) {
            const QStringList timeout{QStringLiteral("--timeout"), QStringLiteral("10")};
            QVERIFY(!ScriptClientSupport::runIntercomClient(intercomPort, timeout + QStringList{"source-on", "1"})
                         .isEmpty());
            QVERIFY(!ScriptClientSupport::runIntercomClient(intercomPort, timeout + QStringList{"source-off", "1"})
                         .isEmpty());
        } else {
            channel->setChecked(true);
            channel->setChecked(false);
        }
        QVERIFY(waitSince(app, before, "RIO0"));
        QCOMPARE(app.user().seen().size(), 1); // the key, asked once
        QVERIFY(app.board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY(ScriptClientSupport::waitIdle(window));
        // A capture asked now goes out behind whatever still waited.
        const int marker = app.board().commandLog().size();
        window.on_CSBT_pressed();
        QVERIFY(waitSince(app, marker, "CPI0"));
        QVERIFY(ScriptClientSupport::waitIdle(window));

        const QStringList wire = wireSince(app, before);
        const int off = int(wire.lastIndexOf(QStringLiteral("RIO0")));
        const QStringList afterOff = wire.mid(off + 1);
        QVERIFY2(afterOff.filter(QRegularExpression(QStringLiteral("^(SIO0|UV8P 0 |DACV 0 )"))).isEmpty(),
                 qPrintable(wire.join(' ')));
        QVERIFY(!channel->isChecked());
        QCOMPARE(app.user().unexpected(), 0);
    }

    // Without a window nobody can read the key: a script's source-on is
    // refused with a log line, its source-off still goes out.
    void scriptSourceOnWithoutWindow()
    {
        AppUnderTest app(laserModule());
        app.guiMode = MODE_NO_GUI;
        QVERIFY2(app.start(), qPrintable(app.errorString()));
        QVERIFY(waitModuleReadsDone(app.window()));
        QCOMPARE(app.window().sourceController->sourceCount(), 2);
        QVERIFY(ScriptClientSupport::waitIdle(app.window()));

        warnings.clear();
        const int before = app.board().commandLog().size();
        const QStringList timeout{QStringLiteral("--timeout"), QStringLiteral("10")};
        QVERIFY(
            !ScriptClientSupport::runIntercomClient(intercomPort, timeout + QStringList{"source-on", "1"}).isEmpty());
        QVERIFY(
            !ScriptClientSupport::runIntercomClient(intercomPort, timeout + QStringList{"source-off", "1"}).isEmpty());
        QVERIFY(waitSince(app, before, "RIO0"));
        QCOMPARE(wireSince(app, before).join(QLatin1Char(' ')), QStringLiteral("RIO0"));
        QCOMPARE(warnings.filter(QRegularExpression(QStringLiteral("INTERLOCK.*refused"))).size(), 1);
        QCOMPARE(app.user().seen().size(), 0);
    }
};

QTEST_MAIN(TstE2eSources)
#include "tst_e2e_sources.moc"
