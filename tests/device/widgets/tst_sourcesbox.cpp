/*
 * Tests the source selector: a column of radio buttons headed by "None", filled from id/name pairs
 * or from the module's source records, plus the module-type question that turns an entry's text
 * into those pairs. Program calls (setSources, setSourceChecked, onNewSourceArray, clearSources,
 * selectNone) never emit selectedSourceChanged; only user clicks do, and rereading the table emits
 * choiceDropped when the user's choice cannot be kept. ModalResponder answers, in scripted order,
 * each modal dialog that askUVModuleSources opens, and records what it saw. The scroll test builds
 * the dock's column of box and switches at a fixed size to check layout and scrolling.
 */
#include "CListWidget.h"
#include "ModuleTypeChoice.h"
#include "ModuleTypeDialog.h"
#include "SourcesBox.h"
#include "Switch.h"

#include "../support/ModalResponder.h"

#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>

using SourceList = QList<QPair<int, QString>>;

// The alias gives the pair list one name without a comma, and the registration lets QTest store it
// in data rows and QFETCH read it back.
Q_DECLARE_METATYPE(SourceList)

namespace
{

// Builds a record the way the module's memory holds it: every byte zero except the name, which is
// cut to the field's size.
EEPROM_SOURCE_STRUCT_V4 record(const QByteArray &name)
{
    EEPROM_SOURCE_STRUCT_V4 r;
    // Zeroing first means a shorter name is followed by NUL bytes and every other field reads as
    // zero.
    std::memset(&r, 0, sizeof r);
    // A name at least as long as the field fills it with no NUL after it, which the "name fills
    // the field" row relies on.
    std::memcpy(r.name, name.constData(), size_t(qMin(name.size(), int(sizeof r.name))));
    return r;
}

// The button texts from top to bottom.
QStringList buttonTexts(const SourcesBox &box)
{
    // The tests compare this against the expected top-to-bottom order, so they depend on
    // findChildren returning the buttons in the order the box created them.
    QStringList texts;
    const auto buttons = box.findChildren<QRadioButton *>();
    for (const QRadioButton *button : buttons)
        texts << button->text();
    return texts;
}

// Returns the first button with exactly this text, or nullptr when there is none.
QRadioButton *buttonNamed(const SourcesBox &box, const QString &text)
{
    const auto buttons = box.findChildren<QRadioButton *>();
    for (QRadioButton *button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The module-type dialog's list of entries; the first CListWidget found under the dialog.
CListWidget *listOf(QWidget *dialog)
{
    return dialog->findChild<CListWidget *>();
}

// Makes row current, then closes the dialog with next; row -1 leaves no entry current, which
// askUVModuleSources answers with an empty list.
ModalResponder::Step selectRow(int row, ModalResponder::Step next)
{
    return ModalResponder::inspect([row](QWidget *window) { listOf(window)->setCurrentRow(row); }, std::move(next));
}

// Double-clicks entry row of the dialog's list, then closes the dialog with next.
ModalResponder::Step doubleClickRow(int row, ModalResponder::Step next)
{
    // The click and double click go to the viewport at the item's centre, since visualItemRect is
    // in viewport coordinates.
    return ModalResponder::inspect(
        [row](QWidget *window) {
            CListWidget *list = listOf(window);
            const QRect rect = list->visualItemRect(list->item(row));
            // QTest's double click on a widget is the second press alone: the
            // first click, which makes the entry current, is the user's own.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
            // In renameEntry this double click opens the "Rename sources" input dialog, which the
            // responder's next step answers.
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        },
        std::move(next));
}

} // namespace

// QtTest runs each slot in turn, once per row of its _data slot when one exists.
class TstSourcesBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshSelectorHoldsOnlyNone();
    void setSources();
    void sourceArray_data();
    void sourceArray();
    void programSelection_data();
    void programSelection();
    void userClicks();
    void rebuildChecksNoneSilently();
    void rereadKeepsTheChoice_data();
    void rereadKeepsTheChoice();
    void manySourcesScroll_data();
    void manySourcesScroll();

    void moduleTypeText_data();
    void moduleTypeText();
    void moduleTypeQuestion_data();
    void moduleTypeQuestion();
    void renameEntry_data();
    void renameEntry();
    void moduleTypeChoiceFillsSelector();
};

// A new box has only "None", checked, so the checked id is -1; sourceName gives an empty string
// for -1 and for ids with no button.
void TstSourcesBox::freshSelectorHoldsOnlyNone()
{
    SourcesBox box;
    QCOMPARE(buttonTexts(box), QStringList{QStringLiteral("None")});
    QVERIFY(buttonNamed(box, QStringLiteral("None"))->isChecked());
    QCOMPARE(box.checkedSourceId(), -1);
    QCOMPARE(box.sourceName(-1), QString());
    QCOMPARE(box.sourceName(0), QString());
}

void TstSourcesBox::setSources()
{
    SourcesBox box;
    // Names are shown verbatim, trailing blank included.
    box.setSources({{0, QStringLiteral("UV1 ")}, {1, QStringLiteral("UV2")}});

    QCOMPARE(buttonTexts(box), (QStringList{QStringLiteral("None"), QStringLiteral("UV1 "), QStringLiteral("UV2")}));
    QCOMPARE(box.checkedSourceId(), -1);
    QCOMPARE(box.sourceName(0), QStringLiteral("UV1 "));
    QCOMPARE(box.sourceName(1), QStringLiteral("UV2"));
    QCOMPARE(box.sourceName(2), QString());
    QCOMPARE(box.sourceName(-1), QString());

    // A second call replaces the entries, it does not add to them.
    box.setSources({{0, QStringLiteral("Laser")}});
    QCOMPARE(buttonTexts(box), (QStringList{QStringLiteral("None"), QStringLiteral("Laser")}));
}

// Each name becomes one record; texts are the buttons expected after "None", one per record in
// order.
void TstSourcesBox::sourceArray_data()
{
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("empty table") << QList<QByteArray>{} << QStringList{};
    QTest::newRow("three records") << QList<QByteArray>{"White", "UV 365", "IR 850"}
                                   << QStringList{QStringLiteral("White"), QStringLiteral("UV 365"),
                                                  QStringLiteral("IR 850")};
    QTest::newRow("name fills the field, no NUL")
        << QList<QByteArray>{"ABCDEFGHIJKLMN"} << QStringList{QStringLiteral("ABCDEFGHIJKLMN")};
    QTest::newRow("text after the NUL ignored")
        << QList<QByteArray>{QByteArray("Red\0old", 7)} << QStringList{QStringLiteral("Red")};
    // The single byte is read as Latin-1 and must give the same character as the two-byte UTF-8
    // form on the right.
    QTest::newRow("Latin-1") << QList<QByteArray>{"\xb5Lamp"} << QStringList{QString::fromUtf8("\xc2\xb5Lamp")};
    // Empty or all-blank names become "Source N" with N the record's index plus one: an unnamed
    // second record shows "Source 2".
    QTest::newRow("empty name") << QList<QByteArray>{""} << QStringList{QStringLiteral("Source 1")};
    QTest::newRow("blank name") << QList<QByteArray>{"   "} << QStringList{QStringLiteral("Source 1")};
    QTest::newRow("unnamed second source") << QList<QByteArray>{"White", ""}
                                           << QStringList{QStringLiteral("White"), QStringLiteral("Source 2")};
}

void TstSourcesBox::sourceArray()
{
    QFETCH(QList<QByteArray>, names);
    QFETCH(QStringList, texts);

    QList<EEPROM_SOURCE_STRUCT_V4> records;
    for (const QByteArray &name : names)
        records << record(name);
    SourcesBox box;
    // Older entries with one checked show that a new array replaces them and falls back to "None".
    box.setSources({{0, QStringLiteral("old")}, {1, QStringLiteral("older")}});
    box.setSourceChecked(1);
    // The spy starts after the setup, so it counts only what onNewSourceArray emits, which must be
    // nothing.
    QSignalSpy changed(&box, &SourcesBox::selectedSourceChanged);

    box.onNewSourceArray(records);

    QCOMPARE(buttonTexts(box), QStringList{QStringLiteral("None")} + texts);
    for (int id = 0; id < texts.size(); ++id)
        QCOMPARE(box.sourceName(id), texts.at(id));
    // The id just past the last record has no name.
    QCOMPARE(box.sourceName(texts.size()), QString());
    QCOMPARE(box.checkedSourceId(), -1);
    QCOMPARE(changed.count(), 0);
}

// Ids are row positions in the array; an id with no button leaves the earlier check in place.
void TstSourcesBox::programSelection_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("checked");

