// The legend (global reference, then the capture, then the rest, at most
// legendEntryLimit entries) and the "Set legend" dialog.

#include "OrlaChart.h"

#include "NameValidator.h"
#include "QCPLegendSimpleTextItem.h"
#include "SpectrumObjects.h"
#include "Switch.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <functional>
#include <limits>

using Spectrum::SpectrumBaseObject;

namespace
{

// Appended in the dialog to the names of objects that are not displayable. It is stripped on
// accept only from rows that received it.
const QString kInvalidMarker = QStringLiteral(" (invalid)");

// A name counts as the reference's when referenceNameAllowed refuses it.
bool isReferenceName(const QString &name)
{
    return !OrlaChart::referenceNameAllowed(name);
}

bool isCaptureName(const QString &name)
{
    return !OrlaChart::captureNameAllowed(name);
}

// Anything neither of the rules above refuses. Together the three classes cover every name.
bool isOtherName(const QString &name)
{
    return !isReferenceName(name) && !isCaptureName(name);
}

// At least two points in each display array and displayable. A graph with a single point or none
// is never listed.
bool listable(const SpectrumBaseObject *object)
{
    return object && object->displayX.size() > 1 && object->displayY.size() > 1 && object->displayable;
}

// The Button role is set for all colour groups. chooseGraphColor later reads the colour back from
// this palette, so the button holds the current choice.
void paintButton(QPushButton *button, const QColor &colour)
{
    QPalette palette = button->palette();
    palette.setBrush(QPalette::All, QPalette::Button, colour);
    button->setPalette(palette);
}

// One row of the "Set legend" dialog. markedInvalid records whether the name field was given the
// invalid suffix, so only that suffix is removed on accept.
struct LegendRow {
    SpectrumBaseObject *object;
    QLineEdit *name;
    Switch *shown;
    bool markedInvalid;
};

} // namespace

// Counts graphs that have data but no legend entry, whether hidden by the user or past the limit.
// With a limit of 5 and eight graphs holding data, all visible and listable, the count is 3 and
// the item reads "+ 3 more".
void OrlaChart::legendRefresh()
{
    listGraphsInLegend(legendEntryLimit);
    // Graphs with data that the limit or the user's hiding left out; an empty
    // graph (the global reference before one is taken) is nothing to see.
    int leftOut = 0;
    for (int i = 0; i < plottableCount(); ++i) {
        auto *graph = qobject_cast<QCPGraph *>(plottable(i));
        if (graph && !legend->hasItemWithPlottable(graph) && graph->dataCount() > 0)
            ++leftOut;
    }
    if (leftOut > 0) {
        auto *more = new QCPLegendSimpleTextItem(legend);
        more->text = tr("+ %n more", "", leftOut);
        legend->addItem(more);
    }
    // No box at all while nothing is listed.
    legend->setVisible(legend->itemCount() > 0);
}

// Runs up to three passes over the plottables in plot order, one per name class, each stopping
// once `entries` reaches the limit. The reference pass runs only while the global reference's
// graph is visible.
void OrlaChart::listGraphsInLegend(int limit)
{
    legend->clearItems();
    legend->setWrap(0); // one column
    const int plottables = plottableCount();
    int entries = 0;

    const auto addPass = [&](const std::function<bool(const QString &)> &nameClass) {
        for (int i = 0; i < plottables && entries < limit; ++i) {
            auto *graph = qobject_cast<QCPGraph *>(plottable(i));
            if (!graph || !graph->visible())
                continue;
            const SpectrumBaseObject *object = spectrumObjects.findByGraph(graph);
            if (listable(object) && nameClass(object->name)) {
                graph->addToLegend();
                ++entries;
            }
        }
    };
    const SpectrumBaseObject *global = spectrumObjects.globalReference();
    if (global && global->graph && global->graph->visible())
        addPass(isReferenceName);
    addPass(isCaptureName);
    addPass(isOtherName);
}

// Lists every graph, then searches for a font size and column count that fit the inset area.
void OrlaChart::listEveryGraphInLegend()
{
    listGraphsInLegend(std::numeric_limits<int>::max());
    legend->setVisible(legend->itemCount() > 0);
    if (legend->itemCount() == 0)
        return;
    // A list longer than the plot is high would run off it: as few columns
    // as the height allows, in a smaller font while they are wider than the
    // plot. Paper shows the chart larger than the screen: a small font reads.
    const QSize room = axisRect()->insetLayout()->rect().size();
    const int count = legend->itemCount();
    constexpr int smallestPointSize = 5;
    QFont font = legend->font();
    // For each font size, from the current size down to 5 points, columns grow from 1 until the
    // height fits. Rows per column is the ceiling of count / columns: 10 entries in 3 columns give
    // 4 rows. A fitting height with too great a width moves on to the next smaller font. If
    // nothing fits, the last layout tried stays.
    for (int pointSize = font.pointSize(); pointSize >= smallestPointSize; --pointSize) {
        font.setPointSize(pointSize);
        legend->setFont(font);
        for (int columns = 1; columns <= count; ++columns) {
            legend->setWrap((count + columns - 1) / columns);
            // Passing true re-lays out the items already in the legend, so the new wrap takes
            // effect before the size is measured.
            legend->setFillOrder(QCPLayoutGrid::foRowsFirst, true);
            const QSize size = legend->minimumOuterSizeHint();
            if (size.height() <= room.height()) {
                if (size.width() <= room.width())
                    return;
                break;
            }
        }
    }
}

