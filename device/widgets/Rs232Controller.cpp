/*
 * Builds the laser control panel and ties it to the serial laser, the interlock and the power
 * calibration. The switch drives handleLaserOnOff, which checks the interlock before starting
 * emission. Slider moves restart a single-shot timer; its timeout syncs the spin box and sends the
 * scaled percent. The spin box only moves the slider, so every power change passes through the
 * same debounce. Plugging the adapter in arms the interlock and shows the panel; unplugging hides
 * it.
 */
#include "Rs232Controller.h"

#include "Interlock.h"
#include "LanguageFollower.h"
#include "Switch.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

Rs232Controller::Rs232Controller(Interlock *gate, QWidget *parent)
    : QWidget(parent), configurationPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                                         QLatin1String(LaserPanelConfig::fileName)),
      interlock(gate)
{
    // Single-shot, so a burst of moves ends in one send, 250 ms after the last move.
    debounceTimer.setSingleShot(true);
    debounceTimer.setInterval(debounceIntervalMs);
    connect(&debounceTimer, &QTimer::timeout, this, &Rs232Controller::sliderDebounced);

    connect(&laser, &Rs232Laser::deviceAttached, this, [this] {
        // Every plug-in asks for a new confirmation.
        if (interlock)
            interlock->setActive(true);
        show();
    });
    // The interlock stays armed when the adapter goes.
    connect(&laser, &Rs232Laser::deviceDisattached, this, &QWidget::hide);

    laserSwitch = new Switch;
    // Any non-zero switch state counts as on.
    connect(laserSwitch, &Switch::stateChanged, this, [this](int state) { handleLaserOnOff(state != 0); });

    spinBox = new QSpinBox;
    // The spin box and the slider share the 0–100 range, so values pass between them unchanged.
    spinBox->setRange(0, 100);
    spinBox->setSingleStep(1);
    spinBox->setValue(0);
    connect(spinBox, qOverload<int>(&QSpinBox::valueChanged), this, &Rs232Controller::handleSpinBoxChanged);

    slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setTickInterval(1);
    slider->setValue(0);
    connect(slider, &QSlider::valueChanged, this, &Rs232Controller::handleSliderMoved);

    auto *box = new QGroupBox;
    auto *powerLabel = new QLabel(box);
    powerLabel->setBuddy(spinBox);
    followLanguage(this, [this, box, powerLabel] {
        box->setTitle(tr("Raman Laser Controls"));
        laserSwitch->setText(tr("Laser emission"));
        powerLabel->setText(tr("Power (%)"));
    });
    auto *boxLayout = new QGridLayout(box);
    boxLayout->addWidget(laserSwitch, 0, 0, 1, 2);
    boxLayout->addWidget(powerLabel, 1, 0);
    boxLayout->addWidget(spinBox, 1, 1);
    boxLayout->addWidget(slider, 2, 0, 1, 2);
    auto *panelLayout = new QGridLayout(this);
    panelLayout->addWidget(box);

    laserSwitch->setChecked(false);
    // The power controls stay disabled until emission is switched on.
    slider->setEnabled(false);
    // Shown when the adapter is found.
    hide();

    // The calibration is read before any power can be sent.
    loadCalibration();
}

Rs232Controller::~Rs232Controller() = default;

void Rs232Controller::loadCalibration()
{
    // The whole configuration is replaced on each call.
    config = LaserPanelConfig::read(configurationPath);
}

void Rs232Controller::handleLaserOnOff(bool isEnabled)
{
    if (!isEnabled) {
        // Without an adapter there is no laser to switch off (the panel's
        // own start-up state comes here too).
        if (laser.isOpen())
            laser.stop();
        // The off position is remembered so that switching on restores it. For example, with the
        // slider at 40: off stores 40 and moves the slider to 0; on sets it back to 40.
        savedPower = slider->value();
        // Restarts the debounce: a power of 0 follows.
        slider->setValue(0);
        slider->setEnabled(false);
        spinBox->setEnabled(false);
        return;
    }

    // With no interlock there is no gate, and emission starts at once.
    if (interlock && interlock->isLocked()) {
        interlock->tryUnlock();
        if (interlock->isLocked()) {
            // Turned back from the event loop; the off state then sends the off command.
            QTimer::singleShot(0, laserSwitch, [this] { laserSwitch->setChecked(false); });
            return;
        }
    }
    slider->setEnabled(true);
    spinBox->setEnabled(true);
    // Restoring the value restarts the debounce; the direct call below sends the power without
    // waiting for it.
    slider->setValue(savedPower);
    laser.start();
    // The power goes out now, not after the debounce.
    sliderDebounced();
}

void Rs232Controller::handleSliderMoved(int)
{
    // Each move pushes the send back by the full interval.
    debounceTimer.stop();
    debounceTimer.start();
}

void Rs232Controller::handleSpinBoxChanged(int val)
{
    // This check ends the round trip: sliderDebounced sets the spin box, whose change comes back
    // here and finds both values equal.
    if (val != slider->value())
        slider->setValue(val);
}

void Rs232Controller::sliderDebounced()
{
    if (spinBox->value() != slider->value())
        spinBox->setValue(slider->value());
    // The slider's percent goes through config.scaledPercent before it reaches the laser.
    laser.setPercent(config.scaledPercent(slider->value()));
}
