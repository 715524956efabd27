/*
 * Lets a user's instances of the program find and end one another through files and local sockets
 * in a private per-user folder. lockLocation chooses that folder once per process, through
 * userPlaces, chooseLocation and the folder checks; lockPath, lockFilePath and pidFilePath all
 * build their names on it. FileLock holds flock locks, while isTaken and listen probe and serve
 * sockets of the same user only. quitOnTerminate must run before a SIGTERM can be handled;
 * terminationRequested and terminationReason read what its notifier recorded.
 */
#include "InstanceLock.h"
#include "Waiting.h"

#include "ReadableFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QThread>
#include <QVector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace InstanceLock
{

namespace
{

// The longest file a lock folder holds: the pid file beside the lock without a window.
QString longestLockFile(uint uid)
{
    // Callers append this to a candidate folder to test the longest path it will hold. The uid's
    // digits count, so uid 1000 adds four bytes.
    return QLatin1Char('/') + QLatin1String(withoutGuiName) + QLatin1Char('_') + QString::number(uid) +
           QLatin1String(".pid");
}

QString modeText(uint mode)
{
    // Example: a mode of 040755 keeps 0755 and prints "0755"; 0700 prints "700", which is padded
    // to "0700".
    return QString::number(mode & 07777, 8).rightJustified(4, QLatin1Char('0'));
}

// What keeps a path from being a real folder; empty when nothing.
QString folderKindProblem(const FolderFacts &facts)
{
    // inspectFolder leaves the error empty only for ENOENT, so an empty error means the path is
    // simply absent.
    if (!facts.exists)
        return facts.error.isEmpty() ? QStringLiteral("does not exist")
                                     : QStringLiteral("cannot be read: %1").arg(facts.error);
    if (facts.isLink)
        return QStringLiteral("is a symbolic link");
    if (!facts.isFolder)
        return QStringLiteral("is not a folder");
    return QString();
}

// <folder>, made with mode 0700 when missing, then checked.
QString makePrivateFolder(const QString &folder, uint uid, const FolderInspector &inspect)
{
    // EEXIST is no failure: an existing folder is accepted or refused by the check that follows,
    // which also catches a mode the umask narrowed.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("could not be made: %1").arg(qt_error_string(errno));
    return privateFolderProblem(folder, uid, inspect);
}

} // namespace

FolderFacts inspectFolder(const QString &path)
{
    FolderFacts facts;
    struct stat info = {};
    // lstat, not stat, so a symbolic link is reported as a link and never followed.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno != ENOENT)
            facts.error = qt_error_string(errno);
        return facts;
    }
    facts.exists = true;
    facts.isLink = S_ISLNK(info.st_mode);
    facts.isFolder = S_ISDIR(info.st_mode);
    facts.owner = info.st_uid;
    facts.mode = info.st_mode & 07777;
    return facts;
}

QString privateFolderProblem(const QString &path, uint uid, const FolderInspector &inspect)
{
    const FolderFacts facts = inspect(path);
    const QString kind = folderKindProblem(facts);
    if (!kind.isEmpty())
        return kind;
    if (facts.owner != uid)
        return QStringLiteral("belongs to user id %1, not to this user (%2)").arg(facts.owner).arg(uid);
    if ((facts.mode & 077) != 0)
        return QStringLiteral("is open to other users (mode %1, needs 0700)").arg(modeText(facts.mode));
    // Root may write where the mode says no one may, but the user cannot:
    // judged by the mode, so that every start of the user decides alike.
    if ((facts.mode & 0700) != 0700)
        return QStringLiteral("cannot be used by its owner (mode %1, needs 0700)").arg(modeText(facts.mode));
    return QString();
}

QString parentFolderProblem(const QString &path, uint uid, const FolderInspector &inspect)
{
    const FolderFacts facts = inspect(path);
    const QString kind = folderKindProblem(facts);
    if (!kind.isEmpty())
        return kind;
    if (facts.owner != uid && facts.owner != 0)
        return QStringLiteral("belongs to user id %1, neither to this user (%2) nor to root").arg(facts.owner).arg(uid);
    // In root's /tmp others may make names, but the sticky bit keeps them
    // from removing or renaming a folder of ours.
    const bool othersMayWrite = (facts.mode & 022) != 0;
    // Example: /tmp owned by root with mode 1777 passes. A root folder of mode 0777 without the
    // sticky bit is refused, and so is the user's own folder of mode 0775.
    if (othersMayWrite && !(facts.owner == 0 && (facts.mode & S_ISVTX)))
        return QStringLiteral("is writable by other users (mode %1)").arg(modeText(facts.mode));
    return QString();
}

