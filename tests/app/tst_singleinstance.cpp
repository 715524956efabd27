#include "InstanceLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

// Every test runs with its own XDG_RUNTIME_DIR (tests/isolated.sh), so the
// lock sockets of these instances meet nobody else's.

namespace
{

const QString WithGui = InstanceLock::lockPath(InstanceLock::withGuiName);
const QString WithoutGui = InstanceLock::lockPath(InstanceLock::withoutGuiName);

QString killerScript()
{
    return InstanceLock::killerScriptPath(QFileInfo(QStringLiteral(VN_APP_BINARY)).absolutePath());
}

bool waitTaken(const QString &name, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!InstanceLock::isTaken(name)) {
        if (clock.elapsed() > qint64(timeoutMs) * VN_WAIT_SCALE)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// The instance has built its window and runs its event loop: only then does
// it answer TERM (the lock is taken before the window is built). Peeks, so
// that the output can still be read whole.
bool waitRunning(QProcess *process, bool withGui)
{
    process->setReadChannel(withGui ? QProcess::StandardError : QProcess::StandardOutput);
    QElapsedTimer clock;
    clock.start();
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
    if (size_t(file.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, file.constData(), size_t(file.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

} // namespace

class TstSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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

    // Real instances of the program.
    void startWithWindow();
    void startWithoutWindow();
    void secondStartExits_data();
    void secondStartExits();
    void startWithWindowEndsHiddenInstance();
    void staleSocketFileDoesNotBlockStart_data();
    void staleSocketFileDoesNotBlockStart();
    void survivingHiddenInstanceBlocksStart();
    void killerSparesOtherProcesses_data();
    void killerSparesOtherProcesses();

private:
    QProcess *launch(const QStringList &arguments);
    static void stop(QProcess *process);

    std::vector<std::unique_ptr<QProcess>> processes;
};

QProcess *TstSingleInstance::launch(const QStringList &arguments)
{
    processes.push_back(std::make_unique<QProcess>());
    QProcess *process = processes.back().get();
    // The window's start is said on the shell's debug category.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("veltranova.shell.debug=true"));
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(VN_APP_BINARY), arguments);
    if (!process->waitForStarted())
        qWarning() << "could not start" << VN_APP_BINARY << process->errorString();
    return process;
}

void TstSingleInstance::stop(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(30000)) {
        process->kill();
        process->waitForFinished(2000);
    }
}

void TstSingleInstance::cleanup()
{
    for (auto &process : processes)
        stop(process.get());
    processes.clear();
    QLocalServer::removeServer(WithGui);
    QLocalServer::removeServer(WithoutGui);
    QFile::remove(InstanceLock::pidFilePath());
}

void TstSingleInstance::startsWithoutGui_data()
{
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

    const InstanceLock::StartPlan plan = InstanceLock::planStart(withGuiTaken, withoutGuiTaken, startWithGui);
    QCOMPARE(plan.endHiddenInstance, endHidden);
    QCOMPARE(plan.run, run);
}

void TstSingleInstance::killerScriptLiesBesideProgram()
{
    QCOMPARE(InstanceLock::killerScriptPath(QStringLiteral("/opt/veltranova")),
             QStringLiteral("/opt/veltranova/scripts/killer.sh"));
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
        QCoreApplication::processEvents();
    }
}

void TstSingleInstance::staleSocketIsReplacedOnListen()
{
    QVERIFY(makeStaleSocket(WithGui));
    QVERIFY(!InstanceLock::isTaken(WithGui));
    QLocalServer server;
    QVERIFY(InstanceLock::listen(server, WithGui));
    QVERIFY(InstanceLock::isTaken(WithGui));
}

// In the user's runtime folder, named with the user id, and neither
// readable nor writable by anyone else.
void TstSingleInstance::lockIsThisUsersOnly()
{
    QCOMPARE(InstanceLock::lockFolder(), QDir::cleanPath(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"))));
    QCOMPARE(QFileInfo(WithoutGui).fileName(),
             QStringLiteral("veltranova_localInstanceServer_NoGui_%1").arg(::getuid()));
    QCOMPARE(QFileInfo(InstanceLock::pidFilePath()).absolutePath(), InstanceLock::lockFolder());
    QLocalServer server;
    QVERIFY(InstanceLock::listen(server, WithoutGui));
    const QFileInfo socket(WithoutGui);
    QVERIFY(socket.exists());
    QCOMPARE(socket.ownerId(), ::getuid());
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(socket.permissions() & others, QFile::Permissions());
}

void TstSingleInstance::startWithWindow()
{
    QProcess *instance = launch({});
    QVERIFY(waitTaken(WithGui, 20000));
    QVERIFY(!InstanceLock::isTaken(WithoutGui));
    QVERIFY(waitRunning(instance, true));

    // TERM ends it cleanly: the lock socket goes with it.
    stop(instance);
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
    QFile pidFile(InstanceLock::pidFilePath());
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    QCOMPARE(pidFile.readAll().trimmed(), QByteArray::number(instance->processId()));
    pidFile.close();

    stop(instance);
    QCOMPARE(instance->exitStatus(), QProcess::NormalExit);
    QCOMPARE(instance->exitCode(), 0);
    QVERIFY(instance->readAllStandardOutput().contains("Start without GUI\n"));
    QVERIFY(!QFileInfo::exists(WithoutGui));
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
    const QString held = first.isEmpty() ? WithGui : WithoutGui;

    QProcess *running = launch(first);
    QVERIFY(waitTaken(held, 20000));

    QProcess *refused = launch(second);
    QVERIFY(refused->waitForFinished(30000));
    QCOMPARE(refused->exitStatus(), QProcess::NormalExit);
    QCOMPARE(refused->exitCode(), 1);
    const QByteArray said = refused->readAllStandardError();
    QVERIFY2(said.contains(first.isEmpty() ? "an instance with a window already runs for this user"
                                           : "an instance without a window already runs for this user"),
             said.constData());
    QVERIFY(!said.contains("Start with"));
    QVERIFY(!refused->readAllStandardOutput().contains("Start without"));

    QCOMPARE(running->state(), QProcess::Running);
    QVERIFY(InstanceLock::isTaken(held));
}

void TstSingleInstance::startWithWindowEndsHiddenInstance()
{
    QProcess *hidden = launch({QStringLiteral("-ng")});
    QVERIFY(waitTaken(WithoutGui, 20000));
    QVERIFY(waitRunning(hidden, false));

    QProcess *shown = launch({});
    QVERIFY(hidden->waitForFinished(30000));
    QCOMPARE(hidden->exitStatus(), QProcess::NormalExit);
    QCOMPARE(hidden->exitCode(), 0);
    QVERIFY(waitTaken(WithGui, 20000));
    QVERIFY(!InstanceLock::isTaken(WithoutGui));
    QCOMPARE(shown->state(), QProcess::Running);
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
    QVERIFY(InstanceLock::listen(holder, WithoutGui));
    QVERIFY(InstanceLock::writePidFile(InstanceLock::pidFilePath(), QCoreApplication::applicationPid()));

    QElapsedTimer clock;
    clock.start();
    QProcess *instance = launch({});
    QVERIFY(instance->waitForFinished(20000));
    QCOMPARE(instance->exitStatus(), QProcess::NormalExit);
    QCOMPARE(instance->exitCode(), 1);
    QVERIFY(clock.elapsed() >= 2500);
    QVERIFY(!InstanceLock::isTaken(WithGui));
    QVERIFY(InstanceLock::isTaken(WithoutGui));
    const QByteArray said = instance->readAllStandardError();
    QVERIFY(said.contains("the instance without a window still runs"));
    QVERIFY(!said.contains("Start with GUI"));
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

    processes.push_back(std::make_unique<QProcess>());
    QProcess *bystander = processes.back().get();
    bystander->start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(bystander->waitForStarted());

    const QString pidFile = InstanceLock::pidFilePath();
    if (writeFile) {
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QString(content).replace(QLatin1String("%1"), QString::number(bystander->processId())).toUtf8());
    }

    QProcess script;
    script.start(QStringLiteral("/bin/sh"), {killerScript(), pidFile});
    QVERIFY(script.waitForFinished(10000));
    QCOMPARE(script.exitCode(), 0);
    QCOMPARE(bystander->state(), QProcess::Running);
}

QTEST_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
