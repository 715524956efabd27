/*
 * Tests the per-user single-instance rules of the program in two ways: the InstanceLock functions
 * are called in process with data-driven rows, and real instances are launched as child processes
 * to see how they take, hold, refuse and hand over the lock sockets. Every child goes through
 * launch(), which keeps it in the processes vector. After each test cleanup() terminates all of
 * them and removes both lock sockets and the pid file, so the next test starts from free locks.
 * The helpers in the anonymous namespace poll a lock or a child's output under a scaled time
 * limit, leave a socket file that nothing listens on, and hold several starts at a FIFO so that
 * they begin together. The output checks rely on each instance's start line, which launch() makes
 * visible by turning on the shell's debug logging category.
 */
#include "InstanceLock.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// Every test runs with its own lock folder (VELTRANOVA_LOCK_DIR, set by
// tests/isolated.sh), so the lock sockets of these instances meet nobody
// else's.

namespace
{

// Computed once when the test binary is loaded, before any test changes the environment, so later
// changes to the lock folder variable do not move these two paths.
const QString WithGui = InstanceLock::lockPath(InstanceLock::withGuiName);
const QString WithoutGui = InstanceLock::lockPath(InstanceLock::withoutGuiName);

QString killerScript()
{
    // Resolves to the scripts/killer.sh beside the folder of the binary under test, by the same
    // rule that killerScriptLiesBesideProgram pins on a fixed folder.
    return InstanceLock::killerScriptPath(QFileInfo(QStringLiteral(VN_APP_BINARY)).absolutePath());
}

// Processes events until done() holds or timeoutMs (scaled) have passed.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    // done() is checked before the clock, so a condition that already holds returns true even with
    // a zero limit.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // The limit is multiplied by VN_WAIT_SCALE: with a scale of 3, a 20000 ms wait may last up
        // to 60000 ms.
        if (clock.elapsed() > qint64(timeoutMs) * VN_WAIT_SCALE)
            return false;
        // qWait keeps the event loop running between checks, so QProcess and socket events are
        // delivered while waiting.
        QTest::qWait(20);
    }
    return true;
}

bool waitTaken(const QString &name, int timeoutMs)
{
    // Polls InstanceLock::isTaken for name until it reports the lock as held or the scaled time
    // runs out.
    return waitFor([&] { return InstanceLock::isTaken(name); }, timeoutMs);
}

