#pragma once

#include <QByteArray>
#include <QImage>

// One sensor frame: width x height grey levels (0..255), row after row.
// Both sizes are 0 while no frame has been received.
struct SensorFrame {
    int width = 0;
    int height = 0;
    QByteArray pixels;
};

// The exports of a sensor frame.
namespace SensorImageFile
{

// One line per row from the top: the row's values in decimal, separated by
// "," and ended by "\n". Empty for an empty frame.
QByteArray csvBytes(const SensorFrame &frame);

// An opaque 32-bit RGB picture of the frame, each pixel the grey of its
// value. A null image for an empty frame.
QImage greyImage(const SensorFrame &frame);

} // namespace SensorImageFile
