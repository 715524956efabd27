#pragma once

#include "OrlaParams.h"

#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;
class notifier;

// Calibration-page panel that shows the board's selective-wavelength
// correction, loads presets and sends a new one.
class SubModSelectiveWavelength : public QWidget
{
    Q_OBJECT

public:
    explicit SubModSelectiveWavelength(QWidget *parent = nullptr);
    ~SubModSelectiveWavelength() override;

public Q_SLOTS:
    void onDevParamsChanged(OrlaParams params);
    // The receiver of the request says whether the device took the line.
    void onSent(bool written);

Q_SIGNALS:
    // The arrays are valid only during a direct call.
    void sendSelectiveWlCalRequest(int structVersion, int algorithm, int nbBands, int *cutoffs, float *redWeights,
                                   float *greenWeights, float *blueWeights, bool isEnabled);

private Q_SLOTS:
    void sendSelectiveWavelengthCalibration();

private:
    void applyPreset(int preset);

    QCheckBox *enabledBox = nullptr;
    QSpinBox *zoneEnds[2] = {};
    QDoubleSpinBox *weights[3][3] = {}; // [colour: red, green, blue][zone]
    notifier *popupNotifier = nullptr;
    int sensorWidth = 0; // pixels; 0 until a board is read
};
