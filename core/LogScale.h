#pragma once

// Logarithmic gain scale in thousandths of a decade: 10 <-> 1000.
float toLogScale(float x);
float fromLogScale(float x);
