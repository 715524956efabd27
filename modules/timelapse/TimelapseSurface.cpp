#include "TimelapseSurface.h"

#include "DisplayPipeline.h"
#include "FreedMemory.h"
#include "TimelapseText.h"

#include <QFutureWatcher>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#endif

namespace
{

constexpr float EmptyXMin = 300.0f;
constexpr float EmptyXMax = 900.0f;
constexpr float EmptyYMax = 1200.0f;
constexpr float EmptyZMax = 10.0f;
constexpr int EmptyZSegments = 5;
// A single capture is drawn as a narrow band between z and z + this.
constexpr float SingleCaptureDepth = 0.1f;

// The view's modes are the chart's, so that both convert alike.
static_assert(int(TIMELAPSE_TRANSMITTANCE) == DisplayPipeline::Transmittance &&
                  int(TIMELAPSE_ABSORBANCE) == DisplayPipeline::Absorbance,
              "timelapse and chart Y modes differ");

// A point where the reference holds no light, or (absorbance) the sample
// none: a gap in the view, an empty cell in a file.
constexpr double noValue = std::numeric_limits<double>::quiet_NaN();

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

std::function<void(const TimelapseDerivation &)> &derivationObserver()
{
    static std::function<void(const TimelapseDerivation &)> observer;
    return observer;
}

qint64 &workerValues()
{
    static qint64 values = TimelapseSurfaceModel::WorkerValues;
    return values;
}

// From this much freed at once, the freed memory is handed back to the system.
constexpr qint64 returnedBytes = qint64(64) << 20;

std::function<void()> &memoryReturnObserver()
{
    static std::function<void()> observer;
    return observer;
}

// The arrays of a cleared series or of replaced values would stay resident
// for good, and the next derivation, on other threads, would allocate beside
// them.
void returnFreedMemory()
{
    FreedMemory::giveBack();
    if (const std::function<void()> observer = memoryReturnObserver())
        observer();
}

// Freeing hundreds of MiB in thousands of arrays would hold the window:
// release frees on a worker what the caller no longer refers to.
void releaseOffThread(std::function<void()> release)
{
    QThreadPool::globalInstance()->start([release = std::move(release), observer = releaseObserver()] {
        release();
        if (observer)
            observer();
    });
}

// Handing memory back locks each pool of the C library in turn, the
// window's own among them, for as long as the system takes to unmap it
// (tens of ms for a full series): it waits until the series has rested.
constexpr int returnAfterRestMs = 2000;

bool sameRange(AxisRange a, AxisRange b)
{
    return a.min == b.min && a.max == b.max;
}

void extendSpanX(AxisRange &span, const QVector<double> &x)
{
    for (double v : x) {
        if (!std::isfinite(v))
            continue;
        span.min = std::min(span.min, static_cast<float>(v));
        span.max = std::max(span.max, static_cast<float>(v));
    }
}

// The finite y whose x lies strictly inside within.
template <typename Values>
void extendSpanY(AxisRange &span, AxisRange within, const QVector<double> &x, const Values &y)
{
    const int n = std::min(x.size(), y.size());
    for (int i = 0; i < n; ++i) {
        if (!(within.min < x[i] && x[i] < within.max) || !std::isfinite(y[i]))
            continue;
        span.min = std::min(span.min, static_cast<float>(y[i]));
        span.max = std::max(span.max, static_cast<float>(y[i]));
    }
}

// The processed values shown: derived, or y itself.
void extendSpanY(AxisRange &span, AxisRange within, const QVector<double> &x, const QVector<double> &y,
                 const QVector<float> &derived)
{
    if (derived.isEmpty())
        extendSpanY(span, within, x, y);
    else
        extendSpanY(span, within, x, derived);
}

void mergeSpan(AxisRange &span, AxisRange other)
{
    span.min = std::min(span.min, other.min);
    span.max = std::max(span.max, other.max);
}

} // namespace

bool operator==(const TimelapseDerivation &a, const TimelapseDerivation &b)
{
    return a.mode == b.mode && a.reference == b.reference && a.material.x == b.material.x &&
           a.material.y == b.material.y && a.normalize == b.normalize && a.window == b.window &&
           sameRange(a.range, b.range);
}

bool operator!=(const TimelapseDerivation &a, const TimelapseDerivation &b)
{
    return !(a == b);
}

TimelapseDeriver::TimelapseDeriver(TimelapseDerivation settings) : derivation(std::move(settings))
{
}

