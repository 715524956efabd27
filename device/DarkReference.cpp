#include "DarkReference.h"

Rgb buttonRgb(ButtonLight light)
{
    switch (light) {
    case ButtonLight::Valid:
        return {76, 187, 23};
    case ButtonLight::Outdated:
        return {184, 15, 10};
    case ButtonLight::Off:
        break;
    }
    return {53, 53, 53};
}

DarkReferenceEffects DarkReferenceState::pressDark()
{
    DarkReferenceEffects effects;
    validDark = false;
    effects.darkValid = false;
    if (differential) {
        differential = false;
        darkWanted = false;
        effects.darkButton = ButtonLight::Off;
    } else {
        differential = true;
        darkWanted = true;
        effects.startCapture = true;
    }
    outdateUnpairedReference(effects);
    return effects;
}

DarkReferenceEffects DarkReferenceState::pressReference()
{
    DarkReferenceEffects effects;
    validReference = false;
    effects.referenceValid = false;
    if (!reference) {
        reference = true;
        referenceWanted = true;
        effects.startCapture = true;
    } else {
        reference = false;
        referenceWanted = false;
        effects.referenceButton = ButtonLight::Off;
        effects.rawUnitOnly = true;
    }
    return effects;
}

DarkReferenceEffects DarkReferenceState::requestNewDark()
{
    differential = true;
    validDark = false;
    darkWanted = true;
    DarkReferenceEffects effects;
    effects.darkValid = false;
    effects.startCapture = true;
    outdateUnpairedReference(effects);
    return effects;
}

DarkReferenceEffects DarkReferenceState::requestNewReference()
{
    reference = true;
    validReference = false;
    referenceWanted = true;
    DarkReferenceEffects effects;
    effects.referenceValid = false;
    effects.startCapture = true;
    return effects;
}

DarkReferenceEffects DarkReferenceState::disableDark()
{
    differential = false;
    validDark = false;
    DarkReferenceEffects effects;
    effects.darkValid = false;
    effects.darkButton = ButtonLight::Off;
    outdateUnpairedReference(effects);
    return effects;
}

DarkReferenceEffects DarkReferenceState::disableReference()
{
    reference = false;
    validReference = false;
    DarkReferenceEffects effects;
    effects.referenceValid = false;
    effects.referenceButton = ButtonLight::Off;
    return effects;
}

DarkReferenceEffects DarkReferenceState::invalidateDark()
{
    DarkReferenceEffects effects;
    if (!differential)
        return effects;
    validDark = false;
    effects.darkValid = false;
    effects.darkButton = ButtonLight::Outdated;
    outdateUnpairedReference(effects);
    return effects;
}

DarkReferenceEffects DarkReferenceState::invalidateReference(int sensorType, bool intensityCorrectionOn)
{
    DarkReferenceEffects effects;
    if (!reference)
        return effects;
    effects.intensityCorrectionOff = sensorType == 2 && intensityCorrectionOn;
    validReference = false;
    effects.referenceValid = false;
    effects.referenceButton = ButtonLight::Outdated;
    effects.rawUnitOnly = true;
    return effects;
}

DarkReferenceEffects DarkReferenceState::cancelRequests()
{
    DarkReferenceEffects effects;
    if (darkWanted) {
        darkWanted = false;
        if (differential && !validDark) {
            differential = false;
            effects.darkValid = false;
            effects.darkButton = ButtonLight::Off;
        }
    }
    if (referenceWanted) {
        referenceWanted = false;
        if (reference && !validReference) {
            reference = false;
            effects.referenceValid = false;
            effects.referenceButton = ButtonLight::Off;
            effects.rawUnitOnly = true;
        }
    }
    return effects;
}

DarkReferenceEffects DarkReferenceState::referenceOutdatedEffects()
{
    DarkReferenceEffects effects;
    effects.referenceValid = false;
    effects.referenceButton = ButtonLight::Outdated;
    effects.rawUnitOnly = true;
    return effects;
}

void DarkReferenceState::outdateUnpairedReference(DarkReferenceEffects &effects)
{
    if (!reference || !validReference || referenceDark == darkInForce())
        return;
    validReference = false;
    const DarkReferenceEffects outdated = referenceOutdatedEffects();
    effects.referenceValid = outdated.referenceValid;
    effects.referenceButton = outdated.referenceButton;
    effects.rawUnitOnly = outdated.rawUnitOnly;
}

DarkReferenceEffects DarkReferenceState::restore(const DarkReferenceState &saved)
{
    *this = saved;
    const auto light = [](bool mode, bool valid) {
        if (!mode)
            return ButtonLight::Off;
        return valid ? ButtonLight::Valid : ButtonLight::Outdated;
    };
    DarkReferenceEffects effects;
    effects.darkValid = validDark;
    effects.referenceValid = validReference;
    effects.darkButton = light(differential, validDark);
    effects.referenceButton = light(reference, validReference);
    effects.relativeUnits = reference && validReference;
    effects.rawUnitOnly = reference && !validReference;
    return effects;
}

DarkReferenceState::Latch DarkReferenceState::latchCapture(int capturesRemaining)
{
    Latch latch;
    if (capturesRemaining >= 1)
        return latch;
    if (darkWanted) {
        validDark = true;
        darkWanted = false;
        ++darksTaken;
        latch.asDark = true;
    }
    if (referenceWanted) {
        validReference = true;
        referenceWanted = false;
        referenceDark = darkInForce();
        latch.asReference = true;
    } else if (reference && validReference && referenceDark != darkInForce()) {
        validReference = false;
        latch.referenceOutdated = true;
    }
    latch.emitCapture = !latch.asDark && !latch.asReference;
    return latch;
}