// The instance has built its window and runs its event loop: only then does
// it answer TERM (the lock is taken before the window is built). Peeks, so
// that the output can still be read whole.
bool waitRunning(QProcess *process, bool withGui)
{
    // The window start line comes on standard error and the hidden start line on standard output,
    // as the readAll checks in the tests show; peek reads only the current read channel.
    process->setReadChannel(withGui ? QProcess::StandardError : QProcess::StandardOutput);
    QElapsedTimer clock;
    clock.start();
    // peek looks at up to 1 MiB of buffered output without consuming it, so a later readAll still
    // returns the whole text, start line included; unlike waitFor, the 30000 ms limit here is
    // fixed before scaling.
    while (!process->peek(1 << 20).contains(withGui ? "Start with GUI" : "Start without GUI")) {
        if (clock.elapsed() > 30000 * VN_WAIT_SCALE)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// A socket file nobody listens on, as a crashed instance leaves it.
bool makeStaleSocket(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and a terminating zero; the zeroed structure provides it for any
    // shorter path, while a path of sun_path's size or longer is refused instead of being cut.
    if (size_t(file.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, file.constData(), size_t(file.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind creates the socket file, but listen is never called and the descriptor is closed at
    // once, so the file stays on disk with nobody accepting on it.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    // Success needs both the bind and the file still being there.
    return bound && QFileInfo::exists(path);
}

// Holds started processes at a FIFO they read from until release(): as
// this test holds its only writing end, they all read its end at once.
class StartBarrier
{
public:
    // The FIFO gets a fixed name in the given folder; if mkfifo fails, for example because the
    // file already exists, writer stays -1 and isValid() reports false.
    explicit StartBarrier(const QString &folder) : fifo(folder + QStringLiteral("/start-barrier"))
    {
        const QByteArray path = QFile::encodeName(fifo);
        // O_RDWR lets the open succeed with no reader yet and O_NONBLOCK keeps it from waiting;
        // O_CLOEXEC keeps this writing end out of the launched children, so closing it here really
        // leaves no writer.
        if (::mkfifo(path.constData(), 0600) == 0)
            writer = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    // Releases the children too, so a test that returns early on a failed check still lets its
    // waiting shells go on, and removes the FIFO file.
    ~StartBarrier()
    {
        release();
        QFile::remove(fifo);
    }
    // Copies are deleted: two objects would close the same descriptor and remove the same FIFO.
    StartBarrier(const StartBarrier &) = delete;
    StartBarrier &operator=(const StartBarrier &) = delete;

    // True only while the FIFO was made and its writing end is still open; after release() it is
    // false.
    bool isValid() const { return writer >= 0; }
    // The shell's arguments that run program with arguments once released.
    QStringList behind(const QString &program, const QStringList &arguments) const
    {
        // The shell opens the FIFO (passed as $0) for reading, which returns because this process
        // holds a writer, then read blocks until release() closes that writer and it sees end of
        // file; read fails there, but the ';' runs exec anyway, which replaces the shell with
        // program and its arguments.
        return QStringList{QStringLiteral("-c"), QStringLiteral("read -r go < \"$0\"; exec \"$@\""), fifo, program} +
               arguments;
    }
    // Every process has the FIFO open: the next thing each does is read it.
    bool holds(const QVector<QProcess *> &waiting) const
    {
        // Looks through /proc/<pid>/fd of each process for a descriptor link whose target is the
        // FIFO path; one process that has not opened it yet, or whose folder cannot be listed,
        // makes the answer false, so waitFor keeps polling. An empty list gives true.
        for (const QProcess *process : waiting) {
            const QString folder = QStringLiteral("/proc/%1/fd").arg(process->processId());
            // System is added to Files so links to sockets, pipes and devices are listed as well
            // as links to regular files.
            const QStringList descriptors = QDir(folder).entryList(QDir::Files | QDir::System);
            if (std::none_of(descriptors.begin(), descriptors.end(), [&](const QString &fd) {
                    return QFile::symLinkTarget(folder + QLatin1Char('/') + fd) == fifo;
                }))
                return false;
        }
        return true;
    }
    // Calling it again does nothing, as writer is set to -1; the destructor relies on that after
    // an explicit release().
    void release()
    {
        if (writer >= 0)
            ::close(writer);
        writer = -1;
    }

private:
    // Path of the FIFO as built from the folder, compared with the descriptor link targets in
    // holds().
    QString fifo;
    // Writing end of the FIFO, -1 when not open.
    int writer = -1;
};

} // namespace

// Qt Test runs each private slot as a test, feeds the rows of each _data slot to the slot of the
// same name, and calls cleanup() after each one.
class TstSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and every data row.
    void cleanup();

    // The rules, in process.
    void startsWithoutGui_data();
    void startsWithoutGui();
    void planStart_data();
    void planStart();
    void killerScriptLiesBesideProgram();
    void lockOutlastsManyProbes();
    void staleSocketIsReplacedOnListen();
    void lockIsThisUsersOnly();
    void chooseLocation_data();
    void chooseLocation();
    void terminationReason_data();
    void terminationReason();

    // Real instances of the program.
    void startWithWindow();
    void startWithoutWindow();
    void secondStartExits_data();
    void secondStartExits();
    void startWithWindowEndsHiddenInstance();
    void staleSocketFileDoesNotBlockStart_data();
    void staleSocketFileDoesNotBlockStart();
    void survivingHiddenInstanceBlocksStart();
    void instanceWithoutItsSocketStillBlocksStart_data();
    void instanceWithoutItsSocketStillBlocksStart();
    void simultaneousStartsRunOnlyOne_data();
    void simultaneousStartsRunOnlyOne();
    void placesFollowTheUserOnly_data();
    void placesFollowTheUserOnly();
    void startsInDifferentEnvironmentsMeet_data();
    void startsInDifferentEnvironmentsMeet();
    void unsafeLockFolderRefusesStart_data();
    void unsafeLockFolderRefusesStart();
    void lockThatCannotBeMadeRefusesStart_data();
    void lockThatCannotBeMadeRefusesStart();
    void killerSparesOtherProcesses_data();
    void killerSparesOtherProcesses();

private:
    // Starts the binary under test; the children inherit this process's environment unless another
    // is passed.
    QProcess *launch(const QStringList &arguments,
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    QProcess *launch(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);
    static void stop(QProcess *process);

    // Owns every child started in the current test, including the bystander of
    // killerSparesOtherProcesses; pointers handed out by launch() stay valid until cleanup()
    // clears it.
    std::vector<std::unique_ptr<QProcess>> processes;
};

QProcess *TstSingleInstance::launch(const QStringList &arguments, const QProcessEnvironment &environment)
{
    return launch(QStringLiteral(VN_APP_BINARY), arguments, environment);
}

QProcess *TstSingleInstance::launch(const QString &program, const QStringList &arguments,
                                    const QProcessEnvironment &environment)
{
    // The process is stored before it is started, so a failed start is cleaned up like any other.
    processes.push_back(std::make_unique<QProcess>());
    QProcess *process = processes.back().get();
    // The window's start is said on the shell's debug category.
    QProcessEnvironment env = environment;
    // Overrides any QT_LOGGING_RULES in the given environment, so the start line always appears.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("veltranova.shell.debug=true"));
    process->setProcessEnvironment(env);
    process->start(program, arguments);
    // A failed start is only warned about; the process is then NotRunning and the test's own
    // checks fail.
    if (!process->waitForStarted())
        qWarning() << "could not start" << program << process->errorString();
    return process;
}

void TstSingleInstance::stop(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        return;
    // TERM first with up to 30000 ms (not scaled) for a clean exit, which lets an instance remove
    // its socket and pid file; only then KILL, with a short wait so the child is reaped.
    process->terminate();
    if (!process->waitForFinished(30000)) {
        process->kill();
        process->waitForFinished(2000);
    }
}

void TstSingleInstance::cleanup()
{
    // Children are stopped first, so nothing is still listening when the socket files and pid file
    // are removed; this also clears what a killed instance or a test's own server and files left
    // behind.
    for (auto &process : processes)
        stop(process.get());
    processes.clear();
    QLocalServer::removeServer(WithGui);
    QLocalServer::removeServer(WithoutGui);
    QFile::remove(InstanceLock::pidFilePath());
}

void TstSingleInstance::startsWithoutGui_data()
{
    // The rows pin a case-sensitive substring match over every argument, program path included:
    // "x-ngx" and "/home/u/my-ngapp/veltranova" count as without a window, while "--NOGUI", "-NG"
    // and "-nogui" do not.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withoutGui");
    QTest::newRow("no argument") << QStringList{"/opt/veltranova/veltranova"} << false;
    QTest::newRow("--nogui") << QStringList{"veltranova", "--nogui"} << true;
    QTest::newRow("-ng") << QStringList{"veltranova", "-ng"} << true;
    QTest::newRow("-ng after others") << QStringList{"veltranova", "file.csv", "-ng"} << true;
    QTest::newRow("longer argument") << QStringList{"veltranova", "--nogui=yes"} << true;
    QTest::newRow("inside a word") << QStringList{"veltranova", "x-ngx"} << true;
    QTest::newRow("program path") << QStringList{"/home/u/my-ngapp/veltranova"} << true;
    QTest::newRow("upper case --NOGUI") << QStringList{"veltranova", "--NOGUI"} << false;
    QTest::newRow("upper case -NG") << QStringList{"veltranova", "-NG"} << false;
    QTest::newRow("single dash nogui") << QStringList{"veltranova", "-nogui"} << false;
}

void TstSingleInstance::startsWithoutGui()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withoutGui);
    QCOMPARE(InstanceLock::startsWithoutGui(arguments), withoutGui);
}

void TstSingleInstance::planStart_data()
{
    // The rows form the full table of both locks and the kind of start: a start with a window runs
    // unless a window instance runs, and asks to end the hidden instance whenever one runs, even
    // when it does not run itself; a start without a window runs only when both locks are free.
    QTest::addColumn<bool>("withGuiTaken");
    QTest::addColumn<bool>("withoutGuiTaken");
    QTest::addColumn<bool>("startWithGui");
    QTest::addColumn<bool>("endHidden");
    QTest::addColumn<bool>("run");
    QTest::newRow("free, with window") << false << false << true << false << true;
    QTest::newRow("free, without window") << false << false << false << false << true;
    QTest::newRow("hidden runs, with window") << false << true << true << true << true;
    QTest::newRow("hidden runs, without window") << false << true << false << false << false;
    QTest::newRow("window runs, with window") << true << false << true << false << false;
    QTest::newRow("window runs, without window") << true << false << false << false << false;
    QTest::newRow("both run, with window") << true << true << true << true << false;
    QTest::newRow("both run, without window") << true << true << false << false << false;
}

void TstSingleInstance::planStart()
{
    QFETCH(bool, withGuiTaken);
    QFETCH(bool, withoutGuiTaken);
    QFETCH(bool, startWithGui);
    QFETCH(bool, endHidden);
    QFETCH(bool, run);

    // Only the plan is computed here; no lock is touched.
    const InstanceLock::StartPlan plan = InstanceLock::planStart(withGuiTaken, withoutGuiTaken, startWithGui);
    QCOMPARE(plan.endHiddenInstance, endHidden);
    QCOMPARE(plan.run, run);
}

void TstSingleInstance::killerScriptLiesBesideProgram()
{
    // The script path is the given folder plus scripts/killer.sh.
    QCOMPARE(InstanceLock::killerScriptPath(QStringLiteral("/opt/veltranova")),
             QStringLiteral("/opt/veltranova/scripts/killer.sh"));
    // The real script must exist beside the built binary, as killerSparesOtherProcesses runs it
    // from there.
    QVERIFY2(QFileInfo(killerScript()).isFile(), qPrintable(killerScript()));
}

void TstSingleInstance::lockOutlastsManyProbes()
{
    QLocalServer server;
    QVERIFY(InstanceLock::listen(server, WithoutGui));
    // Every start probes once; the backlog of a server that never took its
    // connections would fill after some eighty of them.
    for (int i = 0; i < 200; ++i) {
        QVERIFY2(InstanceLock::isTaken(WithoutGui), qPrintable(QString::number(i)));
        // processEvents lets the QLocalServer take each pending connection between probes.
        QCoreApplication::processEvents();
    }
}

void TstSingleInstance::staleSocketIsReplacedOnListen()
{
    // The leftover file alone does not count as taken.
    QVERIFY(makeStaleSocket(WithGui));
    QVERIFY(!InstanceLock::isTaken(WithGui));
    QLocalServer server;
    // listen must succeed although a file already lies at the path, and afterwards the name is
    // held.
    QVERIFY(InstanceLock::listen(server, WithGui));
    QVERIFY(InstanceLock::isTaken(WithGui));
}

// In the given lock folder, named with the user id, and neither
// readable nor writable by anyone else.
void TstSingleInstance::lockIsThisUsersOnly()
{
    // lockFolder is the cleaned value of the folder variable, so a trailing slash in it makes no
    // difference.
    QCOMPARE(InstanceLock::lockFolder(), QDir::cleanPath(QString::fromLocal8Bit(qgetenv(InstanceLock::folderVariable))));
    // The without-window socket name ends with the real user id.
    QCOMPARE(QFileInfo(WithoutGui).fileName(),
             QStringLiteral("veltranova_localInstanceServer_NoGui_%1").arg(::getuid()));
    QCOMPARE(QFileInfo(InstanceLock::pidFilePath()).absolutePath(), InstanceLock::lockFolder());
    QLocalServer server;
    QVERIFY(InstanceLock::listen(server, WithoutGui));
    const QFileInfo socket(WithoutGui);
    QVERIFY(socket.exists());
    // The socket belongs to the user, and after listen no group or other permission bit may be set
    // on it.
    QCOMPARE(socket.ownerId(), ::getuid());
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(socket.permissions() & others, QFile::Permissions());
}

// Where the locks go: the given folder when it is private and short
// enough, else a private folder of the user's own in a folder where nobody
// else can swap it, in the home folder when another user took the
// predictable names; never a folder someone else owns or may enter. Every
// folder lies in a scratch folder; as the test cannot be two users, the
// inspector tells the rules that what this process made belongs to the user
// under test, unless the row gives it to root or to another user.
void TstSingleInstance::chooseLocation_data()
{
    // Folders made before the choice: "<path> <mode> <me|root|other>" or
    // "<path> -> <target>" (a symbolic link), relative to the scratch
    // folder; %u is the user id under test.
    QTest::addColumn<QStringList>("folders");
    // An empty string means the place is unset and is passed to the chooser as an empty path.
    QTest::addColumn<QString>("given"); // "" unset
    QTest::addColumn<QString>("temp");    // "" unset
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("expected"); // the folder chosen, or "error: " and a part of the error
    // A path of over a hundred characters below the scratch folder, too long for the lock's socket
    // names to fit, so any choice there fails as too deep.
    const QString deep = QStringLiteral("d/") + QString(100, QLatin1Char('r'));
    // A private temporary folder, a root-owned sticky shared folder and a private home; with no
    // folder given, the chooser makes its own folder in the temporary one.
    const QStringList usual{"tmp 0700 me", "shared 1777 root", "home 0700 me"};
    const QString inTemp = QStringLiteral("tmp/veltranova-%u");
    const QString inShared = QStringLiteral("shared/veltranova-%u");
    const QString inHome = QStringLiteral("home/.veltranova-lock");
    const QString unset, run = QStringLiteral("run"), tmp = QStringLiteral("tmp"), shared = QStringLiteral("shared"),
                         home = QStringLiteral("home");

    // A private given folder is used as it stands; each failing given folder below is an error
    // rather than a reason to fall back to the other places.
    QTest::newRow("private given folder") << usual + QStringList{"run 0700 me"} << run << tmp << home << run;
    QTest::newRow("given folder open to the group")
        << usual + QStringList{"run 0750 me"} << run << tmp << home << QStringLiteral("error: the lock folder");
    QTest::newRow("given folder of another user")
        << usual + QStringList{"run 0700 other"} << run << tmp << home << QStringLiteral("error: the lock folder");
    // Root could still make a socket there; the user could not.
    QTest::newRow("given folder its owner cannot write")
        << usual + QStringList{"run 0500 me"} << run << tmp << home
        << QStringLiteral("error: cannot be used by its owner (mode 0500, needs 0700)");
    QTest::newRow("given folder too deep") << usual + QStringList{deep + " 0700 me"} << deep << tmp << home
                                           << QStringLiteral("error: is too deep");
    // Own folders that exist but whose owner cannot write them are passed over, down to the home
    // folder.
    QTest::newRow("own folders their owner cannot write: home folder")
        << usual + QStringList{inTemp + " 0500 me", inShared + " 0300 me"} << unset << tmp << home << inHome;
    QTest::newRow("own folder made in the temporary folder") << usual << unset << tmp << home << inTemp;
    QTest::newRow("own folder kept") << usual + QStringList{inTemp + " 0700 me"} << unset << tmp << home << inTemp;
    // A root-owned temporary folder is accepted when it has the sticky bit or nobody else may
    // write it.
    QTest::newRow("temporary folder root's with the sticky bit")
        << QStringList{"tmp 1777 root", "shared 1777 root", "home 0700 me"} << unset << tmp << home << inTemp;
    QTest::newRow("temporary folder root's, writable by nobody else")
        << QStringList{"tmp 0755 root", "shared 1777 root", "home 0700 me"} << unset << tmp << home << inTemp;
    // A temporary folder open to all is refused when it is the user's own, even with the sticky
    // bit, or root's without it; the choice then falls to the shared folder.
    QTest::newRow("temporary folder of ours open to all")
        << QStringList{"tmp 0777 me", "shared 1777 root", "home 0700 me"} << unset << tmp << home << inShared;
    QTest::newRow("temporary folder of ours with the sticky bit, open to all")
        << QStringList{"tmp 1777 me", "shared 1777 root", "home 0700 me"} << unset << tmp << home << inShared;
    QTest::newRow("temporary folder root's, open to all without the sticky bit")
        << QStringList{"tmp 0777 root", "shared 1777 root", "home 0700 me"} << unset << tmp << home << inShared;
    QTest::newRow("temporary folder of another user")
        << QStringList{"tmp 0755 other", "shared 1777 root", "home 0700 me"} << unset << tmp << home << inShared;
    // A temporary folder reached through a symbolic link is passed over, although the target is
    // private.
    QTest::newRow("temporary folder is a link")
        << QStringList{"target 0700 me", "tmp -> target", "shared 1777 root", "home 0700 me"} << unset << tmp << home
        << inShared;
    // Without a temporary folder the shared one is tried next.
    QTest::newRow("no temporary folder given") << usual << unset << unset << home << inShared;
    QTest::newRow("temporary folder too deep")
        << usual + QStringList{deep + " 0700 me"} << unset << deep << home << inShared;
    QTest::newRow("own folder taken by another user")
        << usual + QStringList{inTemp + " 0700 other"} << unset << tmp << home << inShared;
    QTest::newRow("own folder open to all")
        << usual + QStringList{inTemp + " 0777 me"} << unset << tmp << home << inShared;
    // An own folder that is a link is passed over even when it points to a private folder of the
    // user.
    QTest::newRow("own folder is a link to a folder of ours")
        << usual + QStringList{inTemp + " -> home"} << unset << tmp << home << inShared;
    QTest::newRow("both own folders taken by another user: home folder")
        << usual + QStringList{inTemp + " 0700 other", inShared + " 0700 other"} << unset << tmp << home << inHome;
    QTest::newRow("shared temporary folder only, taken: home folder")
        << usual + QStringList{inShared + " 0700 other"} << unset << shared << home << inHome;
    // A private home lock folder made earlier wins over the temporary folder; one open to others
    // is passed over, and the own folder in the temporary folder is made instead.
    QTest::newRow("home folder made by an earlier start comes first")
        << usual + QStringList{inHome + " 0700 me"} << unset << tmp << home << inHome;
    QTest::newRow("home folder open to others is passed over")
        << usual + QStringList{inHome + " 0755 me"} << unset << tmp << home << inTemp;
    // With both own temporary folders taken by another user the home folder is the last choice, so
    // its problems become the error.
    QTest::newRow("home folder too deep") << QStringList{"tmp 0700 me", "shared 1777 root", deep + " 0700 me",
                                                         inTemp + " 0700 other", inShared + " 0700 other"}
                                          << unset << tmp << deep << QStringLiteral("error: is too deep");
    QTest::newRow("home open to all") << QStringList{"tmp 0700 me", "shared 1777 root", "home 0777 me",
                                                     inTemp + " 0700 other", inShared + " 0700 other"}
                                      << unset << tmp << home
                                      << QStringLiteral("error: home is writable by other users (mode 0777)");
    // Every folder up to the root counts: whoever may rename one of them can
    // put a folder of their own in place of what lies below.
    QTest::newRow("temporary folder inside a folder open to all")
        << QStringList{"ww 0777 me", "ww/tmp 0700 me", "shared 1777 root", "home 0700 me"} << unset << "ww/tmp"
        << home << inShared;
    QTest::newRow("temporary folder two levels below another user's folder")
        << QStringList{"a 0755 other", "a/b 0755 me", "a/b/tmp 0700 me", "shared 1777 root", "home 0700 me"} << unset
        << "a/b/tmp" << home << inShared;
    // A root-owned sticky ancestor is accepted, so the own folder is made below st/tmp.
    QTest::newRow("temporary folder below root's sticky folder")
        << QStringList{"st 1777 root", "st/tmp 0700 me", "shared 1777 root", "home 0700 me"} << unset << "st/tmp"
        << home << "st/tmp/veltranova-%u";
    QTest::newRow("given folder inside a folder open to all")
        << usual + QStringList{"ww 0777 root", "ww/run 0700 me"} << "ww/run" << tmp << home
        << QStringLiteral("error: lies where others can replace it: the folder");
    // The home folder below a folder open to all is passed over; with both temporary choices
    // taken, the error names ww.
    QTest::newRow("home folder inside a folder open to all: passed over")
        << QStringList{"tmp 0700 me", "shared 1777 root", "ww 0777 me", "ww/home 0700 me", inTemp + " 0700 other",
                       inShared + " 0700 other"}
        << unset << tmp << "ww/home" << QStringLiteral("error: ww is writable by other users (mode 0777)");
    // When nothing is usable the error lists each place's problem, starting with the temporary
    // folder's.
    QTest::newRow("nothing usable names every folder")
        << QStringList{"tmp 0777 me", "shared 0777 root", "home 0700 other"} << unset << tmp << home
        << QStringLiteral("error: tmp is writable by other users (mode 0777); the folder ");
}

void TstSingleInstance::chooseLocation()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, given);
    QFETCH(QString, temp);
    QFETCH(QString, home);
    QFETCH(QString, expected);
    QTemporaryDir scratch(QStringLiteral("/tmp/vn-lock-XXXXXX"));
    QVERIFY(scratch.isValid());
    // The user under test is never the real one: 4000, or 4001 when the real id is 4000; otherUid
    // is the owner of folders whose row says other.
    const uint uid = ::getuid() == 4000 ? 4001 : 4000;
    const uint otherUid = 4242;
    // Turns a row path into an absolute path under scratch with %u replaced by the tested id; an
    // empty path stays empty.
    const auto path = [&](const QString &relative) {
        return relative.isEmpty() ? QString() : scratch.filePath(QString(relative).replace("%u", QString::number(uid)));
    };

    QHash<QString, uint> owners;
    for (const QString &folder : qAsConst(folders)) {
        const QStringList parts = folder.split(QLatin1Char(' '));
        // Each entry must have exactly three words: a path with a mode and an owner, or a path,
        // "->" and a target.
        QCOMPARE(parts.size(), 3);
        const QString made = path(parts[0]);
        if (parts[1] == QLatin1String("->")) {
            QVERIFY(QFile::link(path(parts[2]), made));
            // Links get no owner entry.
            continue;
        }
        QVERIFY(QDir().mkpath(made));
        // The mode word is read as octal, so "1777" sets the sticky bit and every permission bit.
        QVERIFY(::chmod(QFile::encodeName(made).constData(), mode_t(parts[1].toUInt(nullptr, 8))) == 0);
        // Owners are recorded by absolute path, the key that inspect looks up with the cleaned
        // folder path.
        owners.insert(made, parts[2] == QLatin1String("root")    ? 0
                            : parts[2] == QLatin1String("other") ? otherUid
                                                                 : uid);
    }
    // Keeps the real facts of a folder and replaces only the owner of existing folders under
    // scratch; those not in the table count as the tested user's, as this process made them.
    const auto inspect = [&](const QString &folder) {
        InstanceLock::FolderFacts facts = InstanceLock::inspectFolder(folder);
        if (facts.exists && folder.startsWith(scratch.path()))
            facts.owner = owners.value(QDir::cleanPath(folder), uid);
        return facts;
    };
    // Lists every folder below scratch recursively, so the check after the choice can tell what
    // the chooser created.
    const auto foldersNow = [&] {
        QStringList all;
        QDirIterator it(scratch.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next();
        return all;
    };
    const QStringList before = foldersNow();

    // The candidates go in as given, temporary, shared and home, the shared one always being the
    // scratch folder's shared.
    const InstanceLock::Location location =
        InstanceLock::chooseLocation({path(given), path(temp), path("shared"), path(home)}, uid, inspect);

    // In an error row no folder may be chosen, and the error must contain the text after the
    // seven-character "error: " prefix that mid(7) skips.
    if (expected.startsWith(QLatin1String("error: "))) {
        QVERIFY2(location.folder.isEmpty(), qPrintable(location.folder));
        QVERIFY2(location.error.contains(expected.mid(7)), qPrintable(location.error));
        return;
    }
    QVERIFY2(location.error.isEmpty(), qPrintable(location.error));
    QCOMPARE(location.folder, path(expected));
    // The chosen folder must also pass the privacy check for the tested user on its own.
    QVERIFY(InstanceLock::privateFolderProblem(location.folder, uid, inspect).isEmpty());
    // Nothing was made but the folder chosen.
    for (const QString &folder : foldersNow())
        QVERIFY2(before.contains(folder) || folder == location.folder, qPrintable(folder));
    // Every lock file fits the socket name limit there, and listening works.
    const QString lock =
        location.folder + QStringLiteral("/veltranova_localInstanceServer_NoGui_") + QString::number(uid);
    // The lock name with .pid appended must fit the socket name limit, and a real socket must be
    // listened on and found taken there.
    QVERIFY(InstanceLock::fitsSocketName(lock + QStringLiteral(".pid")));
    QLocalServer server;
    QVERIFY(InstanceLock::listen(server, lock));
    QVERIFY(InstanceLock::isTaken(lock));
}

void TstSingleInstance::terminationReason_data()
{
    // The reason depends on the sender's command: a command running scripts/killer.sh gets the
    // window-start reason, any other command is quoted after its pid, an empty command leaves only
    // the pid, and pid 0 names no sender.
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the killer script of a start with a window")
        << qint64(77) << "/bin/sh /opt/vn/bin/scripts/killer.sh /run/user/1000/x.pid"
        << "a start of the program with a window (which always wins) ends this instance without a window: one "
           "instance per user uses the board";
    QTest::newRow("another process") << qint64(77) << "kill -TERM 12"
                                     << "asked to end (SIGTERM) by process 77 (kill -TERM 12)";
    QTest::newRow("a process already gone") << qint64(77) << "" << "asked to end (SIGTERM) by process 77";
    QTest::newRow("unknown sender") << qint64(0) << "" << "asked to end (SIGTERM)";
}

void TstSingleInstance::terminationReason()
{
    QFETCH(qint64, pid);
    QFETCH(QString, command);
    QFETCH(QString, reason);
    QCOMPARE(InstanceLock::terminationReason(pid, command), reason);
}

void TstSingleInstance::startWithWindow()
{
    // An empty argument list starts an instance with a window.
    QProcess *instance = launch({});
    QVERIFY(waitTaken(WithGui, 20000));
    QVERIFY(!InstanceLock::isTaken(WithoutGui));
    QVERIFY(waitRunning(instance, true));

    // TERM ends it cleanly: the lock socket goes with it.
    stop(instance);
    // NormalExit with code 0 after TERM, and no socket file left, show the instance handled TERM
    // and ended by itself instead of dying of the signal.
    QCOMPARE(instance->exitStatus(), QProcess::NormalExit);
    QCOMPARE(instance->exitCode(), 0);
    QVERIFY(!QFileInfo::exists(WithGui));
    QVERIFY(instance->readAllStandardError().contains("Start with GUI"));
}

void TstSingleInstance::startWithoutWindow()
{
    QProcess *instance = launch({QStringLiteral("-ng")});
    QVERIFY(waitTaken(WithoutGui, 20000));
    QVERIFY(!InstanceLock::isTaken(WithGui));
    QVERIFY(waitRunning(instance, false));
    // The pid file holds the instance's process id; surrounding whitespace is trimmed before
    // comparing.
    QFile pidFile(InstanceLock::pidFilePath());
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    QCOMPARE(pidFile.readAll().trimmed(), QByteArray::number(instance->processId()));
    pidFile.close();

    stop(instance);
    QCOMPARE(instance->exitStatus(), QProcess::NormalExit);
    QCOMPARE(instance->exitCode(), 0);
    QVERIFY(instance->readAllStandardOutput().contains("Start without GUI\n"));
    QVERIFY(!QFileInfo::exists(WithoutGui));
    // The closed QFile keeps its path, so exists() checks that the clean exit removed the pid
    // file.
    QVERIFY(!pidFile.exists());
}

void TstSingleInstance::secondStartExits_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::newRow("window, then window") << QStringList{} << QStringList{};
    QTest::newRow("window, then without window") << QStringList{} << QStringList{"-ng"};
    QTest::newRow("without window, then without window") << QStringList{"-ng"} << QStringList{"--nogui"};
}

void TstSingleInstance::secondStartExits()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    // A start with no arguments holds the window lock, any other row's first start the hidden one.
    const QString held = first.isEmpty() ? WithGui : WithoutGui;

    QProcess *running = launch(first);
    QVERIFY(waitTaken(held, 20000));

    QProcess *refused = launch(second);
    // The refused start must end by itself with code 1 and name the kind of instance that runs; a
    // start without a window is refused by a window instance too.
    QVERIFY(refused->waitForFinished(30000));
    QCOMPARE(refused->exitStatus(), QProcess::NormalExit);
    QCOMPARE(refused->exitCode(), 1);
    const QByteArray said = refused->readAllStandardError();
    QVERIFY2(said.contains(first.isEmpty() ? "an instance with a window already runs for this user"
                                           : "an instance without a window already runs for this user"),
             said.constData());
    // Neither start line appears in the refused start's output.
    QVERIFY(!said.contains("Start with"));
    QVERIFY(!refused->readAllStandardOutput().contains("Start without"));

    // The first instance keeps running and holding its lock.
    QCOMPARE(running->state(), QProcess::Running);
    QVERIFY(InstanceLock::isTaken(held));
}

