#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CListWidget;
class QDialogButtonBox;

// The small list dialog that names the sources of a module without memory
// (UV or IR module). The user may rename an entry by double-clicking it.
class moduleTypeDialog : public QDialog
{
    Q_OBJECT

public:
    moduleTypeDialog();
    ~moduleTypeDialog() override;

    // Appends one entry per text, in order.
    void setItems(const QStringList &items);
    // Empty when the list has no current entry.
    QString currentText() const;

    // The choices offered for a UV or IR module: "UV1 / UV2",
    // "UV source / White source", "IR1 / IR2".
    static QStringList uvModuleChoices();
    // Titles the dialog "Select module" and lists uvModuleChoices().
    void offerUVModules();
    // The sources the current entry names: ids 0, 1, ...; empty when there
    // is no current entry or its text is empty.
    QList<QPair<int, QString>> chosenSources() const;
    // Runs the "Select module" dialog modally and returns the sources named by
    // the current entry, whether the user pressed OK or Cancel: ids 0, 1, ...
    // Empty when there is no current entry or its text is empty.
    static QList<QPair<int, QString>> askUVModuleSources();

public Q_SLOTS:
    // Offers to rename entry itemId; an empty or cancelled answer keeps it.
    void onElementDoubleClicked(int itemId);

private:
    CListWidget *list;
    QDialogButtonBox *buttons;
};
