#include "AppUnderTest.h"
#include "Switch.h"
#include "TestWaits.h"
#include "ui_mainwindow.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

// The window's senders against the simulated board while it holds the
// answer to a CAPTURE: nothing goes out between the CPI and its answer, the
// capture reaches the user, and each sender's exchange goes out after it
// and gets its own answer.
class TstE2eGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        app = std::make_unique<AppUnderTest>();
        QVERIFY2(app->start(), qPrintable(app->errorString()));
    }
    void cleanupTestCase() { app.reset(); }

    void senderWaitsForTheCaptureInFlight_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("command"); // the start of what the sender writes
        QTest::newRow("Pixel mode switch") << "PMCB"
                                           << "LBM0";
        QTest::newRow("SOURCE 1 switch") << "LED1CB"
                                         << "SMIO0";
        QTest::newRow("Intensity calibration switch") << "ICCB"
                                                      << "SCM1";
        QTest::newRow("Read flash") << "PBCALRFLASH"
                                    << "R32";
        QTest::newRow("Erase calibration") << "PBCALERASE"
                                           << "W32";
    }
    void senderWaitsForTheCaptureInFlight()
    {
        QFETCH(QString, sender);
        QFETCH(QString, command);
        MainWindow &window = app->window();
        QVERIFY(AppUnderTest::waitFor([&] { return window.session->turnsWaiting() == 0; }, TestWaits::endToEndMs));
        int userCaptures = 0;
        const QMetaObject::Connection counted =
            connect(&window, qOverload<const Spectrum::SpectrumBaseObject &>(&MainWindow::newCapture), this,
                    [&userCaptures] { ++userCaptures; });
        const int before = int(app->board().commandLog().size());
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        window.on_CSBT_pressed();
        QVERIFY(AppUnderTest::waitFor([&] { return app->board().commandLog().mid(before).contains("CPI0"); },
                                      TestWaits::endToEndMs));

        // The sender runs from the event loop, as a click does; a calibration
        // exchange waits there for its turn.
        app->user().then(ModalResponder::accept());
        QTimer::singleShot(0, &window, [&window, sender] {
            if (sender == "PBCALRFLASH")
                window.on_PBCALRFLASH_pressed();
            else if (sender == "PBCALERASE")
                window.on_PBCALERASE_pressed();
            else
                window.findChild<Switch *>(sender)->setChecked(!window.findChild<Switch *>(sender)->isChecked());
        });
        // Half a second later (from within a calibration exchange's wait, as
        // the board would) the board has seen nothing but the CPI, and answers.
        QStringList held;
        QTimer::singleShot(500, &window, [&] {
            held = app->board().commandLog().mid(before);
            app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("off"));
        });
        QVERIFY(AppUnderTest::waitFor([&] { return !held.isEmpty(); }, TestWaits::endToEndMs));
        QCOMPARE(held, QStringList{"CPI0"});
        QVERIFY(AppUnderTest::waitFor(
            [&] {
                return userCaptures == 1 && !app->board()
                                                 .commandLog()
                                                 .mid(before + int(held.size()))
                                                 .filter(QRegularExpression(QLatin1Char('^') + command))
                                                 .isEmpty();
            },
            TestWaits::endToEndMs));
        disconnect(counted);
        // The capture's owner got the answer to its own CPI: no retake.
        QCOMPARE(app->board().commandLog().mid(before).filter(QRegularExpression(QStringLiteral("^CPI"))).size(), 1);
        if (sender == "PBCALRFLASH")
            QCOMPARE(window.storedCorrection, QVector<double>(window.storedCorrection.size(), 100.0)); // percent
        // Put back what the switch changed, in its own turn.
        if (auto *control = window.findChild<Switch *>(sender))
            control->setChecked(!control->isChecked());
        QVERIFY(AppUnderTest::waitFor([&] { return window.session->turnsWaiting() == 0; }, TestWaits::endToEndMs));
    }

    // Read flash clicked while Intensity calibration > Capture waits for its
    // dark: it runs after the calibration's captures, never inside them, and
    // each gets the board's own answer.
    void readFlashDuringAnIntensityCaptureWaitsForItsEnd()
    {
        MainWindow &window = app->window();
        QVERIFY(AppUnderTest::waitFor([&] { return window.session->turnsWaiting() == 0; }, TestWaits::endToEndMs));
        window.resizeCalibrationVectors();
        window.storedCorrection.fill(0.0);
        const int before = int(app->board().commandLog().size());
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        app->user().then(ModalResponder::accept()).then(ModalResponder::accept());
        bool clicked = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, &window, [&] {
            if (clicked || !app->board().commandLog().mid(before).contains(QStringLiteral("CPI0")))
                return;
            clicked = true;
            window.on_PBCALRFLASH_pressed();
            QTimer::singleShot(300, &window,
                               [&] { app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")); });
        });
        watch.start(5);
        bool captured = false;
        QTimer::singleShot(0, &window, [&] {
            window.on_PBCALCPI_pressed();
            captured = true;
        });
        QVERIFY(AppUnderTest::waitFor(
            [&] {
                return captured && window.session->turnsWaiting() == 0 &&
                       window.storedCorrection == QVector<double>(window.storedCorrection.size(), 100.0);
            },
            TestWaits::endToEndMs));
        watch.stop();
        QVERIFY(clicked);
        const QStringList wire = app->board().commandLog().mid(before);
        const int lamp = int(wire.indexOf(QRegularExpression(QStringLiteral("^CPI[1-9].*"))));
        const int read = int(wire.indexOf(QRegularExpression(QStringLiteral("^R32.*"))));
        QVERIFY2(lamp > 0 && read > lamp, qPrintable(wire.join(' ')));
        QVERIFY(window.intensityVectors.capturesValid);
        QVERIFY(AppUnderTest::waitFor([&] { return window.deviceState == 1; }, TestWaits::endToEndMs));
    }

private:
    std::unique_ptr<AppUnderTest> app;
};

QTEST_MAIN(TstE2eGate)
#include "tst_e2e_gate.moc"