TimelapseDerivedValues TimelapseDeriver::derive(const QVector<double> &x, const QVector<double> &y, int yUnit)
{
    const int mode = derivation.mode;
    const bool reflectance = mode == TIMELAPSE_REFLECTANCE || yUnit == TIMELAPSE_REFLECTANCE;
    const QVector<double> converted =
        timelapseConvertY(y, yUnit, mode, derivation.reference, reflectance ? coefficientsOn(x) : QVector<double>());
    const double maximum = normalizationMaximum(x, converted);
    TimelapseDerivedValues values;
    values.maximum = static_cast<float>(maximum);
    // Unchanged: y itself is shown.
    if (maximum == 1.0 && converted.isSharedWith(y))
        return values;
    values.y = QVector<float>(converted.size()); // exactly: resize() from empty doubles the block
    for (int i = 0; i < converted.size(); ++i)
        values.y[i] = static_cast<float>(converted[i] / maximum);
    return values;
}

// Sampled on the capture's points as the main chart samples them, so that
// both show the same %R; kept for the next capture on the same x.
const QVector<double> &TimelapseDeriver::coefficientsOn(const QVector<double> &x)
{
    if (derivation.material.x.isEmpty() || x.isEmpty()) {
        static const QVector<double> none;
        return none;
    }
    if (x != coefficientX) {
        coefficientX = x;
        coefficients = DisplayPipeline::materialCoefficients(derivation.material, x);
    }
    return coefficients;
}

double TimelapseDeriver::normalizationMaximum(const QVector<double> &x, const QVector<double> &y) const
{
    if (!derivation.normalize || derivation.mode == TIMELAPSE_ABSORBANCE)
        return 1.0;
    const AxisRange window = derivation.range;
    const int n = std::min(x.size(), y.size());
    double maximum = 0.0;
    for (int i = 0; i < n; ++i) {
        if (derivation.window && !(window.min < x[i] && x[i] < window.max))
            continue;
        if (std::isfinite(y[i]) && y[i] > maximum)
            maximum = y[i];
    }
    // Nothing positive to divide by (a dark or all-zero capture, or a window
    // outside the capture): leave the values as they are.
    return maximum > 0.0 ? maximum : 1.0;
}

QVector<double> TimelapseCapture::shownValues() const
{
    if (processedY.isEmpty())
        return y;
    QVector<double> values(processedY.size());
    std::copy(processedY.cbegin(), processedY.cend(), values.begin());
    return values;
}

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
    const int n = std::min(r.size(), y.size());
    if (from == TIMELAPSE_ABSOLUTE) {
        if (n == 0)
            return y;
        // The main chart's conversion, so that both leave out the same points.
        QVector<double> out = DisplayPipeline::convertY(to, y, r, {}, noValue);
        std::copy(y.cbegin() + n, y.cend(), out.begin() + n);
        return out;
    }
    QVector<double> out = y;
    if (to != TIMELAPSE_ABSOLUTE) {
        // A = log10(R / y) and %T = 100 y / R: the reference cancels out.
        for (double &v : out) {
            if (to == TIMELAPSE_TRANSMITTANCE)
                v = 100.0 * std::pow(10.0, -v);
            else
                v = v > 0.0 ? std::log10(100.0 / v) : noValue;
        }
        return out;
    }
    for (int i = 0; i < n; ++i) {
        if (from == TIMELAPSE_ABSORBANCE)
            out[i] = r[i] / std::pow(10.0, y[i]);
        else
            out[i] = y[i] * r[i] / 100.0;
    }
    return out;
}

float timelapseHorizontalAspect(int captureCount)
{
    if (captureCount <= 1)
        return 1.0f;
    return std::max(0.1f, static_cast<float>(1.0 - 0.3 * std::log10(static_cast<double>(captureCount))));
}

// A request on a worker: the settings, the raw values of the captures there
// were (implicitly shared: a capture's x, y and unit never change once it is
// added) and the layout settings of the moment; then the derived values and
// their spans.
struct TimelapseSurfaceModel::Job {
    struct Input {
        QVector<double> x;
        QVector<double> y;
        int yUnit = TIMELAPSE_ABSOLUTE;
    };
    quint64 generation = 0;
    TimelapseDerivation settings;
    std::vector<Input> inputs;
    bool autoRangeX = true;
    AxisRange manualX;
    AxisRange axisX; // the x axis at the request, kept when no x is finite
    std::function<void(const TimelapseDerivation &)> observer;
    std::vector<TimelapseDerivedValues> values;
    Spans spans;
};

// What the workers reading a series (TimelapseHeldSeries) share with it.
struct TimelapseSeriesReaders {
    QMutex reading;
    TimelapseDerivation settings; // what the values follow
    // A series cleared while held: freed with the last hold, on its thread.
    QList<TimelapseCapture *> orphans;
    qint64 orphanValues = 0;

