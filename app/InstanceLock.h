#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QCoreApplication;
class QLocalServer;

// The single-instance lock: one named local server per display mode. The
// servers are only locks and never talk to anyone. They are socket files in
// a private folder of the user (one of its own in /tmp, else in the home
// folder), named with the user id and reachable only by this user, so
// another user can neither take nor probe them. The place follows from the
// user alone: starts of one user whose environments differ (a desktop
// session's and a cron job's) meet at the same lock.
namespace InstanceLock
{

inline constexpr char withGuiName[] = "veltranova_localInstanceServer";
inline constexpr char withoutGuiName[] = "veltranova_localInstanceServer_NoGui";
// Lock files beside the sockets. A start holds the first while it probes
// the sockets and takes its own, so two starts never decide at once; a
// running instance holds the second for its whole life, so even a socket
// that was removed or that a busy instance did not answer cannot let a
// second instance run.
inline constexpr char startLockName[] = "veltranova_start";
inline constexpr char runningLockName[] = "veltranova_running";
// Names the lock folder instead (the tests give every run its own).
inline constexpr char folderVariable[] = "VELTRANOVA_LOCK_DIR";

// The longest socket path the system takes (sun_path without its NUL).
inline constexpr int maxSocketPathBytes = 107;

// Where the lock sockets lie, or why there is no such place.
struct Location {
    QString folder; // empty when error is set
    QString error;
};

// What the lock rules read of a folder, without following a link. Tests
// hand in other owners through a FolderInspector of their own.
struct FolderFacts {
    bool exists = false;
    QString error; // why it could not be read (not set when it is missing)
    bool isLink = false;
    bool isFolder = false;
    uint owner = 0;
    uint mode = 0; // permission bits with the sticky bit
};
using FolderInspector = std::function<FolderFacts(const QString &path)>;
FolderFacts inspectFolder(const QString &path);

// The folder is a real folder (not a link) of the user uid that nobody else
// may enter or list, and that uid may use (read, write and enter): empty
// when so, else what is wrong with it.
QString privateFolderProblem(const QString &path, uint uid, const FolderInspector &inspect = inspectFolder);
// Nobody but uid (and root) can make, remove or rename entries in the
// folder: it is a real folder of uid's or root's that nobody else may write
// to, or root's with the sticky bit (as /tmp). Empty when so, else what is
// wrong with it.
QString parentFolderProblem(const QString &path, uint uid, const FolderInspector &inspect = inspectFolder);
// parentFolderProblem for the folder and every folder above it up to the
// root: empty when all pass, else "the folder <path> <what is wrong>" for the
// first that does not.
QString folderChainProblem(const QString &path, uint uid, const FolderInspector &inspect = inspectFolder);
// The path fits the system's limit for socket names.
bool fitsSocketName(const QString &path);

// The folders a lock may lie in or under.
struct Places {
    QString given; // named by folderVariable; empty when unset
    QString temp;
    QString sharedTemp = QStringLiteral("/tmp");
    QString home;
};

// The rules: the given folder when it is private, the folders above it
// pass folderChainProblem, and the longest lock path fits in it (an error
// when it is not private or lies where others can replace it). Otherwise the first
// that can be used of <temp>/veltranova-<uid> and <sharedTemp>/veltranova-<uid>
// (a predictable name another user may take first), then
// <home>/.veltranova-lock; each is made with mode 0700 when missing, used
// only inside a folder that folderChainProblem accepts, and checked like
// the given folder. A home folder made by an earlier start comes first.
// An error, naming every folder passed over and why, when none can be used.
Location chooseLocation(const Places &places, uint uid, const FolderInspector &inspect = inspectFolder);
// The places of user uid: /tmp and the home folder the user database names,
// whatever $TMPDIR, $HOME or $XDG_RUNTIME_DIR say; the given folder only
// when folderVariable names one.
Places userPlaces(uint uid);
// chooseLocation of userPlaces for this process, decided once.
Location lockLocation();
// The folder of lockLocation (empty when there is none).
QString lockFolder();
// <lockFolder>/<name>_<uid>: the full path of a lock socket (empty when
// there is no folder).
QString lockPath(const char *name);

// <lockPath(name)>.lock: a lock file of the lock folder (empty when there
// is no folder).
QString lockFilePath(const char *name);

// An exclusive lock (flock) on a file, made when missing. The kernel lets
// go of it when the object releases it or the process ends, however it
// ends, so no lock outlives its holder. Not inherited by child processes.
class FileLock
{
public:
    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Takes the lock, trying until timeoutMs have passed (0: once). False
    // when another holds it then, or the file cannot be opened (error()
    // says why).
    bool tryLock(int timeoutMs = 0);
    void unlock();
    bool isLocked() const { return locked; }
    // Why the last tryLock failed: empty when another holder was the reason.
    QString error() const { return failure; }
    QString path() const { return file; }

private:
    QString file;
    int fd = -1;
    bool locked = false;
    QString failure;
};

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
// listening and with the running lock held, so it is no live instance's.
// Incoming probes are closed at once, so they never fill the server's
// backlog. Logs and returns false when listening fails.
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
