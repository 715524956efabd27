#include "CaptureRouting.h"

namespace CaptureRouting
{

QVector<Target> xyTargets(const QString &currentTabName)
{
    QVector<Target> targets;
    if (currentTabName == QLatin1String("Timelapse"))
        targets << Target::TimelapseModule;
    else if (currentTabName == QLatin1String("Beer-Lambert"))
        targets << Target::BeerLambertModule;
    targets << Target::BandView << Target::MathEngine;
    return targets;
}

QVector<Target> spectrumTargets(const QString &currentTabName)
{
    QVector<Target> targets;
    if (currentTabName == QLatin1String("Auto-calibration"))
        targets << Target::AutorecalModule;
    // The colorimetry module keeps only the captures it asked for itself.
    targets << Target::RamanEngine << Target::ColorimetryImport;
    return targets;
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
    return isNumber && value == 1 ? TabVisibility::Shown : TabVisibility::Hidden;
}

} // namespace CaptureRouting
