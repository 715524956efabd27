/*
 * Turns a sample spectrum and an illuminant into the colour values of a ColorimetryRecord, and
 * compares L*a*b* values. computeColorimetry writes X, Y and Z, then chromaticity and sRGB, then
 * calls computeWhitePoint, which reads positions 1 to 3. Only after that does it derive L*u*v*,
 * L*a*b* and the LCh forms from what that call wrote. Every sum runs over the 81 grid points, so
 * both input arrays must hold at least 81 values.
 */
#include "Colorimetry.h"

#include "CieTables.h"

#include <QDebug>

#include <climits>
#include <cmath>

namespace Colorimetry
{

namespace
{

using Row = ColourMatchingRow;
using Table = std::array<Row, CieTables::gridPoints>;

constexpr double pi = 3.14159265358979323846;

// A null table is logged here, so each public function only has to return false.
const Table *observerOrLog(int degree)
{
    const Table *table = CieTables::observer(degree);
    if (!table)
        qDebug() << "[MOD LIGHTING]"
                 << "ERROR DEGREE";
    return table;
}

// Σ S·ȳ: the normalisation that gives the perfect white Y = 1.
double whiteLuminance(const Table &table, const double *illuminant)
{
    double n = 0.0;
    for (int i = 0; i < CieTables::gridPoints; ++i)
        n += illuminant[i] * table[size_t(i)].yBar;
    return n;
}

// The CIE L* curve: a cube root above 0.008856 and a straight line below it.
double labF(double t)
{
    // The exponent is this 14-digit decimal, not an exact third.
    return t > 0.008856 ? std::pow(t, 0.33333333333333) : (903.3 * t + 16.0) / 116.0;
}

double srgbComponent(double linear)
{
    // The comparison uses <, so a value exactly at the threshold takes the power branch. Linear
    // 1.0 gives 1.055 - 0.055 = 1, which becomes 255. Values above 1 clip to 255 and negatives to
    // 0, and nothing is rounded.
    double c = linear < 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 0.4166666666666667) - 0.055;
    c *= 255.0;
    if (c > 255.0)
        c = 255.0;
    if (c < 0.0)
        c = 0.0;
    return c;
}

double degrees(double radians)
{
    return radians * 57.29577951307855;
}

} // namespace

bool computeTristimulus(const double *sampleFractions, const double *illuminant, int degree, ColorimetryRecord &record)
{
    const Table *table = observerOrLog(degree);
    if (!table)
        return false;
    // If the illuminant weighted by ȳ sums to 0, every division below gives NaN or infinity.
    const double n = whiteLuminance(*table, illuminant);
    double x = 0.0, y = 0.0, z = 0.0;
    for (int i = 0; i < CieTables::gridPoints; ++i) {
        const Row &row = (*table)[size_t(i)];
        const double rs = sampleFractions[i] * illuminant[i];
        x += rs * row.xBar;
        y += rs * row.yBar;
        z += rs * row.zBar;
    }
    record.at(ColorimetryRecord::X) = x / n;
    record.at(ColorimetryRecord::Y) = y / n;
    record.at(ColorimetryRecord::Z) = z / n;
    return true;
}

bool computeWhitePoint(ColorimetryRecord &record, const double *illuminant, int degree)
{
    const Table *table = observerOrLog(degree);
    if (!table)
        return false;
    const double n = whiteLuminance(*table, illuminant);
    double xn = 0.0, yn = 0.0, zn = 0.0;
    for (int i = 0; i < CieTables::gridPoints; ++i) {
        const Row &row = (*table)[size_t(i)];
        xn += illuminant[i] * row.xBar;
        yn += illuminant[i] * row.yBar;
        zn += illuminant[i] * row.zBar;
    }
    // yn is the same sum divided by itself, so it is 1 and Y_RATIO equals Y.
    xn /= n;
    yn /= n;
    zn /= n;

    using R = ColorimetryRecord;
    const double x = record.at(R::X), y = record.at(R::Y), z = record.at(R::Z);
    record.at(R::X_RATIO) = x / xn;
    record.at(R::Y_RATIO) = y / yn;
    record.at(R::Z_RATIO) = z / zn;
    record.at(R::F_X) = labF(x / xn);
    record.at(R::F_Y) = labF(y / yn);
    record.at(R::F_Z) = labF(z / zn);
    record.at(R::WHITE_X) = xn;
    record.at(R::WHITE_Y) = yn;
    record.at(R::WHITE_Z) = zn;

    // For a black sample X = Y = Z = 0, so d is 0 and u' and v' become NaN.
    const double d = x + 15.0 * y + 3.0 * z;
    record.at(R::U_PRIME) = 4.0 * x / d;
    record.at(R::V_1960) = 6.0 * y / d;
    // The two share a denominator, so V_PRIME is 1.5 times V_1960.
    record.at(R::V_PRIME) = 9.0 * y / d;
    const double dn = xn + 15.0 * yn + 3.0 * zn;
    record.at(R::WHITE_U_PRIME) = 4.0 * xn / dn;
    record.at(R::WHITE_V_1960) = 6.0 * yn / dn;
    record.at(R::WHITE_V_PRIME) = 9.0 * yn / dn;
    return true;
}

