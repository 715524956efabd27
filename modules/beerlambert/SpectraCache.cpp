/*
 * Lets many graphs share one bitmap. On each screen repaint, SpectraCache strokes into its image
 * of the axis rect only the CachedGraphs added to its layer since the last repaint, then blits the
 * whole image. CachedGraph::draw does nothing while the cache is visible, and the cache calls
 * drawInto to paint each graph once. The stored list must match the first shown graphs, in layer
 * order, or the image is rebuilt.
 */
#include "SpectraCache.h"

CachedGraph::CachedGraph(QCPAxis *keyAxis, QCPAxis *valueAxis, SpectraCache *cache)
    : QCPGraph(keyAxis, valueAxis), cache(cache)
{
}

void CachedGraph::drawInto(QCPPainter *painter)
{
    applyDefaultAntialiasingHint(painter);
    QCPGraph::draw(painter);
}

void CachedGraph::draw(QCPPainter *painter)
{
    if (painter->modes().testFlag(QCPPainter::pmNoCaching) || !cache || !cache->realVisibility())
        QCPGraph::draw(painter);
}

bool SpectraCache::Frame::operator==(const Frame &other) const
{
    return area == other.area && keyRange == other.keyRange && valueRange == other.valueRange &&
           pixelRatio == other.pixelRatio;
}

SpectraCache::SpectraCache(QCustomPlot *plot, QCPAxis *keyAxis, QCPAxis *valueAxis)
    : QCPLayerable(plot), keyAxis(keyAxis), valueAxis(valueAxis)
{
}

void SpectraCache::invalidate()
{
    valid = false;
}

// Left empty so the painter's hints are left as they are; each graph sets its own in drawInto.
void SpectraCache::applyDefaultAntialiasingHint(QCPPainter *) const
{
}

QList<CachedGraph *> SpectraCache::shownGraphs() const
{
    QList<CachedGraph *> shown;
    // Layer children come in drawing order, which the prefix check in draw relies on.
    for (QCPLayerable *child : layer()->children()) {
        auto *graph = qobject_cast<CachedGraph *>(child);
        if (graph && graph->realVisibility())
            shown << graph;
    }
    return shown;
}

bool SpectraCache::stillLooksTheSame(const Stored &stored, const CachedGraph *graph)
{
    return stored.graph == graph && stored.pen == graph->pen() && stored.selection == graph->selection();
}

void SpectraCache::draw(QCPPainter *painter)
{
    // Exports draw every graph themselves, at their own resolution.
    if (painter->modes().testFlag(QCPPainter::pmNoCaching) || !keyAxis || !valueAxis)
        return;

    // Where the layer would draw the graphs: their clip rectangle, one pixel up.
    const Frame now{(keyAxis->axisRect()->rect() & valueAxis->axisRect()->rect()).translated(0, -1),
                    keyAxis->range(), valueAxis->range(), painter->device()->devicePixelRatioF()};
    // An axis rect with no area has nothing to draw and would give an empty image.
    if (now.area.isEmpty())
        return;
    const QList<CachedGraph *> shown = shownGraphs();
    // The image is reused only if the stored graphs are, in order, the first shown ones. With 3
    // stored and 5 shown, 3 are compared and 2 are stroked. A graph that is hidden or removed
    // shifts the list and forces a rebuild.
    bool sameStart = valid && now == frame && stored.size() <= shown.size();
    for (int i = 0; sameStart && i < stored.size(); ++i)
        sameStart = stillLooksTheSame(stored.at(i), shown.at(i));
    if (!sameStart) {
        // Sized in device pixels: an 800 x 600 area at ratio 2 gives a 1600 x 1200 image.
        picture = QImage(now.area.size() * now.pixelRatio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(now.pixelRatio);
        picture.fill(Qt::transparent);
        frame = now;
        stored.clear();
        strokedCount = 0;
        ++resets;
        valid = true;
    }

    if (stored.size() < shown.size()) {
        QCPPainter stroke(&picture);
        stroke.setModes(painter->modes());
        // Shifts plot coordinates so the area's top-left corner lands on the image origin.
        stroke.translate(-now.area.topLeft());
        for (int i = stored.size(); i < shown.size(); ++i) {
            CachedGraph *graph = shown.at(i);
            // save and restore stop one graph's pen or clip from carrying over to the next.
            stroke.save();
            graph->drawInto(&stroke);
            stroke.restore();
            stored.append(Stored{graph, graph->pen(), graph->selection()});
            ++strokedCount;
        }
    }
    painter->drawImage(now.area.topLeft(), picture);
}
