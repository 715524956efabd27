#include "LegacyIntercom.h"

LegacyIntercom *LegacyIntercom::instance()
{
    // Never deleted: scripts may talk to it until the process ends.
    static LegacyIntercom *const intercom = new LegacyIntercom;
    return intercom;
}

void LegacyIntercom::onNewCapture(QVector<double>, QVector<double>)
{
}

void LegacyIntercom::onNewADCData(QVector<double>)
{
}

void LegacyIntercom::onDevParamsChanged(OrlaParams)
{
}

void LegacyIntercom::onNewDeviceValues(int, uint32_t *, DEVICE_VALUE_TYPE_T *, uint32_t *, void *)
{
}
