#pragma once

#include "IModule.h"
#include "PythonScriptHandler.h"
#include "Theme.h"

#include <QWidget>

#include <memory>

class Ui_ModPython;

// The "Python" tab: the user picks a script, starts and stops it and reads
// what it prints. The script drives the application over the local link.
class ModPython : public QWidget, public IModuleGui
{
    Q_OBJECT

public:
    explicit ModPython(QWidget *parent = nullptr);
    ~ModPython() override;

    // The handler that runs the user's script.
    PythonScriptHandler &handler() { return *scriptHandler; }

public Q_SLOTS:
    void onNewTheme(THEME_T newTheme);

Q_SIGNALS:
    void pythonStateChanged(bool isRunning);
    void clearSource(); // before a user script starts

private Q_SLOTS:
    void onNewScriptOutput(QString newText);
    void onScriptStatusChanged(PythonScriptHandler::SCRIPT_STATUS_T newStatus);
    void onScriptStartStopRequested();
    void onOutputClearRequest();
    void onScriptNameChanged(QString path);
    void openScriptBrowsingDialog();

private:
    static constexpr int consoleCutBatch = 1000; // lines beyond the tail's size before a cut
    // Characters cut below the tail's size, room for the next reads.
    static constexpr int consoleCutCharacters = 100000;

    void keepConsoleTail();
    void keepOpenLineTail();
    void showStartStop(bool running);

    std::unique_ptr<Ui_ModPython> ui;
    std::unique_ptr<PythonScriptHandler> scriptHandler; // without parent
    qint64 consoleLeftOut = 0; // lines cut from the top of the console
    bool followOutput = true; // the console shows its end and keeps it shown
    bool lineEndHeld = false;  // the last text ended a line: the next starts a new one
    qint64 openLineCut = 0;    // characters cut from the start of the last line
};
