/*
 * Finds the y extremes of the shown objects' points inside an x window, and caches the part that
 * comes from every object but the changing one. of() writes a key from the window and from each
 * other shown object's address, array buffers and sizes. Only when that key differs does it rescan
 * those objects, keep their extremes in others and copy their arrays into held. The changing
 * object is then added on every call. After letGo() empties the key, the next of() always rescans,
 * since a fresh key always holds at least lo and hi.
 */
#include "ShownExtremes.h"

#include "SpectrumObjects.h"

#include <qcustomplot.h>

#include <QDataStream>

#include <algorithm>
#include <limits>
#include <utility>

using Spectrum::SpectrumBaseObject;

namespace
{

bool shown(const SpectrumBaseObject &object)
{
    return object.displayable && object.graph && object.graph->realVisibility();
}

// Widens range by the y of each point whose x lies strictly between lo and hi, over the shorter
// array. A NaN x fails both comparisons, and a NaN y leaves min and max as they were.
ShownExtremes::Range inside(const SpectrumBaseObject &object, float lo, float hi, ShownExtremes::Range range)
{
    const int n = std::min(object.displayX.size(), object.displayY.size());
    for (int i = 0; i < n; ++i) {
        const double x = object.displayX[i];
        if (lo < x && x < hi) {
            range.min = std::min(range.min, float(object.displayY[i]));
            range.max = std::max(range.max, float(object.displayY[i]));
        }
    }
    return range;
}

} // namespace

ShownExtremes::Range ShownExtremes::of(const QList<SpectrumBaseObject *> &objects, const SpectrumBaseObject *changing,
                                       double lower, double upper)
{
    // The window in single precision, as the fit has always compared it.
    const float lo = float(lower);
    const float hi = float(upper);
    QByteArray now;
    QDataStream out(&now, QIODevice::WriteOnly);
    out << lo << hi;
    for (const SpectrumBaseObject *object : objects) {
        if (object != changing && shown(*object))
            out << quintptr(object) << quintptr(object->displayX.constData()) << object->displayX.size()
                << quintptr(object->displayY.constData()) << object->displayY.size();
    }
    if (now != key) {
        held.clear();
        others = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
        for (const SpectrumBaseObject *object : objects) {
            if (object != changing && shown(*object)) {
                others = inside(*object, lo, hi, others);
                held << object->displayX << object->displayY;
            }
        }
        key = now;
    }
    // contains takes the list's non-const pointer type. A changing object that is absent from
    // objects or hidden adds nothing.
    return changing && objects.contains(const_cast<SpectrumBaseObject *>(changing)) && shown(*changing)
               ? inside(*changing, lo, hi, others)
               : others;
}

QVector<QVector<double>> ShownExtremes::letGo()
{
    key.clear();
    others = {0, -1};
    return std::exchange(held, {});
}
