#include "ModAutorecal.h"

#include "CustomTable.h"
#include "ModalResponder.h"
#include "RecalibrationFixtures.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QtTest>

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

OrlaParams mt9Board()
{
    OrlaParams p;
    p.sensorType = 1;
    p.imageWidth = 1280;
    return p;
}

// Start, dark, "before" lamp and the read-back of a board whose polynomial
// is 340 nm + 0.5 nm per pixel.
void runUntilReadBack(ModAutorecal &module, const QVector<double> &lampLines, const QVector<float> &pixels,
                      const QVector<float> &lambdas)
{
    module.onDevParamsChanged(mt9Board());
    pressStart(module);
    module.onDarkValid(true);
    module.onNewCapture(lamp(lampLines));
    module.onNewPolycalData({340.0f, 0.5f}, pixels, lambdas);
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
} // namespace

// One press of the start button against a main window played by the test:
// the requests in order, the corrected calibration and the messages.
class TstModAutorecal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullRunCorrectsTheShift();
    void validDarkGoesStraightToTheCapture();
    void unusableRunsWriteNothing_data();
    void unusableRunsWriteNothing();
    void abortReturnsToIdle();
    void configuredPermanentWriteAndSortedLines();
};

void TstModAutorecal::fullRunCorrectsTheShift()
{
    ModAutorecal module;
    Requests requests(module);
    ModalResponder user;
    user.then(ModalResponder::accept());

    module.onDevParamsChanged(mt9Board());
    pressStart(module);
    // The dark goes out with no source lit.
    QCOMPARE(requests.names, (QStringList{"params", "source -1", "dark"}));
    QCOMPARE(requests.params.integrationTime, 800.0f);
    QCOMPARE(requests.params.gain, 6.0f);
    // The board's answer to the dark toggling it off changes nothing.
    module.onDarkValid(false);
    QCOMPARE(requests.names.size(), 3);

    module.onDarkValid(true);
    QCOMPARE(requests.names.mid(3), (QStringList{"source 0", "capture"}));
    // Lines read 2 nm too high.
    module.onNewCapture(lamp(shifted(defaultLines, 2.0)));
    QCOMPARE(requests.names.last(), QStringLiteral("read"));

    module.onNewPolycalData({340.0f, 0.5f}, {100.0f, 1200.0f}, {390.0f, 940.0f});
    QCOMPARE(requests.names.mid(6), (QStringList{"temporary", "capture"}));
    QCOMPARE(requests.lambdas, (QVector<float>{390.0f, 940.0f}));
    QVERIFY2(std::abs(requests.pixels[0] - 104.0f) <= 0.4f && std::abs(requests.pixels[1] - 1204.0f) <= 0.4f,
             qPrintable(QStringLiteral("%1 %2").arg(requests.pixels[0]).arg(requests.pixels[1])));
    QVERIFY(std::abs(requests.coeffs[0] - 338.0f) < 0.2f);
    QCOMPARE(module.findChild<QLabel *>(QStringLiteral("LB_shift"))->text(), QStringLiteral("-2"));
    QCOMPARE(table(module)->cellValue(5, 1), 490.5);
    QCOMPARE(table(module)->cellValue(5, 2), 2.0);
    QVERIFY(user.seen().isEmpty());

    module.onNewCapture(lamp(defaultLines));
    QCOMPARE(user.seen().size(), 1);
    QCOMPARE(user.seen().first().text, QStringLiteral("Auto-calibration successful.\nTotal shift : -2nm"));
    QCOMPARE(user.seen().first().title, QStringLiteral("Veltranova"));
    QCOMPARE(requests.names.last(), QStringLiteral("source -1"));
    QCOMPARE(module.stage, 0);
}

void TstModAutorecal::validDarkGoesStraightToTheCapture()
{
    ModAutorecal module;
    Requests requests(module);
    module.onDarkValid(true);
    QVERIFY(requests.names.isEmpty());
    pressStart(module);
    QCOMPARE(requests.names, (QStringList{"params", "source 0", "capture"}));
    QCOMPARE(requests.params.integrationTime, 200.0f); // not an MT9 sensor
    QCOMPARE(module.stage, 2);
    // The button does nothing while a run goes on.
    pressStart(module);
    QCOMPARE(requests.names.size(), 3);
}

