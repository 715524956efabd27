// The capture cycle of the whole application against the simulated board:
// requests, the samples on the wire, what the chart draws and what the
// window announces.

#include "AppUnderTest.h"
#include "DeviceCommandSet.h"
#include "DisplayPipeline.h"
#include "FileDialogs.h"
#include "FuzzyCompare.h"
#include "Interlock.h"
#include "LegacyIntercom.h"
#include "ModTimelapse.h"
#include "OrlaChart.h"
#include "PyLink.h"
#include "ScriptClientSupport.h"
#include "SourcesBox.h"
#include "SpcFile.h"
#include "SpectralImageView.h"
#include "SpectrumObjects.h"
#include "Switch.h"
#include "TestWaits.h"
#include "TimelapseChart.h"
#include "XlsxReadBack.h"
#include "XlsxSaveBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace
{

QStringList loggedMessages;
QtMessageHandler previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    loggedMessages << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

QVector<double> toDoubles(const QVector<qint64> &samples)
{
    QVector<double> out;
    out.reserve(samples.size());
    for (qint64 s : samples)
        out << double(s);
    return out;
}

// The capture as differential mode shows it.
QVector<double> darkSubtracted(const QVector<qint64> &capture, const QVector<qint64> &dark)
{
    QVector<double> out = toDoubles(capture);
    for (int i = 0; i < out.size(); ++i)
        out[i] -= double(dark[i]);
    return out;
}

QVector<double> meanOf(const QList<QVector<qint64>> &captures)
{
    QVector<double> mean(captures.first().size(), 0.0);
    for (const QVector<qint64> &capture : captures) {
        for (int i = 0; i < mean.size(); ++i)
            mean[i] += double(capture[i]) / captures.size();
    }
    return mean;
}

// The board's wavelength axis: 1400 points from 340 nm in steps of 0.5 nm.
QVector<double> boardAxis(int n)
{
    QVector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = 340.0 + 0.5 * i;
    return x;
}

QVector<double> jsonDoubles(const QJsonArray &values)
{
    QVector<double> out;
    out.reserve(values.size());
    for (const QJsonValue &v : values)
        out << v.toDouble();
    return out;
}

QColor buttonColour(const QPushButton *button)
{
    return button->palette().brush(QPalette::Active, button->backgroundRole()).color();
}

// The save dialogs answered as a user who ticks one graph and names the file.
class TickOneGraph : public FileDialogs
{
public:
    TickOneGraph(const QString &graph, const QString &path) : graph(graph), path(path) {}
    int exec(QDialog &dialog) override
    {
        // Each row's box sits beside the label that names its graph.
        for (QCheckBox *row : static_cast<XlsxSaveBox &>(dialog).rowBoxes())
            row->setChecked(row->parentWidget()->findChild<QLabel *>()->text() == graph);
        return QDialog::Accepted;
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, QString *selected) override
    {
        *selected = QStringLiteral("Spectroscopic file format (*.spc)");
        return path;
    }
    QString graph;
    QString path;
};

// The key is the last line of the warning.
QString keyOf(const QString &label)
{
    return label.split(QLatin1Char('\n'), Qt::SkipEmptyParts).last();
}

} // namespace

class TestE2eCapture : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppUnderTest> app;
    QStringList events; // the window's capture signals, in order
    QVector<double> emittedX;
    QVector<double> emittedY;
    QVector<double> emittedObjectY;
    QList<QVector<double>> emittedYs; // every newCapture's y, in order
    QVector<double> referenceY;       // the last newReference's y
    quint16 intercomPort = 0;

    MainWindow &window() { return app->window(); }
    SimulatedBoard &board() { return app->board(); }

    template <typename T = QWidget> T *child(const char *name)
    {
        T *found = window().findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning() << "no object" << name;
        return found;
    }

    OrlaChart *chart() { return child<OrlaChart>("GV"); }

    const Spectrum::SpectrumBaseObject *captureObject()
    {
        return chart()->spectrumObjects.findSpectrumByName(QStringLiteral("Capture"));
    }

    QVector<double> drawnY()
    {
        const Spectrum::SpectrumBaseObject *capture = captureObject();
        return capture ? capture->sourceY : QVector<double>();
    }

    QVector<double> drawnX()
    {
        const Spectrum::SpectrumBaseObject *capture = captureObject();
        return capture ? capture->sourceX : QVector<double>();
    }

    // Nothing owed, nor any switch still waiting for its turn on the link.
    bool idle()
    {
        return window().capturesRemaining <= 0 && !window().captureInFlight && window().deviceState == 1 &&
               window().session->turnsWaiting() == 0;
    }

    bool waitIdle(int timeoutMs = 10000)
    {
        return AppUnderTest::waitFor([this] { return idle(); }, timeoutMs);
    }

    bool waitEvents(const QString &event, int count, int timeoutMs = 10000)
    {
        return AppUnderTest::waitFor([&] { return events.count(event) >= count; }, timeoutMs);
    }

    // Lets the fast timer run (so that nothing further happens is seen).
    static void settle(int ms)
    {
        AppUnderTest::waitFor([] { return false; }, ms);
    }

    int countOnWire(const QString &line) { return board().commandLog().count(line); }

    int capturesOnWire()
    {
        int n = 0;
        for (const QString &line : board().commandLog())
            n += line.startsWith(QLatin1String("CPI")) ? 1 : 0;
        return n;
    }

    // Commands sent since the log held `from` lines.
    QStringList wireSince(int from) { return board().commandLog().mid(from); }

    void click(const char *button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }

    // DARK at no light, REFERENCE at full light; the samples each carried.
    bool takeDark(QVector<qint64> *dark) { return take("BGBT", "0", QStringLiteral("dark valid"), dark); }
    bool takeReference(QVector<qint64> *reference)
    {
        return take("REFBT", "1", QStringLiteral("reference object"), reference);
    }

    bool take(const char *button, const char *exposureScale, const QString &latched, QVector<qint64> *samples)
    {
        const int before = events.count(latched);
        if (!board().set(QStringLiteral("exposure_scale"), QLatin1String(exposureScale)))
            return false;
        *samples = board().nextSpectrum();
        click(button);
        return waitEvents(latched, before + 1) && waitIdle();
    }

    // Both buttons green, and the chart's %T of a capture at half the
    // reference's light is (sample - dark) / (reference - dark), 0 where the
    // reference holds nothing.
    void verifyTransmittanceOfHalfLight(const QVector<qint64> &dark, const QVector<qint64> &reference)
    {
        QCOMPARE(buttonColour(child<QPushButton>("BGBT")), QColor(76, 187, 23));
        QCOMPARE(buttonColour(child<QPushButton>("REFBT")), QColor(76, 187, 23));
        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("0.5")));
        const QVector<qint64> sample = board().nextSpectrum();
        child<QRadioButton>("YTRACB")->click();
        const int before = events.count(QStringLiteral("capture object"));
        click("CSBT");
        QVERIFY(waitEvents(QStringLiteral("capture object"), before + 1));
        QVector<double> expected(sample.size());
        for (int i = 0; i < expected.size(); ++i) {
            const double r = double(reference[i] - dark[i]);
            expected[i] = r > 0 ? 100.0 * double(sample[i] - dark[i]) / r : 0.0;
        }
        FUZZY_COMPARE_ARRAYS(captureObject()->displayY, expected);
        child<QRadioButton>("YRAWCB")->click();
    }

    void switchDarkAndReferenceOff()
    {
        if (window().session->darkReference().differentialMode())
            click("BGBT");
        if (window().session->darkReference().referenceMode())
            click("REFBT");
    }

    void selectSource(int id)
    {
        if (id >= 0)
            child<SourcesBox>("sourcesBox")->setSources({{0, QStringLiteral("UV1")}, {1, QStringLiteral("UV2")}});
        child<SourcesBox>("sourcesBox")->setSourceChecked(id);
    }

    void setSwitch(const char *name, bool on)
    {
        auto *control = child<Switch>(name);
        if (control->isChecked() != on)
            control->setChecked(on);
    }

