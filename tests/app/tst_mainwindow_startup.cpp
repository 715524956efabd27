/*
 * Checks with Qt Test what MainWindow shows and holds right after construction, how its tabs,
 * chart signals and close step behave, and what its destruction takes down. One shared window is
 * built once on an emptied settings store and is only read by the start-up checks; every test that
 * emits, switches tabs or closes builds its own local MainWindow, so the shared one stays in its
 * first state. init empties QSettings before each test, so a tab index or geometry stored by one
 * test's close never reaches the next. Data-driven tests pair a `_data` slot whose rows hold
 * object names and expected values; `child` looks widgets up by those names. QuestionAnswerer
 * answers the modal question that close may raise.
 */
#include "DeviceSessionTestAccess.h"
#include "InternalPython.h"
#include "MainWindow.h"
#include "MobileLine.h"
#include "ModAutorecal.h"
#include "ModBeerLambert.h"
#include "ModLighting.h"
#include "ModPython.h"
#include "ModSmartSource.h"
#include "ModTimelapse.h"
#include "Notifier.h"
#include "OrlaChart.h"
#include "PyLink.h"
#include "SettingsNames.h"
#include "SpectroTabWidget.h"
#include "Switch.h"
#include "TestWaits.h"

#include <QAction>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace
{

// Empties the application's default settings store, so a window built afterwards starts as on a
// first run.
void clearSettings()
{
    QSettings().clear();
}

// Reads the tab index that a window's close writes; with nothing stored the result is an invalid
// QVariant, which compares unequal to any QVariant holding a number.
QVariant storedTabIndex()
{
    return QSettings()
        .value(QStringLiteral("MainWindow/INDEX.TAB"));
}

// Searches all descendants, not only direct children, by object name, with T defaulting to
// QWidget. On a miss it logs the name and returns null, so a failed lookup can be traced in the
// output.
template <typename T = QWidget> T *child(const MainWindow &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning() << "no object" << name;
    return found;
}

// Answers the next modal question box with the given button. Pending
// answers end with the object, so none leaks into a later test.
class QuestionAnswerer : public QObject
{
public:
    // The zero delay runs the first attempt as soon as an event loop turns, and the modal box's
    // own loop is enough, so the answerer can be created before the call that opens the box.
    explicit QuestionAnswerer(QMessageBox::StandardButton button) : button(button)
    {
        QTimer::singleShot(0, this, [this] { answer(); });
    }

    // Set only once a message box was found and clicked; tests read it to tell whether a question
    // was raised at all.
    bool asked = false;

private:
    // Polls every 10 ms until the active modal widget is a QMessageBox. Other modal widgets are
    // ignored, and the polling continues until one is found or the object ends.
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, this, [this] { answer(); });
            return;
        }
        asked = true;
        box->button(button)->click();
    }

    QMessageBox::StandardButton button;
};

} // namespace

// Qt Test runs the private slots in declaration order, calling init before each one. The shared
// window is built in initTestCase after the store is cleared.
class TstMainWindowStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Start-up state on an empty settings store.
    void tabs_data();
    void tabs();
    void formValues_data();
    void formValues();
    void hiddenItems_data();
    void hiddenItems();
    void statusAndTitle();
    void boardButtonsWaitForABoard();
    void parameterRecord();
    void intensityCalibrationGraphs_data();
    void intensityCalibrationGraphs();
    void intensityCalibrationPlot();
    void wavelengthCalibrationControls();
    void lambdaLines_data();
    void lambdaLines();
    void sensorImage();
    void deviceTimers();
    void modulesInactiveOnSpectrumTab();

    // Construction with stored settings.
    void restoredHiddenTabSelectsSpectrum();

    // Wiring.
    void chartFeedbackReachesUnitButtons_data();
    void chartFeedbackReachesUnitButtons();
    void globalReferenceEnablesRelativeUnits();

    // Tabs, mode and close.
    void autoCalibrationTab();
    void beerLambertTabStopsLiveFeed();
    void modeWithoutGuiHidesWindow();
    void closeWithoutData();
    void windowFitsTheScreenAndKeepsItsPlace();
    void closeAsksWhenDataMayBeUnsaved_data();
    void closeAsksWhenDataMayBeUnsaved();

    // Destruction.
    void destructionEndsTimersAndEngine();

