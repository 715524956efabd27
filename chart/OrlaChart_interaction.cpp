// Pointer behaviour: the cross cursor, dragging labels and the exposure
// level, the double-click dispatch with the axis dialogs, the context menu.

#include "OrlaChart.h"

#include "ChartMarkers.h"
#include "DisplayPipeline.h"
#include "ShownExtremes.h"
#include "SpectrumObjects.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>

using Spectrum::SpectrumBaseObject;

namespace
{

// The same pen is used for every cursor update caused by the mouse.
const QPen kCursorPen(Qt::red, 1, Qt::SolidLine);

// A dialog of form rows; run() adds OK and Cancel below them and runs it.
class FormDialog : public QDialog
{
public:
    // The form layout is built with the dialog as its parent, so it becomes the dialog's layout.
    FormDialog(QWidget *parent, const QString &title) : QDialog(parent), form(new QFormLayout(this))
    {
        setMinimumWidth(300);
        setWindowTitle(title);
    }

    // The validator is reparented to the edit so it is deleted together with it; callers pass
    // newly allocated validators.
    QLineEdit *addEdit(const QString &label, const QString &text, QValidator *validator = nullptr)
    {
        auto *edit = new QLineEdit(text, this);
        if (validator) {
            validator->setParent(edit);
            edit->setValidator(validator);
        }
        form->addRow(label, edit);
        return edit;
    }

