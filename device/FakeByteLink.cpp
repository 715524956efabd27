#include "FakeByteLink.h"

#include <QStringList>

#include <cstring>

bool FakeByteLink::open()
{
    opened = openSucceeds;
    if (opened)
        lost = false;
    return opened;
}

int FakeByteLink::read(char *buf, int n)
{
    ++reads;
    if (!opened || lost || n <= 0)
        return 0;
    const int count = qMin(qMin(n, readChunk), int(incoming.size()));
    std::memcpy(buf, incoming.constData(), size_t(count));
    incoming.remove(0, count);
    return count;
}

int FakeByteLink::write(const char *data, int n)
{
    if (!opened || lost || n <= 0)
        return 0;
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
    for (QByteArray w : sent) {
        if (w.endsWith("\r\n"))
            w.chop(2);
        lines << QString::fromLatin1(w);
    }
    return lines;
}