private:
    // Reset in cleanupTestCase once every test has read it.
    std::unique_ptr<MainWindow> startup; // built once on an empty store, read only
};

void TstMainWindowStartup::initTestCase()
{
    // Cleared before the shared window is built, so it sees no stored tab index or geometry.
    clearSettings();
    // The script link on any free port: a test running beside this one may
    // hold the default port, which the status bar would then report.
    qputenv(PyLink::portVariable, "0");
    // Built after both steps above, so its construction reads the empty store and the free-port
    // setting.
    startup = std::make_unique<MainWindow>();
}

void TstMainWindowStartup::cleanupTestCase()
{
    startup.reset();
}

void TstMainWindowStartup::init()
{
    // The shared window is already built, so this clearing only affects windows that tests
    // construct themselves.
    clearSettings();
}

// The index column is each tab's position in the default order. At start only Spectrum, at index
// 0, is visible.
void TstMainWindowStartup::tabs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("visible");
    QTest::newRow("Spectrum") << "Spectrum" << 0 << true;
    QTest::newRow("Timelapse") << "Timelapse" << 1 << false;
    QTest::newRow("Beer-Lambert") << "Beer-Lambert" << 2 << false;
    QTest::newRow("Colorimetry") << "Colorimetry" << 3 << false;
    QTest::newRow("Smart Source") << "Smart Source" << 4 << false;
    QTest::newRow("Python") << "Python" << 5 << false;
    QTest::newRow("Calibration") << "Calibration" << 6 << false;
    QTest::newRow("Auto-calibration") << "Auto-calibration" << 7 << false;
}

void TstMainWindowStartup::tabs()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(bool, visible);

    auto *tabs = child<SpectroTabWidget>(*startup, "tabWidget");
    // The count of eight is checked in every row, so a tab added or removed fails all of them.
    QCOMPARE(tabs->count(), 8);
    QCOMPARE(tabs->tabName(index), name);
    QCOMPARE(tabs->isTabVisible(index), visible);
    QCOMPARE(tabs->currentTabName(), QStringLiteral("Spectrum"));
}

void TstMainWindowStartup::formValues_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("exposure") << "ETEB"
                              << "text" << QVariant(QStringLiteral("10"));
    QTest::newRow("gain") << "GGEB"
                          << "text" << QVariant(QStringLiteral("2.0"));
    QTest::newRow("absolute enabled") << "YRAWCB"
                                      << "enabled" << QVariant(true);
    QTest::newRow("transmittance waits for a reference") << "YTRACB"
                                                         << "enabled" << QVariant(false);
    QTest::newRow("reflectance waits for a reference") << "YREFCB"
                                                       << "enabled" << QVariant(false);
    QTest::newRow("absorbance waits for a reference") << "YABSCB"
                                                      << "enabled" << QVariant(false);
    QTest::newRow("live feed enabled") << "LFCB"
                                       << "enabled" << QVariant(true);
    QTest::newRow("image page shown") << "CALSW"
                                      << "currentIndex" << QVariant(0);
}

void TstMainWindowStartup::formValues()
{
    QFETCH(QString, object);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);

    // The property is read by name through Qt's meta-object system. QCOMPARE of two QVariants
    // needs matching types as well as values, hence a string for `text`, a bool for `enabled` and
    // an int for `currentIndex`.
    QObject *target = child<QObject>(*startup, object.toLatin1().constData());
    QVERIFY(target);
    QCOMPARE(target->property(property.toLatin1().constData()), expected);
}