void TstSingleInstance::startWithWindowEndsHiddenInstance()
{
    QProcess *hidden = launch({QStringLiteral("-ng")});
    QVERIFY(waitTaken(WithoutGui, 20000));
    QVERIFY(waitRunning(hidden, false));
    // Read while the hidden instance still runs, as QProcess reports no process id once it has
    // finished.
    const qint64 hiddenPid = hidden->processId();

    QProcess *shown = launch({});
    // The hidden instance must end with code 0, not crash, after which the window lock is held and
    // the hidden lock is free.
    QVERIFY(hidden->waitForFinished(30000));
    QCOMPARE(hidden->exitStatus(), QProcess::NormalExit);
    QCOMPARE(hidden->exitCode(), 0);
    QVERIFY(waitTaken(WithGui, 20000));
    QVERIFY(!InstanceLock::isTaken(WithoutGui));
    QCOMPARE(shown->state(), QProcess::Running);
    // Both say it: the hidden instance why it ended, the new one whom it replaced.
    const QByteArray hiddenSaid = hidden->readAllStandardError();
    QVERIFY2(hiddenSaid.contains("[MAIN] ending: a start of the program with a window (which always wins) ends "
                                 "this instance without a window"),
             hiddenSaid.constData());
    QVERIFY(waitRunning(shown, true));
    // peek, as in waitRunning, leaves the output unread.
    const QByteArray shownSaid = shown->peek(1 << 20);
    QVERIFY2(shownSaid.contains(QByteArray("veltranova: replaced the instance without a window that ran for this "
                                           "user (process ") +
                                QByteArray::number(hiddenPid)),
             shownSaid.constData());
}

