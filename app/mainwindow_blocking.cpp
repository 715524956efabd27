#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "AutoExposure.h"
#include "CaptureAssembler.h"
#include "DeviceSession.h"
#include "Notifier.h"
#include "OrlaChart.h"
#include "SourcesBox.h"

// Captures taken inside a running procedure (auto exposure, intensity
// calibration) rather than through the capture cycle.

bool MainWindow::captureSpectrumBlocking(QVector<double> &tab, int sourceID, const LinkProcedure *within)
{
    const DeviceSession::BlockingCapture outcome =
        session->captureBlocking(tab, sourceID, ui->PMCB->isChecked(), within);
    if (outcome == DeviceSession::BlockingCapture::TimedOut)
        popupNotifier->popup(tr("Connection timed out while capturing"));
    return outcome == DeviceSession::BlockingCapture::Captured;
}

void MainWindow::on_LFAE_toggled(bool checked)
{
    ui->GV->setAutoExposureCursorVisible(checked);
    if (!checked) {
        ui->ETEB->setEnabled(true);
        return;
    }
    // Switched on again while a search runs: the new search waits for the
    // end of the one under way, never runs inside it.
    session->runProcedure(QStringLiteral("auto exposure"), [this] { searchExposure(); });
}

void MainWindow::searchExposure()
{
    if (!ui->LFAE->isChecked())
        return;
    const int source = ui->sourcesBox->checkedSourceId() + 1;
    const QPair<int, int> window = ui->GV->getPixelRange();
    popupNotifier->popup(tr("Auto Exposure in progress. Please wait..."));
    ui->GV->setAutoExposureCursorPosition(float(params.fullScale) * 0.8f);
    ui->ETEB->setEnabled(false);
    const float target = ui->GV->getAutoExposureCursorPosition();

    const AutoExposure::Outcome found =
        AutoExposure::search(target, int(params.blockingTimeout), window.first, window.second,
                             [this, source](int exposureMs, QVector<double> &samples) {
                                 ui->ETEB->setText(QString::number(exposureMs));
                                 const DeviceSession::BlockingCapture outcome =
                                     session->measureAtExposure(exposureMs, samples, source, ui->PMCB->isChecked());
                                 if (outcome == DeviceSession::BlockingCapture::TimedOut)
                                     popupNotifier->popup(tr("Connection timed out while capturing"));
                                 return outcome == DeviceSession::BlockingCapture::Captured;
                             });

    // The board now works at the last exposure sent: the record says so too,
    // so the field keeps it when the record comes back through onDevParamsChanged.
    if (!found.measuredMs.isEmpty())
        params.integrationTime = float(found.exposureMs);
    if (found.succeeded) {
        popupNotifier->popup(tr("Auto Exposure done"));
        const QVector<double> x =
            captureAxis(found.samples.size(), false, params.startWavelength, params.stopWavelength, params.pointCount);
        if (!found.samples.isEmpty())
            ui->GV->addCapture(tr("Capture"), x, found.samples, true,
                               CaptureConditions{float(found.exposureMs), params.gain});
    } else {
        popupNotifier->popup(tr("Auto Exposure failed"));
        ui->LFAE->setChecked(false);
    }
    emit devParamsChanged(params);
}
