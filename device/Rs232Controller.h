#pragma once
// Placeholder: interface used by the shell; replaced by the full laser control panel.

#include <QWidget>

class Interlock;

// The "Raman Laser Controls" panel: switches the excitation laser and sets
// its power; shown only while the laser's USB-serial adapter is present.
class Rs232Controller : public QWidget
{
    Q_OBJECT

public:
    // The interlock is not owned.
    explicit Rs232Controller(Interlock *interlock, QWidget *parent = nullptr);
    ~Rs232Controller() override;

    // Reads the power scale factor from the configuration file.
    void loadCalibration();

private Q_SLOTS:
    void handleLaserOnOff(bool isEnabled);
    void handleSliderMoved(int valPercent);
    void handleSpinBoxChanged(int val);
    void sliderDebounced();
};
