#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// The board's firmware update through Debian's DFU tool, dfu-util. No
// widgets: the main window asks, shows the progress and the outcome.
namespace FirmwareUpdater
{

// When set and not empty, names the DFU tool instead of "dfu-util" (tests
// point it at stub scripts). An absolute path is taken as is, a bare name is
// looked up like "dfu-util".
inline constexpr char toolEnvironmentVariable[] = "VELTRANOVA_DFU_UTIL";
inline constexpr char defaultTool[] = "dfu-util";

constexpr int pollMs = 100;                  // longest wait for the tool between two reads
constexpr int defaultTimeoutMs = 10 * 60000; // a whole firmware takes well under a minute
constexpr int firstShownChunk = 6;           // earlier output is the tool's banner

// The tool's program: the variable's, else "dfu-util", searched in the
// absolute folders of PATH only (never the current directory). Empty when
// not found.
QString toolProgram();

// Alternate setting 0, address 0 then leave the update mode, download the
// file: four arguments, the path one of them, never seen by a shell.
QStringList toolArguments(const QString &firmwareFile);

// True for a name ending in ".dfu", in any case.
bool isFirmwareFileName(const QString &name);

// The content check dfu-util makes before it writes anything: a DFU file
// ends with the 16-byte DFU suffix, whose bytes 8 to 10 are "UFD", byte 11
// the suffix length (16 or more, within the file) and bytes 12 to 15 the
// CRC-32 (little-endian, without the final inversion) of every byte before them.
enum class DfuCheck { Valid, WrongName, Unreadable, TooShort, NoSignature, BadSuffixLength, CrcMismatch };
DfuCheck checkDfuImage(const QByteArray &bytes);
// Past this size a firmware file is refused unread (the board's flash holds
// far less).
constexpr qint64 maxDfuFileBytes = 16 * 1024 * 1024;
// The check of a file, and why it was Unreadable when the name is no file to
// read (a folder, a pipe, a device) or one larger than maxDfuFileBytes:
// refused at once, never waited for.
struct DfuFileCheck {
    DfuCheck check = DfuCheck::Unreadable;
    QString refusal;
};
DfuFileCheck checkDfuFile(const QString &path);
// The name first (WrongName), then the content.
DfuFileCheck checkFirmwareFile(const QString &path);
// Why the check failed: in English for the log, and in the user's language.
QString dfuCheckText(DfuCheck check);
QString translatedDfuCheckText(DfuCheck check);
// The CRC-32 of the DFU suffix (reflected polynomial 0xEDB88320, start
// 0xFFFFFFFF, no final inversion).
quint32 dfuCrc(const QByteArray &bytes);

// Counts the chunks of the tool's output longer than one character; from
// the sixth on, show() gives the text to put in the status bar (the chunk
// without its first character, a line start or carriage return of the
// tool's progress bar). Null for a chunk not to show.
class ProgressFilter
{
public:
    QString show(const QString &chunk);

private:
    int counted = 0;
};

struct RunResult {
    bool started = false;
    bool timedOut = false; // stopped after timeoutMs
    int timeoutMs = 0;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    qint64 elapsedMs = 0;
    QString lastErrorLine; // the last line the tool wrote to its error output, or why it did not start
};

// The tool's exit decides, however long it ran: success only for a tool
// that started, was not stopped and ended normally with code 0.
bool succeeded(const RunResult &run);
// Why a run failed, in the user's language: how the tool ended, then the
// last line of its error output. Empty for a success.
QString failureReason(const RunResult &run);

// Runs the tool on the file until it has ended, or stops it after
// timeoutMs: waits of at most pollMs, each followed by a read of its output
// and a turn of the event loop, so the window stays responsive. progress
// receives the texts ProgressFilter lets through. A tool that cannot be
// started ends the run at once.
RunResult run(const QString &firmwareFile, const std::function<void(const QString &)> &progress,
              int timeoutMs = defaultTimeoutMs);

} // namespace FirmwareUpdater
