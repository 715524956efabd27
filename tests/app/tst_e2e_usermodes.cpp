// The laser gate against what the user's own settings say: a headless
// program on a board with a laser module, driven by a script. Only a
// superAdmin unlocked in this run may light the laser without the key, and
// without a window nobody can give the key. With a window, a script that
// leaves while its key dialog is open takes its request with it.

#include "AdminPassword.h"
#include "AppUnderTest.h"
#include "Interlock.h"
#include "ModuleImages.h"
#include "ModuleReads.h"
#include "PrivateHome.h"
#include "PyLink.h"
#include "ScriptClientSupport.h"
#include "TestWaits.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

namespace
{

// The key is the last line of the warning.
QString keyOf(const QString &label)
{
    return label.split(QLatin1Char('\n'), Qt::SkipEmptyParts).last();
}

} // namespace

class TstE2eUserModes : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    QTemporaryFile memoryFile; // two sources: the script's source 1 exists
    quint16 intercomPort = 0;

    QStringList laserModule() const
    {
        return {QStringLiteral("--module-type"), QStringLiteral("5"), QStringLiteral("--laser-wl"),
                QStringLiteral("785"), QStringLiteral("--memory-file"), memoryFile.fileName()};
    }

    // The program up against the laser module and idle, with the user mode the
    // settings store; superAdmin is unlocked in this run as the settings
    // dialog leaves it after a right password, before the module is known.
    static bool bringUp(AppUnderTest &app, int storedMode, bool superAdminUnlocked)
    {
        QSettings().setValue(QStringLiteral("MainWindow/usermode"), storedMode);
        QSettings().sync();
        if (!app.launch())
            return false;
        if (superAdminUnlocked) {
            app.window().onPassDialogPass(true);
            app.window().userMode = 2;
            app.window().applyUserMode();
        }
        return app.waitConnected() && waitModuleReadsDone(app.window()) &&
               ScriptClientSupport::waitIdle(app.window());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        usePrivateHome(home);
        // No system password file at all.
        AdminPassword::setSystemSettingsFile(home.filePath(QStringLiteral("no-such-folder/Veltranova.conf")));
        const QByteArray memory = ModuleImages::withSources(4, 2);
        QVERIFY(memoryFile.open());
        QCOMPARE(memoryFile.write(memory), qint64(memory.size()));
        QVERIFY(memoryFile.flush());
        intercomPort = ScriptClientSupport::freePort();
        QVERIFY(intercomPort != 0);
        qputenv(PyLink::portVariable, QByteArray::number(intercomPort));
    }

    void scriptLightNeedsTheGate_data()
    {
        QTest::addColumn<int>("storedMode");
        QTest::addColumn<bool>("unlockedInThisRun");
        QTest::addColumn<bool>("lit");
        QTest::newRow("stored normal") << 0 << false << false;
        QTest::newRow("stored administrator") << 1 << false << false;
        QTest::newRow("stored superAdmin") << 2 << false << false;
        // The one way to work without the gate: it shows the test sees light.
        QTest::newRow("superAdmin unlocked in this run") << 1 << true << true;
    }

    void scriptLightNeedsTheGate()
    {
        QFETCH(int, storedMode);
        QFETCH(bool, unlockedInThisRun);
        QFETCH(bool, lit);
        AppUnderTest app(laserModule());
        app.guiMode = MODE_NO_GUI;
        QVERIFY2(bringUp(app, storedMode, unlockedInThisRun), qPrintable(app.errorString()));
        QCOMPARE(app.window().interlock->isLocked(), !lit);

        const int before = app.board().commandLog().size();
        const QStringList timeout{QStringLiteral("--timeout"), lit ? QStringLiteral("20") : QStringLiteral("5")};
        const QJsonObject capture =
            ScriptClientSupport::runIntercomClient(intercomPort, timeout + QStringList{"capture", "1"});
        QCOMPARE(capture.isEmpty(), !lit);
        QVERIFY(
            !ScriptClientSupport::runIntercomClient(intercomPort, timeout + QStringList{"source-on", "1"}).isEmpty());
        // Requests are handled in order: once the switch-off is on the wire,
        // whatever the two before it sent is there too.
        QVERIFY(
            !ScriptClientSupport::runIntercomClient(intercomPort, timeout + QStringList{"source-off", "1"}).isEmpty());
        QVERIFY(
            AppUnderTest::waitFor([&] { return app.board().commandLog().mid(before).contains(QStringLiteral("RIO0")); },
                                  TestWaits::endToEndMs));
        const QStringList wire = app.board().commandLog().mid(before);
        QCOMPARE(wire.contains(QStringLiteral("CPI1")), lit);
        QCOMPARE(wire.contains(QStringLiteral("SIO0")), lit);
    }

    void scriptLeavesDuringTheKeyDialog_data()
    {
        QTest::addColumn<bool>("userConfirms");
        QTest::newRow("then Cancel") << false;
        QTest::newRow("then the key and OK") << true;
    }

    void scriptLeavesDuringTheKeyDialog()
    {
        QFETCH(bool, userConfirms);
        AppUnderTest app(laserModule());
        QVERIFY2(bringUp(app, 1, false), qPrintable(app.errorString()));
        QVERIFY(app.window().interlock->isLocked());

        // The script gives up on its capture while the key is asked, and the
        // user answers only once it has gone.
        QProcess script;
        bool stillAsked = false;
        app.user().then([&](QWidget *window) {
            const QPointer<QWidget> dialog = window;
            AppUnderTest::waitFor([&] { return script.state() == QProcess::NotRunning; }, TestWaits::endToEndMs);
            QTest::qWait(300); // the program sees the connection close
            stillAsked = dialog && dialog->isVisible();
            if (!stillAsked)
                return;
            if (userConfirms)
                ModalResponder::enterText(keyOf)(dialog);
            else
                ModalResponder::reject()(dialog);
        });
        const int before = app.board().commandLog().size();
        script.start(QStringLiteral(VN_PYTHON3), {QStringLiteral(VN_INTERCOM_CLIENT), QStringLiteral("--port"),
                                                  QString::number(intercomPort), QStringLiteral("--timeout"),
                                                  QStringLiteral("2"), QStringLiteral("capture"), QStringLiteral("1")});
        QVERIFY(AppUnderTest::waitFor([&] { return app.user().seen().size() == 1; }, TestWaits::endToEndMs));
        QVERIFY(AppUnderTest::waitFor([&] { return app.user().pending() == 0 && !QApplication::activeModalWidget(); },
                                      TestWaits::endToEndMs));
        QVERIFY2(!stillAsked, "the question outlives the script that asked it");
        QTest::qWait(500);
        QVERIFY(!app.board().commandLog().mid(before).contains(QStringLiteral("CPI1")));
        QVERIFY(app.window().interlock->isLocked());

        // The link still serves the next script, whose key the user gives.
        app.user().then(ModalResponder::enterText(keyOf));
        const QJsonObject capture =
            ScriptClientSupport::runIntercomClient(intercomPort, {QStringLiteral("--timeout"), QStringLiteral("20"),
                                                                  QStringLiteral("capture"), QStringLiteral("1")});
        QVERIFY(!capture.isEmpty());
        QVERIFY(app.board().commandLog().mid(before).contains(QStringLiteral("CPI1")));
        QCOMPARE(app.user().unexpected(), 0);
    }

    // A module output lights the laser module as a source does.
    void moduleOutputNeedsTheKey_data()
    {
        QTest::addColumn<bool>("superAdminUnlocked");
        QTest::addColumn<bool>("keyGiven");
        QTest::addColumn<bool>("lit");
        QTest::newRow("key refused") << false << false << false;
        QTest::newRow("key given") << false << true << true;
        QTest::newRow("superAdmin unlocked in this run") << true << false << true;
    }

    void moduleOutputNeedsTheKey()
    {
        QFETCH(bool, superAdminUnlocked);
        QFETCH(bool, keyGiven);
        QFETCH(bool, lit);
        AppUnderTest app(laserModule());
        QVERIFY2(bringUp(app, 1, superAdminUnlocked), qPrintable(app.errorString()));
        QCOMPARE(app.window().interlock->isLocked(), !superAdminUnlocked);

        if (!superAdminUnlocked)
            app.user().then(keyGiven ? ModalResponder::enterText(keyOf) : ModalResponder::reject());
        const int before = app.board().commandLog().size();
        auto *output = app.window().findChild<QAbstractButton *>(QStringLiteral("LED1CB"));
        QVERIFY(output);
        output->click();
        QVERIFY(AppUnderTest::waitFor([&] { return app.user().pending() == 0; }, TestWaits::endToEndMs));
        QCOMPARE(output->isChecked(), lit);
        // Switching off never waits for the key; its command follows whatever went before it.
        output->setChecked(false);
        if (lit) {
            QVERIFY(AppUnderTest::waitFor(
                [&] { return app.board().commandLog().mid(before).contains(QStringLiteral("RMIO0")); },
                TestWaits::endToEndMs));
        } else {
            QTest::qWait(500);
        }
        const QStringList wire = app.board().commandLog().mid(before);
        QCOMPARE(wire.contains(QStringLiteral("SMIO0")), lit);
        QCOMPARE(app.user().seen().size(), superAdminUnlocked ? 0 : 1);
        QCOMPARE(app.user().unexpected(), 0);
    }
};

QTEST_MAIN(TstE2eUserModes)
#include "tst_e2e_usermodes.moc"
