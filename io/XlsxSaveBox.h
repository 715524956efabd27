#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QTableWidget;

// The "Save graphs" dialog: one row per graph name with a box to choose it,
// and an "all" box over them (unchecked, partly checked, checked). The
// caller's list is kept equal to the checked rows' names at every change.
class XlsxSaveBox : public QDialog
{
    Q_OBJECT

public:
    // Builds and shows the dialog over selection (not owned; it must outlive
    // the dialog); the caller then runs it modally.
    explicit XlsxSaveBox(QStringList *selection, QWidget *parent = nullptr);

    QCheckBox *allBox() const { return allCheckBox; }
    // The row boxes, in row order.
    const QList<QCheckBox *> &rowBoxes() const { return boxes; }

public Q_SLOTS:
    void choiceChanged();

private Q_SLOTS:
    // 0 unchecked, 1 partly checked, 2 checked.
    void allCheckedChanged(int state);

private:
    void buildForm();
    void addRow(const QString &name);

    QStringList *selection; // the caller's list; not owned
    QStringList names;      // shown, copied from the caller's list
    QStringList chosen;
    QList<QCheckBox *> boxes; // children of the table's rows
    QCheckBox *allCheckBox = nullptr;
    QTableWidget *tableWidget = nullptr;
};
