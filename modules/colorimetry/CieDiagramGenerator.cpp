// Draws the two chromaticity diagram backgrounds of the colorimetry module
// from the CIE 1931 observer: the spectral locus filled with its colours, a
// grid every 0.1 and black axis labels, on a transparent background.
//
//     cie_diagram_gen <output folder>
//
// writes CIE_1960_UCS.png (2130 x 1467) and CIE_1976_UCS.png (2048 x 2048);
// the origins and the scale (3080 px per unit) are those the module maps its
// points with.

#include "CieTables.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// Placement of one diagram: the image size, the pixel of the origin, and how far the axes and grid
// run in chromaticity units.
struct Diagram {
    const char *file;
    int width;
    int height;
    double originX; // pixel of coordinate 0 along x
    double originY; // pixel of coordinate 0 along y (downwards)
    double maxU;
    double maxV;
    bool is1976; // (u', v') instead of (u, v)
    const char *uLabel;
    const char *vLabel;
};

// Both diagrams use this scale, so 0.1 unit is 308 px.
constexpr double pixelsPerUnit = 3080.0;

// Chromaticity of a diagram point; false where it has none.
bool chromaticity(const Diagram &d, double u, double v, double &x, double &y)
{
    // Inverts the uniform scale back to x, y. In the 1960 diagram, u = 0.2 and v = 0.3 give a
    // denominator of 0.4 - 2.4 + 4 = 2, so x = 0.6 / 2 = 0.3 and y = 0.6 / 2 = 0.3.
    const double denominator = d.is1976 ? 6.0 * u - 16.0 * v + 12.0 : 2.0 * u - 8.0 * v + 4.0;
    if (std::abs(denominator) < 1e-12)
        return false;
    x = (d.is1976 ? 9.0 * u : 3.0 * u) / denominator;
    y = (d.is1976 ? 4.0 * v : 2.0 * v) / denominator;
    // Rejects y that is zero or negative, so displayColour never divides by zero.
    return y > 1e-9;
}

