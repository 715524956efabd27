/*
 * A modal list dialog that offers the three UV/IR module pairings and turns the chosen entry into
 * numbered sources. askUVModuleSources builds the dialog, fills it through offerUVModules, runs
 * it, and then passes the current entry's text to ModuleTypeChoice::sourcesFromText.
 * Double-clicking an entry opens a text prompt that can rename it, so the edited text is what gets
 * parsed.
 */
#include "ModuleTypeDialog.h"

#include "CListWidget.h"
#include "ModuleTypeChoice.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>

// The list and the button box are parented to the dialog, so Qt deletes them with it. The form
// layout puts the list above the OK/Cancel row.
moduleTypeDialog::moduleTypeDialog()
    : list(new CListWidget(this)),
      buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this))
{
    auto *layout = new QFormLayout(this);
    layout->addRow(list);
    layout->addRow(buttons);
    connect(list, &CListWidget::elementDoubleClicked, this, &moduleTypeDialog::onElementDoubleClicked);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

moduleTypeDialog::~moduleTypeDialog() = default;

void moduleTypeDialog::setItems(const QStringList &items)
{
    list->addItems(items);
}

QString moduleTypeDialog::currentText() const
{
    const QListWidgetItem *item = list->currentItem();
    return item ? item->text() : QString();
}

void moduleTypeDialog::onElementDoubleClicked(int itemId)
{
    // itemId is used as a row of the list; a row that holds no item ends the call without a
    // prompt.
    QListWidgetItem *item = list->item(itemId);
    if (!item)
        return;
    bool accepted = false;
    // The prompt opens with the entry's current text, so the user edits the name rather than
    // retyping it.
    const QString name =
        QInputDialog::getText(this, tr("Rename sources"), tr("new name:"), QLineEdit::Normal, item->text(), &accepted);
    if (accepted && !name.isEmpty())
        item->setText(name);
}

// Translated in the main window's context, where the question is asked.
QStringList moduleTypeDialog::uvModuleChoices()
{
    return {QCoreApplication::translate("MainWindow", "UV1 / UV2"),
            QCoreApplication::translate("MainWindow", "UV source / White source"),
            QCoreApplication::translate("MainWindow", "IR1 / IR2")};
}

void moduleTypeDialog::offerUVModules()
{
    setWindowTitle(QCoreApplication::translate("MainWindow", "Select module"));
    setItems(uvModuleChoices());
}

QList<QPair<int, QString>> moduleTypeDialog::chosenSources() const
{
    return ModuleTypeChoice::sourcesFromText(currentText());
}

QList<QPair<int, QString>> moduleTypeDialog::askUVModuleSources()
{
    // The dialog lives on the stack only until the sources have been read from its current entry.
    moduleTypeDialog dialog;
    dialog.offerUVModules();
    // Cancel does not undo the choice: the current entry names the sources either way.
    dialog.exec();
    return dialog.chosenSources();
}
