#include "AppUnderTest.h"

#include "DarkReference.h"
#include "DeviceCommandSet.h"
#include "DeviceSession.h"
#include "ModAutorecal.h"
#include "ModuleImages.h"
#include "SavedFileHeader.h"
#include "SourcesBox.h"
#include "SpectrumObjects.h"
#include "TestWaits.h"
#include "ui_mainwindow.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
const QString referenceLines = QStringLiteral("397,416,429,445,465,488.5,510,525,536,553.5,590,612.5,697");

// The fields of the last logged command that starts with word, or none.
QStringList lastCommand(SimulatedBoard &board, const QString &word)
{
    const QStringList log = board.commandLog();
    for (auto line = log.crbegin(); line != log.crend(); ++line) {
        if (line->startsWith(word))
            return line->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return {};
}

QVector<double> referenceWavelengths()
{
    QVector<double> lines;
    for (const QString &line : referenceLines.split(QLatin1Char(',')))
        lines << line.toDouble();
    return lines;
}

// The centroid of each line over the samples within 4 nm of it, above the
// lowest of them: where the capture's axis puts the line.
QVector<double> lineCentroids(const QVector<double> &x, const QVector<double> &y, const QVector<double> &lines)
{
    QVector<double> centroids;
    for (double line : lines) {
        double floor = std::numeric_limits<double>::infinity();
        for (int i = 0; i < x.size(); ++i)
            if (std::abs(x[i] - line) <= 4.0)
                floor = std::min(floor, y[i]);
        double weight = 0.0, moment = 0.0;
        for (int i = 0; i < x.size(); ++i) {
            if (std::abs(x[i] - line) <= 4.0) {
                weight += y[i] - floor;
                moment += (y[i] - floor) * x[i];
            }
        }
        centroids << (weight > 0 ? moment / weight : std::numeric_limits<double>::quiet_NaN());
    }
    return centroids;
}

// "": every line within tolerance of its wavelength; else the ones that are not.
QString linesOff(const QVector<double> &centroids, const QVector<double> &lines, double tolerance)
{
    QStringList off;
    for (int i = 0; i < lines.size(); ++i)
        if (!(std::abs(centroids.value(i) - lines[i]) <= tolerance))
            off << QStringLiteral("%1 at %2").arg(lines[i]).arg(centroids.value(i), 0, 'f', 3);
    return off.join(QStringLiteral(", "));
}

// A module memory with one source, a lamp that needs no warming up.
QByteArray lampModuleMemory()
{
    QByteArray image = ModuleImages::erased();
    ModuleImages::put(image, EepromMap::descriptorAddress, ModuleImages::descriptor("Lamp module"));
    image[EepromMap::sourceCountAddress] = char(1);
    image[EepromMap::sourceVersionAddress] = char(4);
    auto lamp = ModuleImages::zeroed<EEPROM_SOURCE_STRUCT_V4>();
    std::strncpy(lamp.name, "Lamp", sizeof lamp.name - 1);
    ModuleImages::put(image, EepromMap::firstSourceAddress, lamp);
    return image;
}
} // namespace

// The two recalibrations against the simulated board: a Raman line placed
// for a laser other than the board's, and lamp lines that read 2 nm high.
class TstE2eRecalibration : public QObject
{
    Q_OBJECT

    QTemporaryFile lampModule;

private Q_SLOTS:
    void initTestCase();
    void ramanLaserWavelengthIsRecovered();
    void ramanRunWaitsForItsOwnCapture();
    void ramanRunWhoseCaptureIsLostEnds();
    void darkWaitingWhenARunStartsIsNotRevived();
    void lampLinesCorrectThePolynomial();
    void darkPressedWhileTheRunsDarkIsOutLeavesItToTheRun();
    void autoCalibrationFromAFreshConnection_data();
    void autoCalibrationFromAFreshConnection();
    void autoCalibrationAfterAReconnection_data();
    void autoCalibrationAfterAReconnection();
    void replugWhileTheResultIsShown();
    void runLostWithTheBoardSaysOnlyThat();
    void lastLampCaptureKeepsTheRunsSettings();
    void failedRunLeavesTheCorrectionInForce();
};

void TstE2eRecalibration::initTestCase()
{
    const QByteArray memory = lampModuleMemory();
    QVERIFY(lampModule.open());
    QCOMPARE(lampModule.write(memory), qint64(memory.size()));
    QVERIFY(lampModule.flush());
}

