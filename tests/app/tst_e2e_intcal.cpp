#include "AppUnderTest.h"
#include "ui_mainwindow.h"

#include "FixedFileDialogs.h"
#include "FuzzyCompare.h"
#include "Notifier.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// The board's intensity-correction table against the simulated board:
// erase, write from a file, read back through the receive queue, and the
// refusals and time-out of a write.
class TstE2eIntcal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeEraseAndReadBack();
    void refusalsBeyondTheTableCapacity();
    void silentBoardTimesOut();

private:
    static QString popupText(MainWindow &window)
    {
        const QLabel *label = window.popupNotifier->findChild<QLabel *>();
        return label ? label->text() : QString();
    }
};

namespace
{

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

    // From a file covering 500..700 nm only, given high to low: the rest is extrapolated.
    QTemporaryDir dir;
    const QString name = dir.filePath("lamp_factors.txt");
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("700,3.0\n600,2.0\n500,1.0");
    file.close();
    window.fileDialogs = std::make_shared<FixedFileDialogs>(name);
    window.on_PBCALWRITEFILE_pressed();
    QCOMPARE(popupText(window), QStringLiteral("The device was successfuly calibrated"));
    QVector<double> expected(1200);
    for (int i = 0; i < 1200; ++i) {
        const double factor = (300 + 0.5 * i - 500) / 100.0 + 1.0; // 1 at 500 nm, 2 at 600 nm
        expected[i] = factor < 0 ? 1.0 : factor;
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
    QCOMPARE(popupText(window), QStringLiteral("The device was successfuly calibrated"));
    log = app.board().commandLog();
    QCOMPARE(floats(SimulatedBoard::unescape(log.last())), QVector<double>(1200, 1.0));
    window.on_PBCALRFLASH_pressed();
    QCOMPARE(window.storedCorrection.at(0), 100.0);
    QCOMPARE(window.storedCorrection.at(1199), 100.0);
    QCOMPARE(app.user().unexpected(), 0);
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
    window.ui->CALRB3->setChecked(true);
    window.on_CALPB_pressed();
    QVERIFY(app.board().waitForCommand("W323"));
    const QStringList log = app.board().commandLog();
    QCOMPARE(floats(SimulatedBoard::unescape(log.last())), QVector<double>(1400, 1.0));
    QCOMPARE(popupText(window), QStringLiteral("Connection timed out while writing to the device"));
}

QTEST_MAIN(TstE2eIntcal)
#include "tst_e2e_intcal.moc"
