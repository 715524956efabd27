#include "WholeTextWidth.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

// A widget kept at its whole text's width follows later changes of its font
// and of its contents, and never goes below the form's own minimum.
class TstWholeTextWidth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsFontAndText_data();
    void followsFontAndText();
    void tallPanelScrollsUpAndDownOnly_data();
    void tallPanelScrollsUpAndDownOnly();
};

namespace
{
void settle()
{
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
}
} // namespace

void TstWholeTextWidth::followsFontAndText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize");
    // The font alone changes (the Settings dialog): no language change follows.
    QTest::addColumn<bool>("fontAlone");
    QTest::newRow("short text, small font: the form's width") << "DARK" << 8 << false;
    QTest::newRow("long text") << "REFERENCE MEASUREMENT" << 8 << false;
    QTest::newRow("large font") << "REFERENCE" << 20 << false;
    QTest::newRow("large font set at run time") << "REFERENCE" << 20 << true;
}

void TstWholeTextWidth::followsFontAndText()
{
    QFETCH(QString, text);
    QFETCH(int, pointSize);
    QFETCH(bool, fontAlone);
    constexpr int formWidth = 100;
    constexpr int formHeight = 35;
    QWidget window;
    // A button of the form's fixed size, beside a panel of the form's
    // minimum width, both set before they are kept.
    auto *button = new QPushButton(QStringLiteral("OK"), &window);
    button->setFixedSize(formWidth, formHeight);
    auto *panel = new QGroupBox(&window);
    panel->setMinimumWidth(formWidth);
    auto *label = new QLabel(QStringLiteral("OK"), panel);
    (new QHBoxLayout(panel))->addWidget(label);
    auto *row = new QHBoxLayout(&window);
    row->addWidget(button);
    row->addWidget(panel);
    if (fontAlone) {
        button->setText(text);
        label->setText(text);
    }
    keepWholeTextWidth(button);
    keepWholeTextWidth(panel);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QFont font = window.font();
    font.setPointSize(pointSize);
    window.setFont(font);
    if (!fontAlone) {
        button->setText(text);
        label->setText(text);
        // The button's new text comes with a language change.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(button, &change);
    }
    settle();
    // As narrow as the window may be: the panel gets no more than its minimum.
    window.resize(1, window.height());
    settle();

    const int needed = label->fontMetrics().horizontalAdvance(text);
    QVERIFY2(button->width() >= std::max(formWidth, button->sizeHint().width()),
             qPrintable(QStringLiteral("button %1 px for %2").arg(button->width()).arg(button->sizeHint().width())));
    QVERIFY2(label->width() >= needed,
             qPrintable(QStringLiteral("label %1 px for %2").arg(label->width()).arg(needed)));
    QVERIFY(panel->width() >= formWidth);
    QVERIFY2(button->height() >= std::max(formHeight, button->sizeHint().height()),
             qPrintable(QStringLiteral("button %1 px high for %2").arg(button->height()).arg(button->sizeHint().height())));
}

void TstWholeTextWidth::tallPanelScrollsUpAndDownOnly_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::newRow("normal font") << 9;
    QTest::newRow("large font, set once shown") << 20;
}

// A kept panel in a vertical scroll area, beside a neighbour that takes any
// room, in a window as narrow and low as it may be: the panel's texts stay
// whole and only its height scrolls.
void TstWholeTextWidth::tallPanelScrollsUpAndDownOnly()
{
    QFETCH(int, pointSize);
    QWidget window;
    auto *panel = new QGroupBox;
    panel->setMaximumWidth(100);
    auto *rows = new QVBoxLayout(panel);
    QList<QLabel *> labels;
    for (int row = 0; row < 20; ++row) {
        labels << new QLabel(QStringLiteral("Number of captures in a packet"));
        rows->addWidget(labels.last());
    }
    keepWholeTextWidth(panel);
    auto *row = new QHBoxLayout(&window);
    row->addWidget(verticalScrollArea(panel, &window));
    row->addWidget(new QLabel(QStringLiteral("chart")), 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QFont font = window.font();
    font.setPointSize(pointSize);
    window.setFont(font);
    settle();
    window.resize(1, 1);
    settle();

    auto *area = qobject_cast<QScrollArea *>(panel->parentWidget()->parentWidget());
    QVERIFY(area);
    for (const QLabel *label : labels) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(label->width() >= needed,
                 qPrintable(QStringLiteral("label %1 px for %2").arg(label->width()).arg(needed)));
    }
    QVERIFY(area->viewport()->width() >= panel->width());
    QVERIFY(area->height() < panel->height());
    QVERIFY(area->verticalScrollBar()->isVisible());
    QVERIFY(!area->horizontalScrollBar()->isVisible());
}

QTEST_MAIN(TstWholeTextWidth)
#include "tst_wholetextwidth.moc"
