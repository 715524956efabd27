#include "AppUnderTest.h"
#include "CalibrationFileUse.h"
#include "ui_mainwindow.h"

#include "FixedFileDialogs.h"
#include "FuzzyCompare.h"
#include "Notifier.h"
#include "TestWaits.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

// The intensity calibration against the simulated board: the dark and lamp
// captures, and the board's correction table (erase, write from a file, read
// back through the receive queue, the refusals and time-out of a write).
class TstE2eIntcal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeEraseAndReadBack();
    void calibrationFileRows_data();
    void calibrationFileRows();
    void refusalsBeyondTheTableCapacity();
    void silentBoardTimesOut();
    void captureDarkAndLamp();

private:
    static QString popupText(MainWindow &window)
    {
        const QLabel *label = window.popupNotifier->findChild<QLabel *>();
        return label ? label->text() : QString();
    }
};

namespace
{

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes the file and has the next open dialog choose it.
bool offerFile(MainWindow &window, const QString &path, const QByteArray &bytes)
{
    window.fileDialogs = std::make_shared<FixedFileDialogs>(path);
    return writeFile(path, bytes);
}

QVector<double> floats(const QByteArray &bytes)
{
    QVector<double> values;
    for (int i = 0; i + 4 <= bytes.size(); i += 4)
        values << double(qFromLittleEndian<float>(bytes.constData() + i));
    return values;
}
} // namespace

void TstE2eIntcal::writeEraseAndReadBack()
{
    // Floats 250 and 750 of the read-back carry CR LF, so the queue cuts the
    // answer into three pieces.
    AppUnderTest app({"--point-count", "1200", "--start-wl", "300", "--stop-wl", "900", "--r32-crlf", "250,750"});
    app.user().then(ModalResponder::accept());
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();

    // A file covering 500..700 nm only: the rest of the table would be guessed.
    QTemporaryDir dir;
    QVERIFY(offerFile(window, dir.filePath("lamp_factors_500_to_700.txt"), "700,3.0\n600,2.0\n500,1.0"));
    QVERIFY(calibrationFileUsed(window, [&] { window.on_PBCALWRITEFILE_pressed(); }, TestWaits::endToEndMs));
    QCOMPARE(popupText(window),
             QStringLiteral("The lamp file covers 500 to 700 nm, but the calibration range needs 300 "
                            "to 899.5 nm. Nothing was written to the device."));
    QVERIFY(!app.board().commandLog().contains(QStringLiteral("W323")));

    // From a file covering the grid, given high to low.
    QVERIFY(offerFile(window, dir.filePath("lamp_factors.txt"), "900,5.0\n700,3.0\n600,2.0\n500,1.0\n300,0.0"));
    QVERIFY(calibrationFileUsed(window, [&] { window.on_PBCALWRITEFILE_pressed(); }, TestWaits::endToEndMs));
    QCOMPARE(popupText(window), QStringLiteral("The device was successfully calibrated"));
    QVector<double> expected(1200);
    for (int i = 0; i < 1200; ++i) {
        const double nm = 300 + 0.5 * i;
        expected[i] = nm < 500 ? (nm - 300) / 200.0 : (nm - 500) / 100.0 + 1.0; // 1 at 500 nm, 2 at 600 nm
    }
    QStringList log = app.board().commandLog();
    QCOMPARE(log.value(log.size() - 2), QStringLiteral("W323"));
    const QVector<double> written = floats(SimulatedBoard::unescape(log.last()));
    QVERIFY2(fuzzyMismatch(written, expected).isEmpty(), qPrintable(fuzzyMismatch(written, expected)));

    window.on_PBCALRFLASH_pressed();
    QCOMPARE(window.storedCorrection.size(), 1200);
    FUZZY_COMPARE(window.storedCorrection.at(600), 200.0); // 600 nm
    FUZZY_COMPARE(window.storedCorrection.at(1199), written.at(1199) * 100.0);
    QCOMPARE(window.storedCorrection.at(250), double(qFromLittleEndian<float>("\r\n\x80\x3f")) * 100.0);
    QCOMPARE(window.ui->CALCP->graph(0)->dataCount(), 1200);

    // Erase, confirmed by the user: a neutral table.
    window.on_PBCALERASE_pressed();
    QCOMPARE(app.user().seen().size(), 1);
    QCOMPARE(app.user().seen().first().title, QStringLiteral("Erase calibration"));
    QCOMPARE(popupText(window), QStringLiteral("The device was successfully calibrated"));
    log = app.board().commandLog();
    QCOMPARE(floats(SimulatedBoard::unescape(log.last())), QVector<double>(1200, 1.0));
    window.on_PBCALRFLASH_pressed();
    QCOMPARE(window.storedCorrection.at(0), 100.0);
    QCOMPARE(window.storedCorrection.at(1199), 100.0);
    QCOMPARE(app.user().unexpected(), 0);
}

