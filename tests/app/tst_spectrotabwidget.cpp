/*
 * Exercises the tab host that the main window fills: the order tabs take on registration, the
 * order kept under one settings key, hiding, showing and selecting by name, the active flag of
 * module tabs, independence from the display language, and restoring a current index. Each test
 * function starts from empty settings, may preset a saved order, then builds a Host that registers
 * pages in the main window's order. The results are read back as tab names, displayed texts,
 * hidden names, the current tab and the saved list. Form pages enter as plain widgets through
 * addTab and modules as FakeModule through addModuleTab.
 */
#include "IModule.h"
#include "SpectroTabWidget.h"
#include "SettingsNames.h"

#include <QCoreApplication>
#include <QHash>
#include <QSettings>
#include <QTabBar>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace
{

// presetOrder and savedOrder both go through this key, so it has to be the key the widget itself
// reads and writes.
const QString OrderKey = QStringLiteral("TabWidget/position");

// Registration order of the main window: the form's two pages, then the modules.
const QStringList FormThenModules = {"Spectrum",     "Calibration",      "Timelapse", "Colorimetry",
                                     "Beer-Lambert", "Auto-calibration", "Python",    "Smart Source"};
// Expected order when nothing is saved; it differs from FormThenModules, so each test shows that
// registration order is overridden.
const QStringList DefaultOrder = {"Spectrum",     "Timelapse", "Beer-Lambert", "Colorimetry",
                                  "Smart Source", "Python",    "Calibration",  "Auto-calibration"};
// The six names registered as FakeModule; activeModules also reports in this order.
const QStringList Modules = {"Timelapse", "Colorimetry", "Beer-Lambert", "Auto-calibration", "Python", "Smart Source"};

// A minimal IModuleGui that serves as its own page.
class FakeModule : public QWidget, public IModuleGui
{
public:
    explicit FakeModule(QWidget *parentWidget) : QWidget(parentWidget)
    {
        // Qualified because QWidget also has a member named parent; the qualifier picks the
        // interface's field.
        IModuleGui::parent = parentWidget;
        page = this;
    }
};

// Translates the tab names as a German catalogue would.
class GermanTabNames : public QTranslator
{
public:
    // Returns an empty string for other contexts and unknown words, which
    // QCoreApplication::translate treats as no translation and falls back to the source text.
    QString translate(const char *context, const char *sourceText, const char * = nullptr, int = -1) const override
    {
        static const QHash<QString, QString> words = {
            {"Spectrum", "Spektrum"},
            {"Calibration", "Kalibrierung"},
            {"Timelapse", "Zeitraffer"},
            {"Colorimetry", "Farbmessung"},
            {"Beer-Lambert", "Lambert-Beer"},
            {"Auto-calibration", "Autokalibrierung"},
            {"Smart Source", "Intelligente Quelle"},
            {"Python", "Python"},
        };
        // Only texts translated in the SpectroTabWidget context change, so the German row shows
        // that the widget translates its tab labels under that context.
        if (qstrcmp(context, "SpectroTabWidget") != 0)
            return QString();
        return words.value(QString::fromUtf8(sourceText));
    }
    // No catalogue is loaded, so the base class would report this translator as empty.
    bool isEmpty() const override { return false; }
};

// A tab host inside a window, with the pages and fake modules it registered.
struct Host {
    QWidget window;
    // Declared after window so window is built before this initialiser gives it as parent; as a
    // child it is deleted with window.
    SpectroTabWidget *tabs = new SpectroTabWidget(&window);
    // Kept by name for activeModules; the window owns the modules themselves.
    QHash<QString, FakeModule *> modules;

    void add(const QString &name)
    {
        // The form pages get empty texts; names() and texts() still expect "Spectrum" and
        // "Calibration", so the widget must derive both from the object names tab_normal and
        // tab_admin.
        if (name == "Spectrum" || name == "Calibration") {
            auto *page = new QWidget(&window);
            page->setObjectName(name == "Spectrum" ? "tab_normal" : "tab_admin");
            tabs->addTab(page, QString());
            return;
        }
        auto *module = new FakeModule(&window);
        modules.insert(name, module);
        tabs->addModuleTab(module, name);
    }
    void addAll(const QStringList &names)
    {
        for (const QString &name : names)
            add(name);
    }
    // Names are the tabs' fixed identities; texts() gives the displayed labels, which follow the
    // language.
    QStringList names() const
    {
        QStringList result;
        for (int i = 0; i < tabs->count(); ++i)
            result << tabs->tabName(i);
        return result;
    }
    QStringList texts() const
    {
        QStringList result;
        for (int i = 0; i < tabs->count(); ++i)
            result << tabs->tabText(i);
        return result;
    }
    QStringList hidden() const
    {
        QStringList result;
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                result << tabs->tabName(i);
        }
        return result;
    }
    // Walks Modules rather than the hash, so the order is fixed and names never registered are
    // skipped.
    QStringList activeModules() const
    {
        QStringList result;
        for (const QString &name : Modules) {
            if (modules.contains(name) && modules.value(name)->active)
                result << name;
        }
        return result;
    }
    // "hide:X", "show:X", "select:X" or "register:X".
    void run(const QStringList &operations)
    {
        for (const QString &operation : operations) {
            const QString verb = operation.section(':', 0, 0);
            const QString name = operation.section(':', 1);
            if (verb == "hide")
                tabs->hideTab(name);
            else if (verb == "show")
                tabs->showTab(name);
            else if (verb == "select")
                tabs->selectTab(name);
            else if (verb == "register")
                add(name);
        }
    }
};