void TstSingleInstance::staleSocketFileDoesNotBlockStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("name");
    QTest::newRow("with window") << QStringList{} << WithGui;
    QTest::newRow("without window") << QStringList{"-ng"} << WithoutGui;
}

void TstSingleInstance::staleSocketFileDoesNotBlockStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, name);

    // A leftover socket file at the lock path must not keep a start from taking the lock and
    // running.
    QVERIFY(makeStaleSocket(name));
    QProcess *instance = launch(arguments);
    QVERIFY(waitTaken(name, 20000));
    QCOMPARE(instance->state(), QProcess::Running);
}

void TstSingleInstance::survivingHiddenInstanceBlocksStart()
{
    // Someone that is not this program holds the hidden instance's name and
    // its pid file names this test: the script must leave it alone, and the
    // start gives up instead of sharing the board.
    QLocalServer holder;
    // The test process itself listens on the hidden name and writes its own pid into the pid file.
    QVERIFY(InstanceLock::listen(holder, WithoutGui));
    QVERIFY(InstanceLock::writePidFile(InstanceLock::pidFilePath(), QCoreApplication::applicationPid()));

    QElapsedTimer clock;
    clock.start();
    QProcess *instance = launch({});
    QVERIFY(instance->waitForFinished(20000));
    QCOMPARE(instance->exitStatus(), QProcess::NormalExit);
    QCOMPARE(instance->exitCode(), 1);
    // The refused start must take at least 2500 ms, so it cannot give up at once.
    QVERIFY(clock.elapsed() >= 2500);
    QVERIFY(!InstanceLock::isTaken(WithGui));
    // The test's server still holds the hidden lock, and the test process was not ended, since it
    // is still running these checks.
    QVERIFY(InstanceLock::isTaken(WithoutGui));
    const QByteArray said = instance->readAllStandardError();
    QVERIFY(said.contains("the instance without a window still runs"));
    QVERIFY(!said.contains("Start with GUI"));
}

