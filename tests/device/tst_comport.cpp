/*
 * Tests the board's serial port code against pseudo-terminals, a fake sysfs tree and files of
 * other kinds placed where the port is named. The static ComPort functions share one port, which
 * each open looks up through the environment variable set just before the call. ComPort::open
 * returns false when the port opened and true when it did not, while PosixSerialLink::open returns
 * true on success. Slots run in declaration order, so lostBeforeAnyOpen sees ComPort before any
 * other test has opened it. Each later test opens its own port, and a new open replaces whatever
 * the previous test left.
 */
#include "ComPort.h"
#include "FakeSysfs.h"
#include "PosixSerialLink.h"
#include "TestWaits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace
{

// Master side of a pseudo-terminal whose slave the port opens.
class PtyPair
{
public:
    // Opens a pair with openpty; on failure master stays -1 and isValid reports false.
    PtyPair()
    {
        int slave = -1;
        // 256 bytes leaves room for any slave name openpty writes, such as /dev/pts/3.
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        ::close(slave); // the port opens its own handle
        slavePath = QByteArray(name);
    }
    ~PtyPair() { closeMaster(); }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return master >= 0; }
    // Closing the master hangs up the slave, which is how the lost-port tests cut the line;
    // resetting to -1 makes a second call, or the destructor after one, do nothing.
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }

    // Everything the port sent, until `count` bytes or the time-out.
    QByteArray receive(int count, int timeoutMs = TestWaits::conditionMs) const
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        // Polls in 50 ms steps so the time-out is checked even when no byte comes; a read of 0 or
        // an error ends the loop early with what has come so far.
        while (got.size() < count && t.elapsed() < timeoutMs) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buf[65536];
            const ssize_t r = ::read(master, buf, sizeof buf);
            if (r <= 0)
                break;
            got.append(buf, int(r));
        }
        return got;
    }

    void send(const QByteArray &bytes) const
    {
        // A short write fails the current test, because pty writes this small are expected to go
        // through whole.
        QCOMPARE(::write(master, bytes.constData(), bytes.size()), ssize_t(bytes.size()));
    }

    int master = -1;
    QByteArray slavePath;
};

// Keeps the "[COM] writing" line of a multi-megabyte write out of the log.
class QuietDebug
{
public:
    // Restores "true" rather than an earlier rule, which matches the rule initTestCase sets for
    // the whole run.
    QuietDebug() { QLoggingCategory::setFilterRules(QStringLiteral("veltranova.device.debug=false")); }
    ~QuietDebug() { QLoggingCategory::setFilterRules(QStringLiteral("veltranova.device.debug=true")); }
};

// Counts this process's open descriptors. The handle QDir uses for the listing is counted on every
// call alike, so two counts can still be compared.
int openDescriptorCount()
{
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
        .size();
}

// Reads from the port until `count` bytes arrived or the time-out.
QByteArray readPort(int count, int timeoutMs = TestWaits::conditionMs)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < count && t.elapsed() < timeoutMs) {
        // One byte more than the read size, because ComPort::read writes a 0 after the bytes it
        // returns, even after zero bytes.
        char buf[257];
        const int n = ComPort::read(buf, 256);
        // A missing terminator makes the result differ from any expected answer, so the comparison
        // fails.
        if (buf[n] != 0)
            return "missing terminator";
        got.append(buf, n);
        // Sleeps only when nothing came, so a steady stream is read without delay.
        if (n == 0)
            QThread::msleep(5);
    }
    return got;
}

} // namespace

