// The one-page PDF analysis report of the chart.

#include "OrlaChart.h"

#include "FileReplacement.h"
#include "ReportCells.h"
#include "ReportLayout.h"
#include "SaveNames.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace
{

const char logoResource[] = ":/img/img/logo_full.jpg";

} // namespace

QPixmap OrlaChart::reportPicture()
{
    // The paper always gets the light look and no pointer cursor. It is
    // drawn as a replot draws (the large graphs on worker threads, stroked as
    // on the screen) and put together from the paint buffers as a paint
    // does; the screen's look is drawn back before any paint can show the
    // paper's.
    const THEME_T shown = theme;
    setLightTheme();
    theme = THEME_LIGHT;
    QCPAbstractItem *const cursorItems[] = {crossCursor->horizontal, crossCursor->vertical, crossCursor->label};
    QList<bool> cursorShown;
    for (QCPAbstractItem *item : cursorItems) {
        cursorShown << item->visible();
        item->setVisible(false);
    }
    replot(rpQueuedRefresh);
    const QPixmap picture = paintBufferPicture();
    for (int i = 0; i < cursorShown.size(); ++i)
        cursorItems[i]->setVisible(cursorShown.at(i));
    if (shown == THEME_DARK)
        setDarkTheme();
    else if (shown == THEME_LIGHT)
        setLightTheme();
    theme = shown;
    replot(rpQueuedRefresh);
    return picture;
}

QPixmap OrlaChart::paintBufferPicture()
{
    const double ratio = bufferDevicePixelRatio();
    QPixmap picture(viewport().size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QCPPainter painter(&picture);
    if (mBackgroundBrush.style() != Qt::NoBrush)
        painter.fillRect(mViewport, mBackgroundBrush);
    drawBackground(&painter);
    for (const QSharedPointer<QCPAbstractPaintBuffer> &buffer : qAsConst(mPaintBuffers))
        buffer->draw(&painter);
    return picture;
}

OrlaChart::ReportOutcome OrlaChart::savePlot(QStringList headers, QStringList values)
{
    QFileDialog dialog(this, tr("Save pdf"), startFolder(lastSaveFolderKey), tr("pdf file (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return ReportOutcome::Cancelled;
    QString fileName = dialog.selectedFiles().first();
    rememberFolder(lastSaveFolderKey, fileName);
    // A desktop's own dialog may leave a typed name without its suffix.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".pdf");

    const QPixmap picture = reportPicture();
    const QPixmap logo(QString::fromLatin1(logoResource));
    // Drawn in memory and written in one go beside the file it replaces: a
    // failed write leaves a report already of that name whole.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter;
    if (!painter.begin(&writer))
        return ReportOutcome::Failed;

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
    for (const ReportLayout::Cell &cell : page.cells) {
        font.setPointSize(
            ReportCells::fittingPointSize(font, &writer, cell.rect, cell.text, ReportLayout::tablePointSize));
        painter.setFont(font);
        painter.drawText(cell.rect, ReportCells::textFlags, cell.text);
    }

    const bool written =
        painter.end() && FileReplacement::write(fileName, pdf.data(), false) == FileReplacement::Result::Written;
    return written ? ReportOutcome::Written : ReportOutcome::Failed;
}
