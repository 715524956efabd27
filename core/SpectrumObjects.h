#pragma once

#include "CaptureConditions.h"
#include "CaptureRequest.h"
#include "SpObjectContainer.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class QCPGraph;
struct COperation;

namespace Spectrum
{

enum ObjectType : int {
    TypeSpectrum = 0,
    TypeReference = 1,
    TypeMath = 2,
};

// Core never touches a plot graph itself: the chart library installs a
// renamer once (before any spectrum is renamed) and setName goes through it,
// so the legend follows a renamed spectrum. An empty function removes it;
// without one, setName changes only the object's name.
using GraphRenamer = std::function<void(QCPGraph *graph, const QString &name)>;
void setGraphRenamer(GraphRenamer renamer);

// One spectrum with its display state. Attached objects are owned by their
// container; a free-standing one (container null) is a plain value, e.g. the
// capture handed out in signals.
//
// Copies are values too: same data, graph, container and type, but a copy is
// never entered into the container's lists and gets its own duplicate of the
// operation record. The container is held weakly, so a copy that outlives
// its container is harmless.
class SpectrumBaseObject
{
public:
    virtual ~SpectrumBaseObject() = 0;

    // Stores the container and, when it is not null, appends the object to
    // `objects` and to the list of its type.
    void attachToContainer(SpObjectContainer *container);
    // Copies the six arrays, the name, the capture conditions, request and
    // statements read from a file, the
    // display settings; graph, operation, container, type and links stay as
    // they are.
    void copyDataFrom(const SpectrumBaseObject &other);
    // Renames the attached graph too (see setGraphRenamer).
    void setName(const QString &name);

    QVector<double> sourceX;
    QVector<double> sourceY;
    QVector<double> processedX; // after smoothing; input of the unit conversion
    QVector<double> processedY;
    QVector<double> displayX; // in the chart's units, normalised; what the graph shows
    QVector<double> displayY;
    QString name;
    bool smoothingEnabled = false;
    int smoothingWidth = 5;
    bool normalizationEnabled = false;
    float normalizationFactor = 1.0f;
    bool fitEnabled = false;
    int fitOrder = 2;
    int xUnit = 0; // chart x unit code of sourceX; 4 for computed spectra
    int yUnit = 0; // chart y unit code of sourceY; 4 for computed spectra
    bool displayable = true;
    // How the board took it; none for a spectrum read from a file or
    // computed. Files state these for the spectra they hold.
    std::optional<CaptureConditions> conditions;
    // The request the capture answered: its source and series mode. None
    // for a spectrum read from a file or computed; files then say "unknown".
    std::optional<CaptureRequest> request;
    // For a spectrum read from a file: what the file stated of it (how it
    // was taken, what was done to its values), by header key; files saving
    // it again state the same. Empty otherwise.
    QMap<QString, QString> statedInFile;
    // The live capture, which each new capture replaces whatever name it
    // shows (the name follows the interface language). Not copied: a copy
    // or a renamed capture is kept.
    bool liveCapture = false;
    QCPGraph *graph = nullptr;             // not owned: the chart creates and removes graphs
    std::unique_ptr<COperation> operation; // computed spectra only
    QPointer<SpObjectContainer> container;
    int type;

protected:
    SpectrumBaseObject(int type, SpObjectContainer *container);
    SpectrumBaseObject(const SpectrumBaseObject &other);
    // Copies the value; the target keeps its own container and type, which
    // decide its place in the container's lists.
    SpectrumBaseObject &operator=(const SpectrumBaseObject &other);
};

// A measured or imported spectrum (type 0).
class SpectrumObject : public SpectrumBaseObject
{
public:
    // Refers to the container's global reference at once, when it has one.
    explicit SpectrumObject(SpObjectContainer *container = nullptr);
    SpectrumObject(const SpectrumObject &other) = default;
    SpectrumObject &operator=(const SpectrumObject &other) = default;
    ~SpectrumObject() override;

    void setReference(SpectrumBaseObject *ref);
    // Also becomes `reference` when that is null or has no data.
    void setGlobalReference(SpectrumBaseObject *ref);

    SpectrumBaseObject *reference = nullptr;       // not owned
    SpectrumBaseObject *globalReference = nullptr; // not owned
};

// A reference spectrum (type 1), the denominator of %R, %T and absorbance.
class SpReferenceObject : public SpectrumBaseObject
{
public:
    // Stores the flag as given, without propagating it (unlike setGlobal).
    explicit SpReferenceObject(SpObjectContainer *container = nullptr, bool isGlobal = false);
    SpReferenceObject(const SpReferenceObject &other) = default;
    SpReferenceObject &operator=(const SpReferenceObject &other) = default;
    ~SpReferenceObject() override;

    // Without force nothing changes while any reference of the container is
    // global. Becoming global propagates this reference to every spectrum of
    // the container; clearing the flag leaves the spectra's links alone.
    void setGlobal(bool isGlobal, bool force);

    bool isGlobal = false;
    // The acquisition it was taken under no longer holds (another exposure,
    // gain or dark): nothing is computed against it any more.
    bool outdated = false;
};

// A spectrum computed by a math operation (type 2).
class SpectrumMathObject : public SpectrumBaseObject
{
public:
    explicit SpectrumMathObject(SpObjectContainer *container = nullptr);
    SpectrumMathObject(const SpectrumMathObject &other) = default;
    SpectrumMathObject &operator=(const SpectrumMathObject &other) = default;
    ~SpectrumMathObject() override;
};

} // namespace Spectrum
