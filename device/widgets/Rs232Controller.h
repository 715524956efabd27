#pragma once

#include "LaserPanelConfig.h"
#include "Rs232Laser.h"

#include <QTimer>
#include <QWidget>

class Interlock;
class QSlider;
class QSpinBox;
class Switch;

// The "Raman Laser Controls" panel: switches the excitation laser and sets
// its power; shown only while the laser's USB-serial adapter is present.
// Power changes go out 250 ms after the last movement, scaled by the factor
// of "utils/cfg/rs232_laser.cfg" in the program's folder.
class Rs232Controller : public QWidget
{
    Q_OBJECT

public:
    // The interlock is not owned.
    explicit Rs232Controller(Interlock *interlock, QWidget *parent = nullptr);
    ~Rs232Controller() override;

    // Reads the power scale factor from the configuration file.
    void loadCalibration();
    // The laser's adapter is plugged in (its port is open).
    bool isLaserPresent() const { return laser.isOpen(); }

private Q_SLOTS:
    void handleLaserOnOff(bool isEnabled);
    void handleSliderMoved(int valPercent);
    void handleSpinBoxChanged(int val);
    void sliderDebounced();

private:
    static constexpr int debounceIntervalMs = 250;

    QString configurationPath;
    Interlock *interlock; // not owned
    Rs232Laser laser{this};
    QTimer debounceTimer;
    QSlider *slider = nullptr;
    Switch *laserSwitch = nullptr;
    QSpinBox *spinBox = nullptr;
    int savedPower = 0; // the slider's value while the laser is off
    LaserPanelConfig config;
};
