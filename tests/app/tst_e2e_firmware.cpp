/*
 * Drives the real main window against the simulated board to exercise the firmware update button.
 * It covers the refusals: no board, a busy board, a held capture and rejected files. It also
 * covers the browse dialog and complete updates run through stub DFU tools, chosen by an
 * environment variable. One AppUnderTest is created in initTestCase and shared by every slot in
 * declared order, so later slots rely on the launch and connection made by earlier ones. A message
 * handler keeps the port's "[COM] writing" trace lines so a test can count what the application
 * sent. ModalResponder answers the dialogs in the order they appear.
 */
#include "AppUnderTest.h"
#include "DfuFiles.h"
#include "FirmwareUpdater.h"
#include "TestWaits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QLoggingCategory>
#include <QtTest>

#include <memory>
#include <utility>

// The firmware update of the real window against the simulated board, which
// leaves the bus on JDFU, with stub DFU tools (tests/app/data/dfu_*.sh).

namespace
{

// Builds the path of a stub tool script; VN_TEST_DATA_DIR is a string literal joined at compile
// time, so stub("dfu_success_at_once.sh") gives that directory plus "/dfu_success_at_once.sh".
QString stub(const char *name)
{
    return QStringLiteral(VN_TEST_DATA_DIR "/") + QLatin1String(name);
}

// Every "[COM] writing" line the application logs: what it tried to send,
// whether or not the port could take it.
QStringList portWrites;
// The handler that was installed before recordMessage, restored in cleanupTestCase; it may be
// null.
QtMessageHandler previousHandler = nullptr;

// Port write lines are kept and not passed on, so they never reach the test output; every other
// message goes to the previous handler if there is one.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("[COM] writing")))
        portWrites << message;
    else if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

class TstE2eFirmware : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void refusedWithoutReadyBoard();
    void refusedWhileACaptureRuns();
    void refusedFile_data();
    void refusedFile();
    void browseFillsTheFileField();
    void updateSurvivesThePortGoingAndComingBack();
    void toolsExitDecides_data();
    void toolsExitDecides();

private:
    MainWindow &window() { return app->window(); }
    QStatusBar *statusBar() { return window().statusBar(); }
    void setFile(const QString &name) { window().findChild<QLineEdit *>(QStringLiteral("DFU_LE"))->setText(name); }
    void pressStart() { window().findChild<QPushButton *>(QStringLiteral("STDFU_BT"))->click(); }
    // Counts the entries in the simulated board's command log that equal command exactly.
    int boardCount(const QString &command) { return app->board().commandLog().count(command); }
    // The user unplugs and plugs the board back once it took the order to
    // enter update mode (a slow board may not have read it yet).
    void replugOnceInUpdateMode(int jdfuBefore)
    {
        // The baseline count is taken before the press, so only a JDFU sent by this update
        // satisfies the wait.
        QVERIFY(AppUnderTest::waitFor([&] { return boardCount(QStringLiteral("JDFU")) > jdfuBefore; },
                                      TestWaits::endToEndMs));
        // The test treats an empty result from replug as a failed replug.
        QVERIFY(!app->board().replug().isEmpty());
    }

    std::unique_ptr<AppUnderTest> app;
    // Shared between the first two slots so the window is launched once, whichever of them runs
    // first.
    bool launched = false;
    // One temporary folder for the whole test case; the files written by the slots live until the
    // test object is destroyed.
    QTemporaryDir folder; // the firmware files
    // The exact status text expected whenever the window is connecting or holding a capture.
    const QString busyRefusal = QStringLiteral(
        "device busy (a capture or the connection under way): DFU not started, try again once it is ready");
};

// Tracing is switched on and the handler installed before the application is created, so the first
// port writes are already recorded.
void TstE2eFirmware::initTestCase()
{
    // The port's trace lines are off by default; this test reads them.
    QLoggingCategory::setFilterRules(QStringLiteral("veltranova.device.debug=true"));
    previousHandler = qInstallMessageHandler(recordMessage);
    app = std::make_unique<AppUnderTest>();
}

// Checks that no dialog appeared without a queued answer, then destroys the application while
// recordMessage is still installed.
void TstE2eFirmware::cleanupTestCase()
{
    if (app)
        QCOMPARE(app->user().unexpected(), 0);
    app.reset();
    qunsetenv(FirmwareUpdater::toolEnvironmentVariable);
    qInstallMessageHandler(previousHandler);
}

