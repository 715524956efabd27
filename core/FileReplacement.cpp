#include "FileReplacement.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>

namespace FileReplacement
{

namespace
{

// Only a regular file (or none yet) is replaced: a rename over a directory
// fails, and one over a device or a pipe would take its place.
bool replaceable(const QString &path)
{
    const QFileInfo target(path);
    return !path.isEmpty() && (!target.exists() || target.isFile());
}

} // namespace

Result write(const QString &path, const QByteArray &bytes, bool textMode)
{
    return write(path, textMode, [&bytes](QIODevice &file) { return file.write(bytes) == bytes.size(); });
}

Result write(const QString &path, bool textMode, const std::function<bool(QIODevice &file)> &writer)
{
    if (!replaceable(path))
        return Result::OpenFailed;
    QSaveFile file(path);
    QIODevice::OpenMode mode = QIODevice::WriteOnly;
    if (textMode)
        mode |= QIODevice::Text;
    if (!file.open(mode))
        return Result::OpenFailed;
    // Flushed before the commit: Qt 5's commit() closes the file without
    // looking at the flush, and would rename a file cut by a full disk over
    // the old one.
    if (!writer(file) || file.error() != QFileDevice::NoError || !file.flush()) {
        file.cancelWriting();
        return Result::WriteFailed;
    }
    return file.commit() ? Result::Written : Result::WriteFailed;
}

Sibling::Sibling(const QString &finalPath) : finalPath(finalPath)
{
    if (!replaceable(finalPath))
        return;
    const QFileInfo target(finalPath);
    // A dot name: a folder listing does not offer the unfinished file.
    file = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                            QStringLiteral(".XXXXXX"));
    if (!file->open()) {
        file.reset();
        return;
    }
    file->close(); // the writer opens it again by name
}

Sibling::~Sibling()
{
    if (file && committed)
        file->setAutoRemove(false);
}

QString Sibling::path() const
{
    return file ? file->fileName() : QString();
}

bool Sibling::commit()
{
    if (!file || committed)
        return false;
    const QFile::Permissions permissions =
        QFileInfo::exists(finalPath)
            ? QFile::permissions(finalPath)
            : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (!file->setPermissions(permissions))
        return false;
    // rename(2) replaces the final name in one step: a reader sees the old file or the new one.
    committed = std::rename(QFile::encodeName(file->fileName()).constData(),
                            QFile::encodeName(finalPath).constData()) == 0;
    return committed;
}

} // namespace FileReplacement
