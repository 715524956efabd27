/*
 * Keeps a grid of math operation rows under an add button, each row a switch, a name label and
 * remove and settings buttons, plus the modal dialog that creates or edits them. Accepting the
 * dialog fills a COperation as a binary, derivative or custom pipeline operation. Slots find their
 * row by comparing sender() with each row's buttons. setOperations and operationsToString convert
 * the rows from and to text through MathOperationText.
 */
#include "CMathDialog.h"

#include "COperation.h"
#include "CPythonMathGui.h"
#include "MathGen.h"
#include "MathOperationText.h"
#include "Switch.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace
{

// Theme 1 takes the light icon; every other value takes the dark one.
QString icon(int theme, const char *light, const char *dark)
{
    return QString::fromLatin1(theme == 1 ? light : dark);
}

// Scheduled: the row's own button may be the sender being handled.
void deleteRowWidgets(const COperation *op)
{
    // Only the widgets are scheduled; the caller removes and deletes the COperation itself.
    for (QWidget *w : {static_cast<QWidget *>(op->enableSwitch), static_cast<QWidget *>(op->removeButton),
                       static_cast<QWidget *>(op->settingsButton), static_cast<QWidget *>(op->label)})
        w->deleteLater();
}

} // namespace

CMathDialog::CMathDialog(QWidget *parent, int theme)
    : QWidget(parent), layout(new QGridLayout(this)), addBtn(new QPushButton(this)), theme(theme)
{
    addBtn->setIcon(QIcon(icon(theme, ":/img/img/icon_add_light.png", ":/img/img/icon_add_dark.png")));
    layout->addWidget(addBtn, 0, 0, 1, 2);
    connect(addBtn, &QPushButton::pressed, this, &CMathDialog::addOperation);
}

CMathDialog::~CMathDialog()
{
    // Each row's widgets are deleted through the pointers its operation holds, then every
    // operation; both are owned here.
    for (COperation *op : qAsConst(operations)) {
        delete op->enableSwitch;
        delete op->label;
        delete op->removeButton;
        delete op->settingsButton;
    }
    qDeleteAll(operations);
}

std::function<int(QDialog &)> &CMathDialog::dialogRunner()
{
    // Runs the dialog modally by default; the reference lets a caller assign another runner, which
    // getOperationDialog then uses.
    static std::function<int(QDialog &)> runner = [](QDialog &dialog) { return dialog.exec(); };
    return runner;
}

int CMathDialog::nextFreeRow() const
{
    // Removed rows leave their grid row empty; a new row goes below every
    // row in use, never onto one.
    int row = 0;
    // With rows at 1 and 3 left after removing row 2, this returns 4; with no operations it
    // returns 1, below the add button.
    for (const COperation *op : operations) {
        int r = 0, c = 0, rs = 0, cs = 0;
        const int index = layout->indexOf(op->label);
        if (index >= 0) {
            layout->getItemPosition(index, &r, &c, &rs, &cs);
            row = qMax(row, r);
        }
    }
    return row + 1;
}

void CMathDialog::createRow(COperation *op)
{
    const int row = nextFreeRow();
    op->enableSwitch = new Switch(this);
    op->label = new QLabel(op->name, this);
    op->removeButton = new QPushButton(this);
    op->settingsButton = new QPushButton(this);
    op->removeButton->setIcon(QIcon(icon(theme, ":/img/img/icon_clear_light.png", ":/img/img/icon_clear_dark.png")));
    op->settingsButton->setIcon(
        QIcon(icon(theme, ":/img/img/icon_settings_light.ico", ":/img/img/icon_settings_dark.ico")));
    layout->addWidget(op->enableSwitch, row, 0);
    layout->addWidget(op->label, row, 1);
    layout->addWidget(op->removeButton, row, 2);
    layout->addWidget(op->settingsButton, row, 3);
    // Both slots find their row by comparing sender() with each operation's button, so every row
    // shares them.
    connect(op->removeButton, &QPushButton::pressed, this, &CMathDialog::removeOperation);
    connect(op->settingsButton, &QPushButton::pressed, this, &CMathDialog::configOperation);
    operations.append(op);
}