// Whoever removes a running instance's socket (a clean-up of /tmp, a start
// that took it for a crashed one's) does not let a second instance run.
void TstSingleInstance::instanceWithoutItsSocketStillBlocksStart_data()
{
    QTest::addColumn<QStringList>("second");
    QTest::newRow("without window") << QStringList{"-ng"};
    QTest::newRow("with window") << QStringList{};
}

void TstSingleInstance::instanceWithoutItsSocketStillBlocksStart()
{
    QFETCH(QStringList, second);
    QProcess *running = launch({QStringLiteral("-ng")});
    QVERIFY(waitRunning(running, false));
    // The instance keeps running with its socket file gone; the second start must still refuse
    // with code 1, whether it has a window or not.
    QVERIFY(QFile::remove(WithoutGui));

    QProcess *refused = launch(second);
    QVERIFY(refused->waitForFinished(30000));
    QCOMPARE(refused->exitCode(), 1);
    const QByteArray said = refused->readAllStandardError();
    QVERIFY2(said.contains("another instance holds it and does not end; not starting"), said.constData());
    QCOMPARE(running->state(), QProcess::Running);
}

// Starts released at the same moment, round after round: exactly one
// runs, one with a window when any start has one, and every other start
// ends (refused, or a hidden instance a window's start replaced).
void TstSingleInstance::simultaneousStartsRunOnlyOne_data()
{
    QTest::addColumn<int>("withWindow");
    QTest::addColumn<int>("withoutWindow");
    QTest::newRow("four without a window") << 0 << 4;
    QTest::newRow("four with a window") << 4 << 0;
    QTest::newRow("two with, two without") << 2 << 2;
}