// What a calibration file's odd lines do to the board's table: each is
// refused by its line or skipped and counted; no success is said over a value
// the file did not give.
void TstE2eIntcal::calibrationFileRows_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("refusal");       // empty: written
    QTest::addColumn<QVector<double>>("table"); // what the board got
    const QString lines =
        QStringLiteral("the wavelengths must rise (or fall) from one line to the next. The file was not used.");
    const QString values =
        QStringLiteral("Values below 0 or beyond 3.40282e+38 cannot be stored, on line(s) 2. The file was not used.");
    const QVector<double> ramp{1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7};
    // Grid: 8 points from 340 nm in steps of 1, the last at 347.
    QTest::newRow("first line twice") << QByteArray("340 1\n340 1\n348 1.8\n")
                                      << QStringLiteral("Line 2 gives 340 nm after 340 nm on line 1: ") + lines
                                      << QVector<double>{};
    QTest::newRow("unsorted") << QByteArray("340 1\n348 1.8\n344 1.4\n")
                              << QStringLiteral("Line 3 gives 344 nm after 348 nm on line 2: ") + lines
                              << QVector<double>{};
    QTest::newRow("negative") << QByteArray("340 1\n344 -0.5\n348 1.8\n") << values << QVector<double>{};
    QTest::newRow("beyond a float") << QByteArray("340 1\n344 1e39\n348 1.8\n") << values << QVector<double>{};
    QTest::newRow("uncovered range")
        << QByteArray("344 1\n348 1.8\n")
        << QStringLiteral("The lamp file covers 344 to 348 nm, but the calibration range needs 340 to 347 nm. "
                          "Nothing was written to the device.")
        << QVector<double>{};
    QTest::newRow("NaN line counted, the rest written") << QByteArray("340 1\n344 nan\n348 1.8\n") << QString() << ramp;
    QTest::newRow("high to low, written") << QByteArray("348 1.8\n340 1\n") << QString() << ramp;
    // Values a float holds whose spans overflow a float when multiplied: never 1.
    QVector<double> huge;
    for (int i = 0; i < 8; ++i)
        huge << 3e38 * i / 8;
    QTest::newRow("0 to 3e38, written") << QByteArray("340 0\n348 3e38\n") << QString() << huge;
    QTest::newRow("tab-separated")
        << QByteArray("340\t1\n348\t1.8\n")
        << QStringLiteral("Line 1 separates its numbers with a tab: separate them with a comma, a semicolon or a "
                          "space. The file was not used.")
        << QVector<double>{};
    QTest::newRow("decimal comma")
        << QByteArray("340;1\n348;1,8\n")
        << QStringLiteral("Line 2 writes its numbers with a decimal comma (\"348;1,8\"): write them with a decimal "
                          "point. The file was not used.")
        << QVector<double>{};
}

void TstE2eIntcal::calibrationFileRows()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, refusal);
    QFETCH(QVector<double>, table);
    AppUnderTest app({"--point-count", "8", "--start-wl", "340", "--stop-wl", "348"});
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    QTemporaryDir dir;
    QVERIFY(offerFile(window, dir.filePath("factors.txt"), file));
    QVERIFY(calibrationFileUsed(window, [&] { window.on_PBCALWRITEFILE_pressed(); }, TestWaits::endToEndMs));
    const QStringList log = app.board().commandLog();
    if (!refusal.isEmpty()) {
        QCOMPARE(popupText(window), refusal);
        QVERIFY(!log.contains(QStringLiteral("W323")));
        return;
    }
    // The count of lines skipped stays said beside the outcome.
    const QString skipped = file.contains("nan") ? QStringLiteral("\nLines skipped because they are not two numbers: 1")
                                                 : QString();
    QCOMPARE(popupText(window), QStringLiteral("The device was successfully calibrated") + skipped);
    QCOMPARE(log.value(log.size() - 2), QStringLiteral("W323"));
    const QVector<double> written = floats(SimulatedBoard::unescape(log.last()));
    QVERIFY2(fuzzyMismatch(written, table).isEmpty(), qPrintable(fuzzyMismatch(written, table)));
}

