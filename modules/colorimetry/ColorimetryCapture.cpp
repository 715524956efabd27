#include "ColorimetryCapture.h"

#include <QCoreApplication>

QStringList colorimetryCaptureMissing(const ColorimetryCaptureConditions &conditions)
{
    QStringList missing;
    if (!conditions.boardReady)
        missing << QCoreApplication::translate("ModLighting", "Connect a board.");
    if (!conditions.darkValid)
        missing << QCoreApplication::translate("ModLighting", "Take a dark (DARK on the Spectrum tab).");
    if (!conditions.referenceValid)
        missing << QCoreApplication::translate("ModLighting",
                                               "Take a reference (REFERENCE on the Spectrum tab).");
    return missing;
}
