#pragma once

#include <qcustomplot.h>

// A legend line of plain text, lined up with the names of the plottable
// entries above it (it leaves the icon's space empty).
class QCPLegendSimpleTextItem : public QCPAbstractLegendItem
{
    Q_OBJECT
public:
    explicit QCPLegendSimpleTextItem(QCPLegend *parent);

    QString text;

protected:
    void draw(QCPPainter *painter) override;
    QSize minimumOuterSizeHint() const override;

private:
    QRect textRect(const QFont &font) const;
};
