#include "FileReplacement.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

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

// ".NAME.SUFFIX.XXXXXX": the names QTemporaryFile gives a sibling's template.
QString siblingTemplate(const QFileInfo &target)
{
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX");
}

// Removes the scratch files of earlier saves into that folder that never
// ended (the program was killed): hidden, named after a file with that
// suffix, with the six characters QTemporaryFile adds.
void removeLeftovers(const QFileInfo &target)
{
    if (target.suffix().isEmpty())
        return;
    const QRegularExpression leftover(QStringLiteral("^\\..+\\.") + QRegularExpression::escape(target.suffix()) +
                                      QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    QDir folder = target.absoluteDir();
    const QStringList hidden = folder.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : hidden) {
        if (leftover.match(name).hasMatch())
            folder.remove(name);
    }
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

Sibling::Sibling(const QString &finalPath)
{
    if (!replaceable(finalPath))
        return;
    const QFileInfo target(finalPath);
    removeLeftovers(target);
    // A dot name: a folder listing does not offer the unfinished file.
    file = std::make_unique<QTemporaryFile>(siblingTemplate(target));
    if (!file->open()) {
        file.reset();
        return;
    }
    file->close(); // the writer opens it again by name
}

Sibling::~Sibling() = default;

QString Sibling::path() const
{
    return file ? file->fileName() : QString();
}

} // namespace FileReplacement
