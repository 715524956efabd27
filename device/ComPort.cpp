#include "ComPort.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace
{

int portFd = -1;
bool hungUp = false;

constexpr int writeStallMs = 1000;

// Trimmed content of a small sysfs attribute; empty when it cannot be read.
QByteArray readAttribute(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(64).trimmed();
}

bool isBoard(const QString &usbDevicePath)
{
    auto is = [&](const char *attribute, const char *expected) {
        return readAttribute(usbDevicePath + QLatin1Char('/') + QLatin1String(attribute)).toLower() == expected;
    };
    return is("idVendor", "0483") && is("idProduct", "5740") && is("bcdDevice", "0200");
}

bool isHangUpError(int err)
{
    return err == EIO || err == ENXIO || err == ENODEV || err == EBADF;
}

void closePort()
{
    if (portFd >= 0)
        ::close(portFd);
    portFd = -1;
    hungUp = false;
}

void configureLine(int fd)
{
    // Results are ignored: a handle that answers no line-state query reads
    // as lost at the next supervision tick anyway.
    ::ioctl(fd, TIOCEXCL);
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return;
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &tio);
}

// Writes all n bytes, looping over partial writes; gives up when the line
// takes nothing for writeStallMs.
int writeAll(const char *data, int n)
{
    if (portFd < 0 || n <= 0)
        return 0;
    int done = 0;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    while (done < n) {
        const ssize_t w = ::write(portFd, data + done, size_t(n - done));
        if (w > 0) {
            done += int(w);
            sinceProgress.restart();
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            if (isHangUpError(errno))
                hungUp = true;
            break;
        }
        const qint64 left = writeStallMs - sinceProgress.elapsed();
        if (left <= 0)
            break;
        pollfd p{portFd, POLLOUT, 0};
        if (::poll(&p, 1, int(left)) < 0 && errno != EINTR)
            break;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            hungUp = true;
            break;
        }
    }
    return done;
}

} // namespace

namespace ComPort
{

QString findPortName(const QString &sysfsRoot)
{
    QString found;
    const QDir ttyClass(sysfsRoot + QStringLiteral("/class/tty"));
    const QStringList ttys = ttyClass.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &tty : ttys) {
        // <tty>/device is the USB interface; its parent is the USB device
        // that carries the ids. Resolve links before going up.
        const QString interfacePath = QFileInfo(ttyClass.filePath(tty) + QStringLiteral("/device")).canonicalFilePath();
        if (interfacePath.isEmpty())
            continue;
        const QString usbDevicePath = QFileInfo(interfacePath).path();
        if (isBoard(usbDevicePath))
            found = QStringLiteral("/dev/") + tty;
    }
    return found;
}

bool open()
{
    closePort();
    const QByteArray override = qgetenv(portEnvironmentVariable);
    const QByteArray path = override.isEmpty() ? QFile::encodeName(findPortName()) : override;
    if (path.isEmpty())
        return true;
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true;
    configureLine(fd);
    portFd = fd;
    return false;
}

bool isLost()
{
    if (portFd < 0 || hungUp)
        return true;
    termios tio{};
    if (::tcgetattr(portFd, &tio) != 0)
        return true;
    // A pty whose master went away still answers tcgetattr; the hang-up
    // only shows in poll.
    pollfd p{portFd, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        hungUp = true;
    return hungUp;
}

int read(char *buf, int n)
{
    if (!buf)
        return 0;
    int count = 0;
    if (portFd >= 0 && n > 0) {
        ssize_t r;
        do {
            r = ::read(portFd, buf, size_t(n));
        } while (r < 0 && errno == EINTR);
        if (r > 0)
            count = int(r);
        else if (r < 0 && isHangUpError(errno))
            hungUp = true;
    }
    buf[count] = 0;
    return count;
}

int write(const char *data, int n)
{
    if (!data || n <= 0)
        return 0;
    qDebug() << "[COM] writing" << QString::fromLocal8Bit(data, n);
    return writeAll(data, n);
}

int write(const QByteArray &bytes, int n)
{
    const int count = (n < 0 || n > bytes.size()) ? bytes.size() : n;
    return write(bytes.constData(), count);
}

int writeString(const QString &text)
{
    qDebug() << "[COM] writing" << text;
    const QByteArray bytes = text.toLocal8Bit();
    return writeAll(bytes.constData(), bytes.size());
}

} // namespace ComPort
