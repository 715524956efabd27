#pragma once

#include <QString>
#include <QVector>

// Text and anchoring of the chart's value labels, independent of the plot.

// "X: 1.00\nY: 2.00", preceded by the name on its own line when it has one.
QString valueLabelText(const QString &name, double x, double y);

// Index in x of the sample the chart anchors a label at for a clicked key:
// the sample with the largest x below key, or the smallest x when none lies
// below. Looked up on the display array itself, whatever its order (it
// descends in wave-number mode while the plot keeps its points sorted), so
// the index always designates the clicked sample. -1 for an empty array.
int sampleIndexBelow(const QVector<double> &x, double key);
