#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "MobileLine.h"

#include <QGraphicsScene>
#include <QHeaderView>

// The calibration page's working state at construction. The calibration
// work draws into these objects and relies on the graph indices and table
// columns fixed here.

namespace
{
QPen calibrationPen(const QColor &colour)
{
    return QPen(colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void styleAxis(QCPAxis *axis, const QFont &labelFont)
{
    const QPen white(Qt::white, 1, Qt::SolidLine);
    axis->setBasePen(white);
    axis->setTickPen(white);
    axis->setSubTickPen(white);
    axis->setTickLabelColor(Qt::white);
    axis->setLabelColor(Qt::white);
    axis->setLabelFont(labelFont);
    axis->grid()->setPen(QPen(QColor(140, 140, 140), 1, Qt::DotLine));
    axis->grid()->setSubGridPen(QPen(QColor(80, 80, 80), 1, Qt::DotLine));
    axis->grid()->setSubGridVisible(true);
    axis->grid()->setZeroLinePen(Qt::NoPen);
    axis->setUpperEnding(QCPLineEnding(QCPLineEnding::esSpikeArrow, 8, 10));
}

QLinearGradient verticalGradient(const QColor &top, const QColor &bottom)
{
    QLinearGradient gradient(0, 0, 0, 350);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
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
    const std::array<std::pair<const char *, QColor>, 6> graphs{{
        {QT_TR_NOOP("Curent correction"), QColor(0, 255, 0)},
        {QT_TR_NOOP("New correction"), QColor(255, 0, 0)},
        {QT_TR_NOOP("Source file"), QColor(255, 255, 0)},
        {QT_TR_NOOP("Captured data"), Qt::white},
        {QT_TR_NOOP("Corrected capture"), QColor(0, 0, 255)},
        {QT_TR_NOOP("Master"), QColor(0, 255, 255)},
    }};
    for (const auto &[name, colour] : graphs) {
        QCPGraph *graph = plot->addGraph();
        graph->setName(tr(name));
        graph->setVisible(true);
        graph->setPen(calibrationPen(colour));
    }

    plot->xAxis->setLabel(tr("wavelength (nm)"));
    plot->xAxis->setRange(300, 900);
    plot->yAxis->setLabel(tr("Intensity (a.u.)"));
    plot->yAxis->setRange(0, 1024);
    QFont labelFont = plot->xAxis->labelFont();
    labelFont.setPointSize(18);
    styleAxis(plot->xAxis, labelFont);
    styleAxis(plot->yAxis, labelFont);

    plot->setBackground(verticalGradient(QColor(80, 80, 80), QColor(50, 50, 50)));
    plot->axisRect()->setBackground(verticalGradient(QColor(80, 80, 80), QColor(30, 30, 30)));
    plot->legend->setVisible(true);
    plot->legend->setBrush(QColor(190, 180, 180, 127));
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables);
}

void MainWindow::setupWavelengthCalibrationControls()
{
    ui->WVCALCB->addItem(tr("fixed-point"));
    ui->WVCALCB->addItem(tr("polynomial"));
    ui->CALSW->setCurrentIndex(0);
    connect(ui->WVCALCB, SIGNAL(currentIndexChanged(int)), ui->WVCALSW, SLOT(setCurrentIndex(int)));
    ui->WVCALCB->setCurrentIndex(1);

    QTableWidget *fit = ui->WVCALTB1;
    fit->setColumnCount(2);
    fit->setHorizontalHeaderLabels({tr("Degree"), tr("R²")});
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
    points->setHorizontalHeaderLabels({tr("Pix"), tr("Theor. λ(nm)"), tr("Est. λ(nm)"), tr("Δλ(nm)")});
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
