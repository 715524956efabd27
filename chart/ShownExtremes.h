#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>

namespace Spectrum
{
class SpectrumBaseObject;
}

// The y extremes of spectrum objects' shown points strictly inside an x
// window. Those of all objects but one are kept while the objects, their
// shown arrays and the window stay: a live capture's fit then looks at the
// capture's own points alone, not at every overlay's again.
class ShownExtremes
{
public:
    struct Range {
        float min;
        float max; // below min when there is no point
        bool empty() const { return !(min <= max); }
    };

    // Of every shown object in objects.
    Range of(const QList<Spectrum::SpectrumBaseObject *> &objects, const Spectrum::SpectrumBaseObject *changing,
             double lower, double upper);
    // Hands over the arrays it holds, to be freed elsewhere, and forgets
    // the extremes: the next call reads every object again.
    QVector<QVector<double>> letGo();

private:
    QByteArray key;
    // The arrays key names, held so that they stay as they were read: an
    // unchanged address is then unchanged data.
    QVector<QVector<double>> held;
    Range others{0, -1};
};
