#pragma once

#include "ConsoleTail.h"

#include <QProcess>
#include <QString>
#include <QWidget>

// Runs one Python script through the launcher "utils/python/pyLink" beside
// the program and collects what it prints (standard and error output merged).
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
    // Ends this handler's own process only: terminate, kill after a bounded
    // wait; events are processed meanwhile. Then "Script kill requested".
    void stop();
    void configureProcess();

    QString program() const { return process.program(); }
    QStringList arguments() const { return process.arguments(); }

Q_SIGNALS:
    void newOutput(QString newString);
    void scriptStatusChanged(PythonScriptHandler::SCRIPT_STATUS_T newStatus);

private Q_SLOTS:
    void onProcessOutput();

private:
    bool waitUntilEnded(int timeoutMs);

    QString launcherFolder;
    QString launcherName;
    QString path;
    ConsoleTail output;
    QProcess process;
};
