/*
 * Connects the chart to the embedded script engine and to the math-operation editor. While a
 * script runs, the user's light source is taken away and then given back; the source id is kept in
 * a file-level variable between the two calls. Math operations are read from the saved text, split
 * on semicolons. Custom pipelines only show or hide the spectra the engine publishes under their
 * names. The other operations go to the chart to compute, and the engine is reloaded after each
 * application. A lost script capture is kept in scriptLossShown and shown in the status bar.
 */
#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "CMathDialog.h"
#include "COperation.h"
#include "InternalPython.h"
#include "MathOperationText.h"
#include "Notifier.h"
#include "OrlaChart.h"
#include "SourcesBox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QStatusBar>
#include <QVBoxLayout>

namespace
{

// The source checked when a user script started; -1 checks "None" again.
int sourceBeforeScript = -1;

} // namespace

void MainWindow::onNewProcessedSpectrum(QString name, BaseSpectrum spectrum)
{
    ui->GV->addSpectrum(name, spectrum.x, spectrum.y, true);
}

void MainWindow::onPythonStateChanged(bool isRunning)
{
    // The script chooses the light itself; the user's choice comes back after it.
    if (isRunning) {
        // Read before selectNone, since afterwards the box reports the cleared state instead of
        // the user's choice.
        sourceBeforeScript = ui->sourcesBox->checkedSourceId();
        ui->sourcesBox->selectNone();
    } else {
        // With no recorded start the variable is still -1, which puts None back.
        ui->sourcesBox->setSourceChecked(sourceBeforeScript);
    }
}

void MainWindow::showScriptCaptureLost(const QString &why)
{
    scriptLossShown = tr("A script's capture was lost (%1); its link was closed.").arg(why);
    statusBar()->showMessage(scriptLossShown);
}

void MainWindow::applyMathOperations(CMathDialog &dialog)
{
    // Pipelines come back from the math engine as spectra of their own name;
    // the chart computes the others.
    QList<COperation *> computed;
    // A pipeline operation never reaches the chart's list: its enabled flag only shows or hides
    // the spectrum of its name.
    for (COperation *op : dialog.getOperations()) {
        if (op->kind == COperation::CustomPipeline)
            ui->GV->setSpectrumVisible(op->name, op->enabled);
        else
            computed.append(op);
    }
    ui->GV->setMathOperations(computed);
}

void MainWindow::loadMathOperations()
{
    // The dialog is never shown: it only turns the saved text into operations and is gone when
    // this method returns.
    CMathDialog dialog(nullptr, theme);
    dialog.setOperations(MathOperationText::readSaved().split(QLatin1Char(';')));
    dialog.setSpectrumNames(ui->GV->getSpectrumNames());
    applyMathOperations(dialog);
    mathEngine->reload();
}

void MainWindow::onTransformMath()
{
    QDialog dialog(this);
    dialog.setMinimumWidth(300);
    auto *layout = new QVBoxLayout(&dialog);
    auto *operations = new CMathDialog(&dialog, THEME_DARK);
    operations->setOperations(MathOperationText::readSaved().split(QLatin1Char(';')));
    operations->setSpectrumNames(ui->GV->getSpectrumNames());
    // These links act while the dialog is open, so edits reload the engine and deleted operations
    // remove their graphs even if the dialog is then cancelled.
    connect(operations, &CMathDialog::newOperations, mathEngine, &InternalPython::reload);
    connect(operations, &CMathDialog::opDeleted, ui->GV, qOverload<QString>(&OrlaChart::removeGraph));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(operations);
    layout->addWidget(buttons);
    // Cancel leaves the chart's operations and the saved text as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;

    applyMathOperations(*operations);
    // A failed write still leaves the new operations in force for this run; only the saved text
    // stays old.
    if (!MathOperationText::writeSaved(operations->operationsToString()))
        popupNotifier->popup(tr("The math operations could not be saved"));
    mathEngine->reload();
}