// Per the comments below, deviceState 0 means no board yet and 2 means busy with the connection;
// each press must be refused with its own status text.
void TstE2eFirmware::refusedWithoutReadyBoard()
{
    QVERIFY2(app->launch(), qPrintable(app->errorString()));
    launched = true;
    setFile(QStringLiteral("x.dfu"));

    // Not connected yet, then busy with the connection.
    QCOMPARE(window().deviceState, 0);
    pressStart();
    QCOMPARE(statusBar()->currentMessage(), QStringLiteral("no device attached: DFU failed"));
    QVERIFY(AppUnderTest::waitFor([this] { return window().deviceState == 2; }, TestWaits::endToEndMs));
    // Clearing first ensures the comparison sees the message of the second press, not a leftover
    // from the first.
    statusBar()->clearMessage();
    pressStart();
    QCOMPARE(statusBar()->currentMessage(), busyRefusal);
    QVERIFY(!window().firmwareUpdating);

    QVERIFY2(app->waitConnected(), qPrintable(app->errorString()));
    // Neither refused press reached the board as a JDFU.
    QCOMPARE(boardCount(QStringLiteral("JDFU")), 0);
}

// A board holding a capture is attached: the update is refused as busy,
// nothing goes to the board, and the capture reaches its owner.
void TstE2eFirmware::refusedWhileACaptureRuns()
{
    // std::exchange sets launched to true and returns the old value, so launch runs only if no
    // earlier slot did it.
    if (!std::exchange(launched, true))
        QVERIFY2(app->launch(), qPrintable(app->errorString()));
    QVERIFY2(app->waitConnected(), qPrintable(app->errorString()));
    // State 1 is the connected idle state that this slot starts from and returns to.
    QVERIFY(AppUnderTest::waitFor([this] { return window().deviceState == 1; }, TestWaits::endToEndMs));
    const QString path = folder.filePath(QStringLiteral("busy.dfu"));
    QVERIFY(writeDfuFile(path, validDfuFile()));
    setFile(path);
    const int jdfuBefore = boardCount(QStringLiteral("JDFU"));
    const int capturesBefore = boardCount(QStringLiteral("CPI0"));
    // With hold_capture on, the board keeps the answer to the capture, so the window stays busy
    // (state 2) once CPI0 has arrived.
    QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
    window().on_CSBT_pressed();
    QVERIFY(AppUnderTest::waitFor([&] { return boardCount(QStringLiteral("CPI0")) > capturesBefore; },
                                  TestWaits::endToEndMs));
    QCOMPARE(window().deviceState, 2);

    statusBar()->clearMessage();
    pressStart();
    QCOMPARE(statusBar()->currentMessage(), busyRefusal);
    QVERIFY(!window().firmwareUpdating);
    // Releasing the fault lets the held capture finish, bringing the state back to 1 without any
    // JDFU having been sent.
    QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
    QVERIFY(AppUnderTest::waitFor([this] { return window().deviceState == 1; }, TestWaits::endToEndMs));
    QCOMPARE(boardCount(QStringLiteral("JDFU")), jdfuBefore);
    QVERIFY(app->isConnected());
}

void TstE2eFirmware::refusedFile_data()
{
    QTest::addColumn<QString>("name");
    // QByteArray() is null, unlike an empty array, so that row writes no file at all.
    QTest::addColumn<QByteArray>("content"); // null: no such file
    QTest::addColumn<QString>("status");

    QTest::newRow("another suffix") << "x.dfu.txt" << validDfuFile()
                                    << "invalid dfu file: the file name does not end in .dfu";
    QTest::newRow("text file named .dfu")
        << "fake.dfu" << QByteArray("this is not firmware\n") << "invalid dfu file: no DFU suffix signature";
    QByteArray damaged = validDfuFile();
    // Only the first byte changes, so the name and suffix still pass and the CRC check is what
    // rejects the file.
    damaged[0] = 'F';
    QTest::newRow("CRC does not match") << "damaged.dfu" << damaged << "invalid dfu file: DFU file CRC does not match";
    QTest::newRow("no such file") << "missing.dfu" << QByteArray() << "invalid dfu file: the file cannot be read";
}

// Refused before the board is sent into its update mode, without a question.
void TstE2eFirmware::refusedFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, status);
    const QString path = folder.filePath(name);
    if (!content.isNull())
        QVERIFY(writeDfuFile(path, content));
    setFile(path);
    // An unchanged dialog count afterwards proves the refusal asked the user nothing.
    const int seenBefore = app->user().seen().size();
    const int jdfuBefore = boardCount(QStringLiteral("JDFU"));

    pressStart();

    QCOMPARE(statusBar()->currentMessage(), status);
    QVERIFY(!window().firmwareUpdating);
    // Gives the event loop time, so a late JDFU would show up in the count below.
    QTest::qWait(100);
    QCOMPARE(boardCount(QStringLiteral("JDFU")), jdfuBefore);
    QCOMPARE(app->user().seen().size(), seenBefore);
    QVERIFY(app->isConnected());
}

