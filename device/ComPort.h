#pragma once

#include <QByteArray>
#include <QString>

class ByteLink;

// The board's link as free operations, the facade every command goes
// through. They act on the link the device session attached, or on a
// process-wide POSIX serial port while none is attached. GUI thread only,
// no locking.
namespace ComPort
{

// When set and not empty, names the device to open instead of searching for
// the board by its USB id (for instance the pseudo-terminal of a simulator).
inline constexpr char portEnvironmentVariable[] = "VELTRANOVA_PORT";

// Makes link (not owned) the one the operations act on; null goes back to
// the process-wide serial port.
void attach(ByteLink *link);
// The link the operations act on now; never null.
ByteLink &link();

// Device node ("/dev/ttyACM0") of the last board (USB 0483:5740, revision
// 0200) found in a sorted walk of <sysfsRoot>/class/tty; empty when none.
QString findPortName(const QString &sysfsRoot = QStringLiteral("/sys"));

// Closes the previous handle, then opens the board at 115200 8N1, raw,
// non-blocking and exclusive. Returns true on FAILURE.
bool open();

// True before any successful open, and once the line no longer answers
// (line-state query fails, hang-up seen by poll, read or write).
bool isLost();

// Reads at most n bytes that are already waiting, never blocks. Returns the
// count (0 when nothing waits or on failure) and stores a 0 byte behind
// them: buf must hold n + 1 bytes.
int read(char *buf, int n);

// Logs "[COM] writing" with the bytes, then writes all n bytes (a length of 0
// writes nothing). Gives up when the line takes nothing for a second.
// Returns the number of bytes written.
int write(const char *data, int n);
// Writes the first n bytes of the array, all of it when n is negative.
int write(const QByteArray &bytes, int n = -1);
// True when every byte of the array went out (an empty array counts as sent).
bool writeAll(const QByteArray &bytes);

// Logs "[COM] writing" with the text, then writes it in the local 8-bit
// encoding.
int writeString(const QString &text);

} // namespace ComPort
