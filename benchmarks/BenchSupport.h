#pragma once

// What the benchmarks share: a private home and the resident memory.

#include "PrivateHome.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTimer>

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