bool computeColorimetry(const double *sampleFractions, const double *illuminant, int degree, ColorimetryRecord &record)
{
    // An unknown degree returns here, before any position is written.
    if (!computeTristimulus(sampleFractions, illuminant, degree, record))
        return false;

    using R = ColorimetryRecord;
    const double x = record.at(R::X), y = record.at(R::Y), z = record.at(R::Z);
    // A sum of 0 makes both chromaticities NaN.
    const double sum = x + y + z;
    record.at(R::CHROMA_X) = x / sum;
    record.at(R::CHROMA_Y) = y / sum;

    // sRGB (IEC 61966-2-1), kept as doubles.
    record.at(R::RED) = srgbComponent(3.2406255 * x - 1.537208 * y - 0.4986286 * z);
    record.at(R::GREEN) = srgbComponent(-0.9689307 * x + 1.8757561 * y + 0.0415175 * z);
    record.at(R::BLUE) = srgbComponent(0.0557101 * x - 0.2040211 * y + 1.0569959 * z);

    // Its result is ignored because the degree was already checked above. It must run after
    // positions 1 to 3 are set and before F_X, F_Y, F_Z and U_PRIME are read below.
    computeWhitePoint(record, illuminant, degree);

    // For Y = 1, F_Y is 1 and L* is 100.
    const double lStar = 116.0 * record.at(R::F_Y) - 16.0;
    const double uStar = 13.0 * lStar * (record.at(R::U_PRIME) - record.at(R::WHITE_U_PRIME));
    const double vStar = 13.0 * lStar * (record.at(R::V_PRIME) - record.at(R::WHITE_V_PRIME));
    record.at(R::L_STAR_LUV) = lStar;
    record.at(R::U_STAR) = uStar;
    record.at(R::V_STAR) = vStar;
    record.at(R::V_STAR_COPY) = vStar;

    const double aStar = 500.0 * (record.at(R::F_X) - record.at(R::F_Y));
    const double bStar = 200.0 * (record.at(R::F_Y) - record.at(R::F_Z));
    record.at(R::L_STAR) = lStar;
    record.at(R::A_STAR) = aStar;
    record.at(R::B_STAR) = bStar;

    // atan2 gives -180 to 180 degrees, and negative hues are moved up by 360.
    double hueAb = degrees(std::atan2(bStar, aStar));
    if (hueAb < 0.0)
        hueAb += 360.0;
    record.at(R::L_STAR_LCH_AB) = lStar;
    record.at(R::C_STAR_AB) = std::sqrt(aStar * aStar + bStar * bStar);
    record.at(R::HUE_AB) = hueAb;

    record.at(R::L_STAR_LCH_UV) = lStar;
    record.at(R::C_STAR_UV) = std::sqrt(uStar * uStar + vStar * vStar);
    record.at(R::HUE_UV) = std::atan2(vStar, uStar);

    record.cct = mcCamyCct(record.at(R::CHROMA_X), record.at(R::CHROMA_Y));
    return true;
}

int32_t truncatedOrMin(double value)
{
    // Only values strictly between INT_MIN - 1 and INT_MAX + 1 are cast, so truncation toward zero
    // always fits. -2147483648.5 gives INT_MIN, and 2147483647.9 gives INT_MAX.
    if (!std::isfinite(value) || value <= double(INT_MIN) - 1.0 || value >= double(INT_MAX) + 1.0)
        return INT_MIN;
    return int32_t(value);
}

int32_t mcCamyCct(double x, double y)
{
    // For x = 0.3127 and y = 0.3290, n is about -0.1348 and the cubic gives about 6505.1, returned
    // as 6505. y = 0.1858 divides by zero, and the result that is not finite becomes INT_MIN.
    const double n = (x - 0.332) / (y - 0.1858);
    return truncatedOrMin(3525.0 * n * n - 449.0 * n * n * n - 6823.3 * n + 5520.33);
}

