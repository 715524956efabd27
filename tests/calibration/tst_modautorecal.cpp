#include "ModAutorecal.h"

#include "CustomTable.h"
#include "OrlaChart.h"
#include "ModalResponder.h"
#include "RecalibrationFixtures.h"
#include "TestWaits.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTranslator>
#include <QtTest>

#include <algorithm>

namespace
{
const QVector<double> defaultLines{397, 416, 429, 445, 465, 488.5, 510, 525, 536, 553.5, 590, 612.5, 697};

QVector<double> shifted(const QVector<double> &lines, double by)
{
    QVector<double> out;
    for (double l : lines)
        out << l + by;
    return out;
}

Spectrum::SpectrumObject lamp(const QVector<double> &lines)
{
    return captureWithLines(lines, 340.0, 1039.5, 0.5, 1.0);
}

// The module's requests, in the order they went out.
class Requests
{
public:
    explicit Requests(ModAutorecal &module)
    {
        QObject::connect(&module, &ModAutorecal::devParamsChanged, [this](const OrlaParams &p) {
            names << QStringLiteral("params");
            params = p;
        });
        QObject::connect(&module, &ModAutorecal::requestSetSourceId,
                         [this](int id) { names << QStringLiteral("source %1").arg(id); });
        QObject::connect(&module, &ModAutorecal::requestDark, [this] { names << QStringLiteral("dark"); });
        QObject::connect(&module, &ModAutorecal::requestCapture, [this] { names << QStringLiteral("capture"); });
        QObject::connect(&module, &ModAutorecal::requestPolycalData, [this] { names << QStringLiteral("read"); });
        QObject::connect(&module, &ModAutorecal::runStarted, [this] { names << QStringLiteral("started"); });
        QObject::connect(&module, &ModAutorecal::runEnded, [this] { names << QStringLiteral("ended"); });
        const auto keep = [this](const QString &name) {
            return [this, name](const QVector<float> &c, const QVector<float> &p, const QVector<float> &l) {
                names << name;
                coeffs = c;
                pixels = p;
                lambdas = l;
            };
        };
        QObject::connect(&module, &ModAutorecal::newTemporaryPolycalData, keep(QStringLiteral("temporary")));
        QObject::connect(&module, &ModAutorecal::newPolycalData, keep(QStringLiteral("permanent")));
    }
    QStringList names;
    OrlaParams params;
    QVector<float> coeffs, pixels, lambdas;
};

void pressStart(ModAutorecal &module)
{
    emit module.findChild<QPushButton *>(QStringLiteral("PB_startCalibration"))->pressed();
}

CustomTable *table(ModAutorecal &module)
{
    return module.findChild<CustomTable *>(QStringLiteral("calibrationTable"));
}

// The user's own settings differ from the procedure's 800 ms and gain 6.
OrlaParams mt9Board()
{
    OrlaParams p;
    p.sensorType = 1;
    p.imageWidth = 1280;
    p.integrationTime = 120.0f;
    p.gain = 2.0f;
    return p;
}

// Start, the read-back of a board whose polynomial is 340 nm + 0.5 nm per
// pixel, the dark and the "before" lamp.
void runUntilTheLamp(ModAutorecal &module, const QVector<double> &lampLines, const QVector<float> &pixels,
                     const QVector<float> &lambdas)
{
    module.onDevParamsChanged(mt9Board());
    pressStart(module);
    module.onNewPolycalData({340.0f, 0.5f}, pixels, lambdas);
    module.onDarkValid(true);
    module.onNewCapture(lamp(lampLines));
}

// A run answered until it waits in the given stage: the read-back (3) comes
// first, then the dark (1), the lamp (2) and the capture after the write (4).
void runUntilStage(ModAutorecal &module, int stage)
{
    module.onDevParamsChanged(mt9Board());
    pressStart(module);
    if (stage != 3)
        module.onNewPolycalData({340.0f, 0.5f}, {100.0f, 1200.0f}, {390.0f, 940.0f});
    if (stage == 2 || stage == 4)
        module.onDarkValid(true);
    if (stage == 4)
        module.onNewCapture(lamp(shifted(defaultLines, 2.0)));
}

void writeConfig(const QByteArray &json)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/utils/cfg");
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/mod_autorecal.cfg"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(json), qint64(json.size()));
}

const QString failureText = QStringLiteral("An error occured. Couldn't recalibrate.");
// What every run that does not succeed ends its message with.
const QString previousStays = QStringLiteral("\nThe previous calibration stays in force.");
} // namespace

