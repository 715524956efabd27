#pragma once

#include <QString>

class QDialog;
class QWidget;

// The modal dialogs of the file work: the platform's file and folder
// dialogs and the modal run of a dialog. Tests derive from it to answer
// without a modal window.
class FileDialogs
{
public:
    virtual ~FileDialogs();

    // The chosen file; empty when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &directory,
                                 const QString &filters);
    // The chosen or typed name, and the filter shown when it was chosen.
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &proposed, const QString &filters,
                                 QString *selectedFilter);
    virtual QString existingDirectory(QWidget *parent, const QString &title);
    // QDialog::exec's result.
    virtual int exec(QDialog &dialog);
};
