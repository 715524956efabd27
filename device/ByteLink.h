#pragma once

#include <QStringList>

// The byte pipe to the board. The POSIX serial port is the production link;
// tests give the session an in-memory one. GUI thread only.
class ByteLink
{
public:
    virtual ~ByteLink() = default;

    // Closes the previous handle, then opens the link. True on success.
    virtual bool open() = 0;
    // True before any successful open and once the line no longer answers.
    virtual bool isLost() = 0;
    // Reads at most n bytes that are already waiting, never blocks. Returns
    // the count (0 when nothing waits or on failure).
    virtual int read(char *buf, int n) = 0;
    // Writes n bytes; returns how many went out.
    virtual int write(const char *data, int n) = 0;
    // A descriptor that polls readable when bytes wait, or -1 when the link
    // cannot be watched (the owner then polls on its timer).
    virtual int descriptor() const { return -1; }
    // Folders where an entry comes or goes when the port appears or goes
    // away; none when no such sign can be had (the owner then polls).
    virtual QStringList portFolders() const { return {}; }
    // After a failed open(): no port was there to open (none listed, the
    // named one missing), so only a change in portFolders() can bring one.
    // False when one was there and refused (busy, permissions, a
    // pseudo-terminal whose other end is not ready): worth trying again soon.
    virtual bool portAbsent() const { return false; }
    // After a failed open() of a port that is there: what is wrong with it,
    // in words for the user (it is no serial device, access is denied...).
    // Empty after a successful open, and when no port was there.
    virtual QString openError() const { return QString(); }
};
