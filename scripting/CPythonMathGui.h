#pragma once

#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QDialog;
class QGroupBox;
class QLineEdit;
class QVBoxLayout;

// Editor of one math pipeline: its name, its template and the template's
// functions in the order they run, each with its parameters. Nothing is
// written before the caller merges the description (buildGeneratorsJson).
class CPythonMathGui : public QWidget
{
    Q_OBJECT

public:
    // An existing pipelineName loads that pipeline and keeps its name.
    CPythonMathGui(int theme, QString pipelineName, QWidget *parent = nullptr);
    ~CPythonMathGui() override;

    // The user's whole pipeline document with this pipeline merged in.
    QJsonObject buildGeneratorsJson();
    QString pipelineName() const;

    // For tests and the dialog.
    QJsonObject description() const { return pipeline; }
    QLineEdit *nameEdit() const { return nameLineEdit; }
    QComboBox *templateCombo() const { return templateBox; }
    QGroupBox *functionsGroup() const { return functionsBox; }
    QVBoxLayout *pipelineLayout() const { return pipelineRows; }
    // Runs a Configure dialog, modal by default; tests answer it themselves.
    static std::function<int(QDialog &)> &dialogRunner();

    void addArgument(const QString &argName);
    void removeArgument(const QString &argName);
    void replaceArgument(const QString &argName, const QJsonObject &function);
    void resetPipeline();

private Q_SLOTS:
    void handleArgButtonPressed();
    void updatePipelineGUI();
    void handleTemplateChanged(QString newTemplateName);
    void removePipelineAction(QString name);
    void modifyPipelineAction(QString name);

private:
    int theme;
    QComboBox *templateBox;    // child
    QLineEdit *nameLineEdit;   // child
    QGroupBox *functionsBox;   // child
    QVBoxLayout *pipelineRows; // owned by the "Pipeline" group
    QJsonObject pipeline;
    QJsonObject currentTemplate;
};