void TstE2eRecalibration::ramanLaserWavelengthIsRecovered()
{
    AppUnderTest app({"--laser-wl", "785.0", "--start-wl", "780", "--stop-wl", "800", "--point-count", "2000",
                      "--raman-shift", "191", "--raman-laser", "785.30"});
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    QCOMPARE(window.params.laserWavelength, 785.0f);
    // The user's own settings, with a valid dark and reference taken at them.
    window.ui->ETEB->setText(QStringLiteral("120"));
    window.ui->GGEB->setText(QStringLiteral("3"));
    window.on_SPBT_pressed();
    const DarkReferenceState &darkReference = window.session->darkReference();
    window.on_BGBT_pressed();
    QVERIFY(AppUnderTest::waitFor([&] { return darkReference.hasValidDark(); }, TestWaits::endToEndMs));
    window.on_REFBT_pressed();
    QVERIFY(AppUnderTest::waitFor([&] { return darkReference.hasValidReference(); }, TestWaits::endToEndMs));
    // A laser to select for the run; the user's choice is none.
    window.ui->sourcesBox->setSources({{0, QStringLiteral("Laser 785")}});
    QCOMPARE(window.ui->sourcesBox->checkedSourceId(), -1);
    app.user().then(ModalResponder::accept());
    const int before = app.board().commandLog().size();

    window.runRamanRecalibration();
    QVERIFY(AppUnderTest::waitFor([&] { return !lastCommand(app.board(), "SADV").isEmpty(); }, TestWaits::endToEndMs));
    const QStringList sadv = lastCommand(app.board(), "SADV");
    QCOMPARE(sadv.mid(0, 6), (QStringList{"SADV", "3", "0", "0", "780", "800"}));
    const double written = sadv.last().toDouble();
    QVERIFY2(std::abs(written - 785.30) < 0.05, qPrintable(sadv.join(' ')));
    QVERIFY(AppUnderTest::waitFor([&] { return !app.user().seen().isEmpty(); }, TestWaits::endToEndMs));
    QVERIFY(app.user().seen().first().text.startsWith(
        QStringLiteral("Raman recalibration successful.\nLaser Wavelength: 785.")));
    QVERIFY2(std::abs(window.params.laserWavelength - 785.30f) < 0.05f,
             qPrintable(QString::number(window.params.laserWavelength)));

    // The measurement settings reached the board before its capture.
    const QStringList wire = app.board().commandLog().mid(before);
    const int capture = wire.indexOf(QRegularExpression(QStringLiteral("^CPI.")));
    QVERIFY(capture > 0);
    QVERIFY(wire.mid(0, capture).join(' ').contains(QStringLiteral("SINT")));
    QCOMPARE(wire.at(capture), QStringLiteral("CPI1"));

    // Afterwards the user's exposure and gain are back, on the board and in
    // the fields, and the dark and reference taken at them count again.
    const QStringList log = app.board().commandLog();
    const auto last = [&log](const char *word) {
        for (auto line = log.crbegin(); line != log.crend(); ++line) {
            if (line->startsWith(QLatin1String(word)))
                return *line;
        }
        return QString();
    };
    QCOMPARE(last("SINT"), SimulatedBoard::logLine(DeviceCommandSet::encodeSINT(120)));
    QCOMPARE(last("SGDB"), SimulatedBoard::logLine(DeviceCommandSet::encodeSGDB(3000)));
    QCOMPARE(window.params.integrationTime, 120.0f);
    QCOMPARE(window.params.gain, 3.0f);
    QCOMPARE(window.ui->ETEB->text(), QStringLiteral("120"));
    QCOMPARE(window.ui->GGEB->text(), QStringLiteral("3"));
    QVERIFY(darkReference.hasValidDark());
    QVERIFY(darkReference.hasValidReference());
    QVERIFY(darkReference.subtractsDark());

    // The laser is the user's choice no more: the next capture goes out unlit.
    QCOMPARE(window.ui->sourcesBox->checkedSourceId(), -1);
    const int afterRun = app.board().commandLog().size();
    window.on_CSBT_pressed();
    QVERIFY(AppUnderTest::waitFor(
        [&] { return app.board().commandLog().mid(afterRun).filter(QRegularExpression("^CPI")).size() > 0; },
        TestWaits::endToEndMs));
    QCOMPARE(app.board().commandLog().mid(afterRun).filter(QRegularExpression("^CPI")).first(), QStringLiteral("CPI0"));
}

namespace
{
// A Raman board and a window with the user's settings (120 ms, gain 3, no
// source) and the laser to choose; the board holds the next capture's answer.
AppUnderTest *ramanApp()
{
    auto *app = new AppUnderTest({"--laser-wl", "785.0", "--start-wl", "780", "--stop-wl", "800", "--point-count",
                                  "2000", "--raman-shift", "191", "--raman-laser", "785.30"});
    if (!app->start())
        return app;
    MainWindow &window = app->window();
    window.ui->ETEB->setText(QStringLiteral("120"));
    window.ui->GGEB->setText(QStringLiteral("3"));
    window.on_SPBT_pressed();
    window.ui->sourcesBox->setSources({{0, QStringLiteral("Laser 785")}});
    // Save goes out in its turn, once the connection has let go of the link.
    AppUnderTest::waitFor(
        [&] {
            return window.deviceState == 1 && !window.captureInFlight && window.session->turnsWaiting() == 0 &&
                   app->board().commandLog().filter(QStringLiteral("SINT")).size() >= 2;
        },
        TestWaits::endToEndMs);
    return app;
}

QStringList capturesOnWire(const QStringList &wire)
{
    return wire.filter(QRegularExpression(QStringLiteral("^(CPI|SINT)")));
}
} // namespace