void TstSingleInstance::simultaneousStartsRunOnlyOne()
{
    QFETCH(int, withWindow);
    QFETCH(int, withoutWindow);
    // Twelve rounds, each with its own barrier and starts; the processes of earlier rounds stay in
    // processes until cleanup().
    const int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        const QString where = QStringLiteral("round %1").arg(round);
        // The FIFO is made in the temporary folder and removed by the destructor at the end of
        // each round.
        StartBarrier barrier(QDir::tempPath());
        QVERIFY(barrier.isValid());
        QVector<QProcess *> starts;
        for (int i = 0; i < withWindow + withoutWindow; ++i) {
            const QStringList arguments = i < withWindow ? QStringList{} : QStringList{QStringLiteral("-ng")};
            // Each start is a /bin/sh that waits at the barrier and then execs the program with
            // its arguments.
            starts << launch(QStringLiteral("/bin/sh"), barrier.behind(QStringLiteral(VN_APP_BINARY), arguments),
                             QProcessEnvironment::systemEnvironment());
        }
        // Release only once every shell has the FIFO open: a shell that opened it after release
        // would block in its open, as no writer would be left.
        QVERIFY2(waitFor([&] { return barrier.holds(starts); }, 20000), qPrintable(where));
        barrier.release();

        const auto running = [&] {
            return std::count_if(starts.begin(), starts.end(),
                                 [](const QProcess *p) { return p->state() != QProcess::NotRunning; });
        };
        // Waits until at most one start is still running; the next line checks the count.
        waitFor([&] { return running() <= 1; }, 60000);
        QVERIFY2(running() == 1, qPrintable(QStringLiteral("%1: %2 running").arg(where).arg(running())));
        // The running count is 1 here, so find_if always finds a start.
        QProcess *survivor = *std::find_if(starts.begin(), starts.end(),
                                           [](const QProcess *p) { return p->state() != QProcess::NotRunning; });
        // With any window start in the round, the survivor must be a window instance.
        const bool survivorHasWindow = withWindow > 0;
        QVERIFY2(waitRunning(survivor, survivorHasWindow), qPrintable(where));
        QVERIFY(InstanceLock::isTaken(survivorHasWindow ? WithGui : WithoutGui));
        QVERIFY(!InstanceLock::isTaken(survivorHasWindow ? WithoutGui : WithGui));
        for (QProcess *start : qAsConst(starts)) {
            if (start == survivor)
                continue;
            QCOMPARE(start->exitStatus(), QProcess::NormalExit);
            const QByteArray said = start->readAllStandardError();
            // Refused, or a hidden instance that ended for the start with a window.
            QVERIFY2((start->exitCode() == 1 && said.contains("already runs for this user; not starting")) ||
                         (start->exitCode() == 0 && survivorHasWindow),
                     qPrintable(where + QLatin1String(": ") + QString::fromLocal8Bit(said)));
        }
        stop(survivor);
        // The survivor must also end cleanly after TERM.
        QCOMPARE(survivor->exitCode(), 0);
    }
}