// One press of the start button against a main window played by the test:
// the requests in order, the corrected calibration and the messages.
class TstModAutorecal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullRunCorrectsTheShift();
    void validDarkGoesStraightToTheCapture();
    void captureAfterTheWriteDecidesSuccess_data();
    void captureAfterTheWriteDecidesSuccess();
    void unusableRunsWriteNothing_data();
    void unusableRunsWriteNothing();
    void abortEndsTheRun_data();
    void abortEndsTheRun();
    void lostRequestEndsTheRunThatWaitsForIt_data();
    void lostRequestEndsTheRunThatWaitsForIt();
    void everyWaitIsBounded_data();
    void everyWaitIsBounded();
    void missingReferenceSourceIsSaid();
    void configuredPermanentWriteAndSortedLines();
    void everyLineMovesByTheShift_data();
    void everyLineMovesByTheShift();
    void failedRunKeepsTheEarlierCorrection_data();
    void failedRunKeepsTheEarlierCorrection();
    void linesStayInsideThePlot_data();
    void linesStayInsideThePlot();
    void legendFollowsTheLanguage();
};

void TstModAutorecal::fullRunCorrectsTheShift()
{
    ModAutorecal module;
    Requests requests(module);
    ModalResponder user;
    user.then(ModalResponder::accept());

    module.onDevParamsChanged(mt9Board());
    pressStart(module);
    QCOMPARE(requests.names, (QStringList{"started", "params", "read"}));
    QCOMPARE(requests.params.integrationTime, 800.0f);
    QCOMPARE(requests.params.gain, 6.0f);

    // The stored calibration is put in force (an earlier run's temporary one
    // may be), then the dark goes out with no source lit.
    module.onNewPolycalData({340.0f, 0.5f}, {100.0f, 1200.0f}, {390.0f, 940.0f});
    QCOMPARE(requests.names.mid(3), (QStringList{"temporary", "source -1", "dark"}));
    QCOMPARE(requests.coeffs, (QVector<float>{340.0f, 0.5f}));
    QCOMPARE(requests.pixels, (QVector<float>{100.0f, 1200.0f}));
    // The board's answer to the dark toggling it off changes nothing.
    module.onDarkValid(false);
    QCOMPARE(requests.names.size(), 6);

    module.onDarkValid(true);
    QCOMPARE(requests.names.mid(6), (QStringList{"source 0", "capture"}));
    // Lines read 2 nm too high.
    module.onNewCapture(lamp(shifted(defaultLines, 2.0)));
    QCOMPARE(requests.names.mid(8), (QStringList{"temporary", "source 0", "capture"}));
    QCOMPARE(requests.lambdas, (QVector<float>{390.0f, 940.0f}));
    QVERIFY2(std::abs(requests.pixels[0] - 104.0f) <= 0.4f && std::abs(requests.pixels[1] - 1204.0f) <= 0.4f,
             qPrintable(QStringLiteral("%1 %2").arg(requests.pixels[0]).arg(requests.pixels[1])));
    QVERIFY(std::abs(requests.coeffs[0] - 338.0f) < 0.2f);
    QCOMPARE(module.findChild<QLabel *>(QStringLiteral("LB_shift"))->text(), QStringLiteral("-2"));
    QCOMPARE(table(module)->cellValue(5, 1), 490.5);
    QCOMPARE(table(module)->cellValue(5, 2), 2.0);
    QVERIFY(user.seen().isEmpty());

    module.onNewCapture(lamp(defaultLines));
    // The lamp off, then the user's exposure and gain back, before the box is read.
    QCOMPARE(requests.names.mid(11), (QStringList{"source -1", "params", "ended"}));
    QCOMPARE(requests.params.integrationTime, 120.0f);
    QCOMPARE(requests.params.gain, 2.0f);
    QCOMPARE(module.stage, 0);
    QTRY_COMPARE_WITH_TIMEOUT(user.seen().size(), 1, TestWaits::conditionMs);
    QCOMPARE(user.seen().first().text, QStringLiteral("Auto-calibration successful.\nTotal shift : -2nm"));
    QCOMPARE(user.seen().first().title, QStringLiteral("Veltranova"));
}

