#pragma once

#include "CaptureConditions.h"

#include <QString>
#include <QtGlobal>

// Who asked for a capture. The answer goes to that owner alone: nothing
// decides it later from the tab shown or the last button pressed.
enum class CaptureOwner {
    UserCapture,       // CAPTURE, a single capture
    CyclicSeries,      // CAPTURE with the cyclic switch on
    LiveView,          // the live feed
    Dark,              // DARK
    Reference,         // REFERENCE
    Script,            // a script, through the script link
    Timelapse,         // the timelapse module's series
    BeerLambert,       // the Beer-Lambert module's standards and test solution
    Colorimetry,       // the colorimetry module's own capture
    AutoRecalibration, // an auto-recalibration run
    RamanCalibration,  // a Raman calibration run
};

// How a capture's series was asked.
enum class SeriesMode { SingleShot, Cyclic, Live };

// A Smart Source channel lit through the extended source controls.
struct SmartSourceSetting {
    int index = -1; // 0-based channel; -1 none lit
    QString name;
    int pwmPercent = 0;
    int pwmPeriodUs = 0;
};

// One capture request, recorded when it is asked and handed back with its
// answer. Drawing, latching, the modules and the files read these
// conditions, never the form as it is when the answer arrives.
struct CaptureRequest {
    quint64 id = 0; // unique within a session, in the order asked
    CaptureOwner owner = CaptureOwner::UserCapture;
    bool pixelMode = false;   // x in pixels instead of the wavelength axis
    int sourceId = -1;        // 0-based source lit for it; -1 none
    QString sourceName;       // the source as the panel named it when asked
    SeriesMode seriesMode = SeriesMode::SingleShot;
    int seriesLength = 0;     // captures asked for a cyclic series
    int seriesHeld = 0;       // captures in its mean when it ended
    int restMs = 0;           // rest between the captures of a cyclic series
    SmartSourceSetting smartSource; // the extended source lit when asked
    CaptureConditions takenWith; // exposure and gain when the CPI went out
    // Which script asked a script's request: the scripts are served in turn.
    // Compared, never dereferenced.
    const void *asker = nullptr;
};
