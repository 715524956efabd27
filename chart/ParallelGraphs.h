#pragma once

#include <qcustomplot.h>

#include <QImage>
#include <QThreadPool>

#include <vector>

class GraphRunRenderer;

// A graph that a GraphRunRenderer may have drawn already, on a worker
// thread, into the image of its run: its layer then draws that image in its
// place (the run's first graph) or nothing (the others). Otherwise it draws
// as any QCPGraph.
class PrerenderedGraph : public QCPGraph
{
public:
    PrerenderedGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // Whether a worker may draw it: no pixmap scatter (pixmaps belong to the
    // GUI thread) and no fill towards another graph (drawn from that one's data).
    bool drawableOffThread() const;
    // Draws the graph into painter as its layer does: clipped to its axis
    // rect, with its antialiasing hint.
    void drawAsItsLayerDoes(QCPPainter *painter);

protected:
    void draw(QCPPainter *painter) override;

private:
    friend class GraphRunRenderer;
    const QImage *pieceImage = nullptr; // the image it was drawn into during this replot
    bool startsPiece = false;           // the piece's first graph draws the image
};

// Strokes the graphs of a replot on worker threads. Graphs with many points
// are most of a replot's time, and the raster engine strokes them one after
// another on the GUI thread. Runs of consecutive PrerenderedGraphs on a
// layer (nothing else visible between them, so the stacking order holds) are
// cut into pieces of about equal size; each piece is drawn into a
// transparent image of the paint buffer's size, all pieces at once; then the
// layer, drawing in its own order, draws each image where its piece's first
// graph stands. Charts with few points are left to QCustomPlot.
class GraphRunRenderer
{
public:
    // Points a replot must draw before the work is shared out.
    static constexpr int pointsWorthSharing = 16384;

    GraphRunRenderer();
    ~GraphRunRenderer();

    // Draws the pieces of plot's current replot; called once its layout is
    // final and before its layers are drawn. With only, the pieces of that
    // layer alone, before it is replotted by itself.
    void prerender(QCustomPlot &plot, const QCPLayer *only = nullptr);
    // Forgets the images' use: graphs draw themselves again.
    void release();
    // Images drawn for the last replot (0: QCustomPlot drew it all).
    int piecesDrawn() const { return int(lastPieces); }
    // Images kept for the next replot: none once a whole replot shares no work.
    int imagesHeld() const { return int(images.size()); }

private:
    struct Piece {
        std::vector<PrerenderedGraph *> graphs;
        int points = 0;
    };
    std::vector<Piece> cutIntoPieces(QCustomPlot &plot, int pieceCount) const;

    QThreadPool workers;
    // Kept while replots share work (allocating them is not free), each as
    // large as the view.
    std::vector<QImage> images;
    std::vector<PrerenderedGraph *> marked;
    std::size_t lastPieces = 0;
};
