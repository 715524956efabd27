/*
 * Turns a failed write at a path into a one-sentence cause for the user by testing the path as it
 * is now. reason runs its checks from the name down to the disk and returns the first that holds,
 * or an empty string. withReason appends that sentence under the caller's failure text. The checks
 * only read metadata; nothing is created or written.
 */
#include "WriteFailure.h"

#include "FileReplacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <unistd.h>

namespace WriteFailure
{

namespace
{

struct Texts {
    Q_DECLARE_TR_FUNCTIONS(WriteFailure)
};

bool writableByMe(const QString &path)
{
    // POSIX access() tests write permission for the process's real user and group IDs; 0 means
    // allowed.
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

} // namespace

QString reason(const QString &path)
{
    if (path.isEmpty())
        return Texts::tr("The file has no name.");
    // Checked first: every test below would look through the link.
    const QString refusedLink = FileReplacement::refusedLink(path);
    if (!refusedLink.isEmpty())
        return Texts::tr("%1 is a link another user made in a shared folder; it was not followed.").arg(refusedLink);
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    // A later test runs only when every earlier one passed, so a missing file skips the file tests
    // and goes on to the folder, which a new file would need.
    if (target.exists() && target.isDir())
        return Texts::tr("%1 is a folder, not a file.").arg(target.absoluteFilePath());
    if (target.exists() && !target.isFile())
        return Texts::tr("%1 is not a regular file.").arg(target.absoluteFilePath());
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir())
        return Texts::tr("%1 is a file, not a folder.").arg(folder);
    if (!folderInfo.isDir())
        return Texts::tr("The folder %1 does not exist.").arg(folder);
    // The file is replaced by a new one made beside it: the folder must take it.
    if (!writableByMe(folder))
        return Texts::tr("No permission to write in the folder %1.").arg(folder);
    if (target.exists() && !writableByMe(target.absoluteFilePath()))
        return Texts::tr("The file %1 is read-only.").arg(target.absoluteFilePath());
    const QStorageInfo storage(folder);
    // An invalid storage entry skips both disk tests.
    if (storage.isValid() && storage.isReadOnly())
        return Texts::tr("The disk of the folder %1 is read-only.").arg(folder);
    if (storage.isValid() && storage.bytesAvailable() <= 0)
        return Texts::tr("The disk of the folder %1 is full.").arg(folder);
    return QString();
}

QString withReason(const QString &failure, const QString &path)
{
    const QString why = reason(path);
    return why.isEmpty() ? failure : failure + QLatin1Char('\n') + why;
}

} // namespace WriteFailure
