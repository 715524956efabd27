#pragma once

#include "Theme.h"
#include "TimelapseSurface.h"

#include <Q3DSurface>
#include <QList>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <array>
#include <functional>

namespace QtDataVisualization
{
class Q3DTheme;
class QSurface3DSeries;
} // namespace QtDataVisualization
class QLabel;

// The surface graph of the timelapse view; the mouse wheel zooms faster.
class CSurface : public QtDataVisualization::Q3DSurface
{
    Q_OBJECT

public:
    explicit CSurface(const QSurfaceFormat *format = nullptr, QWindow *parent = nullptr);

    // How long the last drawing of the graph took, in ms.
    qint64 lastRenderMs() const { return renderMs; }
    // The frames drawn on screen so far.
    int framesDrawn() const { return frames; }

protected:
    bool event(QEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    qint64 renderMs = 0;
    int frames = 0;
};

// The 3D view of the timelapse tab: each capture is one row of a surface,
// x the wavelength, z the capture's index, y its value in the current Y mode.
// The values live in a TimelapseSurfaceModel; this widget mirrors them into
// the graph: a setting change once its values are derived (or when next
// shown, if asked not to redraw; a busy pointer while a large series is
// derived), new rows at most four times a second, together, however fast the
// captures come (the graph redraws its whole surface for every change); and
// when a drawing takes long (software OpenGL), seldom enough that drawing
// takes at most a fifth of the time. A large series is drawn thinned to a
// bounded number of rows and points (a note says so), so that a redraw costs
// the same at any length. The graph is built, in steps, when the chart or
// its tab is first shown (it is costly); without a usable OpenGL it is never
// built (a note shows instead) and everything else works the same.
class TimelapseChart : public QWidget
{
    Q_OBJECT

public:
    explicit TimelapseChart(QWidget *parent = nullptr);
    ~TimelapseChart() override;

    // Takes ownership. The capture is in captures() at once; its row reaches
    // the series' proxy with the next redraw.
    void addCapture(TimelapseCapture *capture);
    // A copy of the list; the captures stay owned by the chart.
    QList<TimelapseCapture *> captures() const;
    // Builds the graph, if not yet done, from the event loop in steps, so
    // that its first show costs no more than any other frame. Done anyway
    // when the chart is first shown.
    void prepareGraph();
    // show: whether the graph's window may be shown (the module's active flag).
    void clear(bool show);
    void refresh(bool forceReplot);

    void setYMode(int mode);
    int yMode() const;
    void setReference(const TimelapseCapture &reference);
    void setReferenceValid(bool valid);
    bool hasReference() const;
    void setReflectanceCoefficients(const BaseSpectrum &material);

    // The values shown and their settings.
    const TimelapseSurfaceModel &surfaceModel() const { return model; }

    void setNormalize(bool enabled, bool replot);
    // Restricts the maximum search to the window; neither renormalises nor repaints.
    void setNormalizationRangeEnabled(bool enabled);
    void setNormalizationRange(float min_nm, float max_nm);

    void setAutoRangeX(bool enabled);
    void setWavelengthRange(int min_nm, int max_nm);

    // The x axis counts sensor columns (pixel mode) or wavelengths.
    void setXInPixels(bool pixels);
    bool xInPixels() const { return pixelAxis; }
    QString xAxisTitle() const;
    QString xAxisLabelFormat() const;

    void resetCamera();
    void setTheme(THEME_T theme);

    // Minimum x, y, z then maximum x, y, z.
    std::array<float, 6> axisRanges() const;
    // Never null; its data proxy holds the rows shown.
    QtDataVisualization::QSurface3DSeries *series() const;
    // Null until the event loop ran after the chart was first shown, and when
    // OpenGL is not usable.
    CSurface *graph() const;
    // The row of series()' proxy that shows the capture of this index, or the
    // nearest shown before it; -1 when none is shown. The proxy holds a
    // sample of the captures and of their points when the series is large.
    int viewRowOfCapture(int index) const;

public Q_SLOTS:
    void enable3DMode(bool enabled);
    void enableSingleMode(bool enabled);
    void enableTimelineMode(bool enabled);

Q_SIGNALS:
    void referenceEnabled(bool enabled);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildGraph();
    void drawFrameAhead();
    // Makes the change of the derivation's settings; the values are shown
    // once derived, when redraw or an earlier change under way asks for it.
    void rederive(bool redraw, const std::function<void()> &change);
    // Makes a change of the x axis settings; the surface is shown again once
    // laid out.
    void relayout(const std::function<void()> &change);
    void showDerived();
    void showBusy(bool busy);
    void setSelectionMode(QtDataVisualization::QAbstract3DGraph::SelectionFlags mode);
    // Replaces every row of the proxy with the model's.
    void showSurface();
    // At once, or at the next capture, redraw or show.
    void showSurfaceIf(bool now);
    void showNewRows();
    void showAxes();
    void showXAxisUnit();
    void showYAxisTitle();
    void showThinnedNote();
    void fitThinnedNote();

    TimelapseSurfaceModel model;
    CSurface *surface = nullptr;                          // owned; null without OpenGL
    bool pixelAxis = false;
    QWidget *surfaceContainer = nullptr;                  // child; holds the surface's window or the note
    QtDataVisualization::QSurface3DSeries *surfaceSeries; // child, then owned by the graph once added
    THEME_T currentTheme = THEME_DARK;
    QtDataVisualization::QAbstract3DGraph::SelectionFlags selectionMode =
        QtDataVisualization::QAbstract3DGraph::SelectionItem;
    bool buildQueued = false;
    QTimer redrawTimer;                               // single-shot: the rows added since the last redraw wait for it
    QVector<int> shownRows;                           // the model's rows the proxy holds, in order
    QVector<int> shownColumns;                        // the points of each row the proxy holds
    QLabel *thinnedNote = nullptr;                    // child; says when the view shows a sample
    bool surfaceStale = false;                        // the proxy no longer shows the model's rows
    bool redrawWhenDerived = false;                   // the values being derived are to be drawn
    QtDataVisualization::Q3DTheme *theme3D = nullptr; // the active theme; owned by the graph
};
