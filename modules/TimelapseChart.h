#pragma once
// Placeholder: interface used by the shell; replaced by the full timelapse 3D chart.

#include <QList>
#include <QString>
#include <QVector>
#include <QWidget>

// One capture of a timelapse series.
struct TimelapseCapture {
    QVector<double> x;
    QVector<double> y;
    QVector<double> processedX; // copy of x made when the capture is added
    QVector<double> processedY; // y after the Y mode and the normalisation
    double index = 0.0;         // position in the series; the z coordinate
    QString name;
    bool normalize = false;
    float maximum = 1.0f; // divisor of the last normalisation
};

// The 3D view of the timelapse tab. Owns the captures it holds.
class TimelapseChart : public QWidget
{
    Q_OBJECT

public:
    explicit TimelapseChart(QWidget *parent = nullptr);
    ~TimelapseChart() override;

    // A copy of the list; the captures stay owned by the chart.
    QList<TimelapseCapture *> captures() const;

    void setNormalize(bool enabled, bool replot);
    // Restricts the maximum search to the window; neither renormalises nor repaints.
    void setNormalizationRangeEnabled(bool enabled);
    void setNormalizationRange(float min_nm, float max_nm);

private:
    QList<TimelapseCapture *> captureList;
};
