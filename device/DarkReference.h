#pragma once

#include "CaptureRequest.h"

#include <optional>

// Colour of the DARK and REFERENCE buttons.
enum class ButtonLight {
    Off,      // grey (53, 53, 53)
    Valid,    // green (76, 187, 23)
    Outdated, // red (184, 15, 10)
    Waiting,  // amber (230, 150, 0): its capture is asked and not in yet
};

struct Rgb {
    int red;
    int green;
    int blue;
};
Rgb buttonRgb(ButtonLight light);

// What the main window does after a dark or reference operation, in this
// order: switch the intensity correction off (its slot outdates the reference
// again, harmlessly), emit darkValid, emit referenceValid, paint the buttons,
// restrict the y unit to raw, then start a capture.
struct DarkReferenceEffects {
    bool intensityCorrectionOff = false;
    std::optional<bool> darkValid;
    std::optional<bool> referenceValid;
    std::optional<ButtonLight> darkButton;
    std::optional<ButtonLight> referenceButton;
    bool rawUnitOnly = false; // check YRAWCB, disable YABSCB, YREFCB and YTRACB
    bool relativeUnits = false; // enable YABSCB, YREFCB and YTRACB again
    bool startCapture = false;  // ask the session for a capture owned by captureOwner
    CaptureOwner captureOwner = CaptureOwner::UserCapture;
};

// The dark (background) and reference flags of differential and reference
// mode. A press asks for a capture of its own (owner Dark or Reference); the
// session tells which request that is (asked()) and the capture cycle
// latches that request's answer, and no other, through latchCapture(). A
// reference holds only with the dark it was taken against: once another dark
// is subtracted, or none, it is outdated, since %T would divide by a
// reference of another baseline.
class DarkReferenceState
{
public:
    // DARK button: differential mode off, or on with a dark requested.
    DarkReferenceEffects pressDark();
    // REFERENCE button: reference mode on with a reference requested, or off.
    DarkReferenceEffects pressReference();
    // Modules and scripts: a new dark / reference whatever the state was.
    DarkReferenceEffects requestNewDark();
    DarkReferenceEffects requestNewReference();
    // Differential mode off, no valid dark, button grey (darkRequested kept).
    DarkReferenceEffects disableDark();
    // Reference mode off, no valid reference, button grey.
    DarkReferenceEffects disableReference();
    // An acquisition setting changed: a valid dark becomes outdated (red) while
    // differential mode is on, and is no longer subtracted.
    DarkReferenceEffects invalidateDark();
    // The same for the reference, and the relative y units wait for a new
    // one. With an IMX334 (sensor type 2) the intensity correction is
    // switched off too.
    DarkReferenceEffects invalidateReference(int sensorType, bool intensityCorrectionOn);
    // ABORT: a dark or reference still waiting for its capture is not taken;
    // its mode goes off. What is valid stays in force.
    DarkReferenceEffects cancelRequests();
    // The session made the request a press asked for: its answer, and only
    // its, is latched. A request of another owner changes nothing.
    void asked(const CaptureRequest &request);
    // A dark or reference request ended without a capture (refused, given
    // up, stopped): as ABORT ends it, for that one request.
    DarkReferenceEffects requestLost(const CaptureRequest &request);
    // Whether a request of this owner is the one a dark or reference waits
    // for; false once its press was undone.
    bool awaits(const CaptureRequest &request) const;
    // What the window does when a capture's latch outdates the reference.
    static DarkReferenceEffects referenceOutdatedEffects();

    // Back to an earlier state (a procedure that changed the acquisition
    // settings for its own capture has put the user's back): its validity
    // and the buttons' colours, announced.
    DarkReferenceEffects restore(const DarkReferenceState &saved);

    // What a completed capture becomes. Only the capture that ends a request
    // (the last of a series) is latched or emitted, and only a request of
    // owner Dark or Reference that is still awaited is latched.
    struct Latch {
        bool asDark = false;      // darkSpectrum = it; darkValid(true); DARK green
        bool asReference = false; // global reference; referenceValid(true); REFERENCE green;
                                  // y units enabled; newReference (vector form, then object form)
        bool emitCapture = false; // newCapture (vector form, then object form)
        bool referenceOutdated = false; // a new dark: the reference of the old one no longer holds
        // asDark or asReference, latched outdated (red, darkValid or
        // referenceValid false): taken at conditions no longer in force.
        bool outdated = false;
    };
    // Call before the dark subtraction of the capture: a capture latched as
    // the dark is subtracted from itself. conditionsInForce: the exposure,
    // gain and pixel mode the request was taken at are still those asked;
    // a dark or reference taken at others serves no capture, so it is
    // latched outdated.
    Latch latchCapture(const CaptureRequest &request, bool conditionsInForce = true);

    bool subtractsDark() const { return differential && validDark; }

    bool differentialMode() const { return differential; }
    bool hasValidDark() const { return validDark; }
    bool darkRequested() const { return darkWanted; }
    bool referenceMode() const { return reference; }
    bool hasValidReference() const { return validReference; }
    bool referenceRequested() const { return referenceWanted; }

private:
    // The dark every capture is corrected with: 0 none, else its number.
    int darkInForce() const { return subtractsDark() ? darksTaken : 0; }
    void outdateUnpairedReference(DarkReferenceEffects &effects);
    DarkReferenceEffects dropDarkRequest();
    DarkReferenceEffects dropReferenceRequest();

    bool differential = false;
    bool validDark = false;
    bool darkWanted = false;
    bool reference = false;
    bool validReference = false;
    bool referenceWanted = false;
    quint64 darkRequest = 0;      // id of the request whose answer becomes the dark
    quint64 referenceRequest = 0; // the same for the reference
    int darksTaken = 0;
    int referenceDark = 0; // darkInForce() when the reference was taken
};