LabValue labOf(const ColorimetryRecord &record)
{
    return {record.at(ColorimetryRecord::L_STAR), record.at(ColorimetryRecord::A_STAR),
            record.at(ColorimetryRecord::B_STAR)};
}

double deltaE1976(const LabValue &first, const LabValue &second)
{
    // Each difference is rounded to float before squaring, and only the final root is widened back
    // to double.
    const float dL = float(second.l - first.l);
    const float da = float(second.a - first.a);
    const float db = float(second.b - first.b);
    const float sum = da * da + dL * dL + db * db;
    return double(std::sqrt(sum));
}

float deltaE2000(const LabValue &first, const LabValue &second)
{
    constexpr double twoPi = 2.0 * pi;
    constexpr double tiny = 1e-12;
    const double pow25To7 = std::pow(25.0, 7);
    const auto rad = [](double deg) { return deg * pi / 180.0; };

    const double c1 = std::hypot(first.a, first.b);
    const double c2 = std::hypot(second.a, second.b);
    const double cMean = (c1 + c2) / 2.0;
    const double cMean7 = std::pow(cMean, 7);
    // G stretches a* more for greyish colours: a mean chroma of 0 gives G = 0.5, and large chroma
    // brings it toward 0.
    const double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + pow25To7)));
    const double a1 = (1.0 + g) * first.a;
    const double a2 = (1.0 + g) * second.a;
    const double cp1 = std::hypot(a1, first.b);
    const double cp2 = std::hypot(a2, second.b);

    const auto hue = [&](double b, double ap, double cp) {
        if (cp < tiny)
            return 0.0;
        double h = std::atan2(b, ap);
        if (h < 0.0)
            h += twoPi;
        return h;
    };
    const double h1 = hue(first.b, a1, cp1);
    const double h2 = hue(second.b, a2, cp2);
    const double cProduct = cp1 * cp2;

    double dh = 0.0;
    // If either chroma is near zero, the hue difference stays 0, so dH is 0.
    if (cProduct >= tiny) {
        dh = h2 - h1;
        if (dh > pi)
            dh -= twoPi;
        else if (dh < -pi)
            dh += twoPi;
    }
    const double dH = 2.0 * std::sqrt(cProduct) * std::sin(dh / 2.0);

    double hMean;
    // If one chroma is near zero, its hue is 0, so the sum is the other colour's hue. Hues more
    // than pi apart are averaged across 0: 350° and 10° sum to 2pi, which is not below 2pi, so the
    // mean is (2pi - 2pi) / 2 = 0.
    if (cProduct < tiny)
        hMean = h1 + h2;
    else if (std::abs(h1 - h2) <= pi)
        hMean = (h1 + h2) / 2.0;
    else if (h1 + h2 < twoPi)
        hMean = (h1 + h2 + twoPi) / 2.0;
    else
        hMean = (h1 + h2 - twoPi) / 2.0;

    const double t = 1.0 - 0.17 * std::cos(hMean - rad(30.0)) + 0.24 * std::cos(2.0 * hMean) +
                     0.32 * std::cos(3.0 * hMean + rad(6.0)) - 0.20 * std::cos(4.0 * hMean - rad(63.0));
    const double lMean = (first.l + second.l) / 2.0;
    const double l50 = (lMean - 50.0) * (lMean - 50.0);
    const double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double cpMean = (cp1 + cp2) / 2.0;
    const double sc = 1.0 + 0.045 * cpMean;
    const double sh = 1.0 + 0.015 * cpMean * t;

    const double hMeanDeg = hMean * 180.0 / pi;
    // Computed in degrees; it peaks at 30 when the mean hue is 275°.
    const double dTheta = 30.0 * std::exp(-std::pow((hMeanDeg - 275.0) / 25.0, 2));
    const double cpMean7 = std::pow(cpMean, 7);
    const double rc = 2.0 * std::sqrt(cpMean7 / (cpMean7 + pow25To7));
    // The rotation term acts only through the product of the chroma and hue terms in the final
    // sum.
    const double rt = -std::sin(rad(2.0 * dTheta)) * rc;

    const double dL = second.l - first.l;
    const double dC = cp2 - cp1;
    const double termL = dL / sl;
    const double termC = dC / sc;
    const double termH = dH / sh;
    return float(std::sqrt(termL * termL + termC * termC + termH * termH + rt * termC * termH));
}

} // namespace Colorimetry
