/*
 * Checks the dialog that picks which graphs to save: it takes a pointer to a list of names, shows
 * one check box per name plus a tri-state "all" box, and rewrites the list in place to hold only
 * the checked names. The tests reach the boxes through rowBoxes() and allBox() and compare both
 * the box states and the list after each click.
 */
#include "XlsxSaveBox.h"

#include <QCheckBox>
#include <QtTest>

class TstXlsxSaveBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captureUncheckedByDefault();
    void allBoxFollowsTheRows();
    void clickingTheAllBox();
    void onlyCaptureGivesNothing();
};

// "Capture" starts unchecked, so OK without a click saves only the others.
void TstXlsxSaveBox::captureUncheckedByDefault()
{
    QStringList selection{"Capture", "Sample"};
    // The list is given by pointer and is already cut down once the constructor returns, before
    // any click, as the last check shows.
    XlsxSaveBox box(&selection);
    QCOMPARE(box.windowTitle(), QStringLiteral("Save graphs"));
    QCOMPARE(box.rowBoxes().size(), 2);
    QVERIFY(!box.rowBoxes()[0]->isChecked());
    QVERIFY(box.rowBoxes()[1]->isChecked());
    // One row of two checked puts the all box in the partial state.
    QCOMPARE(box.allBox()->checkState(), Qt::PartiallyChecked);
    QCOMPARE(selection, QStringList{"Sample"});
}

void TstXlsxSaveBox::allBoxFollowsTheRows()
{
    QStringList selection{"A", "B", "C"};
    XlsxSaveBox box(&selection);
    QCOMPARE(box.allBox()->checkState(), Qt::Checked);
    box.rowBoxes()[1]->click();
    QCOMPARE(box.allBox()->checkState(), Qt::PartiallyChecked);
    // Unchecking the middle row drops "B" and keeps the others in their row order.
    QCOMPARE(selection, (QStringList{"A", "C"}));
    box.rowBoxes()[0]->click();
    box.rowBoxes()[2]->click();
    QCOMPARE(box.allBox()->checkState(), Qt::Unchecked);
    QVERIFY(selection.isEmpty());
    box.rowBoxes()[2]->click();
    box.rowBoxes()[0]->click();
    box.rowBoxes()[1]->click();
    QCOMPARE(box.allBox()->checkState(), Qt::Checked);
    // Rows are rechecked in the order C, A, B, yet the list comes back as A, B, C: it follows the
    // row order, not the click order.
    QCOMPARE(selection, (QStringList{"A", "B", "C"}));
}

// A click moves the all box on: checked -> unchecked -> (partly ->) checked.
void TstXlsxSaveBox::clickingTheAllBox()
{
    QStringList selection{"Capture", "Sample", "Other"};
    XlsxSaveBox box(&selection);
    // "Capture" starts unchecked and the two other rows start checked, hence partial.
    QCOMPARE(box.allBox()->checkState(), Qt::PartiallyChecked);
    box.allBox()->click();
    QCOMPARE(box.allBox()->checkState(), Qt::Checked);
    QCOMPARE(selection, (QStringList{"Capture", "Sample", "Other"}));
    box.allBox()->click();
    QCOMPARE(box.allBox()->checkState(), Qt::Unchecked);
    QVERIFY(selection.isEmpty());
    for (const QCheckBox *row : box.rowBoxes())
        QVERIFY(!row->isChecked());
    // From unchecked the partial state would be next: every row is checked.
    box.allBox()->click();
    QCOMPARE(box.allBox()->checkState(), Qt::Checked);
    QCOMPARE(selection.size(), 3);
}

void TstXlsxSaveBox::onlyCaptureGivesNothing()
{
    QStringList selection{"Capture"};
    XlsxSaveBox box(&selection);
    // With its only row unchecked, the all box is unchecked and the list ends empty.
    QCOMPARE(box.allBox()->checkState(), Qt::Unchecked);
    QVERIFY(selection.isEmpty());
}

// QTEST_MAIN is used here because the test builds widgets.
QTEST_MAIN(TstXlsxSaveBox)
#include "tst_xlsxsavebox.moc"
