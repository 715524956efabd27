#include "ReadableFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ReadableFile
{

namespace
{

struct Texts {
    Q_DECLARE_TR_FUNCTIONS(ReadableFile)
};

QString kindText(mode_t mode)
{
    if (S_ISDIR(mode))
        return Texts::tr("it is a folder, not a file.");
    if (S_ISFIFO(mode))
        return Texts::tr("it is a named pipe (FIFO), not a file.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Texts::tr("it is a device, not a file.");
    if (S_ISSOCK(mode))
        return Texts::tr("it is a socket, not a file.");
    return Texts::tr("it is not a regular file.");
}

} // namespace

Refusal open(QFile &file, QIODevice::OpenMode mode)
{
    const auto cannotOpen = [](int error) { return Refusal{QString::fromLocal8Bit(strerror(error)), false}; };
    const auto notAFile = [](mode_t kind) { return Refusal{kindText(kind), true}; };
    if (file.fileName().isEmpty())
        return cannotOpen(ENOENT);
    const QByteArray path = QFile::encodeName(file.fileName());
    // Looked at before it is opened, so that no device is opened at all; the
    // look after the open covers a name swapped meanwhile.
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return cannotOpen(errno);
    if (!S_ISREG(info.st_mode))
        return notAFile(info.st_mode);
    // Without O_NONBLOCK, a named pipe put there since would block this open.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return cannotOpen(errno);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const Refusal refusal = S_ISREG(info.st_mode) ? cannotOpen(errno) : notAFile(info.st_mode);
        ::close(fd);
        return refusal;
    }
    // Reads of a regular file never block; cleared all the same, so that the
    // file reads as any other.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, (mode & ~QIODevice::WriteOnly) | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Refusal{file.errorString(), false};
    }
    return Refusal{};
}

Refusal tooLarge(qint64 maxBytes)
{
    return Refusal{Texts::tr("it is larger than %1 KiB, more than such a file holds.").arg((maxBytes + 1023) / 1024),
                   false, true};
}

Contents readAll(const QString &path, qint64 maxBytes, QIODevice::OpenMode mode)
{
    Contents contents;
    QFile file(path);
    contents.refusal = open(file, mode);
    if (contents.refusal)
        return contents;
    if (file.size() > maxBytes)
        return Contents{{}, tooLarge(maxBytes)};
    // One byte past the bound tells a file that grew since its size was read.
    contents.bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return Contents{{}, Refusal{file.errorString(), false}};
    if (contents.bytes.size() > maxBytes)
        return Contents{{}, tooLarge(maxBytes)};
    return contents;
}

} // namespace ReadableFile