class TstComPort : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // These checks read the board link's trace lines, off by default.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("veltranova.device.debug=true")); }
    // Must run first: nothing has been opened yet.
    void lostBeforeAnyOpen()
    {
        QVERIFY(ComPort::isLost());
        char buf[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
        // With no port open, read returns 0 yet still writes the terminator at buf[0].
        QCOMPARE(ComPort::read(buf, 4), 0);
        QCOMPARE(buf[0], '\0');
    }

    void findPortName_data()
    {
        QTest::addColumn<QStringList>("ttys");
        QTest::addColumn<QString>("expected");
        // Only the ids 0483 5740 with revision 0200 count as the board; the rows below change one
        // field at a time and expect no match.
        const QString board = QStringLiteral(" 0483 5740 0200");
        // Each row names a tty, followed by either its three ids or a word that FakeSysfs turns
        // into that kind of entry.
        QTest::newRow("one board") << QStringList{"ttyS0 none", "ttyACM0" + board} << "/dev/ttyACM0";
        // Created in reverse order: the walk is sorted, not in directory order.
        QTest::newRow("two boards, last wins") << QStringList{"ttyACM1" + board, "ttyACM0" + board} << "/dev/ttyACM1";
        QTest::newRow("match is not the last entry")
            << QStringList{"ttyACM0" + board, "ttyUSB0 0403 6001 0600", "ttyS0 none"} << "/dev/ttyACM0";
        QTest::newRow("revision 0100") << QStringList{"ttyACM0 0483 5740 0100"} << "";
        QTest::newRow("other vendor") << QStringList{"ttyACM0 0484 5740 0200"} << "";
        QTest::newRow("other product") << QStringList{"ttyACM0 0483 5741 0200"} << "";
        QTest::newRow("unreadable entries do not hide later boards")
            << QStringList{"ttyACM0 dangling", "ttyACM1 unreadable", "ttyACM2" + board} << "/dev/ttyACM2";
        QTest::newRow("no match") << QStringList{"tty0 none", "ttyACM0 unreadable"} << "";
        QTest::newRow("no tty class") << QStringList{} << "";
    }
    void findPortName()
    {
        QFETCH(QStringList, ttys);
        QFETCH(QString, expected);
        FakeSysfs sysfs;
        QVERIFY(sysfs.isValid());
        // Ends the row when addAll reports false, since a failed check inside a helper only leaves
        // the helper.
        if (!sysfs.addAll(ttys))
            return;
        QCOMPARE(ComPort::findPortName(sysfs.root()), expected);
    }

    void openFailsOnMissingDevice()
    {
        qputenv(ComPort::portEnvironmentVariable, "/nonexistent/ttyVN0");
        QVERIFY(ComPort::open());
        QVERIFY(ComPort::isLost());
    }

    // A failed open tells whether the named port is missing, and only a
    // change in its folder can bring it, or is there and refused (a link
    // whose pseudo-terminal is gone), worth trying again without a sign.
    void failedOpenTellsWhetherThePortIsThere_data()
    {
        QTest::addColumn<QString>("entry"); // what the folder holds at the port's name
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("absent");
        // No entry at all: the port is absent, and only a change in its folder can bring it.
        QTest::newRow("nothing") << "" << false << true;
        QTest::newRow("a link to a pseudo-terminal") << "pty" << true << false;
        // The link itself is there even though its target is gone, so the port is not counted as
        // absent.
        QTest::newRow("a link whose target is gone") << "dangling" << false << false;
        // A file named "board" stands where a folder is needed. The port becomes board/tty, which
        // cannot exist, so it is absent.
        QTest::newRow("a folder that is a file") << "file in the way" << false << true;
    }
    void failedOpenTellsWhetherThePortIsThere()
    {
        QFETCH(QString, entry);
        QFETCH(bool, opens);
        QFETCH(bool, absent);
        QTemporaryDir dir;
        PtyPair pty;
        QVERIFY(dir.isValid() && pty.isValid());
        QString port = dir.filePath(QStringLiteral("board"));
        if (entry == "pty")
            QVERIFY(QFile::link(QString::fromLocal8Bit(pty.slavePath), port));
        else if (entry == "dangling")
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), port));
        if (entry == "file in the way") {
            QVERIFY(QFile(port).open(QIODevice::WriteOnly));
            // portFolders must then name the "board" path itself, the folder that would have to
            // hold "tty".
            port += QStringLiteral("/tty");
        }
        qputenv(ComPort::portEnvironmentVariable, QFile::encodeName(port));
        PosixSerialLink link;
        QCOMPARE(link.open(), opens);
        QCOMPARE(link.portAbsent(), absent);
        // The folder to watch is the one that holds the port's name, even when opening fails.
        QCOMPARE(link.portFolders(), QStringList{QFileInfo(port).absolutePath()});
    }

    // Something other than a serial device where the port is named: the
    // open fails at once (a named pipe without a writer too) and says what
    // lies there. The port counts as there, so it is tried again.
    void portThatIsNoSerialDeviceSaysWhy_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("reason");
        QTest::newRow("regular file") << "file" << "is a regular file, not a serial device";
        QTest::newRow("link to a regular file") << "link to file" << "is a regular file, not a serial device";
        QTest::newRow("named pipe") << "fifo" << "is a named pipe, not a serial device";
        QTest::newRow("folder") << "folder" << "is a folder, not a serial device";
        QTest::newRow("socket") << "socket" << "is not a serial device";
        // This row uses /dev/null itself. The expected reason ends in ": " because some further
        // detail follows it.
        QTest::newRow("device that is no terminal") << "/dev/null" << "is not a serial device: ";
    }
    void portThatIsNoSerialDeviceSaysWhy()
    {
        QFETCH(QString, entry);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString port = dir.filePath(QStringLiteral("board"));
        const QByteArray path = QFile::encodeName(port);
        if (entry == "file" || entry == "link to file") {
            QFile file(dir.filePath(QStringLiteral("file")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("RALL\r\n");
            file.close();
            if (entry == "file")
                QVERIFY(QFile::rename(file.fileName(), port));
            else
                QVERIFY(QFile::link(file.fileName(), port));
        } else if (entry == "fifo") {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (entry == "folder") {
            QVERIFY(QDir().mkdir(port));
        } else if (entry == "socket") {
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            // The zeroed address keeps a 0 after the copied path only if the path is shorter than
            // sun_path.
            QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
            ::close(fd); // the socket file stays
        } else {
            port = entry;
        }
        qputenv(ComPort::portEnvironmentVariable, QFile::encodeName(port));
        PosixSerialLink link;
        QVERIFY(!link.open());
        QVERIFY(link.isLost());
        QVERIFY(!link.portAbsent());
        // The message must start with the port's path and contain the row's reason, and it is
        // printed if either check fails.
        QVERIFY2(link.openError().startsWith(QStringLiteral("The board's port %1 ").arg(port)) &&
                     link.openError().contains(reason),
                 qPrintable(link.openError()));

        // A serial device there after all: it opens and the reason goes.
        PtyPair pty;
        QVERIFY(pty.isValid());
        qputenv(ComPort::portEnvironmentVariable, pty.slavePath);
        // The same link object opens again once a pty is named, and the earlier reason must be
        // cleared.
        QVERIFY(link.open());
        QCOMPARE(link.openError(), QString());
    }

    // Another program (of any user: root meets the lock too) holds the
    // port: the open is refused at once, naming the port and who holds it;
    // once it lets go, the port opens. The holder here is a handle of this
    // process of its own, which the lock tells from the link's as it tells
    // another process's.
    void aPortAnotherProgramHoldsIsRefused()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        // A second, separate open of the slave. flock locks belong to the open file description,
        // so this handle conflicts with the link's own open even within one process.
        const int holder = ::open(pty.slavePath.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);

        qputenv(ComPort::portEnvironmentVariable, pty.slavePath);
        PosixSerialLink link;
        QVERIFY(!link.open());
        QVERIFY(!link.portAbsent());
        // The expected holder is this process under its effective user, read the same way the
        // message is expected to name it.
        const passwd *user = ::getpwuid(::geteuid());
        QVERIFY(user);
        const QString expected = QStringLiteral("The board's port %1 is in use by another program (process %2 of user %3)")
                                     .arg(QString::fromLocal8Bit(pty.slavePath))
                                     .arg(::getpid())
                                     .arg(QString::fromLocal8Bit(user->pw_name));
        QCOMPARE(link.openError(), expected);

        ::close(holder);
        QVERIFY(link.open());
        QCOMPARE(link.openError(), QString());
    }

    // The holder of a flock on a file, by the lines of /proc/locks.
    void lockHolderIn_data()
    {
        QTest::addColumn<QByteArray>("locks");
        QTest::addColumn<qint64>("holder");
        // The port: device 0:0x1a, inode 87.
        QTest::newRow("held") << QByteArray("1: FLOCK  ADVISORY  WRITE 1234 00:1a:87 0 EOF\n") << qint64(1234);
        QTest::newRow("held, among other locks")
            << QByteArray("1: POSIX  ADVISORY  WRITE 99 00:1a:870 0 EOF\n"
                          "2: FLOCK  ADVISORY  WRITE 77 08:01:87 0 EOF\n"
                          "3: FLOCK  ADVISORY  WRITE 1234 00:1a:87 0 EOF\n")
            << qint64(1234);
        QTest::newRow("a waiter is no holder")
            << QByteArray("1: FLOCK  ADVISORY  WRITE 1234 00:1a:87 0 EOF\n"
                          "1: -> FLOCK  ADVISORY  WRITE 555 00:1a:87 0 EOF\n")
            << qint64(1234);
        QTest::newRow("a record lock on it does not hold it")
            << QByteArray("1: POSIX  ADVISORY  WRITE 99 00:1a:87 0 EOF\n") << qint64(0);
        QTest::newRow("another inode") << QByteArray("1: FLOCK  ADVISORY  WRITE 1234 00:1a:871 0 EOF\n")
                                       << qint64(0);
        QTest::newRow("another device") << QByteArray("1: FLOCK  ADVISORY  WRITE 1234 00:1b:87 0 EOF\n")
                                        << qint64(0);
        // Empty text, like any text with no match, gives 0.
        QTest::newRow("none") << QByteArray() << qint64(0);
    }
    void lockHolderIn()
    {
        QFETCH(QByteArray, locks);
        QFETCH(qint64, holder);
        QCOMPARE(PosixSerialLink::lockHolderIn(locks, 0, 0x1a, 87), holder);
    }

    void writeAndReadOverPty()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        qputenv(ComPort::portEnvironmentVariable, pty.slavePath);
        // Inverted: false means the port opened.
        QVERIFY(!ComPort::open());
        QVERIFY(!ComPort::isLost());

        // Raw line: CR, LF and 0 bytes cross unchanged in both directions.
        const QByteArray command = QByteArray::fromHex("53494e54c05d0d0a000a0d");
        // Each write logs a "[COM] writing" debug line, which the test must declare as expected.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\[COM\\] writing")));
        QCOMPARE(ComPort::write(command), command.size());
        // Bytes are read on the master side of the pty.
        QCOMPARE(pty.receive(command.size()), command);

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\[COM\\] writing \"GINF")));
        ComPort::writeString(QStringLiteral("GINF\r\n"));
        QCOMPARE(pty.receive(6), QByteArray("GINF\r\n"));

        const QByteArray answer = QByteArray::fromHex("4f4b0d0a00ff0a");
        // Bytes written on the master side arrive at the port's read.
        pty.send(answer);
        QCOMPARE(readPort(answer.size()), answer);
    }

    void readReturnsAtOnceWhenNothingWaits()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        qputenv(ComPort::portEnvironmentVariable, pty.slavePath);
        QVERIFY(!ComPort::open());
        char buf[65];
        // A sentinel, so the check below proves read wrote the terminator even though it returned
        // nothing.
        buf[0] = 'x';
        // A read that waited for data would never return here: nothing comes.
        QCOMPARE(ComPort::read(buf, 64), 0);
        QCOMPARE(buf[0], '\0');
    }

    void largeWriteReachesSlowReader()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        qputenv(ComPort::portEnvironmentVariable, pty.slavePath);
        QVERIFY(!ComPort::open());
        // A 256 KiB block of i*7 bytes. Any lost, doubled or reordered byte changes the
        // comparison, and the block is larger than a pty buffers at once.
        QByteArray block(256 * 1024, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 7);
        QByteArray received;
        const QuietDebug quiet;
        // The master is read on its own thread, because the write returns only after the slow
        // reader has taken every byte.
        std::thread reader([&] { received = pty.receive(block.size(), 10000); });
        QCOMPARE(ComPort::write(block), block.size());
        reader.join();
        QCOMPARE(received.size(), block.size());
        QVERIFY(received == block);
    }

    // Nothing reads the master here, so the pty buffer fills up and the write stops making
    // progress.
    void writeGivesUpWhenLineTakesNothing()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        qputenv(ComPort::portEnvironmentVariable, pty.slavePath);
        QVERIFY(!ComPort::open());
        const QByteArray block(4 * 1024 * 1024, 'x');
        const QuietDebug quiet;
        QElapsedTimer t;
        t.start();
        const int written = ComPort::write(block);
        // It gives up after a second without progress; only a hang takes this long.
        QVERIFY2(t.elapsed() < TestWaits::conditionMs, qPrintable(QString::number(t.elapsed())));
        // A partial count shows the write gave up rather than failing at once or finishing.
        QVERIFY(written < block.size());
    }

    void closedMasterReadsAsLost()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        qputenv(ComPort::portEnvironmentVariable, pty.slavePath);
        QVERIFY(!ComPort::open());
        QVERIFY(!ComPort::isLost());
        pty.closeMaster();
        // The hang-up is seen without any read first.
        QVERIFY(ComPort::isLost());
        char buf[9];
        // Reading a lost port returns nothing and leaves it lost.
        QCOMPARE(ComPort::read(buf, 8), 0);
        QVERIFY(ComPort::isLost());
    }

    void reopenOnNewPtyClosesOldHandle()
    {
        PtyPair first;
        QVERIFY(first.isValid());
        qputenv(ComPort::portEnvironmentVariable, first.slavePath);
        QVERIFY(!ComPort::open());
        first.closeMaster();
        QVERIFY(ComPort::isLost());

        PtyPair second;
        QVERIFY(second.isValid());
        qputenv(ComPort::portEnvironmentVariable, second.slavePath);
        QVERIFY(!ComPort::open());
        QVERIFY(!ComPort::isLost());
        // While the port is already open, further opens must not leave extra descriptors: ten
        // calls that each kept one would show as a higher count.
        const int descriptors = openDescriptorCount();
        for (int i = 0; i < 10; ++i)
            QVERIFY(!ComPort::open());
        QCOMPARE(openDescriptorCount(), descriptors);

        // The write must reach the second pty after the repeated opens.
        ComPort::write(QByteArray("TEST\r\n"));
        QCOMPARE(second.receive(6), QByteArray("TEST\r\n"));
    }
};

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TstComPort)
#include "tst_comport.moc"
