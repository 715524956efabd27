#pragma once

#include <QList>
#include <QObject>

class QCPGraph;

namespace Spectrum
{

class SpectrumBaseObject;

// Owner of a chart's spectrum objects. An object attaches itself on
// construction (or through attachToContainer) and detaches itself in its
// destructor; the container deletes whatever is still attached when it dies.
// Every object is in `objects` and in exactly the list of its type.
// Graph pointers are only compared, never dereferenced.
class SpObjectContainer : public QObject
{
    Q_OBJECT
public:
    explicit SpObjectContainer(QObject *parent = nullptr);
    ~SpObjectContainer() override;

    // All finders return the first match in list order and never take ownership.
    SpectrumBaseObject *findByName(const QString &name) const;
    SpectrumBaseObject *findByGraph(QCPGraph *graph) const;
    bool containsName(const QString &name) const;
    // wanted when no object but except bears it, else the first free of
    // "wanted (2)", "wanted (3)" ...: a graph's name tells it from every
    // other, in the legend, the save list and the columns of a file.
    QString uniqueName(const QString &wanted, const SpectrumBaseObject *except = nullptr) const;
    // The first reference whose isGlobal flag is set, or null.
    SpectrumBaseObject *globalReference() const;
    // The object itself when it is one of the references, else null.
    SpectrumBaseObject *findReference(SpectrumBaseObject *object) const;
    SpectrumBaseObject *findReferenceByGraph(QCPGraph *graph) const;
    SpectrumBaseObject *findSpectrumByName(const QString &name) const;
    SpectrumBaseObject *findSpectrumByGraph(QCPGraph *graph) const;
    // The spectrum that holds the live capture, or null.
    SpectrumBaseObject *liveCapture() const;
    SpectrumBaseObject *findMathByGraph(QCPGraph *graph) const;
    // Type code of the object showing the graph, -1 when none does.
    int graphType(QCPGraph *graph) const;
    int count() const;

    QList<SpectrumBaseObject *> objects;     // owned, attachment order
    QList<SpectrumBaseObject *> spectra;     // type 0
    QList<SpectrumBaseObject *> references;  // type 1
    QList<SpectrumBaseObject *> mathObjects; // type 2

Q_SIGNALS:
    // For the chart to announce edits of the lists; the container's own
    // operations never emit it.
    void changed();
};

} // namespace Spectrum