    // Three sources, source 1 checked before.
    QTest::newRow("another source") << 2 << 2;
    QTest::newRow("first source") << 0 << 0;
    QTest::newRow("-1 checks None") << -1 << -1;
    QTest::newRow("the checked one") << 1 << 1;
    // Three records give ids 0 to 2, so both 5 and 3 fall outside and source 1 stays checked.
    QTest::newRow("id without a button") << 5 << 1;
    QTest::newRow("id just past the table") << 3 << 1;
}

void TstSourcesBox::programSelection()
{
    QFETCH(int, id);
    QFETCH(int, checked);

    SourcesBox box;
    box.onNewSourceArray({record("A"), record("B"), record("C")});
    box.setSourceChecked(1);
    QSignalSpy changed(&box, &SourcesBox::selectedSourceChanged);

    // A program selection is never reported through selectedSourceChanged, whatever id it is
    // given.
    box.setSourceChecked(id);

    QCOMPARE(box.checkedSourceId(), checked);
    QCOMPARE(changed.count(), 0);
    int checkedButtons = 0;
    const auto buttons = box.findChildren<QRadioButton *>();
    for (const QRadioButton *button : buttons)
        checkedButtons += button->isChecked() ? 1 : 0;
    // Exactly one button is checked after every row: the buttons stay exclusive, including when
    // the id is refused.
    QCOMPARE(checkedButtons, 1);
}