void TstModAutorecal::unusableRunsWriteNothing_data()
{
    QTest::addColumn<QVector<double>>("lampLines");
    QTest::addColumn<QVector<float>>("pixels");
    QTest::addColumn<QVector<float>>("lambdas");
    QTest::addColumn<QString>("message");

    QTest::newRow("a reference line without a peak") << shifted(defaultLines.mid(0, 12), 2.0)
                                                     << QVector<float>{100, 1200} << QVector<float>{390, 940}
                                                     << failureText;
    // A moved point would lie off the sensor: the message names it and the bound.
    QTest::newRow("a point beyond the sensor")
        << shifted(defaultLines, 2.0) << QVector<float>{100, 1279} << QVector<float>{390, 979.5f}
        << QStringLiteral("Couldn't recalibrate: calibration point 2 (pixel 1279.0, 979.5 nm) would move to 981.5 nm, "
                          "past the sensor width of 1280 pixels, where the calibration reads 980.0 nm.");
    QTest::newRow("a point before the first pixel")
        << shifted(defaultLines, -2.0) << QVector<float>{2, 1200} << QVector<float>{341, 940}
        << QStringLiteral("Couldn't recalibrate: calibration point 1 (pixel 2.0, 341.0 nm) would move to 339.0 nm, "
                          "below pixel 1, where the calibration reads 340.5 nm and the search starts.");
    // Beyond the limit the points are not the reason, wherever they lie.
    QTest::newRow("a shift beyond the limit")
        << shifted(defaultLines, 25.0) << QVector<float>{100, 1279} << QVector<float>{390, 979.5f} << failureText;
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

    runUntilReadBack(module, lampLines, pixels, lambdas);
    QCOMPARE(user.seen().size(), 1);
    QCOMPARE(user.seen().first().text, message);
    // Nothing after the read-back: no write, no capture, the source left as it was.
    QCOMPARE(requests.names.last(), QStringLiteral("read"));
    QVERIFY(!requests.names.contains(QStringLiteral("temporary")));
    QCOMPARE(module.stage, 0);
}

void TstModAutorecal::abortReturnsToIdle()
{
    ModAutorecal module;
    Requests requests(module);
    module.onDevParamsChanged(mt9Board());
    pressStart(module);
    module.onDarkValid(true);
    module.onNewCapture(lamp(shifted(defaultLines, 2.0)));
    QCOMPARE(module.stage, 3);

    module.abort();
    QCOMPARE(module.stage, 0);
    QVERIFY(module.darkValid);
    // A late read-back no longer leads anywhere; a new press starts over.
    module.onNewPolycalData({340.0f, 0.5f}, {100.0f, 1200.0f}, {390.0f, 940.0f});
    QVERIFY(!requests.names.contains(QStringLiteral("temporary")));
    requests.names.clear();
    pressStart(module);
    QCOMPARE(requests.names, (QStringList{"params", "source 0", "capture"}));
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
        runUntilReadBack(module, {447.0, 538.0, 614.5}, {100.0f, 1200.0f}, {390.0f, 940.0f});
        QCOMPARE(requests.names.mid(0, 5), (QStringList{"params", "source -1", "dark", "source 2", "capture"}));
        QVERIFY(requests.names.contains(QStringLiteral("permanent")));
        QVERIFY(!requests.names.contains(QStringLiteral("temporary")));
        module.onNewCapture(lamp({445.0, 536.0, 612.5}));
        QCOMPARE(user.seen().size(), 1);
        QCOMPARE(user.seen().first().text, QStringLiteral("Auto-calibration successful.\nTotal shift : -2nm"));
    }
    // The settings are shared by every instance: put the defaults back.
    writeConfig(R"({"referenceWavelengths": [397, 416, 429, 445, 465, 488.5, 510, 525, 536, 553.5, 590, 612.5, 697],
                    "isWriteTemporary": 1, "referenceSourceId": 0})");
    ModAutorecal restored;
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/utils/cfg/mod_autorecal.cfg"));
}

QTEST_MAIN(TstModAutorecal)
#include "tst_modautorecal.moc"
