#pragma once

#include <QLine>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

// Geometry of the one-page analysis report, in the PDF writer's device
// units: logo and title on top, the chart picture below, then a table of
// label/text pairs in four columns (label, text, label, text).
namespace ReportLayout
{

constexpr int gap = 250;       // between the header, the chart and the table
constexpr int rowHeight = 300; // of a table row
constexpr int titlePointSize = 24;
constexpr int tablePointSize = 12;

struct Cell {
    QRect rect;
    QString text;
};

struct Page {
    QRect logo;  // the logo scaled into a fifth of the page each way, at (0, 0)
    QRect title; // right of the logo, as high as it
    QRect chart; // the chart picture scaled to the page width or height
    int tableTop = 0;
    int rows = 0;
    QVector<QLine> gridLines; // the vertical lines first, then the horizontal ones
    QVector<Cell> cells;      // label and text cells; none for an odd count's last place
};

// labels[i] goes with texts[i]; a missing text leaves its cell blank. The
// first half of the pairs (rounded up) fills columns 0 and 1 row by row,
// the rest columns 2 and 3. An empty logo or chart size takes no room.
Page layout(QSize page, QSize logo, QSize chart, const QStringList &labels, const QStringList &texts);

} // namespace ReportLayout
