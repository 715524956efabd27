/*
 * Picks indices to show: every stride-th from 0 plus the last, with stride doubling until they fit
 * within limit.
 */
#include "TimelapseViewSampling.h"

QVector<int> timelapseViewSample(int count, int limit)
{
    if (count <= 0)
        return {};
    const int last = count - 1;
    const auto shownWith = [last](int stride) { return last / stride + 1 + (last % stride != 0 ? 1 : 0); };
    int stride = 1;
    // For count 10 and limit 4, stride 4 gives 0, 4, 8, 9.
    while (shownWith(stride) > limit && stride <= last)
        stride *= 2;
    QVector<int> shown;
    shown.reserve(shownWith(stride));
    for (int i = 0; i <= last; i += stride)
        shown.append(i);
    if (shown.last() != last)
        shown.append(last);
    return shown;
}
