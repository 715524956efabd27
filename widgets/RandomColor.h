#pragma once

#include <QColor>

// Random opaque colour; each channel in 0..254.
QColor randomColor();
