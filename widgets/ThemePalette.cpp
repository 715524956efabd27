/*
 * Builds the application palette for a theme by filling the same seven colour roles through
 * setRoles: first for every colour group, then again for the Disabled group with a greyer text
 * colour. Any other theme value returns the default palette unchanged.
 */
#include "ThemePalette.h"

#include <QColor>

namespace
{

// Window and Button share the background; ButtonText, Text and WindowText share the text colour.
void setRoles(QPalette &p, QPalette::ColorGroup group, const QColor &background, const QColor &text, const QColor &base,
              const QColor &highlight)
{
    p.setBrush(group, QPalette::Window, background);
    p.setBrush(group, QPalette::Button, background);
    p.setBrush(group, QPalette::ButtonText, text);
    p.setBrush(group, QPalette::Text, text);
    p.setBrush(group, QPalette::WindowText, text);
    p.setBrush(group, QPalette::Base, base);
    p.setBrush(group, QPalette::Highlight, highlight);
}

} // namespace

QPalette themePalette(THEME_T theme)
{
    QPalette p;
    switch (theme) {
    case THEME_DARK: {
        const QColor background(53, 53, 53);
        const QColor base(96, 103, 111);
        const QColor highlight(142, 45, 197);
        setRoles(p, QPalette::All, background, QColor(217, 225, 229), base, highlight);
        // Must follow the All call, which would otherwise overwrite these disabled colours.
        setRoles(p, QPalette::Disabled, background, QColor(150, 155, 160), base, highlight);
        break;
    }
    case THEME_LIGHT: {
        const QColor background(QStringLiteral("#F5F5F5"));
        const QColor base(QStringLiteral("#FFFFFF"));
        setRoles(p, QPalette::All, background, QColor(QStringLiteral("#2E3440")), base,
                 QColor(QStringLiteral("#4E97D1")));
        setRoles(p, QPalette::Disabled, background, QColor(120, 125, 130), base, QColor(QStringLiteral("#009DCF")));
        break;
    }
    }
    return p;
}