void TstSourcesBox::userClicks()
{
    SourcesBox box;
    box.onNewSourceArray({record("A"), record("B"), record("C")});
    // The box must be shown and exposed for the mouse clicks to reach the buttons.
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy changed(&box, &SourcesBox::selectedSourceChanged);

    QRadioButton *b = buttonNamed(box, QStringLiteral("B"));
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(box.checkedSourceId(), 1);

    // Clicking the checked button again is reported again.
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    // Each user click emits, so the count goes 1, 2, 3 across the three clicks even though the
    // second changes nothing.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(box.checkedSourceId(), 1);

    QRadioButton *none = buttonNamed(box, QStringLiteral("None"));
    QTest::mouseClick(none, Qt::LeftButton, Qt::NoModifier, none->rect().center());
    QCOMPARE(changed.count(), 3);
    QCOMPARE(box.checkedSourceId(), -1);
}

// The module's table read again (after a calibration re-reads the board and
// module) keeps the user's source while it is still there under its name.
void TstSourcesBox::rereadKeepsTheChoice_data()
{
    QTest::addColumn<QStringList>("reread");
    QTest::addColumn<int>("checked");
    QTest::newRow("same table") << QStringList{"White", "Lamp"} << 1;
    QTest::newRow("source renamed") << QStringList{"White", "UV"} << -1;
    QTest::newRow("source gone") << QStringList{"White"} << -1;
    QTest::newRow("empty memory") << QStringList{} << -1;
}

// The choice survives a reread only if the same id still carries the same name; otherwise the box
// falls back to "None".
void TstSourcesBox::rereadKeepsTheChoice()
{
    QFETCH(QStringList, reread);
    QFETCH(int, checked);
    const auto records = [](const QStringList &names) {
        QList<EEPROM_SOURCE_STRUCT_V4> list;
        for (const QString &name : names) {
            // Value-initialised, so the record is all zero before the name is copied.
            EEPROM_SOURCE_STRUCT_V4 record{};
            // qstrncpy copies at most the field size less one byte and always ends with a NUL.
            qstrncpy(record.name, name.toLatin1().constData(), sizeof record.name);
            list << record;
        }
        return list;
    };
    SourcesBox box;
    box.onNewSourceArray(records({"White", "Lamp"}));
    QRadioButton *lamp = buttonNamed(box, QStringLiteral("Lamp"));
    // A user click chooses "Lamp" (id 1) before the spies start, so its own signal is not counted.
    QTest::mouseClick(lamp, Qt::LeftButton, Qt::NoModifier, lamp->rect().center());
    QSignalSpy changed(&box, &SourcesBox::selectedSourceChanged);
    QSignalSpy dropped(&box, &SourcesBox::choiceDropped);

    // Rereads never emit selectedSourceChanged; a lost choice is announced only through
    // choiceDropped.
    box.onNewSourceArray(records(reread));
    QCOMPARE(box.checkedSourceId(), checked);
    QCOMPARE(changed.count(), 0);
    // Losing the choice is told, with the name the user chose.
    QCOMPARE(dropped.count(), checked == -1 ? 1 : 0);
    if (checked == -1)
        QCOMPARE(dropped.first().at(0).toString(), QStringLiteral("Lamp"));
}

