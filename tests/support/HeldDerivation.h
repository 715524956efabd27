#pragma once

// Holding the re-derivation of a timelapse series on its worker, so that a
// test sees what happens meanwhile, and in which order the answers come.

#include "TimelapseSurface.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>

// While it lives, a series of workerValues values or more is re-derived on a
// worker (every series with captures by default), and each worker waits
// before it begins until its settings' Y mode is released. A derivation on
// the calling thread is only recorded.
class HeldDerivation
{
public:
    explicit HeldDerivation(qint64 workerValues = 0)
    {
        // Held workers take threads of the pool: the others must still run.
        QThreadPool::globalInstance()->setMaxThreadCount(std::max(8, QThread::idealThreadCount()));
        TimelapseSurfaceModel::setWorkerValuesForTests(workerValues);
        TimelapseSurfaceModel::setDerivationObserverForTests([this](const TimelapseDerivation &settings) {
            QMutexLocker locker(&mutex);
            const bool onWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
            (onWorker ? workerModes : callerModes) << settings.mode;
            while (onWorker && !all && !released.contains(settings.mode))
                changed.wait(&mutex);
        });
    }
    ~HeldDerivation()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
        TimelapseSurfaceModel::setDerivationObserverForTests({});
        TimelapseSurfaceModel::setWorkerValuesForTests(TimelapseSurfaceModel::WorkerValues);
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    }
    HeldDerivation(const HeldDerivation &) = delete;
    HeldDerivation &operator=(const HeldDerivation &) = delete;

    // Every worker, now and later.
    void release()
    {
        QMutexLocker locker(&mutex);
        all = true;
        changed.wakeAll();
    }
    // The workers deriving this Y mode.
    void release(int mode)
    {
        QMutexLocker locker(&mutex);
        released << mode;
        changed.wakeAll();
    }
    // The Y modes derived so far on a worker, and on the calling thread, in
    // the order they began.
    QList<int> onWorkers()
    {
        QMutexLocker locker(&mutex);
        return workerModes;
    }
    QList<int> onCaller()
    {
        QMutexLocker locker(&mutex);
        return callerModes;
    }

private:
    QMutex mutex;
    QWaitCondition changed;
    bool all = false;
    QSet<int> released;
    QList<int> workerModes;
    QList<int> callerModes;
};