QString folderChainProblem(const QString &path, uint uid, const FolderInspector &inspect)
{
    // Whoever may rename a folder above can put another folder in its place:
    // every folder up to the root must be as safe as the first one.
    QString folder = QDir::cleanPath(path);
    for (;;) {
        const QString problem = parentFolderProblem(folder, uid, inspect);
        if (!problem.isEmpty())
            return QStringLiteral("the folder %1 %2").arg(folder, problem);
        const QString above = QFileInfo(folder).path();
        if (above == folder || !above.startsWith(QLatin1Char('/')))
            return QString();
        folder = above;
    }
}

bool fitsSocketName(const QString &path)
{
    // The length is measured in encoded bytes, as a socket address holds them, not in characters.
    return QFile::encodeName(path).size() <= maxSocketPathBytes;
}

Location chooseLocation(const Places &places, uint uid, const FolderInspector &inspect)
{
    const QString longest = longestLockFile(uid);
    // A given folder is never created. It must already be private, lie under a safe chain of
    // folders and leave room for the longest name; any problem refuses it, with no fallback.
    if (!places.given.isEmpty()) {
        const QString given = QDir::cleanPath(places.given);
        QString problem = privateFolderProblem(given, uid, inspect);
        if (problem.isEmpty()) {
            const QString above = folderChainProblem(QFileInfo(given).path(), uid, inspect);
            if (!above.isEmpty())
                problem = QStringLiteral("lies where others can replace it: ") + above;
        }
        if (problem.isEmpty() && !fitsSocketName(given + longest))
            problem = QStringLiteral("is too deep: a socket name there would pass %1 bytes").arg(maxSocketPathBytes);
        if (!problem.isEmpty())
            return {QString(),
                    QStringLiteral("the lock folder %1 (%2) %3").arg(given, QLatin1String(folderVariable), problem)};
        return {given, QString()};
    }

    // A short folder of the user's own.
    struct Candidate {
        QString parent;
        QString folder;
    };
    QVector<Candidate> candidates;
    // Empty bases are skipped. The second base is also dropped when it cleans to the same folder
    // as the first.
    for (const QString &base : {places.temp, places.sharedTemp}) {
        const QString parent = QDir::cleanPath(base);
        if (!base.isEmpty() && (candidates.isEmpty() || candidates.first().parent != parent))
            candidates.append({parent, parent + QStringLiteral("/veltranova-") + QString::number(uid)});
    }
    if (!places.home.isEmpty()) {
        const QString home = QDir::cleanPath(places.home);
        const Candidate fallback{home, home + QStringLiteral("/.veltranova-lock")};
        // Once a start had to fall back (another user held a predictable
        // name), every later start must meet it there, even after that name
        // has become free again.
        if (inspect(fallback.folder).exists && fitsSocketName(fallback.folder + longest) &&
            folderChainProblem(home, uid, inspect).isEmpty() &&
            privateFolderProblem(fallback.folder, uid, inspect).isEmpty())
            return {fallback.folder, QString()};
        candidates.append(fallback);
    }

    QStringList passedOver;
    // Candidates are tried in order, and the first that fits, lies under a safe chain and can be
    // made private wins. Each refusal is kept, so the error lists them all, joined by semicolons.
    for (const Candidate &candidate : qAsConst(candidates)) {
        if (!fitsSocketName(candidate.folder + longest)) {
            passedOver << QStringLiteral("%1 is too deep: a socket name there would pass %2 bytes")
                              .arg(candidate.folder)
                              .arg(maxSocketPathBytes);
            continue;
        }
        const QString parentProblem = folderChainProblem(candidate.parent, uid, inspect);
        if (!parentProblem.isEmpty()) {
            passedOver << parentProblem;
            continue;
        }
        const QString problem = makePrivateFolder(candidate.folder, uid, inspect);
        if (problem.isEmpty())
            return {candidate.folder, QString()};
        passedOver << QStringLiteral("the lock folder %1 %2").arg(candidate.folder, problem);
    }
    if (passedOver.isEmpty())
        return {QString(), QStringLiteral("no folder was given for it")};
    return {QString(), passedOver.join(QLatin1String("; "))};
}

