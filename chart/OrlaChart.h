#pragma once

#include "BaseSpectrum.h"
#include "CaptureConditions.h"
#include "CaptureRequest.h"
#include "GraphPoints.h"
#include "SpObjectContainer.h"
#include "Theme.h"

#include <qcustomplot.h>

#include <QList>
#include <QPair>
#include <QPicture>
#include <QPointer>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class FreedOffThread;
class GraphRunRenderer;
class PdfReport;
class QFileDialog;
class ShownExtremes;
class QThreadPool;

class AutoExposureCursor;
class FramePacer;
class OverloadMarker;
class QPushButton;
struct COperation;

namespace Spectrum
{
class SpectrumBaseObject;
}

// The cross cursor's items. They belong to the plot; the record points to them.
struct CrossCursor {
    QCPItemLine *horizontal = nullptr;
    QCPItemLine *vertical = nullptr;
    QCPItemText *label = nullptr; // name of the tracked graph
};

// A label pinned on a sample of a graph. The items belong to the plot.
struct ValueLabel {
    QCPItemText *text = nullptr;
    QCPItemLine *line = nullptr; // arrow from the box to the sample
    QString name;                // first text line when not empty
    // The label's graph; a label never outlives it (graph indices shift when
    // an earlier graph goes, the pointer does not).
    QPointer<QCPGraph> graph;
    int dataIndex = -1; // in the displayX/displayY arrays of the graph's object
    float dx = 0;       // pixel offset of the box from the sample, set by a drag
    float dy = 0;
};

// The main spectrum chart. Every graph is the drawing of a spectrum object
// of spectrumObjects; the display pipeline (refresh) derives what each graph
// shows from the object's source data and the chart's unit modes.
//
// Definitions are split by concern: OrlaChart.cpp (graphs, scaling,
// markers), _pipeline, _references, _math, _legend, _interaction, _labels
// (value labels and FWHM), _actions, _theme and _report (the PDF report).
class OrlaChart : public QCustomPlot
{
    Q_OBJECT

public:
    explicit OrlaChart(QWidget *parent = nullptr);
    ~OrlaChart() override;

    // Adds the spectrum of that name, or replaces the data of the existing one
    // (a spectrum computed elsewhere: its capture conditions are unknown).
    void addSpectrum(const QString &name, const QVector<double> &x, const QVector<double> &y, bool replot = true);
    // The same for the live capture (liveCapture), found by that role and
    // shown under name, whatever name it had; conditions are those the board
    // took it with. Its x are in the request's mode (pixels or wavelengths);
    // without a request, in the mode shown.
    void addCapture(const QString &name, const QVector<double> &x, const QVector<double> &y, bool replot = true,
                    const std::optional<CaptureConditions> &conditions = std::nullopt,
                    const std::optional<CaptureRequest> &request = std::nullopt);
    // Live view: the live capture lives on its own buffered layer.
    // When it exists already and no math graph depends on it, only it is
    // converted and only its layer redrawn; otherwise as addCapture. With
    // autoScale the axes follow the data (followLiveData): fitted as
    // autoScaleXY does when the data leave the y range or fill too little of
    // it, and the whole chart is redrawn only when they moved. The capture keeps the request
    // it answered (its conditions are the request's takenWith): files state
    // its source and series mode from it.
    void addLiveSpectrum(const QString &name, const QVector<double> &x, const QVector<double> &y,
                         bool autoScale = false, const std::optional<CaptureRequest> &request = std::nullopt);
    static constexpr char liveLayerName[] = "live";
    // Every other graph lives on this buffered layer, below the items: a live
    // frame leaves it as it is unless one of its graphs or the view changed,
    // which a live frame then replots in full.
    static constexpr char overlayLayerName[] = "overlays";
    // Paced, the live captures are drawn from the event loop at most at the
    // screen's rate, each frame with the latest capture, and frames take at
    // most half the thread; their data and the fitted axes are current at
    // once all the same, except that while worker threads stroke the
    // overlays for a frame whose axes moved, the fit waits for that frame
    // and then follows. Unpaced (the default), each is drawn before
    // addLiveSpectrum returns.
    void setLiveFramesPaced(bool paced);
    // A copy of source in this chart: a reference when asReference is 1.
    Spectrum::SpectrumBaseObject *importSpectrumObject(const Spectrum::SpectrumBaseObject *source, int asReference,
                                                       bool keepUnit);
    void setGraphColor(Spectrum::SpectrumBaseObject *object, const QColor &colour);
    void setGraphColorByName(const QString &name, const QColor &colour);
    // The colour given to a graph, before it was shaded to read on the plot.
    static QColor pickedColour(const QCPGraph *graph);
    // Redraws a graph given a colour in the shade that reads on the plot as it is now.
    void drawInReadableColour(QCPGraph *graph);
    void setSpectrumVisible(const QString &name, bool visible);
    // The board's raw-count range (0 to its full scale) on the y axis, in the
    // intensity unit only: in %T, %R and absorbance counts mean nothing, and
    // the range the user sees stays.
    void setCountRange(double fullScale);
    void setOverloadVisible(bool visible);
    // Spectra, then references: the operands the math dialog offers.
    QStringList getSpectrumNames() const;
    // Axis rectangle as (left, bottom, width, height).
    QRect getViewRect() const;
    // Reserved names: the live capture's and the global reference's.
    static bool captureNameAllowed(const QString &name);
    static bool referenceNameAllowed(const QString &name);

