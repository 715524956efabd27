#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

// Float to integer for values that come from outside (a script, a file, the
// board): a plain conversion of a value beyond the integer's range is
// undefined, so it is held to the nearest limit instead; NaN gives 0.
template <typename Int, typename Float>
constexpr Int saturatingCast(Float value)
{
    static_assert(std::is_integral_v<Int> && std::is_floating_point_v<Float>);
    if (std::isnan(value))
        return 0;
    // Both limits are powers of two (or 0), so they are exact as Float; the
    // upper one lies just above Int's largest value.
    if (value <= Float(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (value >= Float(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return Int(value);
}
