/*
 * Keeps the main window's tabs under fixed English names, shows only a translated text, and keeps
 * the user's tab order in QSettings. Registering a tab adds an entry and appends an unknown name
 * to the order list; arrangeTabs then inserts or moves pages to follow that list, and saveTabOrder
 * records each page's position and writes the order back. Both selectTab and onTabChanged use the
 * positions recorded at the last save. The arranging flag lets onTabMoved tell the widget's own
 * moves from the user's drags, so only drags cause a save.
 */
#include "SpectroTabWidget.h"

#include "IModule.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <QTabBar>

namespace
{

const char *const Context = "SpectroTabWidget";
const char *const SpectrumName = QT_TRANSLATE_NOOP("SpectroTabWidget", "Spectrum");
const char *const CalibrationName = QT_TRANSLATE_NOOP("SpectroTabWidget", "Calibration");

// Order at the first start. Every tab name is listed here, which also gives
// translators the displayed texts.
const char *const DefaultOrder[] = {
    SpectrumName,
    QT_TRANSLATE_NOOP("SpectroTabWidget", "Timelapse"),
    QT_TRANSLATE_NOOP("SpectroTabWidget", "Beer-Lambert"),
    QT_TRANSLATE_NOOP("SpectroTabWidget", "Colorimetry"),
    QT_TRANSLATE_NOOP("SpectroTabWidget", "Smart Source"),
    QT_TRANSLATE_NOOP("SpectroTabWidget", "Python"),
    CalibrationName,
    QT_TRANSLATE_NOOP("SpectroTabWidget", "Auto-calibration"),
};

// Read once in the constructor and written by each saveTabOrder that gets past its size check.
const QString OrderKey = QStringLiteral("TabWidget/position");

QStringList defaultOrder()
{
    QStringList names;
    for (const char *name : DefaultOrder)
        names << QLatin1String(name);
    return names;
}

QString displayText(const QString &name)
{
    // The English name is the source text in the same context as the QT_TRANSLATE_NOOP marks, so a
    // name not marked there is shown as it is.
    return QCoreApplication::translate(Context, name.toUtf8().constData());
}

} // namespace

SpectroTabWidget::SpectroTabWidget(QWidget *parent)
    : QTabWidget(parent), settings(std::make_unique<QSettings>())
{
    // A missing key gives the default, and so does a stored empty list.
    order = settings->value(OrderKey, defaultOrder()).toStringList();
    if (order.isEmpty())
        order = defaultOrder();

    connect(this, &QTabWidget::currentChanged, this, &SpectroTabWidget::onTabChanged);
    connect(tabBar(), &QTabBar::tabMoved, this, &SpectroTabWidget::onTabMoved);
}

SpectroTabWidget::~SpectroTabWidget() = default;

void SpectroTabWidget::addTab(QWidget *page, const QString &name)
{
    registerTab(page, nullptr, name);
}

void SpectroTabWidget::addModuleTab(IModuleGui *module, const QString &name)
{
    registerTab(module->page, module, name);
}

void SpectroTabWidget::registerTab(QWidget *page, IModuleGui *module, QString name)
{
    if (name.isEmpty())
        name = page->objectName();
    if (name == QLatin1String("tab_normal"))
        name = QLatin1String(SpectrumName);
    else if (name == QLatin1String("tab_admin"))
        name = QLatin1String(CalibrationName);

    if (!order.contains(name))
        order.append(name);
    if (module)
        module->active = true;
    // A second page under a known name is not placed.
    if (!tabs.contains(name))
        tabs.insert(name, TabEntry{name, page, module, -1, true});

    // The first save records where existing tabs sit now. After arranging, the second save records
    // the new positions and writes the order. It writes only when entries and listed names are
    // equal in number: with 3 of the 8 default names registered, 3 differs from 8 and nothing is
    // written.
    saveTabOrder();
    arrangeTabs();
    saveTabOrder();
    // Hidden tabs stay hidden whatever the re-arrangement did.
    for (const TabEntry &entry : qAsConst(tabs)) {
        if (entry.index >= 0)
            setTabVisible(entry.index, entry.visible);
    }
}

