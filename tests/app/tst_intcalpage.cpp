/*
 * Drives a MainWindow that has no board behind it through its intensity-calibration page. It calls
 * the page's button slots directly and reads the popup notifier's label to learn what the window
 * told the user. Each test starts from cleared QSettings and a freshly built window, and cleanup
 * destroys that window, so no state passes from one test function to the next. The lamp-file test
 * builds a regular file, a FIFO and a folder in a temporary directory and hands one of their paths
 * to the window through FixedFileDialogs. It then waits through calibrationFileUsed, while a
 * PipeRelease reports whether the window blocked waiting for a writer.
 */
#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "CalibrationFileUse.h"
#include "FixedFileDialogs.h"
#include "Notifier.h"
#include "PipeRelease.h"
#include "SettingsNames.h"
#include "SpectrumImporter.h"
#include "TestWaits.h"

#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

// The intensity page of a window without a board: what is refused while
// nothing is connected, the lamp file and the scale with its debounce.
class TstIntcalPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void refusedWithoutABoard();
    void lampFileChoices_data();
    void lampFileChoices();
    void scaleSliderRecomputesOnceAfterAPause();
    void spectrumOpenedOnTheCalibrationTabIsTheMaster();

private:
    // Reads the first QLabel found under the popup notifier. When there is no label it returns an
    // empty string, so the comparison fails rather than dereferencing null.
    QString popupText() const
    {
        const QLabel *label = window->popupNotifier->findChild<QLabel *>();
        return label ? label->text() : QString();
    }
    // Rebuilt in init for every test function, always after the settings were cleared.
    std::unique_ptr<MainWindow> window;
};

void TstIntcalPage::init()
{
    // Clearing the default settings before construction keeps values saved by an earlier test or
    // run out of the new window's start-up state.
    QSettings().clear();
    window = std::make_unique<MainWindow>();
}

void TstIntcalPage::cleanup()
{
    // Destroying the window here means the next init builds a new one instead of reusing a window
    // touched by this test.
    window.reset();
}

void TstIntcalPage::refusedWithoutABoard()
{
    // Gives read flash a size to work from: the check below expects storedCorrection to hold 10
    // entries.
    window->params.pointCount = 10;
    window->on_PBCALERASE_pressed();
    QCOMPARE(popupText(), QStringLiteral("Cannot erase calibration: device not connected"));
    window->on_PBCALWRITEFILE_pressed();
    QCOMPARE(popupText(), QStringLiteral("Cannot write calibration: device not connected"));
    // Read flash only sizes the vectors.
    window->popupNotifier->popup(QStringLiteral("-"));
    window->on_PBCALRFLASH_pressed();
    QCOMPARE(popupText(), QStringLiteral("-"));
    QCOMPARE(window->storedCorrection.size(), 10);
    // CALIBRATE in Intensity mode before the parameters arrived.
    window->params.pointCount = 0;
    window->ui->CALRB3->setChecked(true);
    window->on_CALPB_pressed();
    QCOMPARE(popupText(), QStringLiteral("Unable to write calibration: device parameters not loaded yet. Please wait "
                                         "for the device to finish syncing and try again"));
}

void TstIntcalPage::lampFileChoices_data()
{
    // An empty name makes FixedFileDialogs answer with an empty path, as a cancelled dialog would.
    QTest::addColumn<QString>("fileName"); // "" cancels; a name in the temporary folder
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("loaded");
    // Mixes comma and semicolon separators; the expected curve shows the "301;1.5" line is read as
    // well.
    const QByteArray lamp("300,1.0\n300.5,2.0\n301;1.5");
    QTest::newRow("cancelled") << QString() << lamp << QStringLiteral("Invalid calibration file") << false;
    QTest::newRow("missing") << QStringLiteral("missing.txt") << lamp << QStringLiteral("Cannot open calibration file")
                             << false;
    QTest::newRow("read") << QStringLiteral("lamp.txt") << lamp << QString() << true;
    // Refused at once, saying why, instead of waiting for a writer.
    QTest::newRow("named pipe") << QStringLiteral("pipe.txt") << lamp
                                << QStringLiteral("Cannot open calibration file: it is a named pipe (FIFO), not a file.")
                                << false;
    QTest::newRow("folder") << QStringLiteral("folder.txt") << lamp
                            << QStringLiteral("Cannot open calibration file: it is a folder, not a file.") << false;
    // Two lines are skipped here, the "nm,W" header and the line holding nan, while the three good
    // lines still load.
    QTest::newRow("unreadable lines skipped and told")
        << QStringLiteral("lamp.txt") << QByteArray("nm,W\n300,1.0\n300.5,2.0\n300.7,nan\n301;1.5")
        << QStringLiteral("Lines skipped because they are not two numbers: 2") << true;
    QTest::newRow("first line twice: refused by its line")
        << QStringLiteral("lamp.txt") << QByteArray("300,1.0\n300,1.0\n301;1.5")
        << QStringLiteral("Line 2 gives 300 nm after 300 nm on line 1: the wavelengths must rise (or fall) from one "
                          "line to the next. The file was not used.")
        << false;
    // Both inf and a word count as "not a number", so no usable line is left.
    QTest::newRow("nothing readable: refused")
        << QStringLiteral("lamp.txt") << QByteArray("300,text\n300.5,inf\n")
        << QStringLiteral("The file holds no line of two numbers (wavelength, value).") << false;
}

