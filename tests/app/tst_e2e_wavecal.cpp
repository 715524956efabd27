#include "AppUnderTest.h"
#include "ui_mainwindow.h"

#include "CalibrationExchanges.h"
#include "Notifier.h"
#include "PolynomialTable.h"
#include "SubModSecondOrder.h"
#include "TestWaits.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

// The wavelength calibration against the simulated board: the lines that
// CALIBRATE writes, the read-back of the stored polynomial, and silence.
class TstE2eWavecal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void polynomialWriteAndReadBack();
    void polynomialWriteUnconfirmedWhenBoardFallsSilent();
    void fixedPointWrite();
    void unconfirmedFixedPointIsNotSaved();
    void emptyRowIsRefusedBeforeAnyWrite();
    void secondOrderStoresWhatWasTyped();
    void fixedPointDecimalsAreRoundedAndSaid();
    void silentBoardTimesOut();
    void blockImageFillsTheProfile();
    void lineByLineImageKeepsEveryRow();
    void imageAfterAFailureWaitsForTheLinkInStep();
    void initFlashFallsBackToTheFirstForm();

private:
    static QString popupText(MainWindow &window)
    {
        const QLabel *label = window.popupNotifier->findChild<QLabel *>();
        return label ? label->text() : QString();
    }
};

void TstE2eWavecal::polynomialWriteAndReadBack()
{
    AppUnderTest app;
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    fillTwoPolynomialRows(window);
    QCOMPARE(window.ui->WVFUNC->text(), QStringLiteral("Y(nm) = 3.5e+02+0.1*X^1"));
    QCOMPARE(window.ui->WVCALTB1->item(0, 1)->text(), QStringLiteral("1"));

    window.on_CALPB_pressed();
    QVERIFY(app.board().waitForCommand(
        SimulatedBoard::logLine("SPCC 1 2 3.500000E+02 1.000000E-01 2 100.0 200.0 360.0 370.0 \r\n")));
    QCOMPARE(popupText(window), QStringLiteral("polynomial correction saved to flash"));
    QVERIFY(app.board().waitForCommand(SimulatedBoard::logLine("GADV\r\n")));

    // The board now holds the written points: Read Device brings them back.
    while (window.ui->WVCALTB2->rowCount() > 0)
        window.remCalValue(-1);
    QSignalSpy polycal(&window, &MainWindow::newPolycalData);
    window.on_WCALRD_pressed();
    QCOMPARE(polycal.count(), 1);
    QCOMPARE(polycal.first().at(1).value<QVector<float>>(), (QVector<float>{100, 200}));
    QCOMPARE(polycal.first().at(2).value<QVector<float>>(), (QVector<float>{360, 370}));
    QCOMPARE(window.ui->WVCALTB2->rowCount(), 2);
    QCOMPARE(window.ui->WVCALTB2->item(1, 1)->text(), QStringLiteral("370"));
}

// The board takes the line but answers nothing more: the write is not
// reported as saved.
void TstE2eWavecal::polynomialWriteUnconfirmedWhenBoardFallsSilent()
{
    AppUnderTest app;
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    fillTwoPolynomialRows(window);
    QVERIFY(app.board().fault("silent", "on"));

    window.on_CALPB_pressed();
    QVERIFY(app.board().waitForCommand(SimulatedBoard::logLine("GPCC\r\n")));
    QCOMPARE(popupText(window), QString::fromLatin1(CalibrationExchanges::polynomialNotConfirmedMessage));
}

void TstE2eWavecal::fixedPointWrite()
{
    AppUnderTest app;
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    window.ui->CALRB2->setChecked(true);
    window.ui->WVCALCB->setCurrentIndex(0);
    window.on_CALPB_pressed();
    // The handshake showed the board's own points (pixel 200 at 405 nm first).
    QVERIFY(app.board().waitForCommand(SimulatedBoard::logLine(QByteArray("WLA0\xC8\x00\x95\x01\r\n", 10))));
    QVERIFY(app.board().waitForCommand(SimulatedBoard::logLine("SAVC\r\n")));
    QVERIFY2(popupText(window).startsWith(QStringLiteral("Lambda/Pix values saved to flash\n405 nm at pixel 200\n")),
             qPrintable(popupText(window)));
}

