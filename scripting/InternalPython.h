#pragma once

#include "BaseSpectrum.h"
#include "PythonScriptHandler.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// The internal math engine: generates "internalMath.py" from the user's
// pipelines and the templates beside the program, runs it as a background
// script, sends every capture to each pipeline (opcode 17 to party 8) and
// hands each processed spectrum that comes back (opcode 18) on. Never shown;
// created without a parent, first of the main window's parts.
class InternalPython : public QWidget
{
    Q_OBJECT

public:
    InternalPython();
    ~InternalPython() override;

    // Writes "internalMath.py"; false when nothing was written (no main
    // template, or the file cannot be written).
    bool generateScript();

    QStringList pipelines() const { return pipelineNames; }
    PythonScriptHandler &handler() { return *scriptHandler; }

    // Shows the engine's output when it ends; a modal box by default, tests
    // put their own.
    static std::function<void(const QString &)> &engineOutputPresenter();

public Q_SLOTS:
    // Every pipeline gets the capture.
    void onNewCapture(BaseSpectrum spectrum);
    void processSpectrum(QString pipelineName, BaseSpectrum spectrum);
    // Stops the engine, regenerates the program and starts it again.
    void reload();

Q_SIGNALS:
    void newProcessedSpectrum(QString name, BaseSpectrum spectrum);

private Q_SLOTS:
    void onProcessedSpectrum(QString name, BaseSpectrum spectrum);
    void onScriptStatusChanged(PythonScriptHandler::SCRIPT_STATUS_T status);
    void onNewScriptOutput(QString newText);
    void start();

private:
    QString scriptPath;
    QStringList pipelineNames;
    PythonScriptHandler *scriptHandler; // child
    QString outputBuffer;
    bool stopRequested = false; // the engine is being stopped on purpose (a reload)
};
