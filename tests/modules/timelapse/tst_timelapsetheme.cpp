#include "GraphColours.h"
#include "TimelapseTheme.h"

#include <Q3DTheme>
#include <QtTest>

#include <memory>

using namespace QtDataVisualization;

Q_DECLARE_METATYPE(THEME_T)

// The 3D view's theme, without drawing it.
class TstTimelapseTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void axisLabelsRead_data();
    void axisLabelsRead();
};

void TstTimelapseTheme::axisLabelsRead_data()
{
    QTest::addColumn<THEME_T>("theme");
    QTest::newRow("dark") << THEME_DARK;
    QTest::newRow("light") << THEME_LIGHT;
}

// The labels stand out from the graph's background and the window around
// it, and are drawn well above the size at which the graph's own theme
// leaves them 5 to 7 pixels high in a tab-sized view.
void TstTimelapseTheme::axisLabelsRead()
{
    QFETCH(THEME_T, theme);
    const std::unique_ptr<Q3DTheme> t(timelapseTheme(theme));

    QVERIFY2(contrastRatio(t->labelTextColor(), t->backgroundColor()) >= 4.5,
             qPrintable(QString::number(contrastRatio(t->labelTextColor(), t->backgroundColor()))));
    QVERIFY(contrastRatio(t->labelTextColor(), t->windowColor()) >= 4.5);
    QVERIFY(!t->isLabelBackgroundEnabled() || contrastRatio(t->labelTextColor(), t->labelBackgroundColor()) >= 4.5);

    const Q3DTheme graphDefault(t->type());
    QVERIFY2(t->font().pointSizeF() >= 2 * graphDefault.font().pointSizeF(),
             qPrintable(QStringLiteral("%1 pt, the graph's default %2 pt")
                            .arg(t->font().pointSizeF())
                            .arg(graphDefault.font().pointSizeF())));
}

QTEST_MAIN(TstTimelapseTheme)
#include "tst_timelapsetheme.moc"
