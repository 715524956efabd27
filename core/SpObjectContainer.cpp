/*
 * Looks up the container's four lists, each by a linear scan that returns the first match in list
 * order. Two shared helpers do the graph and name searches for every list. uniqueName counts a
 * name as taken by any object other than the one passed as except, so an object being renamed does
 * not clash with itself. The destructor deletes whatever is still attached and relies on each
 * object's destructor to detach it.
 */
#include "SpObjectContainer.h"

#include "SpectrumObjects.h"

#include <algorithm>

namespace Spectrum
{

namespace
{

// A null graph stands for "no graph", never for the objects that have none.
SpectrumBaseObject *firstWithGraph(const QList<SpectrumBaseObject *> &list, QCPGraph *graph)
{
    // Objects without a graph hold null, so matching a null graph would return an arbitrary
    // graphless object.
    if (!graph)
        return nullptr;
    for (SpectrumBaseObject *o : list) {
        if (o->graph == graph)
            return o;
    }
    return nullptr;
}

SpectrumBaseObject *firstWithName(const QList<SpectrumBaseObject *> &list, const QString &name)
{
    for (SpectrumBaseObject *o : list) {
        if (o->name == name)
            return o;
    }
    return nullptr;
}

} // namespace

SpObjectContainer::SpObjectContainer(QObject *parent) : QObject(parent)
{
}

SpObjectContainer::~SpObjectContainer()
{
    // Each object takes itself out of the lists while it is deleted.
    const QList<SpectrumBaseObject *> attached = objects;
    // The loop runs over a copy because each delete shrinks objects and the type lists during the
    // loop.
    for (SpectrumBaseObject *o : attached)
        delete o;
}

SpectrumBaseObject *SpObjectContainer::findByName(const QString &name) const
{
    return firstWithName(objects, name);
}

SpectrumBaseObject *SpObjectContainer::findByGraph(QCPGraph *graph) const
{
    return firstWithGraph(objects, graph);
}

bool SpObjectContainer::containsName(const QString &name) const
{
    return findByName(name) != nullptr;
}

QString SpObjectContainer::uniqueName(const QString &wanted, const SpectrumBaseObject *except) const
{
    // A name counts as taken when any object other than except bears it, compared exactly.
    const auto taken = [this, except](const QString &name) {
        return std::any_of(objects.cbegin(), objects.cend(),
                           [&name, except](const SpectrumBaseObject *o) { return o != except && o->name == name; });
    };
    QString name = wanted;
    // Example: with "A" and "A (2)" taken, wanted "A" tries "A (2)" and returns "A (3)"; every
    // suffix is added to wanted, never to the previous try.
    for (int n = 2; taken(name); ++n)
        name = QStringLiteral("%1 (%2)").arg(wanted).arg(n);
    return name;
}

SpectrumBaseObject *SpObjectContainer::globalReference() const
{
    for (SpectrumBaseObject *o : references) {
        // The cast relies on references holding only SpReferenceObject instances.
        if (static_cast<SpReferenceObject *>(o)->isGlobal)
            return o;
    }
    return nullptr;
}

SpectrumBaseObject *SpObjectContainer::findReference(SpectrumBaseObject *object) const
{
    // Membership is by pointer identity, so a copy of a reference is not found.
    return references.contains(object) ? object : nullptr;
}

SpectrumBaseObject *SpObjectContainer::findReferenceByGraph(QCPGraph *graph) const
{
    return firstWithGraph(references, graph);
}

SpectrumBaseObject *SpObjectContainer::findSpectrumByName(const QString &name) const
{
    return firstWithName(spectra, name);
}

SpectrumBaseObject *SpObjectContainer::liveCapture() const
{
    for (SpectrumBaseObject *spectrum : spectra) {
        // The flag is not copied, so only the original object can be returned here, never a copy
        // of it.
        if (spectrum->liveCapture)
            return spectrum;
    }
    return nullptr;
}

SpectrumBaseObject *SpObjectContainer::findSpectrumByGraph(QCPGraph *graph) const
{
    return firstWithGraph(spectra, graph);
}

SpectrumBaseObject *SpObjectContainer::findMathByGraph(QCPGraph *graph) const
{
    return firstWithGraph(mathObjects, graph);
}

int SpObjectContainer::graphType(QCPGraph *graph) const
{
    const SpectrumBaseObject *o = findByGraph(graph);
    // A null graph and a graph no object shows both give -1.
    return o ? o->type : -1;
}

int SpObjectContainer::count() const
{
    return objects.size();
}

} // namespace Spectrum
