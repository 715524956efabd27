#pragma once

#include <QString>
#include <QWidget>

class QPushButton;

// One function row of the pipeline editor: its name, a settings button and a
// remove button.
class CPMGPipelineObject : public QWidget
{
    Q_OBJECT

public:
    // theme 1 selects the light icons, any other value the dark ones.
    CPMGPipelineObject(QString name, int theme, QWidget *parent = nullptr);
    ~CPMGPipelineObject() override;

    QString name() const { return functionName; }
    QPushButton *nameButton() const { return nameBtn; }
    QPushButton *settingsButton() const { return settingsBtn; }
    QPushButton *removeButton() const { return removeBtn; }

Q_SIGNALS:
    void requestSettingsChange(QString name);
    void requestDeletion(QString name);

private Q_SLOTS:
    void requestSettingsChanged();
    void requestDelete();

private:
    QString functionName;
    QPushButton *nameBtn;     // child
    QPushButton *settingsBtn; // child
    QPushButton *removeBtn;   // child
};
