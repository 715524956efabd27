/*
 * Builds the illuminant spectra on the 5 nm grid and maps illuminant names to numbers and back.
 * illuminantTable builds all six tables together on its first call, then returns references to
 * them. A comes from Planck's law, and B and C from published values padded with zeros. D50 and
 * D65 come from the daylight basis, and E is flat at 100.
 */
#include "CieTables.h"

#include <cmath>

uint32_t illuminantIndex(const QString &name)
{
    static const QString names[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                    QStringLiteral("D50"), QStringLiteral("D65")};
    // A name's position in names equals its enum value, so the loop index is returned as it is.
    for (uint32_t i = 0; i < 5; ++i) {
        if (name == names[i])
            return i;
    }
    return ILLUMINANT_E;
}

QString illuminantName(uint32_t number)
{
    switch (number) {
    case ILLUMINANT_A:
        return QStringLiteral("A");
    case ILLUMINANT_B:
        return QStringLiteral("B");
    case ILLUMINANT_C:
        return QStringLiteral("C");
    case ILLUMINANT_D50:
        return QStringLiteral("D50");
    case ILLUMINANT_D65:
        return QStringLiteral("D65");
    case ILLUMINANT_E:
        return QStringLiteral("E");
    default:
        return QString();
    }
}

namespace CieTables
{

namespace
{

constexpr int fullTableCount = 91; // 380 to 830 nm
constexpr int tableECount = 90;    // 380 to 825 nm

// c2 / T for T = 2856 K, c2 = 1.438786e7 nm K.
constexpr double planckRatio = 1.438786e7 / 2856.0;

QVector<double> buildA()
{
    QVector<double> out(fullTableCount);
    for (int i = 0; i < fullTableCount; ++i)
        out[i] = illuminantA(gridWavelength(i));
    return out;
}

// The published values to 770 nm; from 775 nm on the table is 0.
QVector<double> buildPublished(const std::array<double, publishedBCCount> &published)
{
    // Indices 79 to 90 keep the zero fill.
    QVector<double> out(fullTableCount, 0.0);
    std::copy(published.cbegin(), published.cend(), out.begin());
    return out;
}

// Daylight model at every 10 nm; the 5 nm points between are the means of
// their neighbours. M1 and M2 unrounded, so the result differs slightly from
// the published D tables.
QVector<double> buildDaylight(double m1, double m2)
{
    QVector<double> out(fullTableCount);
    for (int k = 0; k < daylightBasisCount; ++k) {
        const DaylightBasisRow &row = daylightBasis[size_t(k)];
        // The 10 nm points land on even indices: k = 45 gives index 90, which is 830 nm.
        out[2 * k] = row.s0 + m1 * row.s1 + m2 * row.s2;
    }
    // Odd indices 1 to 89 read their neighbours i - 1 and i + 1, both even and at most 90. Index 1
    // (385 nm) becomes the mean of 380 and 390 nm.
    for (int i = 1; i < fullTableCount; i += 2)
        out[i] = (out[i - 1] + out[i + 1]) / 2.0;
    return out;
}

} // namespace

QVector<double> gridWavelengths()
{
    QVector<double> out(gridPoints);
    for (int i = 0; i < gridPoints; ++i)
        out[i] = gridWavelength(i);
    return out;
}

const std::array<ColourMatchingRow, gridPoints> *observer(int degree)
{
    switch (degree) {
    case OBSERVER_2_DEGREES:
        return &observer1931;
    case OBSERVER_10_DEGREES:
        return &observer1964;
    default:
        return nullptr;
    }
}

double illuminantA(double wavelengthNm)
{
    // At 560 nm the power term is 1 and the two exponential terms cancel, so the value is exactly
    // 100.
    return 100.0 * std::pow(560.0 / wavelengthNm, 5) * (std::exp(planckRatio / 560.0) - 1.0) /
           (std::exp(planckRatio / wavelengthNm) - 1.0);
}

const QVector<double> &illuminantTable(uint32_t number)
{
    // A local static: built once on the first call and shared by every later caller. Its order
    // matches the Illuminant numbers.
    static const QVector<double> tables[] = {
        buildA(),
        buildPublished(illuminantBPublished),
        buildPublished(illuminantCPublished),
        buildDaylight(-1.04032146386134, 0.366749222944410),
        buildDaylight(-0.296410618288571, -0.688486203560690),
        QVector<double>(tableECount, 100.0),
    };
    // Any number above 4 falls to the E table.
    return tables[number <= ILLUMINANT_D65 ? number : ILLUMINANT_E];
}

} // namespace CieTables
