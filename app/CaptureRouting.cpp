/*
 * Maps each capture owner to the receivers of its captures and of its lost requests, and picks the
 * owner of a CAPTURE press from the shown tab and the series state. It also lists the module tabs
 * that the settings control and turns a stored value into a show or hide decision. Every function
 * is a lookup with no state beyond the static key table. The order of a returned vector is the
 * order in which the receivers are called.
 */
#include "CaptureRouting.h"

namespace CaptureRouting
{

QVector<Target> captureTargets(CaptureOwner owner)
{
    // Only UserCapture, CyclicSeries and LiveView reach UserBroadcast. AutoRecalibration and
    // RamanCalibration reach their own engine alone, so a calibration capture is never drawn.
    switch (owner) {
    case CaptureOwner::UserCapture:
    case CaptureOwner::CyclicSeries:
    case CaptureOwner::LiveView:
        return {Target::UserBroadcast, Target::BandView, Target::SpectrumChart};
    case CaptureOwner::Dark:
    case CaptureOwner::Reference:
        // Latched by the session; shown, not sent as a sample.
        return {Target::SpectrumChart};
    case CaptureOwner::Script:
        return {Target::AskingScript, Target::BandView, Target::SpectrumChart};
    case CaptureOwner::Timelapse:
        return {Target::TimelapseModule, Target::BandView, Target::SpectrumChart};
    case CaptureOwner::BeerLambert:
        return {Target::BeerLambertModule, Target::BandView, Target::SpectrumChart};
    case CaptureOwner::Colorimetry:
        return {Target::ColorimetryModule, Target::BandView, Target::SpectrumChart};
    case CaptureOwner::AutoRecalibration:
        return {Target::AutorecalModule};
    case CaptureOwner::RamanCalibration:
        return {Target::RamanEngine};
    }
    // Reached for an owner that no case names; such a capture goes to no receiver.
    return {};
}

QVector<Target> lossTargets(CaptureOwner owner)
{
    // A lost dark goes to AutorecalDark, not to the module's capture slot. UserCapture,
    // CyclicSeries, LiveView and Reference fall to the default.
    switch (owner) {
    case CaptureOwner::Dark:
        return {Target::AutorecalDark};
    case CaptureOwner::Script:
        return {Target::AskingScript};
    case CaptureOwner::Timelapse:
        return {Target::TimelapseModule};
    case CaptureOwner::BeerLambert:
        return {Target::BeerLambertModule};
    case CaptureOwner::Colorimetry:
        return {Target::ColorimetryModule};
    case CaptureOwner::AutoRecalibration:
        return {Target::AutorecalModule};
    case CaptureOwner::RamanCalibration:
        return {Target::RamanEngine};
    default:
        // The user's own requests: the status bar says why.
        return {};
    }
}

CaptureOwner capturePressOwner(const QString &tabShown, bool cyclic, bool seriesInProgress, bool timelapseSeriesRunning)
{
    // The series test comes first: tab "Beer-Lambert" with seriesInProgress true gives
    // UserCapture, so the press stops the series.
    if (cyclic || seriesInProgress)
        return CaptureOwner::UserCapture;
    if (tabShown == QLatin1String("Timelapse") && !timelapseSeriesRunning)
        return CaptureOwner::Timelapse;
    if (tabShown == QLatin1String("Beer-Lambert"))
        return CaptureOwner::BeerLambert;
    return CaptureOwner::UserCapture;
}

const QVector<ModuleTabKey> &moduleTabKeys()
{
    static const QVector<ModuleTabKey> keys{
        {"Timelapse", "MOD_Timelapse"},
        {"Colorimetry", "MOD_Lighting"},
        {"Beer-Lambert", "MOD_BeerLambert"},
        {"Python", "MOD_Python"},
    };
    return keys;
}

TabVisibility tabVisibility(const QVariant &storedValue)
{
    if (!storedValue.isValid())
        return TabVisibility::Unchanged;
    bool isNumber = false;
    const int value = storedValue.toInt(&isNumber);
    // Example: 1 or "1" gives Shown; 0, 2 or "yes" give Hidden, since "yes" fails toInt.
    return isNumber && value == 1 ? TabVisibility::Shown : TabVisibility::Hidden;
}

} // namespace CaptureRouting
