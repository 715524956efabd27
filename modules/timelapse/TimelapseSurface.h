#pragma once

#include "BaseSpectrum.h"
#include "CaptureRequest.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <QString>
#include <QVector3D>
#include <QVector>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

// Y modes of the timelapse view; the numbers are the indices of its combo.
enum TimelapseYMode : int {
    TIMELAPSE_ABSOLUTE = 0,
    TIMELAPSE_REFLECTANCE = 1,
    TIMELAPSE_TRANSMITTANCE = 2,
    TIMELAPSE_ABSORBANCE = 3,
};

// One capture of a timelapse series.
struct TimelapseCapture {
    QVector<double> x;
    QVector<double> y;
    // The Y mode y is in: counts for a capture, the saved mode for a column
    // of a reopened file.
    int yUnit = TIMELAPSE_ABSOLUTE;
    QVector<double> processedX; // copy of x made when the capture is added
    // y after the Y mode and the normalisation, in single precision as the
    // view draws them (half the memory of doubles); empty while they are y
    // itself (counts shown as counts, a file's column in its own unit), which
    // is then not copied at all.
    QVector<float> processedY;
    double index = 0.0; // position in the series; the z coordinate
    QString name;
    bool normalize = false;
    float maximum = 1.0f; // divisor of the last normalisation
    // The request the board answered with this capture: its source, exposure
    // and gain. None for a column of a reopened file.
    std::optional<CaptureRequest> takenBy;
    // For a column of a reopened file: what the file stated of how it was
    // taken, by key (CaptureStatement::fileKey). Empty otherwise.
    QMap<QString, QString> statedInFile;
    // How its series was timed (TimelapseFileHeader::timing); empty when
    // nothing says it.
    QMap<QString, QString> timing;

    // The processed values, from whichever array holds them.
    int shownCount() const { return processedY.isEmpty() ? y.size() : processedY.size(); }
    double shownY(int i) const { return processedY.isEmpty() ? y.at(i) : double(processedY.at(i)); }
    QVector<double> shownValues() const;
};

// y, given in the Y mode from, in the Y mode to, index by index. %R is %T
// times the reference material's coefficient c on y's points (1 where c has
// none; %T is 0 where c is 0). Between counts and a ratio or absorbance the
// reference r is needed: from counts, a point has no value (NaN) where r is
// not above the dark (it holds no light there), and in absorbance also where
// the sample is not; beyond the end of r (a shorter or no reference) every
// value stays as it is. Between a ratio and absorbance r is not needed; a
// ratio not above 0 has no absorbance.
QVector<double> timelapseConvertY(const QVector<double> &y, int from, int to, const QVector<double> &r,
                                  const QVector<double> &c = {});

struct AxisRange {
    float min = 0.0f;
    float max = 0.0f;
};

// What the processed values of a series follow. One value, so that the
// values, the axes, the title and a saved file always tell the same settings.
struct TimelapseDerivation {
    int mode = TIMELAPSE_ABSOLUTE;
    QVector<double> reference; // the reference's y while it is in force; empty otherwise
    BaseSpectrum material;     // the reference material's coefficients; none: %R equals %T
    bool normalize = false;    // divided by the maximum, never in absorbance
    bool window = false;       // the maximum is searched inside the range only
    AxisRange range;
};
bool operator==(const TimelapseDerivation &a, const TimelapseDerivation &b);
bool operator!=(const TimelapseDerivation &a, const TimelapseDerivation &b);

// The processed values of one capture.
struct TimelapseDerivedValues {
    QVector<float> y;     // empty: the capture's y as they are
    float maximum = 1.0f; // divisor of the normalisation
};

// Derives captures by one set of settings, on any thread. The material's
// coefficients are kept for the last x met: a series' captures share theirs.
class TimelapseDeriver
{
public:
    explicit TimelapseDeriver(TimelapseDerivation settings = {});
    const TimelapseDerivation &settings() const { return derivation; }
    // y, in yUnit on x, in the settings' mode, normalised if they say so.
    TimelapseDerivedValues derive(const QVector<double> &x, const QVector<double> &y, int yUnit);

private:
    const QVector<double> &coefficientsOn(const QVector<double> &x);
    // The normalisation's divisor for values on x; 1 when none applies.
    double normalizationMaximum(const QVector<double> &x, const QVector<double> &values) const;

    TimelapseDerivation derivation;
    QVector<double> coefficientX; // the x the cached coefficients are on
    QVector<double> coefficients;
};

struct TimelapseSeriesReaders;

