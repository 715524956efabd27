#include "FileReplacement.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileReplacement
{

namespace
{

// Between the final name and the random end of a scratch file's name: what
// tells this program's scratch files from a user's hidden copies and from
// other programs' temporary files (rsync's ".NAME.XXXXXX").
const QString scratchMarker = QStringLiteral(".vn-unsaved-");
constexpr int randomLength = 6;

// Only a regular file (or none yet) is replaced: a rename over a directory
// fails, and one over a device or a pipe would take its place.
bool replaceable(const QString &path)
{
    const QFileInfo target(path);
    return !path.isEmpty() && (!target.exists() || target.isFile());
}

// Whether this process may follow the link at path, by the rule the kernel
// applies to links in shared folders.
bool mayFollow(const QFileInfo &link)
{
    struct stat linkInfo {};
    struct stat folderInfo {};
    if (::lstat(QFile::encodeName(link.absoluteFilePath()).constData(), &linkInfo) != 0 ||
        ::stat(QFile::encodeName(link.absolutePath()).constData(), &folderInfo) != 0)
        return false;
    return mayFollowLink(linkInfo.st_uid, folderInfo.st_uid, folderInfo.st_mode, ::geteuid());
}

// Where the links at path lead: the file named at the end of them (the path
// itself when it is no link, or a loop of links), or the first link on the
// way that may not be followed.
struct LinkWalk {
    QString finalPath;
    QString refusedLink;
};

LinkWalk walkLinks(const QString &path)
{
    QFileInfo file(path);
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth) {
        if (!mayFollow(file))
            return {QString(), file.absoluteFilePath()};
        file.setFile(file.symLinkTarget());
    }
    return {file.isSymLink() ? path : file.absoluteFilePath(), QString()};
}

// The file a link names, through every link on the way, so that the link
// stays and its file is replaced. Empty when a link on the way may not be
// followed.
QString resolvedLinks(const QString &path)
{
    const LinkWalk walk = walkLinks(path);
    if (!walk.refusedLink.isEmpty())
        qWarning().noquote() << "[FILE]" << walk.refusedLink
                             << "not replaced: it is another user's link in a folder that all may write to";
    return walk.finalPath;
}

// The final name as a scratch name carries it: cut at its end when the
// scratch name would pass the longest name a folder takes.
QString scratchStem(const QFileInfo &target)
{
    const int room = NAME_MAX - 1 - scratchMarker.size() - randomLength;
    QString name = target.fileName();
    while (QFile::encodeName(name).size() > room) {
        name.chop(1);
        if (!name.isEmpty() && QChar::isHighSurrogate(name.at(name.size() - 1).unicode()))
            name.chop(1);
    }
    return name;
}

QRegularExpression scratchNames(const QFileInfo &target)
{
    return QRegularExpression(QStringLiteral("^\\.") + QRegularExpression::escape(scratchStem(target)) +
                              QRegularExpression::escape(scratchMarker) +
                              QStringLiteral("[A-Za-z0-9]{%1}$").arg(randomLength));
}

// Removes the scratch file name of folder when it proves to be one that a
// killed save of this user left: a regular file that nobody holds locked.
// The lock is held while it goes, and the name checked to still be that
// file, so that no file another save has just made is taken.
void removeIfAbandoned(const QDir &folder, const QString &name)
{
    const QByteArray path = QFile::encodeName(folder.filePath(name));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlink(path.constData());
    ::close(fd);
}

void removeLeftovers(const QFileInfo &target)
{
    const QRegularExpression leftover = scratchNames(target);
    const QDir folder = target.absoluteDir();
    const QStringList hidden = folder.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : hidden) {
        if (leftover.match(name).hasMatch())
            removeIfAbandoned(folder, name);
    }
}

QString randomEnd()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString end;
    for (int i = 0; i < randomLength; ++i)
        end += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return end;
}

} // namespace

QString refusedLink(const QString &path)
{
    return path.isEmpty() ? QString() : walkLinks(path).refusedLink;
}

