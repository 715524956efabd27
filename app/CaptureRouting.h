#pragma once

#include "CaptureRequest.h"

#include <QString>
#include <QVariant>
#include <QVector>

// Who receives a capture, decided by the owner of the request it answers:
// never by the tab shown or the last button pressed when it arrives. The
// main window calls the receivers in the order given here.
namespace CaptureRouting
{

enum class Target {
    AskingScript,      // the script that asked, alone (LegacyIntercom::onScriptCapture)
    TimelapseModule,   // ModTimelapse::onNewCapture
    BeerLambertModule, // ModBeerLambert::onNewCapture
    ColorimetryModule, // ModLighting's own capture
    AutorecalModule,   // ModAutorecal::onNewCapture
    AutorecalDark,     // ModAutorecal::onDarkLost: its run asks its dark as DARK does
    RamanEngine,       // RamanCalibrationEngine::onNewCapture
    UserBroadcast,     // newCapture: scripts that await no capture of their own, the math engine
    BandView,          // SpectralImageView::setSpectrum
    SpectrumChart,     // the "Capture" graph of the Spectrum chart
};

// Receivers of a capture, in calling order: its owner first (the chart's
// replot is the slow step, and no owner reads the chart). A calibration
// run's capture is taken at the run's own exposure, gain and light: it is
// the run's alone and never shown as the user's capture.
QVector<Target> captureTargets(CaptureOwner owner);
// Who hears that a request ended without a capture: its owner, when the
// owner waits for it (the user's own requests end on the status bar).
QVector<Target> lossTargets(CaptureOwner owner);

// The owner of a CAPTURE press. A single capture asked on the Timelapse or
// Beer-Lambert tab is that module's (a capture of its series, a standard);
// a cyclic series is the user's wherever it is asked, and so is the press
// while one runs: it is the series' STOP, even once the cyclic switch is
// unticked. While the timelapse module's own series runs, a press on its
// tab is the user's: it never joins that series as one of its captures.
CaptureOwner capturePressOwner(const QString &tabShown, bool cyclic, bool seriesInProgress,
                               bool timelapseSeriesRunning = false);

// A module tab that the settings show or hide.
struct ModuleTabKey {
    const char *tabName;     // registered name of the tab
    const char *settingsKey; // key in the group "MainWindow"
};
const QVector<ModuleTabKey> &moduleTabKeys();

enum class TabVisibility { Unchanged, Shown, Hidden };
// An absent key leaves the tab alone; 1 shows it; any other value hides it.
TabVisibility tabVisibility(const QVariant &storedValue);

} // namespace CaptureRouting