    ~TimelapseSeriesReaders()
    {
        qDeleteAll(orphans);
        if (orphanValues * qint64(2 * sizeof(double)) >= returnedBytes)
            returnFreedMemory();
    }
};

void TimelapseHeldSeries::read(const Reader &reader) const
{
    std::shared_ptr<TimelapseSeriesReaders> readers = std::move(held->readers);
    const QList<TimelapseCapture *> captures = std::exchange(held->captures, {});
    if (!readers)
        return;
    QMutexLocker lock(&readers->reading);
    reader(captures, readers->settings);
}

TimelapseSurfaceModel::TimelapseSurfaceModel() : readers(std::make_shared<TimelapseSeriesReaders>())
{
    applyEmptyLayout();
    memoryReturn.setSingleShot(true);
    memoryReturn.setInterval(returnAfterRestMs);
    connect(&memoryReturn, &QTimer::timeout, this, [] { QThreadPool::globalInstance()->start(returnFreedMemory); });
}

void TimelapseSurfaceModel::freed(qint64 bytes)
{
    if (bytes >= returnedBytes)
        memoryReturn.start();
}

void TimelapseSurfaceModel::postponeMemoryReturn()
{
    if (memoryReturn.isActive())
        memoryReturn.start();
}

TimelapseSurfaceModel::~TimelapseSurfaceModel()
{
    // A worker still deriving stops at its next capture.
    ++*generation;
    QMutexLocker lock(&readers->reading);
    readers->orphans += captureList;
}

TimelapseHeldSeries TimelapseSurfaceModel::holdSeries() const
{
    TimelapseHeldSeries series;
    series.held->captures = captureList;
    series.held->readers = readers;
    return series;
}

void TimelapseSurfaceModel::setCurrent(const TimelapseDerivation &settings)
{
    current = settings;
    readers->settings = settings;
    deriver = TimelapseDeriver(current);
}

bool TimelapseSurfaceModel::addCapture(TimelapseCapture *capture)
{
    postponeMemoryReturn();
    capture->index = captureList.size();
    // The captures of a series come on one wavelength axis, each in an array
    // of its own: they share the first one's.
    if (!captureList.isEmpty() && captureList.last()->x == capture->x)
        capture->x = captureList.last()->x;
    captureList.append(capture);
    values += capture->y.size();
    derive(*capture);
    const int length = std::min(capture->processedX.size(), capture->shownCount());
    bool appended = false;
    if (captureList.size() <= 2 || length < columns) {
        rebuild();
    } else {
        appendCapture(*capture);
        appended = true;
    }
    // A normalisation window set since the last derivation applies to all.
    if (derivationWanted()) {
        rederive();
        appended = appended && pending;
    }
    return appended;
}

void TimelapseSurfaceModel::clear()
{
    ++*generation;
    if (readers.use_count() > 1) {
        // Held by a worker that has yet to read them: they go with the last
        // hold, or with this model's share of them, let go on a worker.
        QMutexLocker lock(&readers->reading);
        readers->orphans += captureList;
        readers->orphanValues += values;
        lock.unlock();
        releaseOffThread([held = std::exchange(readers, std::make_shared<TimelapseSeriesReaders>())]() mutable {
            held.reset();
        });
        readers->settings = current;
    } else if (!captureList.isEmpty()) {
        releaseOffThread([captures = std::move(captureList)] { qDeleteAll(captures); });
        freed(values * qint64(sizeof(double)));
    }
    captureList.clear();
    values = 0;
    // Nothing to derive: the settings asked for are those of the empty series.
    pending = false;
    if (current != wanted)
        setCurrent(wanted);
    applyEmptyLayout();
}

void TimelapseSurfaceModel::setReleaseObserverForTests(std::function<void()> observer)
{
    releaseObserver() = std::move(observer);
}

void TimelapseSurfaceModel::setMemoryReturnObserverForTests(std::function<void()> observer)
{
    memoryReturnObserver() = std::move(observer);
}

void TimelapseSurfaceModel::setWorkerValuesForTests(qint64 values)
{
    workerValues() = values;
}

void TimelapseSurfaceModel::setDerivationObserverForTests(
    std::function<void(const TimelapseDerivation &settings)> observer)
{
    derivationObserver() = std::move(observer);
}

bool TimelapseSurfaceModel::setYMode(int newMode)
{
    if (newMode < TIMELAPSE_ABSOLUTE || newMode > TIMELAPSE_ABSORBANCE)
        return false;
    const bool changed = newMode != wanted.mode;
    wanted.mode = newMode;
    // Normalisation follows the new values too, so a mode change never shows
    // a normalised series un-normalised.
    rederive();
    return changed;
}

