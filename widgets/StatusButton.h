#pragma once

#include "Theme.h"

#include <QColor>
#include <QPushButton>
#include <QSet>

// A push button that shows a small state by its colour:
// 0 off (theme colour, disabled), 1 green, 3 orange, anything else red.
class StatusButton : public QPushButton
{
    Q_OBJECT

public:
    explicit StatusButton(QWidget *parent = nullptr);
    ~StatusButton() override;

    int state() const { return currentState; }
    void setState(int state);
    void applyState();

    // Colour shown for a state; baseColour serves state 0.
    static QColor colourForState(int state, const QColor &baseColour);

public Q_SLOTS:
    void onNewTheme(THEME_T theme);

private:
    qint32 currentState = 0;
    // Invalid until the first theme change.
    QColor baseColour;
};

// Every live status button, so that a theme change reaches all of them.
const QSet<StatusButton *> &statusButtonRegistry();
