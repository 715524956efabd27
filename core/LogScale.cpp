/*
 * Converts gain to thousandths of a decade and back: 100 maps to 2000.
 */
#include "LogScale.h"

#include <cmath>

float toLogScale(float x)
{
    return 1000.0f * std::log10(x);
}

float fromLogScale(float x)
{
    return std::pow(10.0f, x * 0.001f);
}