    // The buttons are added last so they sit below every row. Each call adds another button row,
    // so a dialog is run once.
    bool run()
    {
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        form->addRow(buttons);
        return exec() == QDialog::Accepted;
    }

private:
    QFormLayout *form;
};

// Six significant digits: 532.123456 becomes "532.123".
QString axisText(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

// Any positive value turns the cursors on, and zero or a negative value turns them off.
void OrlaChart::enableCursors(int enable)
{
    cursorsEnabled = enable > 0;
    crossCursor->horizontal->setVisible(cursorsEnabled);
    crossCursor->vertical->setVisible(cursorsEnabled);
    // A tag left behind would name a graph the switched-off cursor no longer
    // points at; the next cursor move shows it again.
    if (!cursorsEnabled)
        crossCursor->label->setVisible(false);
    replot();
}

void OrlaChart::updateCursor(CrossCursor &cursor, double x, double y, const QPen &pen)
{
    if (!cursorsEnabled)
        return;

    // The index is checked against the current graph count because graphs may have been removed
    // since it was tracked.
    QCPGraph *tracked = trackedGraphIndex >= 0 && trackedGraphIndex < graphCount() ? graph(trackedGraphIndex) : nullptr;
    if (tracked) {
        if (tracked->dataCount() > 0) {
            // The cursor snaps to the data point that findBegin returns for x, so the lines, the
            // tag and cursorChanged all use that point's coordinates.
            const int i = tracked->findBegin(x, true);
            y = tracked->dataMainValue(i);
            x = tracked->dataMainKey(i);
        }
        cursor.label->setText(tracked->name());
        cursor.label->setVisible(true);
    } else {
        cursor.label->setVisible(false);
    }

    cursor.horizontal->setPen(pen);
    cursor.horizontal->start->setCoords(xAxis->range().lower, y);
    cursor.horizontal->end->setCoords(xAxis->range().upper, y);
    cursor.vertical->setPen(pen);
    cursor.vertical->start->setCoords(x, yAxis->range().lower);
    cursor.vertical->end->setCoords(x, yAxis->range().upper);

    // Near the right edge the label flips to the left of the point, earlier for longer names.
    const int characters = cursor.label->text().size();
    // On a reversed axis the right edge of the plot shows the range's lower value.
    const double rightEnd = xAxis->rangeReversed() ? xAxis->range().lower : xAxis->range().upper;
    const int right = int(xAxis->coordToPixel(rightEnd));
    const double px = xAxis->coordToPixel(x);
    const double py = yAxis->coordToPixel(y);
    int offset = 50;
    // Example: a 10-character name flips the tag when px > right - 250. With right = 800, a point
    // at px = 600 puts the tag right-aligned 50 pixels to its left.
    if (px > right - 20 * characters - 50) {
        cursor.label->setPositionAlignment(Qt::AlignRight | Qt::AlignVCenter);
        offset = -50;
    } else {
        cursor.label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Absolute positioning makes the ±50 offset a pixel distance rather than a data distance.
    cursor.label->position->setType(QCPItemPosition::ptAbsolute);
    cursor.label->position->setCoords(px + offset, py);

    emit cursorChanged(QPointF(x, y));
    replot();
}

bool OrlaChart::labelHitBy(const ValueLabel &label, const QPointF &pos) const
{
    const double distance = label.text->selectTest(pos, true);
    // selectTest returns a negative value on a miss, so only a hit within the plot's tolerance
    // counts.
    return distance >= 0 && distance < selectionTolerance();
}

void OrlaChart::mouseMoveEvent(QMouseEvent *event)
{
    const double x = xAxis->pixelToCoord(event->pos().x());
    const double y = yAxis->pixelToCoord(event->pos().y());

    if (autoExposureCursor->dragging) {
        // The exposure level never goes below 1: a pointer at y = 0.3 sets it to 1.0.
        autoExposureCursor->setPosition(std::max(1.0, y));
        replot();
    }

    if (cursorsEnabled) {
        // The tracked graph is worked out again on every move. Later visible graphs overwrite
        // earlier ones, so the last one within 50 pixels wins.
        trackedGraphIndex = -1;
        for (int i = 0; i < graphCount(); ++i) {
            QCPGraph *candidate = graph(i);
            if (!candidate->realVisibility())
                continue;
            const double distance = candidate->selectTest(event->pos(), true);
            if (distance >= 0 && distance < 50)
                trackedGraphIndex = i; // the last one in reach wins
        }
        updateCursor(*crossCursor, x, y, kCursorPen);
    }

    // Each selected label follows the pointer in plot coordinates, with a replot for each moved
    // label.
    for (const ValueLabel &label : qAsConst(valueLabels)) {
        if (label.text->selected()) {
            label.text->position->setCoords(x, y);
            replot();
        }
    }
    // Forwarded so QCustomPlot still handles its own dragging and zooming.
    QCustomPlot::mouseMoveEvent(event);
}

void OrlaChart::mousePressEvent(QMouseEvent *event)
{
    const double x = xAxis->pixelToCoord(event->pos().x());
    const double y = yAxis->pixelToCoord(event->pos().y());

    if (event->button() == Qt::LeftButton) {
        updateCursor(*crossCursor, x, y, kCursorPen);
        // An exposure drag starts only on a selectable line. The current selection-rect mode is
        // saved so the release can restore it.
        if (autoExposureCursor->line->selectable() && autoExposureCursor->hitBy(event->localPos())) {
            autoExposureCursor->dragging = true;
            autoExposureCursor->savedRectMode = selectionRectMode();
            setSelectionRectMode(QCP::srmNone);
        }
        for (const ValueLabel &label : qAsConst(valueLabels)) {
            // A left press selects only the first label hit, while a right press selects every
            // label hit.
            if (labelHitBy(label, event->localPos())) {
                label.text->setSelected(true);
                // The drag now moves the label instead of drawing a zoom rectangle.
                setSelectionRectMode(QCP::srmNone);
                break;
            }
        }
        replot();
    } else if (event->button() == Qt::RightButton) {
        for (const ValueLabel &label : qAsConst(valueLabels)) {
            if (labelHitBy(label, event->localPos()))
                label.text->setSelected(true);
        }
        replot();
    }
    QCustomPlot::mousePressEvent(event);
}

void OrlaChart::mouseReleaseEvent(QMouseEvent *event)
{
    const double x = xAxis->pixelToCoord(event->pos().x());
    const double y = yAxis->pixelToCoord(event->pos().y());

    if (event->button() == Qt::LeftButton) {
        updateCursor(*crossCursor, x, y, kCursorPen);
        // On release, each dragged label stores the pixel offset of its box from its line end.
        // Example: box at (300,120) and line end at (250,200) give dx = 50 and dy = -80.
        for (ValueLabel &label : valueLabels) {
            if (!label.text->selected())
                continue;
            label.text->setSelected(false);
            const QPointF box = label.text->position->pixelPosition();
            const QPointF point = label.line->end->pixelPosition();
            label.dx = float(box.x()) - float(point.x());
            label.dy = float(box.y()) - float(point.y());
            setSelectionRectMode(QCP::srmZoom);
        }
        // This runs after the label loop, so the mode saved by the exposure drag overrides the
        // zoom mode set there. moved reports the pointer's plot y, which is not clamped here.
        if (autoExposureCursor->dragging) {
            setSelectionRectMode(autoExposureCursor->savedRectMode);
            autoExposureCursor->dragging = false;
            emit autoExposureCursor->moved(float(y));
        }
        replot();
    }
    QCustomPlot::mouseReleaseEvent(event);
}

void OrlaChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only left double-clicks are dispatched; other buttons go straight to QCustomPlot.
    if (event->button() != Qt::LeftButton) {
        QCustomPlot::mouseDoubleClickEvent(event);
        return;
    }

    const QPointF pos = event->localPos();
    // The labels hit are collected before any dialog opens, since dialogs can change valueLabels.
    QList<QCPItemText *> labelsHit;
    for (const ValueLabel &label : qAsConst(valueLabels)) {
        if (labelHitBy(label, pos))
            labelsHit << label.text;
    }

    const int bottom = axisRect()->bottom();
    const int left = axisRect()->left();
    // The targets are tested in order in 20-pixel bands: the X axis band wins in the corner over
    // the Y axis band, then the legend, then the labels. A click anywhere else creates an item box
    // at the pixel position.
    if (bottom - 20 < pos.y() && pos.y() < bottom + 20) {
        runXAxisDialog();
    } else if (left - 20 < pos.x() && pos.x() < left + 20) {
        runYAxisDialog();
    } else if (legend->outerRect().contains(pos.toPoint())) {
        onLegendDoubleClicked();
    } else if (!labelsHit.isEmpty()) {
        // Looked up again after each dialog: a refresh may drop labels meanwhile.
        for (QCPItemText *text : qAsConst(labelsHit)) {
            const auto label = std::find_if(valueLabels.begin(), valueLabels.end(),
                                            [text](const ValueLabel &l) { return l.text == text; });
            if (label != valueLabels.end())
                runRenameLabelDialog(*label);
        }
    } else {
        createItemBox(float(pos.x()), float(pos.y()));
    }
    QCustomPlot::mouseDoubleClickEvent(event);
}

void OrlaChart::runXAxisDialog()
{
    FormDialog dialog(this, tr("Set X Axis view"));
    // X limits accept 0 to 100000 with two decimals.
    QLineEdit *minEdit = dialog.addEdit(tr("Xmin"), axisText(xAxis->range().lower), new QDoubleValidator(0, 100000, 2));
    QLineEdit *maxEdit = dialog.addEdit(tr("Xmax"), axisText(xAxis->range().upper), new QDoubleValidator(0, 100000, 2));
    QLineEdit *laserEdit = nullptr;
    // The laser wavelength field appears only in Raman shift mode.
    if (xMode == DisplayPipeline::RamanShift) {
        laserEdit = dialog.addEdit(tr("Laser wavelength (nm)"), axisText(double(laserWavelength)),
                                   new QIntValidator(1, 100000));
    }
    if (!dialog.run())
        return;

    // custom_scale(false) is emitted before the new range is applied.
    emit custom_scale(false);
    xAxis->setRange(minEdit->text().toDouble(), maxEdit->text().toDouble());
    // A changed wavelength rescales X to the data, or to 300..900 when no graph is visible. This
    // overrides the limits just entered.
    if (laserEdit && laserEdit->text().toDouble() != double(laserWavelength)) {
        laserWavelength = float(laserEdit->text().toDouble());
        legendRefresh();
        if (visibleGraphCount() < 1)
            xAxis->setRange(300, 900);
        else
            xAxis->rescale(true);
        replot();
    }
    refresh(true);
}

void OrlaChart::runYAxisDialog()
{
    FormDialog dialog(this, tr("Set Y Axis view"));
    QLineEdit *minEdit =
        dialog.addEdit(tr("Ymin"), axisText(yAxis->range().lower), new QDoubleValidator(-100000, 100000, 2));
    QLineEdit *maxEdit =
        dialog.addEdit(tr("Ymax"), axisText(yAxis->range().upper), new QDoubleValidator(-100000, 100000, 2));
    if (!dialog.run())
        return;

    emit custom_scale(false);
    yAxis->setRange(minEdit->text().toDouble(), maxEdit->text().toDouble());
    refresh(true);
}

void OrlaChart::runRenameLabelDialog(ValueLabel &label)
{
    FormDialog dialog(this, tr("Rename label"));
    // The text item pointer is kept because the label reference may not stay valid while the
    // dialog runs.
    QLineEdit *nameEdit = dialog.addEdit(tr("New name") + QStringLiteral(" : "), QString());
    QCPItemText *text = label.text;
    if (!dialog.run())
        return;
    // The record may have moved in the list while the dialog ran.
    for (ValueLabel &l : valueLabels) {
        if (l.text == text)
            l.name = nameEdit->text();
    }
    refresh(true);
}

void OrlaChart::ShowContextMenu(QPoint pos)
{
    QMenu menu(tr("Context menu"), this);

    // When a label is selected, the menu offers only Delete. Afterwards every label is deselected
    // and zoom selection is restored, whatever was chosen.
    const bool labelSelected =
        std::any_of(valueLabels.cbegin(), valueLabels.cend(), [](const ValueLabel &l) { return l.text->selected(); });
    if (labelSelected) {
        menu.addAction(tr("Delete"), this, &OrlaChart::removeSelectedLabels);
        menu.exec(mapToGlobal(pos));
        for (const ValueLabel &label : qAsConst(valueLabels))
            label.text->setSelected(false);
        setSelectionRectMode(QCP::srmZoom);
        replot();
        return;
    }

    // The graph menu needs a selected graph. Its name comes from the spectrum object if there is
    // one, otherwise from the graph.
    QCPGraph *selected = graphCount() > 0 ? firstSelectedGraph() : nullptr;
    if (!selected)
        return;
    const SpectrumBaseObject *object = spectrumObjects.findByGraph(selected);
    const QString name = object ? object->name : selected->name();
    const bool percentMode = yMode == DisplayPipeline::Reflectance || yMode == DisplayPipeline::Transmittance;
    const bool normalisedNotAbsorbance = object && object->normalizationEnabled && yMode != DisplayPipeline::Absorbance;

    menu.addAction(tr("Delete"), this, &OrlaChart::removeSelectedGraph);
    menu.addAction(tr("Set as global reference"), this, &OrlaChart::setAsGlobalReference);
    // Rename is offered only for names that pass captureNameAllowed. Colorimetry is offered in
    // reflectance or transmittance mode, or for a normalised object outside absorbance.
    if (captureNameAllowed(name))
        menu.addAction(tr("Rename"), this, &OrlaChart::renameSelected);
    if (percentMode || normalisedNotAbsorbance)
        menu.addAction(tr("Send to Colorimetry module"), this, &OrlaChart::setAsColorimetrySample);
    menu.addAction(tr("Send to Processing"), this, &OrlaChart::sendToProcessing);
    menu.addAction(tr("Save"), this, &OrlaChart::saveCapture);
    menu.exec(mapToGlobal(pos));
}

void OrlaChart::handleGraphSelection()
{
    // The custom context menu is enabled only while at least one graph is selected.
    setContextMenuPolicy(selectedGraphs().isEmpty() ? Qt::NoContextMenu : Qt::CustomContextMenu);
}

void OrlaChart::selectItemBox(bool select)
{
    setContextMenuPolicy(select ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

void OrlaChart::customRescaleYAxis()
{
    // With no point in range QCustomPlot keeps its range.
    if (const std::optional<QCPRange> fitted = fittedYRange())
        yAxis->setRange(*fitted);
}

std::optional<QCPRange> OrlaChart::fittedYRange() const
{
    // Extremes are taken over all objects and the live capture within the visible X range.
    const ShownExtremes::Range shown = shownExtremes->of(spectrumObjects.objects, spectrumObjects.liveCapture(),
                                                         xAxis->range().lower, xAxis->range().upper);
    if (shown.empty())
        return std::nullopt;
    float min = shown.min;
    float max = shown.max;
    // Flat data gets a nonzero height: min = max = 5 gives the range 4..6.
    if (max == min) {
        max += 1;
        min -= 1;
    }
    return QCPRange(min, max);
}

void OrlaChart::resizeEvent(QResizeEvent *event)
{
    QCustomPlot::resizeEvent(event);
    // Emitted after QCustomPlot has handled the resize.
    emit sizeChanged();
}