// Run Calibration pressed while the user's capture is in flight: the run
// waits for it, then takes its own capture at its own exposure with the
// laser lit; the user's capture stays the user's.
void TstE2eRecalibration::ramanRunWaitsForItsOwnCapture()
{
    std::unique_ptr<AppUnderTest> app(ramanApp());
    QVERIFY2(app->isConnected(), qPrintable(app->errorString()));
    MainWindow &window = app->window();
    app->user().then(ModalResponder::accept());
    QSignalSpy userCaptures(&window, qOverload<const Spectrum::SpectrumBaseObject &>(&MainWindow::newCapture));
    const int before = app->board().commandLog().size();
    QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
    window.on_CSBT_pressed();
    QVERIFY(app->board().waitForCommand(QStringLiteral("CPI0")));

    window.runRamanRecalibration();
    QTest::qWait(300);
    QCOMPARE(capturesOnWire(app->board().commandLog().mid(before)), QStringList{"CPI0"});
    QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
    QVERIFY(AppUnderTest::waitFor([&] { return !app->user().seen().isEmpty(); }, TestWaits::endToEndMs));

    QVERIFY2(app->user().seen().first().text.startsWith(QStringLiteral("Raman recalibration successful.")),
             qPrintable(app->user().seen().first().text));
    const double written = lastCommand(app->board(), "SADV").last().toDouble();
    QVERIFY2(std::abs(written - 785.30) < 0.05, qPrintable(QString::number(written)));
    // One CPI per request: the user's unlit at 120 ms, then the run's lit at
    // its own exposure, then the user's exposure back.
    const QStringList wire = capturesOnWire(app->board().commandLog().mid(before));
    const QString userExposure = SimulatedBoard::logLine(DeviceCommandSet::encodeSINT(120));
    QCOMPARE(wire.filter(QRegularExpression(QStringLiteral("^CPI"))), (QStringList{"CPI0", "CPI1"}));
    const int runCapture = wire.indexOf(QStringLiteral("CPI1"));
    const QStringList runSettings = wire.mid(1, runCapture - 1);
    QVERIFY2(!runSettings.isEmpty() && runSettings.last() != userExposure, qPrintable(wire.join('|')));
    QCOMPARE(wire.last(), userExposure);
    QCOMPARE(userCaptures.count(), 1);
    QCOMPARE(window.ui->sourcesBox->checkedSourceId(), -1);
    QCOMPARE(app->user().unexpected(), 0);
}

// A run whose capture never comes (ABORT while it is held) ends at once: it
// says so, gives back the user's exposure, gain and source, and the user's
// next capture is the user's, with nothing written to the board.
// DARK pressed while the user's capture is held waits for its own capture
// (amber). A run started then would take it at the run's settings: it is
// withdrawn and the user told, and after the run no DARK shows red for a
// dark that was never taken.
void TstE2eRecalibration::darkWaitingWhenARunStartsIsNotRevived()
{
    std::unique_ptr<AppUnderTest> app(ramanApp());
    QVERIFY2(app->isConnected(), qPrintable(app->errorString()));
    MainWindow &window = app->window();
    app->user().then(ModalResponder::accept());
    QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
    window.on_CSBT_pressed();
    QVERIFY(app->board().waitForCommand(QStringLiteral("CPI0")));
    window.on_BGBT_pressed();
    QVERIFY(window.session->darkReference().darkRequested());

    QStringList shown;
    connect(window.statusBar(), &QStatusBar::messageChanged, this, [&shown](const QString &text) { shown << text; });
    window.runRamanRecalibration();
    QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
    QVERIFY(AppUnderTest::waitFor([&] { return !app->user().seen().isEmpty(); }, TestWaits::endToEndMs));
    QVERIFY(AppUnderTest::waitFor([&] { return !window.captureInFlight && window.capturesRemaining <= 0; },
                                  TestWaits::endToEndMs));
    disconnect(window.statusBar(), &QStatusBar::messageChanged, this, nullptr);

    const DarkReferenceState &dark = window.session->darkReference();
    QVERIFY(!dark.darkRequested());
    QVERIFY(!dark.differentialMode());
    QVERIFY(!dark.hasValidDark());
    const QColor darkButton = window.ui->BGBT->palette().color(window.ui->BGBT->backgroundRole());
    const Rgb outdated = buttonRgb(ButtonLight::Outdated);
    QVERIFY(darkButton != QColor(outdated.red, outdated.green, outdated.blue));
    QVERIFY2(!shown.filter(QStringLiteral("withdrawn")).isEmpty(), qPrintable(shown.join('|')));
    QCOMPARE(app->user().unexpected(), 0);
}

