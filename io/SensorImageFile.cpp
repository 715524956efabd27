/*
 * Turns a sensor frame into CSV text or a grey QImage. Both read only the rows the buffer fully
 * holds, so a frame whose pixel data is shorter than width times height is cut to its whole rows.
 */
#include "SensorImageFile.h"

namespace SensorImageFile
{

namespace
{

// Rows the pixel buffer really holds, so a short buffer is never read past.
int completeRows(const SensorFrame &frame)
{
    if (frame.width <= 0 || frame.height <= 0)
        return 0;
    // Integer division drops a partial last row: width 4, height 3 and 10 bytes give 2 rows.
    return qMin(frame.height, int(frame.pixels.size() / frame.width));
}

} // namespace

QByteArray csvBytes(const SensorFrame &frame)
{
    QByteArray bytes;
    const int rows = completeRows(frame);
    // Read as unsigned bytes so values come out as 0 to 255, not negative.
    const auto *pixels = reinterpret_cast<const uchar *>(frame.pixels.constData());
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < frame.width; ++j) {
            if (j > 0)
                bytes += ',';
            bytes += QByteArray::number(pixels[qint64(i) * frame.width + j]);
        }
        bytes += '\n';
    }
    return bytes;
}

QImage greyImage(const SensorFrame &frame)
{
    const int rows = completeRows(frame);
    if (rows == 0)
        return QImage();
    // The picture is as tall as the complete rows, which can be fewer than the frame's height.
    QImage image(frame.width, rows, QImage::Format_RGB32);
    const auto *pixels = reinterpret_cast<const uchar *>(frame.pixels.constData());
    for (int i = 0; i < rows; ++i) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(i));
        for (int j = 0; j < frame.width; ++j) {
            const int grey = pixels[qint64(i) * frame.width + j];
            line[j] = qRgb(grey, grey, grey);
        }
    }
    return image;
}

} // namespace SensorImageFile
