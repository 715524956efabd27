#include "PosixSerialLink.h"

#include "ComPort.h"
#include "UsbPortWatch.h"
#include "UsbSerialPorts.h"

#include <QCoreApplication>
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

QString portText(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// Sets the line up; the errno of the line-state query when the handle is no
// terminal (0 when it is). A failed setting itself is left to the
// supervision: a handle that answers no line-state query reads as lost.
int configureLine(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return errno;
    ::ioctl(fd, TIOCEXCL);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &tio);
    return 0;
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

QString PosixSerialLink::serialProblem(const QString &path, uint fileMode, int ttyError)
{
    if (S_ISREG(fileMode))
        return portText("The board's port %1 is a regular file, not a serial device").arg(path);
    if (S_ISFIFO(fileMode))
        return portText("The board's port %1 is a named pipe, not a serial device").arg(path);
    if (S_ISDIR(fileMode))
        return portText("The board's port %1 is a folder, not a serial device").arg(path);
    if (!S_ISCHR(fileMode))
        return portText("The board's port %1 is not a serial device").arg(path);
    if (ttyError != 0)
        return portText("The board's port %1 is not a serial device: %2").arg(path, qt_error_string(ttyError));
    return QString();
}

bool PosixSerialLink::fail(const QString &why)
{
    problem = why;
    return false;
}

bool PosixSerialLink::open()
{
    close();
    problem.clear();
    const QByteArray override = qgetenv(ComPort::portEnvironmentVariable);
    const QByteArray path =
        override.isEmpty() ? QFile::encodeName(boardPortIn(UsbPortWatch::system().ports())) : override;
    absent = path.isEmpty();
    if (absent)
        return false;
    const QString name = QFile::decodeName(path);
    // Non-blocking: a named pipe without a writer must not hold the window.
    const int opened = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) {
        const int openError = errno;
        // An entry that is there but does not open (a link whose target is
        // gone included) counts as listed.
        struct stat entry {};
        absent = ::lstat(path.constData(), &entry) != 0 && (errno == ENOENT || errno == ENOTDIR);
        if (absent)
            return false;
        // Say what the entry is rather than what open() thought of it.
        struct stat target {};
        if (::stat(path.constData(), &target) == 0 && !S_ISCHR(target.st_mode))
            return fail(serialProblem(name, target.st_mode, 0));
        return fail(portText("The board's port %1 cannot be opened: %2").arg(name, qt_error_string(openError)));
    }
    struct stat handle {};
    const int ttyError = ::fstat(opened, &handle) == 0 && S_ISCHR(handle.st_mode) ? configureLine(opened) : 0;
    const QString wrong = serialProblem(name, handle.st_mode, ttyError);
    if (!wrong.isEmpty()) {
        ::close(opened);
        return fail(wrong);
    }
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
