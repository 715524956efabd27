#include "ModPython.h"

#include "LanguageFollower.h"
#include "ui_ModPython.h"

#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

ModPython::ModPython(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui_ModPython>()), scriptHandler(std::make_unique<PythonScriptHandler>())
{
    IModuleGui::parent = parent;
    page = this;
    ui->setupUi(this);
    // The button's text follows the script's state, in the language of the moment.
    followLanguage(this, [this] {
        ui->retranslateUi(this);
        showStartStop(scriptHandler->isRunning());
    });

    connect(scriptHandler.get(), &PythonScriptHandler::newOutput, this, &ModPython::onNewScriptOutput);
    connect(scriptHandler.get(), &PythonScriptHandler::scriptStatusChanged, this, &ModPython::onScriptStatusChanged);
    connect(ui->PB_CLEAR, &QPushButton::pressed, this, &ModPython::onOutputClearRequest);
    connect(ui->PB_START_STOP, &QPushButton::pressed, this, &ModPython::onScriptStartStopRequested);
    connect(ui->PB_SCRIPTNAME, &QPushButton::pressed, this, &ModPython::openScriptBrowsingDialog);
    // The console follows its end as lines come, unless the user scrolled
    // away from it; back at the end, it follows again.
    QScrollBar *bar = ui->TB_OUTPUT->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { followOutput = value == bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (followOutput)
            bar->setValue(maximum);
    });
    connect(ui->LE_SCRIPTNAME, &QLineEdit::textChanged, this, &ModPython::onScriptNameChanged);
}

ModPython::~ModPython()
{
    // The handler's last signals (the script's end) must not reach the form.
    disconnect(scriptHandler.get(), nullptr, this, nullptr);
}

void ModPython::onNewTheme(THEME_T newTheme)
{
    if (newTheme == THEME_DARK)
        ui->PB_CLEAR->setIcon(QIcon(QStringLiteral("://img/img/icon_clear_dark.png")));
    else if (newTheme == THEME_LIGHT)
        ui->PB_CLEAR->setIcon(QIcon(QStringLiteral("://img/img/icon_clear_light.png")));
}

void ModPython::onNewScriptOutput(QString newText)
{
    // The text comes as it was written: a read may end inside a line and the
    // next one goes on with it. A final line end is held back until more
    // comes, so that the console does not end with an empty line.
    if (newText.isEmpty())
        return;
    const int lineEndLength = newText.endsWith(QLatin1String("\r\n")) ? 2 : newText.endsWith(QLatin1Char('\n')) ? 1 : 0;
    newText.chop(lineEndLength);
    // Plain text: what a script prints is never read as markup.
    QTextCursor cursor(ui->TB_OUTPUT->document());
    cursor.movePosition(QTextCursor::End);
    if (lineEndHeld) {
        cursor.insertBlock();
        openLineCut = 0;
    }
    if (newText.contains(QLatin1Char('\n')))
        openLineCut = 0; // the last line starts within this text
    cursor.insertText(newText);
    lineEndHeld = lineEndLength > 0;
    keepOpenLineTail();
    keepConsoleTail();
}

// A line longer than the console holds (a script that writes without line
// ends) keeps its end, after a note on the characters cut from its start.
void ModPython::keepOpenLineTail()
{
    const QTextBlock last = ui->TB_OUTPUT->document()->lastBlock();
    const int noteLength = openLineCut > 0 ? ConsoleTail::cutNote(openLineCut).size() : 0;
    const int written = last.length() - 1 - noteLength;
    if (written <= ConsoleTail::defaultCharacters)
        return;
    const int cut = written - (ConsoleTail::defaultCharacters - consoleCutCharacters);
    openLineCut += cut;
    QTextCursor cursor(last);
    cursor.setPosition(last.position() + noteLength + cut, QTextCursor::KeepAnchor);
    cursor.insertText(ConsoleTail::cutNote(openLineCut));
}

// Keeps the last lines and characters, after a first line that counts the
// lines left out. Cut in batches: every cut at the top lays the whole
// document out again.
void ModPython::keepConsoleTail()
{
    QTextDocument *document = ui->TB_OUTPUT->document();
    const int noteLines = consoleLeftOut > 0 ? 1 : 0;
    const int excessLines = document->blockCount() - noteLines - ConsoleTail::defaultLines;
    const QTextBlock firstShown = document->findBlockByNumber(noteLines);
    // Paragraph separators count, the document's final one aside.
    int shownCharacters = document->characterCount() - 1 - firstShown.position();
    if (excessLines < consoleCutBatch && shownCharacters <= ConsoleTail::defaultCharacters)
        return;

    QTextBlock firstKept = document->findBlockByNumber(noteLines + std::max(excessLines, 0));
    shownCharacters -= firstKept.position() - firstShown.position();
    const int keptCharacters = ConsoleTail::defaultCharacters - consoleCutCharacters;
    while (shownCharacters > keptCharacters && firstKept != document->lastBlock()) {
        shownCharacters -= firstKept.length();
        firstKept = firstKept.next();
    }
    const int cutLines = firstKept.blockNumber() - firstShown.blockNumber();
    if (cutLines == 0)
        return;
    QTextCursor cut(firstShown);
    cut.setPosition(firstKept.position(), QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    consoleLeftOut += cutLines;

    QTextCursor note(document->firstBlock());
    if (noteLines > 0)
        note.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    note.insertText(ConsoleTail::leftOutNote(consoleLeftOut));
    if (noteLines == 0)
        note.insertBlock();
}

void ModPython::onScriptStatusChanged(PythonScriptHandler::SCRIPT_STATUS_T newStatus)
{
    if (newStatus != PythonScriptHandler::SCRIPT_RUNNING && newStatus != PythonScriptHandler::SCRIPT_STOPPED)
        return;
    const bool running = newStatus == PythonScriptHandler::SCRIPT_RUNNING;
    showStartStop(running);
    emit pythonStateChanged(running);
}

void ModPython::showStartStop(bool running)
{
    ui->PB_START_STOP->setText(running ? tr("STOP") : tr("START"));
}

void ModPython::onScriptStartStopRequested()
{
    if (scriptHandler->isRunning()) {
        scriptHandler->stop();
    } else {
        emit clearSource();
        scriptHandler->start();
    }
}

void ModPython::onOutputClearRequest()
{
    ui->TB_OUTPUT->clear();
    consoleLeftOut = 0;
    openLineCut = 0;
    lineEndHeld = false;
    scriptHandler->clearOutput();
}

void ModPython::onScriptNameChanged(QString path)
{
    scriptHandler->setScript(path);
}

void ModPython::openScriptBrowsingDialog()
{
    const QString current = scriptHandler->scriptPath();
    const QString chosen = QFileDialog::getOpenFileName(
        this, tr("Open Python script"), current.isEmpty() ? QDir::homePath() : current, tr("Python scripts (*.py)"));
    // Cancel keeps the script already chosen.
    if (!chosen.isEmpty())
        ui->LE_SCRIPTNAME->setText(chosen);
}
