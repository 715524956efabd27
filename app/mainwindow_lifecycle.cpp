#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "Interlock.h"
#include "ModAutorecal.h"
#include "ModBeerLambert.h"
#include "ModLighting.h"
#include "ModTimelapse.h"
#include "Notifier.h"
#include "TimelapseChart.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QSettings>

void MainWindow::setModeGUI(MODE_GUI mode)
{
    modeGui = mode;
    notifier::setMuted(mode);
    // Without a window nobody can read the laser key: guarded actions are refused.
    interlock->setInteractive(mode == MODE_WITH_GUI);
    // The entry point shows the window after this call; hide it again on the
    // event loop's first pass.
    if (mode == MODE_NO_GUI)
        QTimer::singleShot(0, this, &QWidget::hide);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QSettings settings(QStringLiteral("Brevant"), QStringLiteral("Veltranova"));
    settings.setValue(QStringLiteral("MainWindow/INDEX.TAB"), ui->tabWidget->currentIndex());

    bool mayHoldUnsavedData =
        ui->GV->graphCount() > 1 || !modTimelapse->chart()->captures().isEmpty() || !modLighting->isEmpty();
    for (int i = 0; i < ui->GV->graphCount() && !mayHoldUnsavedData; ++i)
        mayHoldUnsavedData = ui->GV->graph(i)->dataCount() > 0;
    if (!mayHoldUnsavedData) {
        event->accept();
        return;
    }

    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("Exit"), tr("You are about to quit Veltranova. Did you save everything ?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer == QMessageBox::Yes)
        event->accept();
    else
        event->ignore();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QTableWidget *fit = ui->WVCALTB1;
    if (fit->columnCount() > 0) {
        for (int column = 0; column < fit->columnCount(); ++column)
            fit->setColumnWidth(column, fit->width() / fit->columnCount());
    }
    QMainWindow::resizeEvent(event);
    redrawCalibFrame();
    redrawCalibFrame();
}

void MainWindow::setAutoCalibrationTabVisible(bool visible)
{
    const QString autoCalibration = QStringLiteral("Auto-calibration");
    if (visible) {
        ui->tabWidget->showTab(autoCalibration);
        ui->tabWidget->selectTab(autoCalibration);
    } else {
        ui->tabWidget->hideTab(autoCalibration);
        ui->tabWidget->selectTab(QStringLiteral("Spectrum"));
    }
}

void MainWindow::on_tabWidget_currentChanged(int index)
{
    const QString name = ui->tabWidget->tabName(index);
    if (name == QLatin1String("Spectrum")) {
        ui->GV->refresh(true);
        ui->LFCB->setEnabled(true);
    } else if (name == QLatin1String("Beer-Lambert")) {
        modBeerLambert->refresh();
        // Live feed stops on this tab.
        ui->LFCB->setEnabled(false);
        if (ui->LFCB->isChecked())
            ui->LFCB->setChecked(false);
    } else if (name == QLatin1String("Auto-calibration")) {
        modAutorecal->refresh();
    } else {
        ui->LFCB->setEnabled(true);
    }
}

void MainWindow::on_tabWidget_tabBarClicked(int)
{
}

void MainWindow::on_CCCB_toggled(bool)
{
}

// To be filled by the lifecycle work: the small slots below.

void MainWindow::on_xmode_changed()
{
    if (ui->XCCB->isChecked()) {
        ui->GV->setXmode(2, true);
        ui->GV_SPECTRALVIEW->hide();
        ui->BTRAMANRECAL->hide();
    } else if (ui->XRCB->isChecked()) {
        ui->GV->setXmode(3, true);
        ui->GV_SPECTRALVIEW->hide();
        ui->BTRAMANRECAL->show();
    } else {
        ui->GV->setXmode(0, true);
        // The band view only makes sense on a plain visible-range board.
        if (params.spectrometerType == 0)
            ui->GV_SPECTRALVIEW->show();
        ui->BTRAMANRECAL->hide();
    }
}

void MainWindow::on_ymode_changed()
{
    // The group reports both the unchecked and the checked button; either run
    // finds the new mode because the new button is already checked.
    const int mode = ui->YRAWCB->isChecked() ? 0 : ui->YREFCB->isChecked() ? 1 : ui->YTRACB->isChecked() ? 2 : 3;
    ui->GV->setYmode(mode, true);
}

void MainWindow::displayCursorPos(QPointF)
{
}

void MainWindow::handleFWHM()
{
}

void MainWindow::onNewPopUp(QString)
{
}

void MainWindow::on_actionAbout_pressed()
{
}

void MainWindow::sendCustomAlert(QString)
{
}

int MainWindow::scaleForDpi(int pointSize)
{
    return pointSize;
}
