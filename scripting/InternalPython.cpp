/*
 * Builds and runs the internal math engine. The constructor wires the script handler's status and
 * print signals and the intercom's processed-spectrum signal, copies the link module into the math
 * folder and schedules a reload. Reload stops any running engine, writes internalMath.py from the
 * pipelines, refreshes the pipeline names and starts the script. Captures then go out once per
 * pipeline as opcode 17, and answers come back as opcode 18 through onProcessedSpectrum. Text the
 * script prints is buffered and shown only when the engine stops.
 */
#include "InternalPython.h"

#include "DocMessageBox.h"
#include "LegacyIntercom.h"
#include "MathGen.h"
#include "OpenMessage.h"
#include "ReadableFile.h"
#include "ScriptPaths.h"

#include "ScriptingLogging.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

InternalPython::InternalPython() : scriptHandler(new PythonScriptHandler(this))
{
    connect(scriptHandler, &PythonScriptHandler::scriptStatusChanged, this, &InternalPython::onScriptStatusChanged);
    connect(scriptHandler, &PythonScriptHandler::scriptPrinted, this, &InternalPython::onNewScriptOutput);
    connect(scriptHandler, &PythonScriptHandler::newOutput, this,
            [](const QString &text) { qCDebug(lcScripting).noquote() << "[InternalPython] " + text; });

    connect(LegacyIntercom::instance(), &LegacyIntercom::newPipeMathSpectrumOut, this,
            &InternalPython::onProcessedSpectrum);

    const QString mathFolder = ScriptPaths::mathFolder();
    const QString linkTemplate = ScriptPaths::templateFolder() + QStringLiteral("internallink.py");
    const ReadableFile::Contents link = ReadableFile::readAll(linkTemplate, maxMathGenBytes);
    if (link.refusal.isOdd())
        qWarning().noquote() << "[InternalPython]" << linkTemplate << "not read:" << link.refusal.why;
    // The copy is made only when the template was read. QSaveFile replaces the file only on
    // commit, so a failed open, short write or failed commit leaves any earlier internallink.py in
    // place and is only logged.
    if (!link.refusal) {
        const QByteArray &text = link.bytes;
        QSaveFile copy(mathFolder + QStringLiteral("/internallink.py"));
        if (!copy.open(QIODevice::WriteOnly) || copy.write(text) != text.size() || !copy.commit())
            qWarning().noquote() << "[InternalPython] cannot copy the link module to" << mathFolder;
    }
    scriptPath = mathFolder + QStringLiteral("/internalMath.py");

    // Deferred by 100 ms, so the first stop, generate and start runs from the event loop rather
    // than inside the constructor.
    QTimer::singleShot(100, this, &InternalPython::reload);
}

InternalPython::~InternalPython()
{
    // The engine ends with the application; its last output is not shown.
    disconnect(scriptHandler, nullptr, this, nullptr);
}

std::function<void(const QString &)> &InternalPython::engineOutputPresenter()
{
    // A function-local static returned by reference, so a caller can swap the presenter before the
    // engine ends and every later stop uses the new one.
    static std::function<void(const QString &)> presenter = [](const QString &text) {
        // Not waited for: this runs in the engine's read handler.
        auto *box = new DocMessageBox(text);
        box->setMinimumWidth(500);
        OpenMessage::show(box);
    };
    return presenter;
}

bool InternalPython::generateScript()
{
    const std::optional<QByteArray> program = MathProgram::generate(readMathGen(), ScriptPaths::templateFolder());
    if (!program)
        return false;
    QSaveFile file(scriptPath);
    // Any of a failed open, a short write or a failed commit counts as failure. QSaveFile then
    // leaves the previous program untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(*program) != program->size() || !file.commit()) {
        qWarning().noquote() << "[InternalPython] cannot write" << scriptPath << ":" << file.errorString();
        return false;
    }
    return true;
}

void InternalPython::reload()
{
    // The stop waits for the process to end, so its status arrives meanwhile.
    stopRequested = true;
    scriptHandler->stop();
    // Cleared only after stop returns, so the stopped status emitted while waiting has already
    // seen the flag and is logged as a reload.
    stopRequested = false;
    // Its result is not checked. If writing fails, start runs whatever internalMath.py is already
    // on disk, if any.
    generateScript();
    // Refreshed on each reload. onNewCapture sends each capture to exactly these names.
    pipelineNames = ::pipelineNames();
    start();
}

void InternalPython::start()
{
    // Nothing starts while the program file is missing, for instance when generation has never
    // produced one.
    if (!QFileInfo(scriptPath).isFile())
        return;
    scriptHandler->setScript(scriptPath);
    // Output of an earlier run is dropped, so the text shown at the next stop belongs to this run
    // only.
    outputBuffer.clear();
    scriptHandler->start();
}

void InternalPython::onNewCapture(BaseSpectrum spectrum)
{
    // One opcode-17 packet per pipeline name. With an empty list the capture is not sent at all.
    for (const QString &name : qAsConst(pipelineNames))
        LegacyIntercom::instance()->sendPipeMathSpectrum(name, spectrum.x, spectrum.y);
}

void InternalPython::processSpectrum(QString pipelineName, BaseSpectrum spectrum)
{
    LegacyIntercom::instance()->sendPipeMathSpectrum(pipelineName, spectrum.x, spectrum.y);
}

void InternalPython::onProcessedSpectrum(QString name, BaseSpectrum spectrum)
{
    emit newProcessedSpectrum(name, spectrum);
}

void InternalPython::onScriptStatusChanged(PythonScriptHandler::SCRIPT_STATUS_T status)
{
    // Only the stopped state is acted on: that is when buffered output is shown and the stop is
    // reported.
    if (status != PythonScriptHandler::SCRIPT_STOPPED)
        return;
    if (!outputBuffer.isEmpty()) {
        // Emptied first: more output may arrive while it is shown.
        const QString text = outputBuffer;
        outputBuffer.clear();
        engineOutputPresenter()(text);
    }
    // stopRequested tells a stop caused by reload apart from the engine ending on its own. Only
    // the second is reported as unexpected.
    if (stopRequested)
        qCDebug(lcScripting).noquote() << "[InternalPython] stopped for a reload";
    else
        qDebug().noquote() << tr("Internal Math Engine stopped unexpectedly");
}

void InternalPython::onNewScriptOutput(QString newText)
{
    // Kept until the engine ends, then shown (an error trace, for instance).
    outputBuffer += newText;
}
