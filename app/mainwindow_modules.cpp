#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "CaptureRouting.h"
#include "InternalPython.h"
#include "ModAutorecal.h"
#include "ModBeerLambert.h"
#include "ModLighting.h"
#include "ModTimelapse.h"
#include "RamanCalibrationEngine.h"
#include "SourcesBox.h"
#include "SpectralImageView.h"

#include <QSettings>

using CaptureRouting::Target;

void MainWindow::moduleInteface_newCapture(QVector<double> x, QVector<double> y)
{
    const BaseSpectrum spectrum{x, y};
    const QVector<Target> targets = CaptureRouting::xyTargets(ui->tabWidget->currentTabName());
    for (Target target : targets) {
        switch (target) {
        case Target::TimelapseModule:
            modTimelapse->onNewCapture(x, y);
            break;
        case Target::BeerLambertModule:
            modBeerLambert->onNewCapture(x, y);
            break;
        case Target::BandView:
            ui->GV_SPECTRALVIEW->setSpectrum(spectrum);
            break;
        case Target::MathEngine:
            mathEngine->onNewCapture(spectrum);
            break;
        default:
            break;
        }
    }
}

void MainWindow::moduleInteface_newCapture(const Spectrum::SpectrumBaseObject &spectrum)
{
    const QVector<Target> targets = CaptureRouting::spectrumTargets(ui->tabWidget->currentTabName());
    for (Target target : targets) {
        switch (target) {
        case Target::AutorecalModule:
            modAutorecal->onNewCapture(spectrum);
            break;
        case Target::RamanEngine:
            ramanEngine->onNewCapture(spectrum);
            break;
        case Target::ColorimetryImport:
            modLighting->importSpectrum(spectrum, false);
            break;
        default:
            break;
        }
    }
}

void MainWindow::applyModuleTabSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    for (const CaptureRouting::ModuleTabKey &key : CaptureRouting::moduleTabKeys()) {
        switch (CaptureRouting::tabVisibility(settings.value(QLatin1String(key.settingsKey)))) {
        case CaptureRouting::TabVisibility::Shown:
            ui->tabWidget->showTab(QLatin1String(key.tabName));
            break;
        case CaptureRouting::TabVisibility::Hidden:
            ui->tabWidget->hideTab(QLatin1String(key.tabName));
            break;
        case CaptureRouting::TabVisibility::Unchanged:
            break;
        }
    }
    // The colorimetry files are offered while their tab is.
    const bool colorimetryShown = ui->tabWidget->isTabShown(QStringLiteral("Colorimetry"));
    ui->actionOpen_Colorimetry_Data->setVisible(colorimetryShown);
    ui->actionSave_Colorimetry_Data->setVisible(colorimetryShown);
}
