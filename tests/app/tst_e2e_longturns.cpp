// Long conversations with the board against the simulated board, as a user
// and a script meet them: a module memory read and a sensor image each hold
// the link from their command to their end (whatever is asked meanwhile goes
// out after it, each owner with its own answer), and a procedure waiting for
// the board ends at the loss of the link and reads nothing after it.

#include "AcquisitionSettings.h"
#include "AppUnderTest.h"
#include "FlashCalibration.h"
#include "ModSmartSource.h"
#include "ModuleImages.h"
#include "ModuleReads.h"
#include "Notifier.h"
#include "ProgramUnderTest.h"
#include "PyLink.h"
#include "Switch.h"
#include "TestWaits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QtEndian>
#include <QtTest>

#include <cstddef>
#include <memory>

namespace
{

// A script's frame from party 2 to the application.
QByteArray scriptFrame(int opcode, const QByteArray &payload = {})
{
    return QByteArray::fromHex("7b3802032fe7 02 01 01") + char(opcode) + char(payload.size() & 0xff) +
           char(payload.size() >> 8) + payload;
}

QByteArray floatBytes(float value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Where an application frame to every script holds its opcode.
QByteArray answerHeader(int opcode)
{
    return QByteArray::fromHex("7b3802032fe7 01 01 00") + char(opcode);
}

constexpr int adcData = 11;
constexpr int deviceValues = 12;

// The lines from the first that starts with the command on.
QStringList fromCommand(const QStringList &wire, const QString &command)
{
    const int at = int(wire.indexOf(QRegularExpression(QLatin1Char('^') + command + QStringLiteral(".*"))));
    return at < 0 ? QStringList() : wire.mid(at);
}

bool holdsLineStartingWith(const QStringList &wire, const QString &command)
{
    return !fromCommand(wire, command).isEmpty();
}

} // namespace

class TstE2eLongTurns : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppUnderTest> app;
    QStringList appOptions;
    quint16 intercomPort = 0;
    QTemporaryFile memoryFile;

    // The application against a board started with these options; the one
    // running is kept when it has them.
    bool useBoard(const QStringList &options)
    {
        if (app && options == appOptions && app->waitConnected())
            return true;
        app.reset();
        appOptions = options;
        app = std::make_unique<AppUnderTest>(options);
        return app->start();
    }
    bool useModuleBoard()
    {
        return useBoard({"--module-type", "3", "--memory-file", memoryFile.fileName()}) &&
               waitModuleReadsDone(app->window());
    }
    bool waitIdle()
    {
        MainWindow &window = app->window();
        return AppUnderTest::waitFor(
            [&] {
                return window.deviceState == 1 && window.captureAllowed && !window.imageMode &&
                       window.session->turnsWaiting() == 0;
            },
            TestWaits::endToEndMs);
    }
    bool connectScript(QTcpSocket &script)
    {
        script.connectToHost(QHostAddress::LocalHost, intercomPort);
        return script.waitForConnected(TestWaits::conditionMs);
    }
    static QString popupText(MainWindow &window)
    {
        const QLabel *label = window.popupNotifier->findChild<QLabel *>();
        return label ? label->text() : QString();
    }
    int handshakesSince(int line) { return int(app->board().commandLog().mid(line).count(QStringLiteral("RALL"))); }

private Q_SLOTS:
    void initTestCase()
    {
        intercomPort = ProgramUnderTest::freePort();
        QVERIFY(intercomPort != 0);
        // Read when a window creates the script link.
        qputenv(PyLink::portVariable, QByteArray::number(intercomPort));
        const QByteArray memory = ModuleImages::withSources(4, 2);
        QVERIFY(memoryFile.open());
        QCOMPARE(memoryFile.write(memory), qint64(memory.size()));
        QVERIFY(memoryFile.flush());
    }
    void cleanupTestCase() { app.reset(); }

