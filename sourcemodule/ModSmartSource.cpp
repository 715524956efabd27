#include "ModSmartSource.h"

ModSmartSource::ModSmartSource(QWidget *parent) : QWidget(parent)
{
    IModuleGui::parent = parent;
    page = this;
}

ModSmartSource::~ModSmartSource() = default;

bool ModSmartSource::getReferenceMaterial(EEPROM_REF_STRUCT_V1 &)
{
    return false;
}

void ModSmartSource::onRawXferPktAvailable(uint8_t *, uint32_t)
{
}

void ModSmartSource::onDevParamsChanged(OrlaParams)
{
}

void ModSmartSource::requestModuleDescriptor()
{
}

void ModSmartSource::requestModuleSources()
{
}

void ModSmartSource::requestModuleReferences()
{
}

void ModSmartSource::setSourceStruct(int, QJsonObject)
{
}

void ModSmartSource::writeSourcesStructToModule()
{
}
