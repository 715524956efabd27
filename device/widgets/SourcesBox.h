#pragma once

#include "EepromRecords.h"

#include <QGroupBox>
#include <QList>
#include <QPair>
#include <QString>

class QAbstractButton;
class QButtonGroup;
class QScrollArea;
class SourceButtonLayout;

// The radio buttons with which the user chooses the light source of each
// capture. Ids: -1 "None", else the 0-based position in the source table.
// "None" is first and is checked after every rebuild. The buttons scroll
// when the box is given less than their height.
class SourcesBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit SourcesBox(QWidget *parent = nullptr);
    ~SourcesBox() override;

    // -1 for "None" and when nothing is checked.
    int checkedSourceId() const;
    void selectNone();
    // "None" first, then one button per pair in list order. The checked
    // source stays checked when the new list holds it under the same name;
    // otherwise "None" is, and choiceDropped tells so.
    void setSources(const QList<QPair<int, QString>> &sources);
    // Empty when there is no such button (so -1 gives an empty text).
    QString sourceName(int id) const;
    // Every source's name, "None" aside, in list order.
    QStringList sourceNames() const;
    // Leaves only "None".
    void clearSources();

public Q_SLOTS:
    // One button per record, named after the record.
    void onNewSourceArray(QList<EEPROM_SOURCE_STRUCT_V4> sources);
    // -1 checks "None"; an id without a button changes nothing. Silent.
    void setSourceChecked(int id);

Q_SIGNALS:
    // A user click only; selections made by the program stay silent.
    void selectedSourceChanged();
    // A rebuild lost the checked source: "None" is checked now.
    void choiceDropped(const QString &name);
    // The list of sources was set again (their names may have changed).
    void sourcesChanged();
    // Another button is checked, by a click or by the program.
    void checkedSourceChanged();

protected:
    void changeEvent(QEvent *event) override;

private Q_SLOTS:
    void onIdClicked(int id);

private:
    void addSourceButton(int id, const QString &text);
    // -1 finds "None"; null when there is no button for id.
    QAbstractButton *buttonFor(int id) const;

    QButtonGroup *group;        // owned (Qt child)
    QScrollArea *scroller;      // owned (Qt child): holds the buttons
    SourceButtonLayout *layout; // owned: deleted with the box (in its scrolled list)
};
