#include "TimelapseSurface.h"

#include "DisplayPipeline.h"
#include "TimelapseText.h"

#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr float EmptyXMin = 300.0f;
constexpr float EmptyXMax = 900.0f;
constexpr float EmptyYMax = 1200.0f;
constexpr float EmptyZMax = 10.0f;
constexpr int EmptyZSegments = 5;
// A single capture is drawn as a narrow band between z and z + this.
constexpr float SingleCaptureDepth = 0.1f;

bool isPercentMode(int mode)
{
    return mode == TIMELAPSE_REFLECTANCE || mode == TIMELAPSE_TRANSMITTANCE;
}

constexpr AxisRange emptySpan{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};

std::function<void()> &releaseObserver()
{
    static std::function<void()> observer;
    return observer;
}

} // namespace

QVector<double> timelapseConvertY(const QVector<double> &y, int from, int to, const QVector<double> &r,
                                  const QVector<double> &c)
{
    if (from == to)
        return y;
    // %R goes through %T: the material's coefficient is all that parts them.
    if (from == TIMELAPSE_REFLECTANCE || to == TIMELAPSE_REFLECTANCE) {
        QVector<double> out =
            from == TIMELAPSE_REFLECTANCE ? y : timelapseConvertY(y, from, TIMELAPSE_TRANSMITTANCE, r);
        if (!c.isEmpty()) {
            for (int i = 0; i < out.size(); ++i) {
                const double k = c.value(i, 1.0);
                if (to == TIMELAPSE_REFLECTANCE)
                    out[i] *= k;
                else
                    out[i] = k != 0.0 ? out[i] / k : 0.0;
            }
        }
        return to == TIMELAPSE_REFLECTANCE ? out : timelapseConvertY(out, TIMELAPSE_TRANSMITTANCE, to, r);
    }
    QVector<double> out = y;
    if (from != TIMELAPSE_ABSOLUTE && to != TIMELAPSE_ABSOLUTE) {
        // A = log10(R / y) and %T = 100 y / R: the reference cancels out.
        for (double &v : out) {
            if (to == TIMELAPSE_TRANSMITTANCE)
                v = 100.0 * std::pow(10.0, -v);
            else
                v = v > 0.0 ? std::log10(100.0 / v) : 0.0;
        }
        return out;
    }
    const int n = std::min(r.size(), y.size());
    for (int i = 0; i < n; ++i) {
        const double v = y[i];
        if (from == TIMELAPSE_ABSOLUTE && to == TIMELAPSE_ABSORBANCE)
            out[i] = (r[i] > 0.0 && v > 0.0) ? std::log10(r[i] / v) : 0.0;
        else if (from == TIMELAPSE_ABSOLUTE)
            out[i] = r[i] != 0.0 ? v * 100.0 / r[i] : 0.0;
        else if (from == TIMELAPSE_ABSORBANCE)
            out[i] = r[i] / std::pow(10.0, v);
        else
            out[i] = v * r[i] / 100.0;
    }
    return out;
}

float timelapseHorizontalAspect(int captureCount)
{
    if (captureCount <= 1)
        return 1.0f;
    return std::max(0.1f, static_cast<float>(1.0 - 0.3 * std::log10(static_cast<double>(captureCount))));
}

TimelapseSurfaceModel::TimelapseSurfaceModel()
{
    applyEmptyLayout();
}

TimelapseSurfaceModel::~TimelapseSurfaceModel()
{
    qDeleteAll(captureList);
}

bool TimelapseSurfaceModel::addCapture(TimelapseCapture *capture)
{
    capture->index = captureList.size();
    if (normalizeOn)
        capture->normalize = true;
    // The captures of a series come on one wavelength axis, each in an array
    // of its own: they share the first one's.
    if (!captureList.isEmpty() && captureList.last()->x == capture->x)
        capture->x = captureList.last()->x;
    captureList.append(capture);
    values += capture->y.size();
    // A normalisation window set since the last derivation applies to all.
    if (derivationStale) {
        refresh();
        return false;
    }
    derive(*capture);
    normalize(*capture);
    const int length = std::min(capture->processedX.size(), capture->processedY.size());
    if (captureList.size() <= 2 || length < columns) {
        rebuild();
        return false;
    }
    appendCapture(*capture);
    return true;
}

void TimelapseSurfaceModel::clear()
{
    if (!captureList.isEmpty()) {
        // Freeing hundreds of MiB in thousands of arrays would hold the
        // window; nothing else refers to the captures once out of the list.
        QThreadPool::globalInstance()->start([captures = std::move(captureList), observer = releaseObserver()] {
            qDeleteAll(captures);
            if (observer)
                observer();
        });
    }
    captureList.clear();
    values = 0;
    applyEmptyLayout();
}

void TimelapseSurfaceModel::setReleaseObserverForTests(std::function<void()> observer)
{
    releaseObserver() = std::move(observer);
}