void CMathDialog::addOperation()
{
    COperation *op = getOperationDialog();
    // Null when the dialog was cancelled; a new row starts enabled.
    if (!op)
        return;
    createRow(op);
    op->enableSwitch->setChecked(true);
}

void CMathDialog::removeOperation()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    for (int i = 0; i < operations.size(); ++i) {
        COperation *op = operations.at(i);
        if (op->removeButton != button)
            continue;
        // A custom pipeline is also dropped from the generator store by its name, before the
        // operation is freed.
        if (op->kind == COperation::CustomPipeline)
            removeMathGenPipeline(op->name);
        deleteRowWidgets(op);
        operations.removeAt(i);
        // The name is copied because op is deleted before the signal carries it.
        const QString name = op->name;
        delete op;
        emit opDeleted(name);
        return;
    }
}

void CMathDialog::configOperation()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    // A copy is walked because the dialog runs its own event loop, in which the list may change.
    const QList<COperation *> current = operations;
    for (COperation *op : current) {
        // Only custom pipelines are edited here; the operation is changed in place, so the
        // returned pointer is not needed.
        if (op->settingsButton == button && op->kind == COperation::CustomPipeline)
            getOperationDialog(op);
    }
}

COperation *CMathDialog::getOperationDialog()
{
    return getOperationDialog(nullptr);
}

COperation *CMathDialog::getOperationDialog(COperation *given)
{
    // A new operation is owned by created until accepted, so a cancelled one is freed; a given one
    // is never freed here.
    std::unique_ptr<COperation> created;
    COperation *op = given;
    if (!op) {
        created = std::make_unique<COperation>();
        op = created.get();
    }

    QDialog dialog(this);
    dialog.setMinimumWidth(800);
    dialog.setWindowTitle(tr("Add Operation"));
    auto *grid = new QGridLayout(&dialog);

    auto *binary = new QRadioButton(tr("Binary"), &dialog);
    auto *unary = new QRadioButton(tr("Unary"), &dialog);
    auto *custom = new QRadioButton(tr("Custom"), &dialog);
    auto *group = new QButtonGroup(&dialog);
    group->setExclusive(true);
    for (QRadioButton *radio : {binary, unary, custom})
        group->addButton(radio);
    grid->addWidget(new QLabel(tr("Input mode"), &dialog), 0, 0);
    grid->addWidget(binary, 0, 1);
    grid->addWidget(unary, 0, 2);
    grid->addWidget(custom, 0, 3);

    auto *comboA = new QComboBox(&dialog);
    auto *operatorCombo = new QComboBox(&dialog);
    auto *comboB = new QComboBox(&dialog);
    grid->addWidget(comboA, 1, 0);
    grid->addWidget(operatorCombo, 1, 1);
    grid->addWidget(comboB, 1, 2, 1, 2);
    auto *derivativeCombo = new QComboBox(&dialog);
    auto *operandCombo = new QComboBox(&dialog);
    grid->addWidget(derivativeCombo, 2, 0);
    grid->addWidget(operandCombo, 2, 1, 1, 3);
    auto *editor = new CPythonMathGui(theme, given ? given->name : QString(), &dialog);
    grid->addWidget(editor, 3, 0, 1, 4);
    auto *ok = new QPushButton(tr("OK"), &dialog);
    auto *cancel = new QPushButton(tr("Cancel"), &dialog);
    grid->addWidget(ok, 4, 2);
    grid->addWidget(cancel, 4, 3);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    const QList<QWidget *> binaryWidgets{comboA, operatorCombo, comboB};
    const QList<QWidget *> unaryWidgets{derivativeCombo, operandCombo};
    // All option widgets start hidden; checking a radio below fires its toggled handler, which
    // shows only its group.
    for (QWidget *w : binaryWidgets + unaryWidgets + QList<QWidget *>{editor})
        w->setVisible(false);
    // Each radio shows its widgets when checked and hides them when unchecked; the exclusive group
    // keeps one group shown.
    const auto showWith = [](QRadioButton *radio, const QList<QWidget *> &widgets) {
        connect(radio, &QRadioButton::toggled, radio, [widgets](bool checked) {
            for (QWidget *w : widgets)
                w->setVisible(checked);
        });
    };
    showWith(binary, binaryWidgets);
    showWith(unary, unaryWidgets);
    showWith(custom, {editor});
    // This must follow showWith so that the toggled signal shows the group; kinds other than
    // derivative and custom preselect binary.
    if (op->kind == COperation::Derivative)
        unary->setChecked(true);
    else if (op->kind == COperation::CustomPipeline)
        custom->setChecked(true);
    else
        binary->setChecked(true);

    // Without spectrum names from setSpectrumNames, the operand combos stay empty and their
    // currentText is empty.
    if (!spectrumNames.isEmpty()) {
        for (QComboBox *combo : {comboA, comboB, operandCombo})
            combo->addItems(spectrumNames);
    }
    operatorCombo->addItems(MathOperationText::mathOperators);
    derivativeCombo->addItems(MathOperationText::mathDerivatives);

    const int result = dialogRunner()(dialog);
    if (result == QDialog::Accepted) {
        if (binary->isChecked()) {
            op->kind = COperation::Binary;
            op->operandA = comboA->currentText();
            op->operandB = comboB->currentText();
            op->operatorText = operatorCombo->currentText();
            // For example, operands S1 and S2 with operator - give the name S1-S2.
            op->name = op->operandA + op->operatorText + op->operandB;
        } else if (unary->isChecked()) {
            op->kind = COperation::Derivative;
            op->unaryOperand = operandCombo->currentText();
            op->derivative = derivativeCombo->currentText();
            op->name = op->derivative + QLatin1Char('[') + op->unaryOperand + QLatin1Char(']');
        } else if (custom->isChecked()) {
            op->kind = COperation::CustomPipeline;
            // The editor's generators are written out first; the operation keeps only the
            // pipeline's name.
            writeMathGen(editor->buildGeneratorsJson());
            op->name = editor->pipelineName();
        }
    }
    emit newOperations();
    if (result != QDialog::Accepted)
        return nullptr;
    // Ownership of a new operation passes to the caller; for a given one, release does nothing.
    created.release();
    return op;
}

