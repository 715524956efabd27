#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

// Opens a file a user picked for reading, only when it is a regular file.
// A named pipe would hold the thread in open() until someone writes to it,
// a device may never end (/dev/zero) and a folder reads as nothing: each is
// refused at once with the reason, so no reader waits on what it picked.
namespace ReadableFile
{

// Why a file was not opened; nothing when it was.
struct Refusal {
    // The system's words for a file that cannot be opened ("No such file or
    // directory"), or what the name is instead of a file ("it is a named
    // pipe (FIFO), not a file.").
    QString why;
    bool notAFile = false; // a folder, a pipe, a device or a socket
    bool tooLarge = false; // larger than the reader's bound
    // A name that is there but is no file to read, as against a file that is
    // missing or not allowed: worth telling whoever placed it.
    bool isOdd() const { return notAFile || tooLarge; }
    explicit operator bool() const { return !why.isEmpty(); }
};

// Opens the file that file names with mode, read-only (on the handle
// checked, so that no name swapped meanwhile is read: fileName() is then
// empty). When refused, the file is left closed.
Refusal open(QFile &file, QIODevice::OpenMode mode = QIODevice::ReadOnly);

// The refusal of a file larger than maxBytes, more than its kind ever holds.
Refusal tooLarge(qint64 maxBytes);

// A file read whole, or why it was not.
struct Contents {
    QByteArray bytes;
    Refusal refusal;
};

// Opens the file at path as open() does and reads it whole, refused when it
// holds more than maxBytes: a link to a huge file or one that grows while it
// is read costs no more memory than the bound.
Contents readAll(const QString &path, qint64 maxBytes, QIODevice::OpenMode mode = QIODevice::ReadOnly);

} // namespace ReadableFile
