/*
 * The Beer-Lambert tab widget. The constructor stores the given parent in IModuleGui::parent and
 * sets page to itself for the tab host. Each slot accepts its signal's arguments and takes no
 * action with them.
 */
#include "ModBeerLambert.h"

ModBeerLambert::ModBeerLambert(QWidget *parent) : QWidget(parent)
{
    // Qualified because a bare parent would be ambiguous with QObject::parent().
    IModuleGui::parent = parent;
    page = this;
}

ModBeerLambert::~ModBeerLambert() = default;

void ModBeerLambert::onNewCapture(QVector<double>, QVector<double>)
{
}

void ModBeerLambert::onNewReference(QVector<double>, QVector<double>)
{
}

void ModBeerLambert::onDarkValid(bool)
{
}

void ModBeerLambert::onReferenceValid(bool)
{
}

void ModBeerLambert::onDevParamsChanged(OrlaParams)
{
}

void ModBeerLambert::onNewTheme(THEME_T)
{
}

void ModBeerLambert::refresh()
{
}

void ModBeerLambert::onUISave()
{
}

void ModBeerLambert::onUIOpen()
{
}
