/*
 * Computes a report page's rectangles from the page, logo and chart sizes: the logo at the top
 * left, the title beside it, the chart below, then a four-column label/text table with its grid
 * lines. It only does geometry and uses the gap and rowHeight constants.
 */
#include "ReportLayout.h"

namespace ReportLayout
{

namespace
{

// A null picture scales to nothing (QSize::scaled would return the bounds).
QSize fitted(QSize picture, int width, int height)
{
    if (picture.isEmpty())
        return QSize(0, 0);
    return picture.scaled(width, height, Qt::KeepAspectRatio);
}

} // namespace

Page layout(QSize page, QSize logo, QSize chart, const QStringList &labels, const QStringList &texts)
{
    const int w = page.width();
    const int h = page.height();
    Page p;

    // The logo is fitted into a fifth of the page's width and height.
    p.logo = QRect(QPoint(0, 0), fitted(logo, w / 5, h / 5));
    const int lh = p.logo.height();
    p.title = QRect(p.logo.width(), 0, w - p.logo.width(), lh);
    // The chart is bounded by the whole page, not by the space left below the logo.
    p.chart = QRect(QPoint(0, lh + gap), fitted(chart, w, h));

    const int m = labels.size();
    // The table has two label/text pairs per row: 5 labels give 3 rows.
    p.rows = (m + 1) / 2;
    p.tableTop = lh + gap + p.chart.height() + gap;
    // There are four equal columns, and any remainder of w / 4 stays unused.
    const int c = w / 4;
    const int bottom = p.tableTop + rowHeight * p.rows;
    for (int k = 0; k <= 4; ++k)
        p.gridLines.append(QLine(k * c, p.tableTop, k * c, bottom));
    for (int k = 0; k <= p.rows; ++k)
        p.gridLines.append(QLine(0, p.tableTop + rowHeight * k, 4 * c, p.tableTop + rowHeight * k));

    for (int i = 0; i < m; ++i) {
        // Labels 0..rows-1 fill columns 0–1, and the rest fill columns 2–3: with 5 labels, labels
        // 3 and 4 go to rows 0 and 1 on the right.
        const int column = i < p.rows ? 0 : 2;
        const int row = i < p.rows ? i : i - p.rows;
        const int y = p.tableTop + rowHeight * row;
        p.cells.append({QRect(column * c, y, c, rowHeight), labels.at(i)});
        // value() gives an empty text when texts is shorter than labels.
        p.cells.append({QRect((column + 1) * c, y, c, rowHeight), texts.value(i)});
    }
    return p;
}

} // namespace ReportLayout
