#pragma once

#include <QString>
#include <QVector>

#include <array>
#include <cstdint>

// Illuminant numbers, also carried as one byte by intercom packets.
enum Illuminant : uint32_t {
    ILLUMINANT_A = 0,
    ILLUMINANT_B = 1,
    ILLUMINANT_C = 2,
    ILLUMINANT_D50 = 3,
    ILLUMINANT_D65 = 4,
    ILLUMINANT_E = 5,
};

// The observer by its field angle. Computations take the number itself.
enum ObserverDegree : int {
    OBSERVER_2_DEGREES = 2,
    OBSERVER_10_DEGREES = 10,
};

// One row of an observer table.
struct ColourMatchingRow {
    int32_t wavelength; // nm
    double xBar;
    double yBar;
    double zBar;
};

// "A" 0, "B" 1, "C" 2, "D50" 3, "D65" 4; any other text (exact,
// case-sensitive) gives E, 5.
uint32_t illuminantIndex(const QString &name);
// The name of an illuminant number; empty for a number above 5.
QString illuminantName(uint32_t number);

// Constant CIE data on the colour grid: 380 to 780 nm in steps of 5 nm.
// Built once on first use, never changed.
namespace CieTables
{

constexpr int gridStart = 380;
constexpr int gridStep = 5;
constexpr int gridPoints = 81;
constexpr int publishedBCCount = 79;   // 380 to 770 nm
constexpr int daylightBasisCount = 46; // 380 to 830 nm every 10 nm

struct DaylightBasisRow {
    int32_t wavelength;
    double s0;
    double s1;
    double s2;
};

extern const std::array<ColourMatchingRow, gridPoints> observer1931;
extern const std::array<ColourMatchingRow, gridPoints> observer1964;
extern const std::array<double, publishedBCCount> illuminantBPublished;
extern const std::array<double, publishedBCCount> illuminantCPublished;
extern const std::array<DaylightBasisRow, daylightBasisCount> daylightBasis;

// The grid wavelength of index i.
inline double gridWavelength(int i)
{
    return gridStart + gridStep * i;
}
// The 81 grid wavelengths.
QVector<double> gridWavelengths();

// The observer of a degree: 2 the CIE 1931 table, 10 the CIE 1964 table,
// null for any other degree.
const std::array<ColourMatchingRow, gridPoints> *observer(int degree);

// Relative spectral power from 380 nm every 5 nm: 91 entries (to 830 nm), 90
// for E (to 825 nm). A number above 5 gives the E table. Consumers read the
// first 81 entries.
const QVector<double> &illuminantTable(uint32_t number);

// Planck's law normalised to 100 at 560 nm (illuminant A, 2856 K).
double illuminantA(double wavelengthNm);

} // namespace CieTables
