#pragma once

#include <QMap>
#include <QStringList>
#include <QTabWidget>

#include <memory>

class IModuleGui;
class QSettings;

// One registered tab. Borrows its page and module: the page belongs to the
// tab widget once it is a tab, the module to the main window.
struct TabEntry {
    QString name;                 // fixed English name; the key of the entry
    QWidget *page = nullptr;      // not owned
    IModuleGui *module = nullptr; // not owned; none for a plain page
    qint32 index = -1;            // position at the last saveTabOrder
    bool visible = false;
};

// The main window's tab widget. Tabs are registered, hidden, shown and
// selected by a fixed English name; only the displayed text is translated
// (context "SpectroTabWidget"), so user modes and the saved order work in
// every language. The user's tab order is kept in the settings store.
class SpectroTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit SpectroTabWidget(QWidget *parent = nullptr);
    ~SpectroTabWidget() override;

    // Use these instead of QTabWidget::addTab: pages added there get no entry.
    // An empty name takes the page's object name; the form's pages
    // "tab_normal" and "tab_admin" become "Spectrum" and "Calibration".
    void addTab(QWidget *page, const QString &name);
    void addModuleTab(IModuleGui *module, const QString &name);

    void hideTab(const QString &name);
    void showTab(const QString &name);
    // Goes to the index recorded at the last save of the order.
    void selectTab(const QString &name);

    // Registered name of the tab at index (empty for a page without entry),
    // for callers that act on the current tab whatever the language.
    QString tabName(int index) const;
    QString currentTabName() const;
    // Whether the registered tab is shown (false for a name without entry).
    bool isTabShown(const QString &name) const;

    // Start-up restore of a saved current index: indexes from the last tab on
    // give index 0 (the last tab is never restored), a hidden tab gives the
    // Spectrum tab.
    void restoreCurrentIndex(int index);

protected:
    void changeEvent(QEvent *event) override;

private Q_SLOTS:
    void onTabChanged(int index);
    void onTabMoved(int from, int to);

private:
    void registerTab(QWidget *page, IModuleGui *module, QString name);
    void arrangeTabs();
    void saveTabOrder();
    void setTabShown(const QString &name, bool visible);

    QMap<QString, TabEntry> tabs;
    QStringList order;
    std::unique_ptr<QSettings> settings;
    bool arranging = false; // our own tab moves are not user moves
};
