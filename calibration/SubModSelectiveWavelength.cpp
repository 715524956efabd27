#include "SubModSelectiveWavelength.h"

SubModSelectiveWavelength::SubModSelectiveWavelength(QWidget *parent) : QWidget(parent)
{
}

SubModSelectiveWavelength::~SubModSelectiveWavelength() = default;

void SubModSelectiveWavelength::onDevParamsChanged(OrlaParams)
{
}
