#pragma once
// Placeholder: interface used by the shell; replaced by the full math operation dialog.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

struct COperation;

// Lists the chart's math operations, one row each, and edits them.
class CMathDialog : public QWidget
{
    Q_OBJECT

public:
    // theme 1 selects the light icons, any other value the dark ones.
    CMathDialog(QWidget *parent, int theme);
    ~CMathDialog() override;

    // One row per non-empty saved text.
    void setOperations(QStringList texts);
    // Operand choices of the add and configure dialog.
    void setSpectrumNames(QStringList names);
    // In row order, refreshed from the rows; the records stay owned by the dialog.
    QList<COperation *> getOperations();
    // The rows as the saved text, entries joined by ";".
    QString operationsToString() const;

Q_SIGNALS:
    void newOperations();
    void opDeleted(QString name);

private:
    QList<COperation *> operations; // owned
};
