/*
 * Keeps each script's exposure and gain as optional overrides keyed by the script pointer.
 * conditions copies the panel's values and replaces only those the script set, converting the
 * stored gain against the sensor type given at that moment.
 */
#include "ScriptSettings.h"

#include "IntercomCodec.h"

std::optional<float> ScriptSettings::gain(float sentGain, int sensorType)
{
    // The sent value is turned into a gain for the sensor, then through scriptGain; an empty
    // result makes conditions keep the panel's gain.
    return IntercomCodec::scriptGain(IntercomCodec::gainFromScript(sentGain, sensorType), sensorType);
}

void ScriptSettings::setExposure(const QObject *script, float exposureMs)
{
    // operator[] creates an entry with nothing set, so setting the exposure leaves any gain as it
    // was.
    settings[script].exposureMs = exposureMs;
}

void ScriptSettings::setGain(const QObject *script, float sentGain)
{
    settings[script].sentGain = sentGain;
}

void ScriptSettings::forget(const QObject *script)
{
    settings.remove(script);
}

ScriptSettings::Setting ScriptSettings::of(const QObject *script) const
{
    // An unknown script gets a Setting with both values empty, so conditions returns the panel's
    // values unchanged.
    return settings.value(script);
}

CaptureConditions ScriptSettings::conditions(const QObject *script, const CaptureConditions &panel,
                                             int sensorType) const
{
    const Setting own = of(script);
    CaptureConditions conditions = panel;
    if (own.exposureMs)
        conditions.exposureMs = *own.exposureMs;
    if (own.sentGain)
        conditions.gain = gain(*own.sentGain, sensorType).value_or(panel.gain);
    return conditions;
}
