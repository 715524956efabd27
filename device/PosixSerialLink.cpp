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
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// Who holds the port at path, when anyone: " (process 123 of user ann)".
QString holderText(const QByteArray &path)
{
    struct stat port {};
    QFile locks(QStringLiteral("/proc/locks"));
    if (::stat(path.constData(), &port) != 0 || !locks.open(QIODevice::ReadOnly))
        return QString();
    const qint64 pid = PosixSerialLink::lockHolderIn(locks.readAll(), major(port.st_dev), minor(port.st_dev),
                                                     port.st_ino);
    if (pid <= 0)
        return QString();
    struct stat process {};
    if (::stat(QByteArray("/proc/" + QByteArray::number(pid)).constData(), &process) != 0)
        return portText(" (process %1)").arg(pid);
    const passwd *user = ::getpwuid(process.st_uid);
    return portText(" (process %1 of user %2)")
        .arg(pid)
        .arg(user ? QString::fromLocal8Bit(user->pw_name) : QString::number(process.st_uid));
}

} // namespace

qint64 PosixSerialLink::lockHolderIn(const QByteArray &locks, uint deviceMajor, uint deviceMinor, quint64 inode)
{
    const QByteArray file = QByteArray::number(deviceMajor, 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(deviceMinor, 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(inode);
    for (const QByteArray &line : locks.split('\n')) {
        // "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF"; a waiter's line has "->" after its number.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields.at(1) == "FLOCK" && fields.at(5) == file)
            return fields.at(4).toLongLong();
    }
    return 0;
}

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
        return fail(portText("The board's port %1 cannot be opened: %2").arg(name, qt_error_string(openError)) +
                    (openError == EBUSY ? holderText(path) : QString()));
    }
    struct stat handle {};
    const bool isDevice = ::fstat(opened, &handle) == 0 && S_ISCHR(handle.st_mode);
    // The terminal's exclusive mode (set with the line) binds every user but
    // root: this lock binds root too, so that no two instances of any users
    // share the board. Taken first, so that a port another holds is left
    // as it is; only on a terminal, which a port must be anyway.
    if (isDevice && ::isatty(opened) && ::flock(opened, LOCK_EX | LOCK_NB) != 0) {
        const int lockError = errno;
        ::close(opened);
        if (lockError == EWOULDBLOCK)
            return fail(portText("The board's port %1 is in use by another program").arg(name) + holderText(path));
        return fail(portText("The board's port %1 cannot be locked: %2").arg(name, qt_error_string(lockError)));
    }
    const int ttyError = isDevice ? configureLine(opened) : 0;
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
