#pragma once

#include <QDialog>

class QTextBrowser;

// Read-only, scrollable view of a longer text such as a script's output.
// The text may be rich text, but it comes from scripts: links are not
// followed and nothing it refers to (files, resources, network) is loaded.
class DocMessageBox : public QDialog
{
    Q_OBJECT

public:
    explicit DocMessageBox(const QString &text, QWidget *parent = nullptr);
    ~DocMessageBox() override;

private:
    QTextBrowser *browser;
};
