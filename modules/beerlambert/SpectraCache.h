#pragma once

#include <QImage>
#include <QList>
#include <QPen>
#include <QPointer>
#include <QRect>

#include <qcustomplot.h>

class SpectraCache;

// A graph whose drawing on screen is left to the SpectraCache of its plot:
// there it is stroked once into the cache and then blitted with the others.
// Exports (painters that ask for no caching) still draw it directly, and so
// does the graph while the cache is hidden.
class CachedGraph : public QCPGraph
{
    Q_OBJECT

public:
    // The cache is on the graph's layer; not owned.
    CachedGraph(QCPAxis *keyAxis, QCPAxis *valueAxis, SpectraCache *cache);

    // Draws the graph as its layer would.
    void drawInto(QCPPainter *painter);

protected:
    void draw(QCPPainter *painter) override;

private:
    QPointer<SpectraCache> cache;
};

// Draws the CachedGraphs of its layer from a picture of the axis rect, and
// strokes into that picture only the graphs added since the last drawing, so
// a new graph costs one graph however many are stored. The picture is drawn
// afresh when the axes, the plot's size or the look of a stored graph
// (visibility, pen, selection) change, or after invalidate().
class SpectraCache : public QCPLayerable
{
    Q_OBJECT

public:
    // Put on the plot's current layer, above what is already there.
    SpectraCache(QCustomPlot *plot, QCPAxis *keyAxis, QCPAxis *valueAxis);

    // The values of a stored graph changed: draw all of them afresh.
    void invalidate();
    // Graphs stroked into the picture since it was last drawn afresh; for the tests.
    int strokedSinceReset() const { return strokedCount; }
    int resetCount() const { return resets; }

protected:
    void applyDefaultAntialiasingHint(QCPPainter *painter) const override;
    void draw(QCPPainter *painter) override;

private:
    struct Stored {
        QPointer<CachedGraph> graph;
        QPen pen;
        QCPDataSelection selection;
    };
    struct Frame {
        QRect area;
        QCPRange keyRange;
        QCPRange valueRange;
        qreal pixelRatio = 1.0;
        bool operator==(const Frame &other) const;
    };

    QList<CachedGraph *> shownGraphs() const;
    static bool stillLooksTheSame(const Stored &stored, const CachedGraph *graph);

    QPointer<QCPAxis> keyAxis;
    QPointer<QCPAxis> valueAxis;
    QImage picture;
    Frame frame;
    QList<Stored> stored; // in drawing order, all of them in the picture
    bool valid = false;
    int strokedCount = 0;
    int resets = 0;
};
