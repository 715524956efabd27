#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "Interlock.h"
#include "ModAutorecal.h"
#include "ModBeerLambert.h"
#include "ModLighting.h"
#include "ModTimelapse.h"
#include "Notifier.h"
#include "TimelapseChart.h"
#include "AppVersion.h"
#include "OrlaChart.h"
#include "WholeTextWidth.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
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

namespace
{
const QString geometryKey = QStringLiteral("MainWindow/GEOMETRY");
} // namespace

// The form needs more room than many screens have (1722 x 1160 at the
// default font): what does not fit scrolls, so the window itself always
// fits the available screen. Its own minimum goes for the same reason, and
// the left panel, taller than a small screen at a large font, scrolls too.
void MainWindow::fitFormToScreens()
{
    setMinimumSize(0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("centralScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(takeCentralWidget());
    setCentralWidget(scroll);
    ui->dockWidget->setWidget(verticalScrollArea(ui->dockWidget->widget(), ui->dockWidget));
}

// The form's fixed widths cut texts in a larger font or a longer language:
// these buttons and tool panels grow with their texts instead (and what then
// does not fit scrolls).
void MainWindow::keepTextsWhole()
{
    const QList<QWidget *> widgets{ui->PREHEATBT,    ui->BGBT, ui->REFBT, ui->CSBT,     ui->ABBT,
                                   ui->CABT,         ui->BTAS, ui->BTASX, ui->BTASY,    ui->BTFWHM,
                                   ui->BTRAMANRECAL, ui->SPBT, ui->CALPB, ui->STDFU_BT, ui->toolbox_spectrum,
                                   ui->toolbox_calib};
    for (QWidget *widget : widgets)
        keepWholeTextWidth(widget);
}

// Where the window was when it last closed; the first one fills the
// available screen. Either way its normal geometry, frame included, fits the
// available screen it lies on: un-maximizing, or a size kept from a larger
// screen, leaves no edge and no status bar off the screen.
void MainWindow::showAtStoredGeometry()
{
    const bool restored = restoreGeometry(QSettings().value(geometryKey).toByteArray());
    const bool maximized = !restored || isMaximized();
    const QRect normal = restored ? normalGeometry() : QRect();
    const QScreen *here = restored ? QGuiApplication::screenAt(normal.center()) : nullptr;
    if (!here)
        here = screen();
    if (here) {
        // Before the first show the frame is not known; Qt counts a title bar.
        const QMargins frame(0, style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
        // Set while not maximized, so that it becomes the normal geometry.
        setWindowState(windowState() & ~Qt::WindowMaximized);
        setGeometry(WindowPlacement::fitted(normal, frame, here->availableGeometry()));
    }
    if (maximized)
        showMaximized();
    else
        show();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QSettings settings;
    if (isVisible())
        settings.setValue(geometryKey, saveGeometry());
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
    // The columns share what the table shows, not its frame: widths taken
    // from the whole table push the last column out of sight.
    QTableWidget *fit = ui->WVCALTB1;
    if (fit->columnCount() > 0) {
        for (int column = 0; column < fit->columnCount(); ++column)
            fit->setColumnWidth(column, fit->viewport()->width() / fit->columnCount());
    }
    QMainWindow::resizeEvent(event);
    redrawCalibFrame();
    redrawCalibFrame();
}

// The tab shown stays shown: only a hidden current tab gives way, to Spectrum.
void MainWindow::setAutoCalibrationTabVisible(bool visible)
{
    const QString autoCalibration = QStringLiteral("Auto-calibration");
    if (visible) {
        ui->tabWidget->showTab(autoCalibration);
        return;
    }
    const bool shown = ui->tabWidget->currentTabName() == autoCalibration;
    ui->tabWidget->hideTab(autoCalibration);
    if (shown)
        ui->tabWidget->selectTab(QStringLiteral("Spectrum"));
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

// Puts the nanometre button back without running this slot again.
void MainWindow::checkNanometreButton()
{
    const bool wasBlocked = ui->XUBG->blockSignals(true);
    ui->XNCB->setChecked(true);
    ui->XUBG->blockSignals(wasBlocked);
}

void MainWindow::offerLaserWavelength()
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Raman shift"),
        tr("The Raman shift is counted from the laser wavelength, which is not set. Enter it now?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    getLaserWavelength();
    if (ui->GV->getLaserWavelength() > 0) {
        ui->XRCB->setChecked(true);
        on_xmode_changed();
    }
}

void MainWindow::on_xmode_changed()
{
    // Pixel indices have no wavelength: a unit button would only relabel them.
    if (ui->PMCB->isChecked() && !ui->XNCB->isChecked()) {
        checkNanometreButton();
        statusBar()->showMessage(tr("Pixel mode: the x axis shows pixel indices. Leave pixel mode to choose a unit."));
        return;
    }
    // The chart's wavelength: the device's, or the one of an opened file.
    const QString laserUnset = tr("The Raman shift needs the laser wavelength, which is not set.");
    if (ui->XRCB->isChecked() && ui->GV->getLaserWavelength() <= 0) {
        // Without the laser wavelength the chart would stay empty: say why,
        // stay in nanometres and offer the laser dialog once this call (also
        // made by the answer dispatch) has returned.
        checkNanometreButton();
        ui->GV->setXmode(0, true);
        ui->BTRAMANRECAL->hide();
        statusBar()->showMessage(laserUnset);
        if (modeGui == MODE_WITH_GUI)
            QTimer::singleShot(0, this, &MainWindow::offerLaserWavelength);
        return;
    }
    if (ui->XCCB->isChecked()) {
        ui->GV->setXmode(2, true);
        ui->GV_SPECTRALVIEW->hide();
        ui->BTRAMANRECAL->hide();
    } else if (ui->XRCB->isChecked()) {
        ui->GV->setXmode(3, true);
        ui->GV_SPECTRALVIEW->hide();
        ui->BTRAMANRECAL->show();
        if (statusBar()->currentMessage() == laserUnset)
            statusBar()->clearMessage();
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

void MainWindow::displayCursorPos(QPointF pos)
{
    // Units by the chart's x mode: nm, pixels, wave numbers, Raman shift.
    static const char *const units[] = {"nm", " pix", " cm\u207b\u00b9", ""};
    const int mode = ui->GV->getXmode();
    const QString unit = mode >= 0 && mode <= 3 ? QString::fromUtf8(units[mode]) : QString();
    ui->CXLE->setText(QStringLiteral("X: ") + QString::number(pos.x(), 'g', 6) + unit);
    ui->CYLE->setText(QStringLiteral("Y: ") + QString::number(pos.y(), 'g', 6));
}

void MainWindow::handleFWHM()
{
    ui->GV->toggleFWHM();
}

void MainWindow::onNewPopUp(QString msg)
{
    popupNotifier->popup(msg);
}

void MainWindow::on_actionAbout_pressed()
{
    QMessageBox::about(this, tr("About Veltranova"),
                       tr("<h3>Veltranova</h3><p>Version %1</p><p>Built with Qt %2, running on Qt %3.</p>")
                           .arg(QLatin1String(appVersion), QLatin1String(QT_VERSION_STR), QLatin1String(qVersion())));
}

void MainWindow::sendCustomAlert(QString text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok);
    box.setInformativeText(tr("Do you wish to continue ?"));
    box.exec();
}

int MainWindow::scaleForDpi(int pointSize)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return int(pointSize * 96.0 / dpi + 1.0);
}