void TstModAutorecal::validDarkGoesStraightToTheCapture()
{
    ModAutorecal module;
    Requests requests(module);
    module.onDarkValid(true);
    QVERIFY(requests.names.isEmpty());
    pressStart(module);
    QCOMPARE(requests.names, (QStringList{"started", "params", "read"}));
    QCOMPARE(requests.params.integrationTime, 200.0f); // not an MT9 sensor
    module.onNewPolycalData({340.0f, 0.5f}, {100.0f, 1200.0f}, {390.0f, 940.0f});
    QCOMPARE(requests.names.mid(3), (QStringList{"temporary", "source 0", "capture"}));
    QCOMPARE(module.stage, 2);
    // The button does nothing while a run goes on.
    QVERIFY(!module.findChild<QPushButton *>(QStringLiteral("PB_startCalibration"))->isEnabled());
    pressStart(module);
    QCOMPARE(requests.names.size(), 6);
}

// Success means the capture through the new calibration reads every line
// where it is (within a sample, 0.5 nm here); otherwise the run says so and
// puts the stored calibration, in force before it, back.
void TstModAutorecal::captureAfterTheWriteDecidesSuccess_data()
{
    QTest::addColumn<QVector<double>>("afterLines");
    QTest::addColumn<QString>("message");
    const QString success = QStringLiteral("Auto-calibration successful.\nTotal shift : -2nm");
    const auto stillOff = [](const char *nm) {
        return QStringLiteral("The corrected calibration was written, but the lamp lines still read %1 nm off their "
                              "wavelengths: the auto-calibration did not succeed.")
                   .arg(QLatin1String(nm)) +
               previousStays;
    };
    QTest::newRow("lines in place") << defaultLines << success;
    QTest::newRow("0.2 nm off, within a sample") << shifted(defaultLines, 0.2) << success;
    QTest::newRow("still 1.5 nm high") << shifted(defaultLines, 1.5) << stillOff("1.50");
    // Their mean is 0.12 nm, within a sample.
    QVector<double> oneOff = defaultLines;
    oneOff[6] += 1.5;
    QTest::newRow("one line 1.5 nm off") << oneOff << stillOff("1.50");
    // Each line's nearest peak is its neighbour's, their mean 0.23 nm off.
    QTest::newRow("14 nm high") << shifted(defaultLines, 14) << stillOff("14.00");
    QTest::newRow("no line") << QVector<double>{}
                             << QStringLiteral("The corrected calibration was written, but the capture taken with it "
                                               "shows no line near 397, 416, 429, 445, 465, 488.5, 510, 525, 536, "
                                               "553.5, 590, 612.5, 697 nm: the auto-calibration did not succeed.") +
                                    previousStays;
}

void TstModAutorecal::captureAfterTheWriteDecidesSuccess()
{
    QFETCH(QVector<double>, afterLines);
    QFETCH(QString, message);
    ModAutorecal module;
    Requests requests(module);
    ModalResponder user;
    user.then(ModalResponder::accept());
    runUntilStage(module, 4);
    module.onNewCapture(lamp(afterLines));
    QCOMPARE(module.stage, 0);
    const bool failed = message.endsWith(previousStays);
    QCOMPARE(requests.names.mid(requests.names.size() - (failed ? 4 : 3)),
             (failed ? QStringList{"source -1", "temporary", "params", "ended"}
                     : QStringList{"source -1", "params", "ended"}));
    if (failed)
        QCOMPARE(requests.coeffs, (QVector<float>{340.0f, 0.5f}));
    QTRY_COMPARE_WITH_TIMEOUT(user.seen().size(), 1, TestWaits::conditionMs);
    QCOMPARE(user.seen().first().text, message);
}