    // Display pipeline and unit modes.
    void setXmode(int mode, bool forceReplot);
    void setYmode(int mode, bool forceReplot);
    int getXmode() const;
    void setLaserWavelength(float nm);
    float getLaserWavelength() const;
    void setReflectiveCoefficients(const QVector<double> &x, const QVector<double> &coefficients);
    QVector<double> getUniformSamples(const BaseSpectrum &source, double first, double last, int count) const;
    void setSmoothingWidth(int width);
    void setNormRange(float start, float stop);
    void setNormRangeEnabled(bool enabled);
    void setFitOrder(int order);
    // Visible x range as a pixel window for the automatic exposure.
    QPair<int, int> getPixelRange() const;

    // References.
    bool hasGlobalReference() const;
    // A global reference with data that is not outdated: the one spectra
    // taken now are computed against, and that files carry.
    bool globalReferenceInForce() const;
    // True when the global reference serves the captures (taken in the
    // chart's x mode) or a spectrum shown: one of its x unit.
    bool globalReferenceServes() const;
    // True when it serves one of the spectra of those names.
    bool globalReferenceServesOneOf(const QStringList &spectrumNames) const;
    QCPGraph *getGlobalReferenceGraph() const;
    // The reference spectrum's %R, %T and absorbance are computed against;
    // null when it has none with data, when that reference is outdated, or
    // when its x are in another unit than the spectrum's (the two pair by x).
    static const Spectrum::SpectrumBaseObject *referenceInForce(const Spectrum::SpectrumBaseObject &spectrum);
    // A spectrum read from a file, with its own reference columns when refX
    // and refY are given; the chart switches to the file's units. Returns the
    // name the spectrum got: name, with a suffix when a graph bears it already.
    QString importSpectrum(const QString &name, const QVector<double> &x, const QVector<double> &y, int xUnit,
                           int yUnit, const QVector<double> &refX, const QVector<double> &refY);
    void setGlobalReference(Spectrum::SpectrumBaseObject *object);
    // Points built ahead (on a worker) for arrays about to be shown: a graph
    // given those very arrays takes them rather than building its own. Held
    // until the next offer; offer none once they are shown.
    void offerGraphPoints(const ReadyGraphPoints &points);

    // Math operations: one computed spectrum per derivative or binary operation.
    void setMathOperations(const QList<COperation *> &operations);
    void updateMathObjects();

    void setTheme(THEME_T theme);
    void setDarkTheme();
    void setLightTheme();
    // The chart as the PDF report shows it, as drawing commands that any
    // device replays at its own resolution, at the widget's size: light look,
    // no pointer cursor, every graph drawn named in the legend, and each axis
    // a little wider than the screen's, so that no curve lies on the frame.
    // The screen is not replotted and keeps its look and layout.
    QPicture reportDrawing();

