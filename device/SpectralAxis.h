#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The device's wavelength grid and the reflectance coefficients of the
// reference material on it. The chart multiplies %R by the coefficients.
namespace SpectralAxis
{

// Looked up relative to the process's current directory.
inline constexpr char reflectiveCoefficientsFile[] = "utils/reflectiveCoefficients.txt";

constexpr int maxGridPoints = 100000;

// The grid is usable when start < stop and 1 <= count <= 100000.
bool isValidGrid(double start, double stop, double count);

// count points from start in steps of (stop - start) / count, in single
// precision: the grid ends one step short of stop, like the capture axis.
QVector<double> evenGrid(double start, double stop, int count);

// Wavelength and coefficient points, in file order.
struct CoefficientPoints {
    QVector<double> wavelengths;
    QVector<double> coefficients;
    QStringList problems; // one per rejected line, naming it
};

// One point per line: a wavelength and a coefficient separated by a comma,
// else a semicolon, else blanks; numbers in the C locale. Blank lines are
// skipped; lines without exactly two numbers are rejected.
CoefficientPoints parseCoefficientText(const QByteArray &text);

// Past this size a coefficient file is refused unread (a point a line: a
// few KiB are usual).
constexpr qint64 maxCoefficientFileBytes = 4 * 1024 * 1024;

// The file's points; opened is false (and there are no points) when the file
// cannot be read. A folder, a pipe, a device or a file larger than
// maxCoefficientFileBytes is refused at once, saying so in refusal.
struct CoefficientFile {
    bool opened = false;
    QString refusal;
    CoefficientPoints points;
};
CoefficientFile readCoefficientFile(const QString &path);

// Resamples points onto the grid; a grid point where the curve is not above
// 0 (outside its range, or a coefficient of 0 or below) gets 1, which leaves
// the reflectance unchanged.
QVector<double> coefficientsOnGrid(const QVector<double> &wavelengths, const QVector<double> &coefficients,
                                   double start, double stop, int count);

// Grid and coefficients handed to the chart and the colorimetry module.
struct ReflectanceCurve {
    QVector<double> x;
    QVector<double> coefficients;
};

// From a light-source module's reference material: values[i] is the
// coefficient at startNm + i * stepNm, for i below pointCount (and below the
// values supplied).
ReflectanceCurve curveFromReferenceMaterial(quint32 pointCount, float startNm, float stepNm,
                                            const QVector<float> &values, double start, double stop, int count);

// From the coefficient file at path; ones on the grid when it cannot be read.
// Rejected lines are appended to *problems when given.
ReflectanceCurve curveFromFile(const QString &path, double start, double stop, int count,
                               QStringList *problems = nullptr);

} // namespace SpectralAxis
