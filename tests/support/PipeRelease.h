#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

// While a reader runs, waits a generous bound and then opens the pipe for
// writing and closes it, again and again until it goes: a reader blocked in
// open() then returns (reading an end of file) and the test fails instead of
// hanging.
//
//     PipeRelease release(QFile::encodeName(path));
//     reader(path);
//     QVERIFY(!release.hadToRelease());
class PipeRelease
{
public:
    explicit PipeRelease(QByteArray path) : path(std::move(path)), watcher([this] { watch(); }) {}
    ~PipeRelease()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        changed.notify_all();
        watcher.join();
    }
    bool hadToRelease() const { return released; }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (changed.wait_for(lock, std::chrono::seconds(10), [this] { return done; }))
            return;
        released = true;
        // Fails (ENXIO) while no reader has the pipe open; goes on for every
        // later reader until the test is done.
        while (!done) {
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            lock.lock();
        }
    }

    QByteArray path;
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::atomic<bool> released{false};
    std::thread watcher;
};