// The user database names the places, not the variables of a start: a
// desktop session, su, ssh and cron give one user different ones.
void TstSingleInstance::placesFollowTheUserOnly_data()
{
    // Each row changes this process's own environment before the places are read.
    QTest::addColumn<QStringList>("variables"); // NAME=value, or NAME alone to unset it
    QTest::newRow("as the tests run") << QStringList{};
    QTest::newRow("no runtime folder") << QStringList{"XDG_RUNTIME_DIR"};
    QTest::newRow("another runtime folder") << QStringList{"XDG_RUNTIME_DIR=/run/user/4321"};
    QTest::newRow("another temporary folder") << QStringList{"TMPDIR=/var/tmp"};
    QTest::newRow("another home") << QStringList{"HOME=/srv/elsewhere"};
    QTest::newRow("nothing set") << QStringList{"XDG_RUNTIME_DIR", "TMPDIR", "HOME"};
}

void TstSingleInstance::placesFollowTheUserOnly()
{
    QFETCH(QStringList, variables);
    const QProcessEnvironment before = QProcessEnvironment::systemEnvironment();
    // Puts back the four variables as they were, or unsets them, when the function returns, even
    // when a check fails early.
    const auto restore = qScopeGuard([&] {
        for (const char *name : {"XDG_RUNTIME_DIR", "TMPDIR", "HOME", InstanceLock::folderVariable}) {
            if (before.contains(QLatin1String(name)))
                qputenv(name, before.value(QLatin1String(name)).toLocal8Bit());
            else
                qunsetenv(name);
        }
    });
    for (const QString &variable : qAsConst(variables)) {
        const int equals = variable.indexOf(QLatin1Char('='));
        if (equals < 0)
            qunsetenv(qPrintable(variable));
        else
            qputenv(qPrintable(variable.left(equals)), variable.mid(equals + 1).toLocal8Bit());
    }
    const passwd *user = ::getpwuid(::getuid());
    QVERIFY(user);

    qunsetenv(InstanceLock::folderVariable);
    // With the folder variable unset, given is empty, both temporary places are /tmp whatever
    // TMPDIR says, and home comes from the password database rather than HOME.
    InstanceLock::Places places = InstanceLock::userPlaces(::getuid());
    QCOMPARE(places.given, QString());
    QCOMPARE(places.temp, QStringLiteral("/tmp"));
    QCOMPARE(places.sharedTemp, QStringLiteral("/tmp"));
    QCOMPARE(places.home, QFile::decodeName(user->pw_dir));

    // Setting the folder variable changes only the given place.
    qputenv(InstanceLock::folderVariable, "/srv/locks");
    places = InstanceLock::userPlaces(::getuid());
    QCOMPARE(places.given, QStringLiteral("/srv/locks"));
    QCOMPARE(places.home, QFile::decodeName(user->pw_dir));
}

// Two starts of one user, one in an environment that names other runtime,
// temporary and home folders (or none): the second finds the first.
void TstSingleInstance::startsInDifferentEnvironmentsMeet_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::newRow("runtime folder in the first only") << QStringList{} << QStringList{"XDG_RUNTIME_DIR"};
    QTest::newRow("runtime folder in the second only") << QStringList{"XDG_RUNTIME_DIR"} << QStringList{};
    QTest::newRow("other temporary and home folders, no runtime folder")
        << QStringList{"XDG_RUNTIME_DIR"} << QStringList{"XDG_RUNTIME_DIR", "TMPDIR=%1", "HOME=%1"};
}

