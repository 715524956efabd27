/*
 * Turns a displayed spectrum into FWHM marks: copies it to floats in ascending x order, finds its
 * peaks, keeps those whose width and height pass the mode's limits, and fwhmTitle labels a width
 * with its x unit.
 */
#include "FwhmMarks.h"

#include "DisplayPipeline.h"
#include "NumericHelpers.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

QVector<FwhmMark> findFwhmMarks(const QVector<double> &x, const QVector<double> &y, int xMode, int yMode)
{
    using namespace DisplayPipeline;
    const int n = std::min(x.size(), y.size());
    std::vector<float> xs(x.cbegin(), x.cbegin() + n);
    std::vector<float> ys(y.cbegin(), y.cbegin() + n);
    // Only the ends decide the order; both arrays are reversed together so each y stays paired
    // with its x.
    if (n > 1 && xs.front() > xs.back()) {
        std::reverse(xs.begin(), xs.end());
        std::reverse(ys.begin(), ys.end());
    }

    // In %R and %T a peak is a dip, measured from the 100 level rather than 0.
    const bool percent = yMode == Reflectance || yMode == Transmittance;
    const float level = percent ? 100.0f : 0.0f;
    const QList<QPointF> peaks = findPeaks(xs.data(), ys.data(), n, xMode == Pixel, percent, 15, 5, 1.02f);

    QVector<FwhmMark> marks;
    for (const QPointF &peak : peaks) {
        const float width = fwhmAt(peak, xs.data(), ys.data(), n, percent, level);
        const bool tallEnough = percent ? peak.y() < 90 : peak.y() > 10;
        if (width < 50 && tallEnough) // a NaN width fails here too
            marks.append({peak, width});
    }
    return marks;
}

QString fwhmTitle(float width, int xMode)
{
    using namespace DisplayPipeline;
    QString unit;
    switch (xMode) {
    case Pixel:
        unit = QStringLiteral("px");
        break;
    case WaveNumber:
    case RamanShift:
        unit = QStringLiteral("cm⁻¹");
        break;
    default:
        unit = QStringLiteral("nm");
        break;
    }
    return QCoreApplication::translate("OrlaChart", "FWHM") + QStringLiteral(": ") + QString::number(width, 'f', 2) +
           unit;
}
