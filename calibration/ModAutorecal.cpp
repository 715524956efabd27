#include "ModAutorecal.h"

ModAutorecal::ModAutorecal(QWidget *parent) : QWidget(parent)
{
    IModuleGui::parent = parent;
    page = this;
}

ModAutorecal::~ModAutorecal() = default;

void ModAutorecal::refresh()
{
}

void ModAutorecal::abort()
{
}

void ModAutorecal::onNewPolycalData(QVector<float>, QVector<float>, QVector<float>)
{
}

void ModAutorecal::onDarkValid(bool)
{
}

void ModAutorecal::onDevParamsChanged(OrlaParams)
{
}

void ModAutorecal::onNewCapture(const Spectrum::SpectrumBaseObject &)
{
}

void ModAutorecal::onNewTheme(THEME_T)
{
}