Places userPlaces(uint uid)
{
    Places places;
    // When the variable is unset, the given folder is empty and the automatic search below runs.
    places.given = QString::fromLocal8Bit(qgetenv(folderVariable));
    places.temp = QStringLiteral("/tmp");
    const passwd *user = ::getpwuid(uid);
    if (user && user->pw_dir)
        places.home = QFile::decodeName(user->pw_dir);
    return places;
}

Location lockLocation()
{
    // A function-local static is computed on the first call only, so every lock and pid path of
    // the process lies in the same folder, even if the environment changes later.
    static const Location location = chooseLocation(userPlaces(::getuid()), ::getuid());
    return location;
}

QString lockFolder()
{
    return lockLocation().folder;
}

QString lockPath(const char *name)
{
    const QString folder = lockFolder();
    if (folder.isEmpty())
        return QString();
    // Example: folder /tmp/x, name "gui" and uid 1000 give /tmp/x/gui_1000; with no folder the
    // path is empty.
    return folder + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('_') + QString::number(::getuid());
}

QString lockFilePath(const char *name)
{
    const QString path = lockPath(name);
    return path.isEmpty() ? QString() : path + QLatin1String(".lock");
}

FileLock::FileLock(QString path) : file(std::move(path)) {}

FileLock::~FileLock()
{
    unlock();
}

// Opens the file once and keeps the descriptor between calls, then retries a non-blocking
// exclusive flock every 20 ms until it holds or timeoutMs passes; a timeout of 0 tries once. A
// false result with an empty failure means another holder kept the lock; a set failure means the
// open or the flock itself failed.
bool FileLock::tryLock(int timeoutMs)
{
    if (locked)
        return true;
    failure.clear();
    if (fd < 0) {
        // The folder is private; a link there is still no lock file of ours.
        fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            failure = qt_error_string(errno);
            return false;
        }
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The lock belongs to the open descriptor: closing it in unlock, or the process ending,
        // frees it for the next start.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            locked = true;
            return true;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            failure = qt_error_string(errno);
            return false;
        }
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(20);
    }
}

void FileLock::unlock()
{
    // The file stays: one removed while another start waits on it would
    // let that start lock a file nobody else can find.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    locked = false;
}

bool startsWithoutGui(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument.contains(QLatin1String("--nogui")) || argument.contains(QLatin1String("-ng")))
            return true;
    }
    return false;
}

StartPlan planStart(bool withGuiTaken, bool withoutGuiTaken, bool startWithGui)
{
    StartPlan plan;
    // An instance with a window takes precedence over one without.
    plan.endHiddenInstance = startWithGui && withoutGuiTaken;
    // Example: a windowed start while a hidden instance runs ends that one and runs. A hidden
    // start while either kind runs does not run. Any start with nothing taken runs.
    plan.run = !withGuiTaken && (startWithGui || !withoutGuiTaken);
    return plan;
}

bool isTaken(const QString &name)
{
    QLocalSocket probe;
    // A server that answers is checked with SO_PEERCRED. Only one run by this same user counts as
    // taken; a socket of another user under the name counts as free.
    probe.connectToServer(name, QIODevice::ReadWrite);
    bool taken = false;
    if (probe.isOpen()) {
        ucred peer = {};
        socklen_t size = sizeof(peer);
        taken = ::getsockopt(int(probe.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
                peer.uid == ::getuid();
        if (!taken)
            qWarning() << "[MAIN]" << name << "is held by another user; not taken for a lock of ours";
    }
    probe.abort();
    return taken;
}

bool waitUntilFree(const QString &name, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Polls every 100 ms; a name found free at the first look returns true at once.
    while (isTaken(name)) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

bool listen(QLocalServer &server, const QString &name)
{
    // UserAccessOption limits the socket to this user. A leftover name that no server of ours
    // answers is removed first, because listen would otherwise fail on it.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!isTaken(name))
        QLocalServer::removeServer(name);
    if (!server.listen(name)) {
        qWarning() << "[MAIN] could not listen on" << name << ":" << server.errorString();
        return false;
    }
    // The server exists only to be found by isTaken, so each connection is dropped as soon as it
    // arrives.
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            socket->abort();
            socket->deleteLater();
        }
    });
    return true;
}

QString killerScriptPath(const QString &applicationDir)
{
    return applicationDir + QLatin1String("/scripts/killer.sh");
}

QString pidFilePath()
{
    return lockPath(withoutGuiName) + QLatin1String(".pid");
}