// The dialog is modal and owns every widget created here, so all of them go when this method
// returns.
void OrlaChart::onLegendDoubleClicked()
{
    QDialog dialog(this);
    dialog.setMinimumWidth(400);
    dialog.setWindowTitle(tr("Set legend"));
    auto *dialogLayout = new QGridLayout(&dialog);
    dialogLayout->setContentsMargins(2, 2, 2, 2);
    auto *scrollArea = new QScrollArea(&dialog);
    scrollArea->setWidgetResizable(true);
    auto *rowsWidget = new QWidget(scrollArea);
    auto *rows = new QGridLayout(rowsWidget);
    scrollArea->setWidget(rowsWidget);
    dialogLayout->addWidget(scrollArea, 0, 0);

    rows->addWidget(new QLabel(tr("All"), rowsWidget), 0, 1);
    auto *allSwitch = new Switch(rowsWidget);
    rows->addWidget(allSwitch, 0, 2);

    // One validator, parented to the dialog, is shared by every editable name field.
    auto *validator = new NameValidator(
        QRegularExpression(QStringLiteral("globalreference"), QRegularExpression::CaseInsensitiveOption), &dialog);

    // Reference first, then captures, then the rest in list order.
    QList<SpectrumBaseObject *> ordered;
    // The first class excludes capture names, so a name in both the reference and capture classes
    // lands among the captures. Each object therefore gets exactly one row.
    for (const auto &nameClass :
         {std::function<bool(const QString &)>(
              [](const QString &n) { return isReferenceName(n) && !isCaptureName(n); }),
          std::function<bool(const QString &)>(isCaptureName), std::function<bool(const QString &)>(isOtherName)}) {
        for (SpectrumBaseObject *object : qAsConst(spectrumObjects.objects)) {
            if (nameClass(object->name))
                ordered << object;
        }
    }

    QList<LegendRow> legendRows;
    int gridRow = 1;
    for (SpectrumBaseObject *object : qAsConst(ordered)) {
        const bool markedInvalid = !object->displayable;
        auto *nameEdit = new QLineEdit(object->name + (markedInvalid ? kInvalidMarker : QString()), rowsWidget);
        // Reference objects keep their name: the field is read-only and gets no validator.
        if (object->type == Spectrum::TypeReference)
            nameEdit->setReadOnly(true);
        else
            nameEdit->setValidator(validator);
        auto *shown = new Switch(rowsWidget);
        shown->setChecked(object->graph && object->graph->realVisibility());
        auto *colourButton = new QPushButton(rowsWidget);
        if (object->graph)
            paintButton(colourButton, pickedColour(object->graph));
        // The lambda captures the raw object pointer. chooseGraphColor resolves it through
        // ownedObject in case the object has gone by the time of the click.
        connect(colourButton, &QPushButton::clicked, this,
                [this, colourButton, object] { chooseGraphColor(colourButton, object); });
        // The All switch sets every row's switch. Changing a single row does not move the All
        // switch.
        connect(allSwitch, &QAbstractButton::toggled, shown, &QAbstractButton::setChecked);

        rows->addWidget(nameEdit, gridRow, 0);
        rows->addWidget(shown, gridRow, 1);
        rows->addWidget(colourButton, gridRow, 2);
        ++gridRow;
        legendRows.append({object, nameEdit, shown, markedInvalid});
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialogLayout->addWidget(buttons, 1, 0);

    // On Cancel, names and visibility are left as they were. Colours picked meanwhile were already
    // applied by chooseGraphColor.
    if (dialog.exec() != QDialog::Accepted)
        return;

    // Rows are numbered by the objects' list order, not by their place in the dialog.
    for (int k = 0; k < spectrumObjects.objects.size(); ++k) {
        SpectrumBaseObject *object = spectrumObjects.objects.at(k);
        const auto row = std::find_if(legendRows.cbegin(), legendRows.cend(),
                                      [object](const LegendRow &r) { return r.object == object; });
        if (row == legendRows.cend())
            continue;
        if (object->graph)
            object->graph->setVisible(row->shown->isChecked());
        QString name = row->name->text();
        // Only a suffix the dialog added is removed. A name the user typed ending in the same text
        // is kept as typed.
        if (row->markedInvalid && name.endsWith(kInvalidMarker))
            name.chop(kInvalidMarker.size());
        // Compared with the old name before setName, so a renamed object stops being the live
        // capture.
        object->liveCapture = object->liveCapture && name == object->name;
        // The object itself is passed to uniqueName, and the result becomes the name actually
        // stored and emitted.
        object->setName(spectrumObjects.uniqueName(name, object));
        emit nameChanged(k, object->name);
    }
    legendRefresh();
    refresh(true);
}

// The colour dialog opens on the button's current colour. An invalid result, as from Cancel,
// leaves the button unchanged.
void OrlaChart::chooseGraphColor(QPushButton *button, SpectrumBaseObject *object)
{
    const QColor chosen = QColorDialog::getColor(button->palette().color(QPalette::Button), this);
    if (chosen.isValid())
        paintButton(button, chosen);
    // Cancelled or not, the graph takes the button's colour. The object may
    // have gone meanwhile (a capture turned into the reference).
    setGraphColor(ownedObject(object), button->palette().color(QPalette::Button));
    legendRefresh();
    refresh(true);
}
