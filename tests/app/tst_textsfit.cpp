#include "MainWindow.h"
#include "ModAutorecal.h"
#include "ModBeerLambert.h"
#include "ModTimelapse.h"
#include "SpectroTabWidget.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTableWidget>
#include <QtTest>

// Texts are shown whole in the window sizes of common laptop screens, in
// English, German and French (whose words are longer), at the normal font
// size and at the largest the settings offer; at the normal size every tab
// fits such a window without scrolling, in English and German.
class TstTextsFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textsAreShownWhole_data();
    void textsAreShownWhole();
    void tabsFitTheWindow_data();
    void tabsFitTheWindow();
};

namespace
{
// The largest font size the settings dialog accepts.
constexpr int largestFontSize = 20;

// What a widget's text needs: a button's text two pixels clear of its frame
// on either side; a switch, radio button or check box its indicator as well.
int neededWidth(const QWidget *widget)
{
    const QString text = widget->property("text").toString();
    if (qobject_cast<const QPushButton *>(widget))
        return widget->fontMetrics().horizontalAdvance(text) + 4;
    if (qobject_cast<const QAbstractButton *>(widget))
        return widget->sizeHint().width();
    return widget->fontMetrics().horizontalAdvance(text);
}

// Each widget of the list that is shown and narrower than its text.
QStringList cutTexts(const QList<QWidget *> &widgets)
{
    QStringList cut;
    for (const QWidget *widget : widgets) {
        if (widget->isVisible() && widget->width() < neededWidth(widget))
            cut << QStringLiteral("%1 \"%2\": %3 px for %4")
                       .arg(widget->objectName(), widget->property("text").toString())
                       .arg(widget->width())
                       .arg(neededWidth(widget));
    }
    return cut;
}

// Within each box, the shown widgets it lays out side by side: each pair
// that overlaps and each one lower than its text's line with its frame (its
// minimum size hint), as a layout given less room than it needs leaves them.
QStringList crowdedWidgets(const QList<QWidget *> &boxes)
{
    QStringList crowded;
    for (const QWidget *box : boxes) {
        QList<const QWidget *> shown;
        for (const QWidget *child : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && !child->isWindow())
                shown << child;
        }
        for (int i = 0; i < shown.size(); ++i) {
            const QWidget *widget = shown.at(i);
            if (widget->height() < widget->minimumSizeHint().height())
                crowded << QStringLiteral("%1: %2 px high for %3")
                               .arg(widget->objectName())
                               .arg(widget->height())
                               .arg(widget->minimumSizeHint().height());
            for (int j = i + 1; j < shown.size(); ++j) {
                if (widget->geometry().intersects(shown.at(j)->geometry()))
                    crowded << QStringLiteral("%1 overlaps %2").arg(widget->objectName(), shown.at(j)->objectName());
            }
        }
    }
    return crowded;
}

// Each column whose header or first value is not seen whole: the part of the
// column inside the table's viewport is narrower than the text with the
// cell's margins.
QStringList cutColumns(const QTableWidget *table)
{
    QStringList cut;
    const QHeaderView *header = table->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        const int left = header->sectionViewportPosition(column);
        const int shown = std::min(left + header->sectionSize(column), table->viewport()->width()) - left;
        const QString title = table->horizontalHeaderItem(column)->text();
        const QString value = table->item(0, column)->text();
        const int needed = std::max(header->fontMetrics().horizontalAdvance(title) + 4,
                                    table->fontMetrics().horizontalAdvance(value) + 6);
        if (shown < needed)
            cut << QStringLiteral("%1 \"%2\" \"%3\": %4 px for %5")
                       .arg(table->objectName(), title, value)
                       .arg(shown)
                       .arg(needed);
    }
    return cut;
}

// Layouts settle through posted requests, each of which may post the next
// one up the widget tree: a few rounds, whatever the machine's load.
void settle()
{
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
}

// The tabs a user may show, by their registered names.
const char *const allTabs[] = {"Spectrum",         "Calibration", "Timelapse", "Colorimetry", "Beer-Lambert",
                               "Auto-calibration", "Python",      "Smart Source"};

