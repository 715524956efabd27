// Actions on whole graphs: removal, clearing, renaming, saving a copy and
// handing a spectrum to colorimetry or processing.

#include "OrlaChart.h"

#include "SignalBlocking.h"
#include "RandomColor.h"
#include "ChartMarkers.h"
#include "DisplayPipeline.h"
#include "ReplotBatch.h"
#include "SpectrumObjects.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

using Spectrum::SpectrumBaseObject;

// Same as removeGraph(graph, true): if the removed graph was the global reference, a new global
// reference is chosen afterwards.
void OrlaChart::removeGraph(QCPGraph *graph)
{
    removeGraph(graph, true);
}

// Dispatches on the kind of object that owns the graph and deletes that object. A graph that is
// null or no longer in the plot is ignored. A graph that no spectrum object owns is only emptied.
// After any removal the chart may switch to absolute mode, then the legend and plot are redrawn.
void OrlaChart::removeGraph(QCPGraph *graph, bool reinitGlobalReference)
{
    if (!graph || !hasPlottable(graph))
        return;

    switch (spectrumObjects.graphType(graph)) {
    case Spectrum::TypeSpectrum:
        deleteObject(spectrumObjects.findSpectrumByGraph(graph));
        break;
    case Spectrum::TypeMath:
        deleteObject(spectrumObjects.findMathByGraph(graph));
        break;
    case Spectrum::TypeReference: {
        // The cast relies on graphType having reported TypeReference for this graph.
        auto *reference = static_cast<Spectrum::SpReferenceObject *>(spectrumObjects.findReferenceByGraph(graph));
        const bool wasGlobal = reference->isGlobal;
        // Every spectrum drops its pointers to this reference before it is deleted: the global
        // link if this reference was global, and its own reference link if it pointed here.
        for (SpectrumBaseObject *object : qAsConst(spectrumObjects.spectra)) {
            auto *spectrum = static_cast<Spectrum::SpectrumObject *>(object);
            if (wasGlobal)
                spectrum->setGlobalReference(nullptr);
            if (spectrum->reference == reference)
                spectrum->setReference(nullptr);
        }
        reference->isGlobal = false; // the new global reference must not find this one
        deleteObject(reference);
        // A new global reference is picked only when the deleted one was global and the caller
        // asks for it.
        if (wasGlobal && reinitGlobalReference)
            initGlobalReference();
        break;
    }
    default:
        graph->data()->clear(); // not ours: the graph stays, emptied
        break;
    }

    // Runs after the object is gone, so the deleted reference no longer counts as one with data.
    ensureAbsoluteWithoutReference();
    legendRefresh();
    replot();
}

void OrlaChart::removeSelectedGraph()
{
    QCPGraph *graph = firstSelectedGraph();
    if (!graph || !hasPlottable(graph))
        return;
    // The graph's value labels are marked selected so that removeSelectedLabels takes them away
    // together with the graph.
    for (const ValueLabel &label : qAsConst(valueLabels)) {
        if (label.graph == graph)
            label.text->setSelected(true);
    }
    removeSelectedLabels();
    removeGraph(graph, true);
    deselectAll();
    legendRefresh();
}

void OrlaChart::clearAll()
{
    clearAll(true);
}

// Drawn once when all is gone: each graph removed would replot what remains.
void OrlaChart::clearAll(bool allowReferenceClear)
{
    const ReplotBatch drawnOnce(*this);
    setOverloadVisible(false);
    // Signals are restored to their earlier state before ensureAbsoluteWithoutReference, so its
    // force_absolute is not swallowed by this block.
    const bool wasBlocked = blockSignalsOnce(this);

    // Kept, the global reference only: a spectrum's own reference (read with
    // it from a file) goes with the spectrum it served.
    const auto kept = [allowReferenceClear](const SpectrumBaseObject *object) {
        // With allowReferenceClear true nothing is kept. With it false only the global reference
        // survives, and only if it is a reference object.
        return !allowReferenceClear && object->type == Spectrum::TypeReference &&
               static_cast<const Spectrum::SpReferenceObject *>(object)->isGlobal;
    };
    // The list is copied because removeGraph deletes objects and so changes
    // spectrumObjects.objects while the loop runs.
    const QList<SpectrumBaseObject *> objects = spectrumObjects.objects;
    for (SpectrumBaseObject *object : objects) {
        if (!kept(object))
            removeGraph(object->graph, true);
    }
    // Both items of every label are removed from the plot before the records are dropped, so no
    // item outlives its record.
    for (const ValueLabel &label : qAsConst(valueLabels)) {
        removeItem(label.line);
        removeItem(label.text);
    }
    valueLabels.clear();
    fwhmMarks.clear(); // copies of records of valueLabels: their items are gone already
    // The cursor's tag named a graph that is gone.
    crossCursor->label->setVisible(false);
    // -1 means no graph is tracked; updateCursor checks the index against the graph count before
    // using it.
    trackedGraphIndex = -1;

    restoreSignals(this, wasBlocked);
    ensureAbsoluteWithoutReference();
    refresh(true);
}

void OrlaChart::ensureAbsoluteWithoutReference()
{
    // A reference counts only if its processedX holds data: a global one first, then any
    // spectrum's own reference. force_absolute(true) is emitted only when neither exists,
    // including when there are no references at all.
    for (const SpectrumBaseObject *reference : qAsConst(spectrumObjects.references)) {
        if (static_cast<const Spectrum::SpReferenceObject *>(reference)->isGlobal && !reference->processedX.isEmpty())
            return;
    }
    for (const SpectrumBaseObject *spectrum : qAsConst(spectrumObjects.spectra)) {
        const SpectrumBaseObject *reference = static_cast<const Spectrum::SpectrumObject *>(spectrum)->reference;
        if (reference && !reference->processedX.isEmpty())
            return;
    }
    emit force_absolute(true);
}

