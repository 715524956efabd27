#pragma once

#include "BaseSpectrum.h"
#include "Theme.h"

#include <QColor>
#include <QGradientStops>
#include <QGraphicsView>

class QGraphicsRectItem;
class QGraphicsScene;
class QLinearGradient;

// Strip under the chart showing the last capture as a rainbow band, each
// position as opaque as the spectrum is bright there.
class SpectralImageView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit SpectralImageView(QWidget *parent = nullptr);

    void setSpectrum(const BaseSpectrum &spectrum);
    // The spectrum the band is drawn from.
    const BaseSpectrum &shownSpectrum() const { return spectrum; }
    void clear();
    // Places the band under the chart's axis rectangle.
    void updateBandGeometry(double width, double left);

    // Rainbow colour at position 0..1 (violet to dark red).
    static QColor colorAt(double position);
    // Stops every 0.01 over [0, 1) of the rainbow, alpha from the y value
    // at the same fraction of the array.
    static QGradientStops bandStops(const QVector<double> &y, double maximumIntensity);
    // Gradient over the scene x span of [firstX, lastX] with the band shown
    // from axisMinimum (at bandLeft) to axisMaximum (at bandRight).
    static QLinearGradient bandGradient(const BaseSpectrum &spectrum, double maximumIntensity, double axisMinimum,
                                        double axisMaximum, double bandLeft, double bandRight);

public slots:
    void setAxisViewRange(double Xmin, double Xmax);
    void onNewTheme(THEME_T theme);

private:
    void redraw();

    QGraphicsScene *bandScene;
    QGraphicsRectItem *band;       // owned by scene
    QGraphicsRectItem *background; // owned by scene
    double axisMinimum = 300;
    double axisMaximum = 900;
    BaseSpectrum spectrum;
    double maximumIntensity = 0;
};
