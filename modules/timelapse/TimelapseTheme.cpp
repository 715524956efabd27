#include "TimelapseTheme.h"

#include "GraphColours.h"
#include "ThemePalette.h"

#include <Q3DTheme>

using namespace QtDataVisualization;

namespace
{
// The graph draws a label at a size in the scene that grows with its font's
// point size. At the default the labels of a view the size of the tab come
// out 5 to 7 pixels high, their thin strokes blended into the background.
constexpr qreal LabelPointSize = 30.0;

// The least contrast of text against its background that reads (WCAG AA).
constexpr double TextContrast = 4.5;
} // namespace

Q3DTheme *timelapseTheme(THEME_T theme)
{
    const QPalette palette = themePalette(theme);
    const QColor background = palette.color(QPalette::Window);
    auto *t = new Q3DTheme(Q3DTheme::ThemeStoneMoss);
    t->setAmbientLightStrength(0.3f);
    t->setBackgroundColor(background);
    t->setBackgroundEnabled(true);
    t->setColorStyle(Q3DTheme::ColorStyleUniform);
    t->setGridEnabled(true);
    t->setGridLineColor(palette.color(QPalette::Text));
    t->setHighlightLightStrength(7.0f);
    t->setLabelBackgroundColor(background);
    t->setLabelBackgroundEnabled(false);
    t->setLabelBorderEnabled(false);
    // The labels lie on the graph's background and, past its walls, on the window.
    t->setLabelTextColor(readableOn(palette.color(QPalette::Text), {background}, TextContrast));
    QFont labelFont = t->font();
    labelFont.setPointSizeF(LabelPointSize);
    t->setFont(labelFont);
    t->setLightColor(Qt::white);
    t->setLightStrength(6.0f);
    t->setSingleHighlightColor(palette.color(QPalette::Highlight));
    t->setMultiHighlightColor(palette.color(QPalette::Highlight));
    t->setWindowColor(background);
    t->setBaseColors({palette.color(theme == THEME_DARK ? QPalette::Text : QPalette::Highlight)});
    return t;
}