void TstE2eRecalibration::ramanRunWhoseCaptureIsLostEnds()
{
    std::unique_ptr<AppUnderTest> app(ramanApp());
    QVERIFY2(app->isConnected(), qPrintable(app->errorString()));
    MainWindow &window = app->window();
    app->user().then(ModalResponder::accept());
    QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
    window.runRamanRecalibration();
    QVERIFY(app->board().waitForCommand(QStringLiteral("CPI1")));

    window.on_ABBT_pressed();
    QVERIFY(AppUnderTest::waitFor([&] { return !app->user().seen().isEmpty(); }, TestWaits::endToEndMs));
    QVERIFY2(!app->user().seen().first().text.contains(QStringLiteral("successful")),
             qPrintable(app->user().seen().first().text));
    QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
    QVERIFY2(app->waitConnected(), qPrintable(app->errorString()));
    QVERIFY(AppUnderTest::waitFor([&] { return !window.captureInFlight && window.capturesRemaining <= 0; },
                                  TestWaits::endToEndMs));
    QCOMPARE(window.params.integrationTime, 120.0f);
    QCOMPARE(window.params.gain, 3.0f);
    QCOMPARE(window.ui->ETEB->text(), QStringLiteral("120"));
    QCOMPARE(window.ui->sourcesBox->checkedSourceId(), -1);

    const int before = app->board().commandLog().size();
    QSignalSpy userCaptures(&window, qOverload<const Spectrum::SpectrumBaseObject &>(&MainWindow::newCapture));
    window.on_CSBT_pressed();
    QVERIFY(AppUnderTest::waitFor([&] { return userCaptures.count() == 1; }, TestWaits::endToEndMs));
    QTest::qWait(300);
    const QStringList wire = app->board().commandLog().mid(before);
    QCOMPARE(wire.filter(QRegularExpression(QStringLiteral("^CPI"))), QStringList{"CPI0"});
    QVERIFY2(wire.filter(QRegularExpression(QStringLiteral("^SADV"))).isEmpty(), qPrintable(wire.join('|')));
    QCOMPARE(app->user().seen().size(), 1);
    QCOMPARE(app->user().unexpected(), 0);
}

void TstE2eRecalibration::lampLinesCorrectThePolynomial()
{
    AppUnderTest app({"--lamp-lines", referenceLines, "--lamp-shift", "2", "--gpcc",
                      "1 2 3.400000E+02 5.000000E-01 2 100.0 1200.0 390.0 940.0"});
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();

    // A dark with no source lit, at the procedure's exposure and gain (another
    // setting would outdate it), then the lamp as the procedure's source.
    OrlaParams reference = window.params;
    reference.integrationTime = 800.0f;
    reference.gain = 6.0f;
    window.onDevParamsChanged(reference);
    QSignalSpy dark(&window, &MainWindow::darkValid);
    window.on_BGBT_pressed();
    QVERIFY(
        AppUnderTest::waitFor([&] { return !dark.isEmpty() && dark.last().first().toBool(); }, TestWaits::endToEndMs));
    window.ui->sourcesBox->setSources({{0, QStringLiteral("Lamp")}});
    window.setAutoCalibrationTabVisible(true);
    app.user().then(ModalResponder::accept());

    emit window.modAutorecal->findChild<QPushButton *>(QStringLiteral("PB_startCalibration"))->pressed();
    QVERIFY(AppUnderTest::waitFor([&] { return !app.user().seen().isEmpty(); }, TestWaits::endToEndMs));
    QCOMPARE(app.user().seen().first().text, QStringLiteral("Auto-calibration successful.\nTotal shift : -2nm"));

    // SPTC 1 2 c0 c1 2 p0 p1 l0 l1: the points moved by 4 pixels (2 nm).
    const QStringList sptc = lastCommand(app.board(), "SPTC");
    QCOMPARE(sptc.size(), 10);
    QVERIFY(lastCommand(app.board(), "SPCC").isEmpty());
    QVERIFY2(std::abs(sptc[6].toDouble() - 104.0) <= 0.4 && std::abs(sptc[7].toDouble() - 1204.0) <= 0.4,
             qPrintable(sptc.join(' ')));
    QCOMPARE(sptc.mid(8), (QStringList{"390.0", "940.0"}));
    QVERIFY2(std::abs(sptc[3].toDouble() - 338.0) < 0.2, qPrintable(sptc.join(' ')));
    QCOMPARE(window.ui->sourcesBox->checkedSourceId(), -1);
}

