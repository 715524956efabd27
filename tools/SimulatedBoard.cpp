/*
 * Runs the Python board simulator as a child process inside a temporary folder and talks to it
 * over a local control socket. The folder also holds the path file, port link and command log.
 * start() clears any earlier run, launches the process, reads the first stdout line as the slave
 * path and opens the control connection. control() sends one request line and turns the OK/ERR
 * reply into a payload or a null string; the other commands are built on it. The log readers poll
 * the log file, and escape()/unescape() convert between raw bytes and their log form.
 */
#include "SimulatedBoard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>

namespace
{

// A Unix socket path must fit sockaddr_un (108 bytes with its terminator).
constexpr int maxSocketPath = 100;

// Lets an application living in the test process run while a test waits.
void pause()
{
    // Events are processed only when an application object exists. The sleep keeps the polling
    // loops from spinning.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(5);
}

} // namespace

SimulatedBoard::SimulatedBoard(const QStringList &options) : extraOptions(options)
{
}

SimulatedBoard::~SimulatedBoard()
{
    // Stopping here means the child process and its folder never outlive the object.
    stop();
}

QString SimulatedBoard::portPath() const
{
    // Empty before start() and after stop(), since both reset dir.
    return dir ? dir->filePath(QStringLiteral("port")) : QString();
}

QString SimulatedBoard::logPath() const
{
    return dir ? dir->filePath(QStringLiteral("commands.log")) : QString();
}

bool SimulatedBoard::isRunning() const
{
    return process && process->state() != QProcess::NotRunning;
}

bool SimulatedBoard::start(int timeoutMs)
{
    // A restart begins from scratch: the earlier socket, process and folder are all discarded
    // first.
    stop();
    dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/simboard-XXXXXX"));
    // Falls back to /tmp when the system temp path makes the ctl path longer than maxSocketPath.
    // The fallback path is not checked again.
    if (dir->isValid() && dir->filePath(QStringLiteral("ctl")).size() > maxSocketPath)
        dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/simboard-XXXXXX"));
    if (!dir->isValid()) {
        error = QStringLiteral("no temporary folder: ") + dir->errorString();
        return false;
    }
    process = std::make_unique<QProcess>();
    // The simulator's stderr goes straight to this process's stderr, while stdout stays readable
    // for the pty path.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral(VN_SIMBOARD_SCRIPT), QStringLiteral("--path-file"),
                          dir->filePath(QStringLiteral("path")), QStringLiteral("--link"), portPath(),
                          QStringLiteral("--control"), dir->filePath(QStringLiteral("ctl")), QStringLiteral("--log"),
                          logPath(),
                          // Ends the simulator should this process die without stopping it.
                          QStringLiteral("--exit-on-stdin-eof")};
    arguments += extraOptions;
    process->start(QStringLiteral(VN_PYTHON3), arguments);
    if (!process->waitForStarted(timeoutMs)) {
        error = QStringLiteral("simulator did not start: ") + process->errorString();
        return false;
    }
    // The deadline starts after waitForStarted(), so the whole start can take up to about twice
    // timeoutMs.
    QDeadlineTimer deadline(timeoutMs);
    // Waits for one complete stdout line, giving up early if the process has already exited.
    while (!process->canReadLine()) {
        if (deadline.hasExpired() || process->state() == QProcess::NotRunning) {
            error = QStringLiteral("simulator gave no pty path");
            return false;
        }
        process->waitForReadyRead(50);
    }
    slave = QString::fromLocal8Bit(process->readLine()).trimmed();
    // The control connection gets whatever is left of the same deadline.
    return ensureConnected(int(deadline.remainingTime()));
}

void SimulatedBoard::stop()
{
    if (socket) {
        // abort() drops the connection at once, without flushing pending writes.
        socket->abort();
        socket.reset();
    }
    if (process) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(2000)) {
                process->kill();
                process->waitForFinished(2000);
            }
        }
        process.reset();
    }
    slave.clear();
    // The folder is removed last, once the process has ended or been killed.
    dir.reset();
}

bool SimulatedBoard::ensureConnected(int timeoutMs)
{
    // A connected socket is reused; otherwise a new socket replaces the old one.
    if (socket && socket->state() == QLocalSocket::ConnectedState)
        return true;
    if (!dir) {
        error = QStringLiteral("simulator not started");
        return false;
    }
    socket = std::make_unique<QLocalSocket>();
    // The socket appears once the simulator is listening; retry until then.
    QDeadlineTimer deadline(qMax(timeoutMs, 0));
    for (;;) {
        socket->connectToServer(dir->filePath(QStringLiteral("ctl")));
        // The 1 ms floor means an expired deadline never passes 0 or -1 here; Qt's waitFor calls
        // treat -1 as "wait forever".
        if (socket->waitForConnected(qMax(int(deadline.remainingTime()), 1)))
            return true;
        socket->abort();
        // Retrying also stops when the simulator has exited, not only on timeout.
        if (deadline.hasExpired() || !isRunning()) {
            error = QStringLiteral("no control connection: ") + socket->errorString();
            return false;
        }
        QThread::msleep(10);
    }
}