// clearSources and selectNone both leave "None" checked without emitting.
void TstSourcesBox::rebuildChecksNoneSilently()
{
    SourcesBox box;
    box.setSources({{0, QStringLiteral("A")}, {1, QStringLiteral("B")}});
    box.setSourceChecked(1);
    QSignalSpy changed(&box, &SourcesBox::selectedSourceChanged);

    box.clearSources();
    QCOMPARE(buttonTexts(box), QStringList{QStringLiteral("None")});
    QCOMPARE(box.checkedSourceId(), -1);
    QCOMPARE(box.sourceName(1), QString());

    box.setSources({{0, QStringLiteral("A")}});
    box.setSourceChecked(0);
    box.selectNone();
    QCOMPARE(box.checkedSourceId(), -1);
    QCOMPARE(changed.count(), 0);
}

// afterShow fills the box after the panel is on screen, as when the board is read late.
void TstSourcesBox::manySourcesScroll_data()
{
    QTest::addColumn<int>("sources");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<bool>("afterShow"); // the board is read after the window shows
    QTest::newRow("2 sources") << 2 << false << false;
    QTest::newRow("17 sources") << 17 << true << false;
    QTest::newRow("2 sources, read once shown") << 2 << false << true;
    QTest::newRow("17 sources, read once shown") << 17 << true << true;
}

// The box shares a panel of a fixed height (the screen's) with switches, as
// in the main window's dock. Many sources scroll; nothing is squeezed below
// the height it asks for, and a few sources show without a scroll bar.
void TstSourcesBox::manySourcesScroll()
{
    QFETCH(int, sources);
    QFETCH(bool, scrolls);
    QFETCH(bool, afterShow);
    QWidget panel;
    // Column order matches the dock: the box on top, then three switches, then a stretch.
    auto *column = new QVBoxLayout(&panel);
    auto *box = new SourcesBox(&panel);
    column->addWidget(box);
    QList<QWidget *> switches;
    for (const char *text : {"Auto", "Cyclic capture", "live feed"}) {
        auto *below = new Switch(&panel);
        below->setText(QLatin1String(text));
        column->addWidget(below);
        switches << below;
    }
    SourceList list;
    for (int k = 0; k < sources; ++k)
        list << qMakePair(k, QStringLiteral("Source %1").arg(k + 1));
    // Room to spare below, as in the dock.
    column->addStretch();
    if (!afterShow)
        box->setSources(list);
    // At 300 by 320 pixels, two sources fit without scrolling and seventeen do not.
    panel.setFixedSize(300, 320);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    if (afterShow) {
        box->setSources(list);
        // The new entries are shown, then laid out, on later turns of the loop.
        QTest::qWait(100);
    }

    const auto buttons = box->findChildren<QRadioButton *>();
    // One button per source plus "None": seventeen sources give 18 buttons.
    QCOMPARE(buttons.size(), sources + 1);
    // Every switch and button keeps at least its preferred height; the message names the widget
    // and both heights.
    for (QWidget *w : switches + QList<QWidget *>(buttons.cbegin(), buttons.cend()))
        QVERIFY2(w->height() >= w->sizeHint().height(),
                 qPrintable(QStringLiteral("%1: %2 < %3").arg(w->property("text").toString()).arg(w->height())
                                .arg(w->sizeHint().height())));
    auto *area = box->findChild<QScrollArea *>();
    QVERIFY(area);
    // Every button lives inside the box's scroll area, so the area is what scrolls.
    for (QRadioButton *button : buttons)
        QVERIFY(area->isAncestorOf(button));
    QCOMPARE(area->verticalScrollBar()->isVisible(), scrolls);
    // As many as fit are shown: every source when they fit, else all the
    // room the panel has left (nothing of it goes to the stretch below).
    if (scrolls) {
        const int bottom = switches.last()->geometry().bottom();
        // The last switch's bottom must reach the panel's inner bottom edge within 2 pixels, so
        // the stretch gets none of the height.
        QVERIFY2(bottom >= panel.height() - column->contentsMargins().bottom() - 2,
                 qPrintable(QStringLiteral("room left below %1 of %2").arg(bottom).arg(panel.height())));
    } else {
        // Without a scroll bar the viewport is at least as tall as the whole button column asks
        // for.
        QVERIFY(area->viewport()->height() >= area->widget()->sizeHint().height());
    }
    // The last source can be scrolled to and chosen.
    area->ensureWidgetVisible(buttons.last());
    // The button's geometry is in the scrolled content widget's coordinates; adding the widget's
    // position (negative once scrolled) gives viewport coordinates.
    QVERIFY(area->viewport()->rect().contains(buttons.last()->geometry().translated(area->widget()->pos()).center()));
    QTest::mouseClick(buttons.last(), Qt::LeftButton, Qt::NoModifier, buttons.last()->rect().center());
    // The last button is the last source: seventeen sources give id 16.
    QCOMPARE(box->checkedSourceId(), sources - 1);
}

