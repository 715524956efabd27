// References: the global reference every new spectrum is computed against,
// and spectra read from files with their own reference.

#include "OrlaChart.h"

#include "DisplayPipeline.h"
#include "ReplotBatch.h"
#include "SpectrumObjects.h"

#include <algorithm>

using namespace DisplayPipeline;
using Spectrum::SpectrumBaseObject;

namespace
{

void setAllArrays(SpectrumBaseObject &object, const QVector<double> &x, const QVector<double> &y)
{
    object.sourceX = object.processedX = object.displayX = x;
    object.sourceY = object.processedY = object.displayY = y;
}

// A file holds its values as they were shown, smoothed already when they
// were: smoothed again they would show other values than the file's.
// Smoothing switched on afterwards smooths them as any spectrum.
void showAsRead(SpectrumBaseObject *object)
{
    object->smoothingEnabled = false;
}

} // namespace

void OrlaChart::initGlobalReference()
{
    auto *reference = new Spectrum::SpReferenceObject(&spectrumObjects, false);
    reference->graph = createGraph(true);
    reference->setName(QStringLiteral("GlobalReference"));
    reference->graph->data()->clear();
    reference->setGlobal(true, true);
}

void OrlaChart::setGlobalReference(SpectrumBaseObject *object)
{
    if (!object || !spectrumObjects.findReference(object))
        return;
    for (SpectrumBaseObject *spectrum : qAsConst(spectrumObjects.spectra)) {
        auto *s = static_cast<Spectrum::SpectrumObject *>(spectrum);
        if (!s->reference || s->reference->processedX.isEmpty())
            s->setGlobalReference(object);
    }
    setGraphColor(object, Qt::darkBlue);
    static_cast<Spectrum::SpReferenceObject *>(object)->setGlobal(true, false);
    // %T, %R and absorbance are offered over a reference that serves the
    // captures or a spectrum shown, not over one of other points; such a
    // reference is said to serve nothing, as nothing is drawn against it.
    if (globalReferenceServes())
        emit globalReferenceSet(true);
    else
        emit newPopUp(tr("The global reference serves no spectrum: its x unit is neither the captures' nor that of "
                         "a spectrum shown."));
    tellPointsWithoutLight(*object);
}

bool OrlaChart::globalReferenceServes() const
{
    const SpectrumBaseObject *global = spectrumObjects.globalReference();
    return global && (global->xUnit == liveCaptureXUnit() ||
                      std::any_of(spectrumObjects.spectra.cbegin(), spectrumObjects.spectra.cend(),
                                  [global](const SpectrumBaseObject *spectrum) {
                                      return referenceInForce(*spectrum) == global;
                                  }));
}

bool OrlaChart::globalReferenceServesOneOf(const QStringList &spectrumNames) const
{
    const SpectrumBaseObject *global = spectrumObjects.globalReference();
    return global && std::any_of(spectrumNames.cbegin(), spectrumNames.cend(), [this, global](const QString &name) {
               const SpectrumBaseObject *spectrum = spectrumObjects.findSpectrumByName(name);
               return spectrum && referenceInForce(*spectrum) == global;
           });
}

void OrlaChart::tellPointsWithoutLight(const SpectrumBaseObject &reference)
{
    const QVector<double> &counts = reference.processedY;
    const auto dark = int(std::count_if(counts.cbegin(), counts.cend(), [](double count) { return !(count > 0); }));
    if (dark == 0)
        return;
    emit newPopUp(dark == counts.size()
                      ? tr("The reference holds no light above the dark: %T, %R and absorbance have no value.")
                      : tr("The reference holds no light above the dark at %1 of its %2 points: %T, %R and "
                           "absorbance have no value there.")
                            .arg(dark)
                            .arg(counts.size()));
}

void OrlaChart::setSpectrumAsGlobalReference(const SpectrumBaseObject *spectrum)
{
    if (!spectrum || spectrum->type != Spectrum::TypeSpectrum)
        return;
    if (SpectrumBaseObject *previous = spectrumObjects.globalReference())
        removeGraph(previous->graph, false);

    // The reference keeps the spectrum's unit: it serves spectra on its own
    // x only, and is drawn converted like any other graph.
    SpectrumBaseObject *copy = importSpectrumObject(spectrum, 1, true);
    // The spectrum becomes the reference instead of being shown beside it.
    deleteObject(ownedObject(spectrum));
    copy->graph->setVisible(false);
    copy->setName(QStringLiteral("GlobalReference"));
    setGlobalReference(copy);
}