double gammaEncode(double c)
{
    // The sRGB transfer curve: linear 0 to 1 in, encoded 0 to 1 out.
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// The colour of a chromaticity at its brightest displayable value.
QRgb displayColour(double x, double y)
{
    // X and Z for Y = 1. The matrix below turns XYZ into linear sRGB.
    const double cx = x / y, cz = (1.0 - x - y) / y;
    double r = 3.2406255 * cx - 1.537208 - 0.4986286 * cz;
    double g = -0.9689307 * cx + 1.8757561 + 0.0415175 * cz;
    double b = 0.0557101 * cx - 0.2040211 + 1.0569959 * cz;
    // Chromaticities outside the gamut give negative channels, which are clipped to 0 before
    // scaling.
    r = std::max(r, 0.0);
    g = std::max(g, 0.0);
    b = std::max(b, 0.0);
    // Scales so the largest channel becomes 1, that is byte 255. For example, r, g, b = 2, 1, 0.5
    // become 1, 0.5, 0.25 before encoding. The 1e-12 floor avoids dividing by zero when all three
    // channels were clipped to 0.
    const double top = std::max({r, g, b, 1e-12});
    const auto byte = [top](double c) { return int(std::lround(255.0 * gammaEncode(c / top))); };
    return qRgb(byte(r), byte(g), byte(b));
}

QPointF toPixel(const Diagram &d, double u, double v)
{
    // Image y grows downward, so v is subtracted.
    return {d.originX + u * pixelsPerUnit, d.originY - v * pixelsPerUnit};
}

QPainterPath spectralLocus(const Diagram &d)
{
    QPainterPath path;
    for (const ColourMatchingRow &row : CieTables::observer1931) {
        // X + 15Y + 3Z is the shared denominator of u and v. Rows with a sum that is zero or
        // negative are skipped so they never divide by zero.
        const double sum = row.xBar + 15.0 * row.yBar + 3.0 * row.zBar;
        if (sum <= 0.0)
            continue;
        const double u = 4.0 * row.xBar / sum;
        const double v = (d.is1976 ? 9.0 : 6.0) * row.yBar / sum;
        const QPointF p = toPixel(d, u, v);
        if (path.elementCount() == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath(); // the line of purples
    return path;
}

bool draw(const Diagram &d, const QString &folder)
{
    QImage colours(d.width, d.height, QImage::Format_ARGB32);
    // Every pixel gets a colour, inside the locus or not; the clip path below keeps only the
    // inside.
    for (int py = 0; py < d.height; ++py) {
        auto *line = reinterpret_cast<QRgb *>(colours.scanLine(py));
        for (int px = 0; px < d.width; ++px) {
            double x = 0.0, y = 0.0;
            const bool ok =
                chromaticity(d, (px + 0.5 - d.originX) / pixelsPerUnit, (d.originY - py - 0.5) / pixelsPerUnit, x, y);
            line[px] = ok ? displayColour(x, y) : qRgba(0, 0, 0, 0);
        }
    }

    QImage out(d.width, d.height, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath locus = spectralLocus(d);
    p.setClipPath(locus);
    p.drawImage(0, 0, colours);
    p.setClipping(false);
    p.setPen(QPen(QColor(40, 40, 40), 3));
    p.drawPath(locus);

    QFont font;
    font.setPixelSize(40);
    p.setFont(font);
    const QPointF origin = toPixel(d, 0, 0);
    // The number of grid lines comes from maxU: 0.6 gives 7 lines, at u = 0.0 through 0.6.
    for (int i = 0; i <= int(std::lround(d.maxU * 10)); ++i) {
        const double u = i / 10.0;
        p.setPen(QPen(QColor(0, 0, 0, 110), 2));
        p.drawLine(toPixel(d, u, 0), toPixel(d, u, d.maxV));
        p.setPen(Qt::black);
        const QPointF at = toPixel(d, u, 0);
        p.drawText(QRectF(at.x() - 60, at.y() + 10, 120, 50), Qt::AlignCenter, QString::number(u, 'f', 1));
    }
    for (int i = 0; i <= int(std::lround(d.maxV * 10)); ++i) {
        const double v = i / 10.0;
        p.setPen(QPen(QColor(0, 0, 0, 110), 2));
        p.drawLine(toPixel(d, 0, v), toPixel(d, d.maxU, v));
        p.setPen(Qt::black);
        const QPointF at = toPixel(d, 0, v);
        // Each label sits in a box to the left of the v axis, right-aligned against it.
        p.drawText(QRectF(at.x() - 95, at.y() - 25, 80, 50), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v, 'f', 1));
    }
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(origin, toPixel(d, d.maxU, 0));
    p.drawLine(origin, toPixel(d, 0, d.maxV));
    font.setPixelSize(48);
    font.setItalic(true);
    p.setFont(font);
    const QPointF uEnd = toPixel(d, d.maxU, 0);
    p.drawText(QRectF(uEnd.x() + 12, uEnd.y() - 70, 90, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(d.uLabel));
    const QPointF vEnd = toPixel(d, 0, d.maxV);
    p.drawText(QRectF(vEnd.x() + 15, vEnd.y() - 10, 120, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(d.vLabel));
    p.end();

    const QString path = QDir(folder).filePath(QString::fromLatin1(d.file));
    // A failed save prints the path and stops this diagram; it is not retried.
    if (!out.save(path, "PNG")) {
        std::fprintf(stderr, "cie_diagram_gen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The application object is created first because text drawing needs fonts, which a
    // QGuiApplication provides.
    if (argc != 2) {
        std::fprintf(stderr, "usage: cie_diagram_gen <output folder>\n");
        return 2;
    }
    const Diagram diagrams[] = {
        {"CIE_1960_UCS.png", 2130, 1467, 186, 1308, 0.6, 0.4, false, "u", "v"},
        {"CIE_1976_UCS.png", 2048, 2048, 102, 1946, 0.6, 0.6, true, "u'", "v'"},
    };
    for (const Diagram &d : diagrams) {
        // Stops at the first failure with exit code 1. A file written before the failure stays on
        // disk.
        if (!draw(d, QString::fromLocal8Bit(argv[1])))
            return 1;
    }
    return 0;
}
