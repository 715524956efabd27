#pragma once
// Placeholder: interface used by the shell; replaced by the full intercom router.

#include "DeviceValueType.h"
#include "OrlaParams.h"

#include <QObject>
#include <QVector>

#include <cstdint>

// Process-wide router between scripts and the application: turns script
// packets into requests for the main window and application events into
// packets for the scripts.
class LegacyIntercom : public QObject
{
    Q_OBJECT

public:
    // Created, with its local TCP link, on the first call; lives until the process ends.
    static LegacyIntercom *instance();

public Q_SLOTS:
    void onNewCapture(QVector<double> X, QVector<double> Y);
    void onNewADCData(QVector<double> data);
    void onDevParamsChanged(OrlaParams newParams);
    // The pointers are valid only during the call.
    void onNewDeviceValues(int nbValues, uint32_t *keys, DEVICE_VALUE_TYPE_T *types, uint32_t *lengths, void *values);

Q_SIGNALS:
    void requestCapture();
    void requestDarkCapture();
    void requestRefCapture();
    void requestSetSourceId(int sourceIndex); // 0-based; -1 for no source
    void requestAdcCapture();
    void requestSourceStateChange(int sourceId, int isEnabled); // 1-based source
    void requestSourcePwmChange(int sourceId, int pwmValue);    // 1-based source
    void requestSourceDacChange(int sourceId, int dacValue);    // 1-based source
    // The pointers point into the packet being handled: valid during the emission only.
    void requestReadDeviceValues(int nbKeys, uint32_t *keys);
    void requestWriteDeviceValues(int nbKeys, uint32_t *keys, DEVICE_VALUE_TYPE_T *types, uint32_t *lengths,
                                  void *values);
    void devParamsChanged(OrlaParams newParams);

private:
    LegacyIntercom() = default;
};
