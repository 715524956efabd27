#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

// Files are written beside their final name and renamed over it only once
// complete: a write that fails, or a program killed half way, leaves the file
// that was there as it was.
namespace FileReplacement
{

// LinkRefused: path, or a link on the way to its file, is a link that
// mayFollowLink refuses; nothing was written.
enum class Result { Written, OpenFailed, WriteFailed, LinkRefused };

class ScratchFile;

// The kernel's rule for a link in a folder that all may write to and only an
// entry's owner may remove from (sticky, world-writable: /tmp): it is followed
// only when its owner is the follower or the folder's owner, for another user
// may have put it there to make a save replace a file it names. A link in
// any other folder is followed. Owners are user ids; folderMode is st_mode.
bool mayFollowLink(uint linkOwner, uint folderOwner, uint folderMode, uint follower);

// The link on the way from path to its file that mayFollowLink refuses to
// this process (path itself, or a link a link names); empty when there is none.
QString refusedLink(const QString &path);

// Replaces the file at path with bytes: written to a scratch file beside it,
// synced and renamed over it; a link is followed to the file it names, whose
// permissions (and owner and group, where this user may give them) the new
// one keeps. A link that mayFollowLink refuses is not followed, and logged:
// LinkRefused. OpenFailed when nothing
// could be started beside it (an empty name, a folder that takes no new file,
// a directory or a device of that name); WriteFailed when the bytes did not
// all reach the disk. In both cases the file at path is untouched.
Result write(const QString &path, const QByteArray &bytes, bool textMode);

// As above, for a file written a block at a time: writer writes to the file
// beside the final one and returns false to stop (a failed write, or a
// cancel, which the caller knows of): WriteFailed, the file at path
// untouched.
Result write(const QString &path, bool textMode, const std::function<bool(QIODevice &file)> &writer);

// A scratch file beside a final file, for the writers that open their file
// by name themselves (libxlsxwriter): write to path(), read it back and
// replace the final file with write(). The scratch file is removed when the
// object goes.
//
// Every scratch file, this one and those of write(), is named
// ".NAME.vn-unsaved-XXXXXX" after its final file (NAME cut at its end when
// the whole would pass 255 bytes) and locked (flock) while it
// lives. One that a killed save left behind is removed by the next save of
// that final file, and only when it proves abandoned: a regular file of this
// user, of that name, that nobody holds locked. Files of other names, other
// owners or kinds, or still being written, are never touched.
class Sibling
{
public:
    explicit Sibling(const QString &finalPath);
    ~Sibling();
    Sibling(const Sibling &) = delete;
    Sibling &operator=(const Sibling &) = delete;

    // Empty when no file could be made beside the final one.
    QString path() const;

private:
    std::unique_ptr<ScratchFile> file;
};

} // namespace FileReplacement
