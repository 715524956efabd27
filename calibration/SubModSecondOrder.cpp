#include "SubModSecondOrder.h"

SubModSecondOrder::SubModSecondOrder(QWidget *parent) : QWidget(parent)
{
}

SubModSecondOrder::~SubModSecondOrder() = default;

void SubModSecondOrder::onDevParamsChanged(OrlaParams)
{
}
