/*
 * Opens a pseudo-terminal pair, keeps both ends open, and answers from the event loop whatever the
 * far end writes to the slave. open() must succeed first: it creates the descriptors and a read
 * notifier on the master. Each notifier activation runs readLine(), which records the chunk,
 * answers it through send() according to the current Answer mode, and then calls the hook.
 * waitForReceived() keeps the event loop turning so those activations can happen while a test
 * waits.
 */
#include "LaserEchoPeer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

LaserEchoPeer::LaserEchoPeer(QObject *parent) : QObject(parent)
{
}

LaserEchoPeer::~LaserEchoPeer()
{
    // The notifier is deleted before the master is closed, so it never watches a closed
    // descriptor.
    delete notifier;
    if (slaveFd >= 0)
        ::close(slaveFd);
    if (masterFd >= 0)
        ::close(masterFd);
}

bool LaserEchoPeer::open()
{
    // O_NONBLOCK lets the read in readLine() return at once instead of blocking when there is
    // nothing to read.
    masterFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (masterFd < 0 || ::grantpt(masterFd) != 0 || ::unlockpt(masterFd) != 0) {
        error = QStringLiteral("pseudo-terminal: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    slave = QString::fromLocal8Bit(::ptsname(masterFd));
    slaveFd = ::open(slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (slaveFd < 0) {
        error = slave + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Raw at once: the default line discipline would echo our own answers
    // back to us before the laser link opens the line.
    termios settings{};
    ::tcgetattr(slaveFd, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slaveFd, TCSANOW, &settings);

    notifier = new QSocketNotifier(masterFd, QSocketNotifier::Read);
    connect(notifier, &QSocketNotifier::activated, this, [this] { readLine(); });
    return true;
}

void LaserEchoPeer::readLine()
{
    char buffer[256];
    // One read per activation. Longer arrivals come in through further activations, as chunks of
    // at most 256 bytes.
    const ssize_t n = ::read(masterFd, buffer, sizeof buffer);
    if (n <= 0)
        return;
    // The chunk is recorded before any answer, so Silent mode still records it.
    const QByteArray chunk(buffer, int(n));
    bytes += chunk;
    switch (answer) {
    case Answer::Echo:
        send(chunk);
        break;
    case Answer::Split: {
        const int half = chunk.size() / 2;
        send(chunk.left(half));
        // The second half is captured by value, so it still goes out 40 ms later even if more
        // chunks arrive. An odd length puts the extra byte in the second piece: 5 bytes go out as
        // 2, then 3.
        QTimer::singleShot(40, this, [this, rest = chunk.mid(half)] { send(rest); });
        break;
    }
    case Answer::ExtraByte:
        send(chunk + '\x00');
        break;
    case Answer::Silent:
        break;
    }
    if (onReceived)
        onReceived(chunk);
}

void LaserEchoPeer::send(const QByteArray &data)
{
    // An empty piece is skipped; a one-byte chunk in Split mode has an empty first half. A short
    // write is only warned about, not retried.
    if (!data.isEmpty() && ::write(masterFd, data.constData(), size_t(data.size())) != data.size())
        qWarning("laser peer: answer not written: %s", std::strerror(errno));
}

bool LaserEchoPeer::waitForReceived(const QByteArray &expected, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    // The whole record must equal expected exactly. If extra bytes arrive, it never matches, so
    // this waits out the timeout and returns false.
    while (bytes != expected && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return bytes == expected;
}