// A board that acknowledges no WLA: the write stops at the first point, no
// SAVC goes out and the popup says which points were not stored.
void TstE2eWavecal::unconfirmedFixedPointIsNotSaved()
{
    AppUnderTest app({"--mute", "WLA"});
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    window.ui->CALRB2->setChecked(true);
    window.ui->WVCALCB->setCurrentIndex(0);
    const int before = app.board().commandLog().size();
    window.on_CALPB_pressed();
    QCOMPARE(popupText(window), QStringLiteral("The device did not confirm calibration point 1 of 4: points 1 to 4 "
                                               "were not stored, and nothing was saved to flash. Please try again"));
    // The board logs in order: once the next command is logged, so is all the write sent.
    window.on_WCALRD_pressed();
    QVERIFY(app.board().waitForCommand(SimulatedBoard::logLine("GPCC\r\n")));
    const QStringList wire = app.board().commandLog().mid(before);
    QCOMPARE(wire.filter(QRegularExpression(QStringLiteral("^(WLA|SAVC)"))).size(), 1);
}

// Add Value left empty: CALIBRATE names the row and the board's polynomial stays as it was.
void TstE2eWavecal::emptyRowIsRefusedBeforeAnyWrite()
{
    AppUnderTest app;
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    fillTwoPolynomialRows(window);
    window.addCalValue(-1);
    const int before = app.board().commandLog().size();

    window.on_CALPB_pressed();
    QCOMPARE(popupText(window),
             QStringLiteral("Row 3 of the calibration table is not a pixel and a wavelength. Nothing was written"));
    QVERIFY(app.board().waitForCommand(SimulatedBoard::logLine("GADV\r\n")));
    for (const QString &line : app.board().commandLog().mid(before))
        QVERIFY2(!line.startsWith(QLatin1String("SPCC")) && !line.startsWith(QLatin1String("SPTC")), qPrintable(line));
}

// The board keeps what was typed, to a float's digits: the read-back equals
// the typed values; unplugged, SEND says nothing went.
void TstE2eWavecal::secondOrderStoresWhatWasTyped()
{
    AppUnderTest app;
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    SubModSecondOrder *panel = window.ui->subModSecondOrder;
    const auto popup = [panel] {
        const QLabel *label = panel->findChild<notifier *>()->findChild<QLabel *>();
        return label ? label->text() : QString();
    };
    const double b = 0.0123456789;
    const double c = 0.0000012345;
    panel->findChild<QSpinBox *>(QStringLiteral("SO_LB"))->setValue(123);
    panel->findChild<QSpinBox *>(QStringLiteral("SO_UB"))->setValue(900);
    panel->findChild<QDoubleSpinBox *>(QStringLiteral("COEF_B"))->setValue(b);
    panel->findChild<QDoubleSpinBox *>(QStringLiteral("COEF_C"))->setValue(c);
    auto *send = panel->findChild<QPushButton *>(QStringLiteral("PB_SEND"));
    emit send->pressed();
    QCOMPARE(popup(), QStringLiteral("Second order calibration data sent"));
    QVERIFY(AppUnderTest::waitFor([&] { return window.params.secondOrder.lowerBound == 123; }, TestWaits::endToEndMs));
    QCOMPARE(window.params.secondOrder.coefficients.value(1), float(b));
    QCOMPARE(window.params.secondOrder.coefficients.value(2), float(c));

    QVERIFY(app.board().unplug());
    QVERIFY(AppUnderTest::waitFor([&] { return window.deviceState == 0; }, TestWaits::endToEndMs));
    emit send->pressed();
    QCOMPARE(popup(), QStringLiteral("Second order calibration data not sent: the device did not take it."));
}