void TstSingleInstance::startsInDifferentEnvironmentsMeet()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    // Builds a child environment from this process's: a bare name is removed, and in NAME=value
    // the %1 becomes the scratch folder path, so "TMPDIR=%1" points TMPDIR there.
    const auto environment = [&](const QStringList &changes) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &change : changes) {
            const int equals = change.indexOf(QLatin1Char('='));
            if (equals < 0)
                env.remove(change);
            else
                env.insert(change.left(equals), change.mid(equals + 1).arg(elsewhere.path()));
        }
        return env;
    };

    QProcess *running = launch({QStringLiteral("-ng")}, environment(first));
    QVERIFY(waitTaken(WithoutGui, 20000));
    QVERIFY(waitRunning(running, false));

    // The second start, in the other environment, must find the first and refuse with code 1.
    QProcess *refused = launch({QStringLiteral("-ng")}, environment(second));
    QVERIFY(refused->waitForFinished(30000));
    QCOMPARE(refused->exitCode(), 1);
    const QByteArray said = refused->readAllStandardError();
    QVERIFY2(said.contains("an instance without a window already runs for this user"), said.constData());
    QCOMPARE(running->state(), QProcess::Running);
}

// A lock folder other users may enter, or that its owner cannot write to, is
// no place for a lock: the start says why and gives up.
void TstSingleInstance::unsafeLockFolderRefusesStart_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("problem");
    QTest::newRow("open to others") << 0705 << "is open to other users (mode 0705, needs 0700)";
    // Root can make a socket there all the same; no other user could.
    QTest::newRow("not writable") << 0500 << "cannot be used by its owner (mode 0500, needs 0700)";
}

void TstSingleInstance::unsafeLockFolderRefusesStart()
{
    QFETCH(int, mode);
    QFETCH(QString, problem);
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/lock-XXXXXX"));
    QVERIFY(folder.isValid());
    // The row's mode is set on a fresh empty folder; the guard, declared after the folder, sets
    // 0700 back before QTemporaryDir is destroyed.
    QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), mode_t(mode)) == 0);
    const auto writable = qScopeGuard([&] { ::chmod(QFile::encodeName(folder.path()).constData(), 0700); });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The folder variable sends the start to this folder.
    environment.insert(QLatin1String(InstanceLock::folderVariable), folder.path());
    QProcess *refused = launch({}, environment);
    QVERIFY(refused->waitForFinished(30000));
    QCOMPARE(refused->exitStatus(), QProcess::NormalExit);
    QCOMPARE(refused->exitCode(), 1);
    const QByteArray said = refused->readAllStandardError();
    // The message names the folder and the variable that gave it, together with the row's problem.
    QVERIFY2(said.contains("no safe place for the instance lock: the lock folder " + QFile::encodeName(folder.path()) +
                           " (VELTRANOVA_LOCK_DIR)") &&
                 said.contains(problem.toUtf8()),
             said.constData());
    QVERIFY(!said.contains("Start with GUI"));
    // Nothing at all was created in the folder, not even a socket or pid file.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
}

// Something that is no socket and cannot be removed lies where the lock
// goes: the start cannot hold the lock, says so and does not run, and
// neither does the next.
void TstSingleInstance::lockThatCannotBeMadeRefusesStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("name");
    QTest::newRow("with window") << QStringList{} << WithGui;
    QTest::newRow("without window") << QStringList{"-ng"} << WithoutGui;
}

void TstSingleInstance::lockThatCannotBeMadeRefusesStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, name);
    // A directory with an entry in it is put at the socket path: it is no socket and, not being
    // empty, cannot be removed as a file or an empty folder, so both starts meet it.
    QVERIFY(QDir().mkpath(name + QStringLiteral("/kept")));
    // The guard removes it when the function returns, so later tests find the name free.
    const auto remove = qScopeGuard([&] { QDir(name).removeRecursively(); });

    // Two starts in a row: the first refusal leaves nothing that lets the second run.
    for (int start = 0; start < 2; ++start) {
        QProcess *refused = launch(arguments);
        QVERIFY(refused->waitForFinished(30000));
        QCOMPARE(refused->exitStatus(), QProcess::NormalExit);
        QCOMPARE(refused->exitCode(), 1);
        const QByteArray said = refused->readAllStandardError();
        QVERIFY2(said.contains("veltranova: cannot hold the instance lock " + QFile::encodeName(name) + ": ") &&
                     said.contains("; not starting"),
                 said.constData());
        QVERIFY(!said.contains("Start with GUI"));
        QVERIFY(!refused->readAllStandardOutput().contains("Start without GUI"));
    }
    // Neither start left a pid file.
    QVERIFY(!QFileInfo::exists(InstanceLock::pidFilePath()));
}

void TstSingleInstance::killerSparesOtherProcesses_data()
{
    QTest::addColumn<bool>("writeFile");
    QTest::addColumn<QString>("content"); // %1: process id of a bystander
    QTest::newRow("another program") << true << "%1";
    QTest::newRow("not a number") << true << "abc";
    QTest::newRow("empty file") << true << "";
    QTest::newRow("process 1") << true << "1";
    QTest::newRow("no pid file") << false << "";
}

void TstSingleInstance::killerSparesOtherProcesses()
{
    QFETCH(bool, writeFile);
    QFETCH(QString, content);

    // The bystander is added to processes so cleanup() stops it; sleep 30 outlasts the test.
    processes.push_back(std::make_unique<QProcess>());
    QProcess *bystander = processes.back().get();
    bystander->start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(bystander->waitForStarted());

    const QString pidFile = InstanceLock::pidFilePath();
    // Without writeFile no pid file exists, as cleanup() after the previous test removed it.
    if (writeFile) {
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // %1 becomes the bystander's pid, so the "another program" row points the script at a
        // running sleep.
        file.write(QString(content).replace(QLatin1String("%1"), QString::number(bystander->processId())).toUtf8());
    }

    QProcess script;
    // The script gets the pid file path as its only argument; in every row it must exit with 0 and
    // leave the bystander running.
    script.start(QStringLiteral("/bin/sh"), {killerScript(), pidFile});
    QVERIFY(script.waitForFinished(10000));
    QCOMPARE(script.exitCode(), 0);
    QCOMPARE(bystander->state(), QProcess::Running);
}

QTEST_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
