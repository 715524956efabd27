#pragma once

#include <qcustomplot.h>

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QWaitCondition>

#include <functional>
#include <memory>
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
    // With adaptive sampling, a graph of more points than two per pixel
    // column is drawn reduced to its columns (ColumnReduction): it looks the
    // same, peaks and gaps included, and a million points draw as a few
    // thousand.
    void getOptimizedLineData(QVector<QCPGraphData> *lineData, const QCPGraphDataContainer::const_iterator &begin,
                              const QCPGraphDataContainer::const_iterator &end) const override;

private:
    friend class GraphRunRenderer;
    // During a replot whose buffers have this size (in device pixels) the
    // graph was drawn elsewhere: its piece's first graph draws the image of
    // the piece, the others nothing. Empty: it draws itself.
    QSize replotBufferSize;
    const QImage *pieceImage = nullptr;
    bool startsPiece = false;
};

// Worker threads for drawing while the window goes on: one core is left to
// the GUI thread, and the threads are kept between uses.
void keepBackgroundThreads(QThreadPool &pool);
std::unique_ptr<QThreadPool> makeBackgroundPool();

// The tasks one object runs on such a pool, below the GUI thread's priority
// (on a busy machine the window gets a core first). It waits for its own
// tasks alone when it goes: QThreadPool::waitForDone waits for every task
// and ends the pool's threads.
class BackgroundTasks
{
public:
    explicit BackgroundTasks(QThreadPool &pool);
    ~BackgroundTasks();
    BackgroundTasks(const BackgroundTasks &) = delete;
    BackgroundTasks &operator=(const BackgroundTasks &) = delete;

    void start(std::function<void()> task);

private:
    QThreadPool &pool;
    QMutex mutex;
    QWaitCondition idle;
    int running = 0;
};

// Graphs drawn together into one transparent image of the view's size.
using GraphPiece = std::vector<PrerenderedGraph *>;
// Draws piece into image as the replot's buffer would hold it, at size (in
// device pixels) and ratio.
void drawGraphPiece(const GraphPiece &piece, QImage &image, QSize size, double ratio);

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

    // The geometry every layer is drawn in: the viewport, the axis rect and
    // the ranges of the main axes.
    static QByteArray viewKey(const QCustomPlot &plot);

    // Strokes the pieces that a whole replot of plot, laid out as it is now,
    // draws on layer, and returns at once: the workers draw copies of its
    // graphs, so the GUI thread may change the plot meanwhile. ready runs on
    // context's thread when all are drawn. False when nothing on layer is
    // worth sharing out or a stroke is under way; then nothing runs.
    bool strokeAhead(QCustomPlot &plot, const QCPLayer *layer, QObject *context, std::function<void()> ready);
    bool strokingAhead() const { return ahead == Ahead::Stroking; }
    // The next prerender takes the pieces stroked ahead in place of drawing
    // them, when its view and its cut of that layer are the same; then the
    // pieces are gone.
    void adoptStrokedAhead() { adoptAhead = ahead == Ahead::Ready; }
    // Whether the last prerender took them.
    bool adoptedStrokedAhead() const { return lastAdopted; }
    // Pieces stroked ahead that no replot will take are forgotten.
    void dropStrokedAhead();

private:
    struct Piece {
        GraphPiece graphs;
        int points = 0;
    };
    std::vector<Piece> cutIntoPieces(QCustomPlot &plot, int pieceCount) const;
    // The pieces plot's whole replot draws on only (all when null).
    std::vector<Piece> piecesToShare(QCustomPlot &plot, const QCPLayer *only) const;
    // A hidden plot of plot's geometry holding a copy of each graph.
    std::vector<std::vector<PrerenderedGraph *>> copyIntoMirror(const QCustomPlot &plot,
                                                               const std::vector<Piece> &pieces);
    void mark(PrerenderedGraph *graph, QSize bufferSize, const QImage *image, bool starts);

    QThreadPool workers;
    // Kept while replots share work (allocating them is not free), each as
    // large as the view.
    std::vector<QImage> images;
    // A replot with the plot's signals blocked ends without a release: a
    // graph may be deleted before the next one.
    std::vector<QPointer<PrerenderedGraph>> marked;
    std::size_t lastPieces = 0;

    enum class Ahead { None, Stroking, Ready };
    Ahead ahead = Ahead::None;
    quint64 aheadJob = 0;
    bool adoptAhead = false;
    bool lastAdopted = false;
    QByteArray aheadView;
    std::vector<std::vector<PrerenderedGraph *>> aheadPieces; // the plot's own graphs
    std::vector<QImage> aheadImages;
    std::unique_ptr<QCustomPlot> mirror; // never shown; only workers draw its graphs
};
