#pragma once

// x + 0.5 truncated towards zero (so -0.7 gives 0).
int roundHalfUp(float x);