void TstE2eFirmware::browseFillsTheFileField()
{
    // A local folder shadowing the member; the file name has a space and the file is empty, since
    // browsing only fills the field.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString firmware = folder.filePath(QStringLiteral("board v2.dfu"));
    QFile file(firmware);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    auto *field = window().findChild<QLineEdit *>(QStringLiteral("DFU_LE"));
    auto *browse = window().findChild<QPushButton *>(QStringLiteral("DFU_OLE"));
    const int seenBefore = app->user().seen().size();
    // The first dialog gets the path typed into its file name field and is accepted; the second is
    // rejected, which leaves the placeholder text in the field.
    app->user()
        .then(ModalResponder::inspect(
            [firmware](QWidget *dialog) {
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                name->setText(firmware);
            },
            ModalResponder::accept()))
        .then(ModalResponder::reject());

    browse->click();
    QCOMPARE(field->text(), firmware);
    browse->click();
    QCOMPARE(field->text(), QStringLiteral("Please select a firmware update file (*.dfu)..."));

    QCOMPARE(app->user().seen().size(), seenBefore + 2);
    QCOMPARE(app->user().seen().at(seenBefore).title, QStringLiteral("Open firmware update file"));
}

void TstE2eFirmware::updateSurvivesThePortGoingAndComingBack()
{
    // This stub prints twelve chunks of progress, then exits with 0.
    qputenv(FirmwareUpdater::toolEnvironmentVariable, QFile::encodeName(stub("dfu_twelve_chunks_then_exit_0.sh")));
    const QString firmware = folder.filePath(QStringLiteral("firmware.dfu"));
    QVERIFY(writeDfuFile(firmware, validDfuFile()));
    setFile(firmware);
    const int rallBefore = boardCount(QStringLiteral("RALL"));
    // Records every status message so the progress lines can be checked in order afterwards.
    QSignalSpy messages(statusBar(), &QStatusBar::messageChanged);

    // While the tool runs: a second press of either button, a battery poll,
    // and the state of the link as the port watch leaves it and the status
    // panel shows it.
    QList<int> statesDuringUpdate;
    QStringList statusDuringUpdate;
    auto *status = window().findChild<QLabel *>(QStringLiteral("LB_STATUS"));
    // Every 50 ms, while the window reports an update under way, samples the link state and the
    // status label.
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&] {
        if (window().firmwareUpdating) {
            statesDuringUpdate << window().deviceState;
            statusDuringUpdate << status->text();
        }
    });
    sampler.start(50);
    // The interference from the comment above, fired 500 ms after the update starts so that it
    // lands while the tool runs.
    auto meddle = [this] {
        pressStart();
        window().findChild<QPushButton *>(QStringLiteral("DFU_OLE"))->click();
        QVERIFY(QMetaObject::invokeMethod(&window(), "updatePhysio"));
    };
    connect(statusBar(), &QStatusBar::messageChanged, this, [meddle](const QString &text) {
        if (text == QLatin1String("starting DFU update"))
            QTimer::singleShot(500, meddle);
    });

    const int seenBefore = app->user().seen().size();
    const int jdfuBefore = boardCount(QStringLiteral("JDFU"));
    QString result;
    // The first answer replugs the board once it has taken JDFU and accepts the warning; the
    // second keeps the text of the result box.
    app->user()
        // The board left on JDFU; the user plugs it back as asked.
        .then(ModalResponder::inspect([this, jdfuBefore](QWidget *) { replugOnceInUpdateMode(jdfuBefore); },
                                      ModalResponder::accept()))
        .then(ModalResponder::inspect([&result](QWidget *box) { result = static_cast<QMessageBox *>(box)->text(); },
                                      ModalResponder::accept()));
    // Cleared so the trace checks below count only this update's writes.
    portWrites.clear();

    pressStart();
    // The checks that follow rely on pressStart returning only once the update has ended; this
    // disconnect removes the meddle trigger so later status messages schedule nothing.
    disconnect(statusBar(), &QStatusBar::messageChanged, this, nullptr);

    QVERIFY(!window().firmwareUpdating);
    QCOMPARE(app->user().pending(), 0);
    // No driver question: there is no driver installer here.
    const QList<ModalResponder::Seen> seen = app->user().seen().mid(seenBefore);
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen[0].text.startsWith(QLatin1String("/!\\ If your device is NOT battery powered")),
             qPrintable(seen[0].text));
    QCOMPARE(result, QStringLiteral("Firmware update successful. You may turn on your device."));
    QVERIFY(!statusDuringUpdate.isEmpty());
    QCOMPARE(statusDuringUpdate.count(QStringLiteral("updating firmware")), statusDuringUpdate.size());

    QStringList shown;
    for (const QList<QVariant> &message : messages)
        shown << message.first().toString();
    const int start = shown.indexOf(QStringLiteral("starting DFU update"));
    QVERIFY2(start >= 0, qPrintable(shown.join(QLatin1String(" | "))));
    QCOMPARE(shown.last(), QStringLiteral("DFU done"));
    // The progress is what lies strictly between the start and the final message; for [x,
    // starting, p1, p2, DFU done], start is 1 and mid(2, 2) gives [p1, p2].
    const QStringList progress = shown.mid(start + 1, shown.size() - start - 2);
    QVERIFY2(chunkStubProgressMismatch(progress).isEmpty(), qPrintable(chunkStubProgressMismatch(progress)));
    QVERIFY2(!shown.contains(QStringLiteral("disconnected from board")), qPrintable(shown.join(QLatin1String(" | "))));

    // The port went and came back: no reset, no handshake, no TEST, one JDFU.
    QVERIFY(!statesDuringUpdate.isEmpty());
    QCOMPARE(statesDuringUpdate.count(1), statesDuringUpdate.size());
    QCOMPARE(boardCount(QStringLiteral("RALL")), rallBefore);
    // An absolute count: the earlier slots sent no JDFU, so this must be the update's own.
    QCOMPARE(boardCount(QStringLiteral("JDFU")), 1);
    QCOMPARE(portWrites.filter(QStringLiteral("TEST")), QStringList{});
    QCOMPARE(portWrites.filter(QStringLiteral("JDFU")).size(), 1);

    // Once the update is over, the port watch notices the restart and connects.
    QVERIFY(AppUnderTest::waitFor([this] { return window().deviceState != 1; }, TestWaits::endToEndMs));
    QVERIFY2(app->waitConnected(), qPrintable(app->errorString()));
    QCOMPARE(boardCount(QStringLiteral("RALL")), rallBefore + 1);
}

