#pragma once

#include "CaptureConditions.h"

#include <QHash>

#include <optional>

class QObject;

// What each script set of the exposure and gain, kept apart per script: a
// script's captures are taken at its own values, and at the panel's for what
// it never set. The gain is kept as the script sent it: its meaning depends
// on the board's sensor, which may not be known yet when it comes.
class ScriptSettings
{
public:
    struct Setting {
        std::optional<float> exposureMs;
        std::optional<float> sentGain;
    };

    // The gain a script's value stands for on this sensor, held to the
    // board's range; empty for NaN.
    static std::optional<float> gain(float sentGain, int sensorType);

    void setExposure(const QObject *script, float exposureMs);
    void setGain(const QObject *script, float sentGain);
    void forget(const QObject *script);
    Setting of(const QObject *script) const;
    // The conditions of a capture the script asks now.
    CaptureConditions conditions(const QObject *script, const CaptureConditions &panel, int sensorType) const;

private:
    // Compared, never dereferenced.
    QHash<const QObject *, Setting> settings;
};