void TstModAutorecal::unusableRunsWriteNothing_data()
{
    QTest::addColumn<QVector<double>>("lampLines");
    QTest::addColumn<QVector<float>>("pixels");
    QTest::addColumn<QVector<float>>("lambdas");
    QTest::addColumn<QString>("message");

    QTest::newRow("a reference line without a peak")
        << shifted(defaultLines.mid(0, 12), 2.0) << QVector<float>{100, 1200} << QVector<float>{390, 940}
        << QStringLiteral("Couldn't recalibrate: no lamp line was found within 20 nm of 697 nm. Is the module's "
                          "reference lamp lit?");
    // A module without the reference lamp: a dark spectrum, no line anywhere.
    QTest::newRow("no line at all") << QVector<double>{} << QVector<float>{100, 1200} << QVector<float>{390, 940}
                                    << QStringLiteral("Couldn't recalibrate: no lamp line was found within 20 nm of "
                                                      "397, 416, 429, 445, 465, 488.5, 510, 525, 536, 553.5, 590, "
                                                      "612.5, 697 nm. Is the module's reference lamp lit?");
    // A moved point would lie off the sensor: the message names it and the bound.
    QTest::newRow("a point beyond the sensor")
        << shifted(defaultLines, 2.0) << QVector<float>{100, 1279} << QVector<float>{390, 979.5f}
        << QStringLiteral("Couldn't recalibrate: calibration point 2 (pixel 1279.0, 979.5 nm) would move to 981.5 nm, "
                          "past the sensor width of 1280 pixels, where the calibration reads 980.0 nm.");
    QTest::newRow("a point before the first pixel")
        << shifted(defaultLines, -2.0) << QVector<float>{2, 1200} << QVector<float>{341, 940}
        << QStringLiteral("Couldn't recalibrate: calibration point 1 (pixel 2.0, 341.0 nm) would move to 339.0 nm, "
                          "below pixel 1, where the calibration reads 340.5 nm and the search starts.");
    // Lines 25 nm off lie beyond the 20 nm window of their references; the
    // points are not the reason, wherever they lie.
    QTest::newRow("lines beyond the window")
        << shifted(defaultLines, 25.0) << QVector<float>{100, 1279} << QVector<float>{390, 979.5f}
        << QStringLiteral("Couldn't recalibrate: no lamp line was found within 20 nm of 397, 697 nm. Is the module's "
                          "reference lamp lit?");
    QTest::newRow("no calibration points")
        << shifted(defaultLines, 2.0) << QVector<float>{} << QVector<float>{} << failureText;
    QTest::newRow("a fit without solution")
        << shifted(defaultLines, 2.0) << QVector<float>{100, 200} << QVector<float>{400, 400} << failureText;
}

void TstModAutorecal::unusableRunsWriteNothing()
{
    QFETCH(QVector<double>, lampLines);
    QFETCH(QVector<float>, pixels);
    QFETCH(QVector<float>, lambdas);
    QFETCH(QString, message);
    ModAutorecal module;
    Requests requests(module);
    ModalResponder user;
    user.then(ModalResponder::accept());

    runUntilTheLamp(module, lampLines, pixels, lambdas);
    QTRY_COMPARE_WITH_TIMEOUT(user.seen().size(), 1, TestWaits::conditionMs);
    QCOMPARE(user.seen().first().text, message + previousStays);
    // Nothing after the lamp (or a read-back without points) but the user's
    // settings: no corrected write, no capture, the source left as it was.
    const int last = std::max(requests.names.lastIndexOf(QStringLiteral("capture")),
                              requests.names.lastIndexOf(QStringLiteral("read")));
    QCOMPARE(requests.names.mid(last + 1), (QStringList{"params", "ended"}));
    QVERIFY(requests.names.count(QStringLiteral("temporary")) <= 1);
    QCOMPARE(requests.params.integrationTime, 120.0f);
    QVERIFY(!module.findChild<QLabel *>(QStringLiteral("LB_shift"))->text().contains(QStringLiteral("nan")));
    QCOMPARE(module.stage, 0);
}

// A reconnection or ABORT ends the run in any stage: said once the reset has
// returned, the user's settings back, and the next run takes its own dark.
void TstModAutorecal::abortEndsTheRun_data()
{
    QTest::addColumn<int>("stage");
    QTest::newRow("waiting for the dark") << 1;
    QTest::newRow("waiting for the lamp") << 2;
    QTest::newRow("waiting for the read-back") << 3;
    QTest::newRow("waiting for the after capture") << 4;
}

void TstModAutorecal::abortEndsTheRun()
{
    QFETCH(int, stage);
    ModAutorecal module;
    Requests requests(module);
    ModalResponder user;
    user.then(ModalResponder::accept());
    runUntilStage(module, stage);
    QCOMPARE(module.stage, stage);

    module.abort();
    QCOMPARE(module.stage, 0);
    QCOMPARE(requests.names.mid(requests.names.size() - 2), (QStringList{"params", "ended"}));
    QCOMPARE(requests.params.integrationTime, 120.0f);
    QCOMPARE(requests.params.gain, 2.0f);
    QVERIFY(user.seen().isEmpty());
    QTRY_COMPARE(user.seen().size(), 1);
    QCOMPARE(user.seen().first().text,
             QStringLiteral("The auto-calibration was stopped: the connection to the device was reset."));
    QVERIFY(module.findChild<QPushButton *>(QStringLiteral("PB_startCalibration"))->isEnabled());

    // A late answer no longer leads anywhere; a new press starts over with a dark of its own.
    module.onNewPolycalData({340.0f, 0.5f}, {100.0f, 1200.0f}, {390.0f, 940.0f});
    module.onNewCapture(lamp(defaultLines));
    QCOMPARE(requests.names.count(QStringLiteral("ended")), 1);
    requests.names.clear();
    pressStart(module);
    module.onNewPolycalData({340.0f, 0.5f}, {100.0f, 1200.0f}, {390.0f, 940.0f});
    QCOMPARE(requests.names, (QStringList{"started", "params", "read", "temporary", "source -1", "dark"}));
    // Idle, an abort says nothing.
    ModAutorecal idle;
    idle.abort();
    QTest::qWait(20);
    QCOMPARE(user.seen().size(), 1);
}