void TstMainWindowStartup::hiddenItems_data()
{
    QTest::addColumn<QString>("object");
    // Each object name serves both as the row tag and as the row's data, so a failure names the
    // widget.
    for (const char *name : {"BTFWHM",          "ICCB",           "PMCB",        "LED1CB",        "LED2CB",   "PCCB",
                             "CALRB4",          "label_CORETEMP", "LB_CORETEMP", "label_BATTERY", "LB_BATT",  "LB_MODE",
                             "SLB_MODE",        "LB_SOURCE",      "SLB_SOURCE",  "LB_EXPO",       "SLB_EXPO", "LB_GAIN",
                             "SLB_GAIN",        "LB_CYCLES",      "SLB_CYCLES",  "LB_REST",       "SLB_REST", "LFAE",
                             "GV_SPECTRALVIEW", "BTRAMANRECAL",   "FRCB"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TstMainWindowStartup::hiddenItems()
{
    QFETCH(QString, object);
    // Uses the default QWidget type, since only the hidden state is checked.
    QWidget *widget = child(*startup, object.toLatin1().constData());
    QVERIFY(widget);
    QVERIFY(widget->isHidden());
}

void TstMainWindowStartup::statusAndTitle()
{
    // The message is set during construction; with no board attached it is the service start, not
    // a connection.
    QCOMPARE(startup->statusBar()->currentMessage(), QStringLiteral("service started"));
    const QString title = startup->windowTitle();
    QVERIFY2(title.startsWith(QLatin1String("Veltranova v")), qPrintable(title));
    QVERIFY2(title.endsWith(QLatin1String(" Beta version")), qPrintable(title));
    // On an empty store the window starts maximised; with stored geometry it does not, as
    // windowFitsTheScreenAndKeepsItsPlace checks.
    QVERIFY(startup->isMaximized());
    QCOMPARE(child<QAction>(*startup, "actionBaseline_fit")->isVisible(), false);
    // The colorimetry files are offered only with their module switched on.
    for (const char *action : {"actionOpen_Colorimetry_Data", "actionSave_Colorimetry_Data"})
        QVERIFY2(!child<QAction>(*startup, action)->isVisible(), action);
}

void TstMainWindowStartup::boardButtonsWaitForABoard()
{
    // A local window, because this test emits a module signal that the shared one must not
    // receive.
    MainWindow window;
    const char *const boardButtons[] = {"BGBT", "REFBT", "CSBT", "PREHEATBT"};
    for (const char *name : boardButtons)
        QVERIFY2(!child(window, name)->isEnabled(), name);
    // A module's parameter change does not wake DARK without a board.
    emit window.modBeerLambert->devParamsChanged(window.params);
    for (const char *name : boardButtons)
        QVERIFY2(!child(window, name)->isEnabled(), name);
    QCOMPARE(child<QLabel>(window, "LB_STATUS")->text(), QStringLiteral("disconnected"));
}

void TstMainWindowStartup::parameterRecord()
{
    const OrlaParams &params = startup->params;
    // QCOMPARE needs both sides to have the same type, hence the quint32 counter and the `u`
    // suffixes below. The four points carry 101 to 104 as both pixel and wavelength.
    for (quint32 i = 0; i < 4; ++i) {
        QCOMPARE(params.calibrationPoints[i].pixel, 101 + i);
        QCOMPARE(params.calibrationPoints[i].wavelength, 101 + i);
    }
    QCOMPARE(params.spectrometerType, 0);
    QCOMPARE(params.calibrationMethod, 0);
    QCOMPARE(params.startWavelength, 300u);
    QCOMPARE(params.stopWavelength, 900u);
    QCOMPARE(params.pointCount, 1200u);
    QCOMPARE(startup->deviceState, 0);
    QCOMPARE(startup->captureAllowed, false);
    QCOMPARE(startup->modeGui, MODE_WITH_GUI);
}

void TstMainWindowStartup::intensityCalibrationGraphs_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");
    // The name is compared exactly as the graph carries it.
    QTest::newRow("0") << 0 << "Curent correction" << QColor(0, 255, 0);
    // The dark theme's shades.
    QTest::newRow("1") << 1 << "New correction" << QColor(255, 120, 120);
    QTest::newRow("2") << 2 << "Source file" << QColor(255, 255, 0);
    QTest::newRow("3") << 3 << "Captured data" << QColor(Qt::white);
    QTest::newRow("4") << 4 << "Corrected capture" << QColor(120, 170, 255);
    QTest::newRow("5") << 5 << "Master" << QColor(0, 255, 255);
}

void TstMainWindowStartup::intensityCalibrationGraphs()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QColor, colour);

    auto *plot = child<QCustomPlot>(*startup, "CALCP");
    // Every row also checks the count of six, pen width 1, visibility and an empty data set for
    // its graph.
    QCOMPARE(plot->graphCount(), 6);
    QCPGraph *graph = plot->graph(index);
    QCOMPARE(graph->name(), name);
    QCOMPARE(graph->pen().color(), colour);
    QCOMPARE(graph->pen().width(), 1);
    QVERIFY(graph->visible());
    QCOMPARE(graph->dataCount(), 0);
}

