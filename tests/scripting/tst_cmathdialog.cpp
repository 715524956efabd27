// The math operation rows, the "Add Operation" dialog and the pipeline editor.

#include "CMathDialog.h"
#include "COperation.h"
#include "CPMGPipelineObject.h"
#include "CPythonMathGui.h"
#include "MathGen.h"
#include "PipelineDescription.h"
#include "ScriptingTestSupport.h"
#include "Switch.h"
#include "SettingsNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace
{

// Kind markers for the saved operation text. Each entry is an enabled digit, then one of these
// characters, then the name, so "1", binary, "Capture+Ref" restores an enabled binary row. They
// are the characters with codes 0, 1 and 2, not the digits.
const QChar unary(0), binary(1), custom(2);

// Gives the grid row of the layout item holding the widget; column and spans are read only because
// the call fills all four.
int gridRow(QGridLayout *grid, QWidget *w)
{
    int row = -1, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(w), &row, &column, &rowSpan, &columnSpan);
    return row;
}

// Finds a radio button by exact visible text among all descendants of the dialog; returns null
// when no button matches.
QRadioButton *radio(QDialog &dialog, const QString &text)
{
    for (QRadioButton *r : dialog.findChildren<QRadioButton *>())
        if (r->text() == text)
            return r;
    return nullptr;
}

