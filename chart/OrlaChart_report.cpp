// The one-page PDF analysis report of the chart.

#include "OrlaChart.h"

#include "ParallelGraphs.h"
#include "PdfReport.h"
#include "PendingPicture.h"
#include "SaveNames.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSet>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace
{

const char logoResource[] = ":/img/img/logo_full.jpg";

// The pixmap a paint buffer draws into, named through a subclass, where it may be.
struct PixmapBuffer : QCPPaintBufferPixmap {
    static constexpr QPixmap QCPPaintBufferPixmap::*pixmap = &PixmapBuffer::mBuffer;
};

// The paint buffer of each layer, as the plot gives them out: a buffered
// layer has one of its own, consecutive logical layers share one.
QHash<const QCPLayer *, int> paintBuffersOfLayers(const QCustomPlot &plot)
{
    QHash<const QCPLayer *, int> buffers;
    int index = 0;
    for (int l = 0; l < plot.layerCount(); ++l) {
        const QCPLayer *layer = plot.layer(l);
        if (layer->mode() == QCPLayer::lmLogical) {
            buffers.insert(layer, index);
            continue;
        }
        buffers.insert(layer, ++index);
        if (l + 1 < plot.layerCount() && plot.layer(l + 1)->mode() == QCPLayer::lmLogical)
            ++index;
    }
    return buffers;
}

// The paint buffer of each piece, when nothing but later pieces is drawn
// after it there: their images then go on top of the buffers once drawn,
// where a replot would have drawn them. Empty otherwise.
std::vector<int> lastInTheirBuffers(const QCustomPlot &plot, const std::vector<GraphPiece> &pieces)
{
    const QHash<const QCPLayer *, int> bufferOf = paintBuffersOfLayers(plot);
    QSet<const QCPLayerable *> setAside;
    std::vector<int> buffers;
    for (const GraphPiece &piece : pieces) {
        for (const PrerenderedGraph *graph : piece)
            setAside.insert(graph);
        buffers.push_back(bufferOf.value(piece.front()->layer()));
    }
    QSet<int> begun;
    for (int l = 0; l < plot.layerCount(); ++l) {
        const int buffer = bufferOf.value(plot.layer(l));
        if (std::find(buffers.cbegin(), buffers.cend(), buffer) == buffers.cend())
            continue;
        for (const QCPLayerable *child : plot.layer(l)->children()) {
            if (!child->realVisibility())
                continue;
            if (setAside.contains(child))
                begun.insert(buffer);
            else if (begun.contains(buffer))
                return {};
        }
    }
    return buffers;
}

} // namespace

void OrlaChart::drawReportPicture(QObject *context, std::function<void(const QPixmap &)> ready)
{
    auto *pending = new PendingPicture(reportPool(), this);
    connect(pending, &PendingPicture::ready, context, std::move(ready));
    // The chart is taken as it is once the blank pixmaps are ready.
    connect(pending, &PendingPicture::prepared, this, [this, pending] {
        draftReportPicture(*pending);
        pending->start();
    });
    pending->prepare(viewport().size(), bufferDevicePixelRatio(), mPaintBuffers.size() + 1);
}

QThreadPool &OrlaChart::reportPool()
{
    if (!reportWorkers)
        reportWorkers = makeBackgroundPool();
    return *reportWorkers;
}

QPixmap OrlaChart::reportPicture()
{
    QEventLoop loop;
    QPixmap picture;
    drawReportPicture(&loop, [&](const QPixmap &drawn) {
        picture = drawn;
        loop.quit();
    });
    loop.exec();
    return picture;
}

