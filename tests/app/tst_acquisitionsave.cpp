// The Save button of the acquisition panel on an in-memory link: it says
// "Parameters saved" only when the fields parsed and the board took every
// byte; otherwise an error names what failed and nothing false is adopted.

#include "DarkReference.h"
#include "DeviceCommandSet.h"
#include "DeviceSession.h"
#include "FakeByteLink.h"
#include "MainWindow.h"
#include "ModalResponder.h"
#include "Notifier.h"
#include "PrivateHome.h"
#include "SettingsNames.h"
#include "TestWaits.h"
#include "WindowOnFakeLink.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

// Drives the acquisition panel of a MainWindow connected to a FakeByteLink, and checks what went
// onto the wire, what the fields and params show, and which popup or message box appeared.
class TstAcquisitionSave : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // Set again by each init and destroyed with the window, so it must not be used after cleanup.
    FakeByteLink *link = nullptr; // owned by the window's session
    std::unique_ptr<MainWindow> window;

    QLineEdit *edit(const char *name) { return window->findChild<QLineEdit *>(QLatin1String(name)); }
    // Reads the first QLabel under the popup notifier; init empties it, so an empty string means
    // nothing was announced since.
    QString popupText() { return window->popupNotifier->findChild<QLabel *>()->text(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Points the settings at the temporary directory once, for every test in the run.
        usePrivateHome(home);
    }

    void init()
    {
        // Each test gets a fresh window, and windowOnFakeLink sets `link` to the fake link that
        // window's session uses.
        window = windowOnFakeLink(link);
        window->session->allowCaptures(true);
        // These are the board values the rows compare against: exposure 100 ms and gain 2 on
        // sensor type 1.
        window->params.sensorType = 1;
        window->params.firmwareVersion = 118;
        window->params.integrationTime = 100;
        window->params.gain = 2;
        // Clearing the popup and the recorded writes makes each test see only what it caused.
        window->popupNotifier->setPopupText(QString());
        link->clearWrites();
    }

    void cleanup() { window.reset(); }

    // The connection's set-up turns the switches off on the wire without a
    // message; the user's own switch still says what it did.
    void defaultSetupShowsNoMessage()
    {
        window->setDefaultParameters();
        // The wire lines are joined into the failure text, so a mismatch shows everything that was
        // sent.
        QVERIFY2(link->writtenLines().contains(QStringLiteral("SCM0")), qPrintable(link->writtenLines().join(' ')));
        QCOMPARE(popupText(), QString());

        // Unlike the set-up, the user's own switch still produces its message.
        window->findChild<QAbstractButton *>(QStringLiteral("ICCB"))->setChecked(true);
        QCOMPARE(popupText(), QStringLiteral("Intensity calibation mode enabled"));
    }

    // Only a new exposure or gain on the board outdates the dark and the
    // reference; typing, in any field, reaches nothing.
    void outdatesOnlyWhatTheBoardUses_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("outdated");

        // The "typed" rows never press Save, and "same exposure saved" sends "100.0", which equals
        // the board's 100, so none of them outdates anything.
        QTest::newRow("cycles typed") << "NCEB"
                                      << "5" << false << false;
        QTest::newRow("delay typed") << "DCEB"
                                     << "100" << false << false;
        QTest::newRow("exposure typed") << "ETEB"
                                        << "250" << false << false;
        QTest::newRow("gain typed") << "GGEB"
                                    << "3" << false << false;
        QTest::newRow("cycles saved") << "NCEB"
                                      << "5" << true << false;
        QTest::newRow("same exposure saved") << "ETEB"
                                             << "100.0" << true << false;
        QTest::newRow("exposure saved") << "ETEB"
                                        << "250" << true << true;
        QTest::newRow("gain saved") << "GGEB"
                                    << "3" << true << true;
    }

    void outdatesOnlyWhatTheBoardUses()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, saved);
        QFETCH(bool, outdated);

        // The board's 100 ms and gain 2 in the fields, and both valid.
        emit window->devParamsChanged(window->params);
        DarkReferenceState &darkReference = window->session->darkReference();
        darkReference.requestNewDark();
        darkReference.requestNewReference();
        // Each latched from the capture of its own request.
        for (const CaptureOwner owner : {CaptureOwner::Dark, CaptureOwner::Reference}) {
            CaptureRequest request;
            // Each owner gets its own request id, so each latch matches only its own request.
            request.id = quint64(owner == CaptureOwner::Dark ? 1 : 2);
            request.owner = owner;
            darkReference.asked(request);
            darkReference.latchCapture(request);
        }
        // This precondition makes the checks below show outdating rather than a state that was
        // never valid.
        QVERIFY(darkReference.subtractsDark() && darkReference.hasValidReference());

        edit(qPrintable(field))->setText(text);
        if (saved)
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("SPBT")), Qt::LeftButton);

        // Dark and reference go stale together, and only when a new exposure or gain was saved.
        QCOMPARE(darkReference.hasValidDark(), !outdated);
        QCOMPARE(darkReference.hasValidReference(), !outdated);
    }

    // A module's record goes to the board only for a new exposure or gain,
    // and never says "Parameters saved": the user saved nothing.
    void moduleRecords_data()
    {
        QTest::addColumn<bool>("referenceImport"); // else a run's own exposure
        QTest::addColumn<float>("exposure");
        QTest::addColumn<QStringList>("wire");
        QTest::newRow("reference import") << true << 100.0f << QStringList();
        QTest::newRow("the record unchanged") << false << 100.0f << QStringList();
        // The board's gain of 2 is sent as 2000 and the new exposure as 250. chopped(2) drops the
        // encoding's last two characters so the lines match writtenLines.
        QTest::newRow("a recalibration's exposure")
            << false << 250.0f
            << QStringList{QString::fromLatin1(DeviceCommandSet::encodeSGDB(2000).chopped(2)),
                           QString::fromLatin1(DeviceCommandSet::encodeSINT(250).chopped(2))};
    }
    void moduleRecords()
    {
        QFETCH(bool, referenceImport);
        QFETCH(float, exposure);
        QSignalSpy broadcast(window.get(), &MainWindow::devParamsChanged);
        const QString moduleSaid = QStringLiteral("The module memory was written");
        // The module's own text is set first; it must still be there afterwards, which proves
        // "Parameters saved" never replaced it.
        window->popupNotifier->popup(moduleSaid);
        if (referenceImport) {
            window->onNewReferenceMaterial(EEPROM_REF_STRUCT_V1{});
        } else {
            OrlaParams record = window->params;
            record.integrationTime = exposure;
            window->onDevParamsChanged(record);
        }
        // QTEST compares with the "wire" column of the current row; both unchanged rows expect no
        // line at all.
        QTEST(link->writtenLines(), "wire");
        QCOMPARE(popupText(), moduleSaid);
        QCOMPARE(window->params.integrationTime, exposure);
        // The other receivers get the record either way.
        QCOMPARE(broadcast.count(), 1);
    }

    void save_data()
    {
        QTest::addColumn<QString>("exposure");
        QTest::addColumn<QString>("gain");
        QTest::addColumn<QString>("cycles");
        QTest::addColumn<int>("writeLimit");
        QTest::addColumn<QStringList>("wire");
        QTest::addColumn<QString>("error"); // part of the error popup; empty: "Parameters saved"
        QTest::addColumn<QString>("shownExposure");
        QTest::addColumn<float>("adoptedExposure");
        QTest::addColumn<QString>("held"); // the status bar's word on a value held to its range

        // A gain of 3 is sent as 3000; both commands expected on the wire are built the same way.
        const QString sgdb3 = QString::fromLatin1(DeviceCommandSet::encodeSGDB(3000).chopped(2));
        const QString sint120 = QString::fromLatin1(DeviceCommandSet::encodeSINT(120).chopped(2));
        QTest::newRow("saved") << "120"
                               << "3"
                               << "10" << -1 << QStringList{sgdb3, sint120} << QString() << "120" << 120.0f << QString();
        // 30000 ms is held to 24000 ms. The field shows and the params adopt 24000, and the status
        // bar says so.
        QTest::newRow("above the board's range: clamped and shown")
            << "30000"
            << "3"
            << "10" << -1 << QStringList{sgdb3, QString::fromLatin1(DeviceCommandSet::encodeSINT(24000).chopped(2))}
            << QString() << "24000" << 24000.0f << "Exposure 30000 ms is outside 0 to 24000 ms: 24000 ms was sent";
        // A gain of 1 is raised to the sensor's minimum of 2 and sent as 2000.
        QTest::newRow("gain below the sensor's range: clamped and shown")
            << "120"
            << "1"
            << "10" << -1
            << QStringList{QString::fromLatin1(DeviceCommandSet::encodeSGDB(2000).chopped(2)), sint120} << QString()
            << "120" << 120.0f << "Gain 1 is outside 2 to 15: 2.0 was sent";
        // Text that does not parse sends nothing and leaves the adopted exposure at the board's
        // 100.
        QTest::newRow("letters in the exposure") << "12ms"
                                                 << "3"
                                                 << "10" << -1 << QStringList() << "Exposure"
                                                 << "12ms" << 100.0f << QString();
        QTest::newRow("decimal comma") << "12,5"
                                       << "3"
                                       << "10" << -1 << QStringList() << "Exposure"
                                       << "12,5" << 100.0f << QString();
        QTest::newRow("letters in the gain") << "120"
                                             << "high"
                                             << "10" << -1 << QStringList() << "Gain"
                                             << "120" << 100.0f << QString();
        // Save sends no cycle: a blank or wrong cycle field does not block it.
        QTest::newRow("cycle field blank") << "120"
                                           << "3"
                                           << "" << -1 << QStringList{sgdb3, sint120} << QString() << "120" << 120.0f
                                           << QString();
        // A write limit of 0 makes the link refuse every byte; the rows with -1 expect every
        // command to go out in full.
        QTest::newRow("the link refuses every byte")
            << "120"
            << "3"
            << "10" << 0 << QStringList() << "not sent to the board: SGDB, SINT"
            << "120" << 100.0f << QString();
        // With a limit of 4 only the first four bytes of each command arrive, and the error names
        // both commands as not sent.
        QTest::newRow("the link takes half a command")
            << "120"
            << "3"
            << "10" << 4 << QStringList{"SGDB", "SINT"} << "not sent to the board: SGDB, SINT"
            << "120" << 100.0f << QString();
    }

    void save()
    {
        QFETCH(QString, exposure);
        QFETCH(QString, gain);
        QFETCH(QString, cycles);
        QFETCH(int, writeLimit);
        QFETCH(QStringList, wire);
        QFETCH(QString, error);
        QFETCH(QString, shownExposure);
        QFETCH(float, adoptedExposure);
        QFETCH(QString, held);

        // Clearing the status bar first means `held` is compared only with what this click
        // produced.
        window->statusBar()->clearMessage();
        edit("ETEB")->setText(exposure);
        edit("GGEB")->setText(gain);
        edit("NCEB")->setText(cycles);
        link->setWriteLimit(writeLimit);
        ModalResponder user;
        // An accept is queued only when an error box is expected; any other modal dialog counts as
        // unexpected.
        if (!error.isEmpty())
            user.then(ModalResponder::accept());

        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("SPBT")), Qt::LeftButton);

        QCOMPARE(link->writtenLines(), wire);
        QCOMPARE(edit("ETEB")->text(), shownExposure);
        QCOMPARE(window->params.integrationTime, adoptedExposure);
        QCOMPARE(user.unexpected(), 0);
        QCOMPARE(window->statusBar()->currentMessage(), held);
        if (error.isEmpty()) {
            QCOMPARE(user.seen().size(), 0);
            QCOMPARE(popupText(), QStringLiteral("Parameters saved"));
        } else {
            // The error is shown, not waited for.
            QTRY_COMPARE_WITH_TIMEOUT(user.seen().size(), 1, TestWaits::conditionMs);
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), TestWaits::conditionMs);
            QVERIFY2(user.seen().first().text.contains(error), qPrintable(user.seen().first().text));
            QVERIFY(popupText() != QStringLiteral("Parameters saved"));
        }
    }
};

// QTEST_MAIN creates the application the widgets need and runs every private slot as a test.
QTEST_MAIN(TstAcquisitionSave)
#include "tst_acquisitionsave.moc"