// Rows give an entry's text and the pairs it yields: split at each slash, ids from 0, one leading
// blank dropped from each part, trailing blanks kept.
void TstSourcesBox::moduleTypeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SourceList>("sources");

    QTest::newRow("UV1 / UV2") << "UV1 / UV2" << SourceList{{0, "UV1 "}, {1, "UV2"}};
    QTest::newRow("UV source / White source")
        << "UV source / White source" << SourceList{{0, "UV source "}, {1, "White source"}};
    QTest::newRow("IR1 / IR2") << "IR1 / IR2" << SourceList{{0, "IR1 "}, {1, "IR2"}};
    QTest::newRow("no slash: one source") << "Deep UV" << SourceList{{0, "Deep UV"}};
    QTest::newRow("two slashes: three sources") << "A/B/C" << SourceList{{0, "A"}, {1, "B"}, {2, "C"}};
    QTest::newRow("empty part kept") << "A//B" << SourceList{{0, "A"}, {1, ""}, {2, "B"}};
    // "  A /  B" gives " A " and " B": only one of each part's leading blanks goes.
    QTest::newRow("only one leading blank dropped") << "  A /  B" << SourceList{{0, " A "}, {1, " B"}};
    QTest::newRow("slash only") << "/" << SourceList{{0, ""}, {1, ""}};
    // An empty text yields no pairs at all, while "/" yields two empty names.
    QTest::newRow("empty text: nothing") << "" << SourceList{};
}

void TstSourcesBox::moduleTypeText()
{
    QFETCH(QString, text);
    QFETCH(SourceList, sources);

    QCOMPARE(ModuleTypeChoice::sourcesFromText(text), sources);
}

void TstSourcesBox::moduleTypeQuestion_data()
{
    // -2 leaves the list as the dialog shows it, -1 leaves no entry current, other values pick
    // that row.
    QTest::addColumn<int>("row"); // -2: leave the list as shown
    QTest::addColumn<bool>("ok");
    QTest::addColumn<SourceList>("sources");

    QTest::newRow("cancelled as shown: first entry") << -2 << false << SourceList{{0, "UV1 "}, {1, "UV2"}};
    QTest::newRow("OK as shown: first entry") << -2 << true << SourceList{{0, "UV1 "}, {1, "UV2"}};
    QTest::newRow("OK on the second entry") << 1 << true << SourceList{{0, "UV source "}, {1, "White source"}};
    QTest::newRow("cancelled on the third entry still counts") << 2 << false << SourceList{{0, "IR1 "}, {1, "IR2"}};
    QTest::newRow("no current entry: nothing") << -1 << true << SourceList{};
}

void TstSourcesBox::moduleTypeQuestion()
{
    QFETCH(int, row);
    QFETCH(bool, ok);
    QFETCH(SourceList, sources);

    QStringList shownItems;
    ModalResponder user;
    // Whether the dialog is accepted or cancelled, the current entry's sources are returned, so
    // cancel and OK give the same list.
    const ModalResponder::Step close = ok ? ModalResponder::accept() : ModalResponder::reject();
    user.then(ModalResponder::inspect(
        [&](QWidget *window) {
            CListWidget *list = listOf(window);
            for (int i = 0; i < list->count(); ++i)
                shownItems << list->item(i)->text();
            if (row != -2)
                list->setCurrentRow(row);
        },
        close));

    // askUVModuleSources opens the dialog and blocks until the responder closes it; the dialog
    // lists three entries, has no parent and is titled "Select module".
    QCOMPARE(moduleTypeDialog::askUVModuleSources(), sources);
    QCOMPARE(shownItems, (QStringList{QStringLiteral("UV1 / UV2"), QStringLiteral("UV source / White source"),
                                      QStringLiteral("IR1 / IR2")}));
    QCOMPARE(user.seen().size(), 1);
    QCOMPARE(user.seen().first().title, QStringLiteral("Select module"));
    QVERIFY(!user.seen().first().hasParent);
}

