// The display pipeline: from each object's source arrays to what its graph
// shows, in the chart's unit modes.

#include "OrlaChart.h"

#include "DisplayPipeline.h"
#include "SpectrumObjects.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace DisplayPipeline;
using Spectrum::SpectrumBaseObject;

namespace
{

// The arrays a graph was last given, kept on the graph. Held there, they
// cannot be changed in place (a change detaches a shared array), so arrays
// that share their data with these are the data the graph shows.
constexpr char shownXProperty[] = "shownX";
constexpr char shownYProperty[] = "shownY";
constexpr char shownCountProperty[] = "shownCount";

bool showsAlready(const QCPGraph *graph, const QVector<double> &x, const QVector<double> &y)
{
    const QVector<double> shownX = graph->property(shownXProperty).value<QVector<double>>();
    const QVector<double> shownY = graph->property(shownYProperty).value<QVector<double>>();
    return !x.isEmpty() && !y.isEmpty() && shownX.constData() == x.constData() && shownX.size() == x.size() &&
           shownY.constData() == y.constData() && shownY.size() == y.size() &&
           graph->dataCount() == graph->property(shownCountProperty).toInt();
}

// Hands the graph its points (see GraphPoints), those built ahead for these
// very arrays when there are. Arrays the graph shows already are not
// handed again: a pass that changed nothing (a refresh after an import, a
// switch to the unit shown) costs nothing on a graph of a million points.
void setGraphData(QCPGraph *graph, const QVector<double> &x, const QVector<double> &y, const ReadyGraphPoints &ready)
{
    if (showsAlready(graph, x, y))
        return;
    const auto built =
        std::find_if(ready.cbegin(), ready.cend(), [&](const GraphPoints &points) { return points.areOf(x, y); });
    if (built != ready.cend())
        built->giveTo(*graph);
    else
        GraphPoints::of(x, y).giveTo(*graph);
    graph->setProperty(shownXProperty, QVariant::fromValue(x));
    graph->setProperty(shownYProperty, QVariant::fromValue(y));
    graph->setProperty(shownCountProperty, graph->dataCount());
}

QString xAxisLabel(int mode)
{
    switch (mode) {
    case Pixel:
        return OrlaChart::tr("pixel");
    case WaveNumber:
        return OrlaChart::tr("wave number (cm⁻¹)");
    case RamanShift:
        return OrlaChart::tr("Raman shift (cm⁻¹)");
    default:
        return OrlaChart::tr("wavelength (nm)");
    }
}

QString yAxisLabel(int mode)
{
    switch (mode) {
    case Reflectance:
    case Transmittance:
        return OrlaChart::tr("Intensity (%)");
    case Absorbance:
        return OrlaChart::tr("Absorbance");
    default:
        return OrlaChart::tr("Intensity (a.u.)");
    }
}

} // namespace

void OrlaChart::refresh()
{
    refresh(true);
}

void OrlaChart::refresh(bool forceReplot)
{
    const QList<SpectrumBaseObject *> &objects = spectrumObjects.objects;
    for (SpectrumBaseObject *object : objects)
        applySmoothing(object);
    convertAllX(xMode);
    convertAllY(yMode);
    for (SpectrumBaseObject *object : objects)
        applyNormalisation(object);
    updateMathObjects(); // gives the math graphs their data
    // Hidden graphs too get the final arrays: a file writes a hidden graph
    // (the global reference) as it writes the others, normalised as stated.
    for (SpectrumBaseObject *object : objects) {
        if (object->type != Spectrum::TypeMath)
            showDisplayArrays(object);
    }
    // Labels follow the arrays as they are now shown, not as they were.
    refreshLabels(false);
    legendRefresh();
    if (forceReplot)
        replot();
    refreshBrush();
    show();
}

void OrlaChart::applySmoothing(SpectrumBaseObject *object)
{
    if (!object->smoothingEnabled)
        object->processedY = object->sourceY;
    else if (!object->sourceY.isEmpty())
        object->processedY = smoothed(object->sourceY, object->smoothingWidth);
}

void OrlaChart::convertAllX(int mode)
{
    for (SpectrumBaseObject *object : qAsConst(spectrumObjects.objects))
        convertX(object, mode);
}

void OrlaChart::convertX(SpectrumBaseObject *object, int mode)
{
    QVector<double> x;
    switch (DisplayPipeline::convertX(object->processedX, object->xUnit, mode, double(laserWavelength), &x)) {
    case XConversion::Converted:
        object->displayX = x;
        object->displayable = true;
        break;
    case XConversion::Hidden:
        object->displayable = false;
        break;
    case XConversion::Unchanged:
        break;
    }
}

namespace
{

// A spectrum read from a file that holds %R, %T or absorbance values without
// their reference: it can be shown in its own unit and no other.
bool holdsRatios(const SpectrumBaseObject &object)
{
    return object.yUnit == Reflectance || object.yUnit == Transmittance || object.yUnit == Absorbance;
}

} // namespace

