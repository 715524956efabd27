// The "Colorimetry" tab end to end, without the main window: samples in,
// results table, Delta E, diagrams, settings, data file and the script path.
#include "../core/FuzzyCompare.h"
#include "CieTables.h"
#include "ColorimetryFile.h"
#include "CustomTable.h"
#include "IntercomPacket.h"
#include "LegacyIntercom.h"
#include "ModLighting.h"
#include "Notifier.h"
#include "PyLink.h"
#include "QQGraphicsView.h"
#include "SaveFailures.h"
#include "SettingsNames.h"
#include "SpectrumObjects.h"
#include "TestWaits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsEllipseItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace
{

using R = ColorimetryRecord;

// A capture as the main window hands it over: data in the processed pair only.
Spectrum::SpectrumObject capture(const QString &name, double percent, double from = 300, double to = 900)
{
    Spectrum::SpectrumObject s;
    s.name = name;
    for (double nm = from; nm <= to; nm += 0.5) {
        s.processedX << nm;
        s.processedY << percent;
    }
    return s;
}

void setSettings(const QVariant &illuminant, const QVariant &degree)
{
    QSettings settings;
    settings.remove(QStringLiteral("ModLighting"));
    settings.beginGroup(QStringLiteral("ModLighting"));
    if (illuminant.isValid())
        settings.setValue(QStringLiteral("Illuminant"), illuminant);
    if (degree.isValid())
        settings.setValue(QStringLiteral("Degree"), degree);
}

template <typename T> T *child(const QWidget &w, const char *name)
{
    T *found = w.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

QString cell(const ModLighting &m, int row, int column)
{
    const QTableWidgetItem *item = child<CustomTable>(m, "sampleTable")->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

QString popupText(const ModLighting &m)
{
    const notifier *popup = m.findChild<notifier *>();
    const QLabel *label = popup ? popup->findChild<QLabel *>() : nullptr;
    return label ? label->text() : QString();
}

// Reads the file as File > Open does, and waits until it is shown: the read
// ends after the call returns, from the event loop.
bool readInTurn(ModLighting &m, const QString &path)
{
    QSignalSpy read(&m, &ModLighting::colorimetryDataRead);
    m.readColorimetryData(path);
    return read.isEmpty() && read.wait(TestWaits::conditionMs) && read.size() == 1;
}

int ellipseCount(const QQGraphicsView *view)
{
    int n = 0;
    for (const QGraphicsItem *item : view->scene()->items())
        n += item->type() == QGraphicsEllipseItem::Type;
    return n;
}

// Everything the tab shows of its values: each cell of the results table,
// both Delta E, the two samples they compare, the illuminant and observer.
QStringList shownValues(const ModLighting &m)
{
    QStringList shown;
    const CustomTable *table = child<CustomTable>(m, "sampleTable");
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column)
            shown << cell(m, row, column);
    }
    shown << child<QLabel>(m, "DeltaE1976")->text() << child<QLabel>(m, "DeltaE2000")->text()
          << child<QComboBox>(m, "CBLIST_Sample1")->currentText()
          << child<QComboBox>(m, "CBLIST_Sample2")->currentText() << child<QComboBox>(m, "CB_ILLUMINANT")->currentText()
          << (child<QRadioButton>(m, "RB_2")->isChecked() ? QStringLiteral("2") : QStringLiteral("10"));
    return shown;
}

// A lamp that is anything but flat, in counts above the dark.
Spectrum::SpectrumObject lampCounts()
{
    Spectrum::SpectrumObject lamp = capture(QStringLiteral("Capture"), 0);
    for (int i = 0; i < lamp.processedX.size(); ++i)
        lamp.processedY[i] = 200.0 + 3000.0 * std::exp(-std::pow((lamp.processedX[i] - 600.0) / 90.0, 2));
    return lamp;
}

// A module under D65 and 2 degrees.
struct D65Module {
    D65Module()
    {
        setSettings(int(ILLUMINANT_D65), 2);
        module = std::make_unique<ModLighting>();
        module->resize(1247, 584);
        // As the window wires it: the answers to scripts go out on the script link.
        QObject::connect(module.get(), &ModLighting::scriptColourReady, LegacyIntercom::instance(),
                         &LegacyIntercom::sendColoResult);
    }
    ModLighting &operator*() { return *module; }
    ModLighting *operator->() { return module.get(); }
    std::unique_ptr<ModLighting> module;
};

} // namespace

class TestModLighting : public QObject
{
    Q_OBJECT

    quint16 intercomPort = 0;

private slots:
    void initTestCase()
    {
        // A port of its own: the module's intercom must not clash with other tests.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        intercomPort = probe.serverPort();
        probe.close();
        qputenv(PyLink::portVariable, QByteArray::number(intercomPort));
        notifier::setMuted(0);
    }

    void formAfterConstruction()
    {
        D65Module m;
        auto *tabs = child<QTabWidget>(*m, "tabWidget");
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("CIE 1976"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("CIE 1960"));
        QCOMPARE(m->diagram1976()->parentWidget(), tabs->widget(0));
        QCOMPARE(m->diagram1960()->parentWidget(), tabs->widget(1));
        QCOMPARE(child<QComboBox>(*m, "CB_ILLUMINANT")->currentText(), QStringLiteral("D65"));
        QVERIFY(!child<QPushButton>(*m, "PB_CAPTURE")->isEnabled());
        QVERIFY(m->isEmpty());
    }