void TstE2eIntcal::refusalsBeyondTheTableCapacity()
{
    AppUnderTest app({"--point-count", "1537"});
    app.user().then(ModalResponder::accept());
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    const QString capacity =
        QStringLiteral("This device is configured for 1537 points, which exceeds the 1536-point capacity of the "
                       "flash calibration table. The device cannot be calibrated this way until that's resolved.");
    window.on_PBCALERASE_pressed();
    QCOMPARE(popupText(window), capacity);
    // CALIBRATE in Intensity mode refuses the same way.
    window.popupNotifier->popup(QStringLiteral("-"));
    window.resizeCalibrationVectors();
    window.recomputeCalibration();
    window.ui->CALRB3->setChecked(true);
    window.on_CALPB_pressed();
    QCOMPARE(popupText(window), capacity);
    QVERIFY(!app.board().commandLog().contains("W323"));
}

void TstE2eIntcal::silentBoardTimesOut()
{
    AppUnderTest app({"--w32-done-delay-ms", "-1"});
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    // CALIBRATE in Intensity mode writes the new correction (100 % outside
    // the calibration range) and waits 5 s for a "done" that never comes.
    window.resizeCalibrationVectors();
    window.ui->SBINTCALXMIN->setValue(0);
    window.ui->SBINTCALXMAX->setValue(0);
    // As after a Capture that succeeded.
    window.intensityVectors.capturesValid = true;
    window.ui->CALRB3->setChecked(true);
    window.on_CALPB_pressed();
    QVERIFY(app.board().waitForCommand("W323"));
    const QStringList log = app.board().commandLog();
    QCOMPARE(floats(SimulatedBoard::unescape(log.last())), QVector<double>(1400, 1.0));
    QCOMPARE(popupText(window), QStringLiteral("Connection timed out while writing to the device"));
}