void OrlaChart::convertAllY(int mode)
{
    yAxis->setLabel(yAxisLabel(mode));
    if (mode == Intensity) {
        for (SpectrumBaseObject *object : qAsConst(spectrumObjects.objects)) {
            object->displayY = object->processedY;
            if (holdsRatios(*object))
                object->displayable = false;
        }
        return;
    }

    for (SpectrumBaseObject *object : qAsConst(spectrumObjects.spectra))
        convertY(object, mode);
    // A reference stays in counts: derived afresh here, its normalisation
    // divides its counts once, never a curve already divided.
    for (SpectrumBaseObject *reference : qAsConst(spectrumObjects.references)) {
        reference->displayY = reference->processedY;
        if (reference->graph)
            reference->graph->setVisible(false);
    }
}

// One object of the y conversion above (its label and the references'
// visibility stay with convertAllY).
void OrlaChart::convertY(SpectrumBaseObject *object, int mode)
{
    if (mode == Intensity) {
        object->displayY = object->processedY;
        if (holdsRatios(*object))
            object->displayable = false;
        return;
    }
    if (object->type != Spectrum::TypeSpectrum)
        return;
    if (holdsRatios(*object)) {
        if (object->yUnit == mode)
            object->displayY = object->processedY;
        else
            object->displayable = false;
        return;
    }
    const SpectrumBaseObject *reference = referenceInForce(*object);
    QVector<double> coefficients;
    // %R needs the material's coefficient at each point's wavelength.
    if (!reference ||
        (mode == Reflectance && !materialCoefficients(reflectiveCoefficients, object->processedX, object->xUnit,
                                                      double(laserWavelength), &coefficients))) {
        object->displayable = false;
        return;
    }
    // Paired by x: a point the reference has no light at (or no point at)
    // has no value, a gap in the graph and an empty cell in a file.
    const QVector<double> r = valuesAtSameX(object->processedX, reference->processedX, reference->processedY);
    object->displayY =
        DisplayPipeline::convertY(mode, object->processedY, r, coefficients, std::numeric_limits<double>::quiet_NaN());
}

void OrlaChart::applyNormalisation(SpectrumBaseObject *object)
{
    float factor = 1.0f;
    if (object->normalizationEnabled && yMode != Absorbance) {
        factor =
            normalisationFactor(object->displayX, object->displayY, normRangeEnabled, normRangeStart, normRangeStop);
    }
    object->normalizationFactor = factor;
    if (factor == 1.0f)
        return;
    for (double &y : object->displayY)
        y /= double(factor);
}

void OrlaChart::showDisplayArrays(SpectrumBaseObject *object)
{
    if (!object->graph)
        return;
    if (object->displayable)
        setGraphData(object->graph, object->displayX, object->displayY, readyPoints);
    else
        object->graph->data()->clear();
}

void OrlaChart::offerGraphPoints(const ReadyGraphPoints &points)
{
    readyPoints = points;
}

void OrlaChart::showAllDisplayArrays()
{
    for (SpectrumBaseObject *object : qAsConst(spectrumObjects.objects))
        showDisplayArrays(object);
}

void OrlaChart::changeEvent(QEvent *event)
{
    // The axis titles and the legend's count are the chart's own texts.
    if (event->type() == QEvent::LanguageChange) {
        xAxis->setLabel(xAxisLabel(xMode));
        yAxis->setLabel(yAxisLabel(yMode));
        legendRefresh();
        replot();
    }
    QCustomPlot::changeEvent(event);
}

void OrlaChart::setXmode(int mode, bool forceReplot)
{
    convertAllX(mode);
    showAllDisplayArrays();
    if (mode != xMode) {
        const int previous = xMode;
        xAxis->setLabel(xAxisLabel(mode));
        xMode = mode;
        refresh(true);
        legendRefresh();
        fitXAxis();
        fitYAxis();
        replot();
        // The cursor stays on its point, now in the new unit, and says so;
        // between pixels and a physical unit there is no such point.
        QVector<double> cursorX;
        if (cursorsEnabled &&
            DisplayPipeline::convertX({crossCursor->vertical->start->coords().x()}, previous, mode,
                                      double(laserWavelength), &cursorX) == XConversion::Converted &&
            std::isfinite(cursorX.first()))
            updateCursor(*crossCursor, cursorX.first(), crossCursor->horizontal->start->coords().y(),
                         crossCursor->vertical->pen());
    }
    refreshLabels(forceReplot);
}

void OrlaChart::setYmode(int mode, bool forceReplot)
{
    // Converted and normalised in one pass, also when the mode stays: a
    // curve converted again without its normalisation would be shown (and
    // saved) in other values than the ones stated.
    if (mode == yMode) {
        refresh(forceReplot);
        return;
    }
    yMode = mode;
    refresh(true);
    fitYAxis();
    replot();
    refreshLabels(forceReplot);
}

int OrlaChart::liveCaptureXUnit() const
{
    return xMode == Pixel ? Pixel : Nanometre;
}

int OrlaChart::getXmode() const
{
    return xMode;
}