// The captures of a series as they were when held, with the settings their
// values follow, for a worker thread to read while the series goes on. The
// model changes none of their values while read() runs, and a series cleared
// meanwhile is freed only once its captures are read (or every copy of the
// hold is gone). Copies share one hold.
class TimelapseHeldSeries
{
public:
    using Reader = std::function<void(const QList<TimelapseCapture *> &captures, const TimelapseDerivation &settings)>;
    // Calls reader once, on the calling thread, then lets the captures go.
    // Later calls find no captures.
    void read(const Reader &reader) const;

private:
    friend class TimelapseSurfaceModel;
    struct Held {
        QList<TimelapseCapture *> captures;
        std::shared_ptr<TimelapseSeriesReaders> readers;
    };
    std::shared_ptr<Held> held = std::make_shared<Held>();
};

// The values behind the timelapse 3D view, without any graph: the captures,
// the reference, the Y mode and normalisation, the rows of the surface and
// the axis ranges and aspect the view shows. The processed values of every
// capture, the rows, the axes and the title always follow one set of
// settings, derivation(): each change of the reference, the Y mode or the
// normalisation re-derives the captures and rebuilds the surface (a new
// normalisation window at the next capture), so they equal a series built
// with those settings. A small series is re-derived at once; a large one on
// worker threads from a copy of its raw values, the values shown meanwhile
// staying those of the settings before, and the result is taken in one go
// only if it answers the latest change (derived() then). Captures added
// meanwhile are derived as the others are shown, then again with the result.
class TimelapseSurfaceModel : public QObject
{
    Q_OBJECT

public:
    TimelapseSurfaceModel();
    ~TimelapseSurfaceModel() override;

    // Takes ownership; gives the capture its index and derives it (the others
    // keep theirs: nothing they depend on changed). Returns true when the
    // surface only gained the capture's row at its end; otherwise it was
    // rebuilt (the first two captures, one shorter than the rows, or the
    // first after a new normalisation window). An x equal to the previous
    // capture's is replaced by a shared copy of it.
    bool addCapture(TimelapseCapture *capture);
    // The captures stay owned by the model.
    const QList<TimelapseCapture *> &captures() const { return captureList; }
    // The captures' y values in all.
    qint64 valueCount() const { return values; }
    // The captures as they are now, for a worker to read.
    TimelapseHeldSeries holdSeries() const;
    // Empties the series and restores the empty layout; the reference stays,
    // the settings asked for hold, and a derivation under way is dropped.
    // The captures are freed on a worker thread: a long series takes a while.
    void clear();
    // For tests: called on the thread that freed a cleared series' captures,
    // or the values a derivation replaced, once they are freed.
    static void setReleaseObserverForTests(std::function<void()> observer);
    // For tests: called on the thread that handed freed memory back to the
    // system (after a large series was freed), once it has.
    static void setMemoryReturnObserverForTests(std::function<void()> observer);

    // Modes outside 0..3 are ignored. Returns whether the mode asked for changed.
    bool setYMode(int mode);
    // The mode of the values.
    int yMode() const { return current.mode; }
    // The name of the values' unit, translated.
    QString yTitle() const;
    // printf-like, for the value axis as it is now: enough decimals that its
    // YSegmentCount + 1 ticks read apart.
    QString yLabelFormat() const;
    static constexpr int YSegmentCount = 5;

    // Only the reference's y is used. A new reference is in force.
    void setReference(const TimelapseCapture &reference);
    // Whether the reference still holds for the acquisition (the window owns
    // that): an outdated one serves no capture until it holds again or a new
    // one comes, and the captures are shown as without a reference.
    void setReferenceValid(bool valid);
    // A reference is held and in force.
    bool hasReference() const { return referencePresent && referenceValid; }
    const TimelapseCapture &reference() const { return referenceCapture; }
    // The reference material's coefficient by wavelength, which %R applies as
    // the main chart's does; without one %R equals %T.
    void setReflectanceCoefficients(const BaseSpectrum &material);

    void setNormalize(bool on);
    // Whether the values are normalised, and whether their maximum was
    // searched in a window only, and that window.
    bool normalizeEnabled() const { return current.normalize; }
    bool normalizationRangeEnabled() const { return current.window; }
    AxisRange normalizationRange() const { return current.range; }
    // Both only store; the next derivation uses them.
    void setNormalizationRange(float minNm, float maxNm);
    void setNormalizationRangeEnabled(bool on);

    // The x axis: the captures' own range, or the range chosen. A large
    // series' axes are found again on a worker, as for a derivation: the
    // axes shown meanwhile stay, and derived() tells when they follow.
    void setAutoRangeX(bool on);
    void setWavelengthRange(int minNm, int maxNm);

    // Re-derives every capture and rebuilds the surface from them.
    void refresh();