    // Read flash, Read Device or a script's read asked while the frames of
    // "Read Module EEPROM" come (a board slow to send them): it goes out
    // after the read's end frame and gets its own answer, and the module
    // reader gets every frame of the module's memory as the board holds it.
    void moduleReadHoldsTheLinkToItsEnd_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("command");
        QTest::newRow("Read flash") << "PBCALRFLASH"
                                    << "R32";
        QTest::newRow("Read Device") << "WCALRD"
                                     << "GPCC";
        QTest::newRow("a script's device value") << "script"
                                                 << "GBTP";
    }
    void moduleReadHoldsTheLinkToItsEnd()
    {
        QFETCH(QString, sender);
        QFETCH(QString, command);
        QVERIFY2(useModuleBoard(), qPrintable(app->errorString()));
        QVERIFY(waitIdle());
        MainWindow &window = app->window();
        ModSmartSource &tab = *window.modSmartSource;
        QTcpSocket script;
        QVERIFY(connectScript(script));

        // Renamed behind the program's back: only the read's own frames bring the name.
        const QByteArray name = QByteArray("read by ") + command.toLatin1();
        QVERIFY(!app->board()
                     .control(QStringLiteral("poke %1 %2")
                                  .arg(offsetof(EEPROM_DEFINITION_STRUCT_V1, moduleName))
                                  .arg(QString::fromLatin1((name + '\0').toHex())))
                     .isNull());
        window.resizeCalibrationVectors();
        window.storedCorrection.fill(0.0);

        const int before = int(app->board().commandLog().size());
        QStringList atReadEnd;
        QString readName;
        const QMetaObject::Connection ended =
            connect(&tab, &ModSmartSource::newDescriptor, this, [&](EEPROM_DEFINITION_STRUCT_V1 descriptor) {
                atReadEnd = app->board().commandLog().mid(before);
                // What follows the read is answered at once.
                app->board().set(QStringLiteral("slow_ms"), QStringLiteral("0"));
                readName = QString::fromLatin1(descriptor.moduleName,
                                               int(qstrnlen(descriptor.moduleName, sizeof descriptor.moduleName)));
            });
        QVector<float> pixels;
        QVector<float> lambdas;
        const QMetaObject::Connection polynomial = connect(&window, &MainWindow::newPolycalData, this,
                                                           [&](QVector<float>, QVector<float> p, QVector<float> l) {
                                                               pixels = p;
                                                               lambdas = l;
                                                           });
        // Asked from the event loop, as a click or a script's frame comes,
        // once the first frames are in.
        bool asked = false;
        bool procedureEnded = false;
        const QMetaObject::Connection frames =
            connect(window.session, &DeviceSession::rawTransferFrame, this, [&](const char *bytes, int) {
                if (asked || bytes[0] != 1)
                    return;
                asked = true;
                QTimer::singleShot(0, &window, [&] {
                    if (sender == "PBCALRFLASH") {
                        window.on_PBCALRFLASH_pressed();
                        procedureEnded = true;
                    } else if (sender == "WCALRD") {
                        window.on_WCALRD_pressed();
                        procedureEnded = true;
                    } else {
                        // Key 1, the board's temperature.
                        script.write(scriptFrame(13, QByteArray::fromHex("01 01000000")));
                    }
                });
            });

        QVERIFY(app->board().set(QStringLiteral("slow_ms"), QStringLiteral("1000")));
        QTest::mouseClick(tab.findChild<QPushButton *>(QStringLiteral("PBREADMODULE")), Qt::LeftButton);
        QByteArray received;
        const bool done = AppUnderTest::waitFor(
            [&] {
                received += script.readAll();
                const bool answered =
                    sender == "script" ? received.contains(answerHeader(deviceValues)) : procedureEnded;
                return !atReadEnd.isEmpty() && answered;
            },
            TestWaits::endToEndMs);
        disconnect(ended);
        disconnect(frames);
        disconnect(polynomial);
        QVERIFY(app->board().set(QStringLiteral("slow_ms"), QStringLiteral("0")));
        QVERIFY2(done, qPrintable(app->board().commandLog().mid(before).join(' ')));
        QVERIFY(asked);

        // Nothing between RMMEM and its end frame; the sender's command after it.
        QCOMPARE(fromCommand(atReadEnd, QStringLiteral("RMMEM")), QStringList{"RMMEM"});
        QVERIFY(holdsLineStartingWith(fromCommand(app->board().commandLog().mid(before), QStringLiteral("RMMEM")),
                                      command));
        QCOMPARE(readName, QString::fromLatin1(name));
        QCOMPARE(tab.findChild<QLineEdit *>(QStringLiteral("DESC_LE_MOD_NAME"))->text(), QString::fromLatin1(name));
        if (sender == "PBCALRFLASH") {
            QCOMPARE(window.storedCorrection.size(), 1400);
            QCOMPARE(window.storedCorrection, QVector<double>(1400, 100.0)); // percent
        } else if (sender == "WCALRD") {
            // The board's own points (its GPCC answer).
            QCOMPARE(pixels, (QVector<float>{100, 1200}));
            QCOMPARE(lambdas, (QVector<float>{390, 940}));
        } else {
            QVERIFY2(received.contains(floatBytes(23.5f)), received.toHex().constData());
        }
        QVERIFY(waitIdle());
        QCOMPARE(app->user().unexpected(), 0);
    }

    // Pixel mode, an ADC reading and a script's exposure asked while the
    // sensor image comes (a board slow to send it): nothing goes out between
    // IMAG or LINA and the image's end, the image arrives whole, and each
    // sender's command goes out after it.
    void sensorImageHoldsTheLinkToItsEnd_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("command");
        for (const char *image : {"IMAG", "LINA"}) {
            QTest::addRow("%s, Pixel mode switch", image) << image << "PMCB"
                                                          << "LBM";
            QTest::addRow("%s, a script's ADC reading", image) << image << "adc"
                                                               << "UV8R";
            QTest::addRow("%s, a script's exposure", image) << image << "exposure"
                                                            << "SINT";
        }
    }
    void sensorImageHoldsTheLinkToItsEnd()
    {
        QFETCH(QString, image);
        QFETCH(QString, sender);
        QFETCH(QString, command);
        QVERIFY2(useBoard({}), qPrintable(app->errorString()));
        QVERIFY(waitIdle());
        MainWindow &window = app->window();
        QTcpSocket script;
        QVERIFY(connectScript(script));
        const bool block = image == "LINA";
        const int lines = int(block ? window.params.binnedLines : window.params.sensorLines);
        const int width = int(window.params.imageWidth);
        // Every row, each followed by CR LF, then "$$".
        const QByteArray answer =
            QByteArray::fromHex(app->board().control(QStringLiteral("image ") + image, 10000).toLatin1());
        QCOMPARE(answer.size(), lines * (width + 2) + 4);
        auto *pixelMode = window.findChild<Switch *>(QStringLiteral("PMCB"));
        const bool pixelModeWas = pixelMode->isChecked();
        const float exposure = window.params.integrationTime + 17.0f;

        const int before = int(app->board().commandLog().size());
        QStringList atImageEnd;
        const QMetaObject::Connection ended = connect(window.session, &DeviceSession::imageEnded, this, [&] {
            atImageEnd = app->board().commandLog().mid(before);
            // What follows the image is answered at once.
            app->board().set(QStringLiteral("slow_ms"), QStringLiteral("0"));
        });
        bool asked = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, &window, [&] {
            if (asked || !window.imageMode || window.imageLine == 0)
                return;
            asked = true;
            if (sender == "PMCB")
                pixelMode->setChecked(!pixelModeWas);
            else if (sender == "adc")
                script.write(scriptFrame(5));
            else
                script.write(scriptFrame(1, floatBytes(exposure)));
        });
        watch.start(5);

        QVERIFY(app->board().set(QStringLiteral("slow_ms"), QStringLiteral("1000")));
        // Pressed again, as the user told to try again does, while the board
        // still settles after the last row's switch.
        QVERIFY(AppUnderTest::waitFor(
            [&] {
                if (block)
                    window.on_LIBT_pressed();
                else
                    window.on_PHBT_pressed();
                return window.imageMode;
            },
            TestWaits::endToEndMs));
        QByteArray received;
        const bool done = AppUnderTest::waitFor(
            [&] {
                received += script.readAll();
                return !atImageEnd.isEmpty() &&
                       holdsLineStartingWith(fromCommand(app->board().commandLog().mid(before), image), command) &&
                       (sender != "adc" || received.contains(answerHeader(adcData)));
            },
            TestWaits::endToEndMs);
        watch.stop();
        disconnect(ended);
        QVERIFY(app->board().set(QStringLiteral("slow_ms"), QStringLiteral("0")));
        QVERIFY2(done, qPrintable(app->board().commandLog().mid(before).join(' ')));
        QVERIFY(asked);

        QCOMPARE(fromCommand(atImageEnd, image), QStringList{image});
        QCOMPARE(window.imageLine, lines);
        for (int row = 0; row < lines; ++row) {
            if (window.rawImage.mid(qsizetype(row) * width, width) != answer.mid(qsizetype(row) * (width + 2), width))
                QFAIL(qPrintable(QStringLiteral("row %1 differs from the board's").arg(row)));
        }
        if (sender == "exposure")
            QVERIFY(app->board().commandLog().mid(before).contains(
                SimulatedBoard::logLine(AcquisitionSettings::exposureCommand(quint32(exposure)))));
        if (pixelMode->isChecked() != pixelModeWas)
            pixelMode->setChecked(pixelModeWas);
        QVERIFY(waitIdle());
        QCOMPARE(app->user().unexpected(), 0);
    }

    // A procedure waiting for the board when the link is lost (the board
    // unplugged and plugged back, or ABORT) ends there, saying it failed,
    // before the reconnection's handshake; it reads none of that handshake's
    // answers, which takes one round, and the board ends connected.
    void procedureEndsAtTheLossOfTheLink_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("loss");
        QTest::addColumn<QString>("failure");
        QTest::newRow("Erase waiting for \"done\", board replugged")
            << "erase"
            << "replug"
            << "Connection timed out while writing to the device";
        QTest::newRow("Erase waiting for \"done\", ABORT") << "erase"
                                                           << "abort"
                                                           << "Connection timed out while writing to the device";
        QTest::newRow("Read flash without an answer, ABORT") << "read"
                                                             << "abort"
                                                             << "Connection timed out while reading the device";
        QTest::newRow("Read flash without an answer, board replugged")
            << "read"
            << "replug"
            << "Connection timed out while reading the device";
    }
    void procedureEndsAtTheLossOfTheLink()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, loss);
        QFETCH(QString, failure);
        QVERIFY2(useBoard({}), qPrintable(app->errorString()));
        QVERIFY(waitIdle());
        MainWindow &window = app->window();
        window.resizeCalibrationVectors();
        window.storedCorrection.fill(7.0);
        const bool erase = procedure == "erase";
        // The board never acknowledges the table, or never answers the read.
        if (erase) {
            QVERIFY(app->board().set(QStringLiteral("w32_done_delay_ms"), QStringLiteral("-1")));
            app->user().then(ModalResponder::accept());
        } else {
            QVERIFY(app->board().fault(QStringLiteral("mute_once"), QStringLiteral("R32")));
        }

        const int before = int(app->board().commandLog().size());
        int lostAt = -1;
        bool procedureEnded = false;
        int handshakesWhenEnded = -1;
        QString said;
        QTimer watch;
        connect(&watch, &QTimer::timeout, &window, [&] {
            if (lostAt >= 0)
                return;
            // Waiting: Erase's table went out, or Read flash's R32.
            const QStringList wire = app->board().commandLog().mid(before);
            if (!(erase ? fromCommand(wire, QStringLiteral("W323")).size() >= 2
                        : wire.contains(QStringLiteral("R323"))))
                return;
            lostAt = before + int(wire.size());
            if (loss == "abort")
                window.on_ABBT_pressed();
            else
                app->board().replug();
        });
        watch.start(5);
        QTimer::singleShot(0, &window, [&] {
            if (erase)
                window.on_PBCALERASE_pressed();
            else
                window.on_PBCALRFLASH_pressed();
            procedureEnded = true;
            handshakesWhenEnded = lostAt < 0 ? -1 : handshakesSince(lostAt);
            said = popupText(window);
        });
        const bool reconnected = AppUnderTest::waitFor(
            [&] { return procedureEnded && lostAt >= 0 && handshakesSince(lostAt) > 0 && app->isConnected(); },
            TestWaits::endToEndMs + 2 * FlashCalibration::doneTimeoutMs);
        watch.stop();
        if (erase)
            QVERIFY(app->board().set(QStringLiteral("w32_done_delay_ms"), QStringLiteral("0")));
        QVERIFY2(reconnected, qPrintable(app->board().commandLog().mid(before).join(' ')));
        QVERIFY(waitIdle());

        // Ended at the loss, before the reconnection began, saying it failed.
        QCOMPARE(handshakesWhenEnded, 0);
        QCOMPARE(said, failure);
        const QStringList reconnection = app->board().commandLog().mid(lostAt);
        QCOMPARE(reconnection.count(QStringLiteral("RALL")), 1);
        QCOMPARE(reconnection.filter(QRegularExpression(QStringLiteral("^(W32|R32)"))), QStringList());
        QCOMPARE(window.deviceState, 1);
        if (!erase)
            QCOMPARE(window.storedCorrection, QVector<double>(window.storedCorrection.size(), 7.0));
        QCOMPARE(app->user().unexpected(), 0);
    }
};

QTEST_MAIN(TstE2eLongTurns)
#include "tst_e2e_longturns.moc"