void addWindowRows(const QList<const char *> &languages, const QList<int> &fontSizes)
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("fontSize"); // 0: the normal one
    for (const QSize size : {QSize(1280, 720), QSize(1366, 768)}) {
        for (const char *language : languages) {
            for (int fontSize : fontSizes) {
                QTest::addRow("%dx%d %s font %s", size.width(), size.height(), language,
                              fontSize ? "largest" : "normal")
                    << size << QString::fromLatin1(language) << fontSize;
            }
        }
    }
}

// The main window at the test row's size, language and font size, as a new
// user has it, with the Auto-calibration tab in reach.
struct ShownWindow
{
    ShownWindow()
    {
        QFETCH(QSize, windowSize);
        QFETCH(QString, language);
        QFETCH(int, fontSize);
        QSettings().clear();
        // A size an earlier row stored is the whole application's.
        static const QFont startFont = QApplication::font();
        QApplication::setFont(startFont);
        if (fontSize)
            QSettings().setValue(QStringLiteral("MainWindow/fontSize"), QString::number(fontSize));
        window.reset(new MainWindow);
        window->loadLanguage(language);
        window->setAutoCalibrationTabVisible(true);
        window->showNormal();
        window->resize(windowSize);
    }
    ~ShownWindow() { window->loadLanguage(QStringLiteral("en")); }

    void show(const char *tab)
    {
        window->ui->tabWidget->showTab(QLatin1String(tab));
        window->ui->tabWidget->selectTab(QLatin1String(tab));
        settle();
    }

    std::unique_ptr<MainWindow> window;
};

// A series larger than the 3D view draws: the view and the note under it
// saying it is drawn thinned take the Timelapse tab's chart area.
constexpr int seriesLength = 100;

void showLargeSeries(ModTimelapse *timelapse)
{
    constexpr int points = 2048;
    QVector<double> x(points);
    for (int i = 0; i < points; ++i)
        x[i] = 350.0 + 0.5 * i;
    for (int capture = 0; capture < seriesLength; ++capture)
        timelapse->onNewCapture(x, QVector<double>(points, 1000.0 + capture));
    settle();
}

void setFirstRow(QTableWidget *table, const QStringList &values)
{
    if (table->rowCount() == 0)
        table->setRowCount(1);
    for (int column = 0; column < values.size(); ++column) {
        if (!table->item(0, column))
            table->setItem(0, column, new QTableWidgetItem);
        table->item(0, column)->setText(values.at(column));
    }
}
} // namespace

void TstTextsFit::textsAreShownWhole_data()
{
    addWindowRows({"en", "de", "fr"}, {0, largestFontSize});
}