// Puts the registered pages in the order of the list, each with its
// translated name as text. Names without an entry are skipped.
void SpectroTabWidget::arrangeTabs()
{
    arranging = true;
    int position = 0;
    // With arranging set, the tabMoved signal from moveTab does not reach saveTabOrder mid-loop.
    const QStringList names = order;
    for (const QString &name : names) {
        const auto entry = tabs.constFind(name);
        if (entry == tabs.constEnd())
            continue;
        const int current = indexOf(entry->page);
        if (current < 0) {
            insertTab(position, entry->page, displayText(name));
        } else {
            if (current != position)
                tabBar()->moveTab(current, position);
            setTabText(position, displayText(name));
        }
        // Position counts only names with an entry, so pages pack to the front in list order: for
        // order [A, B, C] with entries for A and C, A goes to 0 and C to 1.
        ++position;
    }
    arranging = false;
}

// Records each tab's position; rebuilds and persists the order only when
// every listed name belongs to a registered tab.
void SpectroTabWidget::saveTabOrder()
{
    // An entry whose page is no longer a tab keeps its old index.
    for (int p = 0; p < count(); ++p) {
        for (TabEntry &entry : tabs) {
            if (entry.page == widget(p))
                entry.index = p;
        }
    }

    if (tabs.size() != order.size())
        return;
    QStringList rebuilt;
    for (int i = 0; i < order.size(); ++i) {
        for (const TabEntry &entry : qAsConst(tabs)) {
            if (entry.index == i)
                rebuilt << entry.name;
        }
    }
    // A position with no entry, such as a page added straight through QTabWidget::addTab, leaves
    // rebuilt short; the old order is kept but still written.
    if (rebuilt.size() == order.size())
        order = rebuilt;
    settings->setValue(OrderKey, order);
}

void SpectroTabWidget::hideTab(const QString &name)
{
    setTabShown(name, false);
}

void SpectroTabWidget::showTab(const QString &name)
{
    setTabShown(name, true);
}

bool SpectroTabWidget::isTabShown(const QString &name) const
{
    // A missing name gives a default TabEntry, whose visible is false.
    return tabs.value(name).visible;
}

void SpectroTabWidget::setTabShown(const QString &name, bool visible)
{
    const auto entry = tabs.find(name);
    if (entry != tabs.end()) {
        const int p = indexOf(entry->page);
        if (p >= 0 && entry->visible != visible) {
            setTabVisible(p, visible);
            entry->visible = visible;
        }
        return;
    }
    // A page added behind the host's back can still be found by its text.
    for (int p = 0; p < count(); ++p) {
        // Compares against the displayed text, which may be translated.
        if (tabText(p) == name)
            setTabVisible(p, visible);
    }
}

void SpectroTabWidget::selectTab(const QString &name)
{
    const auto entry = tabs.constFind(name);
    if (entry != tabs.constEnd())
        setCurrentIndex(entry->index);
}

void SpectroTabWidget::changeEvent(QEvent *event)
{
    // The titles are the registered names in the language now in use.
    if (event->type() == QEvent::LanguageChange) {
        for (int i = 0; i < count(); ++i) {
            const QString name = tabName(i);
            if (!name.isEmpty())
                setTabText(i, displayText(name));
        }
    }
    QTabWidget::changeEvent(event);
}

QString SpectroTabWidget::tabName(int index) const
{
    const QWidget *page = widget(index);
    if (!page)
        return QString();
    for (const TabEntry &entry : tabs) {
        if (entry.page == page)
            return entry.name;
    }
    return QString();
}

QString SpectroTabWidget::currentTabName() const
{
    return tabName(currentIndex());
}

void SpectroTabWidget::restoreCurrentIndex(int index)
{
    // With 8 tabs, index 7 or higher gives 0.
    if (index >= count() - 1)
        setCurrentIndex(0);
    else if (isTabVisible(index))
        setCurrentIndex(index);
    else
        selectTab(QLatin1String(SpectrumName));
}

void SpectroTabWidget::onTabChanged(int index)
{
    for (const TabEntry &entry : qAsConst(tabs)) {
        // Only the module whose recorded index equals the new current index stays active.
        if (entry.module)
            entry.module->active = (entry.index == index);
    }
}

void SpectroTabWidget::onTabMoved(int, int)
{
    if (!arranging)
        saveTabOrder();
}
