/*
 * Runs one script through the launcher as a QProcess with standard and error output merged,
 * decodes the bytes through a ScriptOutputDecoder and emits them, and puts its own notes in as
 * separate lines. The current path reaches the process's arguments through configureProcess, which
 * start calls again so a run always uses the latest path. stop terminates and then kills while it
 * keeps processing events, so packets of the dying script are still handled; the destructor does
 * the same without the event loop. onProcessFinished drains what is left before it emits the
 * stopped status and the end note, so the note follows the script's last text.
 */
#include "PythonScriptHandler.h"

#include "ScriptPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

PythonScriptHandler::PythonScriptHandler(QWidget *parent)
    : QWidget(parent), launcherFolder(ScriptPaths::launcherFolder()), launcherName(QStringLiteral("pyLink"))
{
    // Registered so that the status enum can be carried by queued signal connections.
    qRegisterMetaType<SCRIPT_STATUS_T>();
    // The path is still empty here, but program() and arguments() already report the launcher.
    configureProcess();
    // The output signals all reach one slot; each call reads everything available, so a later call
    // for the same data finds nothing and emits nothing.
    connect(&process, &QProcess::readyReadStandardOutput, this, &PythonScriptHandler::onProcessOutput);
    connect(&process, &QProcess::readyReadStandardError, this, &PythonScriptHandler::onProcessOutput);
    connect(&process, &QProcess::readyRead, this, &PythonScriptHandler::onProcessOutput);
    connect(&process, &QProcess::started, this, [this] { emit scriptStatusChanged(SCRIPT_RUNNING); });
    connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &PythonScriptHandler::onProcessFinished);
}

PythonScriptHandler::~PythonScriptHandler()
{
    // The script must not outlive its handler; nobody listens any more.
    disconnect(&process, nullptr, this, nullptr);
    // The handler is going away, so it waits without processing events; at worst terminateWaitMs
    // plus killWaitMs, 6 s.
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(terminateWaitMs)) {
            process.kill();
            process.waitForFinished(killWaitMs);
        }
    }
}

void PythonScriptHandler::setScript(QString newPath)
{
    path = newPath;
    // A running process keeps its arguments; the new path takes effect at the next start.
    configureProcess();
}

QString PythonScriptHandler::scriptPath() const
{
    return path;
}

bool PythonScriptHandler::isRunning() const
{
    return process.state() == QProcess::Running;
}

void PythonScriptHandler::clearOutput()
{
    output.clear();
}

void PythonScriptHandler::configureProcess()
{
    // launcherFolder ends with "/", so a plain concatenation gives the launcher's path.
    process.setProgram(launcherFolder + launcherName);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setArguments(ScriptPaths::launcherArguments(path));
}

void PythonScriptHandler::start()
{
    showNote(tr("Starting user script : ") + path);
    // Cleared so that a later natural end of this run is not reported as a requested stop.
    stopRequested = false;
    configureProcess();
    // The note is shown even when the process already runs and nothing is started.
    if (process.state() == QProcess::NotRunning)
        process.start(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

bool PythonScriptHandler::waitUntilEnded(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            return false;
        // Reports the end (finished) as soon as it comes; other events, such
        // as packets of the dying script, go on meanwhile.
        process.waitForFinished(10);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void PythonScriptHandler::stop()
{
    showNote(tr("Script kill requested"));
    if (process.state() != QProcess::NotRunning) {
        // Set before terminate, so endNote reports a stop even if the process ends at once.
        stopRequested = true;
        process.terminate();
        // Worst case 3 s after terminate plus 3 s after kill.
        if (!waitUntilEnded(terminateWaitMs)) {
            process.kill();
            waitUntilEnded(killWaitMs);
        }
    }
}

void PythonScriptHandler::onProcessOutput()
{
    const QByteArray bytes = process.readAllStandardOutput() + process.readAllStandardError();
    if (!bytes.isEmpty())
        showPrinted(decoder.decode(bytes));
}

void PythonScriptHandler::onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // Output still buffered when the process ended is not lost.
    onProcessOutput();
    // Flushes a held CR or a cut UTF-8 sequence and resets the decoder for the next run.
    showPrinted(decoder.finish());
    emit scriptStatusChanged(SCRIPT_STOPPED);
    showNote(endNote(exitCode, exitStatus));
}

QString PythonScriptHandler::endNote(int exitCode, QProcess::ExitStatus exitStatus) const
{
    // Checked first: a process ended by terminate can come back as a crash exit, which would
    // otherwise read "Script crashed".
    if (stopRequested)
        return tr("Script stopped");
    if (exitStatus == QProcess::CrashExit)
        return tr("Script crashed");
    if (exitCode != 0)
        return tr("Script finished with exit code %1").arg(exitCode);
    return tr("Script finished");
}

void PythonScriptHandler::showPrinted(const QString &text)
{
    if (text.isEmpty())
        return;
    output.append(text);
    // Remembered so that showNote knows whether to break the script's unfinished line first.
    consoleAtLineStart = text.endsWith(QLatin1Char('\n'));
    emit scriptPrinted(text);
    // scriptPrinted carries the script's text only; newOutput carries the notes too.
    emit newOutput(text);
}

void PythonScriptHandler::showNote(const QString &line)
{
    // A note is a line of its own, even after a script's unfinished line.
    emit newOutput((consoleAtLineStart ? QString() : QStringLiteral("\n")) + line + QLatin1Char('\n'));
    consoleAtLineStart = true;
}