void TstIntcalPage::lampFileChoices()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(bool, loaded);
    // Every row builds the same folder: lamp.txt with the row's content, pipe.txt as a FIFO and
    // folder.txt as a directory. missing.txt is never created.
    QTemporaryDir dir;
    QFile lamp(dir.filePath(QStringLiteral("lamp.txt")));
    QVERIFY(lamp.open(QIODevice::WriteOnly));
    lamp.write(content);
    lamp.close();
    // mkfifo with mode 0600 gives a named pipe only the owner can read and write, so opening it
    // for reading would block until a writer appears.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.txt"))).constData(), 0600), 0);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.txt")));
    // Replacing the dialogs means the Load file press gets this path at once, with no dialog on
    // screen.
    window->fileDialogs = std::make_shared<FixedFileDialogs>(fileName.isEmpty() ? QString() : dir.filePath(fileName));
    window->params.startWavelength = 300;
    window->params.stopWavelength = 302;
    window->params.pointCount = 4;
    // Rows whose message is empty expect this "-" to survive the load untouched.
    window->popupNotifier->popup(QStringLiteral("-"));
    {
        PipeRelease release(QFile::encodeName(dir.filePath(QStringLiteral("pipe.txt"))));
        bool readAfter = false;
        // readAfter must be true exactly when a name was given; the cancelled row reads nothing.
        QVERIFY(calibrationFileUsed(*window, [this] { window->on_PBCALLOAF_pressed(); }, TestWaits::conditionMs,
                                    &readAfter));
        QVERIFY2(!release.hadToRelease(), "the window waited for a writer to the pipe");
        // A file named is read on a worker, never on the window's thread.
        QCOMPARE(readAfter, !fileName.isEmpty());
    }
    QCOMPARE(popupText(), message.isEmpty() ? QStringLiteral("-") : message);
    // The grid is rebuilt on every row, refused loads included. Its step is (302 − 300) / 4 = 0.5
    // nm from 300, so 302 itself is not a point.
    QCOMPARE(window->calGrid, (QVector<double>{300, 300.5, 301, 301.5}));
    if (loaded) {
        // Read by wavelength; 301.5 nm lies past the file and follows its last two lines.
        QCOMPARE(window->sourceFileCurve, (QVector<double>{1000, 2000, 1500, 1000}));
        QCOMPARE(window->ui->CALCP->graph(2)->dataCount(), 4);
    } else {
        // A refused or cancelled load leaves a zero curve the length of the grid.
        QCOMPARE(window->sourceFileCurve, QVector<double>(4, 0.0));
    }
    // The recompute ran either way: no range yet, so 100 % everywhere.
    QCOMPARE(window->newCorrection, QVector<double>(4, 100.0));
}

void TstIntcalPage::scaleSliderRecomputesOnceAfterAPause()
{
    window->params.startWavelength = 300;
    window->params.stopWavelength = 302;
    window->params.pointCount = 4;
    // Sizes the vectors to the four points before they are filled by hand below.
    window->resizeCalibrationVectors();
    window->sourceFileRaw = {1000, 1000, 1000, 1000};
    window->capturedSpectrum = {1000, 1000, 1000, 1000};
    window->ui->SBINTCALXMAX->setValue(400); // 0 < x < 400: every point; recomputes at once
    QCOMPARE(window->newCorrection, QVector<double>(4, 0.0));

    // The slider runs at 100 steps per spin-box unit, so 15000 shows 150.0. The curve is scaled at
    // once to 1000 × 150 / 100 = 1500, while the correction waits for the pause.
    window->ui->CALSL->setValue(15000);
    QCOMPARE(window->ui->CALSB->value(), 150.0);
    QCOMPARE(window->sourceFileCurve, QVector<double>(4, 1500.0));
    QCOMPARE(window->newCorrection, QVector<double>(4, 0.0)); // not yet
    QTRY_COMPARE_WITH_TIMEOUT(window->newCorrection, QVector<double>(4, 150.0), TestWaits::conditionMs);

    // The same coupling in the other direction: 87.5 in the spin box puts the slider at 8750.
    window->ui->CALSB->setValue(87.5);
    QCOMPARE(window->ui->CALSL->value(), 8750);
    QTRY_COMPARE_WITH_TIMEOUT(window->newCorrection, QVector<double>(4, 87.5), TestWaits::conditionMs);
}

void TstIntcalPage::spectrumOpenedOnTheCalibrationTabIsTheMaster()
{
    window->params.startWavelength = 300;
    window->params.stopWavelength = 700;
    window->params.pointCount = 4;
    // The import hook is a callable member and must be set before it can be called.
    QVERIFY(window->calibrationFileImport);
    ImportedSpectrum spectrum;
    spectrum.x = {200, 800, 900};
    spectrum.y = {0, 600}; // a column shorter than the wavelengths
    window->calibrationFileImport(spectrum);
    // Grid 300, 400, 500, 600; the master spans it in steps of (600 - 300) / 4.
    QCOMPARE(window->calGrid, (QVector<double>{300, 400, 500, 600}));
    QCOMPARE(window->masterCurve, (QVector<double>{100, 175, 250, 325}));
    QCOMPARE(window->ui->CALCP->graph(5)->dataCount(), 4);
}

// Creates the application object and runs each private slot in declaration order, with init and
// cleanup around every one.
QTEST_MAIN(TstIntcalPage)
#include "tst_intcalpage.moc"
