#include "FirmwareUpdater.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace FirmwareUpdater
{

namespace
{

QString lastLine(const QString &text)
{
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\\r\\n]")), Qt::SkipEmptyParts);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!line->trimmed().isEmpty())
            return line->trimmed();
    }
    return QString();
}

} // namespace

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

quint32 dfuCrc(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

DfuCheck checkDfuImage(const QByteArray &bytes)
{
    constexpr int suffixSize = 16;
    if (bytes.size() < suffixSize)
        return DfuCheck::TooShort;
    const char *suffix = bytes.constData() + bytes.size() - suffixSize;
    if (suffix[8] != 'U' || suffix[9] != 'F' || suffix[10] != 'D')
        return DfuCheck::NoSignature;
    const int suffixLength = quint8(suffix[11]);
    if (suffixLength < suffixSize || suffixLength > bytes.size())
        return DfuCheck::BadSuffixLength;
    const quint32 stored = quint32(quint8(suffix[12])) | quint32(quint8(suffix[13])) << 8 |
                           quint32(quint8(suffix[14])) << 16 | quint32(quint8(suffix[15])) << 24;
    if (dfuCrc(bytes.left(bytes.size() - 4)) != stored)
        return DfuCheck::CrcMismatch;
    return DfuCheck::Valid;
}

DfuCheck checkDfuFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DfuCheck::Unreadable;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return DfuCheck::Unreadable;
    return checkDfuImage(bytes);
}

QString dfuCheckText(DfuCheck check)
{
    switch (check) {
    case DfuCheck::Valid:
        return QStringLiteral("valid DFU file");
    case DfuCheck::Unreadable:
        return QStringLiteral("the file cannot be read");
    case DfuCheck::TooShort:
        return QStringLiteral("shorter than a DFU suffix");
    case DfuCheck::NoSignature:
        return QStringLiteral("no DFU suffix signature");
    case DfuCheck::BadSuffixLength:
        return QStringLiteral("invalid DFU suffix length");
    case DfuCheck::CrcMismatch:
        return QStringLiteral("DFU file CRC does not match");
    }
    return QString();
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
        result.lastErrorLine = QCoreApplication::translate("MainWindow", "The DFU tool %1 was not found")
                                   .arg(qEnvironmentVariable(toolEnvironmentVariable, QString::fromLatin1(defaultTool)));
        return result;
    }
    tool.start(program, toolArguments(firmwareFile));

    ProgressFilter filter;
    QString errors;
    // The state, not only the wait's answer, ends the loop: a tool that
    // never started is NotRunning at once.
    while (tool.state() != QProcess::NotRunning) {
        tool.waitForFinished(pollMs);
        const QString output = QString::fromLocal8Bit(tool.readAllStandardOutput());
        // dfu-util's warnings and errors: the last line tells a failure.
        errors += QString::fromLocal8Bit(tool.readAllStandardError());
        const QString shown = filter.show(output);
        if (!shown.isNull() && progress)
            progress(shown);
        QCoreApplication::processEvents();
    }

    result.elapsedMs = clock.elapsed();
    result.started = !failedToStart;
    result.lastErrorLine = lastLine(errors);
    if (failedToStart && result.lastErrorLine.isEmpty())
        result.lastErrorLine = tool.errorString();
    result.exitStatus = tool.exitStatus();
    result.exitCode = tool.exitCode();
    return result;
}

} // namespace FirmwareUpdater
