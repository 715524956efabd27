#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

struct COperation;
class QDialog;
class QGridLayout;
class QPushButton;

// Lists the chart's math operations, one row each (switch, name, remove and
// settings buttons), and creates or edits them in the "Add Operation" dialog.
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

    // For tests: the grid and the add button; how the "Add Operation" dialog
    // is run (modal by default).
    QGridLayout *grid() const { return layout; }
    QPushButton *addButton() const { return addBtn; }
    static std::function<int(QDialog &)> &dialogRunner();

Q_SIGNALS:
    void newOperations();
    void opDeleted(QString name);

private Q_SLOTS:
    void addOperation();
    void removeOperation();
    void configOperation();
    COperation *getOperationDialog(COperation *op);
    COperation *getOperationDialog();

private:
    void createRow(COperation *op);
    int nextFreeRow() const;

    QList<COperation *> operations; // owned, with their row widgets
    QStringList spectrumNames;
    QGridLayout *layout;
    QPushButton *addBtn;
    int theme;
};
