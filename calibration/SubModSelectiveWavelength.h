#pragma once
// Placeholder: interface used by the shell; replaced by the full selective-wavelength correction panel.

#include "OrlaParams.h"

#include <QWidget>

// Calibration-page panel that edits and sends the board's selective-wavelength correction.
class SubModSelectiveWavelength : public QWidget
{
    Q_OBJECT

public:
    explicit SubModSelectiveWavelength(QWidget *parent = nullptr);
    ~SubModSelectiveWavelength() override;

public Q_SLOTS:
    void onDevParamsChanged(OrlaParams params);

Q_SIGNALS:
    // The arrays are valid only during a direct call.
    void sendSelectiveWlCalRequest(int structVersion, int algorithm, int nbBands, int *cutoffs, float *redWeights,
                                   float *greenWeights, float *blueWeights, bool isEnabled);
};
