#include "FirmwareUpdater.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>

namespace FirmwareUpdater
{

QString toolProgram()
{
    const QString chosen = qEnvironmentVariable(toolEnvironmentVariable);
    const QString name = chosen.isEmpty() ? QString::fromLatin1(defaultTool) : chosen;
    if (QDir::isAbsolutePath(name))
        return name;
    // Relative or empty entries of PATH would mean the current directory.
    QStringList folders;
    for (const QString &folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    }
    // findExecutable searches the whole PATH when given no folder.
    if (folders.isEmpty())
        return {};
    return QStandardPaths::findExecutable(name, folders);
}

QStringList toolArguments(const QString &firmwareFile)
{
    return {QStringLiteral("-a 0"), QStringLiteral("-s 0x0:leave"), QStringLiteral("-D"), firmwareFile};
}

bool isFirmwareFileName(const QString &name)
{
    return name.endsWith(QLatin1String(".dfu"), Qt::CaseInsensitive);
}

QString ProgressFilter::show(const QString &chunk)
{
    if (chunk.size() <= 1)
        return {};
    ++counted;
    if (counted < firstShownChunk)
        return {};
    return chunk.mid(1);
}

bool succeeded(const RunResult &run)
{
    return run.started && run.exitStatus == QProcess::NormalExit && run.exitCode == 0 && run.elapsedMs > minimumRunMs;
}

RunResult run(const QString &firmwareFile, const std::function<void(const QString &)> &progress)
{
    RunResult result;
    QProcess tool;
    bool failedToStart = false;
    QObject::connect(&tool, &QProcess::errorOccurred, [&failedToStart](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failedToStart = true;
    });
    QElapsedTimer clock;
    clock.start();
    const QString program = toolProgram();
    if (program.isEmpty()) {
        result.elapsedMs = clock.elapsed();
        return result;
    }
    tool.start(program, toolArguments(firmwareFile));

    ProgressFilter filter;
    // The state, not only the wait's answer, ends the loop: a tool that
    // never started is NotRunning at once.
    while (tool.state() != QProcess::NotRunning) {
        tool.waitForFinished(pollMs);
        const QString output = QString::fromLocal8Bit(tool.readAllStandardOutput());
        tool.readAllStandardError(); // dfu-util's warnings; not shown
        const QString shown = filter.show(output);
        if (!shown.isNull() && progress)
            progress(shown);
        QCoreApplication::processEvents();
    }

    result.elapsedMs = clock.elapsed();
    result.started = !failedToStart;
    result.exitStatus = tool.exitStatus();
    result.exitCode = tool.exitCode();
    return result;
}

} // namespace FirmwareUpdater
