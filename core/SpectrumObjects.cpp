/*
 * Attaches spectrum objects to their container, copies them as values and links spectra to the
 * global reference. Construction enters an object into `objects` and into the list chosen by its
 * type, and destruction removes it from both by identity. Copies duplicate the operation record
 * instead of sharing it. Renaming goes through one renamer function for the whole process, and
 * making a reference global pushes it to every spectrum of the container.
 */
#include "SpectrumObjects.h"

#include "COperation.h"

#include <QDebug>

namespace Spectrum
{

namespace
{

GraphRenamer &graphRenamer()
{
    // A function-local static, created on first use, holds the single renamer.
    static GraphRenamer renamer;
    return renamer;
}

QList<SpectrumBaseObject *> *typeList(SpObjectContainer *container, int type)
{
    // Any other type code has no list, and callers then log the problem and skip the type list.
    switch (type) {
    case TypeSpectrum:
        return &container->spectra;
    case TypeReference:
        return &container->references;
    case TypeMath:
        return &container->mathObjects;
    default:
        return nullptr;
    }
}

std::unique_ptr<COperation> duplicate(const std::unique_ptr<COperation> &op)
{
    // Makes a deep copy of the record, so two objects never share one; null stays null.
    return op ? std::make_unique<COperation>(*op) : nullptr;
}

void propagateGlobalReference(SpObjectContainer *container, SpectrumBaseObject *ref)
{
    // The cast relies on spectra holding only type 0 objects, and only SpectrumObject passes type
    // 0.
    for (SpectrumBaseObject *o : qAsConst(container->spectra))
        static_cast<SpectrumObject *>(o)->setGlobalReference(ref);
}

} // namespace

void setGraphRenamer(GraphRenamer renamer)
{
    // Replacing the renamer affects every later setName of every object.
    graphRenamer() = std::move(renamer);
}

SpectrumBaseObject::SpectrumBaseObject(int type, SpObjectContainer *container) : type(type)
{
    attachToContainer(container);
}

// container is copied but attachToContainer is not called, so the copy stays out of every list and
// its destructor removes nothing; liveCapture keeps its default of false.
SpectrumBaseObject::SpectrumBaseObject(const SpectrumBaseObject &other)
    : sourceX(other.sourceX), sourceY(other.sourceY), processedX(other.processedX), processedY(other.processedY),
      displayX(other.displayX), displayY(other.displayY), name(other.name), smoothingEnabled(other.smoothingEnabled),
      smoothingWidth(other.smoothingWidth), normalizationEnabled(other.normalizationEnabled),
      normalizationFactor(other.normalizationFactor), fitEnabled(other.fitEnabled), fitOrder(other.fitOrder),
      xUnit(other.xUnit), yUnit(other.yUnit), displayable(other.displayable), conditions(other.conditions),
      request(other.request), statedInFile(other.statedInFile),
      graph(other.graph), operation(duplicate(other.operation)), container(other.container), type(other.type)
{
}

SpectrumBaseObject &SpectrumBaseObject::operator=(const SpectrumBaseObject &other)
{
    if (this != &other) {
        copyDataFrom(other);
        graph = other.graph;
        // The previous operation record of the target is released when the duplicate replaces it.
        operation = duplicate(other.operation);
    }
    return *this;
}

SpectrumBaseObject::~SpectrumBaseObject()
{
    // Removal is by identity: a copy is not in the lists and removes nothing.
    if (container) {
        // container is a QPointer, so once the container object is gone this branch is skipped.
        container->objects.removeOne(this);
        if (QList<SpectrumBaseObject *> *list = typeList(container, type))
            list->removeOne(this);
        else
            qDebug("[SPECTRUMOBJ] Invalid type");
    }
}

void SpectrumBaseObject::attachToContainer(SpObjectContainer *newContainer)
{
    // A null container leaves the object free-standing, with no list entries.
    container = newContainer;
    if (!container)
        return;
    container->objects.append(this);
    if (QList<SpectrumBaseObject *> *list = typeList(container, type))
        list->append(this);
    else
        qDebug("[SPECTRUMOBJ] Invalid type");
}

void SpectrumBaseObject::copyDataFrom(const SpectrumBaseObject &other)
{
    sourceX = other.sourceX;
    sourceY = other.sourceY;
    processedX = other.processedX;
    processedY = other.processedY;
    displayX = other.displayX;
    displayY = other.displayY;
    name = other.name;
    smoothingEnabled = other.smoothingEnabled;
    smoothingWidth = other.smoothingWidth;
    normalizationEnabled = other.normalizationEnabled;
    normalizationFactor = other.normalizationFactor;
    fitEnabled = other.fitEnabled;
    fitOrder = other.fitOrder;
    xUnit = other.xUnit;
    yUnit = other.yUnit;
    displayable = other.displayable;
    conditions = other.conditions;
    request = other.request;
    statedInFile = other.statedInFile;
}

void SpectrumBaseObject::setName(const QString &newName)
{
    name = newName;
    // The renamer is called only when a graph is set and a renamer is installed, but the name
    // changes either way.
    if (graph && graphRenamer())
        graphRenamer()(graph, newName);
}

SpectrumObject::SpectrumObject(SpObjectContainer *container) : SpectrumBaseObject(TypeSpectrum, container)
{
    if (container) {
        // Both links start at the global reference, so reference and globalReference point at the
        // same object until setReference changes reference.
        if (SpectrumBaseObject *global = container->globalReference()) {
            globalReference = global;
            reference = global;
        }
    }
}

SpectrumObject::~SpectrumObject()
{
    reference = nullptr;
    globalReference = nullptr;
}

void SpectrumObject::setReference(SpectrumBaseObject *ref)
{
    reference = ref;
}

void SpectrumObject::setGlobalReference(SpectrumBaseObject *ref)
{
    globalReference = ref;
    // A spectrum keeps its own reference while that reference has processed data. A missing
    // reference, or one with an empty processedX, is replaced by ref.
    if (!reference || reference->processedX.isEmpty())
        reference = ref;
}

SpReferenceObject::SpReferenceObject(SpObjectContainer *container, bool isGlobal)
    : SpectrumBaseObject(TypeReference, container), isGlobal(isGlobal)
{
}

SpReferenceObject::~SpReferenceObject() = default;

void SpReferenceObject::setGlobal(bool global, bool force)
{
    // Without force, the call is ignored while the container has any global reference, including
    // this one; with no container it always applies.
    if (!force && container && container->globalReference())
        return;
    isGlobal = global;
    // Clearing the flag propagates nothing, so the spectra keep pointing at this reference.
    if (isGlobal && container)
        propagateGlobalReference(container, this);
}

SpectrumMathObject::SpectrumMathObject(SpObjectContainer *container) : SpectrumBaseObject(TypeMath, container)
{
}

SpectrumMathObject::~SpectrumMathObject() = default;

} // namespace Spectrum