bool writePidFile(const QString &path, qint64 pid)
{
    // QSaveFile writes to a temporary file and renames it on commit, so a reader never sees half a
    // pid.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "[MAIN] could not write" << path << ":" << file.errorString();
        return false;
    }
    file.write(QByteArray::number(pid) + '\n');
    if (!file.commit()) {
        qWarning() << "[MAIN] could not write" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

qint64 readPidFile(const QString &path)
{
    // A number and a line end; anything longer is no pid file of ours.
    const ReadableFile::Contents read = ReadableFile::readAll(path, 32);
    if (read.refusal)
        return 0;
    bool ok = false;
    const qint64 pid = read.bytes.trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

void removePidFile(const QString &path, qint64 pid)
{
    // The file is removed only while it still holds this pid, so a file that a later instance has
    // written over is left in place.
    if (readPidFile(path) == pid)
        QFile::remove(path);
}

void runKillerScript(const QString &scriptPath, const QString &pidFile)
{
    if (!QFileInfo::exists(scriptPath)) {
        qWarning() << "[MAIN] killer script not found:" << scriptPath;
        return;
    }
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    // Running the script through /bin/sh means it needs no execute bit; ForwardedChannels sends
    // its output to this process's own.
    script.start(QStringLiteral("/bin/sh"), {scriptPath, pidFile});
    if (!script.waitForStarted()) {
        qWarning() << "[MAIN] could not run" << scriptPath << ":" << script.errorString();
        return;
    }
    // The script gives up after about three seconds of its own.
    if (!script.waitForFinished(15000)) {
        qWarning() << "[MAIN]" << scriptPath << "did not finish; stopped";
        script.kill();
        script.waitForFinished(1000);
    }
}

namespace
{
// The socket pair works as a self-pipe: the signal handler writes a byte to the first end, and a
// notifier on the second end wakes the event loop, where the real work runs.
int terminateFds[2] = {-1, -1};
bool terminateSeen = false;
volatile sig_atomic_t terminateSender = 0;
QString terminateSenderCommand;

void onTerminateSignal(int, siginfo_t *info, void *)
{
    // The handler takes only async-signal-safe steps: it stores the sender's pid and writes one
    // byte, ignoring a failed write.
    terminateSender = info ? info->si_pid : 0;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminateFds[0], &byte, 1);
}

// The command line of a process, arguments separated by spaces; empty once it has ended.
QString commandLineOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return QString();
    // /proc separates arguments with NUL bytes, so "sh\0run.sh\0" becomes "sh run.sh".
    return QString::fromLocal8Bit(file.readAll().replace('\0', ' ').trimmed());
}
} // namespace

QString terminationReason(qint64 senderPid, const QString &senderCommand)
{
    if (senderCommand.contains(QLatin1String("/scripts/killer.sh")))
        return QStringLiteral("a start of the program with a window (which always wins) ends this instance "
                              "without a window: one instance per user uses the board");
    // Example: pid 4321 running "sleep 5" gives "asked to end (SIGTERM) by process 4321 (sleep
    // 5)"; the bracketed part is left out when the command line is empty.
    if (senderPid > 0)
        return QStringLiteral("asked to end (SIGTERM) by process %1%2")
            .arg(senderPid)
            .arg(senderCommand.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(senderCommand));
    return QStringLiteral("asked to end (SIGTERM)");
}

void quitOnTerminate(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, terminateFds) != 0) {
        qWarning() << "[MAIN] no termination handler: socketpair failed";
        return;
    }
    auto *notifier = new QSocketNotifier(terminateFds[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier, &app] {
        // The notifier is disabled at the first byte, so a later SIGTERM still writes to the pair
        // but triggers nothing more.
        notifier->setEnabled(false);
        char byte;
        [[maybe_unused]] const ssize_t count = ::read(terminateFds[1], &byte, 1);
        terminateSeen = true;
        // Read now: the killer script waits while this process runs.
        terminateSenderCommand = commandLineOf(terminateSender);
        // A wait for the board under way (a handshake, a procedure) ends
        // now, or the event loop would not get back to quit.
        endEveryWait();
        app.quit();
    });

    struct sigaction action = {};
    action.sa_sigaction = onTerminateSignal;
    sigemptyset(&action.sa_mask);
    // SA_SIGINFO gives the handler the sender's pid; SA_RESTART resumes the system calls that the
    // signal interrupts.
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    if (::sigaction(SIGTERM, &action, nullptr) != 0)
        qWarning() << "[MAIN] no termination handler: sigaction failed";
}

bool terminationRequested()
{
    return terminateSeen;
}

QString terminationReason()
{
    return terminationReason(terminateSender, terminateSenderCommand);
}

} // namespace InstanceLock
