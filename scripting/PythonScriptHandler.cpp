#include "PythonScriptHandler.h"

#include "ScriptPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

PythonScriptHandler::PythonScriptHandler(QWidget *parent)
    : QWidget(parent), launcherFolder(ScriptPaths::launcherFolder()), launcherName(QStringLiteral("pyLink"))
{
    qRegisterMetaType<SCRIPT_STATUS_T>();
    configureProcess();
    connect(&process, &QProcess::readyReadStandardOutput, this, &PythonScriptHandler::onProcessOutput);
    connect(&process, &QProcess::readyReadStandardError, this, &PythonScriptHandler::onProcessOutput);
    connect(&process, &QProcess::readyRead, this, &PythonScriptHandler::onProcessOutput);
    connect(&process, &QProcess::started, this, [this] { emit scriptStatusChanged(SCRIPT_RUNNING); });
    connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, [this] {
        // Output still buffered when the process ended is not lost.
        onProcessOutput();
        emit scriptStatusChanged(SCRIPT_STOPPED);
        emit newOutput(QStringLiteral("Script finished"));
    });
}

PythonScriptHandler::~PythonScriptHandler()
{
    // The script must not outlive its handler; nobody listens any more.
    disconnect(&process, nullptr, this, nullptr);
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
    process.setProgram(launcherFolder + launcherName);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setArguments(ScriptPaths::launcherArguments(path));
}

void PythonScriptHandler::start()
{
    emit newOutput(QStringLiteral("Starting user script : ") + path);
    configureProcess();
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
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!waitUntilEnded(terminateWaitMs)) {
            process.kill();
            waitUntilEnded(killWaitMs);
        }
    }
    emit newOutput(QStringLiteral("Script kill requested"));
}

void PythonScriptHandler::onProcessOutput()
{
    const QString standard = QString::fromUtf8(process.readAllStandardOutput());
    const QString error = QString::fromUtf8(process.readAllStandardError());
    if (standard.isEmpty())
        return;
    const QString text = standard + error;
    output.append(text);
    emit newOutput(text);
}
