/*
 * Plays a serial link in memory for tests: fed bytes wait in incoming and reads hand them out,
 * while each taken write is recorded and passed to an optional responder that may feed answers. An
 * optional nonblocking pipe stands in for the port's descriptor. updateSignal runs after each
 * change of incoming, lost or opened and keeps one byte in the pipe while bytes wait or the line
 * is lost.
 */
#include "FakeByteLink.h"

#include <QStringList>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

FakeByteLink::~FakeByteLink()
{
    for (int fd : wakePipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool FakeByteLink::setWatchable()
{
    if (wakePipe[0] >= 0)
        return true;
    if (::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
        return false;
    }
    updateSignal();
    return true;
}

int FakeByteLink::descriptor() const
{
    // A closed or hung-up link offers no descriptor, even while the pipe holds its byte.
    return opened && !lost ? wakePipe[0] : -1;
}

void FakeByteLink::feed(const QByteArray &bytes)
{
    incoming += bytes;
    updateSignal();
}

// The pipe holds one byte while bytes wait or the line is hung up, and
// none otherwise.
void FakeByteLink::updateSignal()
{
    if (wakePipe[0] < 0)
        return;
    char drained[16];
    while (::read(wakePipe[0], drained, sizeof drained) > 0) {
    }
    if ((!incoming.isEmpty() || lost) && ::write(wakePipe[1], "x", 1) != 1)
        qWarning("FakeByteLink: the watched descriptor could not be signalled");
}

bool FakeByteLink::open()
{
    ++opens;
    opened = openSucceeds && present;
    if (opened)
        lost = false;
    updateSignal();
    return opened;
}

void FakeByteLink::setLost(bool isLost)
{
    lost = isLost;
    updateSignal();
}

int FakeByteLink::read(char *buf, int n)
{
    ++reads;
    if (!opened || lost || n <= 0)
        return 0;
    const int count = qMin(qMin(n, readChunk), int(incoming.size()));
    std::memcpy(buf, incoming.constData(), size_t(count));
    incoming.remove(0, count);
    updateSignal();
    return count;
}

int FakeByteLink::write(const char *data, int n)
{
    // The turn check comes before the open test, so a write outside a turn is kept even when the
    // link then refuses it.
    if (linkHeld && !linkHeld())
        outsideTurn << QByteArray(data, qMax(n, 0));
    if (!opened || lost || n <= 0)
        return 0;
    // A writeLimit of -1 takes all n, 3 takes at most 3 bytes, and 0 refuses the write without
    // recording it.
    const int taken = writeLimit < 0 ? n : qMin(n, writeLimit);
    if (taken <= 0)
        return 0;
    const QByteArray bytes(data, taken);
    sent << bytes;
    if (responder)
        responder(bytes, *this);
    return taken;
}

QStringList FakeByteLink::writtenLines() const
{
    QStringList lines;
    // Each entry is a copy, so chop leaves the recorded writes untouched.
    for (QByteArray w : sent) {
        if (w.endsWith("\r\n"))
            w.chop(2);
        lines << QString::fromLatin1(w);
    }
    return lines;
}