bool TimelapseSurfaceModel::setYMode(int newMode)
{
    if (newMode < TIMELAPSE_ABSOLUTE || newMode > TIMELAPSE_ABSORBANCE)
        return false;
    const bool changed = newMode != mode;
    mode = newMode;
    // Normalisation follows the new values too, so a mode change never shows
    // a normalised series un-normalised.
    refresh();
    return changed;
}

QString TimelapseSurfaceModel::yTitle() const
{
    switch (mode) {
    case TIMELAPSE_REFLECTANCE:
        return TimelapseText::tr("%R");
    case TIMELAPSE_TRANSMITTANCE:
        return TimelapseText::tr("%T");
    case TIMELAPSE_ABSORBANCE:
        return TimelapseText::tr("Absorbance");
    default:
        return TimelapseText::tr("Absolute (a.u.)");
    }
}

QString TimelapseSurfaceModel::yLabelFormat() const
{
    const int decimals = timelapseTickDecimals(axisY, YSegmentCount);
    return QStringLiteral("%.%1f").arg(decimals) + (isPercentMode(mode) ? QStringLiteral("%") : QString());
}

int timelapseTickDecimals(AxisRange range, int segments)
{
    constexpr int mostDecimals = 9;
    const double step = (double(range.max) - double(range.min)) / segments;
    if (!(step > 0.0) || !std::isfinite(step))
        return 0;
    for (int decimals = 0; decimals < mostDecimals; ++decimals) {
        QSet<QString> labels;
        for (int i = 0; i <= segments; ++i)
            labels.insert(QString::number(double(range.min) + i * step, 'f', decimals));
        if (labels.size() == segments + 1)
            return decimals;
    }
    return mostDecimals;
}

void TimelapseSurfaceModel::setReference(const TimelapseCapture &reference)
{
    referenceCapture = reference;
    if (normalizeOn)
        referenceCapture.normalize = true;
    referencePresent = true;
    referenceValid = true;
    refresh();
}

void TimelapseSurfaceModel::setReferenceValid(bool valid)
{
    if (referenceValid == valid)
        return;
    referenceValid = valid;
    refresh();
}

void TimelapseSurfaceModel::setReflectanceCoefficients(const BaseSpectrum &material)
{
    materialCurve = material;
    coefficientX.clear();
    coefficients.clear();
    refresh();
}

void TimelapseSurfaceModel::setNormalize(bool on)
{
    normalizeOn = on;
    for (TimelapseCapture *capture : qAsConst(captureList))
        capture->normalize = on;
    referenceCapture.normalize = on;
    refresh();
}

void TimelapseSurfaceModel::setNormalizationRange(float minNm, float maxNm)
{
    derivationStale = derivationStale || windowMin != minNm || windowMax != maxNm;
    windowMin = minNm;
    windowMax = maxNm;
}

void TimelapseSurfaceModel::setNormalizationRangeEnabled(bool on)
{
    derivationStale = derivationStale || windowOn != on;
    windowOn = on;
}

void TimelapseSurfaceModel::setAutoRangeX(bool on)
{
    autoRangeX = on;
    rebuild();
}

void TimelapseSurfaceModel::setWavelengthRange(int minNm, int maxNm)
{
    manualX = {static_cast<float>(minNm), static_cast<float>(maxNm)};
    axisX = manualX;
    rebuild();
}

void TimelapseSurfaceModel::refresh()
{
    reprocessAll();
    rebuild();
}

int TimelapseSurfaceModel::rowCount() const
{
    return captureList.size() == 1 ? 2 : std::max(1, captureList.size());
}

int TimelapseSurfaceModel::columnCount() const
{
    return columns;
}

QVector3D TimelapseSurfaceModel::point(int row, int column) const
{
    const bool single = captureList.size() == 1;
    const TimelapseCapture &capture = *captureList.at(single ? 0 : row);
    const float z = static_cast<float>(capture.index) + (single && row == 1 ? SingleCaptureDepth : 0.0f);
    return QVector3D(static_cast<float>(capture.processedX.at(column)),
                     static_cast<float>(capture.processedY.at(column)), z);
}

QVector<QVector<QVector3D>> TimelapseSurfaceModel::rows() const
{
    QVector<QVector<QVector3D>> all(rowCount());
    for (int r = 0; r < all.size(); ++r) {
        all[r].resize(columns);
        for (int c = 0; c < columns; ++c)
            all[r][c] = point(r, c);
    }
    return all;
}

void TimelapseSurfaceModel::derive(TimelapseCapture &capture) const
{
    static const QVector<double> noReference;
    capture.processedX = capture.x;
    const bool reflectance = mode == TIMELAPSE_REFLECTANCE || capture.yUnit == TIMELAPSE_REFLECTANCE;
    capture.processedY =
        timelapseConvertY(capture.y, capture.yUnit, mode, hasReference() ? referenceCapture.y : noReference,
                          reflectance ? coefficientsOn(capture.x) : QVector<double>());
}