    void flatWhiteUnderD65()
    {
        D65Module m;
        m->importSpectrum(capture(QStringLiteral("white"), 100.0), true);
        QCOMPARE(m->sampleList().size(), size_t(1));
        const ColorimetryRecord &r = m->sampleList().front()->record;
        FUZZY_COMPARE_TOL(r.at(R::L_STAR), 100.0, 1e-6);
        FUZZY_COMPARE_TOL(r.at(R::A_STAR), 0.0, 1e-6);
        FUZZY_COMPARE_TOL(r.at(R::B_STAR), 0.0, 1e-6);

        QCOMPARE(cell(*m, 0, 0), QStringLiteral("white"));
        QCOMPARE(cell(*m, 0, 1), QStringLiteral("0.9504 , 1.0000 , 1.0883"));
        QCOMPARE(cell(*m, 0, 2), QStringLiteral("0.3128 , 0.3291"));
        QCOMPARE(cell(*m, 0, 3), QStringLiteral("255 , 255 , 255"));
        QCOMPARE(cell(*m, 0, 5), QStringLiteral("0.1978 , 0.4684"));
        QCOMPARE(cell(*m, 0, 6), QStringLiteral("6500K"));
        QCOMPARE(cell(*m, 0, 7), QStringLiteral("100.0000 , 0.0000 , 0.0000"));
        QCOMPARE(cell(*m, 0, 8), QStringLiteral("100.0000 , 0.0000 , 0.0000"));
        // One sample chosen on both sides: no difference.
        QCOMPARE(child<QLabel>(*m, "DeltaE1976")->text(), QStringLiteral("0.0000"));
    }

    // The sample's values are percentages of a spectrum wider than the grid;
    // a spectrum outside the grid is a black sample.
    void resamplingOntoTheGrid()
    {
        Spectrum::SpectrumObject descending = capture(QStringLiteral("d"), 0);
        std::reverse(descending.processedX.begin(), descending.processedX.end());
        for (int i = 0; i < descending.processedX.size(); ++i)
            descending.processedY[i] = descending.processedX[i] - 500.0; // negative below 500 nm
        const LightingSpectrum sample = ModLighting::buildSample(ModLighting::resampleSpectrum(descending));
        QCOMPARE(sample.processedY.size(), 81);
        QCOMPARE(sample.processedX.first(), 380.0);
        QCOMPARE(sample.processedX.last(), 780.0);
        QCOMPARE(sample.processedY[0], 0.0);       // -120 % becomes 0
        FUZZY_COMPARE(sample.processedY[80], 2.8); // 280 % as a fraction
        FUZZY_COMPARE(sample.displayY[80], 280.0);
        QCOMPARE(sample.type, LightingSpectrum::typeCode);

        // Longer than any fixed buffer: still resampled.
        const LightingSpectrum dense = ModLighting::resampleSpectrum(capture(QStringLiteral("dense"), 40, 300, 4000));
        QCOMPARE(dense.displayY.value(40), 40.0);

        D65Module m;
        m->importSpectrum(capture(QStringLiteral("infrared"), 100, 900, 1000), true);
        QCOMPARE(m->sampleList().front()->record.cct, INT_MIN);
        QCOMPARE(cell(*m, 0, 7), QStringLiteral("0.0000 , 0.0000 , 0.0000"));
        QCOMPARE(m->diagram1960()->pointX[0], INT_MIN);
        QCOMPARE(m->diagram1976()->pointY[0], INT_MIN);
    }

    // The tab's own Capture button: enabled only with a ready board, a valid
    // dark and a valid reference; otherwise its tooltip names each missing one.
    void captureButtonWaitsForBoardDarkAndReference_data()
    {
        QTest::addColumn<bool>("board");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("reference");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("all there") << true << true << true << QStringList();
        QTest::newRow("no board") << false << true << true << QStringList{"board"};
        QTest::newRow("no dark") << true << false << true << QStringList{"dark"};
        QTest::newRow("no reference") << true << true << false << QStringList{"reference"};
        QTest::newRow("nothing yet") << false << false << false << QStringList{"board", "dark", "reference"};
    }

    void captureButtonWaitsForBoardDarkAndReference()
    {
        QFETCH(bool, board);
        QFETCH(bool, dark);
        QFETCH(bool, reference);
        QFETCH(QStringList, named);
        D65Module m;
        auto *button = child<QPushButton>(*m, "PB_CAPTURE");
        // Each condition arrives, then the ones that stay missing are withdrawn.
        m->onBoardReady(true);
        m->onDarkChanged(true);
        m->onRefValidChanged(true);
        QVERIFY(button->isEnabled());
        m->onBoardReady(board);
        m->onDarkChanged(dark);
        m->onRefValidChanged(reference);
        QCOMPARE(button->isEnabled(), named.isEmpty());
        for (const QString &word : {QStringLiteral("board"), QStringLiteral("dark"), QStringLiteral("reference")})
            QCOMPARE(button->toolTip().contains(word), named.contains(word));

        QSignalSpy requests(&*m, &ModLighting::captureRequested);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(requests.count(), named.isEmpty() ? 1 : 0);
    }