// "487.6" is stored as 488 nm, and the popup says so; a value the board
// cannot hold sends nothing at all.
void TstE2eWavecal::fixedPointDecimalsAreRoundedAndSaid()
{
    AppUnderTest app;
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    window.ui->CALRB2->setChecked(true);
    window.ui->WVCALCB->setCurrentIndex(0);
    window.ui->LEL2->setText(QStringLiteral("487.6"));
    window.ui->SPL2->setValue(450);
    window.on_CALPB_pressed();
    QVERIFY(app.board().waitForCommand(SimulatedBoard::logLine(QByteArray("WLA1\xC2\x01\xE8\x01\r\n", 10))));
    QVERIFY(app.board().waitForCommand(SimulatedBoard::logLine("SAVC\r\n")));
    QVERIFY2(popupText(window).contains(QStringLiteral("\n488 nm (rounded from 487.6) at pixel 450\n")),
             qPrintable(popupText(window)));

    const int before = app.board().commandLog().size();
    window.ui->LEL3->setText(QStringLiteral("5a6"));
    window.on_CALPB_pressed();
    QVERIFY2(popupText(window).startsWith(QStringLiteral("Lambda 3 \"5a6\"")), qPrintable(popupText(window)));
    QTest::qWait(300);
    for (const QString &line : app.board().commandLog().mid(before))
        QVERIFY2(!line.startsWith(QLatin1String("WLA")) && !line.startsWith(QLatin1String("SAVC")), qPrintable(line));
}

void TstE2eWavecal::silentBoardTimesOut()
{
    AppUnderTest app({"--mute", "GPCC"});
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    QSignalSpy polycal(&window, &MainWindow::newPolycalData);
    window.on_WCALRD_pressed();
    QCOMPARE(popupText(window), QStringLiteral("Connection timed out while reading the device"));
    QCOMPARE(polycal.count(), 0);
    QCOMPARE(window.ui->WVCALTB2->rowCount(), 0);
}

void TstE2eWavecal::blockImageFillsTheProfile()
{
    AppUnderTest app;
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    window.ui->CALRB2->setChecked(true);
    window.on_LIBT_pressed();
    QCOMPARE(window.capturesRemaining, int(window.params.binnedLines));
    QVERIFY(app.board().waitForCommand("LINA"));
    QVERIFY(AppUnderTest::waitFor([&] { return !window.imageMode && window.deviceState == 1; }, TestWaits::endToEndMs));
    // Row 50 of the block is the brightest; the profile found peaks on it.
    const int width = int(window.params.imageWidth);
    QVERIFY(std::any_of(window.rawImage.begin() + 50 * width, window.rawImage.begin() + 51 * width,
                        [](char c) { return uchar(c) > 8; }));
    QVERIFY(!window.snapAnchors.isEmpty());
}

void TstE2eWavecal::lineByLineImageKeepsEveryRow()
{
    AppUnderTest app({"--sensor-lines", "1000"});
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    const int width = int(window.params.imageWidth);
    QCOMPARE(width, 1280);
    QCOMPARE(int(window.params.sensorLines), 1000);
    window.ui->CALRB2->setChecked(true);

    // The board puts a CR LF pair inside its first row: in the middle, then
    // as the row's last two bytes (so the row's own separator follows it).
    for (const char *crlf : {"on", "1278"}) {
        QVERIFY(app.board().fault("crlf", crlf));
        // What the board sends: 1000 rows of the sensor width, each followed by CR LF, then "$$".
        const QByteArray answer = QByteArray::fromHex(app.board().control("image IMAG", 10000).toLatin1());
        QCOMPARE(answer.size(), 1000 * (width + 2) + 4);
        QVERIFY(answer.left(width).contains("\r\n"));

        QSignalSpy status(window.statusBar(), &QStatusBar::messageChanged);
        window.on_PHBT_pressed();
        QCOMPARE(window.capturesRemaining, 1000);
        QVERIFY(
            AppUnderTest::waitFor([&] { return !window.imageMode && window.deviceState == 1; }, TestWaits::endToEndMs));

        QStringList messages;
        for (const QList<QVariant> &args : status)
            messages << args.at(0).toString();
        QVERIFY2(messages.contains("Image line 10 of 1000"), qPrintable(messages.mid(0, 5).join(" | ")));
        QVERIFY(messages.contains("Image line 1000 of 1000"));

        QCOMPARE(window.imageLine, 1000);
        QCOMPARE(int(window.rawImage.size()), 1000 * width);
        for (int row = 0; row < 1000; ++row)
            if (window.rawImage.mid(qsizetype(row) * width, width) != answer.mid(qsizetype(row) * (width + 2), width))
                QFAIL(qPrintable(QStringLiteral("crlf %1: row %2 differs from the board's").arg(crlf).arg(row)));

        // The wavelength profile was drawn; its peaks are the board's three
        // narrow lines (at 0.30, 0.52 and 0.78 of the width), in order.
        QCOMPARE(window.linePixmap.size(), QSize(width, 1000));
        QCOMPARE(window.snapAnchors.size(), 3);
        const double centres[3] = {0.30, 0.52, 0.78};
        for (int i = 0; i < 3; ++i)
            QVERIFY2(std::abs(window.snapAnchors.at(i).x() - centres[i] * (width - 1)) <= 4,
                     qPrintable(QString::number(window.snapAnchors.at(i).x())));
    }
}