// Sampled on the capture's points as the main chart samples them, so that
// both show the same %R; kept for the next capture on the same x.
const QVector<double> &TimelapseSurfaceModel::coefficientsOn(const QVector<double> &x) const
{
    if (materialCurve.x.isEmpty() || x.isEmpty()) {
        static const QVector<double> none;
        return none;
    }
    if (x != coefficientX) {
        coefficientX = x;
        coefficients = DisplayPipeline::materialCoefficients(materialCurve, x);
    }
    return coefficients;
}

void TimelapseSurfaceModel::normalize(TimelapseCapture &capture) const
{
    capture.maximum = 1.0f;
    if (!capture.normalize || mode == TIMELAPSE_ABSORBANCE)
        return;
    const QVector<double> &x = capture.processedX;
    QVector<double> &y = capture.processedY;
    const int n = std::min(x.size(), y.size());
    double maximum = 0.0;
    for (int i = 0; i < n; ++i) {
        if (windowOn && !(windowMin < x[i] && x[i] < windowMax))
            continue;
        if (std::isfinite(y[i]) && y[i] > maximum)
            maximum = y[i];
    }
    // Nothing positive to divide by (a dark or all-zero capture, or a window
    // outside the capture): leave the values as they are.
    if (!(maximum > 0.0))
        return;
    for (double &v : y)
        v /= maximum;
    capture.maximum = static_cast<float>(maximum);
}

void TimelapseSurfaceModel::reprocessAll()
{
    derivationStale = false;
    for (TimelapseCapture *capture : qAsConst(captureList)) {
        derive(*capture);
        normalize(*capture);
    }
}

void TimelapseSurfaceModel::rebuild()
{
    if (captureList.isEmpty()) {
        applyEmptyLayout();
        return;
    }

    // A surface needs rows of one length: captures of different point counts
    // are cut to the shortest.
    columns = std::numeric_limits<int>::max();
    for (const TimelapseCapture *capture : qAsConst(captureList))
        columns = std::min({columns, capture->processedX.size(), capture->processedY.size()});

    const int count = captureList.size();
    axisZ = {0.0f, static_cast<float>(count)};
    if (count < 10)
        zSegments = count;
    xSpan = emptySpan;
    for (const TimelapseCapture *capture : qAsConst(captureList))
        extendX(*capture);
    if (!autoRangeX)
        axisX = manualX;
    autoscaleY();
    horizontalAspect = timelapseHorizontalAspect(count);
    aspect = 1.0f / horizontalAspect;
}

// The same outcome as rebuild() for a capture added to two or more others
// with rows at least as long, at the cost of that capture alone.
void TimelapseSurfaceModel::appendCapture(const TimelapseCapture &capture)
{
    const int count = captureList.size();
    axisZ = {0.0f, static_cast<float>(count)};
    if (count < 10)
        zSegments = count;
    const AxisRange before = axisX;
    extendX(capture);
    if (!autoRangeX)
        axisX = manualX;
    // A wider x range takes in values of the earlier captures too.
    if (axisX.min != before.min || axisX.max != before.max) {
        autoscaleY();
    } else {
        extendY(capture);
        applyYSpan();
    }
    horizontalAspect = timelapseHorizontalAspect(count);
    aspect = 1.0f / horizontalAspect;
}

void TimelapseSurfaceModel::extendX(const TimelapseCapture &capture)
{
    if (!autoRangeX)
        return;
    for (double x : capture.processedX) {
        if (!std::isfinite(x))
            continue;
        xSpan.min = std::min(xSpan.min, static_cast<float>(x));
        xSpan.max = std::max(xSpan.max, static_cast<float>(x));
    }
    if (xSpan.min <= xSpan.max)
        axisX = xSpan;
}

void TimelapseSurfaceModel::extendY(const TimelapseCapture &capture)
{
    const int n = std::min(capture.processedX.size(), capture.processedY.size());
    for (int i = 0; i < n; ++i) {
        const double x = capture.processedX[i];
        const double y = capture.processedY[i];
        if (!(axisX.min < x && x < axisX.max) || !std::isfinite(y))
            continue;
        ySpan.min = std::min(ySpan.min, static_cast<float>(y));
        ySpan.max = std::max(ySpan.max, static_cast<float>(y));
    }
}

void TimelapseSurfaceModel::autoscaleY()
{
    ySpan = emptySpan;
    for (const TimelapseCapture *capture : qAsConst(captureList))
        extendY(*capture);
    applyYSpan();
}

void TimelapseSurfaceModel::applyYSpan()
{
    // No finite value inside the x range: the previous range stays.
    if (ySpan.min > ySpan.max)
        return;
    axisY = ySpan;
    if (axisY.min == axisY.max) {
        axisY.min -= 1.0f;
        axisY.max += 1.0f;
    }
}

void TimelapseSurfaceModel::applyEmptyLayout()
{
    columns = 0;
    axisX = {EmptyXMin, EmptyXMax};
    axisY = {0.0f, EmptyYMax};
    axisZ = {0.0f, EmptyZMax};
    zSegments = EmptyZSegments;
    aspect = 1.0f;
    horizontalAspect = 1.0f;
}