// Drawn once the reference is in: each replot holds the window as long as
// the largest graph takes to draw.
void OrlaChart::setCaptureAsGlobalReference()
{
    const ReplotBatch drawnOnce(*this);
    setSpectrumAsGlobalReference(spectrumObjects.liveCapture());
    refresh(true);
}

void OrlaChart::setAsGlobalReference()
{
    QCPGraph *graph = firstSelectedGraph();
    if (!graph)
        return;
    const ReplotBatch drawnOnce(*this);
    if (SpectrumBaseObject *object = spectrumObjects.findByGraph(graph))
        setSpectrumAsGlobalReference(object);
    refresh(true);
}

bool OrlaChart::hasGlobalReference() const
{
    const SpectrumBaseObject *global = spectrumObjects.globalReference();
    return global && !global->processedX.isEmpty();
}

bool OrlaChart::globalReferenceInForce() const
{
    const auto *global = static_cast<const Spectrum::SpReferenceObject *>(spectrumObjects.globalReference());
    return hasGlobalReference() && !global->outdated;
}

void OrlaChart::setGlobalReferenceValid(bool valid)
{
    auto *global = static_cast<Spectrum::SpReferenceObject *>(spectrumObjects.globalReference());
    if (!global || global->outdated == !valid)
        return;
    global->outdated = !valid;
    if (yMode != Intensity)
        refresh(true);
}

const SpectrumBaseObject *OrlaChart::referenceInForce(const SpectrumBaseObject &spectrum)
{
    if (spectrum.type != Spectrum::TypeSpectrum)
        return nullptr;
    const auto *reference = static_cast<const Spectrum::SpReferenceObject *>(
        static_cast<const Spectrum::SpectrumObject &>(spectrum).reference);
    if (!reference || reference->processedY.size() <= 1 || reference->outdated)
        return nullptr;
    // Paired by x in the spectrum's own unit: a count against one of another
    // unit (pixels, wave numbers for wavelengths) means nothing.
    if (reference->xUnit != spectrum.xUnit)
        return nullptr;
    return reference;
}

QString OrlaChart::importSpectrum(const QString &name, const QVector<double> &x, const QVector<double> &y, int xUnit,
                                  int yUnit, const QVector<double> &refX, const QVector<double> &refY)
{
    Spectrum::SpectrumObject spectrum;
    spectrum.name = spectrumObjects.uniqueName(name);
    setAllArrays(spectrum, x, y);
    spectrum.xUnit = xUnit;
    spectrum.yUnit = yUnit;

    // The reference pairs with the spectrum by x, in the file's unit: a
    // file of another program may leave cells empty on other rows in each.
    const bool hasReference = !refX.isEmpty() && refY.size() == refX.size();
    if (hasReference) {
        Spectrum::SpReferenceObject reference;
        reference.name = spectrumObjects.uniqueName(QStringLiteral("Reference_") + spectrum.name);
        reference.xUnit = xUnit;
        setAllArrays(reference, refX, refY);
        // %R was written with the reference material's coefficients multiplied in.
        QVector<double> coefficients;
        if (yUnit == Reflectance)
            materialCoefficients(reflectiveCoefficients, x, xUnit, double(laserWavelength), &coefficients);
        spectrum.sourceY = intensitiesFromFile(yUnit, y, valuesAtSameX(x, refX, refY), coefficients);
        spectrum.yUnit = Intensity;
        auto *imported = static_cast<Spectrum::SpectrumObject *>(importSpectrumObject(&spectrum, 0, true));
        SpectrumBaseObject *ownReference = importSpectrumObject(&reference, 1, true);
        ownReference->graph->setVisible(false);
        showAsRead(imported);
        showAsRead(ownReference);
        imported->setReference(ownReference);
        emit globalReferenceSet(true);
        tellPointsWithoutLight(*ownReference);
    } else {
        // No reference in the file: %R, %T or absorbance values stay what
        // they are, shown in their own unit only; their counts are not known.
        showAsRead(importSpectrumObject(&spectrum, 0, true));
    }
    setXmode(xUnit, true);
    setYmode(yUnit, true);

    switch (yUnit) {
    case Absorbance:
        emit force_percentA(true);
        break;
    case Transmittance:
        emit force_percentT(true);
        break;
    case Reflectance:
        emit force_percentR(true);
        break;
    default:
        emit force_absolute(true);
        break;
    }
    switch (xUnit) {
    case Nanometre:
        emit force_nm(true);
        break;
    case WaveNumber:
        emit force_cm1(true);
        break;
    case RamanShift:
        emit force_raman(true);
        break;
    default:
        break; // pixel: no unit button to check
    }

    fitXAxis();
    fitYAxis();
    replot();
    legendRefresh();
    return spectrum.name;
}
