/*
 * Edits one math pipeline held as a JSON description in pipeline, and PipelineDescription makes
 * every change to it. The constructor fills the template box from the catalogue and offers one
 * button per argument of the current template. Pressing a button appends that argument, and
 * updatePipelineGUI then rebuilds one CPMGPipelineObject row per argument. A row's settings
 * request opens a Configure dialog whose values go back into the argument, and a remove request
 * deletes it; each change rebuilds the rows. Choosing another template resets the description.
 */
#include "CPythonMathGui.h"

#include "CPMGPipelineObject.h"
#include "MathGen.h"
#include "PipelineDescription.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>
#include <vector>

namespace
{

QScrollArea *scrolled(QGroupBox *group)
{
    // Resizable, so the group box grows with the area and only scrolls once its contents exceed
    // it.
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(group);
    return area;
}

bool isTrue(const QJsonValue &value)
{
    // Accepts JSON booleans and numbers: true and 1 are true, 0 is false, and a string or null is
    // false.
    return value.isBool() ? value.toBool() : (value.isDouble() && value.toDouble() != 0.0);
}

} // namespace

CPythonMathGui::CPythonMathGui(int theme, QString pipelineName, QWidget *parent)
    : QWidget(parent), theme(theme), templateBox(new QComboBox(this)), nameLineEdit(new QLineEdit(this)),
      functionsBox(new QGroupBox(tr("Functions"))), pipelineRows(nullptr)
{
    // The description must exist before the template box is filled, since the first template
    // change writes into it.
    resetPipeline();

    setMinimumSize(600, 400);
    auto *grid = new QGridLayout(this);
    // A letter or underscore run, one digit, then word characters.
    nameLineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[^\\W\\d]*\\d\\w*$")), nameLineEdit));
    grid->addWidget(nameLineEdit, 0, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->addWidget(templateBox, 1, 0, 1, 2);
    grid->setRowStretch(1, 1);
    // The layout attaches itself to functionsBox; the argument buttons below reach it through
    // functionsBox->layout().
    new QVBoxLayout(functionsBox);
    auto *pipelineBox = new QGroupBox(tr("Pipeline"));
    pipelineRows = new QVBoxLayout(pipelineBox);
    grid->addWidget(scrolled(functionsBox), 2, 0);
    grid->addWidget(scrolled(pipelineBox), 2, 1);
    grid->setRowStretch(2, 5);

    // Connected before the items are added, so when the first item becomes current its
    // templateName is already recorded in the description.
    connect(templateBox, &QComboBox::currentTextChanged, this, &CPythonMathGui::handleTemplateChanged);
    const QJsonObject catalogue = readTemplateCatalogue();
    templateBox->addItems(templateNames(catalogue));

    if (!pipelineName.isEmpty()) {
        nameLineEdit->setText(pipelineName);
        nameLineEdit->setEnabled(false);
    } else {
        nameLineEdit->setText(tr("NewOperation"));
    }

    currentTemplate = findTemplate(templateBox->currentText(), catalogue);
    for (const QString &name : argumentNames(currentTemplate)) {
        auto *button = new QPushButton(name, functionsBox);
        functionsBox->layout()->addWidget(button);
        connect(button, &QPushButton::pressed, this, &CPythonMathGui::handleArgButtonPressed);
    }

    // Loaded after the template box is filled, so the stored description replaces the fresh one
    // that the template change created.
    if (!pipelineName.isEmpty()) {
        pipeline = findUserPipeline(pipelineName);
        updatePipelineGUI();
    }
}

CPythonMathGui::~CPythonMathGui() = default;

std::function<int(QDialog &)> &CPythonMathGui::dialogRunner()
{
    // Tests replace this function to answer the dialog without a modal loop; modifyPipelineAction
    // runs every Configure dialog through it.
    static std::function<int(QDialog &)> runner = [](QDialog &dialog) { return dialog.exec(); };
    return runner;
}

QJsonObject CPythonMathGui::buildGeneratorsJson()
{
    const QString name = nameLineEdit->text();
    // An empty name is stored as "default" in pipeName before the description is merged into the
    // user's document.
    pipeline.insert(QStringLiteral("pipeName"), name.isEmpty() ? QStringLiteral("default") : name);
    return PipelineDescription::merged(readUserMathGen(), pipeline, nameLineEdit->text());
}

QString CPythonMathGui::pipelineName() const
{
    return nameLineEdit->text();
}

void CPythonMathGui::addArgument(const QString &argName)
{
    PipelineDescription::addArgument(pipeline, currentTemplate, argName);
}

void CPythonMathGui::removeArgument(const QString &argName)
{
    PipelineDescription::removeArgument(pipeline, argName);
}

void CPythonMathGui::replaceArgument(const QString &argName, const QJsonObject &function)
{
    PipelineDescription::replaceArgument(pipeline, argName, function);
}

void CPythonMathGui::resetPipeline()
{
    pipeline = PipelineDescription::empty();
}

void CPythonMathGui::handleArgButtonPressed()
{
    // The argument is named by the pressing button's text; a call from anything other than a
    // button does nothing.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    addArgument(button->text());
    updatePipelineGUI();
}

void CPythonMathGui::updatePipelineGUI()
{
    // Old rows are deleted later because the row whose remove or settings signal started this
    // rebuild is still emitting and must not be destroyed under it.
    while (QLayoutItem *item = pipelineRows->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // A description without an arguments array gives an empty list and no rows.
    for (const QJsonValue &a : pipeline.value(QStringLiteral("arguments")).toArray()) {
        auto *row = new CPMGPipelineObject(a.toObject().value(QStringLiteral("arg_name")).toString(), theme);
        pipelineRows->addWidget(row);
        connect(row, &CPMGPipelineObject::requestSettingsChange, this, &CPythonMathGui::modifyPipelineAction);
        connect(row, &CPMGPipelineObject::requestDeletion, this, &CPythonMathGui::removePipelineAction);
    }
}

void CPythonMathGui::handleTemplateChanged(QString newTemplateName)
{
    // Any arguments added so far are discarded along with the old template's description.
    resetPipeline();
    pipeline.insert(QStringLiteral("templateName"), newTemplateName);
}

void CPythonMathGui::removePipelineAction(QString name)
{
    removeArgument(name);
    updatePipelineGUI();
}

void CPythonMathGui::modifyPipelineAction(QString name)
{
    // Works on a copy of the argument, which goes back through replaceArgument only when the
    // dialog is accepted.
    QJsonObject function = findTemplateArgument(name, pipeline);
    const QJsonArray parameters = function.value(QStringLiteral("parameters")).toArray();

    QDialog dialog(this);
    dialog.setMinimumWidth(300);
    dialog.setWindowTitle(tr("Configure") + QLatin1Char(' ') + name);
    auto *form = new QFormLayout(&dialog);

    struct Row {
        QString label;
        QString type;
        QWidget *editor; // null for a type without editor
    };
    std::vector<Row> rows;
    for (const QJsonValue &p : parameters) {
        const QJsonObject parameter = p.toObject();
        const QString label = parameter.value(QStringLiteral("name")).toString();
        const QString type = parameter.value(QStringLiteral("type")).toString();
        const QJsonValue value = parameter.value(QStringLiteral("value"));
        QWidget *editor = nullptr;
        // Each parameter type gets its own editor; an unknown type gets none, so its row shows
        // only the label.
        if (type == QLatin1String("float")) {
            auto *spin = new QDoubleSpinBox(&dialog);
            spin->setDecimals(10);
            // The unbounded range and ten decimals keep the spin box from clamping a stored value
            // or rounding it to fewer places.
            spin->setRange(-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity());
            spin->setValue(value.toDouble());
            editor = spin;
        } else if (type == QLatin1String("int")) {
            auto *spin = new QSpinBox(&dialog);
            spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            spin->setValue(value.toInt());
            editor = spin;
        } else if (type == QLatin1String("bool")) {
            auto *check = new QCheckBox(&dialog);
            check->setChecked(isTrue(value));
            editor = check;
        } else if (type == QLatin1String("str")) {
            editor = new QLineEdit(value.toString(), &dialog);
        }
        form->addRow(new QLabel(label, &dialog), editor);
        rows.push_back({label, type, editor});
    }
    // An argument without parameters still gets a dialog, with a note in place of editors.
    if (parameters.isEmpty())
        form->addRow(new QLabel(tr("No parameter to adjust"), &dialog));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Cancel, or closing the dialog, leaves the description untouched.
    if (dialogRunner()(dialog) != QDialog::Accepted)
        return;

    QJsonArray updated;
    // Parameters are rebuilt in row order and matched by name. A row without an editor yields a
    // null value, and a checkbox stores 1 or 0 rather than a JSON boolean.
    for (const Row &row : rows) {
        for (const QJsonValue &p : parameters) {
            QJsonObject parameter = p.toObject();
            if (parameter.value(QStringLiteral("name")).toString() != row.label)
                continue;
            QJsonValue value;
            if (auto *spin = qobject_cast<QDoubleSpinBox *>(row.editor))
                value = spin->value();
            else if (auto *spin = qobject_cast<QSpinBox *>(row.editor))
                value = spin->value();
            else if (auto *check = qobject_cast<QCheckBox *>(row.editor))
                value = check->isChecked() ? 1 : 0;
            else if (auto *edit = qobject_cast<QLineEdit *>(row.editor))
                value = edit->text();
            parameter.insert(QStringLiteral("value"), value);
            updated.append(parameter);
        }
    }
    // The new array replaces the old parameters whole, and the rows are rebuilt so the view
    // follows the description.
    function.insert(QStringLiteral("parameters"), updated);
    replaceArgument(name, function);
    updatePipelineGUI();
}