QString SimulatedBoard::control(const QString &request, int timeoutMs)
{
    // Connecting and waiting for the reply each get timeoutMs, so one call may take up to twice
    // that.
    if (!ensureConnected(timeoutMs))
        return {};
    socket->write(request.toUtf8() + '\n');
    QDeadlineTimer deadline(timeoutMs);
    while (!socket->canReadLine()) {
        if (deadline.hasExpired() || socket->state() != QLocalSocket::ConnectedState) {
            error = QStringLiteral("no reply to \"") + request + QLatin1Char('"');
            return {};
        }
        // A zero-wait waitForBytesWritten() pushes out the queued request without a running event
        // loop, before the wait for the reply.
        socket->waitForBytesWritten(0);
        socket->waitForReadyRead(qMax(int(deadline.remainingTime()), 1));
    }
    const QString reply = QString::fromUtf8(socket->readLine()).trimmed();
    // A bare OK gives an empty but non-null string, so callers test isNull() for failure. "OK 3 4"
    // gives "3 4". Any other reply, such as an ERR line, becomes errorString() and yields null.
    if (reply == QLatin1String("OK"))
        return QLatin1String("");
    if (reply.startsWith(QLatin1String("OK ")))
        return reply.mid(3);
    error = reply;
    return {};
}

bool SimulatedBoard::unplug()
{
    const bool ok = !control(QStringLiteral("unplug")).isNull();
    // The slave path is cleared only when the simulator accepted the unplug.
    if (ok)
        slave.clear();
    return ok;
}

QString SimulatedBoard::replug()
{
    const QString path = control(QStringLiteral("replug"));
    if (process)
        process->readAllStandardOutput(); // the paths it printed; drained so the pipe never fills
    // On failure the path is null, so slavePath() reads empty.
    slave = path;
    return path;
}

bool SimulatedBoard::set(const QString &setting, const QString &value)
{
    return !control(QStringLiteral("set ") + setting + QLatin1Char(' ') + value).isNull();
}

bool SimulatedBoard::fault(const QString &name, const QString &value)
{
    return !control(QStringLiteral("fault ") + name + QLatin1Char(' ') + value).isNull();
}

bool SimulatedBoard::sendLine(const QString &text)
{
    return !control(QStringLiteral("send ") + text).isNull();
}

bool SimulatedBoard::sendBytes(const QByteArray &bytes)
{
    // The bytes travel as hex text, so any byte value survives the line protocol: 0D 0A goes out
    // as "sendhex 0d0a".
    return !control(QStringLiteral("sendhex ") + QString::fromLatin1(bytes.toHex())).isNull();
}

QVector<qint64> SimulatedBoard::nextSpectrum()
{
    QVector<qint64> samples;
    const QString reply = control(QStringLiteral("spectrum"));
    // A failed request gives an empty vector. A field that is not a number becomes 0.
    const QStringList fields = reply.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    samples.reserve(fields.size());
    for (const QString &field : fields)
        samples.append(field.toLongLong());
    return samples;
}

QStringList SimulatedBoard::commandLog() const
{
    QFile f(logPath());
    if (logPath().isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    // "A\nB\n" splits into "A", "B", "" and the empty tail is dropped. "A\nB" loses the unfinished
    // "B".
    QStringList lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
    // Only whole lines: the simulator may be writing the last one.
    lines.removeLast();
    return lines;
}

bool SimulatedBoard::waitForCommand(const QString &line, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The whole file is reread on every poll, and only an exact whole-line match counts.
        if (commandLog().contains(line))
            return true;
        // The limit here is timeoutMs multiplied by VN_WAIT_SCALE.
        if (clock.elapsed() > qint64(timeoutMs) * VN_WAIT_SCALE)
            return false;
        pause();
    }
}

bool SimulatedBoard::waitForLogSize(int lines, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (commandLog().size() >= lines)
            return true;
        // This limit is timeoutMs as given.
        if (clock.elapsed() > timeoutMs)
            return false;
        pause();
    }
}

QString SimulatedBoard::logLine(const QByteArray &command)
{
    // Only a trailing CR LF pair is dropped. "GADV\r\n" becomes "GADV", but "X\n" becomes "X\x0a".
    return escape(command.endsWith("\r\n") ? command.left(command.size() - 2) : command);
}

QString SimulatedBoard::escape(const QByteArray &bytes)
{
    QString line;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Backslashes are doubled so that unescape() can tell a literal backslash from the start
        // of \x.
        if (b == '\\')
            line += QLatin1String("\\\\");
        else if (b >= 0x20 && b < 0x7F)
            line += QLatin1Char(char(b));
        else
            line += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return line;
}

QByteArray SimulatedBoard::unescape(const QString &line)
{
    const QByteArray text = line.toLatin1();
    QByteArray bytes;
    for (int i = 0; i < text.size(); ++i) {
        // A doubled backslash turns back into one.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            bytes += '\\';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            // The two digits after \x become one byte. i += 3 plus the loop's ++i steps past all
            // four characters: "\x0d" gives 0x0D.
            bytes += char(text.mid(i + 2, 2).toInt(nullptr, 16));
            i += 3;
        } else {
            // Anything else is copied through unchanged.
            bytes += text[i];
        }
    }
    return bytes;
}
