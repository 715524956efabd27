/*
 * Gives each member of the laser control panel an empty body; the constructor ignores the
 * interlock it is passed.
 */
#include "Rs232Controller.h"

Rs232Controller::Rs232Controller(Interlock *, QWidget *parent) : QWidget(parent)
{
}

Rs232Controller::~Rs232Controller() = default;

void Rs232Controller::loadCalibration()
{
}

void Rs232Controller::handleLaserOnOff(bool)
{
}

void Rs232Controller::handleSliderMoved(int)
{
}

void Rs232Controller::handleSpinBoxChanged(int)
{
}

void Rs232Controller::sliderDebounced()
{
}