// An empty list leaves the settings as init cleared them, which stands for a first start.
void presetOrder(const QStringList &order)
{
    if (!order.isEmpty())
        QSettings().setValue(OrderKey, order);
}

QStringList savedOrder()
{
    return QSettings().value(OrderKey).toStringList();
}

// A negative position appends; with(DefaultOrder, "Extra") puts Extra ninth.
QStringList with(QStringList list, const QString &name, int at = -1)
{
    list.insert(at < 0 ? list.size() : at, name);
    return list;
}

// Removes every occurrence, so with(without(L, n), n, 0) moves n to the front.
QStringList without(QStringList list, const QString &name)
{
    list.removeAll(name);
    return list;
}

} // namespace

class TstSpectroTabWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void registration_data();
    void registration();
    void userMove_data();
    void userMove();
    void operations_data();
    void operations();
    void namesIndependentOfLanguage_data();
    void namesIndependentOfLanguage();
    void restoreCurrentIndex_data();
    void restoreCurrentIndex();
};

// Runs before each test function and each data row, so no saved order leaks from one row into the
// next.
void TstSpectroTabWidget::init()
{
    QSettings().clear();
}

void TstSpectroTabWidget::registration_data()
{
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<QStringList>("expectedTabs");
    QTest::addColumn<QStringList>("expectedSaved");

    // Gives Calibration, Spectrum, Timelapse, Beer-Lambert, Colorimetry, Smart Source, Python,
    // Auto-calibration.
    const QStringList calibrationFirst = with(without(DefaultOrder, "Calibration"), "Calibration", 0);

    // Rows one and two: nothing is written until all eight names are registered. The last row
    // keeps "Zeitraffer" in the saved list although no tab carries it.
    QTest::newRow("first start, seven of eight registered: nothing saved")
        << QStringList() << without(FormThenModules, "Smart Source") << without(DefaultOrder, "Smart Source")
        << QStringList();
    QTest::newRow("first start, the eighth registers: default order saved")
        << QStringList() << FormThenModules << DefaultOrder << DefaultOrder;
    QTest::newRow("saved order puts Calibration before the first registered Spectrum")
        << calibrationFirst << QStringList{"Spectrum", "Calibration"} << QStringList{"Calibration", "Spectrum"}
        << calibrationFirst;
    QTest::newRow("saved order, all registered")
        << calibrationFirst << FormThenModules << calibrationFirst << calibrationFirst;
    QTest::newRow("unlisted name is appended and stands last")
        << DefaultOrder << with(FormThenModules, "Extra") << with(DefaultOrder, "Extra") << with(DefaultOrder, "Extra");
    QTest::newRow("saved name that never registers is skipped")
        << with(DefaultOrder, "Zeitraffer", 2) << FormThenModules << DefaultOrder
        << with(DefaultOrder, "Zeitraffer", 2);
}