    // State. Public for the main window, the modules and the tests, which
    // read it; changes go through the operations above.
    QList<QColor> graphColors; // hues of saved copies
    static constexpr const char *pickedColourProperty = "pickedColour";
    int legendEntryLimit = 10;
    Spectrum::SpObjectContainer spectrumObjects; // owns every spectrum object
    int xMode = 0;                               // DisplayPipeline::XUnit
    int yMode = 0;                               // DisplayPipeline::YUnit
    BaseSpectrum reflectiveCoefficients;         // nm -> coefficient, for %R
    bool cursorsEnabled = false;
    std::unique_ptr<CrossCursor> crossCursor;
    int trackedGraphIndex = -1;
    bool brushEnabled = false;
    QList<ValueLabel> valueLabels;
    QList<ValueLabel> fwhmMarks;                      // copies of the FWHM labels of valueLabels
    float laserWavelength = 0;                        // nm; 0 = not set
    AutoExposureCursor *autoExposureCursor = nullptr; // owned (Qt child)
    OverloadMarker *overloadMarker = nullptr;         // owned (Qt child)
    bool normalizationEnabled = false;
    bool smoothingEnabled = false;
    int smoothingWidth = 5;
    bool fitEnabled = false;
    int fitOrder = 2;
    bool normRangeEnabled = false;
    double normRangeStart = 0;
    double normRangeStop = 0;
    THEME_T theme = THEME_DARK;

public Q_SLOTS:
    void autoScaleX();
    void autoScaleY();
    void autoScaleXY();
    int visibleGraphCount();
    void removeGraph(QString graphName);
    void setAutoExposureCursorVisible(bool isVisible);
    void setAutoExposureCursorMovable(bool isMovable);
    void setAutoExposureCursorPosition(float position);
    float getAutoExposureCursorPosition();

    void refresh(bool forceReplot);
    void refresh();
    void setSmoothing(int en_smoothing);
    void setNorm(int en_norm, bool forceReload);
    void setFit(int en_fit);
    void setBrushEnabled(int enable);
    void refreshBrush();

    void setCaptureAsGlobalReference();
    // The owner of the acquisition's validity says whether the global
    // reference still holds: an outdated one serves no spectrum (a new
    // global reference is in force from the start).
    void setGlobalReferenceValid(bool valid);
    void setSpectrumAsGlobalReference(const Spectrum::SpectrumBaseObject *spectrum);
    void setAsGlobalReference();

    void customRescaleYAxis();
    void handleGraphSelection();
    void enableCursors(int enable);
    void ShowContextMenu(QPoint pos);

    void legendRefresh();

    void plotFWHM();
    void removeFWHM(bool forceReplot);
    void removeFWHM();
    void toggleFWHM();

    // Asks for a file and writes the one-page A4 analysis report there: the
    // chart in the light look as it is when the file is chosen, then
    // headers[i] beside values[i] in a table after the blank "Operator" and
    // "Sample". The picture is drawn and the page written while the event
    // loop runs; the report tells the outcome (finished). Null when the
    // dialog was cancelled.
    PdfReport *savePlot(QStringList headers, QStringList values);

    void removeGraph(QCPGraph *graph, bool reinitGlobalReference);
    void removeGraph(QCPGraph *graph);
    void removeSelectedGraph();
    // Removes every graph; with allowReferenceClear false, the global
    // reference stays (own references go with their spectra).
    void clearAll(bool allowReferenceClear);
    void clearAll();
    void enableSmoothing();
    void disableSmoothing();

Q_SIGNALS:
    void globalReferenceSet(bool);
    void newSpectrumForColorimetry(const Spectrum::SpectrumBaseObject &spectrum);
    void newSpectrumForInternalPython(BaseSpectrum spectrum);
    void cursorChanged(QPointF);
    void warning_laserUnset();
    void force_nm(bool);
    void force_cm1(bool);
    void force_raman(bool);
    void force_absolute(bool);
    void force_percentA(bool);
    void force_percentT(bool);
    void force_percentR(bool);
    void custom_scale(bool);
    void nameChanged(int from_id, QString text);
    void zoomedX(double Xmin, double Xmax);
    void sizeChanged();
    void newPopUp(QString msg);

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Once a replot's layout is final, its large graphs are drawn on worker threads.
    void updateLayout() override;

private Q_SLOTS:
    void onLegendDoubleClicked();
    void selectItemBox(bool select);
    void createItemBox(float x, float y);
    void refreshLabels(bool forceReplot);
    void refreshLabels();
    void removeSelectedLabels();
    void renameSelected();
    void saveCapture();
    void sendToProcessing();
    void setAsColorimetrySample();

private:
    // Live frames: what the captures since the last frame need redrawn.
    void requestLiveFrame(bool everything);
    // Paced frames paint before they return: the pacer counts the paint as
    // part of the frame.
    void drawLiveFrame(bool paintNow);
    // Lists the visible, listable graphs in the legend, in its order, at
    // most limit of them.
    void listGraphsInLegend(int limit);
    // The legend of every graph drawn, in as many columns and as small a
    // font as the axis rect needs to hold it.
    void listEveryGraphInLegend();
    std::unique_ptr<QThreadPool> reportWorkers; // made at the first report
    // The export's file dialog, made at the first export and kept (a child):
    // deleting a file dialog waits for its folder model's thread.
    QFileDialog *reportDialog = nullptr;
    QThreadPool &reportPool();
    // What the overlay layer and the whole view were last drawn from.
    QByteArray drawnOverlays;
    QByteArray drawnView;
    // The point arrays drawnOverlays names, held so that they stay as drawn.
    QVector<QVector<QCPGraphData>> drawnOverlayPoints;
    FramePacer *livePacer = nullptr; // owned (Qt child); null when unpaced
    bool liveFrameRedrawsAll = false;
    bool liveFrameOwed = false; // captures came while the chart was not on screen
    // A paced frame whose overlays the workers stroke ahead: what they are
    // stroked for, whether they are done; the autoscale fit of the captures
    // meanwhile waits for that frame.
    QByteArray strokedView;
    QByteArray strokedOverlays;
    bool strokedFrameReady = false;
    bool liveFitOwed = false;
    std::unique_ptr<GraphRunRenderer> graphRunRenderer;
    std::unique_ptr<ShownExtremes> shownExtremes; // of what fittedYRange reads
    std::unique_ptr<FreedOffThread> freedOffThread; // the arrays of objects deleted
    ReadyGraphPoints readyPoints;