void TstE2eIntcal::captureDarkAndLamp()
{
    // The board's lamp: dark level 500 everywhere, a smooth curve on top when lit.
    AppUnderTest app({"--point-count", "1200", "--start-wl", "300", "--stop-wl", "900", "--lamp", "1"});
    app.user().then(ModalResponder::accept()).then(ModalResponder::accept());
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    window.ui->SBINTCALXMIN->setValue(400);
    window.ui->SBINTCALXMAX->setValue(700);

    int before = app.board().commandLog().size();
    window.on_PBCALCPI_pressed();
    QStringList wire = app.board().commandLog().mid(before);
    wire.removeAll(QStringLiteral("TEST"));
    QCOMPARE(wire.mid(0, 5), QStringList({"LBM1", "FBM1", "SCM0", "CPI0", "CPI2"}));
    QVERIFY2(wire.mid(5).contains(QStringLiteral("GADV")), qPrintable(wire.join(' ')));
    QCOMPARE(app.user().seen().size(), 2);
    QCOMPARE(app.user().seen().at(0).text, QStringLiteral("The device is about to capture a DARK spectrum.\n"));
    QCOMPARE(app.user().seen().at(1).text, QStringLiteral("The device is about to capture a SOURCE spectrum.\n"));

    // The board's lamp curve at the exposure and gain the application set.
    const double level = window.params.integrationTime / 100.0 * window.params.gain * 10000.0;
    QVector<double> lamp(1200);
    for (int i = 0; i < 1200; ++i)
        lamp[i] = qRound(500.0 + level * std::exp(-std::pow((i / 1199.0 - 0.6) / 0.35, 2) / 2.0)) - 500.0;
    QCOMPARE(window.calibrationDarkSpectrum, QVector<double>(1200, 500.0));
    // The board keeps CR LF out of its samples by raising a byte: one count at most.
    QCOMPARE(window.capturedSpectrum.size(), 1200);
    for (int i = 0; i < 1200; ++i)
        QVERIFY2(qAbs(window.capturedSpectrum.at(i) - lamp.at(i)) <= 1.0, qPrintable(QString::number(i)));

    // The certified lamp at twice the capture: 200 % strictly inside 400..700 nm,
    // where the corrected capture follows it; 100 % at the ends and beyond.
    QTemporaryDir dir;
    const QString name = dir.filePath("certified_lamp.txt");
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < 1200; ++i)
        file.write(QByteArray::number(300 + 0.5 * i) + ',' +
                   QByteArray::number(2 * window.capturedSpectrum.at(i) / 1000.0, 'g', 17) + '\n');
    file.close();
    window.fileDialogs = std::make_shared<FixedFileDialogs>(name);
    QVERIFY(calibrationFileUsed(window, [&] { window.on_PBCALLOAF_pressed(); }, TestWaits::endToEndMs));
    for (int i : {0, 199, 200, 201, 700, 799, 800, 801, 1199}) {
        const bool inside = i > 200 && i < 800; // 400 nm is point 200, 700 nm point 800
        FUZZY_COMPARE(window.newCorrection.at(i), inside ? 200.0 : 100.0);
        FUZZY_COMPARE(window.correctedCapture.at(i),
                      inside ? window.sourceFileCurve.at(i) : window.capturedSpectrum.at(i));
    }

    // A certified lamp sampled every nanometre off the board's grid
    // (299.75, 300.75, ...): read by wavelength, not row k for point k.
    const auto certified = [](double nm) { return 1.5 + 0.004 * (nm - 300.0); };
    const QString coarse = dir.filePath("certified_lamp_1nm.txt");
    QByteArray coarseLines;
    for (int k = 0; k <= 601; ++k)
        coarseLines += QByteArray::number(299.75 + k, 'f', 2) + ' ' +
                       QByteArray::number(certified(299.75 + k), 'g', 17) + '\n';
    QVERIFY(writeFile(coarse, coarseLines));
    window.fileDialogs = std::make_shared<FixedFileDialogs>(coarse);
    QVERIFY(calibrationFileUsed(window, [&] { window.on_PBCALLOAF_pressed(); }, TestWaits::endToEndMs));
    for (int i : {0, 1, 201, 500, 799, 1199}) {
        const double nm = 300.0 + 0.5 * i;
        QVERIFY2(qAbs(window.sourceFileCurve.at(i) - 1000.0 * certified(nm)) < 1e-6 * 1000.0 * certified(nm),
                 qPrintable(QString::number(nm)));
        if (i > 200 && i < 800)
            FUZZY_COMPARE(window.newCorrection.at(i), 1000.0 * certified(nm) / window.capturedSpectrum.at(i) * 100.0);
    }
    // One that stops at 650 nm does not cover the calibration range: refused, the curve kept.
    const QVector<double> kept = window.sourceFileCurve;
    QVERIFY(offerFile(window, dir.filePath("certified_lamp_to_650.txt"), "300 1.5\n650 2.9\n"));
    QVERIFY(calibrationFileUsed(window, [&] { window.on_PBCALLOAF_pressed(); }, TestWaits::endToEndMs));
    QCOMPARE(popupText(window), QStringLiteral("The lamp file covers 300 to 650 nm, but the calibration range needs "
                                               "400.5 to 699.5 nm. The file was not loaded."));
    QCOMPARE(window.sourceFileCurve, kept);

    // A board that no longer answers captures: the time-out is said and no
    // point keeps a correction.
    window.params.blockingTimeout = 300;
    QVERIFY(app.board().fault(QStringLiteral("mute"), QStringLiteral("CPI")));
    app.user().then(ModalResponder::accept());
    before = app.board().commandLog().size();
    window.on_PBCALCPI_pressed();
    wire = app.board().commandLog().mid(before);
    wire.removeAll(QStringLiteral("TEST"));
    QCOMPARE(wire.mid(0, 4), QStringList({"LBM1", "FBM1", "SCM0", "CPI0"}));
    QVERIFY(!wire.contains(QStringLiteral("CPI2")));
    QVERIFY(wire.mid(4).contains(QStringLiteral("GADV")));
    QCOMPARE(popupText(window), QStringLiteral("Connection timed out while capturing"));
    QCOMPARE(window.newCorrection, QVector<double>(1200, 100.0));
    // CALIBRATE then refuses: no table of 1.0 replaces the stored correction.
    window.ui->CALRB3->setChecked(true);
    window.on_CALPB_pressed();
    QCOMPARE(popupText(window), QStringLiteral("Calibrating needs a dark and a lamp capture that succeeded: press "
                                               "Capture again. Nothing was written to the device."));
    QTest::qWait(300);
    QVERIFY(!app.board().commandLog().contains(QStringLiteral("W323")));
    QCOMPARE(app.user().unexpected(), 0);
}

QTEST_MAIN(TstE2eIntcal)
#include "tst_e2e_intcal.moc"
