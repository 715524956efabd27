/*
 * Checks a firmware file and drives the external DFU tool over it. checkFirmwareFile tests the
 * name, reads the file under a size cap and checks its DFU suffix and CRC. run finds the program
 * through toolProgram, starts it with toolArguments and polls it until it ends or is killed. Along
 * the way it passes filtered output to the progress callback and records how the tool ended in a
 * RunResult, which succeeded and failureReason then judge.
 */
#include "FirmwareUpdater.h"

#include "ReadableFile.h"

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
    // Splitting on CR as well as LF makes each redraw of a progress bar its own line. Blank lines
    // are passed over, back to the last line with text.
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
    // Example: a PATH of "/usr/bin::bin" keeps only /usr/bin; the empty entry and the relative
    // "bin" are dropped.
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
    // The suffix is the last 16 bytes: in a 100-byte file it starts at byte 84, and the CRC below
    // covers the first 96 bytes, suffix bytes 0 to 11 included.
    const char *suffix = bytes.constData() + bytes.size() - suffixSize;
    if (suffix[8] != 'U' || suffix[9] != 'F' || suffix[10] != 'D')
        return DfuCheck::NoSignature;
    const int suffixLength = quint8(suffix[11]);
    if (suffixLength < suffixSize || suffixLength > bytes.size())
        return DfuCheck::BadSuffixLength;
    // The bytes are assembled low byte first, so 01 02 03 04 give 0x04030201.
    const quint32 stored = quint32(quint8(suffix[12])) | quint32(quint8(suffix[13])) << 8 |
                           quint32(quint8(suffix[14])) << 16 | quint32(quint8(suffix[15])) << 24;
    if (dfuCrc(bytes.left(bytes.size() - 4)) != stored)
        return DfuCheck::CrcMismatch;
    return DfuCheck::Valid;
}

DfuFileCheck checkDfuFile(const QString &path)
{
    const ReadableFile::Contents read = ReadableFile::readAll(path, maxDfuFileBytes);
    // The refusal's text is passed on only when isOdd holds; otherwise the caller has only the
    // general Unreadable message.
    if (read.refusal)
        return {DfuCheck::Unreadable, read.refusal.isOdd() ? read.refusal.why : QString()};
    return {checkDfuImage(read.bytes), QString()};
}

namespace
{

const char *dfuCheckSource(DfuCheck check)
{
    switch (check) {
    case DfuCheck::Valid:
        // QT_TRANSLATE_NOOP only marks the English text for translation in the MainWindow context
        // and returns it unchanged. One table therefore serves both the log text and the
        // translated text.
        return QT_TRANSLATE_NOOP("MainWindow", "valid DFU file");
    case DfuCheck::WrongName:
        return QT_TRANSLATE_NOOP("MainWindow", "the file name does not end in .dfu");
    case DfuCheck::Unreadable:
        return QT_TRANSLATE_NOOP("MainWindow", "the file cannot be read");
    case DfuCheck::TooShort:
        return QT_TRANSLATE_NOOP("MainWindow", "shorter than a DFU suffix");
    case DfuCheck::NoSignature:
        return QT_TRANSLATE_NOOP("MainWindow", "no DFU suffix signature");
    case DfuCheck::BadSuffixLength:
        return QT_TRANSLATE_NOOP("MainWindow", "invalid DFU suffix length");
    case DfuCheck::CrcMismatch:
        return QT_TRANSLATE_NOOP("MainWindow", "DFU file CRC does not match");
    }
    return "";
}

} // namespace

DfuFileCheck checkFirmwareFile(const QString &path)
{
    return isFirmwareFileName(path) ? checkDfuFile(path) : DfuFileCheck{DfuCheck::WrongName, QString()};
}

QString dfuCheckText(DfuCheck check)
{
    return QString::fromLatin1(dfuCheckSource(check));
}

QString translatedDfuCheckText(DfuCheck check)
{
    return QCoreApplication::translate("MainWindow", dfuCheckSource(check));
}

QString ProgressFilter::show(const QString &chunk)
{
    // A chunk of zero or one character is neither counted nor shown. Example: the first five
    // longer chunks count 1 to 5 and are held back; a sixth chunk "\rDownload 10%" yields
    // "Download 10%".
    if (chunk.size() <= 1)
        return {};
    ++counted;
    if (counted < firstShownChunk)
        return {};
    return chunk.mid(1);
}

bool succeeded(const RunResult &run)
{
    return run.started && !run.timedOut && run.exitStatus == QProcess::NormalExit && run.exitCode == 0;
}

QString failureReason(const RunResult &run)
{
    if (succeeded(run))
        return QString();
    QString reason;
    // The first failing condition names the reason, in the order succeeded tests them. A timeout
    // of 600000 ms reads as 600 s.
    if (!run.started)
        reason = QCoreApplication::translate("MainWindow", "The DFU tool could not be started.");
    else if (run.timedOut)
        reason = QCoreApplication::translate("MainWindow", "The DFU tool did not end within %L1 s and was stopped.")
                     .arg(run.timeoutMs / 1000.0);
    else if (run.exitStatus == QProcess::CrashExit)
        reason = QCoreApplication::translate("MainWindow", "The DFU tool crashed or was killed.");
    else
        reason = QCoreApplication::translate("MainWindow", "The DFU tool ended with exit code %1.").arg(run.exitCode);
    return run.lastErrorLine.isEmpty() ? reason : reason + QLatin1Char('\n') + run.lastErrorLine;
}

RunResult run(const QString &firmwareFile, const std::function<void(const QString &)> &progress, int timeoutMs)
{
    RunResult result;
    result.timeoutMs = timeoutMs;
    QProcess tool;
    bool failedToStart = false;
    // The flag is set when the process reports FailedToStart during start or a later wait. The
    // tool object, and with it the connection, lives only within this call.
    QObject::connect(&tool, &QProcess::errorOccurred, [&failedToStart](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failedToStart = true;
    });
    QElapsedTimer clock;
    clock.start();
    const QString program = toolProgram();
    // When no program is found, the run ends with started false, and the error line names the
    // variable's value or the default name.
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
        // Past the deadline the tool is killed and timedOut is set. The loop still waits until the
        // state is NotRunning, so the exit status read below is that of the killed tool.
        if (clock.elapsed() >= timeoutMs) {
            result.timedOut = true;
            tool.kill();
        }
        tool.waitForFinished(pollMs);
        const QString output = QString::fromLocal8Bit(tool.readAllStandardOutput());
        // dfu-util's warnings and errors: the last line tells a failure.
        errors += QString::fromLocal8Bit(tool.readAllStandardError());
        const QString shown = filter.show(output);
        // A null text, not an empty one, marks a chunk to hold back; the callback itself may also
        // be empty.
        if (!shown.isNull() && progress)
            progress(shown);
        QCoreApplication::processEvents();
    }

    result.elapsedMs = clock.elapsed();
    result.started = !failedToStart;
    result.lastErrorLine = lastLine(errors);
    // A tool that failed to start and wrote no error output is explained by Qt's own error text.
    if (failedToStart && result.lastErrorLine.isEmpty())
        result.lastErrorLine = tool.errorString();
    result.exitStatus = tool.exitStatus();
    result.exitCode = tool.exitCode();
    return result;
}

} // namespace FirmwareUpdater