    // Capture pressed again while its capture is on its way is refused (the
    // button waits for it), so that each answer is the sample of its own
    // press; the answer, or its loss, frees the button.
    void secondPressWaitsForTheFirstAnswer_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::newRow("answered") << false;
        QTest::newRow("lost") << true;
    }

    void secondPressWaitsForTheFirstAnswer()
    {
        QFETCH(bool, lost);
        D65Module m;
        auto *button = child<QPushButton>(*m, "PB_CAPTURE");
        m->onBoardReady(true);
        m->onDarkChanged(true);
        m->onRefValidChanged(true);
        m->onNewReference(capture(QStringLiteral("Capture"), 100));
        QSignalSpy requests(&*m, &ModLighting::captureRequested);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        m->onCaptureButtonPressed();
        QCOMPARE(requests.count(), 1);
        QVERIFY(!button->isEnabled());
        QVERIFY2(button->toolTip().contains(QStringLiteral("asked before")), qPrintable(button->toolTip()));

        if (lost)
            m->onCaptureLost(QStringLiteral("aborted"));
        else
            m->onOwnCapture(capture(QStringLiteral("Capture"), 50), true, {});
        QCOMPARE(m->sampleList().size(), size_t(lost ? 0 : 1));
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(requests.count(), 2);
    }

    void onlyOwnOrForcedCapturesAreImported()
    {
        D65Module m;
        m->onNewReference(capture(QStringLiteral("Capture"), 100));
        QSignalSpy requests(&*m, &ModLighting::captureRequested);
        m->importSpectrum(capture(QStringLiteral("Capture"), 50));
        QVERIFY(m->isEmpty());

        m->onCaptureButtonPressed();
        QCOMPARE(requests.count(), 1);
        m->importSpectrum(capture(QStringLiteral("Capture"), 50));
        QCOMPARE(m->sampleList().size(), size_t(1));
        m->importSpectrum(capture(QStringLiteral("Capture"), 50));
        QCOMPARE(m->sampleList().size(), size_t(1));

        // A forced import consumes the request.
        m->onCaptureButtonPressed();
        m->importSpectrum(capture(QStringLiteral("sent"), 50), true);
        m->importSpectrum(capture(QStringLiteral("Capture"), 50));
        QCOMPARE(m->sampleList().size(), size_t(2));
    }

    // The tab's own capture is measured against the reference (and the
    // reference material's coefficients): the row equals that of the same
    // capture sent in percent, as the chart sends it, and a flat 40 % sample
    // under E lies on the white point with L* from its level.
    void ownCaptureMeasuredAgainstReference_data()
    {
        QTest::addColumn<double>("coefficient");
        QTest::newRow("material not known: %T") << 1.0;
        QTest::newRow("material reflecting half: %R") << 0.5;
    }

    void ownCaptureMeasuredAgainstReference()
    {
        QFETCH(double, coefficient);
        setSettings(int(ILLUMINANT_E), 2);
        ModLighting m;
        // A lamp that is anything but flat, and a sample passing 40 % of it.
        Spectrum::SpectrumObject lamp = capture(QStringLiteral("Capture"), 0);
        Spectrum::SpectrumObject light = lamp;
        Spectrum::SpectrumObject sent = lamp;
        for (int i = 0; i < lamp.processedX.size(); ++i) {
            lamp.processedY[i] = 200.0 + 3000.0 * std::exp(-std::pow((lamp.processedX[i] - 600.0) / 90.0, 2));
            light.processedY[i] = 0.4 * lamp.processedY[i];
            sent.processedY[i] = 40.0 * coefficient;
        }
        m.onNewReference(lamp);
        if (coefficient != 1.0)
            m.setReferenceMaterial(lamp.processedX, QVector<double>(lamp.processedX.size(), coefficient));
        for (int i = 0; i < 2; ++i) {
            m.onCaptureButtonPressed();
            m.importSpectrum(light);
        }
        sent.name = QStringLiteral("sent");
        m.importSpectrum(sent, true);
        QCOMPARE(m.sampleList().size(), size_t(3));
        QCOMPARE(cell(m, 0, 0), QStringLiteral("Capture 1"));
        QCOMPARE(cell(m, 1, 0), QStringLiteral("Capture 2"));
        for (int column = 1; column < 9; ++column)
            QCOMPARE(cell(m, 0, column), cell(m, 2, column));

        const ColorimetryRecord &r = m.sampleList().front()->record;
        FUZZY_COMPARE_TOL(r.at(R::CHROMA_X), 1.0 / 3.0, 1e-5);
        FUZZY_COMPARE_TOL(r.at(R::CHROMA_Y), 1.0 / 3.0, 1e-5);
        FUZZY_COMPARE_TOL(r.at(R::Y), 0.4 * coefficient, 1e-6);
        FUZZY_COMPARE_TOL(r.at(R::L_STAR), 116.0 * std::cbrt(0.4 * coefficient) - 16.0, 1e-4);
    }

    // The tab's own capture that gives no colour (a reference of zeros, a
    // sample at 0 everywhere) is refused with the reason, not listed with
    // x, y "nan" and a CCT of the smallest integer.
    void ownCaptureWithoutColourIsRefused_data()
    {
        QTest::addColumn<double>("referenceLevel");
        QTest::addColumn<double>("sampleLevel");
        QTest::addColumn<QString>("said");
        QTest::newRow("reference of zeros") << 0.0 << 500.0 << "The reference reads 0 everywhere";
        QTest::newRow("reference below zero") << -3.0 << 500.0 << "The reference reads 0 everywhere";
        QTest::newRow("sample of zeros") << 1000.0 << 0.0 << "The sample reads 0 against the reference";
        QTest::newRow("sound") << 1000.0 << 400.0 << QString();
    }

    void ownCaptureWithoutColourIsRefused()
    {
        QFETCH(double, referenceLevel);
        QFETCH(double, sampleLevel);
        QFETCH(QString, said);
        setSettings(int(ILLUMINANT_D65), 2);
        ModLighting m;
        m.onNewReference(capture(QStringLiteral("Capture"), referenceLevel));
        m.onCaptureButtonPressed();
        m.importSpectrum(capture(QStringLiteral("Capture"), sampleLevel));
        if (said.isEmpty()) {
            QCOMPARE(m.sampleList().size(), size_t(1));
            const ColorimetryRecord &r = m.sampleList().front()->record;
            QVERIFY(std::isfinite(r.at(R::CHROMA_X)) && std::isfinite(r.at(R::CHROMA_Y)));
            for (int column = 1; column < 9; ++column)
                QVERIFY2(!cell(m, 0, column).contains(QLatin1String("nan")) &&
                             !cell(m, 0, column).contains(QLatin1String("-2147483648")),
                         qPrintable(cell(m, 0, column)));
        } else {
            QCOMPARE(m.sampleList().size(), size_t(0));
            QVERIFY2(popupText(m).startsWith(said), qPrintable(popupText(m)));
        }
    }

    // The tab's own capture is measured with the dark as it was when it was
    // asked: DARK switched off while it is in flight leaves the session's
    // answer without the subtraction, and the module puts it back. A
    // request that ended without a capture leaves nothing armed.
    void ownCaptureKeepsTheDarkItWasAskedWith_data()
    {
        QTest::addColumn<bool>("darkSubtracted"); // by the session, when the answer came
        QTest::addColumn<bool>("lost");
        QTest::addColumn<int>("samples");
        QTest::newRow("dark in force throughout") << true << false << 1;
        QTest::newRow("dark switched off in flight") << false << false << 1;
        QTest::newRow("request lost: a later capture is not taken") << true << true << 0;
    }

    void ownCaptureKeepsTheDarkItWasAskedWith()
    {
        QFETCH(bool, darkSubtracted);
        QFETCH(bool, lost);
        QFETCH(int, samples);
        setSettings(int(ILLUMINANT_E), 2);
        ModLighting m;
        m.onBoardReady(true);
        m.onDarkChanged(true);
        m.onRefValidChanged(true);
        Spectrum::SpectrumObject lamp = capture(QStringLiteral("Capture"), 0);
        QVector<double> dark(lamp.processedX.size());
        Spectrum::SpectrumObject light = lamp;
        for (int i = 0; i < lamp.processedX.size(); ++i) {
            lamp.processedY[i] = 200.0 + 3000.0 * std::exp(-std::pow((lamp.processedX[i] - 600.0) / 90.0, 2));
            dark[i] = 480.0 + (i % 7);
            light.processedY[i] = 0.4 * lamp.processedY[i] + (darkSubtracted ? 0.0 : dark[i]);
        }
        m.onNewReference(lamp);
        m.onCaptureButtonPressed();
        if (lost)
            m.onCaptureLost(QStringLiteral("ABORT"));
        m.onOwnCapture(light, darkSubtracted, dark);
        QCOMPARE(m.sampleList().size(), size_t(samples));
        if (samples > 0)
            FUZZY_COMPARE_TOL(m.sampleList().front()->record.at(R::Y), 0.4, 1e-6);
    }

    void deltaEBetweenChosenSamples()
    {
        D65Module m;
        m->importSpectrum(capture(QStringLiteral("white"), 100), true);
        m->importSpectrum(capture(QStringLiteral("grey"), 50), true);
        m->importSpectrum(capture(QStringLiteral("grey"), 20), true); // same name: the later one counts
        auto *first = child<QComboBox>(*m, "CBLIST_Sample1");
        auto *second = child<QComboBox>(*m, "CBLIST_Sample2");
        QCOMPARE(first->count(), 3);
        second->setCurrentIndex(1);

        const LabValue white = Colorimetry::labOf(m->sampleList()[0]->record);
        const LabValue darkGrey = Colorimetry::labOf(m->sampleList()[2]->record);
        QCOMPARE(m->currentDeltaE1976(), Colorimetry::deltaE1976(white, darkGrey));
        QCOMPARE(m->currentDeltaE2000(), double(Colorimetry::deltaE2000(white, darkGrey)));
        QCOMPARE(child<QLabel>(*m, "DeltaE1976")->text(), QString::number(m->currentDeltaE1976(), 'f', 4));
        QCOMPARE(child<QLabel>(*m, "DeltaE2000")->text(), QString::number(m->currentDeltaE2000(), 'f', 4));
        QVERIFY(m->currentDeltaE1976() > 40);

        // A name that matches nothing keeps the previous values.
        const double before = m->currentDeltaE1976();
        first->addItem(QStringLiteral("nobody"));
        first->setCurrentIndex(first->count() - 1);
        QCOMPARE(m->currentDeltaE1976(), before);
    }

    void clearing()
    {
        D65Module m;
        m->importSpectrum(capture(QStringLiteral("white"), 100), true);
        m->importSpectrum(capture(QStringLiteral("grey"), 30), true);
        child<QComboBox>(*m, "CBLIST_Sample2")->setCurrentIndex(1);
        QVERIFY(m->currentDeltaE1976() > 0);
        child<QPushButton>(*m, "clearButton")->click();
        QVERIFY(m->isEmpty());
        QCOMPARE(child<CustomTable>(*m, "sampleTable")->rowCount(), 0);
        QCOMPARE(child<QLabel>(*m, "DeltaE1976")->text(), QStringLiteral("0.0000"));
        QCOMPARE(child<QLabel>(*m, "DeltaE2000")->text(), QStringLiteral("0.0000"));
        QCOMPARE(child<QComboBox>(*m, "CBLIST_Sample1")->count(), 0);
        for (const QQGraphicsView *view : {m->diagram1960(), m->diagram1976()}) {
            QCOMPARE(view->pointVisible, QVector<int>(20, 0).toList());
            QCOMPARE(ellipseCount(view), 0);
            QCOMPARE(view->scene()->items().size(), 1); // the background alone
        }
        QCOMPARE(m->currentIlluminant(), uint32_t(ILLUMINANT_D65));
    }

    void onlyTwentySamplesAreDrawn()
    {
        D65Module m;
        for (int i = 0; i < 21; ++i)
            m->importSpectrum(capture(QStringLiteral("s%1").arg(i), 5 + 4 * i, 380 + 10 * i, 780), true);
        QCOMPARE(child<CustomTable>(*m, "sampleTable")->rowCount(), 21);
        for (QQGraphicsView *view : {m->diagram1960(), m->diagram1976()}) {
            QCOMPARE(view->pointVisible.size(), 20);
            QCOMPARE(view->pointVisible, QVector<int>(20, 1).toList());
            m->drawDiagram(view);
            QCOMPARE(ellipseCount(view), 20);
        }
    }

    void diagramPixels_data()
    {
        QTest::addColumn<bool>("is1960");
        QTest::addColumn<double>("u");
        QTest::addColumn<double>("v");
        QTest::addColumn<QPoint>("pixel");
        QTest::newRow("1960") << true << 0.2 << 0.3 << QPoint(802, 384);
        QTest::newRow("1976") << false << 0.2 << 0.5 << QPoint(718, 406);
        QTest::newRow("1960 not a number") << true << std::nan("") << std::nan("") << QPoint(INT_MIN, INT_MIN);
    }
    void diagramPixels()
    {
        QFETCH(bool, is1960);
        QFETCH(double, u);
        QFETCH(double, v);
        QFETCH(QPoint, pixel);
        D65Module m;
        QQGraphicsView *view = is1960 ? m->diagram1960() : m->diagram1976();
        if (is1960)
            m->setDiagramPoint1960(3, u, v, 300, 20, -1);
        else
            m->setDiagramPoint1976(3, u, v, 300, 20, -1);
        QCOMPARE(QPoint(view->pointX[3], view->pointY[3]), pixel);
        QCOMPARE(view->pointColour[3], QColor(300 & 0xFF, 20, 255));
        QCOMPARE(view->pointVisible[3], 1);
        m->setDiagramPoint1960(20, 0.1, 0.1, 0, 0, 0); // no such slot: nothing happens
        QCOMPARE(m->diagram1960()->pointX.size(), 20);
    }

    void diagramBackgrounds()
    {
        const QImage cie1960(QStringLiteral(":/img/img/CIE_1960_UCS.png"));
        const QImage cie1976(QStringLiteral(":/img/img/CIE_1976_UCS.png"));
        QCOMPARE(cie1960.size(), QSize(2130, 1467));
        QCOMPARE(cie1976.size(), QSize(2048, 2048));
        // Inside the locus near the white point: opaque and pale; far outside: transparent.
        QCOMPARE(qAlpha(cie1960.pixel(186 + 616, 1308 - 924)), 255);
        QCOMPARE(qAlpha(cie1976.pixel(102 + 610, 1946 - 1443)), 255);
        QCOMPARE(qAlpha(cie1976.pixel(1900, 120)), 0);
    }

    // The diagram shown follows the view's size and the chosen tab.
    void resizingAndSwitchingRedraw()
    {
        D65Module m;
        m->show();
        QVERIFY(QTest::qWaitForWindowExposed(&*m));
        const auto backgroundSize = [](const QQGraphicsView *view) {
            for (const QGraphicsItem *item : view->scene()->items()) {
                if (const auto *pixmap = qgraphicsitem_cast<const QGraphicsPixmapItem *>(item))
                    return pixmap->pixmap().size();
            }
            return QSize();
        };
        const auto fitted = [](const QQGraphicsView *view, QSize picture) {
            return picture.scaled(view->size(), Qt::KeepAspectRatio);
        };
        QQGraphicsView *view1976 = m->diagram1976();
        QQGraphicsView *view1960 = m->diagram1960();
        QTRY_COMPARE_WITH_TIMEOUT(backgroundSize(view1976), fitted(view1976, QSize(2048, 2048)),
                                  TestWaits::conditionMs);
        m->resize(1800, 1000);
        QTRY_COMPARE_WITH_TIMEOUT(backgroundSize(view1976), fitted(view1976, QSize(2048, 2048)),
                                  TestWaits::conditionMs);
        QCOMPARE(backgroundSize(view1960), QSize()); // hidden: not drawn yet

        child<QTabWidget>(*m, "tabWidget")->setCurrentIndex(1);
        QTRY_COMPARE_WITH_TIMEOUT(backgroundSize(view1960), fitted(view1960, QSize(2130, 1467)),
                                  TestWaits::conditionMs);
        QVERIFY(!backgroundSize(view1960).isEmpty());
    }

    void renamingInTheTable()
    {
        D65Module m;
        m->importSpectrum(capture(QStringLiteral("first"), 100), true);
        m->importSpectrum(capture(QStringLiteral("second"), 50), true);
        auto *combo1 = child<QComboBox>(*m, "CBLIST_Sample1");
        auto *combo2 = child<QComboBox>(*m, "CBLIST_Sample2");
        combo2->setCurrentIndex(1);
        child<CustomTable>(*m, "sampleTable")->item(1, 0)->setText(QStringLiteral("red, dark"));
        QCOMPARE(m->sampleList()[1]->name, QStringLiteral("red; dark"));
        QCOMPARE(cell(*m, 1, 0), QStringLiteral("red; dark"));
        QCOMPARE(combo1->itemText(1), QStringLiteral("red; dark"));
        QCOMPARE(combo2->currentIndex(), 0); // its name is gone
        // Other columns are not editable by the table and are rewritten.
        m->onTableEdited(0, 3, QStringLiteral("edited"));
        QCOMPARE(cell(*m, 0, 3), QStringLiteral("255 , 255 , 255"));
        m->onTableEdited(7, 0, QStringLiteral("nobody"));
        QCOMPARE(m->sampleList().size(), size_t(2));
    }

    void settings_data()
    {
        QTest::addColumn<QVariant>("illuminant");
        QTest::addColumn<QVariant>("degree");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("tenDegrees");
        QTest::newRow("absent") << QVariant() << QVariant() << QStringLiteral("E") << false;
        QTest::newRow("A, 10") << QVariant(0) << QVariant(10) << QStringLiteral("A") << true;
        QTest::newRow("C, odd degree") << QVariant(2) << QVariant(7) << QStringLiteral("C") << false;
    }
    void settings()
    {
        QFETCH(QVariant, illuminant);
        QFETCH(QVariant, degree);
        QFETCH(QString, shown);
        QFETCH(bool, tenDegrees);
        setSettings(illuminant, degree);
        ModLighting m;
        QCOMPARE(child<QComboBox>(m, "CB_ILLUMINANT")->currentText(), shown);
        QCOMPARE(m.currentIlluminant(), illuminantIndex(shown));
        QCOMPARE(m.currentObserverFlag() != 0, tenDegrees);

        // Choices in the form are stored at once.
        child<QRadioButton>(m, "RB_10")->click();
        child<QComboBox>(m, "CB_ILLUMINANT")->setCurrentText(QStringLiteral("D50"));
        QSettings stored;
        QCOMPARE(stored.value(QStringLiteral("ModLighting/Illuminant")).toInt(), 3);
        QCOMPARE(stored.value(QStringLiteral("ModLighting/Degree")).toInt(), 10);
        QCOMPARE(m.currentObserverFlag(), 1u);
        QCOMPARE(m.currentIlluminant(), uint32_t(ILLUMINANT_D50));
    }

    void saveFailuresSayWhy_data() { SaveFailures::addRows(); }

    // A failed save says why, after the usual lead, and leaves what was there.
    void saveFailuresSayWhy()
    {
        const SaveFailures::Folder folder(QStringLiteral("csv"));
        if (const char *unseen = folder.unseenBecause())
            QSKIP(unseen);
        QVERIFY(folder.isReady());
        D65Module m;
        m->importSpectrum(capture(QStringLiteral("white"), 100), true);
        QVERIFY(!m->writeColorimetryData(folder.target()));
        QCOMPARE(popupText(*m), folder.said(QStringLiteral("An error occured while opening file. Please try again")));
        QVERIFY(folder.untouched());
    }

    void dataFileThroughTheModule()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lighting.csv"));
        {
            D65Module m;
            QVERIFY(!m->writeColorimetryData(path));
            QCOMPARE(popupText(*m), QStringLiteral("No sample to save: capture or open one first."));
            QVERIFY(!QFile::exists(path));
            m->importSpectrum(capture(QStringLiteral("white"), 100), true);
            m->importSpectrum(capture(QStringLiteral("grey, 30"), 30), true);
            child<QComboBox>(*m, "CBLIST_Sample2")->setCurrentIndex(1);
            m->onDarkChanged(true);
            QVERIFY(m->writeColorimetryData(path));
            QVERIFY(!m->writeColorimetryData(dir.filePath(QStringLiteral("no/such/folder.csv"))));
            QCOMPARE(popupText(*m), QStringLiteral("An error occured while opening file. Please try again\n"
                                                   "The folder %1 does not exist.")
                                        .arg(dir.filePath(QStringLiteral("no/such"))));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.value(1), QByteArray("Dark set,yes"));
        QCOMPARE(lines.value(3), QByteArray("Illuminant,D65"));
        QVERIFY(lines.value(7).startsWith("grey; 30, "));
        QVERIFY(lines.value(6).contains(", 6500.0000, 100.0000, "));
        QCOMPARE(lines.value(9), QByteArray("DeltaE Sample 2,grey; 30"));

        setSettings(int(ILLUMINANT_A), 10);
        ModLighting m;
        QVERIFY(readInTurn(m, path));
        QCOMPARE(m.sampleList().size(), size_t(2));
        QCOMPARE(m.sampleList()[1]->name, QStringLiteral("grey; 30"));
        QVERIFY(m.sampleList()[1]->processedY.isEmpty());
        QCOMPARE(m.sampleList()[0]->record.cct, 6500); // kept: a read sample is not recomputed
        QCOMPARE(child<QComboBox>(m, "CB_ILLUMINANT")->currentText(), QStringLiteral("D65"));
        QVERIFY(child<QRadioButton>(m, "RB_2")->isChecked());
        QCOMPARE(child<QComboBox>(m, "CBLIST_Sample2")->currentIndex(), 1);
        QVERIFY(m.currentDeltaE1976() > 20);
        QCOMPARE(cell(m, 0, 6), QStringLiteral("6500K"));
        // The L,C,H cell shows the file's L*, as the L,a,b cell does.
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(cell(m, row, 8).section(QStringLiteral(" , "), 0, 0),
                     cell(m, row, 7).section(QStringLiteral(" , "), 0, 0));
        }
        QVERIFY(cell(m, 1, 8).startsWith(QStringLiteral("61.")));

        QVERIFY(readInTurn(m, path));
        QCOMPARE(m.sampleList().size(), size_t(4));

        // A second file asked for while one is read is refused and said; the
        // first one joins once read.
        QSignalSpy read(&m, &ModLighting::colorimetryDataRead);
        m.readColorimetryData(path);
        m.readColorimetryData(path);
        QCOMPARE(popupText(m), QStringLiteral("Another file is being opened: open this one once it is shown."));
        QTRY_COMPARE_WITH_TIMEOUT(read.size(), 2, TestWaits::conditionMs);
        QCOMPARE(m.sampleList().size(), size_t(6));

        QVERIFY(readInTurn(m, dir.filePath(QStringLiteral("missing.csv"))));
        QCOMPARE(popupText(m), QStringLiteral("An error occured while opening file. Please try again"));
        QFile empty(dir.filePath(QStringLiteral("empty.csv")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(readInTurn(m, empty.fileName()));
        QCOMPARE(popupText(m), QStringLiteral("This file is empty or invalid"));
        QVERIFY(readInTurn(m, QString()));
        QCOMPARE(popupText(m), QStringLiteral("An error occured while opening the file"));
        QCOMPARE(m.sampleList().size(), size_t(6));
    }

    // A saved file reopens to what the tab showed when it was saved, whatever
    // the illuminant, observer and board (reference material known or not)
    // of the tab that opens it. A reference without light at the blue end
    // gives the samples measured against it no value there: they are
    // refused, saying where, rather than listed (and saved) with 0 %R there.
    void dataFileReopensAsShown_data()
    {
        QTest::addColumn<int>("illuminant");
        QTest::addColumn<int>("degree");
        QTest::addColumn<bool>("board");
        QTest::addColumn<double>("darkBelowNm"); // the reference holds no light up to there
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("said");
        QTest::newRow("D65, 2 degrees, no board") << int(ILLUMINANT_D65) << 2 << false << 0.0 << 4 << QString();
        QTest::newRow("A, 10 degrees, board") << int(ILLUMINANT_A) << 10 << true << 0.0 << 4 << QString();
        QTest::newRow("E, 2 degrees, board") << int(ILLUMINANT_E) << 2 << true << 0.0 << 4 << QString();
        // Dark points short of the colour grid weigh in no colour.
        QTest::newRow("no light below 378 nm") << int(ILLUMINANT_D65) << 10 << true << 378.0 << 4 << QString();
        QTest::newRow("no light below 400 nm") << int(ILLUMINANT_D50) << 10 << true << 400.0 << 1
                                               << QStringLiteral("The sample has no value at 380-400 nm");
        QTest::newRow("no light at 600-620 nm, no board") << int(ILLUMINANT_C) << 2 << false << -600.0 << 1
                                                          << QStringLiteral("The sample has no value at 600-620 nm");
    }

    void dataFileReopensAsShown()
    {
        QFETCH(int, illuminant);
        QFETCH(int, degree);
        QFETCH(bool, board);
        QFETCH(double, darkBelowNm);
        QFETCH(int, listed);
        QFETCH(QString, said);
        setSettings(illuminant, degree);
        ModLighting m;
        const Spectrum::SpectrumObject lamp = lampCounts();
        QVector<double> material;
        for (double nm : lamp.processedX)
            material << 0.95 - 0.0004 * (nm - 300.0);
        if (board)
            m.setReferenceMaterial(lamp.processedX, material);

        // As the chart sends it: already in percent.
        Spectrum::SpectrumObject sent = capture(QStringLiteral("sent"), 0);
        for (int i = 0; i < sent.processedY.size(); ++i)
            sent.processedY[i] = 20.0 + 60.0 / (1.0 + std::exp((sent.processedX[i] - 560.0) / 25.0));
        m.importSpectrum(sent, true);

        // A positive bound darkens the reference below it; a negative one
        // darkens 20 nm from its magnitude on (at the dark, a little under).
        Spectrum::SpectrumObject reference = lamp;
        for (int i = 0; i < reference.processedX.size(); ++i) {
            const double nm = reference.processedX[i];
            if ((darkBelowNm > 0 && nm <= darkBelowNm) ||
                (darkBelowNm < 0 && nm >= -darkBelowNm && nm <= -darkBelowNm + 20))
                reference.processedY[i] = i % 2 ? 0.0 : -1.5;
        }
        m.onNewReference(reference);
        if (!said.isEmpty()) {
            // The chart sends a spectrum measured against that reference with
            // gaps where the reference is dark.
            Spectrum::SpectrumObject gapped = sent;
            gapped.name = QStringLiteral("sent with gaps");
            for (int i = 0; i < gapped.processedX.size(); ++i) {
                if (reference.processedY[i] <= 0)
                    gapped.processedY[i] = std::numeric_limits<double>::quiet_NaN();
            }
            m.importSpectrum(gapped, true);
            QVERIFY2(popupText(m).startsWith(said), qPrintable(popupText(m)));
        }
        // Reddish, bluish and grey samples, measured against the reference.
        const std::function<double(double)> passes[] = {
            [](double nm) { return 0.1 + 0.7 / (1.0 + std::exp(-(nm - 590.0) / 20.0)); },
            [](double nm) { return 0.15 + 0.6 * std::exp(-std::pow((nm - 460.0) / 40.0, 2)); },
            [](double) { return 0.37; },
        };
        for (const auto &pass : passes) {
            Spectrum::SpectrumObject light = lamp;
            for (int i = 0; i < light.processedY.size(); ++i)
                light.processedY[i] = pass(light.processedX[i]) * lamp.processedY[i];
            m.onCaptureButtonPressed();
            m.importSpectrum(light);
        }
        QCOMPARE(int(m.sampleList().size()), listed);
        if (!said.isEmpty())
            QVERIFY2(popupText(m).startsWith(said), qPrintable(popupText(m)));
        child<QComboBox>(m, "CBLIST_Sample2")->setCurrentIndex(listed - 1);
        const QStringList shown = shownValues(m);
        for (const QString &value : shown)
            QVERIFY2(!value.contains(QLatin1String("nan")), qPrintable(value));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lighting.csv"));
        QVERIFY(m.writeColorimetryData(path));

        setSettings(illuminant == int(ILLUMINANT_A) ? int(ILLUMINANT_E) : int(ILLUMINANT_A), degree == 2 ? 10 : 2);
        ModLighting reopened;
        if (!board)
            reopened.setReferenceMaterial(lamp.processedX, material);
        QVERIFY(readInTurn(reopened, path));
        QCOMPARE(shownValues(reopened), shown);
    }

    // The script path without a reference: logged, unanswered, and the
    // module's own illuminant and observer stay those of its form.
    void intercomRequestLeavesTheModuleAlone()
    {
        D65Module m;
        m->importSpectrum(capture(QStringLiteral("white"), 100), true);
        const ColorimetryRecord before = m->sampleList().front()->record;
        const BaseSpectrum spectrum{{380, 780}, {50, 50}};

        QTest::ignoreMessage(QtDebugMsg, "[LIGHTING] Error : invalid length");
        m->importSpectrumFromIntercom(QStringLiteral("script"), spectrum, ILLUMINANT_A, 1);

        Spectrum::SpectrumObject reference = capture(QStringLiteral("Reference"), 80);
        m->onNewReference(reference);
        QVERIFY(child<QCheckBox>(*m, "CB_Reference")->isChecked());
        m->setReferenceMaterial({300, 900}, {0.9, 0.9});
        m->importSpectrumFromIntercom(QStringLiteral("script"), spectrum, ILLUMINANT_A, 1);

        QCOMPARE(m->currentIlluminant(), uint32_t(ILLUMINANT_D65));
        QCOMPARE(m->currentObserverFlag(), 0u);
        m->recomputeAll();
        QCOMPARE(m->sampleList().size(), size_t(1));
        QCOMPARE(m->sampleList().front()->record.values, before.values);
        QCOMPARE(m->sampleList().front()->record.cct, 6500);
    }

    // A script's spectrum related to a reference without light at the blue
    // end has no value there: its answer carries no colour, not the colour
    // of a sample reflecting nothing there.
    void intercomAnswerWithoutLightHasNoColour_data()
    {
        QTest::addColumn<double>("darkLevel");
        QTest::newRow("reference at the dark") << 0.0;
        QTest::newRow("reference below the dark") << -2.0;
    }

    void intercomAnswerWithoutLightHasNoColour()
    {
        QFETCH(double, darkLevel);
        D65Module m;
        QList<ColorimetryRecord> answers;
        QObject::connect(m.module.get(), &ModLighting::scriptColourReady,
                         [&answers](const QString &, const ColorimetryRecord &record) { answers << record; });
        Spectrum::SpectrumObject reference = capture(QStringLiteral("Reference"), 80);
        for (int i = 0; i < reference.processedX.size(); ++i) {
            if (reference.processedX[i] <= 420)
                reference.processedY[i] = darkLevel;
        }
        m->onNewReference(reference);
        m->setReferenceMaterial({300, 900}, {0.5, 0.5});
        m->importSpectrumFromIntercom(QStringLiteral("probe"), {{300, 900}, {40, 40}}, ILLUMINANT_D65, 0);
        QCOMPARE(answers.size(), 1);
        const ColorimetryRecord &record = answers.at(0);
        for (int position : {R::X, R::Y, R::Z, R::L_STAR})
            QVERIFY2(std::isnan(record.at(position)), qPrintable(QString::number(record.at(position))));
    }

    // What a script receives: its spectrum over the reference, times the
    // material, in percent, under the illuminant and observer it asked for.
    void intercomAnswerRelatesToReferenceAndMaterial()
    {
        D65Module m;
        QTcpSocket script;
        script.connectToHost(QHostAddress::LocalHost, intercomPort);
        QVERIFY(script.waitForConnected(TestWaits::conditionMs));
        QTest::qWait(50); // the link accepts the connection

        m->onNewReference(capture(QStringLiteral("Reference"), 80));
        m->setReferenceMaterial({300, 900}, {0.5, 0.5});
        // 40 % of a reference at 80 % of a material reflecting 50 %: 25 %.
        m->importSpectrumFromIntercom(QStringLiteral("probe"), {{300, 900}, {40, 40}}, ILLUMINANT_A, 0);

        VeltranovaIntercomData::PacketStreamReader reader;
        auto packet = std::make_unique<VeltranovaIntercomData::Packet>();
        bool received = false;
        const auto poll = [&] {
            if (!received) {
                reader.append(script.readAll());
                received = reader.next(*packet);
            }
            return received;
        };
        QTRY_VERIFY_WITH_TIMEOUT(poll(), TestWaits::conditionMs);
        QCOMPARE(packet->opcode, 21);
        QCOMPARE(packet->sourceId, 1);
        QCOMPARE(int(packet->destinationCount), 1);
        QCOMPARE(packet->destinationIds[0], 7);
        const QByteArray payload(reinterpret_cast<const char *>(packet->payload), packet->payloadLength);
        QCOMPARE(payload.size(), 2 + 5 + 2 + 36 * 4);
        QCOMPARE(payload.mid(0, 7), QByteArray("\x05\x00probe", 7));
        QCOMPARE(payload.mid(7, 2), QByteArray("\x24\x00", 2));
        const auto value = [&payload](int index) {
            float v;
            std::memcpy(&v, payload.constData() + 9 + 4 * index, sizeof v);
            return double(v);
        };

        const std::vector<double> grey(CieTables::gridPoints, 0.25);
        ColorimetryRecord expected;
        QVERIFY(Colorimetry::computeColorimetry(grey.data(), CieTables::illuminantTable(ILLUMINANT_A).constData(), 2,
                                                expected));
        FUZZY_COMPARE_TOL(value(0), expected.at(R::X_RATIO), 1e-6); // position 22
        FUZZY_COMPARE_TOL(value(6), expected.at(R::WHITE_X), 1e-6); // position 28
        FUZZY_COMPARE_TOL(value(15), expected.at(R::X), 1e-6);      // position 1
        FUZZY_COMPARE_TOL(value(16), 0.25, 1e-6);                   // Y
        FUZZY_COMPARE_TOL(value(20), expected.at(R::L_STAR), 1e-5); // position 6
        FUZZY_COMPARE_TOL(value(31), expected.at(R::V_STAR), 1e-5); // position 17
        FUZZY_COMPARE_TOL(value(32), expected.at(R::L_STAR), 1e-5); // position 19
        QCOMPARE(value(35), double(expected.cct));
        QCOMPARE(expected.cct, 2857); // the white of A: only the level changed
        QCOMPARE(m->currentIlluminant(), uint32_t(ILLUMINANT_D65));
    }
};

QTEST_MAIN(TestModLighting)
#include "tst_modlighting.moc"
