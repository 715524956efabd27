/*
 * The colorimetry tab widget. The constructor records the given parent widget for the tab host and
 * sets page to this widget. The slots and the reference setter return without acting on their
 * arguments.
 */
#include "ModLighting.h"

ModLighting::ModLighting(QWidget *parent) : QWidget(parent)
{
    IModuleGui::parent = parent;
    page = this;
}

ModLighting::~ModLighting() = default;

bool ModLighting::isEmpty() const
{
    // Always true, since this class stores no sample.
    return true;
}

void ModLighting::setReferenceMaterial(QVector<double>, QVector<double>)
{
}

void ModLighting::onDevParamsChanged(OrlaParams)
{
}

void ModLighting::onNewReference(const Spectrum::SpectrumBaseObject &)
{
}

void ModLighting::onDarkChanged(bool)
{
}

void ModLighting::onRefValidChanged(bool)
{
}

void ModLighting::onNewTheme(THEME_T)
{
}

void ModLighting::importSpectrum(const Spectrum::SpectrumBaseObject &, bool)
{
}

void ModLighting::saveColorimetryDataUI()
{
}

void ModLighting::openColorimetryDataUI()
{
}

void ModLighting::onClearColo()
{
}
