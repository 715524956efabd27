#pragma once

#include "ConsoleTail.h"
#include "ScriptOutputDecoder.h"

#include <QProcess>
#include <QString>
#include <QWidget>

// Runs one Python script through the launcher "utils/python/pyLink" beside
// the program and collects what it prints (standard and error output merged).
// newOutput carries the console's text as it comes: what the script wrote,
// continued from read to read, and the handler's own notes as whole lines
// (its start, the stop asked for, its end with the exit status).
// Never shown.
class PythonScriptHandler : public QWidget
{
    Q_OBJECT

public:
    enum SCRIPT_STATUS_T : int {
        SCRIPT_STOPPED = 0, // the process has finished
        SCRIPT_RUNNING = 1, // the process has started
    };
    Q_ENUM(SCRIPT_STATUS_T)

    // Bounded waits of stop(): after terminate, then after kill.
    static constexpr int terminateWaitMs = 3000;
    static constexpr int killWaitMs = 3000;

    explicit PythonScriptHandler(QWidget *parent = nullptr);
    ~PythonScriptHandler() override;

    void setScript(QString path);
    QString scriptPath() const;
    bool isRunning() const;
    void clearOutput();
    // What the script printed: its last lines, after a note on those left out.
    QString outputLog() const { return output.text(); }

    // "Starting user script : <path>", then starts the launcher unless it runs.
    void start();
    // "Script kill requested", then ends this handler's own process only:
    // terminate, kill after a bounded wait; events are processed meanwhile.
    void stop();
    void configureProcess();

    QString program() const { return process.program(); }
    QStringList arguments() const { return process.arguments(); }

Q_SIGNALS:
    void newOutput(QString newString);
    // Only what the script itself wrote, decoded as the console shows it.
    void scriptPrinted(QString text);
    void scriptStatusChanged(PythonScriptHandler::SCRIPT_STATUS_T newStatus);

private Q_SLOTS:
    void onProcessOutput();

private:
    bool waitUntilEnded(int timeoutMs);
    void onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void showPrinted(const QString &text);
    void showNote(const QString &line);
    QString endNote(int exitCode, QProcess::ExitStatus exitStatus) const;

    QString launcherFolder;
    QString launcherName;
    QString path;
    ConsoleTail output;
    ScriptOutputDecoder decoder;
    bool consoleAtLineStart = true;
    bool stopRequested = false; // the end comes from stop()
    QProcess process;
};
