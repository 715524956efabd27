/*
 * Colours a push button by an integer state and keeps a set of every live button. applyState
 * paints the background role with colourForState and disables the button in state 0. onNewTheme
 * first takes the theme palette's background colour as the state-0 colour.
 */
#include "StatusButton.h"

#include "ThemePalette.h"

namespace
{

const QColor Green(76, 187, 23);
const QColor Red(184, 15, 10);
const QColor Orange(200, 140, 10);

QSet<StatusButton *> &registry()
{
    static QSet<StatusButton *> buttons;
    return buttons;
}

} // namespace

const QSet<StatusButton *> &statusButtonRegistry()
{
    return registry();
}

StatusButton::StatusButton(QWidget *parent) : QPushButton(parent)
{
    registry().insert(this);
    // baseColour is still invalid here; only onNewTheme gives state 0 a real colour.
    applyState();
}

StatusButton::~StatusButton()
{
    registry().remove(this);
}

QColor StatusButton::colourForState(int state, const QColor &baseColour)
{
    switch (state) {
    case 0:
        return baseColour;
    case 1:
        return Green;
    case 3:
        return Orange;
    default:
        return Red;
    }
}

void StatusButton::setState(int state)
{
    currentState = state;
    applyState();
}

void StatusButton::applyState()
{
    QPalette pal = palette();
    pal.setBrush(backgroundRole(), QBrush(colourForState(currentState, baseColour)));
    setPalette(pal);
    setEnabled(currentState != 0);
}

void StatusButton::onNewTheme(THEME_T theme)
{
    const QPalette themed = themePalette(theme);
    baseColour = themed.color(backgroundRole());
    setPalette(themed);
    applyState();
}