void TstSpectroTabWidget::registration()
{
    QFETCH(QStringList, saved);
    QFETCH(QStringList, registered);
    QFETCH(QStringList, expectedTabs);
    QFETCH(QStringList, expectedSaved);

    presetOrder(saved);
    Host host;
    host.addAll(registered);

    QCOMPARE(host.names(), expectedTabs);
    // With no translator installed, each displayed text equals its name.
    QCOMPARE(host.texts(), expectedTabs);
    QCOMPARE(savedOrder(), expectedSaved);
}

void TstSpectroTabWidget::userMove_data()
{
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QStringList>("expectedSaved");

    // Gives Timelapse, Beer-Lambert, Spectrum, then the rest of DefaultOrder unchanged.
    QStringList moved = DefaultOrder;
    moved.move(0, 2);
    QTest::newRow("every listed name registered: the move is saved") << QStringList() << moved;
    // The saved list names a ninth tab that never registers, so the user's move leaves it as
    // preset.
    QTest::newRow("a listed name never registers: the move is not saved")
        << with(DefaultOrder, "Zeitraffer") << with(DefaultOrder, "Zeitraffer");
}

void TstSpectroTabWidget::userMove()
{
    QFETCH(QStringList, saved);
    QFETCH(QStringList, expectedSaved);

    presetOrder(saved);
    Host host;
    host.addAll(FormThenModules);
    // Stands for the user dragging the first tab to the third place.
    host.tabs->tabBar()->moveTab(0, 2);

    QCOMPARE(savedOrder(), expectedSaved);
    host.tabs->selectTab("Spectrum");
    // selectTab must find Spectrum by name at its new index 2, in both rows.
    QCOMPARE(host.tabs->currentIndex(), 2);
}

void TstSpectroTabWidget::operations_data()
{
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("expectedTabs");
    QTest::addColumn<QStringList>("expectedHidden");
    QTest::addColumn<QString>("expectedCurrent");
    QTest::addColumn<QStringList>("expectedActive");

    // With no operations, Spectrum is current and the test still expects every module to be marked
    // active.
    QTest::newRow("after registration every module is active")
        << QStringList() << DefaultOrder << QStringList() << "Spectrum" << Modules;
    QTest::newRow("hiding keeps the tab in its place")
        << QStringList{"hide:Timelapse"} << DefaultOrder << QStringList{"Timelapse"} << "Spectrum" << Modules;
    QTest::newRow("showing puts it back")
        << QStringList{"hide:Timelapse", "show:Timelapse"} << DefaultOrder << QStringList() << "Spectrum" << Modules;
    // Calibration here is a form page, so hiding works on plain pages as well as on modules.
    QTest::newRow("re-registering leaves hidden tabs hidden")
        << QStringList{"hide:Python", "hide:Calibration", "register:Extra"} << with(DefaultOrder, "Extra")
        << QStringList{"Python", "Calibration"} << "Spectrum" << Modules;
    QTest::newRow("a name no tab carries changes nothing")
        << QStringList{"hide:Nothing", "show:Nothing", "select:Nothing"} << DefaultOrder << QStringList() << "Spectrum"
        << Modules;
    QTest::newRow("selecting a module tab leaves only that module active")
        << QStringList{"select:Python"} << DefaultOrder << QStringList() << "Python" << QStringList{"Python"};
    QTest::newRow("selecting a plain page leaves no module active")
        << QStringList{"select:Calibration"} << DefaultOrder << QStringList() << "Calibration" << QStringList();
    QTest::newRow("the active flag follows the current tab")
        << QStringList{"select:Python", "select:Timelapse"} << DefaultOrder << QStringList() << "Timelapse"
        << QStringList{"Timelapse"};
}

