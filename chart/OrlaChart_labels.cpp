// Value labels pinned on graph samples, and the FWHM marks, which are value
// labels placed on the peaks of one spectrum.

#include "OrlaChart.h"

#include "FwhmMarks.h"
#include "SpectrumObjects.h"
#include "ValueLabels.h"

using Spectrum::SpectrumBaseObject;

namespace
{

// The label grey is used for the box border, the box fill and the arrow. The normal and selected
// states get the same pen, brush, font and text colour, so these settings show no difference when
// a label is selected.
const QColor kLabelBackground(96, 103, 111);
const QColor kLabelText(217, 225, 229);

} // namespace

// Places a text box at the plot coordinates (x, y), with its anchor centred horizontally on x. It
// adds an arrow from the box's bottom anchor to the point. The arrow's start is parented to that
// anchor, so moving the text (as refreshLabels does) drags the arrow's tail along while its head
// stays on the sample. Returns the entry just stored, so a caller such as plotFWHM can change its
// text.
ValueLabel &OrlaChart::addValueLabel(QCPGraph *graph, double x, double y)
{
    auto *text = new QCPItemText(this);
    text->position->setCoords(x, y);
    text->setPositionAlignment(Qt::AlignHCenter);
    text->setPadding(QMargins(3, 3, 3, 3));
    QFont labelFont(font().family(), 12);
    labelFont.setItalic(false);
    text->setFont(labelFont);
    text->setSelectedFont(labelFont);
    text->setPen(QPen(kLabelBackground));
    text->setSelectedPen(QPen(kLabelBackground));
    text->setBrush(QBrush(kLabelBackground));
    text->setSelectedBrush(QBrush(kLabelBackground));
    text->setColor(kLabelText);
    text->setSelectedColor(kLabelText);
    text->setSelectable(true);
    text->setText(valueLabelText(QString(), x, y));
    connect(text, &QCPItemText::selectionChanged, this, &OrlaChart::selectItemBox);

    auto *line = new QCPItemLine(this);
    line->start->setParentAnchor(text->bottom);
    line->end->setCoords(x, y);
    line->setHead(QCPLineEnding(QCPLineEnding::esSpikeArrow, 8, 10));
    line->setPen(QPen(kLabelBackground));

    // The index designates a sample of the object's display arrays, in their
    // own order; the plot keeps its points sorted by key.
    const SpectrumBaseObject *object = spectrumObjects.findByGraph(graph);
    // When the graph belongs to no spectrum object, the index is -1, and the next refreshLabels
    // drops the label.
    const int dataIndex = object ? sampleIndexBelow(object->displayX, x) : -1;
    // The name is empty and the dx, dy offsets are 0, so on refresh the text is placed exactly at
    // the sample's pixel position until an offset is set.
    valueLabels.append({text, line, QString(), graph, dataIndex, 0, 0});
    return valueLabels.last();
}

// The x and y arguments are widget pixels, converted here to axis coordinates. Without a selected
// graph no label is made.
void OrlaChart::createItemBox(float x, float y)
{
    QCPGraph *graph = firstSelectedGraph();
    if (!graph)
        return;
    addValueLabel(graph, xAxis->pixelToCoord(x), yAxis->pixelToCoord(y));
    replot();
}

void OrlaChart::refreshLabels()
{
    refreshLabels(true);
}

// FWHM marks are removed on every label refresh rather than moved, so after a refresh they return
// only through plotFWHM. When forceReplot is true, removeFWHM replots once and this method replots
// again at its end.
void OrlaChart::refreshLabels(bool forceReplot)
{
    removeFWHM(forceReplot);
    for (auto label = valueLabels.begin(); label != valueLabels.end();) {
        const SpectrumBaseObject *object = label->graph ? spectrumObjects.findByGraph(label->graph) : nullptr;
        const int i = label->dataIndex;
        // A label that no longer designates a sample is dropped, never read past its arrays.
        if (!object || i < 0 || i >= object->displayX.size() || i >= object->displayY.size()) {
            removeLabelItems(*label);
            label = valueLabels.erase(label);
            continue;
        }
        const QPointF point(object->displayX[i], object->displayY[i]);
        label->line->end->setCoords(point);
        // The offset is in pixels from where the sample lies now. For example, dx = 0 and dy = -20
        // puts the text 20 pixels above the arrow head at the current zoom and unit.
        label->text->position->setPixelPosition(label->line->end->pixelPosition() + QPointF(label->dx, label->dy));
        // The coordinates pass through float before formatting, so the text shows float precision
        // of the double sample values.
        label->text->setText(valueLabelText(label->name, float(point.x()), float(point.y())));
        ++label;
    }
    if (forceReplot)
        replot();
}

