/*
 * Rounds a float by adding one half and truncating the sum towards zero.
 */
#include "Rounding.h"

int roundHalfUp(float x)
{
    return int(x + 0.5f);
}
