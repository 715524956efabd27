#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QLocalSocket;
class QTemporaryDir;

// The simulated board (tools/simboard.py) run as its own process on a
// pseudo-terminal, for tests. The process, its pty, control socket and
// command log live in a private temporary folder; everything stops and is
// removed with the object.
//
//     SimulatedBoard board({"--firmware", "50"});
//     QVERIFY2(board.start(), qPrintable(board.errorString()));
//     qputenv("VELTRANOVA_PORT", board.portPath().toLocal8Bit());
//     ... drive the application ...
//     QVERIFY(board.waitForCommand("GADV"));
//     board.unplug();  board.replug();
class SimulatedBoard
{
public:
    // options: extra command-line options of the simulator ("--profile",
    // "old-firmware", "--point-count", "1024", ...).
    explicit SimulatedBoard(const QStringList &options = {});
    ~SimulatedBoard();
    SimulatedBoard(const SimulatedBoard &) = delete;
    SimulatedBoard &operator=(const SimulatedBoard &) = delete;

    // Starts the process and waits for the first slave path. False on
    // failure, with errorString() set.
    bool start(int timeoutMs = 20000);
    // SIGTERM, then SIGKILL when it does not end within two seconds.
    void stop();
    bool isRunning() const;
    // The simulator's process, 0 when it is not running.
    qint64 processId() const { return process ? process->processId() : 0; }

    // Current slave device ("/dev/pts/7"); empty while unplugged.
    QString slavePath() const { return slave; }
    // Symlink to the current slave, absent while unplugged: the stable name
    // to give VELTRANOVA_PORT, like a by-id link of a real board.
    QString portPath() const;
    QString logPath() const;

    // Sends one control line and returns the payload of its "OK" reply
    // (empty, not null, when there is none); a null string on "ERR" or
    // time-out, with errorString() set.
    QString control(const QString &request, int timeoutMs = 10000);
    bool unplug();
    // Power-cycles the board onto a new pty; returns its path, empty on failure.
    QString replug();
    bool set(const QString &setting, const QString &value);
    bool fault(const QString &name, const QString &value);
    // Sends a text line (CR LF appended) or raw bytes to the application.
    bool sendLine(const QString &text);
    bool sendBytes(const QByteArray &bytes);
    // Samples the next capture will carry, as the board encodes them.
    QVector<qint64> nextSpectrum();

    // Every command received so far, one log line each (see logLine).
    QStringList commandLog() const;
    // Waits, processing events, until the log holds the exact line (or the
    // number of lines); true when it arrived in time.
    bool waitForCommand(const QString &line, int timeoutMs = 20000) const;
    bool waitForLogSize(int lines, int timeoutMs = 20000) const;

    // The log form of a command as sent on the wire: the terminating CR LF
    // dropped, then escaped.
    static QString logLine(const QByteArray &command);
    // The log form of bytes logged whole (module memory packets, flash-table
    // data): printable ASCII kept, a backslash doubled, other bytes \xHH.
    static QString escape(const QByteArray &bytes);
    // The bytes of a log line (the terminating CR LF is not restored).
    static QByteArray unescape(const QString &line);

    QString errorString() const { return error; }

private:
    bool ensureConnected(int timeoutMs);

    QStringList extraOptions;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QProcess> process;
    std::unique_ptr<QLocalSocket> socket;
    QString slave;
    QString error;
};
