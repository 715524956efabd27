#pragma once

#include <QFont>
#include <QMargins>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <qcustomplot.h>

// A graph's legend entry that measures its text only when the text or its
// font changes, and keeps its drawing as a picture redrawn only when its look
// changes. Entries beyond the plot's viewport are skipped. A legend with many
// entries then costs per replot little more than one with a few: shaping the
// text of every entry twice a replot is what made it grow.
// Exports (painters that ask for no caching) draw the entry directly.
class CachedLegendItem : public QCPPlottableLegendItem
{
    Q_OBJECT

public:
    CachedLegendItem(QCPLegend *parent, QCPGraph *graph);

    // Times the picture was drawn; for the tests.
    int pictureCount() const { return pictures; }

protected:
    void draw(QCPPainter *painter) override;
    QSize minimumOuterSizeHint() const override;

private:
    // What the size of the entry depends on.
    struct Measure {
        QString name;
        QFont font;
        QSize iconSize;
        int iconTextPadding = 0;
        QMargins margins;
        bool operator==(const Measure &other) const;
    };
    // What the picture depends on, besides the measure.
    struct Look {
        Measure measure;
        QColor textColor;
        QPen iconBorderPen;
        QSize outerSize;
        QRect innerRect; // relative to the outer rectangle
        qreal pixelRatio = 1.0;
        QCPPainter::PainterModes modes;
        int antialiasing = 0; // the entry's and the graph's own flags
        QCP::AntialiasedElements plotAntialiased;
        QCP::AntialiasedElements plotNotAntialiased;
        QPen pen;
        QBrush brush;
        QCPGraph::LineStyle lineStyle = QCPGraph::lsNone;
        QCPScatterStyle::ScatterShape scatterShape = QCPScatterStyle::ssNone;
        double scatterSize = 0;
        QPen scatterPen;
        QBrush scatterBrush;
        bool operator==(const Look &other) const;
    };

    Measure currentMeasure() const;
    Look currentLook(const QCPPainter *painter) const;
    // The entry's outer rectangle with room for what is drawn over its edge.
    QRect pictureArea() const;

    QCPGraph *graph; // the plottable, owned by the plot
    mutable Measure measured;
    mutable QSize measuredSize;
    mutable bool hasMeasure = false;
    QPixmap picture;
    Look pictured;
    int pictures = 0;
};
