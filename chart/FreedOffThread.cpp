#include "FreedOffThread.h"

#include "ParallelGraphs.h"

#include <QThreadPool>

namespace
{

std::function<void(qint64)> &freedHook()
{
    static std::function<void(qint64)> hook;
    return hook;
}

// The bytes dropping array frees: none while another holder shares it.
template <typename T> qint64 dropped(QVector<T> &array)
{
    const qint64 bytes = array.isDetached() ? qint64(array.capacity()) * qint64(sizeof(T)) : 0;
    QVector<T>().swap(array);
    return bytes;
}

} // namespace

FreedOffThread::FreedOffThread() : pool(makeBackgroundPool())
{
    // One at a time, in the order let go: freeing is not worth more cores.
    pool->setMaxThreadCount(1);
    tasks = std::make_unique<BackgroundTasks>(*pool);
}

FreedOffThread::~FreedOffThread()
{
    tasks.reset();
}

void FreedOffThread::free(Held held)
{
    tasks->start([held = std::move(held)]() mutable {
        // The ready points first: they share the arrays counted below.
        held.ready.clear();
        qint64 bytes = 0;
        for (QVector<double> &array : held.arrays)
            bytes += dropped(array);
        for (QVector<QCPGraphData> &points : held.points)
            bytes += dropped(points);
        if (freedHook())
            freedHook()(bytes);
    });
}

void FreedOffThread::setFreedHookForTests(std::function<void(qint64 bytes)> hook)
{
    freedHook() = std::move(hook);
}