// No stage waits for ever: each ends the run after its bound, saying what did not come.
// A request that ended without a capture ends the run when it is the one
// the run waits for (its dark in stage 1, its lamp in 2 and 4), with the
// user's settings back and the reason said; any other leaves it waiting.
void TstModAutorecal::lostRequestEndsTheRunThatWaitsForIt_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<bool>("darkLost"); // else a capture of the run's owner
    QTest::addColumn<bool>("ends");
    QTest::newRow("dark lost while waiting for the dark") << 1 << true << true;
    QTest::newRow("capture lost while waiting for the dark") << 1 << false << false;
    QTest::newRow("lamp lost") << 2 << false << true;
    QTest::newRow("a dark lost while waiting for the lamp") << 2 << true << false;
    QTest::newRow("capture lost while waiting for the read-back") << 3 << false << false;
    QTest::newRow("after capture lost") << 4 << false << true;
}

void TstModAutorecal::lostRequestEndsTheRunThatWaitsForIt()
{
    QFETCH(int, stage);
    QFETCH(bool, darkLost);
    QFETCH(bool, ends);
    ModAutorecal module;
    Requests requests(module);
    ModalResponder user;
    user.then(ModalResponder::accept());
    runUntilStage(module, stage);
    const int asked = requests.names.size();
    if (darkLost)
        module.onDarkLost(QStringLiteral("ABORT"));
    else
        module.onCaptureLost(QStringLiteral("ABORT"));
    QCOMPARE(module.stage, ends ? 0 : stage);
    if (!ends) {
        QCOMPARE(requests.names.size(), asked);
        return;
    }
    QCOMPARE(requests.names.mid(requests.names.size() - 2), (QStringList{"params", "ended"}));
    QCOMPARE(requests.params.integrationTime, 120.0f);
    QTRY_COMPARE(user.seen().size(), 1);
    QVERIFY2(user.seen().first().text.startsWith(QStringLiteral("The auto-calibration was stopped:")) &&
                 user.seen().first().text.contains(QStringLiteral("ABORT")),
             qPrintable(user.seen().first().text));
}

void TstModAutorecal::everyWaitIsBounded_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("said");
    QTest::newRow("read-back") << 3 << "the device's calibration was not read back within 0.05 s.";
    QTest::newRow("dark") << 1 << "no valid dark capture came within 0.05 s.";
    QTest::newRow("lamp") << 2 << "the lamp capture did not come within 0.05 s.";
    QTest::newRow("after") << 4 << "the capture with the new calibration did not come within 0.05 s.";
}

void TstModAutorecal::everyWaitIsBounded()
{
    QFETCH(int, stage);
    QFETCH(QString, said);
    ModAutorecal module;
    module.stageTimeoutMs = 50;
    Requests requests(module);
    ModalResponder user;
    user.then(ModalResponder::accept());
    runUntilStage(module, stage);
    QCOMPARE(module.stage, stage);
    QTRY_COMPARE(user.seen().size(), 1);
    QCOMPARE(user.seen().first().text, QStringLiteral("The auto-calibration was stopped: ") + said + previousStays);
    QCOMPARE(module.stage, 0);
    QCOMPARE(requests.names.last(), QStringLiteral("ended"));
    QCOMPARE(requests.params.integrationTime, 120.0f);
}

// The main window finds no button for the reference source: the run ends
// before a lamp capture goes out unlit.
void TstModAutorecal::missingReferenceSourceIsSaid()
{
    ModAutorecal module;
    Requests requests(module);
    ModalResponder user;
    user.then(ModalResponder::accept());
    QObject::connect(&module, &ModAutorecal::requestSetSourceId, &module, [&module](int id) {
        if (id >= 0)
            module.onReferenceSourceMissing(id);
    });
    module.onDevParamsChanged(mt9Board());
    module.onDarkValid(true);
    pressStart(module);
    module.onNewPolycalData({340.0f, 0.5f}, {100.0f, 1200.0f}, {390.0f, 940.0f});
    QTRY_COMPARE_WITH_TIMEOUT(user.seen().size(), 1, TestWaits::conditionMs);
    QCOMPARE(user.seen().first().text, QStringLiteral("Couldn't recalibrate: the module has no reference source to "
                                                      "light the lamp (source 1 of its table).") +
                                           previousStays);
    QVERIFY(!requests.names.contains(QStringLiteral("capture")));
    QCOMPARE(requests.names.last(), QStringLiteral("ended"));
    QCOMPARE(module.stage, 0);
}

