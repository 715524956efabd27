#pragma once

#include "Theme.h"
#include "TimelapseSurface.h"

#include <Q3DSurface>
#include <QList>
#include <QVector>
#include <QWidget>

#include <array>

namespace QtDataVisualization
{
class Q3DTheme;
class QSurface3DSeries;
} // namespace QtDataVisualization

// The surface graph of the timelapse view; the mouse wheel zooms faster.
class CSurface : public QtDataVisualization::Q3DSurface
{
    Q_OBJECT

public:
    explicit CSurface(const QSurfaceFormat *format = nullptr, QWindow *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

// The 3D view of the timelapse tab: each capture is one row of a surface,
// x the wavelength, z the capture's index, y its value in the current Y mode.
// The values live in a TimelapseSurfaceModel; this widget mirrors them into
// the graph. Without a usable OpenGL the graph is not built (a note shows
// instead) and everything else works the same.
class TimelapseChart : public QWidget
{
    Q_OBJECT

public:
    explicit TimelapseChart(QWidget *parent = nullptr);
    ~TimelapseChart() override;

    void addCapture(TimelapseCapture *capture); // takes ownership
    // A copy of the list; the captures stay owned by the chart.
    QList<TimelapseCapture *> captures() const;
    // show: whether the graph's window may be shown (the module's active flag).
    void clear(bool show);
    void refresh(bool forceReplot);

    void setYMode(int mode);
    int yMode() const;
    void setReference(const TimelapseCapture &reference);
    bool hasReference() const;

    void setNormalize(bool enabled, bool replot);
    // Restricts the maximum search to the window; neither renormalises nor repaints.
    void setNormalizationRangeEnabled(bool enabled);
    void setNormalizationRange(float min_nm, float max_nm);

    void setAutoRangeX(bool enabled);
    void setWavelengthRange(int min_nm, int max_nm);

    void resetCamera();
    void setTheme(THEME_T theme);

    // Minimum x, y, z then maximum x, y, z.
    std::array<float, 6> axisRanges() const;
    // Never null; its data proxy holds the rows shown.
    QtDataVisualization::QSurface3DSeries *series() const;
    // Null when OpenGL is not available.
    CSurface *graph() const;

public Q_SLOTS:
    void enable3DMode(bool enabled);
    void enableSingleMode(bool enabled);
    void enableTimelineMode(bool enabled);

Q_SIGNALS:
    void referenceEnabled(bool enabled);

private:
    void showSurface();
    void showYAxisTitle();

    TimelapseSurfaceModel model;
    CSurface *surface = nullptr;                          // owned; null without OpenGL
    QWidget *surfaceContainer = nullptr;                  // child; holds the surface's window
    QtDataVisualization::QSurface3DSeries *surfaceSeries; // owned by the graph once added
    QtDataVisualization::Q3DTheme *theme3D = nullptr;     // the active theme; owned by the graph
};
