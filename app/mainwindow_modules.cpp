#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "CaptureRouting.h"
#include "DisplayPipeline.h"
#include "InternalPython.h"
#include "LegacyIntercom.h"
#include "ModAutorecal.h"
#include "ModBeerLambert.h"
#include "ModLighting.h"
#include "ModTimelapse.h"
#include "RamanCalibrationEngine.h"
#include "SourcesBox.h"
#include "SpectralImageView.h"

#include <QSettings>

using CaptureRouting::Target;

// The user's capture as the window broadcasts it: the math engine takes it
// (the intercom hands it to the scripts).
void MainWindow::moduleInteface_newCapture(QVector<double> x, QVector<double> y)
{
    mathEngine->onNewCapture(BaseSpectrum{x, y});
}

// Each capture goes to the receivers its request's owner names; the tab
// shown when it arrives decides nothing. Only the capture that ends a
// request (the mean of a series) reaches an owner; the chart also draws the
// series' means on the way.
void MainWindow::routeCapture(const QVector<double> &x, const QVector<double> &y, DarkReferenceState::Latch latch,
                              const CaptureRequest &request)
{
    for (Target target : CaptureRouting::captureTargets(request.owner)) {
        if (!latch.emitCapture && target != Target::SpectrumChart)
            continue;
        switch (target) {
        case Target::AskingScript:
            intercom->onScriptCapture(request.id, x, y);
            break;
        case Target::TimelapseModule:
            modTimelapse->onNewCapture(x, y, request);
            break;
        case Target::BeerLambertModule:
            modBeerLambert->onNewCapture(x, y, request);
            break;
        case Target::ColorimetryModule:
            modLighting->onOwnCapture(captureObject(x, y), session->darkReference().subtractsDark(),
                                      session->darkSpectrum());
            break;
        case Target::AutorecalModule:
            modAutorecal->onNewCapture(captureObject(x, y));
            break;
        case Target::RamanEngine:
            ramanEngine->onNewCapture(captureObject(x, y));
            break;
        case Target::UserBroadcast:
            Q_EMIT newCapture(x, y);
            Q_EMIT newCapture(captureObject(x, y));
            break;
        case Target::BandView:
            bandCapture = BaseSpectrum{x, y};
            bandCaptureInPixels = request.pixelMode;
            showBandCapture();
            break;
        case Target::SpectrumChart:
            if (runDarkRequest != 0 && request.id == runDarkRequest)
                break;
            ui->GV->addLiveSpectrum(tr("Capture"), x, y, ui->AS_CB->isChecked(), request);
            break;
        case Target::AutorecalDark:
            break;
        }
    }
}

// The band view draws the chart's capture while the chart shows it: one of
// the other pixel or wavelength mode is hidden there, and here too.
void MainWindow::showBandCapture()
{
    if (bandCaptureInPixels == (ui->GV->getXmode() == DisplayPipeline::Pixel))
        ui->GV_SPECTRALVIEW->setSpectrum(bandCapture);
    else
        ui->GV_SPECTRALVIEW->clear();
}

void MainWindow::routeCaptureLoss(const CaptureRequest &request, const QString &why)
{
    for (Target target : CaptureRouting::lossTargets(request.owner)) {
        switch (target) {
        case Target::AskingScript:
            intercom->onScriptCaptureLost(request.id, why);
            break;
        case Target::TimelapseModule:
            modTimelapse->onCaptureLost(why);
            break;
        case Target::BeerLambertModule:
            modBeerLambert->onCaptureLost(why);
            break;
        case Target::ColorimetryModule:
            modLighting->onCaptureLost(why);
            break;
        case Target::AutorecalModule:
            modAutorecal->onCaptureLost(why);
            break;
        case Target::AutorecalDark:
            modAutorecal->onDarkLost(why);
            break;
        case Target::RamanEngine:
            ramanEngine->onCaptureLost(why);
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
