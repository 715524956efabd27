#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QVector>

// The pictures of the sensor-image view, without widgets: the wavelength
// mode's processed image, its column profile and the profile picture, and
// the scale between sensor pixels and picture x.
namespace SensorImageView
{

// Columns 0 and width - 1 become 0, odd columns keep their value, even
// interior columns take the integer mean of their two neighbours.
QByteArray processedImage(const QByteArray &raw, int width, int lines);

// The picture's size: the sensor's, or with "Resized" the view's width at
// the 1.28 aspect, shrunk to the view's height when it does not fit.
QSize pictureSize(bool resized, const QSize &view, int sensorWidth, int sensorLines);

// A Grayscale8 picture over width x lines bytes, scaled to size (aspect
// ignored, fast). Rows are copied, so any width works.
QImage scaledGrey(const QByteArray &bytes, int width, int lines, const QSize &size);

// Mean grey level ((11 R + 16 G + 5 B) / 32) of each picture column.
QVector<float> columnProfile(const QImage &picture);

// The profile drawn in red on black, height rows high. peaks is replaced by
// the profile's peaks when its maximum is above 0.1 and left alone (with a
// black picture) otherwise; a flat profile draws a line at mid-height.
QImage profilePicture(const QVector<float> &profile, int height, QList<QPointF> &peaks);

// The four-point lines: picture x of a sensor pixel and back (truncated).
int fixedLineX(int pixel, float sensorWidth, int profileWidth);
int fixedLinePixel(int x, float sensorWidth, int profileWidth);

} // namespace SensorImageView