// The run's dark is the run's: DARK pressed while it is out neither
// withdraws it nor takes it for the user's; the run completes with it.
void TstE2eRecalibration::darkPressedWhileTheRunsDarkIsOutLeavesItToTheRun()
{
    AppUnderTest app({"--module-type", "8", "--memory-file", lampModule.fileName(), "--lamp-lines", referenceLines,
                      "--lamp-shift", "1.5"});
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    QVERIFY(AppUnderTest::waitFor([&] { return window.ui->sourcesBox->sourceName(0) == QLatin1String("Lamp"); },
                                  TestWaits::endToEndMs));
    app.user().then(ModalResponder::accept());
    const int from = app.board().commandLog().size();
    QVERIFY(app.board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
    emit window.modAutorecal->findChild<QPushButton *>(QStringLiteral("PB_startCalibration"))->pressed();
    QVERIFY(AppUnderTest::waitFor([&] { return app.board().commandLog().mid(from).contains(QStringLiteral("CPI0")); },
                                  TestWaits::endToEndMs));

    window.on_BGBT_pressed();
    const QString said = window.statusBar()->currentMessage();
    QVERIFY(app.board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
    QVERIFY(AppUnderTest::waitFor([&] { return !app.user().seen().isEmpty(); }, TestWaits::endToEndMs));
    const QString text = app.user().seen().first().text;
    QVERIFY2(text.startsWith(QStringLiteral("Auto-calibration successful.")), qPrintable(text));
    QVERIFY2(said.contains(QStringLiteral("auto-calibration run")), qPrintable(said));
    QCOMPARE(app.user().unexpected(), 0);
}

void TstE2eRecalibration::autoCalibrationFromAFreshConnection_data()
{
    QTest::addColumn<int>("captureDelayMs");
    QTest::newRow("prompt answers") << 0;
    QTest::newRow("answers 3 s late") << 3000;
}

// As a user runs it: a type-8 module with its lamp, the board's own
// calibration, no dark taken; Start alone must find the lamp's shift.
void TstE2eRecalibration::autoCalibrationFromAFreshConnection()
{
    QFETCH(int, captureDelayMs);
    AppUnderTest app({"--module-type", "8", "--memory-file", lampModule.fileName(), "--lamp-lines", referenceLines,
                      "--lamp-shift", "1.5", "--capture-delay-ms", QString::number(captureDelayMs)});
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    // The module's source table names the lamp; the tab shows itself for the
    // module, and the tab shown stays so.
    QVERIFY(AppUnderTest::waitFor([&] { return window.ui->sourcesBox->sourceName(0) == QLatin1String("Lamp"); },
                                  TestWaits::endToEndMs));
    QVERIFY(window.ui->tabWidget->isTabShown(QStringLiteral("Auto-calibration")));
    QCOMPARE(window.ui->tabWidget->currentTabName(), QStringLiteral("Spectrum"));
    QVERIFY(!window.session->darkReference().hasValidDark());
    app.user().then(ModalResponder::accept());
    const int from = app.board().commandLog().size();

    emit window.modAutorecal->findChild<QPushButton *>(QStringLiteral("PB_startCalibration"))->pressed();
    // Up to three darks (the board's dark is flat, and a flat capture is
    // taken again), the lamp before and after: each late by the delay.
    QVERIFY(AppUnderTest::waitFor([&] { return !app.user().seen().isEmpty(); },
                                  TestWaits::endToEndMs + 5 * captureDelayMs));
    const QString text = app.user().seen().first().text;
    const QString prefix = QStringLiteral("Auto-calibration successful.\nTotal shift : ");
    QVERIFY2(text.startsWith(prefix) && text.endsWith(QLatin1String("nm")), qPrintable(text));
    const double shift = text.mid(prefix.size()).chopped(2).toDouble();
    QVERIFY2(std::abs(shift + 1.5) <= 0.1, qPrintable(text));

    // The stored calibration read and put in force, the dark unlit (taken
    // again while the board's dark is flat, as every flat capture is), then
    // both lamp captures lit, and the corrected calibration written between them.
    QStringList captures;
    for (const QString &line : app.board().commandLog().mid(from)) {
        if (line.startsWith(QLatin1String("CPI")) || line.startsWith(QLatin1String("SPTC")) ||
            line.startsWith(QLatin1String("GPCC")))
            captures << line.left(4);
    }
    QCOMPARE(captures.mid(0, 2), (QStringList{"GPCC", "SPTC"}));
    const int lamp = captures.indexOf(QStringLiteral("CPI1"));
    QVERIFY2(lamp > 2 && captures.mid(2, lamp - 2).count(QStringLiteral("CPI0")) == lamp - 2,
             qPrintable(captures.join(' ')));
    QCOMPARE(captures.mid(lamp), (QStringList{"CPI1", "SPTC", "CPI1"}));
    QCOMPARE(window.ui->sourcesBox->checkedSourceId(), -1);
}

void TstE2eRecalibration::autoCalibrationAfterAReconnection_data()
{
    QTest::addColumn<bool>("replug");
    QTest::addColumn<QStringList>("boardOptions");
    QTest::addColumn<QString>("userExposure");
    // The user's 150 ms and gain 3 differ from the procedure's 800 ms and 6.
    QTest::newRow("two runs in a row") << false << QStringList{} << "150";
    QTest::newRow("replugged between") << true << QStringList{} << "150";
    // The board powers up at the procedure's settings, the user keeps them
    // and takes a dark first: no setting outdates that dark, and the run
    // gives it back valid, so only the reconnection can.
    QTest::newRow("replugged, user's dark at the procedure's settings")
        << true << QStringList{"--exposure", "800", "--gain", "6"} << QString();
}

// The simulated board's lamp module (its memory names the source "Lamp",
// its lines read 1.5 nm high): two runs, with or without the board unplugged
// and plugged back between them. Each measures through the stored
// calibration and corrects it by the same shift, takes its own dark after a
// reconnection, gives the user's settings back, and leaves the lamp's lines
// where they are.
void TstE2eRecalibration::autoCalibrationAfterAReconnection()
{
    QFETCH(bool, replug);
    QFETCH(QStringList, boardOptions);
    QFETCH(QString, userExposure);
    AppUnderTest app(QStringList{"--profile", "lamp-module"} + boardOptions);
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    const auto lampNamed = [&] { return window.ui->sourcesBox->sourceName(0) == QLatin1String("Lamp"); };
    QVERIFY(AppUnderTest::waitFor(lampNamed, TestWaits::endToEndMs));
    if (!userExposure.isEmpty()) {
        window.ui->ETEB->setText(userExposure);
        window.ui->GGEB->setText(QStringLiteral("3"));
        window.on_SPBT_pressed();
    } else {
        QCOMPARE(window.params.integrationTime, 800.0f);
        window.on_BGBT_pressed();
        QVERIFY(AppUnderTest::waitFor([&] { return window.session->darkReference().hasValidDark(); },
                                      TestWaits::endToEndMs));
    }
    app.user().then(ModalResponder::accept()).then(ModalResponder::accept());
    auto *start = window.modAutorecal->findChild<QPushButton *>(QStringLiteral("PB_startCalibration"));
    const QString prefix = QStringLiteral("Auto-calibration successful.\nTotal shift : ");
    const QVector<double> lines = referenceWavelengths();

    for (int run = 1; run <= 2; ++run) {
        if (run == 2 && replug) {
            QVERIFY(app.board().unplug());
            QVERIFY(AppUnderTest::waitFor([&] { return window.deviceState == 0; }, TestWaits::endToEndMs));
            QVERIFY(!app.board().replug().isEmpty());
            QVERIFY2(app.waitConnected(TestWaits::endToEndMs), qPrintable(app.errorString()));
            QVERIFY(AppUnderTest::waitFor(lampNamed, TestWaits::endToEndMs));
        }
        // The board powers up at its own exposure: the user's settings are what the fields show now.
        const QString exposure = window.ui->ETEB->text();
        const QString gain = window.ui->GGEB->text();
        const float exposureMs = window.params.integrationTime;
        const int from = app.board().commandLog().size();
        emit start->pressed();
        QVERIFY2(AppUnderTest::waitFor([&] { return app.user().seen().size() == run; }, 3 * TestWaits::endToEndMs),
                 qPrintable(app.board().commandLog().mid(from).join(' ')));
        const QString text = app.user().seen().last().text;
        QVERIFY2(text.startsWith(prefix) && std::abs(text.mid(prefix.size()).chopped(2).toDouble() + 1.5) <= 0.1,
                 qPrintable(text));
        // The capture taken through the new calibration, read by centroids.
        const Spectrum::SpectrumObject &after = window.modAutorecal->after;
        const QString off = linesOff(lineCentroids(after.processedX, after.processedY, lines), lines, 0.1);
        QVERIFY2(off.isEmpty(), qPrintable(QStringLiteral("run %1: %2").arg(run).arg(off)));
        // Without a valid dark, or after a reconnection, the run took its own: unlit captures.
        if ((run == 1 && !userExposure.isEmpty()) || (run == 2 && replug))
            QVERIFY(app.board().commandLog().mid(from).contains(QStringLiteral("CPI0")));
        QCOMPARE(window.ui->ETEB->text(), exposure);
        QCOMPARE(window.ui->GGEB->text(), gain);
        QCOMPARE(window.params.integrationTime, exposureMs);
        QCOMPARE(window.ui->sourcesBox->checkedSourceId(), -1);
        QVERIFY(start->isEnabled());
    }
    QCOMPARE(app.user().unexpected(), 0);
}

// The result box stays open while the board is unplugged and plugged back:
// once it is closed, a capture goes out and comes back.
void TstE2eRecalibration::replugWhileTheResultIsShown()
{
    AppUnderTest app({"--profile", "lamp-module"});
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    QVERIFY(AppUnderTest::waitFor([&] { return window.ui->sourcesBox->sourceName(0) == QLatin1String("Lamp"); },
                                  TestWaits::endToEndMs));
    bool replugged = false;
    app.user().then([&](QWidget *box) {
        replugged = app.board().unplug() &&
                    AppUnderTest::waitFor([&] { return window.deviceState == 0; }, TestWaits::endToEndMs) &&
                    app.replugAndReconnect();
        ModalResponder::accept()(box);
    });
    emit window.modAutorecal->findChild<QPushButton *>(QStringLiteral("PB_startCalibration"))->pressed();
    QVERIFY(AppUnderTest::waitFor([&] { return app.user().pending() == 0 && !QApplication::activeModalWidget(); },
                                  3 * TestWaits::endToEndMs));
    QVERIFY2(replugged, qPrintable(app.errorString()));
    QVERIFY2(app.user().seen().first().text.startsWith(QStringLiteral("Auto-calibration successful.")),
             qPrintable(app.user().seen().first().text));

    QSignalSpy captured(&window, qOverload<const Spectrum::SpectrumBaseObject &>(&MainWindow::newCapture));
    const int from = app.board().commandLog().size();
    window.on_CSBT_pressed();
    QVERIFY2(AppUnderTest::waitFor([&] { return captured.count() > 0; }, TestWaits::endToEndMs),
             qPrintable(app.board().commandLog().mid(from).join(' ')));
    QCOMPARE(app.user().unexpected(), 0);
}

// The board is unplugged under the dark the run takes, and plugged back:
// the run fails and says so, and hands the user's exposure and gain back, which the
// lost board cannot take but the next connection's handshake sends. Nothing
// claims they were not saved.
void TstE2eRecalibration::runLostWithTheBoardSaysOnlyThat()
{
    AppUnderTest app({"--profile", "lamp-module", "--capture-delay-ms", "2000"});
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    const auto lampNamed = [&] { return window.ui->sourcesBox->sourceName(0) == QLatin1String("Lamp"); };
    QVERIFY(AppUnderTest::waitFor(lampNamed, TestWaits::endToEndMs));
    window.ui->ETEB->setText(QStringLiteral("150"));
    window.ui->GGEB->setText(QStringLiteral("3"));
    window.on_SPBT_pressed();
    app.user().then(ModalResponder::accept()).then(ModalResponder::accept());
    const int from = app.board().commandLog().size();
    emit window.modAutorecal->findChild<QPushButton *>(QStringLiteral("PB_startCalibration"))->pressed();
    QVERIFY2(AppUnderTest::waitFor([&] { return app.board().commandLog().mid(from).contains(QStringLiteral("CPI0")); },
                                   3 * TestWaits::endToEndMs),
             qPrintable(app.board().commandLog().mid(from).join(' ')));
    QVERIFY(app.board().unplug());
    QVERIFY(AppUnderTest::waitFor([&] { return window.deviceState == 0; }, TestWaits::endToEndMs));
    const int replugged = app.board().commandLog().size();
    QVERIFY(!app.board().replug().isEmpty());
    QVERIFY2(app.waitConnected(TestWaits::endToEndMs), qPrintable(app.errorString()));
    QVERIFY(AppUnderTest::waitFor(lampNamed, TestWaits::endToEndMs));
    QVERIFY(AppUnderTest::waitFor([&] { return !app.user().seen().isEmpty() && !QApplication::activeModalWidget(); },
                                  TestWaits::endToEndMs));

    QStringList texts;
    for (const ModalResponder::Seen &seen : app.user().seen())
        texts << seen.text;
    QVERIFY2(texts.size() == 1, qPrintable(texts.join(QLatin1String(" | "))));
    QVERIFY2(texts.first().startsWith(QLatin1String("The auto-calibration was stopped: ")) &&
                 texts.first().endsWith(QLatin1String("\nThe previous calibration stays in force.")),
             qPrintable(texts.first()));
    // The user's settings reached the board plugged back.
    const QStringList after = app.board().commandLog().mid(replugged);
    QVERIFY2(after.contains(SimulatedBoard::logLine(DeviceCommandSet::encodeSINT(150))), qPrintable(after.join(' ')));
    QVERIFY2(after.contains(SimulatedBoard::logLine(DeviceCommandSet::encodeSGDB(3000))), qPrintable(after.join(' ')));
    QCOMPARE(window.ui->ETEB->text(), QStringLiteral("150"));
    QCOMPARE(window.ui->GGEB->text(), QStringLiteral("3"));
    QCOMPARE(app.user().unexpected(), 0);
}

// The run ends on its last lamp capture and puts the user's settings back
// while that capture is being handed out: the board took it at the run's
// exposure and gain, and it is the run's alone: the chart keeps the user's
// last capture, saved with the user's settings.
void TstE2eRecalibration::lastLampCaptureKeepsTheRunsSettings()
{
    AppUnderTest app({"--profile", "lamp-module"});
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    QVERIFY(AppUnderTest::waitFor([&] { return window.ui->sourcesBox->sourceName(0) == QLatin1String("Lamp"); },
                                  TestWaits::endToEndMs));
    window.ui->ETEB->setText(QStringLiteral("120"));
    window.ui->GGEB->setText(QStringLiteral("3"));
    window.on_SPBT_pressed();
    QSignalSpy userCaptures(&window, qOverload<const Spectrum::SpectrumBaseObject &>(&MainWindow::newCapture));
    window.on_CSBT_pressed();
    QVERIFY(AppUnderTest::waitFor([&] { return userCaptures.count() == 1 && !window.captureInFlight; },
                                  TestWaits::endToEndMs));
    app.user().then(ModalResponder::accept());
    emit window.modAutorecal->findChild<QPushButton *>(QStringLiteral("PB_startCalibration"))->pressed();
    QVERIFY(AppUnderTest::waitFor([&] { return !app.user().seen().isEmpty(); }, 3 * TestWaits::endToEndMs));
    QCOMPARE(window.params.integrationTime, 120.0f);

    // What the board was told before the run's last capture.
    const QStringList log = app.board().commandLog();
    const int lastCapture = log.lastIndexOf(QStringLiteral("CPI1"));
    QVERIFY(lastCapture > 0);
    const QStringList beforeCapture = log.mid(0, lastCapture);
    const auto lastOf = [&beforeCapture](const QString &word) {
        for (auto line = beforeCapture.crbegin(); line != beforeCapture.crend(); ++line) {
            if (line->startsWith(word))
                return *line;
        }
        return QString();
    };
    QCOMPARE(lastOf(QStringLiteral("SINT")), SimulatedBoard::logLine(DeviceCommandSet::encodeSINT(800)));
    QCOMPARE(lastOf(QStringLiteral("SGDB")), SimulatedBoard::logLine(DeviceCommandSet::encodeSGDB(6000)));

    const QString header = savedCsvHeader(window, QStringLiteral("Capture"));
    QVERIFY2(header.contains(QStringLiteral("\nExposure (ms),120\n")), qPrintable(header));
    QVERIFY2(header.contains(QStringLiteral("\nGain,3\n")), qPrintable(header));
    QCOMPARE(userCaptures.count(), 1);
    QCOMPARE(app.user().unexpected(), 0);
}

// The lamp module's lines read 14 nm high, beyond the point where each
// line's nearest peak is its neighbour's: the run corrects the whole shift.
// A second run whose lamp lacks a line fails, and the board keeps the
// first run's correction, not the stored calibration it measured through.
void TstE2eRecalibration::failedRunLeavesTheCorrectionInForce()
{
    AppUnderTest app({"--profile", "lamp-module", "--lamp-shift", "14"});
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    QVERIFY(AppUnderTest::waitFor([&] { return window.ui->sourcesBox->sourceName(0) == QLatin1String("Lamp"); },
                                  TestWaits::endToEndMs));
    app.user().then(ModalResponder::accept()).then(ModalResponder::accept());
    auto *start = window.modAutorecal->findChild<QPushButton *>(QStringLiteral("PB_startCalibration"));

    emit start->pressed();
    QVERIFY(AppUnderTest::waitFor([&] { return app.user().seen().size() == 1; }, 3 * TestWaits::endToEndMs));
    QCOMPARE(app.user().seen().first().text, QStringLiteral("Auto-calibration successful.\nTotal shift : -14nm"));
    // 340 nm + 0.5 nm per pixel, its points (100, 390 nm) and (1200, 940 nm)
    // moved by 28 pixels: SPTC 1 2 c0 c1 2 p0 p1 l0 l1.
    const QStringList correction = lastCommand(app.board(), "SPTC");
    QCOMPARE(correction.size(), 10);
    QVERIFY2(std::abs(correction[6].toDouble() - 128.0) <= 0.4 && std::abs(correction[7].toDouble() - 1228.0) <= 0.4,
             qPrintable(correction.join(' ')));
    QVERIFY2(std::abs(correction[3].toDouble() - 326.0) < 0.2, qPrintable(correction.join(' ')));
    const QVector<double> lines = referenceWavelengths();
    const Spectrum::SpectrumObject &after = window.modAutorecal->after;
    const QString off = linesOff(lineCentroids(after.processedX, after.processedY, lines), lines, 0.1);
    QVERIFY2(off.isEmpty(), qPrintable(off));

    QVERIFY(app.board().set(QStringLiteral("lamp_lines"), QStringList(referenceLines.split(',').mid(0, 12)).join(',')));
    const int from = app.board().commandLog().size();
    emit start->pressed();
    QVERIFY(AppUnderTest::waitFor([&] { return app.user().seen().size() == 2; }, 3 * TestWaits::endToEndMs));
    QCOMPARE(app.user().seen().last().text,
             QStringLiteral("Couldn't recalibrate: no lamp line was found within 20 nm of 697 nm. Is the module's "
                            "reference lamp lit?\nThe previous calibration stays in force."));
    // Measured through the stored calibration, then the correction back.
    const QStringList written = app.board().commandLog().mid(from).filter(QRegularExpression("^SP[TC]C"));
    QCOMPARE(written.size(), 2);
    QVERIFY2(written.first().startsWith(QLatin1String("SPTC 1 2 3.400000E+02 ")), qPrintable(written.first()));
    QCOMPARE(lastCommand(app.board(), "SPTC"), correction);
    QCOMPARE(app.user().unexpected(), 0);
}

QTEST_MAIN(TstE2eRecalibration)
#include "tst_e2e_recalibration.moc"