bool mayFollowLink(uint linkOwner, uint folderOwner, uint folderMode, uint follower)
{
    const bool shared = (folderMode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || linkOwner == folderOwner || linkOwner == follower;
}

// A new file beside a final one, locked from its creation until it is
// renamed over the final one or removed.
class ScratchFile
{
public:
    // mode: the permissions a new file asks for (the umask applies).
    ScratchFile(const QFileInfo &target, mode_t mode)
    {
        const QString stem = target.absolutePath() + QStringLiteral("/.") + scratchStem(target) + scratchMarker;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            const QString candidate = stem + randomEnd();
            fd = ::open(QFile::encodeName(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        mode);
            if (fd >= 0)
                name = candidate;
            else if (errno != EEXIST)
                return;
        }
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
            discard();
    }
    ~ScratchFile() { discard(); }
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    bool isOpen() const { return fd >= 0; }
    int handle() const { return fd; }
    QString path() const { return name; }

    // Synced, then renamed over the final file: only whole bytes take its place.
    bool replace(const QString &finalPath)
    {
        if (::fsync(fd) != 0 ||
            ::rename(QFile::encodeName(name).constData(), QFile::encodeName(finalPath).constData()) != 0)
            return false;
        name.clear();
        discard();
        return true;
    }

private:
    void discard()
    {
        if (!name.isEmpty())
            ::unlink(QFile::encodeName(name).constData());
        name.clear();
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    int fd = -1;
    QString name;
};

Result write(const QString &path, const QByteArray &bytes, bool textMode)
{
    return write(path, textMode, [&bytes](QIODevice &file) { return file.write(bytes) == bytes.size(); });
}

Result write(const QString &path, bool textMode, const std::function<bool(QIODevice &file)> &writer)
{
    if (!replaceable(path))
        return Result::OpenFailed;
    const QString finalPath = resolvedLinks(path);
    if (finalPath.isEmpty())
        return Result::LinkRefused;
    const QByteArray finalName = QFile::encodeName(finalPath);
    struct stat existing {};
    const bool exists = ::stat(finalName.constData(), &existing) == 0;
    // A file its owner made read-only stays as it is.
    if (exists && ::access(finalName.constData(), W_OK) != 0)
        return Result::OpenFailed;
    const QFileInfo target(finalPath);
    removeLeftovers(target);
    // Private until it has the permissions of the file it replaces.
    ScratchFile scratch(target, exists ? 0600 : 0666);
    if (!scratch.isOpen())
        return Result::OpenFailed;
    QFile file;
    QIODevice::OpenMode mode = QIODevice::WriteOnly;
    if (textMode)
        mode |= QIODevice::Text;
    if (!file.open(scratch.handle(), mode, QFileDevice::DontCloseHandle))
        return Result::OpenFailed;
    if (!writer(file) || file.error() != QFileDevice::NoError || !file.flush())
        return Result::WriteFailed;
    file.close();
    // The file stays its owner's and group's where this user may give it
    // them (root always, another user the group when a member of it);
    // before the mode, which a change of owner may clear bits of.
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
        ::fchown(scratch.handle(), existing.st_uid, existing.st_gid) != 0)
        ::fchown(scratch.handle(), uid_t(-1), existing.st_gid);
    if (exists && ::fchmod(scratch.handle(), existing.st_mode & 07777) != 0)
        return Result::WriteFailed;
    return scratch.replace(finalPath) ? Result::Written : Result::WriteFailed;
}

Sibling::Sibling(const QString &finalPath)
{
    if (!replaceable(finalPath))
        return;
    const QString resolved = resolvedLinks(finalPath);
    if (resolved.isEmpty())
        return;
    const QFileInfo target(resolved);
    removeLeftovers(target);
    // A dot name: a folder listing does not offer the unfinished file.
    file = std::make_unique<ScratchFile>(target, 0600);
    if (!file->isOpen())
        file.reset();
}

Sibling::~Sibling() = default;

QString Sibling::path() const
{
    return file ? file->path() : QString();
}

} // namespace FileReplacement