// After a failed capture the image waits for the board to answer a TEST;
// a board that never does leaves the image unstarted, and the user reads why.
void TstE2eWavecal::imageAfterAFailureWaitsForTheLinkInStep()
{
    AppUnderTest app({"--mute", "TEST"});
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    QVERIFY(app.board().fault("drop_cpi", "1"));
    QCOMPARE(window.session->requestCapture(), DeviceSession::Request::Accepted);
    QVERIFY(app.board().waitForCommand("CPI0"));
    QVERIFY(QMetaObject::invokeMethod(&window.session->captureTimeoutTimer(), "timeout"));
    // The failed capture would be taken again once the link is in step; its
    // owner gives it up, so only the image waits.
    window.session->abort();
    window.on_LIBT_pressed();
    QCOMPARE(popupText(window),
             QStringLiteral("Image not started: the board has not answered since the failed request"));
    QVERIFY(!window.imageMode);
    QVERIFY(!app.board().commandLog().contains(QStringLiteral("LINA")));
}

void TstE2eWavecal::initFlashFallsBackToTheFirstForm()
{
    AppUnderTest app({"--sadv-forms", "1"});
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    window.ui->FLASH_CBVARIANT->setCurrentText("RAMAN");
    window.ui->FLASH_SPLASER->setValue(785.12); // the box keeps two decimals
    window.ui->FLASH_CBCAMERA->setCurrentText("IMX464");
    window.ui->FLASH_LESN->setText("AB 123");
    window.ui->FLASH_SPNBPOINTS->setValue(500);
    QVERIFY(window.calGrid.size() != 500);
    const int logBefore = int(app.board().commandLog().size());
    window.on_FLASH_PBSAVE_clicked();
    // The intensity calibration's grid follows the page before the board confirms anything.
    QCOMPARE(window.calGrid.size(), 500);
    QVERIFY(app.board().waitForCommand("GINF"));
    const QStringList log = app.board().commandLog().mid(logBefore);
    const auto at = [&](const char *line) { return log.indexOf(SimulatedBoard::logLine(line)); };
    // The handshake showed the board's bit depths in the page.
    QVERIFY2(log.value(0).startsWith("SFFR "), qPrintable(log.join(" | ")));
    QVERIFY(at("WTX3AB      \r\n") > 0);
    QVERIFY(at("SBLV 0\r\n") < 0);
    const int form3 = int(log.indexOf(QRegularExpression("^SADV 3 3 .* 785\\.1200$")));
    QVERIFY2(form3 > 0, qPrintable(log.join(" | ")));
    QVERIFY(log.at(form3 + 1).startsWith("SADV 2 3 ") && log.at(form3 + 1).endsWith(" 785"));
    QVERIFY(log.at(form3 + 2).startsWith("SADV 1 3 "));
    QCOMPARE(popupText(window), QStringLiteral("FLASH initialized."));
}

QTEST_MAIN(TstE2eWavecal)
#include "tst_e2e_wavecal.moc"