    // The settings the values follow.
    const TimelapseDerivation &derivation() const { return current; }
    // Newer settings are being derived on a worker.
    bool derivationPending() const { return pending; }
    // A series of this many values or more is re-derived on a worker.
    static constexpr qint64 WorkerValues = qint64(1) << 18;
    // For tests: the size from which a series is re-derived on a worker
    // (WorkerValues when not set), and a call made on the thread that
    // re-derives a series, before it begins, given the settings it derives.
    static void setWorkerValuesForTests(qint64 values);
    static void setDerivationObserverForTests(std::function<void(const TimelapseDerivation &settings)> observer);

    // Rows of (x, processed y, index), one per capture (two for a single
    // capture); one empty row without captures. Every row has columnCount()
    // points. They are read from the captures when asked, so the values are
    // held once, by the captures, beside the copy the graph needs.
    int rowCount() const;
    int columnCount() const;
    QVector3D point(int row, int column) const;
    // Every row at once.
    QVector<QVector<QVector3D>> rows() const;
    AxisRange xRange() const { return axisX; }
    AxisRange yRange() const { return axisY; }
    AxisRange zRange() const { return axisZ; }
    int zSegmentCount() const { return zSegments; }
    float aspectRatio() const { return aspect; }
    float horizontalAspectRatio() const { return horizontalAspect; }

Q_SIGNALS:
    // The values, rows, axes and title follow new settings (derivation()):
    // within the call that changed them, or once a worker derived them.
    void derived();

private:
    // What a surface's layout takes from a run of captures.
    struct Spans {
        int columns = std::numeric_limits<int>::max();
        AxisRange x{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
        AxisRange y{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
        // The x range y was searched in; none (NaN) when y was not searched.
        AxisRange yWithin{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    };
    struct Job;
    // On a worker: derives the job's captures, then their spans.
    static void work(Job &job, const std::atomic<quint64> &latest, quint64 asked);

    void derive(TimelapseCapture &capture);
    // Re-derives every capture with the settings asked for: now, or on a worker.
    void rederive();
    void deriveAllNow();
    // Lays the surface out again for new x axis settings; fallbackX is the
    // axis kept while the range is automatic and no capture has a finite x.
    void relayout(AxisRange fallbackX);
    void startWorker(AxisRange fallbackX);
    void applyJob(Job &job);
    bool derivationWanted() const;
    void rebuild();
    // rebuild(), the first headCount captures' spans already known.
    void rebuildFrom(const Spans &head, int headCount);
    void appendCapture(const TimelapseCapture &capture);
    void extendX(const TimelapseCapture &capture);
    void extendY(const TimelapseCapture &capture);
    void autoscaleY();
    void applyYSpan();
    void applyEmptyLayout();
    // Makes settings the ones the values follow; called with the values locked.
    void setCurrent(const TimelapseDerivation &settings);
    // About bytes of values are being freed: a large amount goes back to the
    // system once the series rests (memoryReturn); a capture postpones it.
    void freed(qint64 bytes);
    void postponeMemoryReturn();

    QList<TimelapseCapture *> captureList; // owned
    // Held while a worker reads the captures (holdSeries()) and while the
    // values of captures it may read are changed.
    std::shared_ptr<TimelapseSeriesReaders> readers;
    qint64 values = 0;
    TimelapseCapture referenceCapture;
    bool referencePresent = false;
    bool referenceValid = true;
    TimelapseDerivation current;  // what the values follow
    TimelapseDerivation wanted;   // the settings last asked for
    TimelapseDerivation underway; // what the worker derives, while pending
    TimelapseDeriver deriver;     // by current, for the captures as they come
    bool pending = false;
    // The latest request; a worker's result answering an older one is dropped.
    std::shared_ptr<std::atomic<quint64>> generation = std::make_shared<std::atomic<quint64>>(0);
    bool autoRangeX = true;
    QTimer memoryReturn; // single-shot

    int columns = 0;                   // the length of every row, while there are captures
    AxisRange xSpan;                   // the finite x of every capture, while autoRangeX is on
    AxisRange ySpan;                   // the finite y inside the x axis' range, before widening
    AxisRange manualX{300.0f, 900.0f}; // the range chosen by the user, used while autoRangeX is off
    AxisRange axisX;
    AxisRange axisY;
    AxisRange axisZ;
    int zSegments = 5;
    float aspect = 1.0f;
    float horizontalAspect = 1.0f;
};

// The fewest decimals (at most 9) with which the segments + 1 evenly spaced
// ticks of the range read apart; 0 for an empty or reversed range.
int timelapseTickDecimals(AxisRange range, int segments);

// Horizontal aspect of a surface of n captures: max(0.1, 1 - 0.3 log10 n).
float timelapseHorizontalAspect(int captureCount);
