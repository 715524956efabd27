/*
 * Turns a raw 8-bit sensor frame into what the calibration view shows: a cleaned frame, a
 * greyscale picture at view size, the column-average profile with its peaks and red curve, and
 * conversions between sensor pixels and profile columns. The functions share no state. Each output
 * fits as the next one's input: bytes to picture, picture to profile, profile to drawn curve.
 */
#include "SensorImageView.h"

#include "NumericHelpers.h"
#include "WavelengthCalibration.h"

#include <QPainter>

#include <algorithm>

namespace SensorImageView
{

QByteArray processedImage(const QByteArray &raw, int width, int lines)
{
    // The output is zero-filled, so the first and last column of each row, and any rows not
    // covered, stay 0.
    QByteArray out(raw.size(), '\0');
    if (width < 2 || lines <= 0)
        return out;
    const auto *in = reinterpret_cast<const uchar *>(raw.constData());
    auto *dst = reinterpret_cast<uchar *>(out.data());
    // The row count is bounded by the data, so a buffer shorter than lines × width is never
    // overread.
    const int rows = std::min(lines, int(raw.size() / width));
    for (int r = 0; r < rows; ++r) {
        const uchar *row = in + qint64(r) * width;
        uchar *target = dst + qint64(r) * width;
        // Odd columns are copied; even inner columns become the integer mean of their neighbours,
        // so neighbours of 20 and 31 give 25.
        for (int k = 1; k < width - 1; ++k)
            target[k] = (k % 2) ? row[k] : uchar((int(row[k - 1]) + int(row[k + 1])) / 2);
    }
    return out;
}

QSize pictureSize(bool resized, const QSize &view, int sensorWidth, int sensorLines)
{
    if (!resized)
        return {sensorWidth, sensorLines};
    int u = view.width();
    // This keeps a 1.28 width-to-height ratio. A 640-wide view gives a height of 500; if the view
    // is only 400 high, the height becomes 400 and the width 512.
    int v = int(float(u) / 1.28f);
    if (view.height() < v) {
        v = view.height();
        u = int(float(v) * 1.28f);
    }
    return {u, v};
}

QImage scaledGrey(const QByteArray &bytes, int width, int lines, const QSize &size)
{
    // A buffer smaller than a full frame, or an empty target size, gives a null image.
    if (width <= 0 || lines <= 0 || bytes.size() < qint64(width) * lines || size.isEmpty())
        return {};
    QImage image(width, lines, QImage::Format_Grayscale8);
    // The frame is copied row by row because QImage scanlines are padded to 4-byte boundaries, so
    // a single block copy would shift rows when the width is not a multiple of 4.
    for (int r = 0; r < lines; ++r)
        std::copy_n(bytes.constData() + qint64(r) * width, width, reinterpret_cast<char *>(image.scanLine(r)));
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QVector<float> columnProfile(const QImage &picture)
{
    QVector<float> profile(picture.width(), 0.0f);
    if (picture.height() <= 0)
        return profile;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int x = 0; x < rgb.width(); ++x) {
        long sum = 0;
        for (int y = 0; y < rgb.height(); ++y) {
            const QRgb p = rgb.pixel(x, y);
            // Integer weights 11, 16 and 5 over 32 give a grey level, and a grey pixel of 100
            // stays 100.
            sum += (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32;
        }
        // Each column's value is the mean over the picture's height.
        profile[x] = float(sum) / float(rgb.height());
    }
    return profile;
}

QImage profilePicture(const QVector<float> &profile, int height, QList<QPointF> &peaks)
{
    const int width = int(profile.size());
    QImage picture(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    picture.fill(Qt::black);
    if (width == 0 || height <= 0)
        return picture;
    // A profile peaking at or below 0.1 draws nothing and leaves peaks as the caller passed them.
    if (*std::max_element(profile.begin(), profile.end()) <= 0.1f)
        return picture;
    QVector<float> xs(width);
    for (int x = 0; x < width; ++x)
        xs[x] = float(x);
    peaks = findPeaks(xs.constData(), profile.constData(), width, false, false, 15, 5, 1.02f);
    const QVector<double> heights =
        WavelengthCalibration::profileHeights(QVector<double>(profile.begin(), profile.end()), height);
    auto yAt = [&](int x) { return int(heights[x]); };
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::red, 1));
    for (int x = 0; x + 1 < width; ++x)
        painter.drawLine(x, yAt(x), x + 1, yAt(x + 1));
    return picture;
}

int fixedLineX(int pixel, float sensorWidth, int profileWidth)
{
    if (profileWidth <= 0 || sensorWidth <= 0)
        return 0;
    // The scale is sensor pixels per profile column. A 2048-pixel sensor on 512 columns gives 4,
    // so pixel 1001 maps to column 250, and fixedLinePixel maps 250 back to 1000; truncation loses
    // up to one column's worth.
    return int(float(pixel) / (sensorWidth / float(profileWidth)));
}

int fixedLinePixel(int x, float sensorWidth, int profileWidth)
{
    if (profileWidth <= 0)
        return 0;
    return int(float(x) * (sensorWidth / float(profileWidth)));
}

} // namespace SensorImageView