void TstMainWindowStartup::intensityCalibrationPlot()
{
    auto *plot = child<QCustomPlot>(*startup, "CALCP");
    QVERIFY(plot->legend->visible());
    QCOMPARE(plot->xAxis->label(), QStringLiteral("wavelength (nm)"));
    // Matches the 300 to 900 nm start and stop wavelengths checked in parameterRecord.
    QCOMPARE(plot->xAxis->range(), QCPRange(300, 900));
    QCOMPARE(plot->yAxis->label(), QStringLiteral("Intensity (a.u.)"));
    QCOMPARE(plot->yAxis->range(), QCPRange(0, 1024));
    QCOMPARE(plot->yAxis->labelFont().pointSize(), 18);
    QCOMPARE(plot->xAxis->upperEnding().style(), QCPLineEnding::esSpikeArrow);
    QVERIFY(plot->interactions().testFlag(QCP::iSelectPlottables));
}

void TstMainWindowStartup::wavelengthCalibrationControls()
{
    auto *method = child<QComboBox>(*startup, "WVCALCB");
    QCOMPARE(method->count(), 2);
    QCOMPARE(method->currentText(), QStringLiteral("polynomial"));
    // Page 1 of the stacked widget is expected together with the polynomial choice.
    QCOMPARE(child<QStackedWidget>(*startup, "WVCALSW")->currentIndex(), 1);

    auto *fit = child<QTableWidget>(*startup, "WVCALTB1");
    QCOMPARE(fit->rowCount(), 1);
    QCOMPARE(fit->columnCount(), 2);
    QCOMPARE(fit->horizontalHeaderItem(0)->text(), QStringLiteral("Degree"));
    QCOMPARE(fit->horizontalHeaderItem(1)->text(), QStringLiteral("R²"));
    QCOMPARE(fit->item(0, 0)->text(), QStringLiteral("3"));
    // The degree cell takes input, while the R² cell holds a read-only "-" until a fit fills it.
    QVERIFY(fit->item(0, 0)->flags().testFlag(Qt::ItemIsEditable));
    QCOMPARE(fit->item(0, 1)->text(), QStringLiteral("-"));
    QVERIFY(!fit->item(0, 1)->flags().testFlag(Qt::ItemIsEditable));
    QCOMPARE(Qt::Alignment(fit->item(0, 1)->textAlignment()), Qt::Alignment(Qt::AlignCenter));

    auto *points = child<QTableWidget>(*startup, "WVCALTB2");
    QCOMPARE(points->rowCount(), 0);
    QStringList headers;
    // The headers are collected first, so one comparison shows the whole list on a mismatch.
    for (int column = 0; column < points->columnCount(); ++column)
        headers << points->horizontalHeaderItem(column)->text();
    QCOMPARE(headers, QStringList({"Pix", "Theor. λ(nm)", "Est. λ(nm)", "Δλ(nm)"}));
    QCOMPARE(points->contextMenuPolicy(), Qt::CustomContextMenu);
}

void TstMainWindowStartup::lambdaLines_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("spinBox");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("1 violet") << 0 << "SPL1" << QColor(238, 130, 238);
    QTest::newRow("2 blue") << 1 << "SPL2" << QColor(0, 0, 255);
    QTest::newRow("3 green") << 2 << "SPL3" << QColor(0, 255, 0);
    QTest::newRow("4 orange") << 3 << "SPL4" << QColor(255, 165, 0);
}

void TstMainWindowStartup::lambdaLines()
{
    QFETCH(int, line);
    QFETCH(QString, spinBox);
    QFETCH(QColor, colour);

    // Line indexes 0 to 3 pair with spin boxes SPL1 to SPL4.
    mobileLine *lambda = startup->lambdaLines[line];
    QVERIFY(lambda);
    QCOMPARE(lambda->scene(), startup->lineScene);
    // Each line's position starts at the value of its spin box.
    QCOMPARE(lambda->getPosition(), child<QSpinBox>(*startup, spinBox.toLatin1().constData())->value());
    const QList<QGraphicsItem *> parts = lambda->childItems();
    QVERIFY(!parts.isEmpty());
    // The first child item is expected to be the coloured stroke; qgraphicsitem_cast returns null
    // for any other item type, which the next check catches.
    auto *stroke = qgraphicsitem_cast<QGraphicsLineItem *>(parts.first());
    QVERIFY(stroke);
    QCOMPARE(stroke->pen().color(), colour);
}