void OrlaChart::draftReportPicture(PendingPicture &pending)
{
    const double ratio = bufferDevicePixelRatio();
    QList<QCPPaintBufferPixmap *> buffers;
    bool current = true;
    for (const QSharedPointer<QCPAbstractPaintBuffer> &buffer : qAsConst(mPaintBuffers)) {
        buffers << dynamic_cast<QCPPaintBufferPixmap *>(buffer.data());
        current = current && buffer->size() == viewport().size() && qFuzzyCompare(buffer->devicePixelRatio(), ratio);
    }
    if (buffers.contains(nullptr))
        return; // drawn with OpenGL, which this chart never is
    // A view changed since the last replot gets its buffers' size first.
    if (!current)
        replot();

    // The paper always gets the light look and no pointer cursor.
    const THEME_T shown = theme;
    setLightTheme();
    theme = THEME_LIGHT;
    QCPAbstractItem *const cursorItems[] = {crossCursor->horizontal, crossCursor->vertical, crossCursor->label};
    QList<bool> cursorShown;
    for (QCPAbstractItem *item : cursorItems) {
        cursorShown << item->visible();
        item->setVisible(false);
    }

    // A replot into pixmaps of its own: the screen's buffers keep what they
    // show, so the screen's look need not be drawn back, and nobody is told
    // of a replot the screen does not show.
    std::vector<QPixmap> pixmaps;
    QList<bool> invalidated;
    for (QCPPaintBufferPixmap *buffer : qAsConst(buffers)) {
        QPixmap own = pending.blank(buffer->size(), ratio);
        std::swap(buffer->*PixmapBuffer::pixmap, own);
        pixmaps.push_back(std::move(own));
        invalidated << buffer->invalidated();
    }
    const bool replotQueued = mReplotQueued;
    reportPending = &pending;
    {
        const QSignalBlocker quiet(this);
        replot(rpQueuedRefresh);
    }
    reportPending = nullptr;
    graphRunRenderer->release();
    mReplotQueued = replotQueued;
    for (int i = 0; i < buffers.size(); ++i) {
        std::swap(buffers[i]->*PixmapBuffer::pixmap, pixmaps[std::size_t(i)]);
        buffers[i]->setInvalidated(invalidated.at(i));
    }

    // Under the buffers, as a paint of the chart.
    QPixmap picture = pending.blank(viewport().size(), ratio);
    picture.fill(Qt::transparent);
    {
        QCPPainter painter(&picture);
        if (mBackgroundBrush.style() != Qt::NoBrush)
            painter.fillRect(mViewport, mBackgroundBrush);
        drawBackground(&painter);
    }
    pending.setDrawn(std::move(picture), std::move(pixmaps));

    for (int i = 0; i < cursorShown.size(); ++i)
        cursorItems[i]->setVisible(cursorShown.at(i));
    if (shown == THEME_DARK)
        setDarkTheme();
    else if (shown == THEME_LIGHT)
        setLightTheme();
    theme = shown;
}

void OrlaChart::setReportGraphsAside()
{
    const std::vector<GraphPiece> pieces = graphRunRenderer->pieces(*this);
    const std::vector<int> buffers = lastInTheirBuffers(*this, pieces);
    std::unique_ptr<DetachedGraphs> copies = buffers.empty() ? nullptr : DetachedGraphs::copy(*this, pieces, reportPool());
    if (!copies) {
        // Drawn now, as any replot draws them.
        graphRunRenderer->prerender(*this);
        return;
    }
    graphRunRenderer->setAside(*this, pieces);
    reportPending->setGraphs(std::move(copies), buffers);
}

PdfReport *OrlaChart::savePlot(QStringList headers, QStringList values)
{
    // One dialog serves every export: deleting one waits for its folder
    // model's thread, which on a loaded machine held the window after Return.
    if (!reportDialog) {
        reportDialog = new QFileDialog(this);
        reportDialog->setAcceptMode(QFileDialog::AcceptSave);
        reportDialog->setDefaultSuffix(QStringLiteral("pdf"));
    }
    QFileDialog *dialog = reportDialog;
    dialog->setWindowTitle(tr("Save pdf"));
    dialog->setNameFilter(tr("pdf file (*.pdf)"));
    dialog->setDirectory(startFolder(lastSaveFolderKey));
    // Each export starts without a name, as a new dialog would.
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->clear();
    const bool accepted = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    const QString chosen = accepted ? dialog->selectedFiles().first() : QString();
    if (!accepted)
        return nullptr;
    // A desktop's own dialog may leave a typed name without its suffix.
    const QString fileName = QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".pdf") : chosen;

    auto *report = new PdfReport(reportPool(), this);
    PdfReport::Page page;
    page.title = tr("Analysis Report");
    page.labels = QStringList{tr("Operator"), tr("Sample")} + headers;
    page.texts = QStringList{QString(), QString()} + values;
    page.logoFile = QString::fromLatin1(logoResource);
    // Each step from the event loop, so that the window answers between
    // them: the settings written to disk, then the chart as it is now; the
    // page follows on a worker once it is drawn.
    QTimer::singleShot(0, report, [chosen] { rememberFolder(lastSaveFolderKey, chosen); });
    QTimer::singleShot(0, report, [this, report, page, fileName]() mutable {
        drawReportPicture(report, [report, page, fileName](const QPixmap &picture) mutable {
            if (picture.isNull()) {
                report->fail();
                return;
            }
            page.picture = picture.toImage();
            report->write(std::move(page), fileName);
        });
    });
    return report;
}
