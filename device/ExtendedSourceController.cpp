/*
 * Provides the light-source panel as one instance built on first use and held through a QPointer.
 * Its setters and slots keep nothing, and its getters report that no source is on: zero PWM and
 * period, index -1, an empty name and no live ADC.
 */
#include "ExtendedSourceController.h"

#include <QPointer>

ExtendedSourceController *ExtendedSourceController::instance()
{
    // The window that adopts the panel destroys it; a later call builds a new one.
    static QPointer<ExtendedSourceController> panel;
    // QPointer turns null once the owning window deletes the panel, so this test catches a
    // destroyed panel as well as the first call.
    if (!panel)
        panel = new ExtendedSourceController;
    return panel;
}

ExtendedSourceController::ExtendedSourceController(QWidget *parent) : QWidget(parent)
{
}

ExtendedSourceController::~ExtendedSourceController() = default;

void ExtendedSourceController::setInterlock(Interlock *)
{
}

void ExtendedSourceController::setSourceCount(int)
{
}

void ExtendedSourceController::setChannelCount(int)
{
}

void ExtendedSourceController::setAdvancedAccess(bool)
{
}

int ExtendedSourceController::pwmPercent() const
{
    return 0;
}

int ExtendedSourceController::pwmPeriodUs() const
{
    return 0;
}

int ExtendedSourceController::currentSourceIndex() const
{
    // -1 is the header's value for no channel being on.
    return -1;
}

QString ExtendedSourceController::currentSourceName() const
{
    return QString();
}

bool ExtendedSourceController::isAdcLive() const
{
    return false;
}

void ExtendedSourceController::showAdcValues(QVector<double>)
{
}

void ExtendedSourceController::onNewSourceArray(QList<EEPROM_SOURCE_STRUCT_V4>)
{
}

void ExtendedSourceController::saveValuesToMemory()
{
}

void ExtendedSourceController::onSourcesEnabledVisibility()
{
}