void TstSourcesBox::renameEntry_data()
{
    // A null answer cancels the rename dialog; an empty one is typed in, and neither changes the
    // entry.
    QTest::addColumn<QString>("answer"); // null: cancel the rename dialog
    QTest::addColumn<SourceList>("sources");

    QTest::newRow("renamed with two slashes") << "Blue/Green/Red" << SourceList{{0, "Blue"}, {1, "Green"}, {2, "Red"}};
    QTest::newRow("renamed without a slash") << "Laser 785" << SourceList{{0, "Laser 785"}};
    QTest::newRow("empty answer keeps the entry") << "" << SourceList{{0, "UV source "}, {1, "White source"}};
    QTest::newRow("cancelled keeps the entry") << QString() << SourceList{{0, "UV source "}, {1, "White source"}};
}

void TstSourcesBox::renameEntry()
{
    QFETCH(QString, answer);
    QFETCH(SourceList, sources);

    QString prefilled;
    bool renameHasParent = false;
    ModalResponder user;
    // The first step double-clicks the second entry and accepts the list dialog; the second step
    // answers the rename dialog the double click opens.
    user.then(doubleClickRow(1, ModalResponder::accept()))
        .then(ModalResponder::inspect(
            [&](QWidget *window) {
                // The static_cast matches the QInputDialog class name checked below; the field
                // holds the entry's current text.
                prefilled = static_cast<QInputDialog *>(window)->textValue();
                renameHasParent = window->parentWidget() != nullptr;
            },
            answer.isNull() ? ModalResponder::reject() : ModalResponder::enterText(answer)));

    // A renamed entry is split like any other: "Blue/Green/Red" gives three sources.
    QCOMPARE(moduleTypeDialog::askUVModuleSources(), sources);
    // Both scripted steps ran, and exactly two dialogs were seen.
    QCOMPARE(user.pending(), 0);
    QCOMPARE(user.seen().size(), 2);
    const ModalResponder::Seen &rename = user.seen().at(1);
    QCOMPARE(rename.className, QStringLiteral("QInputDialog"));
    QCOMPARE(rename.title, QStringLiteral("Rename sources"));
    QCOMPARE(rename.text, QStringLiteral("new name:"));
    QCOMPARE(prefilled, QStringLiteral("UV source / White source"));
    // Unlike the list dialog, the rename dialog has a parent.
    QVERIFY(renameHasParent);
}

// The main window's question for a UV or IR module, as it fills the selector.
void TstSourcesBox::moduleTypeChoiceFillsSelector()
{
    // Two questions are scripted in turn: the first clears the current entry and accepts, the
    // second cancels with the first entry current.
    SourcesBox box;
    box.setSources({{0, QStringLiteral("kept")}});
    ModalResponder user;
    user.then(selectRow(-1, ModalResponder::accept())).then(ModalResponder::reject());

    // No current entry: the selector is left as it was.
    const SourceList none = moduleTypeDialog::askUVModuleSources();
    // An empty answer is skipped here, since setSources with no pairs would replace the entries
    // with "None" alone.
    if (!none.isEmpty())
        box.setSources(none);
    QCOMPARE(buttonTexts(box), (QStringList{QStringLiteral("None"), QStringLiteral("kept")}));

    // Cancelled with the first entry current: still names the sources.
    box.setSources(moduleTypeDialog::askUVModuleSources());
    QCOMPARE(buttonTexts(box), (QStringList{QStringLiteral("None"), QStringLiteral("UV1 "), QStringLiteral("UV2")}));
    QCOMPARE(box.checkedSourceId(), -1);
    QCOMPARE(box.sourceName(0), QStringLiteral("UV1 "));
}

// QTEST_MAIN builds the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TstSourcesBox)
#include "tst_sourcesbox.moc"
