#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;
class QLocalServer;

// The single-instance lock: one named local server per display mode. The
// servers are only locks and never talk to anyone. They are socket files in
// a private folder of the user (the runtime folder, else one of its own in
// the temporary folder), named with the user id and reachable only by this
// user, so another user can neither take nor probe them.
namespace InstanceLock
{

inline constexpr char withGuiName[] = "veltranova_localInstanceServer";
inline constexpr char withoutGuiName[] = "veltranova_localInstanceServer_NoGui";

// The longest socket path the system takes (sun_path without its NUL).
inline constexpr int maxSocketPathBytes = 107;

// Where the lock sockets lie, or why there is no such place.
struct Location {
    QString folder; // empty when error is set
    QString error;
};

// The folder is a real folder (not a link) of the user uid that nobody else
// may enter or list: empty when so, else what is wrong with it.
QString privateFolderProblem(const QString &path, uint uid);
// The path fits the system's limit for socket names.
bool fitsSocketName(const QString &path);

// The rules: the runtime folder when it is private and the longest lock
// path fits in it; otherwise <tempFolder>/veltranova-<uid>, made with mode
// 0700 when missing and checked like the runtime folder, or, when the
// lock path does not fit there either, the same under /tmp. An error when
// the runtime folder is not private, the fallback is not the user's own or
// nothing fits.
Location chooseLocation(const QString &runtimeFolder, const QString &tempFolder, uint uid);
// chooseLocation for this process ($XDG_RUNTIME_DIR, QDir::tempPath()),
// decided once.
Location lockLocation();
// The folder of lockLocation (empty when there is none).
QString lockFolder();
// <lockFolder>/<name>_<uid>: the full path of a lock socket (empty when
// there is no folder).
QString lockPath(const char *name);

// True when any argument, the program path included, contains "--nogui" or
// "-ng" (case-sensitive).
bool startsWithoutGui(const QStringList &arguments);

// What a start does, given which names were found taken.
struct StartPlan {
    bool endHiddenInstance = false; // run the killer script first
    bool run = false;               // listen and build the window
};
StartPlan planStart(bool withGuiTaken, bool withoutGuiTaken, bool startWithGui);

// True when a server of this user listens on name: a probe connection opens
// at once and the peer's credentials name this user. Another user's server
// on that name is no lock of ours.
bool isTaken(const QString &name);
// Probes every 100 ms until name is free or timeoutMs have passed.
bool waitUntilFree(const QString &name, int timeoutMs);

// Listens on name, reachable by this user only. A socket file left behind by a crashed
// instance is removed first; callers only get here once a probe found nobody
// listening. Incoming probes are closed at once, so they never fill the
// server's backlog. Logs and returns false when listening fails.
bool listen(QLocalServer &server, const QString &name);

// <applicationDir>/scripts/killer.sh
QString killerScriptPath(const QString &applicationDir);
// The file in which the instance without a window records its process id,
// next to its lock socket.
QString pidFilePath();
bool writePidFile(const QString &path, qint64 pid);
// Removes the file only while it still names pid.
void removePidFile(const QString &path, qint64 pid);

// Runs the killer script (no shell) with the pid file as its argument and
// waits for it; logs when it cannot be run. The exit code is not used.
void runKillerScript(const QString &scriptPath, const QString &pidFile);

// SIGTERM quits app through its event loop (self-pipe), so that main
// returns normally and the lock socket is removed.
void quitOnTerminate(QCoreApplication &app);
// True once a SIGTERM has been handled; quit() before exec() is lost, so
// main checks this before entering the event loop.
bool terminationRequested();
// Why a SIGTERM came, for the log: a start with a window that runs the
// killer script replaces this instance; any other sender is named.
QString terminationReason();
QString terminationReason(qint64 senderPid, const QString &senderCommand);
// The process id a pid file names; 0 when it names none.
qint64 readPidFile(const QString &path);

} // namespace InstanceLock