void TstModAutorecal::configuredPermanentWriteAndSortedLines()
{
    writeConfig(R"({"referenceWavelengths": [612.5, 445, 536], "isWriteTemporary": 0, "referenceSourceId": 2})");
    {
        ModAutorecal module;
        QCOMPARE(table(module)->rowCount(), 3);
        QCOMPARE(table(module)->cellValue(0, 0), 445.0);
        QCOMPARE(table(module)->cellValue(2, 0), 612.5);

        Requests requests(module);
        ModalResponder user;
        user.then(ModalResponder::accept());
        runUntilTheLamp(module, {447.0, 538.0, 614.5}, {100.0f, 1200.0f}, {390.0f, 940.0f});
        // Only the stored calibration goes out as the temporary set; the corrected one is written for good.
        QCOMPARE(requests.names.mid(0, 10), (QStringList{"started", "params", "read", "temporary", "source -1", "dark",
                                                          "source 2", "capture", "permanent", "source 2"}));
        QCOMPARE(requests.names.count(QStringLiteral("temporary")), 1);
        module.onNewCapture(lamp({445.0, 536.0, 612.5}));
        QTRY_COMPARE_WITH_TIMEOUT(user.seen().size(), 1, TestWaits::conditionMs);
        QCOMPARE(user.seen().first().text, QStringLiteral("Auto-calibration successful.\nTotal shift : -2nm"));
    }
    // The settings are shared by every instance: put the defaults back.
    writeConfig(R"({"referenceWavelengths": [397, 416, 429, 445, 465, 488.5, 510, 525, 536, 553.5, 590, 612.5, 697],
                    "isWriteTemporary": 1, "referenceSourceId": 0})");
    ModAutorecal restored;
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/utils/cfg/mod_autorecal.cfg"));
}

// Lamp lines 1.5 to 14 nm high: the correction moves every calibration
// point by the whole shift (2 pixels a nm on this board) and the run
// succeeds once the lines read where they are. A lamp whose lines do not
// all move by one shift writes nothing.
void TstModAutorecal::everyLineMovesByTheShift_data()
{
    QTest::addColumn<QVector<double>>("lampLines");
    QTest::addColumn<double>("shift");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("1.5 nm high") << shifted(defaultLines, 1.5) << 1.5 << QString();
    QTest::newRow("6 nm high") << shifted(defaultLines, 6) << 6.0 << QString();
    QTest::newRow("12 nm high") << shifted(defaultLines, 12) << 12.0 << QString();
    QTest::newRow("14 nm high") << shifted(defaultLines, 14) << 14.0 << QString();
    QTest::newRow("6 nm low") << shifted(defaultLines, -6) << -6.0 << QString();
    QVector<double> without536 = shifted(defaultLines, 14);
    without536.removeAt(8);
    QTest::newRow("14 nm high, 536 missing")
        << without536 << 14.0
        << QStringLiteral("Couldn't recalibrate: the lamp lines do not read one shift off. 12 of 13 lines read 14.00 "
                          "nm off their wavelengths; no line lies within 0.5 nm of where that shift puts 536 nm "
                          "(expected at 550.0 nm).");
}

