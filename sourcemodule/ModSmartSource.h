#pragma once
// Placeholder: interface used by the shell; replaced by the full light-source module editor.

#include "EepromRecords.h"
#include "IModule.h"
#include "OrlaParams.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <cstdint>

// The "Smart Source" tab: reads, edits and writes back a light-source
// module's memory through the main window's module-memory requests.
class ModSmartSource : public QWidget, public IModuleGui
{
    Q_OBJECT

public:
    explicit ModSmartSource(QWidget *parent = nullptr);
    ~ModSmartSource() override;

    // Reference material 0 of a valid image; false leaves out unchanged.
    bool getReferenceMaterial(EEPROM_REF_STRUCT_V1 &out);

public Q_SLOTS:
    // One RAW_XFER record; the bytes are valid only during the call.
    void onRawXferPktAvailable(uint8_t *buf, uint32_t len);
    void onDevParamsChanged(OrlaParams params);
    void requestModuleDescriptor();
    void requestModuleSources();
    void requestModuleReferences();
    // Copies the keys the source record already has, then republishes the table.
    void setSourceStruct(int sourceId, QJsonObject partialSourceStructObject);
    void writeSourcesStructToModule();

Q_SIGNALS:
    void requestModuleRead();
    void requestModuleBlockRead(uint32_t address, uint32_t length);
    void requestModuleWrite();
    void requestModulePacketWrite(uint8_t *tab, uint32_t length);
    void newDescriptor(EEPROM_DEFINITION_STRUCT_V1 descriptor);
    void newSourceArray(QList<EEPROM_SOURCE_STRUCT_V4> sources);
    void newReferenceMaterial(EEPROM_REF_STRUCT_V1 materialData);
};
