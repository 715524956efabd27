/*
 * Finds the exposure at which the brightest sample of an exclusive index window reaches a target,
 * with the caller's Measure taking each capture. The exposure doubles from 1 ms until the target
 * is met, then bisects the last bracket, and windowMaximum scores each capture.
 */
#include "AutoExposure.h"

#include <QtMath>

namespace AutoExposure
{

float windowMaximum(const QVector<double> &samples, int lo, int hi)
{
    float maximum = 0.0f;
    bool any = false;
    // Clamps the exclusive window to the vector: lo 2, hi 6 on 10 samples reads indices 3 to 5,
    // and an empty range returns 0.
    const int first = qMax(lo + 1, 0);
    const int last = qMin(hi - 1, int(samples.size()) - 1);
    for (int i = first; i <= last; ++i) {
        const float v = float(samples[i]);
        if (!any || v > maximum)
            maximum = v;
        any = true;
    }
    return maximum;
}

Outcome search(float target, int blockingTimeoutMs, int lo, int hi, const Measure &measure)
{
    constexpr int attemptBudget = 30;
    Outcome out;
    int budget = attemptBudget;
    // A failed capture ends the search; the last maximum and capture stay.
    auto measureAt = [&](int exposureMs) {
        out.exposureMs = exposureMs;
        out.measuredMs << exposureMs;
        QVector<double> samples;
        if (measure(exposureMs, samples)) {
            out.maximum = windowMaximum(samples, lo, hi);
            out.samples = samples;
        } else {
            budget = 0;
        }
    };

    int t = 1;
    do {
        measureAt(t);
        if (target <= out.maximum)
            break;
        t *= 2;
        // An exposure as long as the blocking time-out could never be captured.
        budget = t < blockingTimeoutMs ? budget - 1 : -1;
    } while (budget > 0);

    // The bracket is t/2 to t: a target first met at 8 ms gives 4 to 8 ms.
    --budget;
    float lower = float(t) / 2.0f;
    float upper = float(t);
    if (budget <= 0)
        return out;

    for (;;) {
        const float d = upper - lower;
        if (d > 2.0f)
            measureAt(int((upper + lower) / 2.0f));
        // Ends on a maximum within 2% of target or a bracket under 5 ms wide: from 4 to 8 ms, one
        // capture at 6 ms, then width 4 succeeds.
        if (qAbs(out.maximum - target) / target < 0.02f || d < 5.0f) {
            out.succeeded = true;
            return out;
        }
        const float mid = (upper + lower) / 2.0f;
        if (out.maximum > target)
            upper = mid;
        else
            lower = mid;
        if (--budget <= 0)
            return out;
    }
}

} // namespace AutoExposure
