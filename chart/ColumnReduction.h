#pragma once

#include <algorithm>
#include <cmath>
#include <iterator>

// A line of far more points than the screen has pixel columns, reduced to
// what the columns can show, as an oscilloscope draws it: in each column the
// first and the last point, the lowest and the highest, in their own order
// and at their own keys. The line drawn through them covers the same pixels
// as the whole line (every peak and every join to the next column stays). A
// point without value (NaN key or value) breaks the line: the runs on either
// side are reduced apart and one such point is kept between them, so every
// gap stays.
namespace ColumnReduction
{

inline bool hasValue(double key, double value)
{
    return !std::isnan(key) && !std::isnan(value);
}

// Appends to out (push_back) the points of [first, last) to draw, in order.
// Points carry key and value; column(key) gives a key's pixel column, the
// same for every key of one column and monotonic over the keys in order
// (rising or falling). Touches nothing but its arguments.
template <typename Iterator, typename Column, typename Out>
void reduce(Iterator first, Iterator last, Column column, Out &out)
{
    // The run under way in the current column, by position in the input.
    Iterator runFirst = last;
    Iterator lowest = last;
    Iterator highest = last;
    Iterator runLast = last;
    double runColumn = 0;
    bool breakEmitted = false;

    const auto flush = [&] {
        if (runFirst == last)
            return;
        Iterator kept[4] = {runFirst, lowest, highest, runLast};
        std::sort(std::begin(kept), std::end(kept),
                  [first](Iterator a, Iterator b) { return std::distance(first, a) < std::distance(first, b); });
        for (int k = 0; k < 4; ++k) {
            if (k == 0 || kept[k] != kept[k - 1])
                out.push_back(*kept[k]);
        }
        runFirst = last;
        breakEmitted = false;
    };

    for (Iterator point = first; point != last; ++point) {
        if (!hasValue(point->key, point->value)) {
            flush();
            // Consecutive points without value break the line once.
            if (!breakEmitted)
                out.push_back(*point);
            breakEmitted = true;
            continue;
        }
        const double pointColumn = column(point->key);
        if (runFirst != last && pointColumn != runColumn)
            flush();
        if (runFirst == last) {
            runFirst = lowest = highest = runLast = point;
            runColumn = pointColumn;
            continue;
        }
        if (point->value < lowest->value)
            lowest = point;
        if (point->value > highest->value)
            highest = point;
        runLast = point;
    }
    flush();
}

} // namespace ColumnReduction
