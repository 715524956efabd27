#pragma once

#include "GraphPoints.h"

#include <qcustomplot.h>

#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class BackgroundTasks;
class QThreadPool;

// Arrays a chart lets go of, freed on a worker thread. A spectrum of a
// million points holds about 64 MB (its graph's points and its six arrays),
// and giving those pages back to the system held the window 60-120 ms each
// time such a spectrum was removed.
class FreedOffThread
{
public:
    // What is let go of at once: every holder the chart had of the same
    // arrays, so that the worker holds them last.
    struct Held {
        std::vector<QVector<double>> arrays;
        std::vector<QVector<QCPGraphData>> points;
        ReadyGraphPoints ready; // shares the arrays above
    };

    FreedOffThread();
    ~FreedOffThread(); // waits for the frees under way
    FreedOffThread(const FreedOffThread &) = delete;
    FreedOffThread &operator=(const FreedOffThread &) = delete;

    // Frees held on the worker; an array another holder still shares is
    // freed by the last one.
    void free(Held held);

    // For tests: told on the thread that freed them of the bytes of the
    // arrays and points freed there.
    static void setFreedHookForTests(std::function<void(qint64 bytes)> hook);

private:
    std::unique_ptr<QThreadPool> pool;
    std::unique_ptr<BackgroundTasks> tasks;
};
