#pragma once

#include "ParallelGraphs.h"

#include <QImage>
#include <QObject>
#include <QPixmap>

#include <atomic>
#include <memory>
#include <vector>


// A plot's picture made in steps that each hold the GUI thread briefly.
// Blank pixmaps are made first on worker threads (the first touch of fresh
// memory is slow). Then the plot draws everything but its large graphs into
// them, one per paint buffer, and hands the graphs' copies over to be drawn
// on worker threads. Once they are, a worker puts their images on top of
// their buffers and the buffers on the background, as a paint of the plot
// puts its buffers together.
class PendingPicture : public QObject
{
    Q_OBJECT

public:
    // Its work runs on pool's threads.
    PendingPicture(QThreadPool &pool, QObject *parent);
    ~PendingPicture() override;

    // Makes count blank pixmaps of size (logical pixels) at ratio; prepared follows.
    void prepare(QSize size, double ratio, int count);
    // One of them when the size fits, else a new one.
    QPixmap blank(QSize size, double ratio);

    // The background drawn, and the buffers in the order they are painted.
    void setDrawn(QPixmap background, std::vector<QPixmap> buffers);
    // Graphs drawn after the rest, each piece last in its buffer (by index).
    void setGraphs(std::unique_ptr<DetachedGraphs> graphs, std::vector<int> pieceBuffers);
    // ready follows from the event loop: the picture, or a null one when it
    // could not be drawn.
    void start();

Q_SIGNALS:
    void prepared();
    void ready(const QPixmap &picture);

private:
    // Puts the images together on a worker thread, then hands the picture over.
    void compose();

    std::vector<QImage> blanks;
    std::atomic<int> made{0};
    // Drawn on the GUI thread; kept until the picture is complete.
    QPixmap background;
    std::vector<QPixmap> buffers;
    std::unique_ptr<DetachedGraphs> graphs;
    std::vector<int> pieceBuffers;
    QImage picture; // written by the worker that composes it
    BackgroundTasks tasks; // last: waited for before the rest goes
};