void TstMainWindowStartup::sensorImage()
{
    // 1280 × 1000 = 1,280,000 bytes. Counting the zero bytes as equal to the size shows that the
    // raw buffer is all zeros.
    const int size = 1280 * 1000;
    QCOMPARE(startup->rawImage.size(), size);
    QCOMPARE(startup->rawImage.count('\0'), size);
    QCOMPARE(startup->spareImage.size(), size);
    QVERIFY(startup->imageScene);
    // Parented to the window, so Qt deletes the scene with it.
    QCOMPARE(startup->imageScene->parent(), startup.get());
}

void TstMainWindowStartup::deviceTimers()
{
    MainWindow window;
    // The fast tick is 10 ms and the supervision is 250 ms.
    QCOMPARE(window.session->fastTimer().interval(), 10);
    QCOMPARE(window.session->slowTimer().interval(), 250);
    // No board: the supervision looks for one; the tick has nothing to read.
    QVERIFY(!window.session->fastTimer().isActive());
    QVERIFY(window.session->slowTimer().isActive());
    // The capture timeout is single-shot and does not run at start.
    QVERIFY(window.session->captureTimeoutTimer().isSingleShot());
    QVERIFY(!window.session->captureTimeoutTimer().isActive());
}

void TstMainWindowStartup::modulesInactiveOnSpectrumTab()
{
    // Six modules; a failure prints the module's title.
    const QList<IModule *> modules{startup->modTimelapse, startup->modLighting, startup->modBeerLambert,
                                   startup->modAutorecal, startup->modPython,   startup->modSmartSource};
    for (IModule *module : modules)
        QVERIFY2(!module->active, qPrintable(module->title));
}

void TstMainWindowStartup::restoredHiddenTabSelectsSpectrum()
{
    // Index 5 is the hidden Python tab in the default order.
    QSettings()
        .setValue(QStringLiteral("MainWindow/INDEX.TAB"), 5);
    // Built after the value is stored, so the constructor reads it.
    MainWindow window;
    auto *tabs = child<SpectroTabWidget>(window, "tabWidget");
    QCOMPARE(tabs->tabName(5), QStringLiteral("Python"));
    QCOMPARE(tabs->currentTabName(), QStringLiteral("Spectrum"));
    // The stored index is not applied, so the Python module is not activated.
    QVERIFY(!window.modPython->active);
}

void TstMainWindowStartup::chartFeedbackReachesUnitButtons_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("button");
    // Each signal name is an OrlaChart member invoked by name with one bool argument; the button
    // is the unit choice it should check.
    QTest::newRow("wave numbers") << "force_cm1"
                                  << "XCCB";
    QTest::newRow("Raman shift") << "force_raman"
                                 << "XRCB";
    QTest::newRow("nanometres") << "force_nm"
                                << "XNCB";
    QTest::newRow("transmittance") << "force_percentT"
                                   << "YTRACB";
    QTest::newRow("reflectance") << "force_percentR"
                                 << "YREFCB";
    QTest::newRow("absorbance") << "force_percentA"
                                << "YABSCB";
    QTest::newRow("absolute") << "force_absolute"
                              << "YRAWCB";
}

void TstMainWindowStartup::chartFeedbackReachesUnitButtons()
{
    QFETCH(QString, signal);
    QFETCH(QString, button);

    MainWindow window;
    auto *target = child<QAbstractButton>(window, button.toLatin1().constData());
    // XNCB and YRAWCB are checked at start, so the signal would change nothing.
    if (button == QLatin1String("XNCB") || button == QLatin1String("YRAWCB")) {
        // Checked at start: move away first so the signal has something to do.
        child<QAbstractButton>(window, button.startsWith('X') ? "XCCB" : "YABSCB")->setChecked(true);
        QVERIFY(!target->isChecked());
    }
    // invokeMethod returns false when the chart has no member of that name taking a bool, which
    // fails the row instead of passing silently.
    QVERIFY(
        QMetaObject::invokeMethod(child<OrlaChart>(window, "GV"), signal.toLatin1().constData(), Q_ARG(bool, true)));
    QVERIFY(target->isChecked());
}

