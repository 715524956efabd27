// Feeds arbitrary text to the readers of the "utils/cfg" files. The first
// byte picks the file: 0 the Raman recalibration's, 1 the automatic
// recalibration's, 2 the laser panel's. Each reading then meets its use:
// the automatic recalibration's reference list comes back sorted and its
// exposure and gain are picked for both sensors; the laser panel's factor
// gives a percentage within 0..100 for every slider position.
#include "AutoRecalibration.h"
#include "FuzzSupport.h"
#include "LaserPanelConfig.h"
#include "RamanRecalibration.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using FuzzSupport::require;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::dropQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray json(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    RamanRecalibration::Config raman;
    AutoRecalibration::Config automatic;
    LaserPanelConfig laser;
    {
        const FuzzSupport::LeakCheckPause pause;
        switch (data[0] % 3) {
        case 0:
            RamanRecalibration::applyConfig(json, raman);
            break;
        case 1:
            AutoRecalibration::applyConfig(json, automatic);
            break;
        default:
            laser = LaserPanelConfig::parse(json);
            break;
        }
    }

    require(std::is_sorted(automatic.referenceWavelengths.begin(), automatic.referenceWavelengths.end()));
    for (int sensor : {0, 1}) {
        automatic.exposureFor(sensor);
        automatic.gainFor(sensor);
    }
    for (int slider = -1; slider <= 101; ++slider) {
        const int percent = laser.scaledPercent(slider);
        require(percent >= 0 && percent <= 100);
    }
    return 0;
}
