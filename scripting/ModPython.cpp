#include "ModPython.h"

ModPython::ModPython(QWidget *parent) : QWidget(parent)
{
    IModuleGui::parent = parent;
    page = this;
}

ModPython::~ModPython() = default;

void ModPython::onNewTheme(THEME_T)
{
}
