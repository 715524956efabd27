#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "OrlaChart.h"
#include "PlotLook.h"
#include "StatusButton.h"
#include "Switch.h"
#include "ThemePalette.h"

#include <QApplication>
#include <QPixmapCache>
#include <QStyleFactory>

void MainWindow::setTheme(THEME_T selected)
{
    theme = selected;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(themePalette(selected));
    ui->GV->setTheme(selected);
    emit newTheme(selected);

    // Cached pixmaps were drawn in the old colours.
    QPixmapCache::clear();

    // Walk copies, so that switches or buttons made or destroyed meanwhile
    // cannot disturb the walk.
    const QSet<Switch *> switches = switchRegistry();
    for (Switch *item : switches) {
        item->refreshTheme(selected);
        // Replaying the current state redraws it in the new colours; nobody
        // must hear about it.
        const bool wasBlocked = item->blockSignals(true);
        item->setChecked(item->isChecked());
        item->blockSignals(wasBlocked);
    }
    const QSet<StatusButton *> buttons = statusButtonRegistry();
    for (StatusButton *button : buttons)
        button->onNewTheme(selected);

    ui->GV->replot(QCustomPlot::rpRefreshHint);

    // The intensity-calibration plot takes the chart's look, and its curves
    // the look's shades.
    applyPlotLook(*ui->CALCP, selected);
    for (int curve = 0; curve < calibrationCurveCount && curve < ui->CALCP->graphCount(); ++curve) {
        QCPGraph *graph = ui->CALCP->graph(curve);
        QPen pen = graph->pen();
        pen.setColor(calibrationCurveColour(CalibrationCurve(curve), selected));
        graph->setPen(pen);
    }
    ui->CALCP->replot(QCustomPlot::rpQueuedReplot);
}
