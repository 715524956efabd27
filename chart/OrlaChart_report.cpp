// The one-page PDF analysis report of the chart.

#include "OrlaChart.h"

#include "ReportLayout.h"

#include <QDir>
#include <QFileDialog>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace
{

const char logoResource[] = ":/img/img/logo_full.jpg";

} // namespace

bool OrlaChart::savePlot(QStringList headers, QStringList values)
{
    // The paper always gets the light look; the screen keeps its own and is
    // not replotted (toPixmap draws into the picture only).
    const THEME_T shown = theme;
    setLightTheme();
    theme = THEME_LIGHT;
    const QPixmap picture = toPixmap(0, 0, 1.0);
    const QPixmap logo(QString::fromLatin1(logoResource));
    if (shown == THEME_DARK)
        setDarkTheme();
    else if (shown == THEME_LIGHT)
        setLightTheme();
    theme = shown;

    const QString fileName =
        QFileDialog::getSaveFileName(this, tr("Save pdf"), QDir::currentPath(), tr("pdf file (*.pdf)"));
    if (fileName.isEmpty())
        return false;

    QPdfWriter writer(fileName);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter;
    // begin() is where an unwritable file shows; drawing on would report a
    // report that was never written.
    if (!painter.begin(&writer))
        return false;

    const QStringList labels = QStringList{tr("Operator"), tr("Sample")} + headers;
    const QStringList texts = QStringList{QString(), QString()} + values;
    const ReportLayout::Page page =
        ReportLayout::layout(QSize(writer.width(), writer.height()), logo.size(), picture.size(), labels, texts);

    QFont font = painter.font();
    font.setPointSize(ReportLayout::titlePointSize);
    painter.setFont(font);
    // The painter scales the pictures into their rectangles: a copy scaled
    // to the writer's 1200 dpi would take hundreds of megabytes.
    if (!page.logo.isEmpty())
        painter.drawPixmap(page.logo, logo);
    painter.drawText(page.title, Qt::AlignCenter, tr("Analysis Report"));
    if (!page.chart.isEmpty())
        painter.drawPixmap(page.chart, picture);

    font.setPointSize(ReportLayout::tablePointSize);
    painter.setFont(font);
    painter.drawLines(page.gridLines);
    for (const ReportLayout::Cell &cell : page.cells)
        painter.drawText(cell.rect, Qt::AlignCenter, cell.text);

    return painter.end();
}
