#pragma once

#include "OrlaParams.h"

#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;
class notifier;

// Calibration-page panel that shows the board's second-order correction and
// sends a new one.
class SubModSecondOrder : public QWidget
{
    Q_OBJECT

public:
    explicit SubModSecondOrder(QWidget *parent = nullptr);
    ~SubModSecondOrder() override;

public Q_SLOTS:
    void onDevParamsChanged(OrlaParams params);
    // The receiver of the request says whether the device took the line.
    void onSent(bool written);

Q_SIGNALS:
    void requestSendCalibData(int revNumber, int lowerBound, int upperBound, float ratio, float firstOrderCenter,
                              float secondOrderCenter, float coefA, float coefB, float coefC, bool isEnabled);

private Q_SLOTS:
    void sendCalibData();

private:
    QCheckBox *enabledBox = nullptr;
    QSpinBox *lowerBound = nullptr;
    QSpinBox *upperBound = nullptr;
    QDoubleSpinBox *ratio = nullptr;
    QDoubleSpinBox *firstOrderCenter = nullptr;
    QDoubleSpinBox *secondOrderCenter = nullptr;
    QDoubleSpinBox *coefficients[3] = {};
    notifier *popupNotifier = nullptr;
    int sensorWidth = 0; // pixels; 0 until a board is read
};