void TstModAutorecal::everyLineMovesByTheShift()
{
    QFETCH(QVector<double>, lampLines);
    QFETCH(double, shift);
    QFETCH(QString, refusal);
    ModAutorecal module;
    Requests requests(module);
    ModalResponder user;
    user.then(ModalResponder::accept());

    runUntilTheLamp(module, lampLines, {100.0f, 1200.0f}, {390.0f, 940.0f});
    if (!refusal.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(user.seen().size(), 1, TestWaits::conditionMs);
        QCOMPARE(user.seen().first().text, refusal + previousStays);
        QCOMPARE(requests.names.mid(requests.names.lastIndexOf(QStringLiteral("capture")) + 1),
                 (QStringList{"params", "ended"}));
        QCOMPARE(module.findChild<QLabel *>(QStringLiteral("LB_shift"))->text(), QStringLiteral("-"));
        return;
    }
    QCOMPARE(requests.names.mid(requests.names.size() - 3), (QStringList{"temporary", "source 0", "capture"}));
    // Each point moves to where the old calibration reads its wavelength plus the shift.
    for (int i = 0; i < 2; ++i) {
        const float expected = float((requests.lambdas[i] + shift - 340.0) / 0.5);
        QVERIFY2(std::abs(requests.pixels[i] - expected) <= 0.4f,
                 qPrintable(QStringLiteral("point %1 at %2, not %3").arg(i).arg(requests.pixels[i]).arg(expected)));
    }
    QVERIFY2(std::abs(requests.coeffs[0] - float(340.0 - shift)) < 0.2f,
             qPrintable(QString::number(requests.coeffs[0])));
    for (int row = 0; row < defaultLines.size(); ++row)
        QCOMPARE(table(module)->cellValue(row, 1), defaultLines.at(row) + shift);

    module.onNewCapture(lamp(defaultLines));
    QTRY_COMPARE_WITH_TIMEOUT(user.seen().size(), 1, TestWaits::conditionMs);
    QCOMPARE(user.seen().first().text,
             QStringLiteral("Auto-calibration successful.\nTotal shift : %1nm").arg(QString::number(-shift, 'g', 6)));
}

// A run that succeeded wrote its correction as the temporary set. A later
// run measures through the stored calibration (written as the temporary set
// too); when it does not succeed, the earlier correction goes back to the
// board, whatever stage it stopped in.
void TstModAutorecal::failedRunKeepsTheEarlierCorrection_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("written"); // this run's writes, the stored one first
    QTest::addColumn<QString>("message");

    QTest::newRow("a line missing")
        << "lamp without 697" << QStringList{"temporary", "temporary"}
        << QStringLiteral("Couldn't recalibrate: no lamp line was found within 20 nm of 697 nm. Is the module's "
                          "reference lamp lit?");
    QTest::newRow("lines off after the write")
        << "after 1.5 nm high" << QStringList{"temporary", "temporary", "temporary"}
        << QStringLiteral("The corrected calibration was written, but the lamp lines still read 1.50 nm off their "
                          "wavelengths: the auto-calibration did not succeed.");
    QTest::newRow("lamp capture never comes")
        << "no lamp" << QStringList{"temporary", "temporary"}
        << QStringLiteral("The auto-calibration was stopped: the lamp capture did not come within 0.05 s.");
    // The stored calibration changed since (a write from the calibration
    // page): the earlier correction is no longer in force, nothing to restore.
    QTest::newRow("stored calibration changed") << "stored changed, lamp without 697" << QStringList{"temporary"}
                                                << QStringLiteral("Couldn't recalibrate: no lamp line was found "
                                                                  "within 20 nm of 697 nm. Is the module's reference "
                                                                  "lamp lit?");
}

void TstModAutorecal::failedRunKeepsTheEarlierCorrection()
{
    QFETCH(QString, how);
    QFETCH(QStringList, written);
    QFETCH(QString, message);
    ModAutorecal module;
    Requests requests(module);
    ModalResponder user;
    user.then(ModalResponder::accept()).then(ModalResponder::accept());

    runUntilStage(module, 4);
    module.onNewCapture(lamp(defaultLines));
    QTRY_COMPARE_WITH_TIMEOUT(user.seen().size(), 1, TestWaits::conditionMs);
    QCOMPARE(user.seen().first().text, QStringLiteral("Auto-calibration successful.\nTotal shift : -2nm"));
    const QVector<float> correction = requests.coeffs;
    QVERIFY(std::abs(correction[0] - 338.0f) < 0.2f);

    requests.names.clear();
    module.stageTimeoutMs = 50;
    pressStart(module);
    const bool storedChanged = how.startsWith(QLatin1String("stored changed"));
    const QVector<float> stored{storedChanged ? 341.0f : 340.0f, 0.5f};
    module.onNewPolycalData(stored, {100.0f, 1200.0f}, {390.0f, 940.0f});
    QCOMPARE(requests.coeffs, stored);
    if (how.endsWith(QLatin1String("lamp without 697"))) {
        module.onNewCapture(lamp(shifted(defaultLines.mid(0, 12), 2.0)));
    } else if (how == QLatin1String("after 1.5 nm high")) {
        module.onNewCapture(lamp(shifted(defaultLines, 2.0)));
        module.onNewCapture(lamp(shifted(defaultLines, 1.5)));
    }
    QTRY_COMPARE_WITH_TIMEOUT(user.seen().size(), 2, TestWaits::conditionMs);
    // The last write is what is in force now: the earlier correction, or the stored calibration.
    QCOMPARE(requests.coeffs, storedChanged ? stored : correction);
    QCOMPARE(requests.names.filter(QRegularExpression(QStringLiteral("temporary|permanent"))), written);
    QCOMPARE(requests.names.mid(requests.names.size() - 2), (QStringList{"params", "ended"}));
    QCOMPARE(user.seen().last().text, message + previousStays);
}

