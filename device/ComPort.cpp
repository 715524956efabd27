/*
 * Forwards the board's byte operations to whichever ByteLink is attached, or else to a
 * PosixSerialLink created at first use and kept for the whole process. The read and write wrappers
 * check their arguments, terminate what they read and log what they write.
 */
#include "ComPort.h"
#include "DeviceLogging.h"

#include "PosixSerialLink.h"

#include <QDebug>

namespace
{

// Not owned; attach() overwrites it and never deletes it.
ByteLink *attached = nullptr;

ByteLink &processPort()
{
    static PosixSerialLink port;
    return port;
}

} // namespace

namespace ComPort
{

void attach(ByteLink *link)
{
    attached = link;
}

ByteLink &link()
{
    return attached ? *attached : processPort();
}

QString findPortName(const QString &sysfsRoot)
{
    return PosixSerialLink::findPortName(sysfsRoot);
}

bool open()
{
    return !link().open();
}

bool isLost()
{
    return link().isLost();
}

int read(char *buf, int n)
{
    if (!buf)
        return 0;
    // A negative result from the link counts as 0 bytes, so the terminator always lands inside
    // buf.
    const int count = n > 0 ? qMax(link().read(buf, n), 0) : 0;
    buf[count] = 0;
    return count;
}

int write(const char *data, int n)
{
    if (!data || n <= 0)
        return 0;
    qCDebug(lcDevice) << "[COM] writing" << QString::fromLocal8Bit(data, n);
    return link().write(data, n);
}

int write(const QByteArray &bytes, int n)
{
    // A negative or too-large n is widened to the whole array. An empty array then writes nothing
    // and returns 0, so writeAll of it is true.
    const int count = (n < 0 || n > bytes.size()) ? bytes.size() : n;
    return write(bytes.constData(), count);
}

bool writeAll(const QByteArray &bytes)
{
    return write(bytes) == bytes.size();
}

int writeString(const QString &text)
{
    qCDebug(lcDevice) << "[COM] writing" << text;
    const QByteArray bytes = text.toLocal8Bit();
    return bytes.isEmpty() ? 0 : link().write(bytes.constData(), int(bytes.size()));
}

} // namespace ComPort