private Q_SLOTS:
    void initTestCase()
    {
        previousHandler = qInstallMessageHandler(recordMessage);
        intercomPort = ScriptClientSupport::freePort();
        QVERIFY(intercomPort != 0);
        // Read once, when the window creates the script link.
        qputenv(PyLink::portVariable, QByteArray::number(intercomPort));
        app = std::make_unique<AppUnderTest>();
        QVERIFY2(app->start(), qPrintable(app->errorString()));
        // The first connection takes a capture of its own.
        QVERIFY(waitIdle());

        using VectorSignal = void (MainWindow::*)(QVector<double>, QVector<double>);
        using ObjectSignal = void (MainWindow::*)(const Spectrum::SpectrumBaseObject &);
        connect(&window(), VectorSignal(&MainWindow::newCapture), this, [this](QVector<double> x, QVector<double> y) {
            events << QStringLiteral("capture xy");
            emittedX = x;
            emittedY = y;
            emittedYs << y;
        });
        connect(&window(), ObjectSignal(&MainWindow::newCapture), this,
                [this](const Spectrum::SpectrumBaseObject &spectrum) {
                    events << QStringLiteral("capture object");
                    emittedObjectY = spectrum.processedY;
                });
        connect(&window(), VectorSignal(&MainWindow::newReference), this,
                [this](QVector<double>, QVector<double> y) {
                    events << QStringLiteral("reference xy");
                    referenceY = y;
                });
        connect(&window(), ObjectSignal(&MainWindow::newReference), this,
                [this](const Spectrum::SpectrumBaseObject &) { events << QStringLiteral("reference object"); });
        connect(&window(), &MainWindow::darkValid, this,
                [this](bool valid) { events << (valid ? QStringLiteral("dark valid") : QStringLiteral("dark off")); });
        connect(&window(), &MainWindow::referenceValid, this, [this](bool valid) {
            events << (valid ? QStringLiteral("reference valid") : QStringLiteral("reference off"));
        });
    }

    void init()
    {
        QVERIFY(board().fault(QStringLiteral("crlf"), QStringLiteral("off")));
        QVERIFY(board().fault(QStringLiteral("flat"), QStringLiteral("0")));
        QVERIFY(board().fault(QStringLiteral("mute"), QStringLiteral("none")));
        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("1")));
        QVERIFY(board().set(QStringLiteral("capture_delay_ms"), QStringLiteral("0")));
        setSwitch("LFCB", false);
        setSwitch("CCCB", false);
        selectSource(-1);
        QVERIFY(waitIdle());
        events.clear();
        emittedYs.clear();
        loggedMessages.clear();
    }

    void cleanup()
    {
        QStringList seen;
        for (const auto &window : app->user().seen())
            seen << window.className + QLatin1String(": ") + window.title + QLatin1String(": ") + window.text;
        QVERIFY2(app->user().unexpected() == 0, qPrintable(seen.join(QLatin1Char('\n'))));
    }

    void captureIsDecodedAndDrawnOnTheBoardAxis_data()
    {
        QTest::addColumn<QString>("separators");
        QTest::newRow("clean block") << QStringLiteral("off");
        QTest::newRow("separator opens the block") << QStringLiteral("0");
        QTest::newRow("separators inside and last") << QStringLiteral("1,700,1399");
    }

    void captureIsDecodedAndDrawnOnTheBoardAxis()
    {
        QFETCH(QString, separators);
        QVERIFY(board().fault(QStringLiteral("crlf"), separators));
        const QVector<qint64> expected = board().nextSpectrum();
        QCOMPARE(expected.size(), 1400);
        const int before = board().commandLog().size();

        click("CSBT");
        QVERIFY(waitEvents(QStringLiteral("capture object"), 1));

        FUZZY_COMPARE_ARRAYS(drawnY(), toDoubles(expected));
        FUZZY_COMPARE_ARRAYS(drawnX(), boardAxis(1400));
        QCOMPARE(events, QStringList({QStringLiteral("capture xy"), QStringLiteral("capture object")}));
        QCOMPARE(emittedY, toDoubles(expected));
        QCOMPARE(emittedObjectY, emittedY);
        QCOMPARE(emittedX, drawnX());
        QCOMPARE(wireSince(before), QStringList{QStringLiteral("CPI0")});
        QVERIFY(waitIdle());
    }

    void liveFeedEmitsEveryCaptureOnce()
    {
        const int before = board().commandLog().size();
        setSwitch("LFCB", true);
        QVERIFY(waitEvents(QStringLiteral("capture object"), 3));
        setSwitch("LFCB", false);
        QVERIFY(waitIdle());
        settle(100);

        const QStringList wire = wireSince(before);
        QCOMPARE(wire.first(), QStringLiteral("SSM0"));
        QCOMPARE(wire.last(), QStringLiteral("SSM1"));
        QCOMPARE(events.count(QStringLiteral("capture xy")), wire.count(QStringLiteral("CPI0")));
        QCOMPARE(events.count(QStringLiteral("capture object")), wire.count(QStringLiteral("CPI0")));
    }

    void cyclicSeriesShowsTheRunningMean()
    {
        selectSource(0);
        setSwitch("CCCB", true);
        child<QLineEdit>("NCEB")->setText(QStringLiteral("4"));
        child<QLineEdit>("DCEB")->setText(QStringLiteral("600"));
        const int before = board().commandLog().size();

        QList<QVector<qint64>> captures;
        for (int k = 1; k <= 4; ++k) {
            // Each capture of the series brings other samples.
            QVERIFY(board().set(QStringLiteral("exposure_scale"), QString::number(0.5 * k)));
            captures << board().nextSpectrum();
            if (k == 1) {
                click("CSBT");
                QCOMPARE(child<QPushButton>("CSBT")->text(), QStringLiteral("STOP"));
            }
            QVERIFY(
                AppUnderTest::waitFor([&] { return window().capturesRemaining == 4 - k && !window().captureInFlight; },
                                      TestWaits::endToEndMs));
            FUZZY_COMPARE_ARRAYS(drawnY(), meanOf(captures));
            QCOMPARE(events.count(QStringLiteral("capture xy")), k == 4 ? 1 : 0);
        }
        QCOMPARE(events, QStringList({QStringLiteral("capture xy"), QStringLiteral("capture object")}));
        FUZZY_COMPARE_ARRAYS(emittedY, meanOf(captures));
        QCOMPARE(child<QPushButton>("CSBT")->text(), QStringLiteral("CAPTURE"));
        QCOMPARE(window().statusBar()->currentMessage(), QStringLiteral("capture done"));
        QCOMPARE(wireSince(before), QStringList({QStringLiteral("SSM0"), QStringLiteral("CPI1"), QStringLiteral("CPI1"),
                                                 QStringLiteral("CPI1"), QStringLiteral("CPI1"), QStringLiteral("SSM1"),
                                                 QStringLiteral("RIO0")}));
    }

    void cyclicSeriesWithABadCountIsRefused_data()
    {
        QTest::addColumn<QString>("cycles");
        QTest::newRow("no capture") << "0";
        QTest::newRow("empty") << "";
        QTest::newRow("not a number") << "abc";
        QTest::newRow("above the range") << "100001";
    }

    // Refused before anything is sent, with the field and its range; the
    // button stays CAPTURE.
    void cyclicSeriesWithABadCountIsRefused()
    {
        QFETCH(QString, cycles);
        setSwitch("CCCB", true);
        child<QLineEdit>("NCEB")->setText(cycles);
        child<QLineEdit>("DCEB")->setText(QStringLiteral("100"));
        ModalResponder &user = app->user();
        const int seenBefore = user.seen().size();
        user.then(ModalResponder::accept());
        const int before = board().commandLog().size();

        click("CSBT");
        settle(300);

        QCOMPARE(user.seen().size(), seenBefore + 1);
        QCOMPARE(user.seen().at(seenBefore).text,
                 QStringLiteral("Number of cycles \"%1\" must be a whole number from 1 to 100000: nothing was sent")
                     .arg(cycles));
        QCOMPARE(child<QPushButton>("CSBT")->text(), QStringLiteral("CAPTURE"));
        QCOMPARE(wireSince(before), QStringList());
        QCOMPARE(window().capturesRemaining, 0);
        child<QLineEdit>("NCEB")->setText(QStringLiteral("10"));
    }

    // The edits hold what the user typed; the board works with what it took.
    // Labels and file headers state the latter.
    void typedExposureIsNotRecordedUntilSaved()
    {
        const QString boardExposure = QString::number(double(window().params.integrationTime), 'g', 6);
        const QString boardGain = QString::number(double(window().params.gain), 'g', 6);
        auto *exposure = child<QLineEdit>("ETEB");
        auto *gain = child<QLineEdit>("GGEB");
        const QString typedExposure = QString::number(window().params.integrationTime + 100);
        exposure->setText(typedExposure);
        gain->setText(QStringLiteral("7"));
        QTest::keyClick(exposure, Qt::Key_Return);
        const int before = board().commandLog().size();
        click("CSBT");
        QVERIFY(waitEvents(QStringLiteral("capture object"), 1));
        QCOMPARE(wireSince(before), QStringList{QStringLiteral("CPI0")});

        // Typed and Returned, captured with: the labels still show the board's.
        QCOMPARE(child<QLabel>("LB_EXPO")->text(), boardExposure);
        QCOMPARE(child<QLabel>("LB_GAIN")->text(), boardGain);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("capture.csv"));
        window().namesToSave = QStringList{QStringLiteral("Capture")};
        QVERIFY(window().saveCSV(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString header = QString::fromUtf8(file.readAll());
        QVERIFY2(header.contains(QStringLiteral("\nExposure (ms),") + boardExposure + QLatin1Char('\n')),
                 qPrintable(header.left(600)));
        QVERIFY2(header.contains(QStringLiteral("\nGain,") + boardGain + QLatin1Char('\n')), qPrintable(header.left(600)));
        exposure->setText(boardExposure);
        gain->setText(boardGain);
    }

    // A capture keeps the exposure it was taken with: one saved to the board
    // afterwards, without capturing, is not the capture's.
    void fileStatesTheExposureTheCaptureWasTakenWith()
    {
        auto *exposure = child<QLineEdit>("ETEB");
        const QString exposureText = exposure->text();
        const float takenWith = window().params.integrationTime;
        click("CSBT");
        QVERIFY(waitEvents(QStringLiteral("capture object"), 1));
        QVERIFY(waitIdle());
        const int before = board().commandLog().size();
        exposure->setText(QString::number(double(takenWith) + 50));
        click("SPBT");
        QVERIFY(board().waitForLogSize(before + 2));
        QCOMPARE(window().params.integrationTime, takenWith + 50);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("capture.csv"));
        window().namesToSave = QStringList{QStringLiteral("Capture")};
        QVERIFY(window().saveCSV(path));
        exposure->setText(exposureText);
        click("SPBT");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString header = QString::fromUtf8(file.readAll()).left(600);
        QVERIFY2(header.contains(QStringLiteral("\nExposure (ms),%1\n").arg(double(takenWith), 0, 'g', 6)),
                 qPrintable(header));
    }

    void stopEndsTheSeriesAndSwitchesTheSourceOff_data()
    {
        QTest::addColumn<bool>("captureInFlight");
        QTest::addColumn<QString>("separatorSamples");
        QTest::addColumn<bool>("inFlightAllEqual");
        QTest::newRow("between captures") << false << QString() << false;
        QTest::newRow("capture in flight") << true << QString() << false;
        // A separator 20 samples before the end leaves a short tail piece,
        // which the queue files as UNKNOWN rather than sample data.
        QTest::newRow("capture in flight, short tail") << true << QStringLiteral("1380") << false;
        // The capture in flight is rejected (all samples equal): none is
        // taken again, and the series still ends with the source off.
        QTest::newRow("capture in flight, all equal") << true << QString() << true;
    }

    void stopEndsTheSeriesAndSwitchesTheSourceOff()
    {
        QFETCH(bool, captureInFlight);
        QFETCH(QString, separatorSamples);
        QFETCH(bool, inFlightAllEqual);
        if (!separatorSamples.isEmpty())
            QVERIFY(board().fault(QStringLiteral("crlf"), separatorSamples));
        selectSource(0);
        setSwitch("CCCB", true);
        child<QLineEdit>("NCEB")->setText(QStringLiteral("4"));
        child<QLineEdit>("DCEB")->setText(captureInFlight ? QStringLiteral("500") : QStringLiteral("800"));
        // In flight: the board answers each capture 800 ms late.
        if (captureInFlight)
            QVERIFY(board().set(QStringLiteral("capture_delay_ms"), QStringLiteral("800")));
        const int before = board().commandLog().size();

        QList<QVector<qint64>> captures{board().nextSpectrum()};
        click("CSBT");
        QVERIFY(AppUnderTest::waitFor([&] { return window().capturesRemaining == 3 && !window().captureInFlight; },
                                      TestWaits::endToEndMs));
        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("3")));
        if (inFlightAllEqual) {
            QVERIFY(board().fault(QStringLiteral("flat"), QStringLiteral("1")));
            QVERIFY(AppUnderTest::waitFor([&] { return window().captureInFlight; }, TestWaits::endToEndMs));
        } else if (captureInFlight) {
            captures << board().nextSpectrum();
            QVERIFY(AppUnderTest::waitFor([&] { return window().captureInFlight; }, TestWaits::endToEndMs));
        }

        click("CSBT");
        QCOMPARE(child<QPushButton>("CSBT")->text(), QStringLiteral("CAPTURE"));
        QVERIFY(waitIdle());
        settle(1200);

        // The capture in flight still completes and joins the mean.
        FUZZY_COMPARE_ARRAYS(drawnY(), meanOf(captures));
        QCOMPARE(events.count(QStringLiteral("capture xy")), captureInFlight && !inFlightAllEqual ? 1 : 0);
        QStringList expectedWire{QStringLiteral("SSM0"), QStringLiteral("CPI1")};
        if (captureInFlight)
            expectedWire << QStringLiteral("CPI1");
        expectedWire << QStringLiteral("SSM1") << QStringLiteral("RIO0");
        QCOMPARE(wireSince(before), expectedWire);
        // The status bar and a file saved now say how many captures the mean holds.
        const int held = int(captures.size());
        QCOMPARE(window().statusBar()->currentMessage(),
                 QStringLiteral("cyclic series stopped after %1 of 4 captures").arg(held));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("stopped.csv"));
        window().namesToSave = QStringList{QStringLiteral("Capture")};
        QVERIFY(window().saveCSV(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString saved = QString::fromUtf8(file.readAll());
        const QString mode = QStringLiteral("\nCapture mode,cyclic 4 shots %1ms rest, stopped after %2 shots\n")
                                 .arg(child<QLineEdit>("DCEB")->text())
                                 .arg(held);
        QVERIFY2(saved.contains(mode), qPrintable(saved.left(600)));
        const QString workbook = folder.filePath(QStringLiteral("stopped.xlsx"));
        QVERIFY(window().saveXLSX(workbook));
        READ_XLSX_OR_SKIP(book, workbook);
        QCOMPARE(sheetRows(book, QStringLiteral("settings"))[6].toArray(),
                 (QJsonArray{"Number of cycles", 4, QStringLiteral("stopped after %1 shots").arg(held)}));
        if (!separatorSamples.isEmpty())
            QVERIFY(board().fault(QStringLiteral("crlf"), QStringLiteral("off")));
        if (inFlightAllEqual) {
            // An accepted capture resets the retry count for the tests that follow.
            setSwitch("CCCB", false);
            QVERIFY(board().set(QStringLiteral("capture_delay_ms"), QStringLiteral("0")));
            click("CSBT");
            QVERIFY(waitEvents(QStringLiteral("capture object"), 1));
            QVERIFY(waitIdle());
        }
    }

    void allEqualCaptureIsTakenAgainTwice()
    {
        QVERIFY(board().fault(QStringLiteral("flat"), QStringLiteral("3")));
        const int before = capturesOnWire();

        click("CSBT");
        QVERIFY(waitEvents(QStringLiteral("capture object"), 1));

        // Taken again without a line on the terminal: a flat capture is no fault.
        QCOMPARE(loggedMessages.count(QStringLiteral("Capture failed. Retrying.")), 0);
        QCOMPARE(capturesOnWire() - before, 3);
        // The third flat capture is accepted as it is: the board's dark level.
        FUZZY_COMPARE_ARRAYS(drawnY(), QVector<double>(1400, 500.0));
        QCOMPARE(events.count(QStringLiteral("capture xy")), 1);
    }

    void darkIsSubtractedInDifferentialMode()
    {
        const QVector<qint64> dark = board().nextSpectrum();
        click("BGBT");
        QVERIFY(waitEvents(QStringLiteral("dark valid"), 1));
        QVERIFY(waitIdle());
        // Taken in differential mode, the dark is drawn as zeros and not announced.
        FUZZY_COMPARE_ARRAYS(drawnY(), QVector<double>(1400, 0.0));
        QCOMPARE(events, QStringList({QStringLiteral("dark off"), QStringLiteral("dark valid")}));
        QCOMPARE(buttonColour(child<QPushButton>("BGBT")), QColor(76, 187, 23));
        QVERIFY(window().session->darkReference().differentialMode() && window().session->darkReference().hasValidDark());

        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("2")));
        const QVector<qint64> lit = board().nextSpectrum();
        click("CSBT");
        QVERIFY(waitEvents(QStringLiteral("capture object"), 1));
        const QVector<double> subtracted = darkSubtracted(lit, dark);
        FUZZY_COMPARE_ARRAYS(drawnY(), subtracted);
        FUZZY_COMPARE_ARRAYS(emittedY, subtracted);

        // A new exposure outdates the dark once it reaches the board: red,
        // and no longer subtracted. Typed only, it changes nothing.
        auto *exposure = child<QLineEdit>("ETEB");
        const QString exposureText = exposure->text();
        exposure->setText(exposureText + QLatin1Char('0'));
        QCOMPARE(buttonColour(child<QPushButton>("BGBT")), QColor(76, 187, 23));
        QVERIFY(window().session->darkReference().hasValidDark());
        click("SPBT");
        QCOMPARE(buttonColour(child<QPushButton>("BGBT")), QColor(184, 15, 10));
        QVERIFY(!window().session->darkReference().hasValidDark());
        const QVector<qint64> longer = board().nextSpectrum();
        click("CSBT");
        QVERIFY(waitEvents(QStringLiteral("capture object"), 2));
        FUZZY_COMPARE_ARRAYS(drawnY(), toDoubles(longer));
        exposure->setText(exposureText);
        click("SPBT");

        click("BGBT");
        QVERIFY(!window().session->darkReference().differentialMode());
        QCOMPARE(buttonColour(child<QPushButton>("BGBT")), QColor(53, 53, 53));
        QCOMPARE(events.last(), QStringLiteral("dark off"));
    }

    void sampleEqualToTheReferenceIsHundredPercentTransmittance()
    {
        click("REFBT");
        QVERIFY(waitEvents(QStringLiteral("reference object"), 1));
        QVERIFY(waitIdle());
        QCOMPARE(events, QStringList({QStringLiteral("reference off"), QStringLiteral("reference valid"),
                                      QStringLiteral("reference xy"), QStringLiteral("reference object")}));
        QVERIFY(chart()->hasGlobalReference());
        QCOMPARE(buttonColour(child<QPushButton>("REFBT")), QColor(76, 187, 23));
        QVERIFY(child<QRadioButton>("YTRACB")->isEnabled());

        // The unit buttons drive the chart.
        child<QRadioButton>("YTRACB")->click();
        QCOMPARE(chart()->yMode, 2);
        click("CSBT");
        QVERIFY(waitEvents(QStringLiteral("capture object"), 1));
        FUZZY_COMPARE_ARRAYS(captureObject()->displayY, QVector<double>(1400, 100.0));
        child<QRadioButton>("YRAWCB")->click();
        QCOMPARE(chart()->yMode, 0);

        click("REFBT");
        QVERIFY(!window().session->darkReference().referenceMode());
        QCOMPARE(buttonColour(child<QPushButton>("REFBT")), QColor(53, 53, 53));
        QVERIFY(child<QRadioButton>("YRAWCB")->isChecked());
        QVERIFY(!child<QRadioButton>("YTRACB")->isEnabled());
    }

    // ABORT reconnects: the dark and reference shown green stay what every
    // capture applies.
    void abortKeepsTheDarkAndTheReferenceInForce_data()
    {
        QTest::addColumn<bool>("duringSeries");
        QTest::newRow("idle") << false;
        QTest::newRow("during a cyclic series") << true;
    }

    void abortKeepsTheDarkAndTheReferenceInForce()
    {
        QFETCH(bool, duringSeries);
        QVector<qint64> dark;
        QVector<qint64> reference;
        QVERIFY(takeDark(&dark));
        QVERIFY(takeReference(&reference));

        if (duringSeries) {
            setSwitch("CCCB", true);
            child<QLineEdit>("NCEB")->setText(QStringLiteral("10"));
            child<QLineEdit>("DCEB")->setText(QStringLiteral("200"));
            click("CSBT");
            QVERIFY(AppUnderTest::waitFor([this] { return window().capturesRemaining <= 8; }, TestWaits::endToEndMs));
        }
        click("ABBT");
        QVERIFY(AppUnderTest::waitFor([this] { return app->isConnected() && !window().session->connecting(); },
                                      AppUnderTest::connectTimeoutMs));
        QVERIFY(waitIdle());
        verifyTransmittanceOfHalfLight(dark, reference);
        switchDarkAndReferenceOff();
    }

    // A reference holds only with the dark it was taken against.
    void referenceTakenBeforeTheDarkIsOutdatedByIt()
    {
        QVector<qint64> rawReference;
        QVERIFY(takeReference(&rawReference));
        QVector<qint64> dark;
        QVERIFY(takeDark(&dark));

        // Outdated, and %T refused until a reference is taken with this dark.
        QCOMPARE(buttonColour(child<QPushButton>("REFBT")), QColor(184, 15, 10));
        QVERIFY(!window().session->darkReference().hasValidReference());
        QVERIFY(child<QRadioButton>("YRAWCB")->isChecked());
        QVERIFY(!child<QRadioButton>("YTRACB")->isEnabled());

        click("REFBT"); // the outdated reference off
        QVector<qint64> reference;
        QVERIFY(takeReference(&reference));
        verifyTransmittanceOfHalfLight(dark, reference);
        switchDarkAndReferenceOff();
    }

    void abortDropsTheBytesOfTheAbortedCapture()
    {
        QVERIFY(board().fault(QStringLiteral("mute"), QStringLiteral("CPI")));
        click("CSBT");
        QVERIFY(board().waitForCommand(QStringLiteral("CPI0")));
        // Part of a capture, cut at a separator, then nothing more.
        QVERIFY(board().sendBytes(QByteArray::fromHex("1020304050600d0a")));
        QVERIFY(AppUnderTest::waitFor([this] { return window().captureAssembler.gatheredSize() == 6; },
                                      TestWaits::endToEndMs));

        click("ABBT");
        QVERIFY(!window().captureInFlight);
        QCOMPARE(window().captureAssembler.gatheredSize(), 0);
        QVERIFY(board().fault(QStringLiteral("mute"), QStringLiteral("none")));
        // ABORT reconnects.
        QVERIFY2(app->waitConnected(), qPrintable(app->errorString()));
        QVERIFY(waitIdle());
        events.clear();

        const QVector<qint64> expected = board().nextSpectrum();
        click("CSBT");
        QVERIFY(waitEvents(QStringLiteral("capture object"), 1));
        FUZZY_COMPARE_ARRAYS(drawnY(), toDoubles(expected));
    }

    void sensorImageRowsStayOutOfTheCapture()
    {
        // Row 0 carries the separator at column 100: a short UNKNOWN piece
        // and a long RAW_DATA piece.
        QVERIFY(board().fault(QStringLiteral("crlf"), QStringLiteral("100")));
        MainWindow &w = window();
        const int width = int(w.params.imageWidth);
        const int lines = int(w.params.binnedLines);
        // Started as CAPTURE BLOCK starts it.
        QCOMPARE(w.session->startSensorImage(lines, true), DeviceSession::ImageStart::Started);

        QVERIFY(AppUnderTest::waitFor([&] { return !w.imageMode; }, TestWaits::endToEndMs));
        QCOMPARE(w.deviceState, 1);
        QCOMPARE(w.capturesRemaining, 0);
        QCOMPARE(w.imageLine, lines);
        const QByteArray firstRow = w.rawImage.left(width);
        QCOMPARE(firstRow.mid(100, 2), QByteArray("\r\n"));
        QVERIFY(!firstRow.left(100).contains('\0') && !firstRow.mid(102).contains('\0'));
        QVERIFY(!w.rawImage.mid((lines - 1) * width, width).contains('\0'));
        QCOMPARE(w.rawImage.mid(lines * width, width), QByteArray(width, '\0'));
        QVERIFY(!w.captureAssembler.isArmed());
        QCOMPARE(events, QStringList());
    }

    void captureAsksForTheLaserKey_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("captured");
        // 0 the key, 1 the key and a blank, 2 the key without its last character, 3 cancel
        QTest::newRow("exact key") << 0 << true;
        QTest::newRow("trailing blank") << 1 << false;
        QTest::newRow("key cut short") << 2 << false;
        QTest::newRow("cancelled") << 3 << false;
    }

    void captureAsksForTheLaserKey()
    {
        QFETCH(int, answer);
        QFETCH(bool, captured);
        window().interlock->setActive(true);
        // A lit capture: one without a source lights nothing and needs no key.
        selectSource(0);
        ModalResponder &user = app->user();
        const int seenBefore = user.seen().size();
        if (answer == 3) {
            user.then(ModalResponder::reject());
        } else {
            user.then(ModalResponder::enterText([answer](const QString &label) {
                const QString key = keyOf(label);
                return answer == 0 ? key : answer == 1 ? key + QLatin1Char(' ') : key.left(key.size() - 1);
            }));
            if (!captured)
                user.then(ModalResponder::accept()); // "Wrong key - capture is locked."
        }
        const int before = capturesOnWire();

        click("CSBT");
        QVERIFY(AppUnderTest::waitFor([&] { return user.pending() == 0; }, TestWaits::endToEndMs));
        QCOMPARE(user.seen().at(seenBefore).title, QStringLiteral("DANGER LASER"));
        if (answer == 1 || answer == 2)
            QCOMPARE(user.seen().at(seenBefore + 1).text, QStringLiteral("Wrong key - capture is locked."));
        if (captured) {
            QVERIFY(waitEvents(QStringLiteral("capture object"), 1));
            QCOMPARE(capturesOnWire() - before, 1);
        } else {
            settle(300);
            QCOMPARE(capturesOnWire() - before, 0);
            QCOMPARE(window().capturesRemaining, 0);
        }
        QCOMPARE(window().interlock->isLocked(), !captured);
        window().interlock->setActive(false);
        selectSource(-1);
    }

    void scriptLightPassesTheInterlock()
    {
        LegacyIntercom *intercom = LegacyIntercom::instance();
        window().interlock->setActive(true);
        ModalResponder &user = app->user();

        // Refused key: nothing lights; switching off never asks.
        user.then(ModalResponder::reject()).then(ModalResponder::reject()).then(ModalResponder::reject());
        int before = board().commandLog().size();
        Q_EMIT intercom->requestSourceStateChange(1, 1);
        Q_EMIT intercom->requestSourcePwmChange(1, 40);
        Q_EMIT intercom->requestSourceDacChange(1, 40);
        Q_EMIT intercom->requestSourceStateChange(1, 0);
        settle(300);
        QCOMPARE(user.pending(), 0);
        QCOMPARE(wireSince(before), QStringList{QStringLiteral("RIO0")});

        // Without a window nobody can read the key: refused with a log line
        // (the capture is a lit one: without a source it would need no key).
        window().setModeGUI(MODE_NO_GUI);
        selectSource(0);
        const int seen = user.seen().size();
        before = board().commandLog().size();
        Q_EMIT intercom->requestSourceStateChange(1, 1);
        Q_EMIT intercom->requestCapture();
        settle(300);
        QCOMPARE(user.seen().size(), seen);
        QCOMPARE(wireSince(before), QStringList());
        QVERIFY(loggedMessages.filter(QStringLiteral("[INTERLOCK]")).size() >= 2);
        selectSource(-1);
        window().setModeGUI(MODE_WITH_GUI);
        window().show();

        // The right key lets the light on.
        user.then(ModalResponder::enterText([](const QString &label) { return keyOf(label); }));
        before = board().commandLog().size();
        Q_EMIT intercom->requestSourceStateChange(2, 1);
        QVERIFY(board().waitForCommand(QStringLiteral("SIO1")));
        QCOMPARE(wireSince(before), QStringList{QStringLiteral("SIO1")});
        window().interlock->setActive(false);
    }

    // A script's capture with its own source, refused at the key: nothing
    // lights, and the selector shows the user's source again, the one the
    // next capture uses.
    void scriptSourceRefusedLeavesTheUsersChoice()
    {
        LegacyIntercom *intercom = LegacyIntercom::instance();
        selectSource(0);
        window().interlock->setActive(true);
        app->user().then(ModalResponder::reject());
        const int before = capturesOnWire();
        Q_EMIT intercom->requestSetSourceId(1);
        Q_EMIT intercom->requestCapture();
        QVERIFY(AppUnderTest::waitFor([&] { return app->user().pending() == 0; }, TestWaits::endToEndMs));
        settle(300);
        QCOMPARE(capturesOnWire(), before);
        QCOMPARE(child<SourcesBox>("sourcesBox")->checkedSourceId(), 0);
        window().interlock->setActive(false);
    }

    // A script's capture lights the source it names (scripts number them from
    // 1, 0 for none). One the module does not list is refused with the reason,
    // never taken with the user's source or with none; on a board without a
    // module every source is refused so, never taken unlit.
    void scriptCaptureLightsOnlyTheSourceItNames_data()
    {
        QTest::addColumn<bool>("module");
        QTest::addColumn<int>("userSource"); // checked before, -1 none
        QTest::addColumn<int>("scriptSource");
        QTest::addColumn<QString>("sent"); // the CPI, empty when refused
        QTest::addColumn<int>("chosenAfter");
        QTest::newRow("a source the module has") << true << -1 << 2 << "CPI2" << 1;
        QTest::newRow("one it lacks, none chosen") << true << -1 << 3 << "" << -1;
        QTest::newRow("one it lacks, the user's chosen") << true << 0 << 7 << "" << 0;
        QTest::newRow("none named") << true << 1 << 0 << "CPI0" << -1;
        QTest::newRow("no module") << false << -1 << 2 << "" << -1;
    }

    void scriptCaptureLightsOnlyTheSourceItNames()
    {
        QFETCH(bool, module);
        QFETCH(int, userSource);
        QFETCH(int, scriptSource);
        QFETCH(QString, sent);
        QFETCH(int, chosenAfter);
        QVERIFY(waitIdle());
        auto *sources = child<SourcesBox>("sourcesBox");
        selectSource(0);
        if (!module)
            sources->clearSources();
        sources->setSourceChecked(userSource);
        window().statusBar()->clearMessage();
        LegacyIntercom *intercom = LegacyIntercom::instance();
        const int before = board().commandLog().size();
        Q_EMIT intercom->requestSetSourceId(scriptSource - 1);
        Q_EMIT intercom->requestCapture();
        if (sent.isEmpty()) {
            settle(300);
            QCOMPARE(wireSince(before), QStringList());
            QCOMPARE(window().statusBar()->currentMessage(),
                     (module ? QStringLiteral("capture not taken: the module has no source %1")
                             : QStringLiteral("capture not taken: the board has no light-source module for source %1"))
                         .arg(scriptSource));
        } else {
            // An earlier row's CPI is in the log already: wait for this one's.
            QVERIFY(board().waitForLogSize(before + 1));
            QCOMPARE(wireSince(before), QStringList{sent});
            QVERIFY(waitIdle());
        }
        // Refused, the selector shows the user's choice again.
        QCOMPARE(sources->checkedSourceId(), chosenAfter);
        selectSource(-1);
    }

    void saveSendsTheClampedGainAndTheExposure_data()
    {
        QTest::addColumn<QString>("gainText");
        QTest::addColumn<QString>("storedGain");
        QTest::addColumn<int>("gainTimes1000");
        // The simulated board: sensor type 1 (gain 2 to 15), firmware 118 (SGDB).
        QTest::newRow("above the range") << QStringLiteral("40") << QStringLiteral("15.0") << 15000;
        QTest::newRow("below the range") << QStringLiteral("1") << QStringLiteral("2.0") << 2000;
        QTest::newRow("within the range") << QStringLiteral("2.5") << QStringLiteral("2.5") << 2500;
    }

    void saveSendsTheClampedGainAndTheExposure()
    {
        QFETCH(QString, gainText);
        QFETCH(QString, storedGain);
        QFETCH(int, gainTimes1000);
        child<QLineEdit>("GGEB")->setText(gainText);
        child<QLineEdit>("ETEB")->setText(QStringLiteral("120"));
        const int before = board().commandLog().size();

        click("SPBT");
        QVERIFY(board().waitForLogSize(before + 2));

        // The edit then shows the adopted record's gain ("15" for "15.0").
        QCOMPARE(child<QLineEdit>("GGEB")->text().toFloat(), storedGain.toFloat());
        QCOMPARE(wireSince(before), QStringList({SimulatedBoard::logLine(DeviceCommandSet::encodeSGDB(gainTimes1000)),
                                                 SimulatedBoard::logLine(DeviceCommandSet::encodeSINT(120))}));
        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("MainWindow/GGEB.GAIN")).toString(), storedGain);
        QCOMPARE(settings.value(QStringLiteral("MainWindow/ETEB.EXPOSURE")).toString(), QStringLiteral("120"));
        QCOMPARE(window().params.integrationTime, 120.0f);
        QCOMPARE(window().params.gain, storedGain.toFloat());
    }

    // Save with live view on: live view goes off and the values go to the
    // board once its last capture is in, without a second press; the panel
    // and the board then agree.
    void saveDuringLiveViewAppliesOnceItsCaptureIsIn()
    {
        child<QLineEdit>("ETEB")->setText(QStringLiteral("100"));
        click("SPBT");
        QVERIFY(waitIdle());
        setSwitch("LFCB", true);
        QVERIFY(waitEvents(QStringLiteral("capture object"), 1));
        // Live view goes on until a capture is held.
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        settle(300);
        QVERIFY(window().captureInFlight);
        const int heldFrom = board().commandLog().size();

        child<QLineEdit>("ETEB")->setText(QStringLiteral("60"));
        const QString newExposure = SimulatedBoard::logLine(DeviceCommandSet::encodeSINT(60));
        click("SPBT");
        QVERIFY(!child<Switch>("LFCB")->isChecked());
        // Nothing goes out while the capture is held.
        QVERIFY(!wireSince(heldFrom).contains(newExposure));
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY(AppUnderTest::waitFor([&] { return wireSince(heldFrom).contains(newExposure); }, 10000));
        QVERIFY(waitIdle());
        QCOMPARE(window().params.integrationTime, 60.0f);
        QCOMPARE(child<QLineEdit>("ETEB")->text(), QStringLiteral("60"));
        QVERIFY(wireSince(heldFrom).filter(QStringLiteral("CPI")).isEmpty());
    }

    void pixelModeCapturesOneSamplePerSensorColumn()
    {
        // Pixel mode switches polynomial mode and intensity correction off:
        // each sends its command when it was on.
        setSwitch("PCCB", true);
        setSwitch("ICCB", true);
        QVERIFY(AppUnderTest::waitFor([this] { return board().commandLog().endsWith(QStringLiteral("SCM1")); },
                                      TestWaits::endToEndMs));
        int before = board().commandLog().size();
        setSwitch("PMCB", true);
        // Each switch is a turn of its own: the board settles between them.
        QVERIFY(AppUnderTest::waitFor([&] { return wireSince(before).size() >= 3; }, TestWaits::endToEndMs));
        QCOMPARE(wireSince(before),
                 QStringList({QStringLiteral("LBM0"), QStringLiteral("SWL0"), QStringLiteral("SCM0")}));
        QCOMPARE(chart()->getXmode(), 1);

        const QVector<qint64> expected = board().nextSpectrum();
        QCOMPARE(expected.size(), 1280);
        click("CSBT");
        QVERIFY(waitEvents(QStringLiteral("capture object"), 1));
        FUZZY_COMPARE_ARRAYS(drawnY(), toDoubles(expected));
        QCOMPARE(emittedX.first(), 0.0);
        QCOMPARE(emittedX.last(), 1279.0);

        before = board().commandLog().size();
        setSwitch("PMCB", false);
        QVERIFY(AppUnderTest::waitFor([&] { return !wireSince(before).isEmpty(); }, TestWaits::endToEndMs));
        QCOMPARE(wireSince(before), QStringList{QStringLiteral("LBM1")});
        QCOMPARE(chart()->getXmode(), 0);
    }

    // What the panel shows matches what pixel captures get: their own dark,
    // their own axis, their own unit in files.
    void pixelCapturesKeepToThePixelAxis()
    {
        QVector<qint64> wavelengthDark;
        QVERIFY(takeDark(&wavelengthDark));
        setSwitch("PMCB", true);
        // The wavelength-mode dark does not fit pixel captures.
        QCOMPARE(buttonColour(child<QPushButton>("BGBT")), QColor(184, 15, 10));
        QVERIFY(!window().session->darkReference().subtractsDark());
        for (const char *unit : {"XNCB", "XCCB", "XRCB"})
            QVERIFY2(!child<QRadioButton>(unit)->isEnabled(), unit);

        click("BGBT"); // the outdated dark off
        QVector<qint64> dark;
        QVERIFY(takeDark(&dark));
        QCOMPARE(dark.size(), 1280);
        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("1")));
        const QVector<qint64> lit = board().nextSpectrum();
        click("CSBT");
        QVERIFY(waitEvents(QStringLiteral("capture object"), 1));
        FUZZY_COMPARE_ARRAYS(drawnY(), darkSubtracted(lit, dark));

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("pixels.csv"));
        window().namesToSave = QStringList{QStringLiteral("Capture")};
        QVERIFY(window().saveCSV(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("\nX unit,pixel\n")), qPrintable(text.left(600)));

        // Back on the wavelength axis the pixel capture is not drawn, so not
        // written either, as if its indices were nanometres.
        setSwitch("PMCB", false);
        QVERIFY(!captureObject()->displayable);
        QVERIFY(captureObject()->graph->data()->isEmpty());
        QCOMPARE(buttonColour(child<QPushButton>("BGBT")), QColor(184, 15, 10));
        for (const char *unit : {"XNCB", "XCCB", "XRCB"})
            QVERIFY2(child<QRadioButton>(unit)->isEnabled(), unit);
        switchDarkAndReferenceOff();
    }

    // A capture's x are in its request's mode. Answered after the pixel
    // mode switch changed (LBM went out while it was held), it is not drawn
    // on the other axis nor saved under that axis' unit; back on its own
    // axis it is drawn and saved in its own unit with its own x.
    void captureKeepsItsRequestsXMode_data()
    {
        QTest::addColumn<bool>("askedInPixels");
        QTest::addColumn<bool>("switchedBack");
        QTest::addColumn<bool>("series");
        QTest::newRow("pixel capture, pixel mode switched off meanwhile") << true << false << false;
        QTest::newRow("pixel capture, then pixel mode on again") << true << true << false;
        QTest::newRow("wavelength capture, pixel mode switched on meanwhile") << false << false << false;
        QTest::newRow("wavelength capture, then pixel mode off again") << false << true << false;
        QTest::newRow("pixel series, pixel mode switched off meanwhile") << true << false << true;
        QTest::newRow("wavelength series, then pixel mode off again") << false << true << true;
    }

    // A series keeps its mode to its end too: the board is switched back
    // for its next capture, and ends in the panel's mode.
    void captureKeepsItsRequestsXMode()
    {
        QFETCH(bool, askedInPixels);
        QFETCH(bool, switchedBack);
        QFETCH(bool, series);
        setSwitch("PMCB", askedInPixels);
        setSwitch("CCCB", series);
        child<QLineEdit>("NCEB")->setText(QStringLiteral("2"));
        child<QLineEdit>("DCEB")->setText(QStringLiteral("0"));
        QVERIFY(waitIdle());
        const int before = board().commandLog().size();
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        click("CSBT");
        QVERIFY(AppUnderTest::waitFor([&] { return wireSince(before).contains(QStringLiteral("CPI0")); }, 10000));
        setSwitch("PMCB", !askedInPixels);
        // The switch's LBM waits for the capture's answer: it never goes out
        // between a CPI and its answer.
        const QString lbm = askedInPixels ? QStringLiteral("LBM1") : QStringLiteral("LBM0");
        const int cpi = before + int(wireSince(before).indexOf(QStringLiteral("CPI0")));
        const bool sentDuringTheCapture = wireSince(cpi).contains(lbm);
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY2(!sentDuringTheCapture, qPrintable(wireSince(cpi).join(QLatin1Char(' '))));
        QVERIFY(AppUnderTest::waitFor([&] { return wireSince(cpi).contains(lbm); }, 10000));
        QVERIFY(waitEvents(QStringLiteral("capture object"), 1));
        QVERIFY(waitIdle());
        QCOMPARE(emittedY.size(), askedInPixels ? 1280 : 1400);
        // The band view under the chart draws only what the chart shows.
        QVERIFY(child<SpectralImageView>("GV_SPECTRALVIEW")->shownSpectrum().y != emittedY);
        const QStringList modeSwitches = wireSince(cpi).filter(QStringLiteral("LBM"));
        QCOMPARE(modeSwitches.isEmpty() ? QString() : modeSwitches.last(), lbm);
        QCOMPARE(wireSince(cpi).count(QStringLiteral("CPI0")), series ? 2 : 1);
        setSwitch("CCCB", false);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("capture.csv"));
        window().namesToSave = QStringList{QStringLiteral("Capture")};
        QVERIFY(!captureObject()->displayable);
        QVERIFY(captureObject()->graph->data()->isEmpty());
        QVERIFY(!window().saveCSV(path));
        QVERIFY(!QFile::exists(path));
        if (switchedBack) {
            setSwitch("PMCB", askedInPixels);
            QVERIFY(captureObject()->displayable);
            QCOMPARE(child<SpectralImageView>("GV_SPECTRALVIEW")->shownSpectrum().y, emittedY);
            QVERIFY(window().saveCSV(path));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QVERIFY(lines.contains(askedInPixels ? QStringLiteral("X unit,pixel") : QStringLiteral("X unit,nm")));
            const int title = lines.indexOf(QStringLiteral("x,Capture"));
            QVERIFY(title >= 0);
            const QStringList rows = lines.mid(title + 1);
            QCOMPARE(rows.size(), askedInPixels ? 1280 : 1400);
            const auto xOf = [](const QString &row) { return QLocale::c().toDouble(row.section(QLatin1Char(','), 0, 0)); };
            QCOMPARE(xOf(rows.first()), askedInPixels ? 0.0 : 340.0);
            QCOMPARE(xOf(rows.last()), askedInPixels ? 1279.0 : 1039.5);
        }
        setSwitch("PMCB", false);
        QVERIFY(waitIdle());
    }

    void reflectanceCoefficientsComeFromTheFile()
    {
        // Without a file the board's grid gets coefficients of 1.
        QCOMPARE(chart()->reflectiveCoefficients.x.size(), 1400);
        QCOMPARE(chart()->reflectiveCoefficients.x.first(), 340.0);
        QCOMPARE(chart()->reflectiveCoefficients.y, QVector<double>(1400, 1.0));

        // The file is looked up beside the program, whatever the current
        // directory; it stays there only for the one read.
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/utils");
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/reflectiveCoefficients.txt"));
        QVERIFY(!file.exists());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("400;0.5\n800;0.9");
        file.close();
        window().updateSpectralAxis(400, 800, 4);
        QVERIFY(file.remove());

        QCOMPARE(chart()->reflectiveCoefficients.x, QVector<double>({400, 500, 600, 700}));
        FUZZY_COMPARE_ARRAYS(chart()->reflectiveCoefficients.y, QVector<double>({0.5, 0.6, 0.7, 0.8}));

        // The timelapse's %R carries the same coefficients as the chart's,
        // in the series and in its file.
        ModTimelapse *timelapse = window().modTimelapse;
        const QVector<double> x{400, 500, 600, 700};
        const QVector<double> reference{1000, 2000, 3000, 4000};
        const QVector<double> sample{400, 800, 1200, 1600};
        timelapse->onNewReference(x, reference);
        timelapse->onNewCapture(x, sample);
        timelapse->findChild<QComboBox *>(QStringLiteral("CBYMODE"))->setCurrentIndex(DisplayPipeline::Reflectance);
        // 40 % at every point, times the file's coefficient at that wavelength.
        const QVector<double> chartPercent{20, 24, 28, 32};
        FUZZY_COMPARE_ARRAYS(timelapse->chart()->captures().first()->shownValues(), chartPercent);
        timelapse->onClearTimelapse();
        window().updateSpectralAxis(340, 1040, 1400);
    }

    // Last: it reconnects the board with 32-bit samples.
    void fullRangeSamplesAreDecoded()
    {
        for (const char *setting : {"full_range 1", "sample_bits 24", "apparent_bits 24", "exposure_scale 300"}) {
            const QStringList pair = QString::fromLatin1(setting).split(QLatin1Char(' '));
            QVERIFY(board().set(pair[0], pair[1]));
        }
        QVERIFY2(app->replugAndReconnect(), qPrintable(app->errorString()));
        QVERIFY(waitIdle());
        QVERIFY(window().params.fullRange);
        events.clear();

        const QVector<qint64> expected = board().nextSpectrum();
        QVERIFY(*std::max_element(expected.begin(), expected.end()) > 65535);
        click("CSBT");
        QVERIFY(waitEvents(QStringLiteral("capture object"), 1));
        FUZZY_COMPARE_ARRAYS(drawnY(), toDoubles(expected));
    }

    // An SPC file holds one spectrum: the one the user ticked, never the
    // global reference that the CSV columns carry first.
    void spcOfTheTickedCaptureHoldsTheCapture()
    {
        click("BGBT");
        QVERIFY(waitEvents(QStringLiteral("dark valid"), 1));
        QVERIFY(waitIdle());
        click("REFBT");
        QVERIFY(waitEvents(QStringLiteral("reference object"), 1));
        QVERIFY(waitIdle());
        QVERIFY(chart()->hasGlobalReference());
        // A brighter sample than the reference, so the two cannot be taken for each other.
        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("2")));
        click("CSBT");
        QVERIFY(waitEvents(QStringLiteral("capture object"), 1));
        QVERIFY(waitIdle());

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("cap1.spc"));
        window().fileDialogs = std::make_shared<TickOneGraph>(QStringLiteral("Capture"), path);
        window().setupSaveUI();
        window().fileDialogs.reset();
        QVERIFY(captureObject());
        const QVector<double> captured = captureObject()->displayY;
        const QVector<double> reference = chart()->spectrumObjects.globalReference()->displayY;
        click("REFBT");
        click("BGBT");

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const SpcSpectrum read = readSpcSpectrum(file.readAll(), path);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QVERIFY(captured != reference);
        FUZZY_COMPARE_ARRAYS(read.y, captured);
    }

    // A replug sets the board's raw-count range in counts only: a chart in
    // %T or absorbance keeps the range the user sees. Last: it reconnects.
    void replugKeepsTheRangeOfAUnitWithoutCounts_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::newRow("%T") << QStringLiteral("YTRACB");
        QTest::newRow("absorbance") << QStringLiteral("YABSCB");
    }

    void replugKeepsTheRangeOfAUnitWithoutCounts()
    {
        QFETCH(QString, unit);
        click("REFBT");
        QVERIFY(waitEvents(QStringLiteral("reference object"), 1));
        QVERIFY(waitIdle());
        child<QRadioButton>(qPrintable(unit))->click();
        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("0.8")));
        click("CSBT");
        QVERIFY(waitEvents(QStringLiteral("capture object"), 1));
        QVERIFY(waitIdle());
        chart()->autoScaleXY();
        const QCPRange shown = chart()->yAxis->range();
        QVERIFY(shown.upper < 1000);

        QVERIFY(board().unplug());
        QVERIFY(AppUnderTest::waitFor([&] { return window().deviceState == 0; }, TestWaits::endToEndMs));
        QVERIFY(!board().replug().isEmpty());
        QVERIFY2(app->waitConnected(), qPrintable(app->errorString()));
        QVERIFY(waitIdle());
        QVERIFY(child<QRadioButton>(qPrintable(unit))->isChecked());
        QCOMPARE(chart()->yAxis->range(), shown);

        child<QRadioButton>("YRAWCB")->click();
        if (window().session->darkReference().referenceMode())
            click("REFBT");
    }

    // ---- A request asked while another capture is in flight ---------------

    // The board holds the first answer: the second button's request waits,
    // painted amber, and takes a capture of its own once the first is in.
    // Each capture is latched or announced as what its own button asked.
    void pressWhileACaptureIsInFlightTakesItsOwnCapture_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("firstScale");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("secondScale");
        // A dark at a trace of light: a flat one would be taken again.
        QTest::newRow("DARK during CAPTURE") << "CSBT" << "1" << "BGBT" << "0.05";
        QTest::newRow("REFERENCE during CAPTURE") << "CSBT" << "0.5" << "REFBT" << "1";
        QTest::newRow("REFERENCE during DARK") << "BGBT" << "0.05" << "REFBT" << "1";
        QTest::newRow("DARK during REFERENCE") << "REFBT" << "1" << "BGBT" << "0.05";
    }

    void pressWhileACaptureIsInFlightTakesItsOwnCapture()
    {
        QFETCH(QString, first);
        QFETCH(QString, firstScale);
        QFETCH(QString, second);
        QFETCH(QString, secondScale);
        switchDarkAndReferenceOff();
        QVERIFY(waitIdle());
        events.clear();
        const int before = capturesOnWire();

        QVERIFY(board().set(QStringLiteral("exposure_scale"), firstScale));
        const QVector<qint64> firstSamples = board().nextSpectrum();
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        click(first.toLatin1().constData());
        QVERIFY(AppUnderTest::waitFor([&] { return capturesOnWire() == before + 1; }, TestWaits::endToEndMs));
        QVERIFY(board().set(QStringLiteral("exposure_scale"), secondScale));
        const QVector<qint64> secondSamples = board().nextSpectrum();
        click(second.toLatin1().constData());
        settle(300);
        // The second waits for the first's answer, and shows it.
        QCOMPARE(capturesOnWire(), before + 1);
        QCOMPARE(buttonColour(child<QPushButton>(second.toLatin1().constData())), QColor(230, 150, 0));
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        const QString secondLatched =
            second == "BGBT" ? QStringLiteral("dark valid") : QStringLiteral("reference object");
        QVERIFY(waitEvents(secondLatched, 1));
        QVERIFY(waitIdle());
        settle(300);
        QCOMPARE(capturesOnWire(), before + 2);

        const QVector<qint64> &dark = first == "BGBT" ? firstSamples : secondSamples;
        if (first == "CSBT") {
            // The user's capture is announced as it was taken, and only it.
            QCOMPARE(events.count(QStringLiteral("capture xy")), 1);
            FUZZY_COMPARE_ARRAYS(emittedY, toDoubles(firstSamples));
        } else {
            QCOMPARE(events.count(QStringLiteral("capture xy")), 0);
        }
        if (first == "BGBT" || second == "BGBT")
            FUZZY_COMPARE_ARRAYS(window().session->darkSpectrum(), toDoubles(dark));
        if (second == "REFBT") {
            // Taken after the dark, the reference is dark-subtracted.
            FUZZY_COMPARE_ARRAYS(referenceY, first == "BGBT" ? darkSubtracted(secondSamples, dark)
                                                             : toDoubles(secondSamples));
        }
        if (first == "REFBT") {
            FUZZY_COMPARE_ARRAYS(referenceY, toDoubles(firstSamples));
            // The dark that came after it outdates it.
            QCOMPARE(buttonColour(child<QPushButton>("REFBT")), QColor(184, 15, 10));
        }
        QCOMPARE(buttonColour(child<QPushButton>(second.toLatin1().constData())), QColor(76, 187, 23));
        if (first == "BGBT")
            verifyTransmittanceOfHalfLight(firstSamples, secondSamples);
        switchDarkAndReferenceOff();
    }

    // DARK while a cyclic series runs neither stops it nor takes its mean:
    // the series ends as asked, then the dark (a mean of its own, the switch
    // being on) is taken, and a plain CAPTURE afterwards is never the dark.
    void darkDuringACyclicSeriesWaitsForItsEnd()
    {
        switchDarkAndReferenceOff();
        QVERIFY(waitIdle());
        events.clear();
        emittedYs.clear();
        setSwitch("CCCB", true);
        child<QLineEdit>("NCEB")->setText(QStringLiteral("2"));
        child<QLineEdit>("DCEB")->setText(QStringLiteral("0"));
        const int before = capturesOnWire();

        const QVector<qint64> lit = board().nextSpectrum();
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        click("CSBT");
        QVERIFY(AppUnderTest::waitFor([&] { return capturesOnWire() == before + 1; }, TestWaits::endToEndMs));
        click("BGBT");
        settle(300);
        QCOMPARE(child<QPushButton>("CSBT")->text(), QStringLiteral("STOP"));
        QCOMPARE(capturesOnWire(), before + 1);
        QCOMPARE(buttonColour(child<QPushButton>("BGBT")), QColor(230, 150, 0));
        // The series' second capture and the dark are taken at a trace of light.
        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("0.05")));
        const QVector<qint64> dim = board().nextSpectrum();
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY(waitEvents(QStringLiteral("dark valid"), 1));
        QVERIFY(waitIdle());
        settle(300);

        QCOMPARE(capturesOnWire(), before + 4);
        QCOMPARE(events.count(QStringLiteral("capture xy")), 1);
        FUZZY_COMPARE_ARRAYS(emittedYs.first(), meanOf({lit, dim}));
        FUZZY_COMPARE_ARRAYS(window().session->darkSpectrum(), toDoubles(dim));
        QCOMPARE(buttonColour(child<QPushButton>("BGBT")), QColor(76, 187, 23));
        QCOMPARE(child<QPushButton>("CSBT")->text(), QStringLiteral("CAPTURE"));

        setSwitch("CCCB", false);
        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("0.3")));
        const QVector<qint64> sample = board().nextSpectrum();
        click("CSBT");
        QVERIFY(waitEvents(QStringLiteral("capture xy"), 2));
        QVERIFY(waitIdle());
        FUZZY_COMPARE_ARRAYS(emittedY, darkSubtracted(sample, dim));
        QCOMPARE(events.count(QStringLiteral("dark valid")), 1);
        switchDarkAndReferenceOff();
    }

    // A DARK or REFERENCE waiting behind the user's capture when a script
    // sets another exposure comes in at its own, older exposure: it is
    // latched outdated (red), and a capture at the new exposure is neither
    // computed against it nor saved beside it as the file's reference.
    void darkOrReferenceOfAnEarlierExposureServesNoCapture_data()
    {
        QTest::addColumn<bool>("reference");
        QTest::newRow("DARK") << false;
        QTest::newRow("REFERENCE") << true;
    }
    void darkOrReferenceOfAnEarlierExposureServesNoCapture()
    {
        QFETCH(bool, reference);
        switchDarkAndReferenceOff();
        const QString exposureBefore = child<QLineEdit>("ETEB")->text();
        child<QLineEdit>("ETEB")->setText(QStringLiteral("100"));
        click("SPBT");
        QVERIFY(waitIdle());
        const int before = capturesOnWire();
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        click("CSBT");
        QVERIFY(AppUnderTest::waitFor([&] { return capturesOnWire() == before + 1; }, TestWaits::endToEndMs));
        click(reference ? "REFBT" : "BGBT");
        QCOMPARE(ScriptClientSupport::runIntercomClient(intercomPort, {"--timeout", "30", "set-exposure", "60"})
                     .value(QStringLiteral("received"))
                     .toInt(-1),
                 0);
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        const DarkReferenceState &state = window().session->darkReference();
        QVERIFY(AppUnderTest::waitFor([&] { return !(reference ? state.referenceRequested() : state.darkRequested()); },
                                      TestWaits::endToEndMs));
        QVERIFY(waitIdle());
        QCOMPARE(capturesOnWire(), before + 2);
        QCOMPARE(window().params.integrationTime, 60.0f);
        QCOMPARE(buttonColour(child<QPushButton>(reference ? "REFBT" : "BGBT")), QColor(184, 15, 10));
        QVERIFY(!(reference ? state.hasValidReference() : state.hasValidDark()));

        // Taken at the new exposure: raw, and saved without the old reference.
        const QVector<qint64> sample = board().nextSpectrum();
        const int captured = events.count(QStringLiteral("capture xy"));
        click("CSBT");
        QVERIFY(waitEvents(QStringLiteral("capture xy"), captured + 1));
        QVERIFY(waitIdle());
        QCOMPARE(emittedY, toDoubles(sample));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("capture.csv"));
        window().namesToSave = QStringList{QStringLiteral("Capture")};
        QVERIFY(window().saveCSV(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("x,Capture")), qPrintable(lines.mid(0, 20).join('|')));
        switchDarkAndReferenceOff();
        child<QLineEdit>("ETEB")->setText(exposureBefore);
        click("SPBT");
        QVERIFY(waitIdle());
    }

    // A script that sets its exposure and asks for a capture while the
    // user's capture is in flight gets a capture of its own, taken at its
    // exposure; the user's keeps the exposure it was taken with.
    void scriptCaptureDuringAUserCaptureIsItsOwn()
    {
        switchDarkAndReferenceOff();
        QVERIFY(waitIdle());
        const float userExposure = window().params.integrationTime;
        const int before = board().commandLog().size();
        const QVector<qint64> userSamples = board().nextSpectrum();
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        click("CSBT");
        QVERIFY(AppUnderTest::waitFor([&] { return wireSince(before).contains(QStringLiteral("CPI0")); },
                                      TestWaits::endToEndMs));
        QCOMPARE(ScriptClientSupport::runIntercomClient(intercomPort, {"--timeout", "30", "set-exposure", "150"})
                     .value(QStringLiteral("received"))
                     .toInt(-1),
                 0);

        QProcess script;
        script.start(QStringLiteral(VN_PYTHON3), {QStringLiteral(VN_INTERCOM_CLIENT), QStringLiteral("--port"),
                                                  QString::number(intercomPort), QStringLiteral("--timeout"),
                                                  QStringLiteral("30"), QStringLiteral("capture")});
        QVERIFY(AppUnderTest::waitFor([&] { return window().session->pendingRequests().size() == 2; },
                                      TestWaits::endToEndMs));
        // Nothing reaches the board while the user's capture is out.
        QCOMPARE(wireSince(before), QStringList{QStringLiteral("CPI0")});
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY(AppUnderTest::waitFor([&] { return script.state() == QProcess::NotRunning; }, 40000));
        const QJsonObject reply = QJsonDocument::fromJson(script.readAllStandardOutput()).object();
        QVERIFY2(reply.contains(QStringLiteral("y")), script.readAllStandardError().constData());
        QVERIFY(waitIdle());

        const QStringList wire = wireSince(before);
        const QString sint = SimulatedBoard::logLine(DeviceCommandSet::encodeSINT(150));
        QCOMPARE(wire.count(QStringLiteral("CPI0")), 2);
        QVERIFY2(wire.indexOf(sint) > 0 && wire.indexOf(sint) < wire.lastIndexOf(QStringLiteral("CPI0")),
                 qPrintable(wire.join('|')));
        FUZZY_COMPARE_ARRAYS(emittedYs.first(), toDoubles(userSamples));
        // The board at 150 ms gives what the script received.
        FUZZY_COMPARE_ARRAYS(jsonDoubles(reply.value(QStringLiteral("y")).toArray()), toDoubles(board().nextSpectrum()));
        QVERIFY(toDoubles(board().nextSpectrum()) != toDoubles(userSamples));

        ScriptClientSupport::runIntercomClient(
            intercomPort, {"--timeout", "30", "set-exposure", QString::number(double(userExposure))});
        QVERIFY(AppUnderTest::waitFor([&] { return window().params.integrationTime == userExposure; },
                                      TestWaits::endToEndMs));
        QVERIFY(waitIdle());
    }

    // A script's capture that the link refuses (bytes ahead of the answer,
    // no answer in time) is taken again once the board answers a TEST, and
    // the script gets the board's own capture.
    void scriptCaptureRefusedByTheLinkIsTakenAgain_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("said");
        QTest::newRow("bytes ahead of the answer") << "ahead_of_capture" << "3132"
                                                   << "capture refused: the board sent more than the 1400 samples "
                                                      "announced";
        QTest::newRow("no answer in time") << "drop_cpi" << "1" << "capture timed out";
    }

    void scriptCaptureRefusedByTheLinkIsTakenAgain()
    {
        QFETCH(QString, fault);
        QFETCH(QString, value);
        QFETCH(QString, said);
        QVERIFY(waitIdle());
        // A last sample holding CR LF lets the bytes ahead fill the length early.
        QVERIFY(board().fault(QStringLiteral("crlf"), QStringLiteral("1399")));
        QVERIFY(board().fault(fault, value));
        const QVector<qint64> expected = board().nextSpectrum();
        const int before = board().commandLog().size();
        QStringList status;
        const QMetaObject::Connection watch = connect(window().statusBar(), &QStatusBar::messageChanged, this,
                                                      [&](const QString &text) { status << text; });
        const QJsonObject reply =
            ScriptClientSupport::runIntercomClient(intercomPort, {"--timeout", "60", "capture"});
        disconnect(watch);
        QVERIFY2(reply.contains(QStringLiteral("y")), "no answer to the script's capture");
        FUZZY_COMPARE_ARRAYS(jsonDoubles(reply.value(QStringLiteral("y")).toArray()), toDoubles(expected));
        QVERIFY2(status.contains(said), qPrintable(status.join('|')));
        const QStringList wire = wireSince(before);
        QCOMPARE(wire.count(QStringLiteral("CPI0")), 2);
        const int first = int(wire.indexOf(QStringLiteral("CPI0")));
        QVERIFY2(wire.mid(first, wire.lastIndexOf(QStringLiteral("CPI0")) - first).contains(QStringLiteral("TEST")),
                 qPrintable(wire.join('|')));
        QVERIFY(board().fault(QStringLiteral("crlf"), QStringLiteral("off")));
        QVERIFY(waitIdle());
    }

    void cleanupTestCase()
    {
        app.reset();
        qInstallMessageHandler(previousHandler);
    }
};

QTEST_MAIN(TestE2eCapture)
#include "tst_e2e_capture.moc"