void TstMainWindowStartup::globalReferenceEnablesRelativeUnits()
{
    MainWindow window;
    auto *chart = child<OrlaChart>(window, "GV");
    // A set reference enables transmittance, reflectance and absorbance; clearing it disables them
    // again, back to the start state checked in formValues.
    emit chart->globalReferenceSet(true);
    for (const char *name : {"YTRACB", "YREFCB", "YABSCB"})
        QVERIFY2(child(window, name)->isEnabled(), name);
    emit chart->globalReferenceSet(false);
    for (const char *name : {"YTRACB", "YREFCB", "YABSCB"})
        QVERIFY2(!child(window, name)->isEnabled(), name);
}

void TstMainWindowStartup::autoCalibrationTab()
{
    MainWindow window;
    auto *tabs = child<SpectroTabWidget>(window, "tabWidget");

    // Shown, it does not take the place of the tab shown.
    window.setAutoCalibrationTabVisible(true);
    QCOMPARE(tabs->currentTabName(), QStringLiteral("Spectrum"));
    // Index 7 is the auto-calibration position from tabs_data.
    QVERIFY(tabs->isTabVisible(7));
    tabs->selectTab(QStringLiteral("Auto-calibration"));
    // Selecting the tab activates its module, and hiding the tab below deactivates it.
    QVERIFY(window.modAutorecal->active);

    // Hidden while shown, it gives way to Spectrum.
    window.setAutoCalibrationTabVisible(false);
    QCOMPARE(tabs->currentTabName(), QStringLiteral("Spectrum"));
    QVERIFY(!tabs->isTabVisible(7));
    QVERIFY(!window.modAutorecal->active);
}

void TstMainWindowStartup::beerLambertTabStopsLiveFeed()
{
    MainWindow window;
    auto *tabs = child<SpectroTabWidget>(window, "tabWidget");
    auto *liveFeed = child<Switch>(window, "LFCB");
    DeviceSessionTestAccess::flags(*window.session).deviceState = 1; // as with a board: the switch turns on
    liveFeed->setChecked(true);
    QVERIFY(liveFeed->isChecked());

    // Index 2 is Beer-Lambert in the default order; switching by index still runs the window's tab
    // handling.
    tabs->setCurrentIndex(2);
    QCOMPARE(tabs->currentTabName(), QStringLiteral("Beer-Lambert"));
    QVERIFY(!liveFeed->isChecked());
    QVERIFY(!liveFeed->isEnabled());

    // Returning to Spectrum re-enables the switch but leaves it off; the live feed is not resumed.
    tabs->selectTab(QStringLiteral("Spectrum"));
    QVERIFY(liveFeed->isEnabled());
    QVERIFY(!liveFeed->isChecked());
}

void TstMainWindowStartup::modeWithoutGuiHidesWindow()
{
    MainWindow window;
    // The mode is set before show; the window then hides itself, and QTRY polls until it is
    // invisible or TestWaits::conditionMs runs out.
    window.setModeGUI(MODE_NO_GUI);
    window.show();
    QCOMPARE(window.modeGui, MODE_NO_GUI);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), TestWaits::conditionMs);
    // Sets the notifier back to the with-GUI mode before the next test.
    notifier::setMuted(MODE_WITH_GUI);
}

void TstMainWindowStartup::closeWithoutData()
{
    MainWindow window;
    window.setAutoCalibrationTabVisible(true);
    child<SpectroTabWidget>(window, "tabWidget")->selectTab(QStringLiteral("Auto-calibration"));
    // Answering No would keep the window open if a question came; `asked` staying false shows that
    // an empty chart raises none.
    QuestionAnswerer answerer(QMessageBox::No);
    QVERIFY(window.close());
    QVERIFY(!answerer.asked);
    // Close stored 7, the index of the auto-calibration tab that was current.
    QCOMPARE(storedTabIndex(), QVariant(7));
}