// Same exact-text lookup for push buttons, searched under any parent widget, such as the editor's
// functions group.
QPushButton *button(QWidget *parent, const QString &text)
{
    for (QPushButton *b : parent->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Returns the pipeline rows in layout order. Items that are not CPMGPipelineObject widgets,
// including spacers whose widget() is null, are skipped.
QList<CPMGPipelineObject *> pipelineRows(CPythonMathGui &editor)
{
    QList<CPMGPipelineObject *> rows;
    for (int i = 0; i < editor.pipelineLayout()->count(); ++i)
        if (auto *row = qobject_cast<CPMGPipelineObject *>(editor.pipelineLayout()->itemAt(i)->widget()))
            rows << row;
    return rows;
}

// Answers every dialog that the code under test runs, then restores the
// modal default.
template <typename Owner> struct Answer {
    // Saves the current runner before replacing it. Every dialog the owner runs while this object
    // lives then gets this answer instead of being shown modally.
    explicit Answer(std::function<int(QDialog &)> answer) : saved(Owner::dialogRunner())
    {
        Owner::dialogRunner() = std::move(answer);
    }
    // Puts the saved runner back, so the answer only covers the block it was declared in.
    ~Answer() { Owner::dialogRunner() = saved; }
    // The runner that was in place before, restored on destruction.
    std::function<int(QDialog &)> saved;
};

} // namespace

class TestCMathDialog : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after every test function. It deletes the user's pipeline file, so
    // pipelines written by one test never show up in the next.
    void cleanup() { QFile::remove(mathGenPath()); }

    // Restores four operations from their saved text and checks that this text, control characters
    // and "²" included, comes back unchanged from an INI file.
    void savedTextSurvivesTheSettingsFile()
    {
        // The four entries are an enabled binary, a disabled unary with a d²/dx² prefix and a
        // bracketed operand, an enabled custom "smooth5", and a disabled binary "Capture-1-2".
        const QString saved = QString("1") + binary + "Capture+Ref;0" + unary + "d²/dx²[Capture];1" + custom +
                              "smooth5;0" + binary + "Capture-1-2";
        CMathDialog dialog(nullptr, 0);
        dialog.setOperations(saved.split(';'));
        const QList<COperation *> ops = dialog.getOperations();
        QCOMPARE(ops.size(), 4);
        QCOMPARE(ops[0]->operandA, QStringLiteral("Capture"));
        QCOMPARE(ops[0]->operatorText, QStringLiteral("+"));
        QCOMPARE(ops[0]->operandB, QStringLiteral("Ref"));
        QVERIFY(ops[0]->enabled);
        QCOMPARE(ops[1]->derivative, QStringLiteral("d²/dx²"));
        QCOMPARE(ops[1]->unaryOperand, QStringLiteral("Capture"));
        QVERIFY(!ops[1]->enabled);
        // A custom row shows its settings button but hides the enable switch. A binary row shows
        // both.
        QVERIFY(ops[2]->enabled && ops[2]->enableSwitch->isHidden() && !ops[2]->settingsButton->isHidden());
        QVERIFY(!ops[0]->settingsButton->isHidden() && !ops[0]->enableSwitch->isHidden());
        // "Capture-1-2" has two minus signs and is expected to leave operandA empty rather than
        // split.
        QCOMPARE(ops[3]->operandA, QString());

        QTemporaryDir folder;
        const QString file = folder.path() + "/settings.conf";
        {
            QSettings settings(file, QSettings::IniFormat);
            // The nested groups produce the key "Transform/Math/savedOperations" that is reread
            // below.
            settings.beginGroup("Transform");
            settings.beginGroup("Math");
            settings.setValue("savedOperations", dialog.operationsToString());
            settings.endGroup();
            settings.endGroup();
            settings.sync();
            QCOMPARE(settings.status(), QSettings::NoError);
        }
        QSettings reread(file, QSettings::IniFormat);
        // Equality with the original string shows that INI escaping round-trips the kind
        // characters.
        QCOMPARE(reread.value("Transform/Math/savedOperations").toString(), saved);
    }

    void restoredRowMatchesANewOne_data()
    {
        // The kind column holds the radio button texts of the "Add Operation" dialog.
        QTest::addColumn<QString>("kind");
        QTest::newRow("binary") << "Binary";
        QTest::newRow("unary") << "Unary";
        QTest::newRow("custom") << "Custom";
    }

    // An operation added in the dialog and the same one restored from its
    // saved text: the restored row has the settings button too, and pressing
    // it opens the dialog as the new row's does.
    void restoredRowMatchesANewOne()
    {
        QFETCH(QString, kind);
        // Clicks the row's settings button with an answer that rejects, so nothing changes. It
        // reports which kind's radio button was checked, or an empty string when no dialog ran at
        // all.
        const auto pressSettings = [](COperation *op) {
            int runs = 0;
            QString shownKind;
            Answer<CMathDialog> look([&](QDialog &d) {
                ++runs;
                for (const char *text : {"Binary", "Unary", "Custom"})
                    if (radio(d, text)->isChecked())
                        shownKind = QLatin1String(text);
                return int(QDialog::Rejected);
            });
            QTest::mouseClick(op->settingsButton, Qt::LeftButton);
            return runs == 0 ? QString() : shownKind;
        };

        CMathDialog added(nullptr, 0);
        added.setSpectrumNames({"Capture", "Ref"});
        {
            // Picks the kind. For Custom it also names the pipeline and adds one moving-average
            // function before accepting.
            Answer<CMathDialog> build([&](QDialog &d) {
                radio(d, kind)->setChecked(true);
                if (kind == QLatin1String("Custom")) {
                    auto *editor = d.findChild<CPythonMathGui *>();
                    editor->nameEdit()->setText("smooth5");
                    QTest::mouseClick(button(editor->functionsGroup(), "Moving average"), Qt::LeftButton);
                }
                return int(QDialog::Accepted);
            });
            // The add button runs the dialog through the runner set just above.
            QTest::mouseClick(added.addButton(), Qt::LeftButton);
        }
        QCOMPARE(added.getOperations().size(), 1);
        COperation *fresh = added.getOperations().first();

        CMathDialog restored(nullptr, 0);
        restored.setSpectrumNames({"Capture", "Ref"});
        // Rebuilds the operation from the saved text of the row that was just added.
        restored.setOperations(added.operationsToString().split(';'));
        QCOMPARE(restored.getOperations().size(), 1);
        COperation *back = restored.getOperations().first();
        QCOMPARE(back->name, fresh->name);
        QVERIFY(!fresh->settingsButton->isHidden());
        QVERIFY(!back->settingsButton->isHidden());
        // Both rows must open the dialog on the same kind.
        QCOMPARE(pressSettings(back), pressSettings(fresh));
    }

    // A rejected "Add Operation" dialog still emits newOperations once, but adds no row.
    void cancelledDialogAddsNothingButReloads()
    {
        CMathDialog dialog(nullptr, 1);
        QSignalSpy reloads(&dialog, &CMathDialog::newOperations);
        Answer<CMathDialog> cancel([](QDialog &) { return int(QDialog::Rejected); });
        QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(dialog.getOperations().size(), 0);
    }

    // A removed row leaves its grid row empty; the next row goes below all.
    void newRowTakesTheNextFreeGridRow()
    {
        CMathDialog dialog(nullptr, 0);
        dialog.setSpectrumNames({"Capture", "Ref"});
        // Three enabled binary rows. By the expected result below, the third one, E+F, sits in
        // grid row 3.
        dialog.setOperations(
            {QString("1") + binary + "A+B", QString("1") + binary + "C+D", QString("1") + binary + "E+F"});
        QSignalSpy deleted(&dialog, &CMathDialog::opDeleted);
        QTest::mouseClick(dialog.getOperations().first()->removeButton, Qt::LeftButton);
        QCOMPARE(deleted.count(), 1);
        // opDeleted carries the name of the removed operation.
        QCOMPARE(deleted.at(0).at(0).toString(), QStringLiteral("A+B"));

        // Accepting the dialog without changes gives an enabled binary "Capture+Capture".
        Answer<CMathDialog> accept([](QDialog &) { return int(QDialog::Accepted); });
        QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
        const QList<COperation *> ops = dialog.getOperations();
        QCOMPARE(ops.size(), 3);
        QCOMPARE(ops.last()->name, QStringLiteral("Capture+Capture"));
        QVERIFY(ops.last()->enabled);
        // E+F stays in row 3. The new row goes to row 4, not to the row freed by A+B.
        QCOMPARE(gridRow(dialog.grid(), ops[1]->label), 3);
        QCOMPARE(gridRow(dialog.grid(), ops[2]->label), 4);
        // The saved text drops the removed entry and keeps the rest in their order.
        QCOMPARE(dialog.operationsToString(),
                 QString("1") + binary + "C+D;1" + binary + "E+F;1" + binary + "Capture+Capture");
    }

    // A custom operation merges its pipeline into the user's file; removing
    // the row takes it out again.
    void customOperationWritesItsPipeline()
    {
        CMathDialog dialog(nullptr, 0);
        Answer<CMathDialog> build([](QDialog &d) {
            radio(d, "Custom")->setChecked(true);
            auto *editor = d.findChild<CPythonMathGui *>();
            editor->nameEdit()->setText("smooth5");
            QTest::mouseClick(button(editor->functionsGroup(), "Moving average"), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
        QCOMPARE(dialog.getOperations().size(), 1);
        COperation *op = dialog.getOperations().first();
        QCOMPARE(op->kind, int(COperation::CustomPipeline));
        QCOMPARE(op->name, QStringLiteral("smooth5"));
        // The accepted custom operation leaves exactly one pipeline in the user's file, under its
        // own name.
        QCOMPARE(pipelineNames(), QStringList({"smooth5"}));
        QCOMPARE(functionPositions(findUserPipeline("smooth5")), QStringList({"Moving average:0"}));
        // The file's root uses the math template, while the editor's pipeline uses the pipeline
        // template (see editorStartsFromTheCatalogue).
        QCOMPARE(readMathGen().value("templateName").toString(), QStringLiteral("math-template.tpt"));

        // Removing the row also removes its pipeline from the file.
        QTest::mouseClick(op->removeButton, Qt::LeftButton);
        QCOMPARE(pipelineNames(), QStringList());
    }

    void editorStartsFromTheCatalogue()
    {
        // An empty pipeline name gives a new pipeline; a stored name loads that pipeline instead
        // (see existingPipelineKeepsItsName).
        CPythonMathGui editor(0, QString());
        QCOMPARE(editor.nameEdit()->text(), QStringLiteral("NewOperation"));
        QVERIFY(editor.nameEdit()->isEnabled());
        QCOMPARE(editor.templateCombo()->currentText(), QStringLiteral("pipeline-template.tpt"));
        QStringList functions;
        for (QPushButton *b : editor.functionsGroup()->findChildren<QPushButton *>())
            functions << b->text();
        // One button per catalogue function, in this order.
        QCOMPARE(functions, QStringList({"Moving average", "Savitzky-Golay", "Baseline subtraction", "Normalisation",
                                         "Derivative", "Crop"}));
        QCOMPARE(editor.description().value("templateName").toString(), QStringLiteral("pipeline-template.tpt"));
    }

    void nameValidator_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("state");
        // The default text is only Intermediate, not Acceptable.
        QTest::newRow("default text can still become a name") << "NewOperation" << int(QValidator::Intermediate);
        QTest::newRow("letters, digit, word") << "smooth5" << int(QValidator::Acceptable);
        QTest::newRow("underscore first") << "_a1b_2" << int(QValidator::Acceptable);
        QTest::newRow("space") << "a 1" << int(QValidator::Invalid);
        QTest::newRow("quote") << "a1'" << int(QValidator::Invalid);
    }

    void nameValidator()
    {
        QFETCH(QString, name);
        QFETCH(int, state);
        CPythonMathGui editor(0, QString());
        int pos = 0;
        // validate() takes the text and the cursor position by non-const reference, hence the
        // local pos.
        QCOMPARE(int(editor.nameEdit()->validator()->validate(name, pos)), state);
    }

    // The same function may be added twice. Positions count from 0 in the order of the clicks.
    void addingAndRemovingFunctions()
    {
        CPythonMathGui editor(1, QString());
        for (const char *name : {"Moving average", "Crop", "Moving average"})
            QTest::mouseClick(button(editor.functionsGroup(), name), Qt::LeftButton);
        QCOMPARE(functionPositions(editor.description()),
                 QStringList({"Moving average:0", "Crop:1", "Moving average:2"}));
        QCOMPARE(pipelineRows(editor).size(), 3);

        // By the expected result, removing the first row takes both "Moving average" entries out
        // of the description, and Crop moves to position 0.
        QTest::mouseClick(pipelineRows(editor).first()->removeButton(), Qt::LeftButton);
        QCOMPARE(functionPositions(editor.description()), QStringList({"Crop:0"}));
        // Rows are removed with deferred deletion, so those events must be delivered before the
        // rows are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(pipelineRows(editor).size(), 1);
    }

    void configureDialog()
    {
        CPythonMathGui editor(0, QString());
        QTest::mouseClick(button(editor.functionsGroup(), "Moving average"), Qt::LeftButton);
        // Reads the first parameter value of the "Moving average" function, whose default is 5.
        const auto windowValue = [&] {
            const QJsonObject f = findTemplateArgument("Moving average", editor.description());
            return f.value("parameters").toArray().at(0).toObject().value("value");
        };
        {
            // A value changed in the dialog is discarded when the dialog is rejected.
            Answer<CPythonMathGui> cancel([](QDialog &d) {
                d.findChild<QSpinBox *>()->setValue(9);
                return int(QDialog::Rejected);
            });
            QTest::mouseClick(pipelineRows(editor).first()->settingsButton(), Qt::LeftButton);
        }
        QCOMPARE(windowValue().toInt(), 5);
        {
            Answer<CPythonMathGui> accept([](QDialog &d) {
                auto *spin = d.findChild<QSpinBox *>();
                spin->selectAll();
                // Typing over the selected text goes through the spin box's own text editing.
                QTest::keyClicks(spin, "7");
                return int(QDialog::Accepted);
            });
            // The row's name button opens the same configure dialog as its settings button.
            QTest::mouseClick(pipelineRows(editor).first()->nameButton(), Qt::LeftButton);
        }
        // The window is stored as a JSON number, not as text.
        QVERIFY(windowValue().isDouble());
        QCOMPARE(windowValue().toInt(), 7);
    }

    // Each type gets its editor; OK stores a bool as 1 or 0 and gives a type
    // without editor null.
    void configureDialogEditors()
    {
        // Builds one parameter entry of a pipeline function in the layout the editor reads.
        const auto param = [](const char *name, const char *type, const QJsonValue &value) {
            return QJsonObject{{"name", name}, {"type", type}, {"value", value}, {"code", "%1"}, {"key", "#x#"}};
        };
        // Function "F" has one parameter each of the types bool, float, str and list.
        const QJsonObject function{{"arg_name", "F"},
                                   {"functor", "f(#x#)"},
                                   {"pos", 0},
                                   {"parameters", QJsonArray{param("flag", "bool", true), param("scale", "float", 0.25),
                                                             param("mode", "str", "max"), param("odd", "list", 3)}}};
        // Writes a user file with one pipeline "cfg1" that holds only F, so the editor opened
        // below loads it.
        QVERIFY(
            writeMathGen(QJsonObject{{"templateName", "math-template.tpt"},
                                     {"generators", QJsonArray{QJsonObject{{"pipeName", "cfg1"},
                                                                           {"templateName", "pipeline-template.tpt"},
                                                                           {"arguments", QJsonArray{function}}}}}}));
        CPythonMathGui editor(0, "cfg1");
        bool opened = false;
        {
            Answer<CPythonMathGui> answer([&](QDialog &d) {
                // The dialog title is built from the function's arg_name.
                opened = d.windowTitle() == "Configure F";
                auto *check = d.findChild<QCheckBox *>();
                // A bool parameter stored as true opens as a checked box.
                opened = opened && check && check->isChecked();
                // Unchecking before OK is expected to store 0 (see below).
                check->setChecked(false);
                opened = opened && d.findChild<QDoubleSpinBox *>()->value() == 0.25;
                opened = opened && d.findChild<QLineEdit *>()->text() == "max";
                return int(QDialog::Accepted);
            });
            QTest::mouseClick(pipelineRows(editor).first()->settingsButton(), Qt::LeftButton);
        }
        QVERIFY(opened);
        const QJsonArray stored = findTemplateArgument("F", editor.description()).value("parameters").toArray();
        QCOMPARE(stored.size(), 4);
        QCOMPARE(stored.at(0).toObject().value("value"), QJsonValue(0));
        QCOMPARE(stored.at(1).toObject().value("value"), QJsonValue(0.25));
        QCOMPARE(stored.at(2).toObject().value("value"), QJsonValue("max"));
        // The list parameter gets no editor, so after OK its value is null.
        QVERIFY(stored.at(3).toObject().value("value").isNull());
    }

    void emptyNameMergesAsDefault()
    {
        // Clears the default name, so the pipeline is built with an empty name.
        CPythonMathGui editor(0, QString());
        editor.nameEdit()->clear();
        QTest::mouseClick(button(editor.functionsGroup(), "Crop"), Qt::LeftButton);
        const QJsonObject root = editor.buildGeneratorsJson();
        QCOMPARE(editor.pipelineName(), QString());
        // An empty pipeline name is merged under "default".
        QCOMPARE(root.value("generators").toArray().at(0).toObject().value("pipeName").toString(),
                 QStringLiteral("default"));
        QCOMPARE(root.value("templateName").toString(), QStringLiteral("math-template.tpt"));
    }

    void existingPipelineKeepsItsName()
    {
        // Builds a stored pipeline holding one "Derivative" function from the pipeline template in
        // the catalogue.
        QJsonObject stored = PipelineDescription::empty();
        stored.insert("templateName", "pipeline-template.tpt");
        PipelineDescription::addArgument(stored, findTemplate("pipeline-template.tpt", readTemplateCatalogue()),
                                         "Derivative");
        // Merges the pipeline into the user's file as "d1", so the editor below opens an existing
        // pipeline.
        QVERIFY(writeMathGen(PipelineDescription::merged(readUserMathGen(), stored, "d1")));
        CPythonMathGui editor(0, "d1");
        QCOMPARE(editor.nameEdit()->text(), QStringLiteral("d1"));
        // The name of an existing pipeline is shown but cannot be edited.
        QVERIFY(!editor.nameEdit()->isEnabled());
        QCOMPARE(functionPositions(editor.description()), QStringList({"Derivative:0"}));
        QCOMPARE(pipelineRows(editor).size(), 1);
    }
};

// These tests drive widgets, so a full application object is needed.
QTEST_MAIN(TestCMathDialog)
#include "tst_cmathdialog.moc"
