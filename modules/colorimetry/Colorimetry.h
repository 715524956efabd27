#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The colour values of one sample: 36 doubles, then the correlated colour
// temperature. Positions count from 1 (see the enumeration); the data file
// and the intercom address the values by these positions.
struct ColorimetryRecord {
    enum Position : int {
        X = 1,
        Y = 2,
        Z = 3,
        CHROMA_X = 4,
        CHROMA_Y = 5,
        L_STAR = 6,
        A_STAR = 7,
        B_STAR = 8,
        RED = 9,
        GREEN = 10,
        BLUE = 11,
        L_STAR_LCH_AB = 12,
        C_STAR_AB = 13,
        HUE_AB = 14, // degrees, 0 to 360
        L_STAR_LUV = 15,
        U_STAR = 16,
        V_STAR = 17,
        V_STAR_COPY = 18,
        L_STAR_LCH_UV = 19,
        C_STAR_UV = 20,
        HUE_UV = 21, // radians, -pi to pi
        X_RATIO = 22,
        Y_RATIO = 23,
        Z_RATIO = 24,
        F_X = 25,
        F_Y = 26,
        F_Z = 27,
        WHITE_X = 28,
        WHITE_Y = 29,
        WHITE_Z = 30,
        U_PRIME = 31, // also the CIE 1960 u
        V_1960 = 32,
        V_PRIME = 33,
        WHITE_U_PRIME = 34,
        WHITE_V_1960 = 35,
        WHITE_V_PRIME = 36,
    };
    static constexpr int valueCount = 36;

    double &at(int position) { return values[std::size_t(position - 1)]; }
    double at(int position) const { return values[std::size_t(position - 1)]; }

    std::array<double, valueCount> values{}; // position p at index p - 1
    int32_t cct = 0;                         // kelvin
};

// L*, a*, b* of one sample, as the colour differences take them.
struct LabValue {
    double l = 0.0;
    double a = 0.0;
    double b = 0.0;
};

// CIE colour values on the 81-point grid (380 to 780 nm, 5 nm). R are the
// sample values as fractions, S the illuminant values (the first 81 are
// read), degree 2 or 10. A degree other than 2 or 10 logs "[MOD LIGHTING]
// ERROR DEGREE", leaves the record as it is and returns false.
namespace Colorimetry
{

// Positions 1 to 3: X, Y, Z normalised so that the perfect white has Y = 1.
bool computeTristimulus(const double *sampleFractions, const double *illuminant, int degree, ColorimetryRecord &record);
// Positions 22 to 36 from positions 1 to 3 and the illuminant's own white.
bool computeWhitePoint(ColorimetryRecord &record, const double *illuminant, int degree);
// The whole record. A black sample gives NaN chromaticities, L*a*b* 0, RGB 0
// and a colour temperature of INT_MIN.
bool computeColorimetry(const double *sampleFractions, const double *illuminant, int degree, ColorimetryRecord &record);

// CIE 1976 difference, in single precision as the module reports it.
double deltaE1976(const LabValue &first, const LabValue &second);
// CIEDE2000 with kL = kC = kH = 1.
float deltaE2000(const LabValue &first, const LabValue &second);

LabValue labOf(const ColorimetryRecord &record);

// McCamy's correlated colour temperature of a chromaticity, fraction dropped.
int32_t mcCamyCct(double x, double y);

// A double made an int by dropping the fraction; NaN, infinities and values
// outside the int range give INT_MIN (an explicit rule, never a cast of an
// unrepresentable value).
int32_t truncatedOrMin(double value);

} // namespace Colorimetry
