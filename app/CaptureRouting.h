#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

// Who receives a capture, decided by the registered (English) name of the
// current tab. The main window's two routing slots call the receivers in
// the order given here; nothing else decides where a capture goes.
namespace CaptureRouting
{

enum class Target {
    TimelapseModule,   // ModTimelapse::onNewCapture
    BeerLambertModule, // ModBeerLambert::onNewCapture
    BandView,          // SpectralImageView::setSpectrum
    MathEngine,        // InternalPython::onNewCapture
    AutorecalModule,   // ModAutorecal::onNewCapture
    RamanEngine,       // RamanCalibrationEngine::onNewCapture
    ColorimetryImport, // ModLighting::importSpectrum, not forced
};

// Receivers of the x/y form of a capture, in calling order.
QVector<Target> xyTargets(const QString &currentTabName);
// Receivers of the spectrum-object form of a capture, in calling order.
QVector<Target> spectrumTargets(const QString &currentTabName);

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