void OrlaChart::setLaserWavelength(float nm)
{
    laserWavelength = nm;
    setXmode(xMode, true);
}

float OrlaChart::getLaserWavelength() const
{
    return laserWavelength;
}

void OrlaChart::setReflectiveCoefficients(const QVector<double> &x, const QVector<double> &coefficients)
{
    reflectiveCoefficients = {x, coefficients};
}

QVector<double> OrlaChart::getUniformSamples(const BaseSpectrum &source, double first, double last, int count) const
{
    return uniformSamples(source, first, last, count);
}

void OrlaChart::setSmoothing(int en_smoothing)
{
    smoothingEnabled = en_smoothing > 0;
    const QList<QCPGraph *> selected = selectedGraphs();
    for (SpectrumBaseObject *spectrum : qAsConst(spectrumObjects.spectra)) {
        if (selected.isEmpty() || selected.contains(spectrum->graph))
            spectrum->smoothingEnabled = smoothingEnabled;
    }
    if (!selected.isEmpty())
        deselectAll();
    for (SpectrumBaseObject *reference : qAsConst(spectrumObjects.references))
        reference->smoothingEnabled = smoothingEnabled;
    refresh(true);
}

void OrlaChart::setSmoothingWidth(int width)
{
    smoothingWidth = width;
    for (SpectrumBaseObject *object : qAsConst(spectrumObjects.objects))
        object->smoothingWidth = width;
}

void OrlaChart::setFit(int en_fit)
{
    fitEnabled = en_fit > 0;
    const QList<QCPGraph *> selected = selectedGraphs();
    for (SpectrumBaseObject *spectrum : qAsConst(spectrumObjects.spectra)) {
        if (selected.isEmpty() || selected.contains(spectrum->graph))
            spectrum->fitEnabled = fitEnabled;
    }
    if (!selected.isEmpty())
        deselectAll();
    for (SpectrumBaseObject *reference : qAsConst(spectrumObjects.references))
        reference->fitEnabled = fitEnabled;
    refresh(true);
}

void OrlaChart::setFitOrder(int order)
{
    fitOrder = order;
    for (SpectrumBaseObject *object : qAsConst(spectrumObjects.objects))
        object->fitOrder = order;
}

void OrlaChart::setNorm(int en_norm, bool forceReload)
{
    normalizationEnabled = en_norm > 0;
    for (SpectrumBaseObject *object : qAsConst(spectrumObjects.objects))
        object->normalizationEnabled = normalizationEnabled;
    refresh(forceReload);
    fitYAxis();
    replot();
    refreshLabels(true);
}

void OrlaChart::setNormRange(float start, float stop)
{
    normRangeStart = double(start);
    normRangeStop = double(stop);
}

void OrlaChart::setNormRangeEnabled(bool enabled)
{
    normRangeEnabled = enabled;
}

void OrlaChart::setBrushEnabled(int enable)
{
    brushEnabled = enable != 0;
    refreshBrush();
    replot();
}

void OrlaChart::refreshBrush()
{
    QBrush brush(Qt::NoBrush);
    if (brushEnabled && xMode == Nanometre) {
        const QCPRange range = xAxis->range();
        const double left = axisRect()->left();
        const double right = axisRect()->right();
        const auto pixelOf = [&](double nm) {
            return (nm - range.lower) * (right - left) / (range.upper - range.lower) + left;
        };
        // Pads beyond its ends, so the fill is transparent outside 400..700 nm.
        QLinearGradient spectralColours(pixelOf(400), 0, pixelOf(700), 0);
        spectralColours.setColorAt(0, QColor(0, 0, 0, 0));
        spectralColours.setColorAt(0.01, QColor(91, 10, 86, 255));
        spectralColours.setColorAt(0.1, QColor(58, 0, 182, 255));
        spectralColours.setColorAt(0.2, QColor(30, 96, 253, 255));
        spectralColours.setColorAt(0.3, QColor(36, 232, 150, 255));
        spectralColours.setColorAt(0.4, QColor(30, 253, 6, 255));
        spectralColours.setColorAt(0.6, QColor(232, 234, 37, 255));
        spectralColours.setColorAt(0.7, QColor(241, 100, 18, 255));
        spectralColours.setColorAt(0.77, QColor(223, 1, 0, 255));
        spectralColours.setColorAt(0.88, QColor(182, 0, 0, 255));
        spectralColours.setColorAt(0.92, QColor(140, 0, 0, 255));
        spectralColours.setColorAt(0.99, QColor(103, 0, 0, 255));
        spectralColours.setColorAt(1, QColor(0, 0, 0, 0));
        brush = QBrush(spectralColours);
    }
    for (SpectrumBaseObject *spectrum : qAsConst(spectrumObjects.spectra)) {
        if (spectrum->graph)
            spectrum->graph->setBrush(brush);
    }
}

QPair<int, int> OrlaChart::getPixelRange() const
{
    return pixelWindow(xMode, xAxis->range().lower, xAxis->range().upper, laserWavelength);
}