QString OrlaChart::askGraphName(const QString &prompt, const QString &current)
{
    // The dialog is asked again after each refused name. Cancel or an empty entry returns an empty
    // string, which every caller treats as "abort".
    for (;;) {
        bool ok = false;
        const QString name = QInputDialog::getText(this, tr("Rename graph"), prompt, QLineEdit::Normal, current, &ok);
        if (!ok || name.isEmpty())
            return QString();
        // The warnings are parented to the active window, not to the chart.
        if (!referenceNameAllowed(name)) {
            QMessageBox::warning(
                QApplication::activeWindow(), tr("Rename graph"),
                tr("Impossible de nommer un graph \"globalreference\". Veuillez saisir un autre nom."));
        } else if (!captureNameAllowed(name)) {
            QMessageBox::warning(QApplication::activeWindow(), tr("Rename graph"),
                                 tr("Impossible de nommer un graph \"capture\". Veuillez saisir un autre nom."));
        } else {
            return name;
        }
    }
}

void OrlaChart::renameSelected()
{
    QCPGraph *graph = firstSelectedGraph();
    if (!graph || !hasPlottable(graph))
        return;
    const QString name = askGraphName(tr("new name:"), graph->name());
    // The graph may have gone while the dialog ran.
    if (name.isEmpty() || !hasPlottable(graph))
        return;
    QString given = name;
    // A graph with no spectrum object keeps its graph name and only reports the new name through
    // nameChanged.
    if (SpectrumBaseObject *object = spectrumObjects.findByGraph(graph)) {
        // A capture renamed is kept: the next capture comes beside it.
        object->liveCapture = object->liveCapture && name == object->name;
        // The name stored and reported may differ from the one typed, so nameChanged carries given
        // rather than name.
        given = spectrumObjects.uniqueName(name, object);
        object->setName(given);
    }
    // indexOf gives -1 if the graph is not in mGraphs.
    emit nameChanged(mGraphs.indexOf(graph), given);
    refresh(true);
}

QColor OrlaChart::firstFreePaletteColour() const
{
    // Palette colours are tried in graphColors order. The first one that no object's graph uses is
    // returned, and a random colour is returned once all are taken.
    for (const QColor &colour : graphColors) {
        const bool used = std::any_of(spectrumObjects.objects.cbegin(), spectrumObjects.objects.cend(),
                                      [&colour](const SpectrumBaseObject *object) {
                                          return object->graph && pickedColour(object->graph) == colour;
                                      });
        if (!used)
            return colour;
    }
    return randomColor();
}

void OrlaChart::saveCapture()
{
    QCPGraph *graph = firstSelectedGraph();
    if (!graph || !hasPlottable(graph) || !spectrumObjects.findByGraph(graph))
        return;
    const QString name = askGraphName(tr("New name:"), spectrumObjects.findByGraph(graph)->name);
    // Looked up again: the object may have gone while the dialog ran.
    const SpectrumBaseObject *source = hasPlottable(graph) ? spectrumObjects.findByGraph(graph) : nullptr;
    if (name.isEmpty() || !source)
        return;

    // The copy is always a plain spectrum, even when the source is a math or reference object.
    // Reference links are taken over only from a spectrum source.
    auto *copy = new Spectrum::SpectrumObject(nullptr);
    copy->copyDataFrom(*source);
    if (source->type == Spectrum::TypeSpectrum) {
        copy->globalReference = spectrumObjects.globalReference();
        copy->reference = static_cast<const Spectrum::SpectrumObject *>(source)->reference;
    }
    copy->graph = createGraph(true);
    setGraphColor(copy, firstFreePaletteColour());
    copy->graph->setVisible(true);
    // The name is made unique among all objects, including the source.
    copy->setName(spectrumObjects.uniqueName(name));
    copy->attachToContainer(&spectrumObjects);

    // The current X and Y modes are re-applied once the copy is attached to the container.
    setXmode(xMode, true);
    setYmode(yMode, true);
    legendRefresh();
    deselectAll();
    refresh(true);
}

void OrlaChart::sendToProcessing()
{
    QCPGraph *graph = firstSelectedGraph();
    const SpectrumBaseObject *object = graph ? spectrumObjects.findByGraph(graph) : nullptr;
    if (!object)
        return;
    // The displayed arrays are sent, not the raw data, so the current display modes shape what
    // processing receives.
    emit newSpectrumForInternalPython(BaseSpectrum{object->displayX, object->displayY});
    deselectAll();
    refresh(true);
}

void OrlaChart::setAsColorimetrySample()
{
    QCPGraph *graph = firstSelectedGraph();
    const SpectrumBaseObject *object = graph ? spectrumObjects.findByGraph(graph) : nullptr;
    if (!object)
        return;
    // A temporary copy is scaled so the chart's own object stays in 0..1. For example, a
    // normalised value 0.42 is sent as 42. In absorbance mode the values are sent unchanged.
    if (object->normalizationEnabled && yMode != DisplayPipeline::Absorbance) {
        // Colorimetry expects percentages, not the normalised 0..1.
        Spectrum::SpectrumObject percent;
        percent.copyDataFrom(*object);
        for (double &y : percent.displayY)
            y *= 100;
        emit newSpectrumForColorimetry(percent);
    } else {
        emit newSpectrumForColorimetry(*object);
    }
    deselectAll();
    refresh(true);
}

void OrlaChart::enableSmoothing()
{
    // Level 1 turns smoothing on and level 0 turns it off.
    setSmoothing(1);
}

void OrlaChart::disableSmoothing()
{
    setSmoothing(0);
}
