#pragma once

#include "ExportExpertFile.h"

#include <QString>
#include <QWidget>

#include <memory>

class FileDialogs;
class Ui_ModExport;
class notifier;

// The "Export Expert" window: product code, batch, product name, serial
// number and note for one semicolon-separated file of every exported graph,
// written into a chosen folder under a generated name that numbers the
// exports of a batch. The folder, code, name and batch are kept in the
// settings group "ExportExpert".
class ModExport : public QWidget
{
    Q_OBJECT

public:
    explicit ModExport(QWidget *parent = nullptr);
    ~ModExport() override;

    void setExportData(const ExportExpertData &data);
    void refreshAndShow();
    void generateFileName();
    int countBatchFiles() const;
    void loadSettings();
    void saveSettings() const;
    // True when the file was written (and the window closed).
    bool writeExportFile();

    QString currentFileName() const { return fileName; }
    QString outputFolder() const { return path; }

    // The folder dialog; tests put their own in.
    std::shared_ptr<FileDialogs> dialogs;

private Q_SLOTS:
    void onInputPC(QString str);
    void onInputPN(QString str);
    void onInputBatch(QString str);
    void onInputISN(QString str);
    void onBtnSelectPath();
    void onBtnSave();
    void onBtnCancel();

private:
    ExportExpertFields fields() const;

    std::unique_ptr<Ui_ModExport> ui;
    notifier *popupNotifier = nullptr; // child
    QString productCode;
    QString productName;
    QString batch;
    QString instrumentSerialNumber;
    ExportExpertData exportData;
    QString path;     // output folder
    QString fileName; // generated, without extension
};
