#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "LanguageFollower.h"
#include "MobileLine.h"
#include "PlotLook.h"
#include "WholeTextWidth.h"

#include <QGraphicsScene>
#include <QHeaderView>

#include <algorithm>

// The calibration page's working state at construction. The calibration
// work draws into these objects and relies on the graph indices and table
// columns fixed here.

namespace
{
QPen calibrationPen(const QColor &colour)
{
    return QPen(colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

void MainWindow::setupSensorImage()
{
    const int size = int(params.imageWidth * params.sensorLines);
    rawImage = QByteArray(size, '\0');
    spareImage = QByteArray(size, Qt::Uninitialized);

    imageScene = new QGraphicsScene(this);
    lineScene = new QGraphicsScene(this);
    ui->CALGV->setImageScene(imageScene);
    ui->CALGV->show();
    ui->CALGV->repaint();

    snapAnchors.clear();
    const std::array<QSpinBox *, 4> boxes{ui->SPL1, ui->SPL2, ui->SPL3, ui->SPL4};
    const std::array<QColor, 4> colours{QColor(238, 130, 238), QColor(0, 0, 255), QColor(0, 255, 0),
                                        QColor(255, 165, 0)};
    for (int i = 0; i < 4; ++i)
        lambdaLines[i] = new mobileLine(this, lineScene, linePixmap.width(), linePixmap.height(), boxes[i]->value(),
                                        calibrationPen(colours[i]), snapAnchors, -1);
}

void MainWindow::setupIntensityCalibrationPlot()
{
    QCustomPlot *plot = ui->CALCP;
    const std::array<const char *, calibrationCurveCount> graphs{
        QT_TR_NOOP("Curent correction"), QT_TR_NOOP("New correction"),    QT_TR_NOOP("Source file"),
        QT_TR_NOOP("Captured data"),     QT_TR_NOOP("Corrected capture"), QT_TR_NOOP("Master"),
    };
    for (int curve = 0; curve < calibrationCurveCount; ++curve) {
        QCPGraph *graph = plot->addGraph();
        graph->setVisible(true);
        graph->setPen(calibrationPen(calibrationCurveColour(CalibrationCurve(curve), theme)));
    }
    followLanguage(plot, [plot, graphs] {
        for (size_t i = 0; i < graphs.size(); ++i)
            plot->graph(int(i))->setName(tr(graphs[i]));
        plot->xAxis->setLabel(tr("wavelength (nm)"));
        plot->yAxis->setLabel(tr("Intensity (a.u.)"));
        plot->replot(QCustomPlot::rpQueuedReplot);
    });
    plot->xAxis->setRange(300, 900);
    plot->yAxis->setRange(0, 1024);
    QFont labelFont = plot->xAxis->labelFont();
    labelFont.setPointSize(18);
    plot->xAxis->setLabelFont(labelFont);
    plot->yAxis->setLabelFont(labelFont);

    // The theme's look, which setTheme renews.
    applyPlotLook(*plot, theme);
    plot->legend->setVisible(true);
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables);
}

namespace
{
// A table in a narrow panel asks for the width of all its headers (and of
// the numbers below them), so that the panel grows to show its last column
// instead of hiding it behind a scroll bar.
void keepColumnsInView(QTableWidget *table)
{
    table->setMinimumWidth(columnsWidth(*table, QStringLiteral("0000.000"), ColumnShares::OwnContents));
}
} // namespace

void MainWindow::setupWavelengthCalibrationControls()
{
    ui->WVCALCB->addItem(QString());
    ui->WVCALCB->addItem(QString());
    ui->CALSW->setCurrentIndex(0);
    connect(ui->WVCALCB, SIGNAL(currentIndexChanged(int)), ui->WVCALSW, SLOT(setCurrentIndex(int)));
    ui->WVCALCB->setCurrentIndex(1);

    QTableWidget *fit = ui->WVCALTB1;
    fit->setColumnCount(2);

    fit->setRowCount(1);
    fit->horizontalHeader()->setStretchLastSection(true);
    fit->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    fit->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    fit->setFocusPolicy(Qt::NoFocus);
    fit->verticalHeader()->hide();
    for (int column = 0; column < fit->columnCount(); ++column) {
        auto *cell = new QTableWidgetItem(QStringLiteral("-"));
        cell->setTextAlignment(Qt::AlignCenter);
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        fit->setItem(0, column, cell);
    }
    // The polynomial degree, the one cell the user edits.
    QTableWidgetItem *degree = fit->item(0, 0);
    degree->setFlags(degree->flags() | Qt::ItemIsEditable);
    degree->setText(QStringLiteral("3"));

    QTableWidget *points = ui->WVCALTB2;
    points->setColumnCount(4);
    followLanguage(ui->WVCALSW, [this] {
        ui->WVCALCB->setItemText(0, tr("fixed-point"));
        ui->WVCALCB->setItemText(1, tr("polynomial"));
        ui->WVCALTB1->setHorizontalHeaderLabels({tr("Degree"), tr("R²")});
        ui->WVCALTB2->setHorizontalHeaderLabels({tr("Pix"), tr("Theor. λ(nm)"), tr("Est. λ(nm)"), tr("Δλ(nm)")});
        keepColumnsInView(ui->WVCALTB2);
    });
    points->setRowCount(0);
    // Equal shares of a narrow panel cut the headers: each column is as wide
    // as its header or its numbers, the last takes what is left.
    points->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    points->horizontalHeader()->setStretchLastSection(true);
    points->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    points->setFocusPolicy(Qt::NoFocus);
    for (int column = 0; column < points->columnCount(); ++column)
        points->setColumnWidth(column, points->width() / points->columnCount());
    points->setContextMenuPolicy(Qt::CustomContextMenu);
}
