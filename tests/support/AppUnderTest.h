#pragma once

#include "MainWindow.h"
#include "ModalResponder.h"
#include "SettingsNames.h"
#include "SimulatedBoard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QtTest>

#include <memory>

// The whole application against a simulated board: the board runs as its own
// process, VELTRANOVA_PORT points at its stable link and the main window is
// built as the entry point builds it (with a window). A ModalResponder plays
// the user: queue answers on user() before start() when a dialog is expected;
// any other modal window is rejected and counted, so a test fails instead of
// hanging.
//
//     AppUnderTest app({"--firmware", "50"});
//     app.user().then(ModalResponder::accept()); // the firmware warning
//     QVERIFY2(app.start(), qPrintable(app.errorString()));
//     QVERIFY(app.board().waitForCommand("GADV"));
//     app.window().deviceState ...
class AppUnderTest
{
public:
    static constexpr int connectTimeoutMs = 20000; // 3 s handshake delay, RALL, GINF, pauses

    explicit AppUnderTest(const QStringList &boardOptions = {}) : sim(boardOptions) {}
    ~AppUnderTest()
    {
        // The window goes first: its timers must not poll a port that vanishes.
        mainWindow.reset();
        sim.stop();
    }
    AppUnderTest(const AppUnderTest &) = delete;
    AppUnderTest &operator=(const AppUnderTest &) = delete;

    // Starts the board and the window, then waits until the link is ready
    // and captures are allowed. False on failure, with errorString() set.
    bool start(int timeoutMs = connectTimeoutMs) { return launch() && waitConnected(timeoutMs); }

    // Starts the board and the window without waiting for the handshake.
    bool launch()
    {
        if (!startBoard())
            return false;
        openWindow();
        return true;
    }
    // The same with the board unplugged: VELTRANOVA_PORT names its link,
    // absent until board().replug(), as a board plugged in later.
    bool launchUnplugged()
    {
        if (!startBoard())
            return false;
        if (!sim.unplug()) {
            error = QStringLiteral("board not unplugged: ") + sim.errorString();
            return false;
        }
        openWindow();
        return true;
    }

    // Processes events until deviceState is 1 and captures are allowed.
    bool waitConnected(int timeoutMs = connectTimeoutMs)
    {
        if (!waitFor([this] { return isConnected(); }, timeoutMs)) {
            error = QStringLiteral("not connected after %1 ms (deviceState %2, captureAllowed %3)")
                        .arg(timeoutMs)
                        .arg(mainWindow ? mainWindow->deviceState : -1)
                        .arg(mainWindow && mainWindow->captureAllowed);
            return false;
        }
        return true;
    }

    bool isConnected() const { return mainWindow && mainWindow->deviceState == 1 && mainWindow->captureAllowed; }

    // Unplugs the board and plugs it back at once, then waits for the
    // connection that follows. The board shows as disconnected only until the
    // next supervision tick, which a busy test can miss: the new handshake is
    // what shows the loss was seen.
    bool replugAndReconnect()
    {
        const auto handshakes = [this] { return sim.commandLog().count(QStringLiteral("RALL")); };
        const int before = handshakes();
        if (sim.replug().isEmpty()) {
            error = QStringLiteral("board not plugged back: ") + sim.errorString();
            return false;
        }
        if (!waitFor([&] { return handshakes() > before; }, connectTimeoutMs)) {
            error = QStringLiteral("no handshake after the replug");
            return false;
        }
        return waitConnected();
    }

    // Processes events until the condition holds; true when it did in time.
    // VN_WAIT_SCALE stretches the bound in the slower sanitized build.
    template <typename Condition> static bool waitFor(Condition condition, int timeoutMs)
    {
        QDeadlineTimer deadline(qint64(timeoutMs) * VN_WAIT_SCALE);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QTest::qSleep(5);
        }
        return true;
    }

    // MODE_NO_GUI: the window is built as "--nogui" builds it (set before launch).
    MODE_GUI guiMode = MODE_WITH_GUI;

    SimulatedBoard &board() { return sim; }
    MainWindow &window() { return *mainWindow; }
    ModalResponder &user() { return responder; }
    QString errorString() const { return error; }

private:
    bool startBoard()
    {
        if (!sim.start()) {
            error = QStringLiteral("board: ") + sim.errorString();
            return false;
        }
        return true;
    }

    void openWindow()
    {
        qputenv("VELTRANOVA_PORT", sim.portPath().toLocal8Bit());
        mainWindow = std::make_unique<MainWindow>();
        mainWindow->setModeGUI(guiMode);
        mainWindow->show();
    }

    SimulatedBoard sim;
    ModalResponder responder;
    std::unique_ptr<MainWindow> mainWindow;
    QString error;
};
