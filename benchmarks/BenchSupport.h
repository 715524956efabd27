#pragma once

// What the benchmarks share: a private home and the resident memory.

#include "PrivateHome.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

// A private home (usePrivateHome), and offscreen unless a platform is given.
inline void runPrivatelyOffscreen(const QTemporaryDir &home)
{
    usePrivateHome(home);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// As runPrivatelyOffscreen, but on the display when there is one: for what
// is drawn with OpenGL (the timelapse's 3D view).
inline void runPrivatelyOnDisplay(const QTemporaryDir &home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    runPrivatelyOffscreen(home);
}

// Without a display nor a platform given, runs this program again on a
// virtual X display of its own (xvfb-run, full HD): what is drawn with
// OpenGL is measured as a user meets it. Returns only when not re-run.
inline void rerunOnVirtualDisplayIfNone(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    QList<QByteArray> words{"xvfb-run", "-a", "-s", "-screen 0 1920x1080x24"};
    QVector<char *> args;
    for (QByteArray &word : words)
        args << word.data();
    for (int i = 0; i < argc; ++i)
        args << argv[i];
    args << nullptr;
    execvp(args[0], args.data());
    std::perror("xvfb-run");
    std::exit(1);
}

// This process's resident memory, -1 when unknown.
inline qint64 residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Runs the event loop, blocked on its descriptors, until the condition holds:
// a loop that sleeps between polls would add its sleep to every latency.
template <typename Condition> bool waitFor(Condition condition, int timeoutMs)
{
    if (condition())
        return true;
    QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    check.start(5);
    loop.exec();
    return condition();
}

// Times every pass of the event loop it runs in.
class StallMonitor
{
public:
    StallMonitor()
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] { pass(); });
    }
    void start()
    {
        worstNs = 0;
        passes = 0;
        clock.start();
        lastNs = 0;
        timer.start();
    }
    void stop() { timer.stop(); }
    // A pass noted by hand: the end of work the timer's passes cannot see.
    void pass()
    {
        const qint64 now = clock.nsecsElapsed();
        worstNs = std::max(worstNs, now - lastNs);
        lastNs = now;
        ++passes;
    }
    double worstMs() const { return double(worstNs) / 1e6; }
    double elapsedS() const { return double(clock.nsecsElapsed()) / 1e9; }
    qint64 passCount() const { return passes; }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 lastNs = 0;
    qint64 worstNs = 0;
    qint64 passes = 0;
};
