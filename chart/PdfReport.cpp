/*
 * Builds the report's PDF on a worker thread and reports the outcome on the object's own thread.
 * write records the target, then a BackgroundTasks job paints the page with pdf() and hands the
 * bytes to FileReplacement. Success or not, finish queues finished and deleteLater, so the signal
 * always comes from the event loop and the object goes after it. fail takes that same exit without
 * any work.
 */
#include "PdfReport.h"

#include "FileReplacement.h"
#include "ReportCells.h"
#include "ReportLayout.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

PdfReport::PdfReport(QThreadPool &pool, QObject *parent) : QObject(parent), tasks(pool)
{
}

PdfReport::~PdfReport() = default;

void PdfReport::write(Page page, QString fileName)
{
    target = fileName;
    // The page is moved into the task, so the worker has its own picture and strings. An empty
    // document counts as a failed write and leaves the file alone.
    tasks.start([this, page = std::move(page), fileName = std::move(fileName)] {
        const QByteArray document = pdf(page);
        finish(!document.isEmpty() &&
               FileReplacement::write(fileName, document, false) == FileReplacement::Result::Written);
    });
}

void PdfReport::fail()
{
    finish(false);
}

void PdfReport::finish(bool written)
{
    // Always queued, even from this object's thread, so finished is never emitted inside the
    // caller of write or fail.
    QMetaObject::invokeMethod(
        this,
        [this, written] {
            emit finished(written);
            deleteLater();
        },
        Qt::QueuedConnection);
}

QByteArray PdfReport::pdf(const Page &page)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in this inner scope, so they are gone before the buffer's
        // bytes are read at the end.
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        const QImage logo = page.logoFile.isEmpty() ? QImage() : QImage(page.logoFile);
        const QRect chartRect = page.chart.boundingRect();
        const ReportLayout::Page layout = ReportLayout::layout(QSize(writer.width(), writer.height()), logo.size(),
                                                               chartRect.size(), page.labels, page.texts);

        QFont font = painter.font();
        font.setPointSize(ReportLayout::titlePointSize);
        painter.setFont(font);
        // The painter scales the logo into its rectangle: a copy scaled to the
        // writer's 1200 dpi would take hundreds of megabytes.
        if (!layout.logo.isEmpty())
            painter.drawImage(layout.logo, logo);
        painter.drawText(layout.title, Qt::AlignCenter, page.title);
        if (!layout.chart.isEmpty()) {
            painter.save();
            painter.translate(layout.chart.topLeft());
            // Replaying, a picture scales itself from the screen's resolution
            // to the writer's: what is left is to fit it to its rectangle.
            const qreal xGrowth = qreal(writer.logicalDpiX()) / page.chart.logicalDpiX();
            const qreal yGrowth = qreal(writer.logicalDpiY()) / page.chart.logicalDpiY();
            painter.scale(layout.chart.width() / (chartRect.width() * xGrowth),
                          layout.chart.height() / (chartRect.height() * yGrowth));
            painter.translate(-chartRect.topLeft());
            painter.drawPicture(0, 0, page.chart);
            painter.restore();
        }

        font.setPointSize(ReportLayout::tablePointSize);
        painter.setFont(font);
        painter.drawLines(layout.gridLines);
        // Each cell gets its own point size, shrunk from the table size until its text fits the
        // cell.
        for (const ReportLayout::Cell &cell : layout.cells) {
            font.setPointSize(
                ReportCells::fittingPointSize(font, &writer, cell.rect, cell.text, ReportLayout::tablePointSize));
            painter.setFont(font);
            painter.drawText(cell.rect, ReportCells::textFlags, cell.text);
        }
        if (!painter.end())
            return {};
    }
    return pdf.data();
}
