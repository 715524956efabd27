/*
 * Formats value labels with two decimals. It finds the anchor sample in one linear scan that
 * tracks both the largest x below the key and the overall smallest x.
 */
#include "ValueLabels.h"

QString valueLabelText(const QString &name, double x, double y)
{
    const QString values = QStringLiteral("X: %1\nY: %2").arg(QString::number(x, 'f', 2), QString::number(y, 'f', 2));
    return name.isEmpty() ? values : name + QLatin1Char('\n') + values;
}

int sampleIndexBelow(const QVector<double> &x, double key)
{
    int below = -1;
    int lowest = -1;
    for (int i = 0; i < x.size(); ++i) {
        if (x[i] < key && (below < 0 || x[i] > x[below]))
            below = i;
        if (lowest < 0 || x[i] < x[lowest])
            lowest = i;
    }
    return below >= 0 ? below : lowest;
}
