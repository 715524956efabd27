#include "MainWindow.h"
#include "ModAutorecal.h"
#include "SpectroTabWidget.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QtTest>

// Texts are shown whole in the window sizes of common laptop screens, in
// English and in German (whose words are longer), at the normal font size
// and at the largest the settings offer.
class TstTextsFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textsAreShownWhole_data();
    void textsAreShownWhole();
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

void setFirstRow(QTableWidget *table, const QStringList &values)
{
    for (int column = 0; column < values.size(); ++column)
        table->item(0, column)->setText(values.at(column));
}
} // namespace

void TstTextsFit::textsAreShownWhole_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("fontSize"); // 0: the normal one
    for (const QSize size : {QSize(1280, 720), QSize(1366, 768)}) {
        for (const char *language : {"en", "de"}) {
            for (int fontSize : {0, largestFontSize}) {
                QTest::addRow("%dx%d %s font %s", size.width(), size.height(), language,
                              fontSize ? "largest" : "normal")
                    << size << QString::fromLatin1(language) << fontSize;
            }
        }
    }
}

void TstTextsFit::textsAreShownWhole()
{
    QFETCH(QSize, windowSize);
    QFETCH(QString, language);
    QFETCH(int, fontSize);
    QSettings().clear();
    if (fontSize)
        QSettings().setValue(QStringLiteral("MainWindow/fontSize"), QString::number(fontSize));
    MainWindow window;
    Ui_MainWindow *form = window.ui;
    window.loadLanguage(language);
    window.setAutoCalibrationTabVisible(true);
    window.showNormal();
    window.resize(windowSize);
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const auto show = [&](const char *tab) {
        form->tabWidget->showTab(QLatin1String(tab));
        form->tabWidget->selectTab(QLatin1String(tab));
        settle();
    };
    QStringList cut;
    show("Spectrum");
    cut << cutTexts({form->PREHEATBT, form->BGBT,   form->REFBT,       form->CSBT,     form->ABBT,    form->CABT,
                     form->GC_CB,     form->CU_CB,  form->SMOOTHED_CB, form->AS_CB,    form->BTAS,    form->BTASX,
                     form->BTASY,     form->BTFWHM, form->XNCB,        form->XCCB,     form->XRCB,    form->YRAWCB,
                     form->YTRACB,    form->YREFCB, form->YABSCB,      form->label_24, form->label_25});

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

    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    window.loadLanguage(QStringLiteral("en"));
}

QTEST_MAIN(TstTextsFit)
#include "tst_textsfit.moc"