// The tool's exit decides, however quick its run; a failure says how the
// tool ended and the tool's own last error line. An upper-case suffix is a
// firmware file too.
void TstE2eFirmware::toolsExitDecides_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("result");

    // A tool that fails at once must still produce the exit code and the tool's last error line in
    // the result box.
    QTest::newRow("exit 74 at once, upper-case suffix")
        << stub("dfu_exit_74_at_once.sh") << "FIRMWARE.DFU"
        << "An error occured.\n\nThe DFU tool ended with exit code 74.\ndfu-util: No DFU capable USB device "
           "available";
    QTest::newRow("exit 0 at once") << stub("dfu_success_at_once.sh") << "small.dfu"
                                    << "Firmware update successful. You may turn on your device.";
}

void TstE2eFirmware::toolsExitDecides()
{
    QFETCH(QString, tool);
    QFETCH(QString, file);
    QFETCH(QString, result);
    // Starts from a connected board, since the previous slot or row ended with a board that had
    // just restarted.
    QVERIFY2(app->waitConnected(), qPrintable(app->errorString()));
    qputenv(FirmwareUpdater::toolEnvironmentVariable, QFile::encodeName(tool));
    const QString firmware = folder.filePath(file);
    QVERIFY(writeDfuFile(firmware, validDfuFile()));
    setFile(firmware);
    const int jdfuBefore = boardCount(QStringLiteral("JDFU"));
    const int seenBefore = app->user().seen().size();
    QString shown;
    app->user()
        .then(ModalResponder::inspect([this, jdfuBefore](QWidget *) { replugOnceInUpdateMode(jdfuBefore); },
                                      ModalResponder::accept()))
        .then(ModalResponder::inspect([&shown](QWidget *box) { shown = static_cast<QMessageBox *>(box)->text(); },
                                      ModalResponder::accept()));

    pressStart();

    // Two dialogs: the battery warning and the result box.
    QCOMPARE(app->user().seen().size(), seenBefore + 2);
    QCOMPARE(shown, result);
    // Both a failed and a successful row end with the same status text; only the box tells them
    // apart.
    QCOMPARE(statusBar()->currentMessage(), QStringLiteral("DFU done"));
    // One JDFU per row.
    QCOMPARE(boardCount(QStringLiteral("JDFU")), jdfuBefore + 1);
    QVERIFY(!window().firmwareUpdating);
    // The board went and came back: the port watch notices it and connects.
    QVERIFY(AppUnderTest::waitFor([this] { return window().deviceState != 1; }, TestWaits::endToEndMs));
    QVERIFY2(app->waitConnected(), qPrintable(app->errorString()));
}

// Creates the application object and runs the slots in declared order, which the shared state
// above relies on.
QTEST_MAIN(TstE2eFirmware)
#include "tst_e2e_firmware.moc"