    // Graphs and objects.
    QCPGraph *createGraph(bool visible);
    void applyThemePens(QCPGraph *graph);
    void copyProcessingSettings(Spectrum::SpectrumBaseObject *object) const;
    // Takes the object's graph and labels off the plot and deletes the object;
    // its arrays are freed on a worker.
    void deleteObject(Spectrum::SpectrumBaseObject *object);
    Spectrum::SpectrumBaseObject *ownedObject(const Spectrum::SpectrumBaseObject *object) const;
    QCPGraph *firstSelectedGraph() const;
    // Default ranges without a visible graph, else fitted to the visible data.
    void fitXAxis();
    void fitYAxis();
    // The y range that fits the visible data inside the x range; none
    // without such data.
    std::optional<QCPRange> fittedYRange() const;
    // fitXAxis and fitYAxis for live captures: the y range stays while it
    // holds the data and is not much wider (DisplayPipeline::liveRangeHolds).
    // True when either range changed.
    bool followLiveData();

    // Pipeline steps.
    void applySmoothing(Spectrum::SpectrumBaseObject *object);
    void convertAllX(int mode);
    void convertAllY(int mode);
    void convertX(Spectrum::SpectrumBaseObject *object, int mode);
    void convertY(Spectrum::SpectrumBaseObject *object, int mode);
    void applyNormalisation(Spectrum::SpectrumBaseObject *object);
    void showDisplayArrays(Spectrum::SpectrumBaseObject *object);
    void showAllDisplayArrays();

    // The x unit captures are taken in: pixels in pixel mode, else nm.
    int liveCaptureXUnit() const;

    // References.
    void initGlobalReference();
    // Says so when the reference holds points that are not above the dark:
    // %T, %R and absorbance have no value there.
    void tellPointsWithoutLight(const Spectrum::SpectrumBaseObject &reference);
    void ensureAbsoluteWithoutReference();

    // Interaction.
    // The x unit of a capture answering request (none: drawn by a procedure).
    int captureXUnit(const std::optional<CaptureRequest> &request) const;
    // Fills spectrum (a new one when null) with the data in xUnit, shown under name.
    Spectrum::SpectrumBaseObject *showSpectrum(Spectrum::SpectrumBaseObject *spectrum, const QString &name,
                                               const QVector<double> &x, const QVector<double> &y, bool replot,
                                               int xUnit);
    void updateCursor(CrossCursor &cursor, double x, double y, const QPen &pen);
    void runXAxisDialog();
    void runYAxisDialog();
    void runRenameLabelDialog(ValueLabel &label);
    bool labelHitBy(const ValueLabel &label, const QPointF &pos) const;

    // Legend and graph actions.
    void chooseGraphColor(QPushButton *button, Spectrum::SpectrumBaseObject *object);
    // Asks for a graph name until it is not reserved; empty when cancelled.
    QString askGraphName(const QString &prompt, const QString &current);
    QColor firstFreePaletteColour() const;

    // Labels.
    ValueLabel &addValueLabel(QCPGraph *graph, double x, double y);
    void removeLabelItems(const ValueLabel &label);
    void removeLabelsOf(QCPGraph *graph);
};