void TstSpectroTabWidget::operations()
{
    QFETCH(QStringList, operations);
    QFETCH(QStringList, expectedTabs);
    QFETCH(QStringList, expectedHidden);
    QFETCH(QString, expectedCurrent);
    QFETCH(QStringList, expectedActive);

    Host host;
    host.addAll(FormThenModules);
    // Operations run in list order, after all eight tabs are registered.
    host.run(operations);

    QCOMPARE(host.names(), expectedTabs);
    QCOMPARE(host.hidden(), expectedHidden);
    QCOMPARE(host.tabs->currentTabName(), expectedCurrent);
    QCOMPARE(host.activeModules(), expectedActive);
}

// Tabs are registered, found and saved by their English names; only the
// displayed texts follow the language.
void TstSpectroTabWidget::namesIndependentOfLanguage_data()
{
    QTest::addColumn<bool>("german");
    QTest::addColumn<QString>("smartSourceText");

    QTest::newRow("English") << false << "Smart Source";
    QTest::newRow("German") << true << "Intelligente Quelle";
}

void TstSpectroTabWidget::namesIndependentOfLanguage()
{
    QFETCH(bool, german);
    QFETCH(QString, smartSourceText);

    // Installed only for the German row; the English row keeps the untranslated texts.
    GermanTabNames translator;
    if (german)
        QCoreApplication::installTranslator(&translator);

    const QStringList calibrationFirst = with(without(DefaultOrder, "Calibration"), "Calibration", 0);
    presetOrder(calibrationFirst);
    Host host;
    host.addAll(FormThenModules);

    QCOMPARE(host.names(), calibrationFirst);
    // Index 5 in calibrationFirst.
    const int smartSource = calibrationFirst.indexOf("Smart Source");
    QCOMPARE(host.tabs->tabText(smartSource), smartSourceText);

    // Hiding and selecting use the English name even while the German texts are shown.
    host.tabs->hideTab("Smart Source");
    QCOMPARE(host.hidden(), QStringList{"Smart Source"});
    host.tabs->selectTab("Python");
    QCOMPARE(host.tabs->currentTabName(), QString("Python"));

    // Swaps Calibration and Spectrum; the saved list must hold English names, not the German
    // texts.
    host.tabs->tabBar()->moveTab(0, 1);
    QStringList moved = calibrationFirst;
    moved.move(0, 1);
    QCOMPARE(savedOrder(), moved);

    QCoreApplication::removeTranslator(&translator);
}

void TstSpectroTabWidget::restoreCurrentIndex_data()
{
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expectedCurrent");

    // Gives Timelapse, Spectrum, Beer-Lambert, Colorimetry, Smart Source, Python, Calibration,
    // Auto-calibration.
    const QStringList timelapseFirst = with(without(DefaultOrder, "Timelapse"), "Timelapse", 0);

    // In DefaultOrder index 2 is Beer-Lambert.
    QTest::newRow("a visible tab is restored") << QStringList() << QStringList() << 2 << "Beer-Lambert";
    // Index 7 is Auto-calibration, the last tab; the fallback is index 0, Timelapse.
    QTest::newRow("the last tab is never restored: first tab") << timelapseFirst << QStringList() << 7 << "Timelapse";
    QTest::newRow("an index past the tabs: first tab") << timelapseFirst << QStringList() << 12 << "Timelapse";
    // Index 3 is the hidden Colorimetry; the fallback here is Spectrum by name, not the first tab
    // Timelapse.
    QTest::newRow("a hidden tab gives the Spectrum tab")
        << timelapseFirst << QStringList{"Colorimetry"} << 3 << "Spectrum";
}

void TstSpectroTabWidget::restoreCurrentIndex()
{
    QFETCH(QStringList, saved);
    QFETCH(QStringList, hidden);
    QFETCH(int, index);
    QFETCH(QString, expectedCurrent);

    presetOrder(saved);
    Host host;
    host.addAll(FormThenModules);
    // Python is current beforehand, so an expected result cannot come from a restore that left the
    // index alone.
    host.tabs->selectTab("Python");
    for (const QString &name : hidden)
        host.tabs->hideTab(name);

    host.tabs->restoreCurrentIndex(index);
    QCOMPARE(host.tabs->currentTabName(), expectedCurrent);
}

QTEST_MAIN(TstSpectroTabWidget)
#include "tst_spectrotabwidget.moc"