void TstModAutorecal::linesStayInsideThePlot_data()
{
    QTest::addColumn<double>("lampScale");
    QTest::addColumn<double>("afterScale");
    QTest::addColumn<double>("fullScale"); // where the sensor saturates
    QTest::newRow("lamp lines higher than the capture after") << 3.0 << 1.0 << 1e9;
    QTest::newRow("capture after higher than the lamp") << 1.0 << 3.0 << 1e9;
    QTest::newRow("both saturated") << 100.0 << 100.0 << 65535.0;
}

// Both lamp captures are drawn with their lines' tops inside the plot,
// below its top edge, not on it or above it.
void TstModAutorecal::linesStayInsideThePlot()
{
    QFETCH(double, lampScale);
    QFETCH(double, afterScale);
    QFETCH(double, fullScale);
    const auto scaled = [fullScale](Spectrum::SpectrumObject capture, double by) {
        for (double &value : capture.processedY)
            value = std::min(value * by, fullScale);
        return capture;
    };
    ModAutorecal module;
    ModalResponder user;
    user.then(ModalResponder::accept());
    const OrlaChart *chart = module.findChild<OrlaChart *>(QStringLiteral("GV_AUTORECAL"));
    const auto topInside = [chart](const Spectrum::SpectrumObject &capture) {
        const double top = *std::max_element(capture.processedY.cbegin(), capture.processedY.cend());
        const QCPRange shown = chart->yAxis->range();
        QVERIFY2(shown.lower < top && top <= shown.upper - 0.02 * shown.size(),
                 qPrintable(QStringLiteral("top %1 in %2 .. %3").arg(top).arg(shown.lower).arg(shown.upper)));
    };
    runUntilStage(module, 2);
    const Spectrum::SpectrumObject lampBefore = scaled(lamp(shifted(defaultLines, 2.0)), lampScale);
    module.onNewCapture(lampBefore);
    topInside(lampBefore);
    if (QTest::currentTestFailed())
        return;
    const Spectrum::SpectrumObject lampAfter = scaled(lamp(defaultLines), afterScale);
    module.onNewCapture(lampAfter);
    topInside(lampBefore);
    topInside(lampAfter);
}

// The run's two captures are named in the legend in the language switched
// to after they were drawn.
void TstModAutorecal::legendFollowsTheLanguage()
{
    class French : public QTranslator
    {
    public:
        QString translate(const char *context, const char *source, const char *, int) const override
        {
            if (qstrcmp(context, "ModAutorecal") != 0)
                return {};
            return qstrcmp(source, "before") == 0 ? QStringLiteral("avant")
                   : qstrcmp(source, "after") == 0 ? QStringLiteral("après")
                                                   : QString();
        }
        bool isEmpty() const override { return false; }
    } french;
    ModAutorecal module;
    ModalResponder user;
    user.then(ModalResponder::accept());
    runUntilStage(module, 2);
    module.onNewCapture(lamp(shifted(defaultLines, 2.0)));
    module.onNewCapture(lamp(defaultLines));
    const OrlaChart *chart = module.findChild<OrlaChart *>(QStringLiteral("GV_AUTORECAL"));
    // The run's two captures among the chart's graphs.
    const auto legend = [chart] {
        QStringList names;
        for (int i = 0; i < chart->graphCount(); ++i) {
            const QString name = chart->graph(i)->name();
            if (QStringList{"before", "after", "avant", "après"}.contains(name))
                names << name;
        }
        return names;
    };
    QCOMPARE(legend(), (QStringList{"before", "after"}));
    QVERIFY(QCoreApplication::installTranslator(&french));
    QCoreApplication::processEvents();
    QCOMPARE(legend(), (QStringList{"avant", "après"}));
    QVERIFY(QCoreApplication::removeTranslator(&french));
    QCoreApplication::processEvents();
    QCOMPARE(legend(), (QStringList{"before", "after"}));
}

QTEST_MAIN(TstModAutorecal)
#include "tst_modautorecal.moc"