QString TimelapseSurfaceModel::yTitle() const
{
    switch (current.mode) {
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
    return QStringLiteral("%.%1f").arg(decimals) + (isPercentMode(current.mode) ? QStringLiteral("%") : QString());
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
    referenceCapture.normalize = wanted.normalize;
    referencePresent = true;
    referenceValid = true;
    wanted.reference = referenceCapture.y;
    rederive();
}

void TimelapseSurfaceModel::setReferenceValid(bool valid)
{
    if (referenceValid == valid)
        return;
    referenceValid = valid;
    wanted.reference = hasReference() ? referenceCapture.y : QVector<double>();
    rederive();
}

void TimelapseSurfaceModel::setReflectanceCoefficients(const BaseSpectrum &material)
{
    wanted.material = material;
    rederive();
}

void TimelapseSurfaceModel::setNormalize(bool on)
{
    wanted.normalize = on;
    referenceCapture.normalize = on;
    rederive();
}

void TimelapseSurfaceModel::setNormalizationRange(float minNm, float maxNm)
{
    wanted.range = {minNm, maxNm};
}

void TimelapseSurfaceModel::setNormalizationRangeEnabled(bool on)
{
    wanted.window = on;
}

void TimelapseSurfaceModel::setAutoRangeX(bool on)
{
    autoRangeX = on;
    relayout(axisX);
}

void TimelapseSurfaceModel::setWavelengthRange(int minNm, int maxNm)
{
    manualX = {static_cast<float>(minNm), static_cast<float>(maxNm)};
    relayout(manualX);
}

void TimelapseSurfaceModel::relayout(AxisRange fallbackX)
{
    if (captureList.isEmpty() || values < workerValues()) {
        axisX = fallbackX;
        rebuild();
        return;
    }
    // Scanning every value for the new axes would hold the window: the
    // worker derives the series again (by the settings asked for, which also
    // answers a derivation under way) and finds the axes beside.
    ++*generation;
    startWorker(fallbackX);
}

void TimelapseSurfaceModel::refresh()
{
    rederive();
}

bool TimelapseSurfaceModel::derivationWanted() const
{
    return wanted != (pending ? underway : current);
}

void TimelapseSurfaceModel::rederive()
{
    ++*generation;
    if (captureList.isEmpty() || values < workerValues())
        deriveAllNow();
    else
        startWorker(axisX);
}

void TimelapseSurfaceModel::deriveAllNow()
{
    if (const auto &observer = derivationObserver())
        observer(wanted);
    pending = false;
    QMutexLocker lock(&readers->reading);
    setCurrent(wanted);
    for (TimelapseCapture *capture : qAsConst(captureList))
        derive(*capture);
    lock.unlock();
    rebuild();
    emit derived();
}

void TimelapseSurfaceModel::startWorker(AxisRange fallbackX)
{
    pending = true;
    underway = wanted;
    auto job = std::make_shared<Job>();
    job->generation = *generation;
    job->settings = wanted;
    job->inputs.reserve(size_t(captureList.size()));
    for (const TimelapseCapture *capture : qAsConst(captureList))
        job->inputs.push_back({capture->x, capture->y, capture->yUnit});
    job->autoRangeX = autoRangeX;
    job->manualX = manualX;
    job->axisX = fallbackX;
    job->observer = derivationObserver();
    // A child: a model gone takes the answer with it, the worker ends alone.
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, job] {
        watcher->deleteLater();
        applyJob(*job);
        // The values the job replaced, or all it derived if it came too late.
        releaseOffThread([job] { *job = Job(); });
        freed(values * qint64(sizeof(float)));
    });
    watcher->setFuture(QtConcurrent::run([job, latest = generation] { work(*job, *latest, job->generation); }));
}