// The first window fits the available screen, however much the form holds;
// the place and size it had when closed come back at the next start.
void TstMainWindowStartup::windowFitsTheScreenAndKeepsItsPlace()
{
    QRect kept;
    {
        MainWindow first;
        // Waits until the window is on screen, so its geometry reflects what the window manager
        // allowed.
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        const QRect available = first.screen()->availableGeometry();
        // What a window manager lets the window shrink to.
        const QSize least = first.minimumSize().expandedTo(first.minimumSizeHint());
        QVERIFY2(least.width() <= available.width() && least.height() <= available.height(),
                 qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                                .arg(least.width())
                                .arg(least.height())
                                .arg(available.width())
                                .arg(available.height())));
        // The frame geometry includes the decorations, so the whole window fits the available
        // area.
        QVERIFY(first.frameGeometry().width() <= available.width() &&
                first.frameGeometry().height() <= available.height());
        // Leaves the maximised state, so the geometry set next takes effect.
        first.showNormal();
        // Three quarters of the available size, but never below the least size. For example, an
        // available area of 1920 × 1040 gives 1440 × 780.
        const QSize size = least.expandedTo(available.size() * 3 / 4);
        const QSize slack = available.size() - size;
        // Centres the window: with 1920 × 1040 available and 1440 × 780 wanted, the slack is 480 ×
        // 260 and the offset is (240, 130).
        first.setGeometry(QRect(available.topLeft() + QPoint(slack.width() / 2, slack.height() / 2), size));
        // Polled, because the window manager may apply the new geometry later.
        QTRY_COMPARE_WITH_TIMEOUT(first.geometry().size(), size, TestWaits::conditionMs);
        kept = first.geometry();
        // This close stores the geometry; leaving the block destroys the first window before the
        // second is built.
        QVERIFY(first.close());
    }
    MainWindow second;
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    // The place may move by the frame's height to keep the title bar on the screen.
    QCOMPARE(second.geometry().size(), kept.size());
    QCOMPARE(second.geometry().x(), kept.x());
    // Restored geometry means the window does not start maximised as it does on an empty store.
    QVERIFY(!second.isMaximized());
}

void TstMainWindowStartup::closeAsksWhenDataMayBeUnsaved_data()
{
    // The answer is stored as an int and cast back to a StandardButton when the answerer is built.
    QTest::addColumn<bool>("twoEmptyGraphs");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("graph with points, No") << false << int(QMessageBox::No) << false;
    QTest::newRow("graph with points, Yes") << false << int(QMessageBox::Yes) << true;
    QTest::newRow("two empty graphs, No") << true << int(QMessageBox::No) << false;
}

void TstMainWindowStartup::closeAsksWhenDataMayBeUnsaved()
{
    QFETCH(bool, twoEmptyGraphs);
    QFETCH(int, answer);
    QFETCH(bool, closes);

    MainWindow window;
    auto *chart = child<OrlaChart>(window, "GV");
    // Either two graphs without points, or one spectrum with the points (400, 1) and (500, 2);
    // both cases must raise the question.
    if (twoEmptyGraphs) {
        chart->addGraph();
        chart->addGraph();
    } else {
        chart->addSpectrum(QStringLiteral("sample"), {400, 500}, {1, 2});
    }

    // Created before close, so its timer fires inside the question box's own event loop.
    QuestionAnswerer answerer{QMessageBox::StandardButton(answer)};
    QCOMPARE(window.close(), closes);
    QVERIFY(answerer.asked);
    // A refused close leaves the window visible; an accepted one hides it.
    QCOMPARE(window.isVisible(), !closes);
    // 0 is stored even when the close is refused, so the tab index is written before the answer
    // takes effect.
    QCOMPARE(storedTabIndex(), QVariant(0));
}

void TstMainWindowStartup::destructionEndsTimersAndEngine()
{
    auto window = std::make_unique<MainWindow>();
    // QPointer becomes null when its object is destroyed, which shows whether the window's
    // destruction takes the engine and the session with it.
    QPointer<InternalPython> engine = window->mathEngine;
    QVERIFY(engine);
    QPointer<DeviceSession> session = window->session;
    window.reset();
    QVERIFY(engine.isNull());
    QVERIFY(session.isNull());

    // The next window supervises again.
    MainWindow next;
    // The new session's supervision timer runs, so nothing left over from the destroyed window
    // stops a later one.
    QVERIFY(next.session->slowTimer().isActive());
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstMainWindowStartup)
#include "tst_mainwindow_startup.moc"
