#pragma once
// Placeholder: interface used by the shell; replaced by the full second-order correction panel.

#include "OrlaParams.h"

#include <QWidget>

// Calibration-page panel that edits and sends the board's second-order correction.
class SubModSecondOrder : public QWidget
{
    Q_OBJECT

public:
    explicit SubModSecondOrder(QWidget *parent = nullptr);
    ~SubModSecondOrder() override;

public Q_SLOTS:
    void onDevParamsChanged(OrlaParams params);

Q_SIGNALS:
    void requestSendCalibData(int revNumber, int lowerBound, int upperBound, float ratio, float firstOrderCenter,
                              float secondOrderCenter, float coefA, float coefB, float coefC, bool isEnabled);
};
