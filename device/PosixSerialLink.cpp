#include "PosixSerialLink.h"

#include "ComPort.h"
#include "UsbPortWatch.h"
#include "UsbSerialPorts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace
{

constexpr int writeStallMs = 1000;

// The board's USB id and revision.
bool isBoard(const UsbSerialPorts::Port &port)
{
    return port.vendorId == 0x0483 && port.productId == 0x5740 && port.revision == 0x0200;
}

bool isHangUpError(int err)
{
    return err == EIO || err == ENXIO || err == ENODEV || err == EBADF;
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

} // namespace

PosixSerialLink::~PosixSerialLink()
{
    close();
}

void PosixSerialLink::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    hungUp = false;
}

QString PosixSerialLink::findPortName(const QString &sysfsRoot)
{
    return boardPortIn(UsbSerialPorts::list(sysfsRoot));
}

QString PosixSerialLink::boardPortIn(const QVector<UsbSerialPorts::Port> &ports)
{
    QString found;
    for (const UsbSerialPorts::Port &port : ports) {
        if (isBoard(port))
            found = port.devicePath;
    }
    return found;
}

QStringList PosixSerialLink::portFolders() const
{
    const QString named = qEnvironmentVariable(ComPort::portEnvironmentVariable);
    return {named.isEmpty() ? QStringLiteral("/dev") : QFileInfo(named).absolutePath()};
}

bool PosixSerialLink::open()
{
    close();
    const QByteArray override = qgetenv(ComPort::portEnvironmentVariable);
    const QByteArray path =
        override.isEmpty() ? QFile::encodeName(boardPortIn(UsbPortWatch::system().ports())) : override;
    absent = path.isEmpty();
    if (absent)
        return false;
    const int opened = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) {
        // An entry that is there but does not open (a link whose target is
        // gone included) counts as listed.
        struct stat entry {};
        absent = ::lstat(path.constData(), &entry) != 0 && (errno == ENOENT || errno == ENOTDIR);
        return false;
    }
    configureLine(opened);
    fd = opened;
    return true;
}

bool PosixSerialLink::isLost()
{
    if (fd < 0 || hungUp)
        return true;
    termios tio{};
    // A hung-up tty answers no line-state query; its descriptor stays
    // readable without a byte, so it is watched no more.
    if (::tcgetattr(fd, &tio) != 0) {
        hungUp = true;
        return true;
    }
    // A pty whose master went away still answers tcgetattr; the hang-up
    // only shows in poll.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        hungUp = true;
    return hungUp;
}

int PosixSerialLink::read(char *buf, int n)
{
    if (!buf || fd < 0 || n <= 0)
        return 0;
    ssize_t r;
    do {
        r = ::read(fd, buf, size_t(n));
    } while (r < 0 && errno == EINTR);
    if (r > 0)
        return int(r);
    if (r < 0 && isHangUpError(errno))
        hungUp = true;
    return 0;
}

// Loops over partial writes; gives up when the line takes nothing for
// writeStallMs.
int PosixSerialLink::write(const char *data, int n)
{
    if (fd < 0 || !data || n <= 0)
        return 0;
    int done = 0;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    while (done < n) {
        const ssize_t w = ::write(fd, data + done, size_t(n - done));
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
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, int(left)) < 0 && errno != EINTR)
            break;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            hungUp = true;
            break;
        }
    }
    return done;
}