void TstTextsFit::textsAreShownWhole()
{
    ShownWindow shown;
    MainWindow &window = *shown.window;
    Ui_MainWindow *form = window.ui;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto show = [&](const char *tab) { shown.show(tab); };

    QStringList cut;
    show("Spectrum");
    cut << cutTexts({form->PREHEATBT, form->BGBT,   form->REFBT,       form->CSBT,     form->ABBT,    form->CABT,
                     form->GC_CB,     form->CU_CB,  form->SMOOTHED_CB, form->AS_CB,    form->BTAS,    form->BTASX,
                     form->BTASY,     form->BTFWHM, form->XNCB,        form->XCCB,     form->XRCB,    form->YRAWCB,
                     form->YTRACB,    form->YREFCB, form->YABSCB,      form->label_24, form->label_25});

    // The capture settings of the left panel, beside every tab.
    cut << crowdedWidgets({form->gb_settings, form->groupBox_Camera});
    QList<QWidget *> settingsTexts;
    for (QLabel *label : form->gb_settings->findChildren<QLabel *>())
        settingsTexts << label;
    for (QAbstractButton *button : form->gb_settings->findChildren<QAbstractButton *>())
        settingsTexts << button;
    cut << cutTexts(settingsTexts);

    show("Calibration");
    form->CALRB2->click();
    // A calibration point's row, whose values the columns must show.
    window.addCalValue(-1);
    setFirstRow(form->WVCALTB2, {"1279", "1012.50", "1012.53", "-0.0312"});
    settle();
    cut << cutColumns(form->WVCALTB2);

    show("Auto-calibration");
    auto *autoCalibration = window.modAutorecal;
    cut << cutTexts({autoCalibration->findChild<QPushButton *>(QStringLiteral("PB_startCalibration"))});
    auto *lines = autoCalibration->findChild<QTableWidget *>(QStringLiteral("calibrationTable"));
    setFirstRow(lines, {"1012.5", "1013.16", "-0.66875"});
    settle();
    cut << cutColumns(lines);

    show("Beer-Lambert");
    // A standard's row in the calibration table and the test solution's.
    for (const char *name : {"TW1", "TW2"}) {
        auto *table = window.modBeerLambert->findChild<QTableWidget *>(QLatin1String(name));
        setFirstRow(table, {"0.0125", "0.617284"});
        settle();
        cut << cutColumns(table);
    }

    show("Timelapse");
    ModTimelapse *timelapse = window.modTimelapse;
    // Burst shows the packets' settings too.
    timelapse->findChild<QAbstractButton *>(QStringLiteral("CBBURST"))->click();
    settle();
    // Every label, switch, radio button and button of its panel.
    const auto *panel = timelapse->findChild<QWidget *>(QStringLiteral("MODTIM_TBS"));
    QList<QWidget *> timelapseTexts;
    for (QLabel *label : panel->findChildren<QLabel *>())
        timelapseTexts << label;
    for (QAbstractButton *button : panel->findChildren<QAbstractButton *>())
        timelapseTexts << button;
    cut << cutTexts(timelapseTexts);

    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TstTextsFit::tabsFitTheWindow_data()
{
    addWindowRows({"en", "de", "fr"}, {0});
}

// The window's form scrolls rather than grow past the screen; at the normal
// font size no tab's page may need that. The left panel is as narrow as it
// may be, as a start on a screen this size gives it.
void TstTextsFit::tabsFitTheWindow()
{
    ShownWindow shown;
    MainWindow &window = *shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *dock = window.findChild<QDockWidget *>();
    window.resizeDocks({dock}, {dock->minimumSizeHint().width()}, Qt::Horizontal);
    for (const char *tab : allTabs)
        shown.show(tab);
    showLargeSeries(window.modTimelapse);
    shown.show("Timelapse");
    // Its counts follow the series a moment later.
    const auto *note = window.modTimelapse->findChild<QLabel *>(QStringLiteral("THINNEDNOTE"));
    QVERIFY(note);
    QTRY_VERIFY(note->isVisible() && note->text().contains(QString::number(seriesLength)));
    // Hidden pages of the tabs' and panels' stacks count too: a stack is as
    // large as its largest page.
    const auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("centralScrollArea"));
    const QSize room = scroll->viewport()->size();
    const QWidget *stack = window.ui->tabWidget->currentWidget()->parentWidget();
    const QSize around = scroll->widget()->minimumSizeHint() - stack->minimumSizeHint();
    QStringList tooLarge;
    for (const char *tab : allTabs) {
        shown.show(tab);
        const QWidget *page = window.ui->tabWidget->currentWidget();
        const QSize needed = page->minimumSizeHint().expandedTo(page->minimumSize()) + around;
        if (needed.width() > room.width() || needed.height() > room.height())
            tooLarge << QStringLiteral("%1: %2x%3 in %4x%5")
                            .arg(QLatin1String(tab))
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(room.width())
                            .arg(room.height());
        // What the user meets: a width by height may ask for more than the minimum.
        if (scroll->horizontalScrollBar()->isVisible() || scroll->verticalScrollBar()->isVisible())
            tooLarge << QStringLiteral("%1: the form scrolls").arg(QLatin1String(tab));
    }
    const QSize form = scroll->widget()->minimumSizeHint();
    if (form.width() > room.width() || form.height() > room.height())
        tooLarge << QStringLiteral("the form: %1x%2 in %3x%4")
                        .arg(form.width())
                        .arg(form.height())
                        .arg(room.width())
                        .arg(room.height());
    QVERIFY2(tooLarge.isEmpty(), qPrintable(tooLarge.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TstTextsFit)
#include "tst_textsfit.moc"