// Also drops any FWHM entry that shares this label's line item. Each label owns its own line, so
// the pointer match finds at most the one mark made for it. The caller must still erase the entry
// from valueLabels.
void OrlaChart::removeLabelItems(const ValueLabel &label)
{
    fwhmMarks.erase(std::remove_if(fwhmMarks.begin(), fwhmMarks.end(),
                                   [&label](const ValueLabel &mark) { return mark.line == label.line; }),
                    fwhmMarks.end());
    removeItem(label.line);
    removeItem(label.text);
}

// No replot here: the caller decides when the removal is drawn.
void OrlaChart::removeLabelsOf(QCPGraph *graph)
{
    for (auto label = valueLabels.begin(); label != valueLabels.end();) {
        if (label->graph == graph) {
            removeLabelItems(*label);
            label = valueLabels.erase(label);
        } else {
            ++label;
        }
    }
}

// Goes by the selection state of each label's text item, which the user changes by clicking, since
// every label is selectable.
void OrlaChart::removeSelectedLabels()
{
    for (auto label = valueLabels.begin(); label != valueLabels.end();) {
        if (label->text->selected()) {
            removeLabelItems(*label);
            label = valueLabels.erase(label);
        } else {
            ++label;
        }
    }
}

void OrlaChart::removeFWHM()
{
    removeFWHM(true);
}

// Marks every FWHM text as selected and reuses removeSelectedLabels. Any ordinary value label the
// user had selected is removed in the same pass.
void OrlaChart::removeFWHM(bool forceReplot)
{
    for (const ValueLabel &mark : qAsConst(fwhmMarks))
        mark.text->setSelected(true);
    removeSelectedLabels();
    fwhmMarks.clear();
    if (forceReplot)
        replot();
}

// The list being empty is the only state checked: any remaining mark counts as shown.
void OrlaChart::toggleFWHM()
{
    if (fwhmMarks.isEmpty())
        plotFWHM();
    else
        removeFWHM(true);
}

// Any earlier marks are removed first, so repeated calls never stack marks. The spectrum is the
// first selected graph when it is still in the plot. Otherwise it is the live capture, whose whole
// data range is then selected.
void OrlaChart::plotFWHM()
{
    removeFWHM(true);

    const SpectrumBaseObject *object = nullptr;
    QCPGraph *graph = firstSelectedGraph();
    if (graph) {
        object = hasPlottable(graph) ? spectrumObjects.findByGraph(graph) : nullptr;
    } else {
        object = spectrumObjects.liveCapture();
        if (object && object->graph) {
            graph = object->graph;
            graph->setSelection(QCPDataSelection(graph->data()->dataRange()));
        }
    }
    if (!object) {
        emit newPopUp(tr("No one capture/spectre are selected."));
        return;
    }

    // A live capture without a graph passes the null check but gets no marks; the plot is still
    // replotted.
    if (graph) {
        for (const FwhmMark &mark : findFwhmMarks(object->displayX, object->displayY, xMode, yMode)) {
            const double x = mark.peak.x();
            const double y = mark.peak.y();
            ValueLabel &label = addValueLabel(graph, x, y);
            // The width title goes on its own line above the peak's coordinates.
            label.text->setText(fwhmTitle(mark.width, xMode) + QLatin1Char('\n') + valueLabelText(QString(), x, y));
            fwhmMarks.append(label);
        }
    }
    replot();
}
