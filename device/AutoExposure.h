#pragma once

#include <QList>
#include <QVector>

#include <functional>

// The search for the exposure at which the brightest sample of the visible
// window reaches a target level: doubling from 1 ms, then bisection, within
// a budget of 30 measurements. Pure: the caller measures.
namespace AutoExposure
{

// The largest sample with lo < index < hi, 0 when there is none.
float windowMaximum(const QVector<double> &samples, int lo, int hi);

// Takes a capture at the exposure (ms); false when it failed.
using Measure = std::function<bool(int exposureMs, QVector<double> &samples)>;

struct Outcome {
    bool succeeded = false;
    int exposureMs = 0;      // the last exposure measured (and sent to the board)
    QVector<double> samples; // the last capture taken, empty when none
    float maximum = 0.0f;    // its maximum within the window
    QList<int> measuredMs;   // every exposure measured, in order
};

// target: the level to reach; blockingTimeoutMs: the doubling stops before
// an exposure this long; (lo, hi): the visible window, exclusive.
Outcome search(float target, int blockingTimeoutMs, int lo, int hi, const Measure &measure);

} // namespace AutoExposure
