/*
 * Keeps the dark and reference modes of differential measurement and says, after each user action
 * or capture, what the interface must change. Each operation updates the flags and returns a
 * DarkReferenceEffects naming the valid states, button lights and whether a capture must start. A
 * capture started for a dark or reference is tied to its request id through asked(), so awaits()
 * and latchCapture() accept only that request's answer. A reference records referenceDark when
 * latched, and loses validity whenever darkInForce() no longer equals it.
 */
#include "DarkReference.h"

// Off and any value outside the three named lights share the grey.
Rgb buttonRgb(ButtonLight light)
{
    switch (light) {
    case ButtonLight::Valid:
        return {76, 187, 23};
    case ButtonLight::Outdated:
        return {184, 15, 10};
    case ButtonLight::Waiting:
        return {230, 150, 0};
    case ButtonLight::Off:
        break;
    }
    return {53, 53, 53};
}

DarkReferenceEffects DarkReferenceState::pressDark()
{
    DarkReferenceEffects effects;
    // The press toggles: a second press turns differential mode off, and either way the dark held
    // until now stops being valid.
    validDark = false;
    effects.darkValid = false;
    if (differential) {
        differential = false;
        darkWanted = false;
        // Zeroing the id means a request asked before this press no longer matches in awaits().
        darkRequest = 0;
        effects.darkButton = ButtonLight::Off;
    } else {
        differential = true;
        darkWanted = true;
        darkRequest = 0;
        effects.darkButton = ButtonLight::Waiting;
        effects.startCapture = true;
        effects.captureOwner = CaptureOwner::Dark;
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
        referenceRequest = 0;
        effects.referenceButton = ButtonLight::Waiting;
        effects.startCapture = true;
        effects.captureOwner = CaptureOwner::Reference;
    } else {
        reference = false;
        referenceWanted = false;
        referenceRequest = 0;
        effects.referenceButton = ButtonLight::Off;
        // Switching the reference off also leaves only raw units selectable.
        effects.rawUnitOnly = true;
    }
    return effects;
}

DarkReferenceEffects DarkReferenceState::requestNewDark()
{
    differential = true;
    validDark = false;
    darkWanted = true;
    darkRequest = 0;
    DarkReferenceEffects effects;
    effects.darkValid = false;
    effects.darkButton = ButtonLight::Waiting;
    effects.startCapture = true;
    effects.captureOwner = CaptureOwner::Dark;
    outdateUnpairedReference(effects);
    return effects;
}

DarkReferenceEffects DarkReferenceState::requestNewReference()
{
    reference = true;
    validReference = false;
    referenceWanted = true;
    referenceRequest = 0;
    DarkReferenceEffects effects;
    effects.referenceValid = false;
    effects.referenceButton = ButtonLight::Waiting;
    effects.startCapture = true;
    effects.captureOwner = CaptureOwner::Reference;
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
    // Outside differential mode there is no dark to outdate, so nothing changes and the effects
    // stay at their defaults.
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
    // Intensity correction is switched off only for sensor type 2 while it is on; the reference is
    // outdated for every type.
    effects.intensityCorrectionOff = sensorType == 2 && intensityCorrectionOn;
    validReference = false;
    effects.referenceValid = false;
    effects.referenceButton = ButtonLight::Outdated;
    effects.rawUnitOnly = true;
    return effects;
}

DarkReferenceEffects DarkReferenceState::dropDarkRequest()
{
    DarkReferenceEffects effects;
    darkWanted = false;
    darkRequest = 0;
    // With a valid dark the mode stays on and only the request ends; without one, the mode itself
    // is switched off.
    if (differential && !validDark) {
        differential = false;
        effects.darkValid = false;
        effects.darkButton = ButtonLight::Off;
    }
    return effects;
}

DarkReferenceEffects DarkReferenceState::dropReferenceRequest()
{
    DarkReferenceEffects effects;
    referenceWanted = false;
    referenceRequest = 0;
    if (reference && !validReference) {
        reference = false;
        effects.referenceValid = false;
        effects.referenceButton = ButtonLight::Off;
        effects.rawUnitOnly = true;
    }
    return effects;
}

DarkReferenceEffects DarkReferenceState::cancelRequests()
{
    DarkReferenceEffects effects;
    // Only the dark fields are taken from the dark drop, and only the reference fields from the
    // reference drop. One drop cannot reset what the other set.
    if (darkWanted) {
        const DarkReferenceEffects dark = dropDarkRequest();
        effects.darkValid = dark.darkValid;
        effects.darkButton = dark.darkButton;
    }
    if (referenceWanted) {
        const DarkReferenceEffects ref = dropReferenceRequest();
        effects.referenceValid = ref.referenceValid;
        effects.referenceButton = ref.referenceButton;
        effects.rawUnitOnly = ref.rawUnitOnly;
    }
    return effects;
}

void DarkReferenceState::asked(const CaptureRequest &request)
{
    if (request.owner == CaptureOwner::Dark && darkWanted)
        darkRequest = request.id;
    else if (request.owner == CaptureOwner::Reference && referenceWanted)
        referenceRequest = request.id;
}

bool DarkReferenceState::awaits(const CaptureRequest &request) const
{
    // Other owners are always awaited. A dark is awaited only while wanted and only under the id
    // given to asked(): after asked() with id 5, a capture of id 4 is ignored.
    switch (request.owner) {
    case CaptureOwner::Dark:
        return darkWanted && darkRequest == request.id;
    case CaptureOwner::Reference:
        return referenceWanted && referenceRequest == request.id;
    default:
        return true;
    }
}

DarkReferenceEffects DarkReferenceState::requestLost(const CaptureRequest &request)
{
    if (request.owner != CaptureOwner::Dark && request.owner != CaptureOwner::Reference)
        return {};
    // A request that is no longer awaited, because its press was undone or a newer one replaced
    // it, leaves the modes alone when it fails.
    if (!awaits(request))
        return {};
    return request.owner == CaptureOwner::Dark ? dropDarkRequest() : dropReferenceRequest();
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
    // A reference is outdated only when it is on, valid and was latched under a dark other than
    // darkInForce().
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
    // An off mode shows Off; an on mode shows Valid or Outdated, never Waiting, since restored
    // requests are not shown as pending.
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

DarkReferenceState::Latch DarkReferenceState::latchCapture(const CaptureRequest &request, bool conditionsInForce)
{
    Latch latch;
    // awaits() is taken once, before the dark block clears darkWanted, so the ownership check is
    // not affected by that block.
    const bool awaited = awaits(request);
    if (request.owner == CaptureOwner::Dark && awaited) {
        // A dark taken under changed conditions is latched but marked invalid; latch.outdated
        // tells the caller to show latchedOutdatedMessage.
        validDark = conditionsInForce;
        darkWanted = false;
        darkRequest = 0;
        ++darksTaken;
        latch.asDark = true;
        latch.outdated = !conditionsInForce;
    }
    if (request.owner == CaptureOwner::Reference && awaited) {
        validReference = conditionsInForce;
        referenceWanted = false;
        referenceRequest = 0;
        referenceDark = darkInForce();
        latch.asReference = true;
        latch.outdated = !conditionsInForce;
    } else if (reference && validReference && referenceDark != darkInForce()) {
        validReference = false;
        latch.referenceOutdated = true;
    }
    // A dark or reference whose press was undone meanwhile is nobody's capture.
    latch.emitCapture = request.owner != CaptureOwner::Dark && request.owner != CaptureOwner::Reference;
    return latch;
}
