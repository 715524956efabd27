// Math operations: computed spectra recomputed from their operands on
// every refresh, so they follow each new capture.

#include "OrlaChart.h"

#include "COperation.h"
#include "DisplayPipeline.h"
#include "SpectrumMath.h"
#include "SpectrumObjects.h"

#include <algorithm>

using Spectrum::SpectrumBaseObject;

namespace
{

// True when any non-null operation in the list has this name.
bool lists(const QList<COperation *> &operations, const QString &name)
{
    return std::any_of(operations.cbegin(), operations.cend(),
                       [&name](const COperation *op) { return op && op->name == name; });
}

// The operand of that name: the last object of any kind that bears it.
const SpectrumBaseObject *operandNamed(const Spectrum::SpObjectContainer &container, const QString &name)
{
    for (auto it = container.objects.crbegin(); it != container.objects.crend(); ++it) {
        if ((*it)->name == name)
            return *it;
    }
    return nullptr;
}

// Requires a displayable operand, so a math result is never computed from arrays that the current
// unit modes hide.
bool showable(const SpectrumBaseObject *operand)
{
    return operand && operand->displayable;
}

} // namespace

// Walks a copy of the object list, so graphs removed during the loop do not disturb the walk.
void OrlaChart::setMathOperations(const QList<COperation *> &operations)
{
    const QList<SpectrumBaseObject *> objects = spectrumObjects.objects;
    for (SpectrumBaseObject *object : objects) {
        // Only math objects whose graph is still in the plot are checked against the new operation
        // list.
        if (object->type != Spectrum::TypeMath || !object->graph || !hasPlottable(object->graph))
            continue;
        if (!object->operation || !lists(operations, object->operation->name))
            removeGraph(object->graph, true); // takes the graph's labels along
    }

    // An operation already present, matched by name, only takes the new enabled flag. Its other
    // settings stay as they were first copied.
    for (const COperation *op : operations) {
        if (!op || op->kind == COperation::CustomPipeline)
            continue; // pipelines come back from the math engine as spectra
        const auto existing =
            std::find_if(spectrumObjects.mathObjects.cbegin(), spectrumObjects.mathObjects.cend(),
                         [op](const SpectrumBaseObject *m) { return m->operation && m->operation->name == op->name; });
        if (existing != spectrumObjects.mathObjects.cend()) {
            (*existing)->operation->enabled = op->enabled;
            continue;
        }

        // The operation is copied, and the copy's widget pointers are set to null, so the math
        // object refers to none of the source's widgets.
        auto *math = new Spectrum::SpectrumMathObject(&spectrumObjects);
        auto operation = std::make_unique<COperation>(*op);
        operation->label = nullptr;
        operation->removeButton = nullptr;
        operation->settingsButton = nullptr;
        operation->enableSwitch = nullptr;
        math->operation = std::move(operation);
        copyProcessingSettings(math);
        // The factor starts at 1. The next refresh sets it again through applyNormalisation.
        math->normalizationFactor = 1.0f;
        math->xUnit = DisplayPipeline::ComputedX;
        math->yUnit = DisplayPipeline::ComputedY;
        math->graph = createGraph(true);
        math->setName(op->name);
        math->graph->setPen(QPen(QBrush(Qt::blue), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        math->graph->selectionDecorator()->setPen(
            QPen(QBrush(Qt::blue), 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        setGraphColor(math, QColor(Qt::blue));
    }

    // Setting both modes again runs the display pipeline, so the new graphs get data before the
    // axes are fitted.
    setXmode(xMode, true);
    setYmode(yMode, true);
    deselectAll();
    refresh(true);
    legendRefresh();
    fitXAxis();
    fitYAxis();
    replot();
}

// Each math object is recomputed from its operands' display arrays, found by name. It runs inside
// refresh after conversion and normalisation, so operands are taken as they are shown. A disabled
// operation, a missing or hidden operand, or a failed combine or derive leaves empty arrays, and
// the object is then not displayable.
void OrlaChart::updateMathObjects()
{
    for (SpectrumBaseObject *math : qAsConst(spectrumObjects.mathObjects)) {
        const COperation *op = math->operation.get();
        QVector<double> x;
        QVector<double> y;
        bool displayable = false;
        if (op && op->enabled) {
            if (op->kind == COperation::Binary) {
                const SpectrumBaseObject *a = operandNamed(spectrumObjects, op->operandA);
                const SpectrumBaseObject *b = operandNamed(spectrumObjects, op->operandB);
                if (showable(a) && showable(b)) {
                    displayable = SpectrumMath::combine(a->displayX, a->displayY, b->displayX, b->displayY,
                                                        op->operatorText, &x, &y);
                }
            } else if (op->kind == COperation::Derivative) {
                const SpectrumBaseObject *operand = operandNamed(spectrumObjects, op->unaryOperand);
                if (showable(operand))
                    displayable = SpectrumMath::derive(operand->displayX, operand->displayY, op->derivative, &x, &y);
            }
        }
        math->displayable = displayable;
        // All four stages get the same result arrays, so later stages see the computed curve and
        // not stale data.
        math->sourceX = math->processedX = math->displayX = x;
        math->sourceY = math->processedY = math->displayY = y;
        showDisplayArrays(math);
    }
}