void TimelapseSurfaceModel::work(Job &job, const std::atomic<quint64> &latest, quint64 asked)
{
    if (job.observer)
        job.observer(job.settings);
    // In parts over the cores, each with a deriver of its own.
    struct Part {
        int begin = 0;
        int end = 0;
        Spans spans;
    };
    const int count = int(job.inputs.size());
    const int partCount = std::max(1, std::min(count, 4 * QThread::idealThreadCount()));
    std::vector<Part> parts(static_cast<size_t>(partCount));
    for (int p = 0; p < partCount; ++p)
        parts[size_t(p)] = {int(qint64(count) * p / partCount), int(qint64(count) * (p + 1) / partCount), {}};
    job.values.resize(size_t(count));
    QtConcurrent::blockingMap(parts, [&job, &latest, asked](Part &part) {
        TimelapseDeriver deriver(job.settings);
        for (int i = part.begin; i < part.end && latest == asked; ++i) {
            const Job::Input &input = job.inputs[size_t(i)];
            const TimelapseDerivedValues &derived = job.values[size_t(i)] =
                deriver.derive(input.x, input.y, input.yUnit);
            const int shown = derived.y.isEmpty() ? input.y.size() : derived.y.size();
            part.spans.columns = std::min({part.spans.columns, input.x.size(), shown});
            extendSpanX(part.spans.x, input.x);
        }
    });
    // Outdated by a newer request: what was derived goes now, not beside
    // what that request derives.
    if (latest != asked) {
        job.values = {};
        return;
    }
    Spans &spans = job.spans;
    for (const Part &part : parts) {
        spans.columns = std::min(spans.columns, part.spans.columns);
        mergeSpan(spans.x, part.spans.x);
    }
    // The x axis as rebuild() makes it, which y is searched within.
    if (!job.autoRangeX)
        spans.yWithin = job.manualX;
    else
        spans.yWithin = spans.x.min <= spans.x.max ? spans.x : job.axisX;
    QtConcurrent::blockingMap(parts, [&job, &latest, asked, within = spans.yWithin](Part &part) {
        for (int i = part.begin; i < part.end && latest == asked; ++i)
            extendSpanY(part.spans.y, within, job.inputs[size_t(i)].x, job.inputs[size_t(i)].y,
                        job.values[size_t(i)].y);
    });
    for (const Part &part : parts)
        mergeSpan(spans.y, part.spans.y);
}

// One turn of the event loop: the values swapped in, the captures added
// since derived again, the layout from the spans found by the worker.
void TimelapseSurfaceModel::applyJob(Job &job)
{
    if (job.generation != *generation)
        return;
    pending = false;
    QMutexLocker lock(&readers->reading);
    setCurrent(job.settings);
    const int head = int(job.inputs.size());
    for (int i = 0; i < head; ++i) {
        TimelapseCapture &capture = *captureList.at(i);
        TimelapseDerivedValues &derivedValues = job.values[size_t(i)];
        capture.processedX = capture.x;
        capture.processedY.swap(derivedValues.y);
        capture.maximum = derivedValues.maximum;
        capture.normalize = current.normalize;
    }
    for (int i = head; i < captureList.size(); ++i)
        derive(*captureList.at(i));
    lock.unlock();
    axisX = job.axisX;
    rebuildFrom(job.spans, head);
    emit derived();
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
    return QVector3D(static_cast<float>(capture.processedX.at(column)), static_cast<float>(capture.shownY(column)),
                     z);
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

void TimelapseSurfaceModel::derive(TimelapseCapture &capture)
{
    TimelapseDerivedValues derivedValues = deriver.derive(capture.x, capture.y, capture.yUnit);
    capture.processedX = capture.x;
    capture.processedY = std::move(derivedValues.y);
    capture.maximum = derivedValues.maximum;
    capture.normalize = current.normalize;
}

void TimelapseSurfaceModel::rebuild()
{
    rebuildFrom(Spans(), 0);
}

void TimelapseSurfaceModel::rebuildFrom(const Spans &head, int headCount)
{
    if (captureList.isEmpty()) {
        applyEmptyLayout();
        return;
    }

    // A surface needs rows of one length: captures of different point counts
    // are cut to the shortest.
    columns = head.columns;
    for (int i = headCount; i < captureList.size(); ++i) {
        const TimelapseCapture *capture = captureList.at(i);
        columns = std::min({columns, capture->processedX.size(), capture->shownCount()});
    }

    const int count = captureList.size();
    axisZ = {0.0f, static_cast<float>(count)};
    if (count < 10)
        zSegments = count;
    xSpan = emptySpan;
    if (autoRangeX) {
        xSpan = head.x;
        if (xSpan.min <= xSpan.max)
            axisX = xSpan;
    }
    for (int i = headCount; i < captureList.size(); ++i)
        extendX(*captureList.at(i));
    if (!autoRangeX)
        axisX = manualX;
    if (sameRange(axisX, head.yWithin)) {
        ySpan = head.y;
        for (int i = headCount; i < captureList.size(); ++i)
            extendY(*captureList.at(i));
        applyYSpan();
    } else {
        autoscaleY();
    }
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
    extendSpanX(xSpan, capture.processedX);
    if (xSpan.min <= xSpan.max)
        axisX = xSpan;
}

void TimelapseSurfaceModel::extendY(const TimelapseCapture &capture)
{
    extendSpanY(ySpan, axisX, capture.processedX, capture.y, capture.processedY);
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
