/*
 * A dialog for choosing which of the caller's graph names to save. buildForm lays out a header
 * with a tristate "all" box above a one-column table, and addRow puts one row per name, each a
 * label and a check box. choiceChanged rebuilds the chosen names from the row boxes, copies them
 * into the caller's list and sets the "all" box to match. allCheckedChanged pushes a checked or
 * unchecked "all" box down to every row. Each row change then runs choiceChanged again, and those
 * nested calls settle because setting a box to the state it already has emits nothing.
 */
#include "XlsxSaveBox.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// Builds a header label in 11-point bold, centred text, parented to the header so the layout owns
// it.
QLabel *titleLabel(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setPointSize(11);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

XlsxSaveBox::XlsxSaveBox(QStringList *selection, QWidget *parent) : QDialog(parent), selection(selection)
{
    // The form must exist before the connect below, which needs allCheckBox.
    buildForm();
    setWindowTitle(tr("Save graphs"));
    names = *selection;
    setStyleSheet(QStringLiteral("QGroupBox { border: none }"));
    connect(allCheckBox, &QCheckBox::stateChanged, this, &XlsxSaveBox::allCheckedChanged);

    // No rows exist yet, so the allCheckedChanged call this fires has no boxes to change. Rows are
    // added after it, so this does not override each row's own default.
    allCheckBox->setCheckState(Qt::Checked);
    for (const QString &name : qAsConst(names))
        addRow(name);
    // A row shown unchecked must not be saved.
    choiceChanged();

    // The application's palette, which the theme sets: a fixed one would
    // leave the header dark on the light theme.
    show();
}

// Only allCheckBox and tableWidget are kept as members; every other widget is reached through the
// layout and owned by its parent.
void XlsxSaveBox::buildForm()
{
    setObjectName(QStringLiteral("XlsxSaveBox"));
    resize(400, 300);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(5);
    verticalLayout->setContentsMargins(5, 5, 5, 5);

    auto *headerBox = new QGroupBox(this);
    headerBox->setObjectName(QStringLiteral("HeaderBox"));
    headerBox->setMaximumHeight(35);
    auto *horizontalLayout = new QHBoxLayout(headerBox);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->addWidget(titleLabel(tr("Graph"), QStringLiteral("lgraph"), headerBox));
    auto *line = new QFrame(headerBox);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    horizontalLayout->addWidget(line);
    auto *saveLayout = new QHBoxLayout;
    saveLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    saveLayout->setSpacing(0);
    saveLayout->addWidget(titleLabel(tr("Save"), QStringLiteral("lsave"), headerBox));
    allCheckBox = new QCheckBox(headerBox);
    allCheckBox->setObjectName(QStringLiteral("allCheckBox"));
    // Tristate, so clicking cycles unchecked, partly checked, checked; allCheckedChanged turns a
    // partial state that matches no mix of rows into a full one.
    allCheckBox->setTristate(true);
    allCheckBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    saveLayout->addWidget(allCheckBox);
    horizontalLayout->addLayout(saveLayout);
    verticalLayout->addWidget(headerBox);

    tableWidget = new QTableWidget(this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setColumnCount(1);
    tableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableWidget->setAutoScroll(false);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setDropIndicatorShown(false);
    tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    tableWidget->setShowGrid(false);
    tableWidget->horizontalHeader()->setVisible(false);
    tableWidget->verticalHeader()->setVisible(false);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->verticalHeader()->setDefaultSectionSize(45);
    tableWidget->verticalHeader()->setMinimumSectionSize(35);
    verticalLayout->addWidget(tableWidget);

    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setCenterButtons(false);
    verticalLayout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Rows are appended in the order of names, so boxes[i] always belongs to names[i]; choiceChanged
// relies on that pairing.
void XlsxSaveBox::addRow(const QString &name)
{
    const int row = tableWidget->rowCount();
    tableWidget->insertRow(row);
    auto *rowBox = new QGroupBox;
    auto *layout = new QHBoxLayout(rowBox);
    auto *label = new QLabel(name, rowBox);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 0, Qt::AlignCenter);
    auto *box = new QCheckBox(rowBox);
    // A row named "Capture" (as translated) starts unchecked and every other row starts checked.
    // The state is set before the connect, so building rows does not run choiceChanged once per
    // row.
    box->setChecked(name != tr("Capture"));
    layout->addWidget(box, 0, Qt::AlignCenter);
    tableWidget->setCellWidget(row, 0, rowBox);
    boxes << box;
    connect(box, &QCheckBox::stateChanged, this, &XlsxSaveBox::choiceChanged);
}

// Setting the "all" box below may call allCheckedChanged. With a full or empty choice, every box
// already has the state it would get, so no further change follows.
void XlsxSaveBox::choiceChanged()
{
    chosen.clear();
    for (int i = 0; i < boxes.size(); ++i) {
        if (boxes[i]->isChecked())
            chosen << names[i];
    }
    if (chosen.isEmpty())
        allCheckBox->setCheckState(Qt::Unchecked);
    else if (chosen.size() == boxes.size())
        allCheckBox->setCheckState(Qt::Checked);
    else
        allCheckBox->setCheckState(Qt::PartiallyChecked);
    *selection = chosen;
}

// Example with three rows: choosing unchecked clears them one by one. The first two changes make
// choiceChanged set a partial state, which is left alone because one or two rows are still
// checked; the last change sets unchecked, which finds nothing left to change.
void XlsxSaveBox::allCheckedChanged(int state)
{
    switch (state) {
    case Qt::Unchecked:
    case Qt::Checked:
        for (QCheckBox *box : qAsConst(boxes))
            box->setChecked(state == Qt::Checked);
        break;
    case Qt::PartiallyChecked: {
        int checked = 0;
        for (const QCheckBox *box : qAsConst(boxes))
            checked += box->isChecked() ? 1 : 0;
        // A click from unchecked lands on partial, which with no row checked is turned into
        // checked so that all rows get checked. A partial state with every row checked becomes
        // unchecked in the same way.
        if (checked == 0)
            allCheckBox->setCheckState(Qt::Checked);
        else if (checked == boxes.size())
            allCheckBox->setCheckState(Qt::Unchecked);
        break;
    }
    default:
        break;
    }
}