void CMathDialog::setOperations(QStringList texts)
{
    // Old rows' widgets are scheduled for deletion and their operations freed at once; every row
    // is then rebuilt from text.
    for (COperation *op : qAsConst(operations))
        deleteRowWidgets(op);
    qDeleteAll(operations);
    operations.clear();
    for (const QString &text : qAsConst(texts)) {
        std::optional<COperation> parsed = MathOperationText::parse(text);
        if (!parsed)
            continue;
        auto *op = new COperation(*parsed);
        // The row as the add button makes it, settings button included.
        createRow(op);
        op->enableSwitch->setChecked(op->enabled);
        // Custom pipelines are always enabled: the stored flag is overridden and the switch
        // hidden.
        if (op->kind == COperation::CustomPipeline) {
            op->enableSwitch->setChecked(true);
            op->enableSwitch->setVisible(false);
        }
    }
}

void CMathDialog::setSpectrumNames(QStringList names)
{
    spectrumNames = names;
}

QList<COperation *> CMathDialog::getOperations()
{
    // The label and switch are the source; each operation's name and enabled flag are refreshed
    // from them before the list is returned.
    for (COperation *op : qAsConst(operations)) {
        op->name = op->label->text();
        op->enabled = op->enableSwitch->isChecked();
    }
    return operations;
}

QString CMathDialog::operationsToString() const
{
    QStringList entries;
    // The enabled state is read from the switch rather than op->enabled, so it holds even before
    // getOperations runs.
    for (const COperation *op : operations)
        entries.append(MathOperationText::entry(op->enableSwitch->isChecked(), op->kind, op->label->text()));
    return MathOperationText::join(entries);
}
