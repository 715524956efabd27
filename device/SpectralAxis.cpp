/*
 * Builds the device's wavelength grid and puts reference-material coefficients on it, taken either
 * from a text file or from a light-source module's table. Text goes line by line through
 * parseCoefficientText, readCoefficientFile wraps that in a size-limited read, and both curve
 * builders end in resampleToGrid followed by positiveOrOne, so every coefficient handed on is
 * above 0. curveFromFile never fails outright: an unreadable file yields ones on an evenGrid of
 * the requested size.
 */
#include "SpectralAxis.h"

#include "NumericHelpers.h"
#include "ReadableFile.h"

#include <QFile>
#include <QLocale>

#include <cmath>

namespace SpectralAxis
{

namespace
{

// Runs of the separator and blank fields drop out, so "400,,0.9" or "400   0.9" still give exactly
// two fields.
QList<QByteArray> nonEmptyFields(const QByteArray &line, char separator)
{
    QList<QByteArray> fields;
    for (const QByteArray &field : line.split(separator)) {
        const QByteArray trimmed = field.trimmed();
        if (!trimmed.isEmpty())
            fields << trimmed;
    }
    return fields;
}

// A coefficient that is not above 0 (or not a number) would wipe out or flip
// the reflectance; 1 leaves it as measured.
QVector<double> positiveOrOne(const QVector<double> &values)
{
    QVector<double> out(values.size());
    for (int i = 0; i < values.size(); ++i)
        out[i] = values[i] > 0.0 ? values[i] : 1.0;
    return out;
}

} // namespace

bool isValidGrid(double start, double stop, double count)
{
    // count is checked while still a double, before any conversion to int; start equal to stop
    // fails as well as start above stop.
    return start < stop && count >= 1.0 && count <= maxGridPoints;
}

QVector<double> evenGrid(double start, double stop, int count)
{
    QVector<double> x(qMax(count, 0));
    const float first = float(start);
    // Single-precision step, e.g. start 400, stop 800, count 400 gives step 1.0f and points 400 ..
    // 799; count 0 yields an empty grid, so the 0 step is never used.
    const float step = count > 0 ? float(stop - start) / float(count) : 0.0f;
    for (int i = 0; i < x.size(); ++i)
        x[i] = double(first + float(i) * step);
    return x;
}

CoefficientPoints parseCoefficientText(const QByteArray &text)
{
    CoefficientPoints points;
    const QLocale c = QLocale::c();
    const QList<QByteArray> lines = text.split('\n');
    for (int index = 0; index < lines.size(); ++index) {
        QByteArray line = lines[index];
        // Dropping a trailing carriage return lets CRLF files parse like LF ones.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;

        // A separator is taken only when it yields two or more fields: "400;0.9" gives one comma
        // field, so the semicolon split is used, while "400,0.9,1" keeps its three comma fields
        // and is then rejected.
        QList<QByteArray> fields = nonEmptyFields(line, ',');
        if (fields.size() < 2)
            fields = nonEmptyFields(line, ';');
        if (fields.size() < 2)
            fields = nonEmptyFields(line, ' ');

        bool wavelengthOk = false;
        bool coefficientOk = false;
        double wavelength = 0.0;
        double coefficient = 0.0;
        if (fields.size() == 2) {
            wavelength = c.toDouble(QString::fromLatin1(fields[0]), &wavelengthOk);
            coefficient = c.toDouble(QString::fromLatin1(fields[1]), &coefficientOk);
        }
        // Both flags stay false when the field count is not two, so this one check covers wrong
        // counts, unparsable numbers and non-finite values.
        if (!wavelengthOk || !coefficientOk || !std::isfinite(wavelength) || !std::isfinite(coefficient)) {
            // index + 1 counts blank lines too, so the number matches the file's own line; the
            // quoted text is cut to 80 bytes.
            points.problems << QStringLiteral("line %1: expected a wavelength and a coefficient, got \"%2\"")
                                   .arg(index + 1)
                                   .arg(QString::fromLatin1(line.left(80)));
            continue;
        }
        points.wavelengths << wavelength;
        points.coefficients << coefficient;
    }
    return points;
}

CoefficientFile readCoefficientFile(const QString &path)
{
    CoefficientFile result;
    const ReadableFile::Contents read = ReadableFile::readAll(path, maxCoefficientFileBytes);
    // A refusal leaves opened false with no points; its reason is kept only when isOdd() holds,
    // otherwise refusal stays empty and curveFromFile reports nothing.
    if (read.refusal) {
        if (read.refusal.isOdd())
            result.refusal = read.refusal.why;
        return result;
    }
    result.opened = true;
    result.points = parseCoefficientText(read.bytes);
    return result;
}

QVector<double> coefficientsOnGrid(const QVector<double> &wavelengths, const QVector<double> &coefficients,
                                   double start, double stop, int count)
{
    QVector<double> gridX;
    QVector<double> gridY;
    // Only the resampled values are kept; gridX is discarded and the caller's grid stands.
    resampleToGrid(wavelengths, coefficients, &gridX, &gridY, float(start), float(stop), count);
    return positiveOrOne(gridY);
}

ReflectanceCurve curveFromReferenceMaterial(quint32 pointCount, float startNm, float stepNm,
                                            const QVector<float> &values, double start, double stop, int count)
{
    // Comparing in qint64 keeps a large pointCount from wrapping; e.g. pointCount 500 with 300
    // values gives 300 points, which fits int since it is at most values.size().
    const int n = int(qMin<qint64>(pointCount, values.size()));
    QVector<double> xm(n);
    QVector<double> ym(n);
    for (int i = 0; i < n; ++i) {
        xm[i] = double(startNm + float(i) * stepNm);
        ym[i] = double(values[i]);
    }
    ReflectanceCurve curve;
    QVector<double> resampled;
    // Here the grid comes back from resampleToGrid, unlike curveFromFile, which lays it out with
    // evenGrid.
    resampleToGrid(xm, ym, &curve.x, &resampled, float(start), float(stop), count);
    curve.coefficients = positiveOrOne(resampled);
    return curve;
}

ReflectanceCurve curveFromFile(const QString &path, double start, double stop, int count, QStringList *problems)
{
    ReflectanceCurve curve;
    // The grid is laid out first so the fallback ones below match its length.
    curve.x = evenGrid(start, stop, count);
    const CoefficientFile file = readCoefficientFile(path);
    if (!file.opened) {
        if (problems && !file.refusal.isEmpty())
            *problems << path + QStringLiteral(" not read: ") + file.refusal;
        curve.coefficients = QVector<double>(curve.x.size(), 1.0);
        return curve;
    }
    if (problems) {
        for (const QString &problem : file.points.problems)
            *problems << path + QStringLiteral(" ") + problem;
    }
    // curve.x.size() rather than count is passed, so a negative count becomes 0 just as evenGrid
    // made it.
    curve.coefficients =
        coefficientsOnGrid(file.points.wavelengths, file.points.coefficients, start, stop, curve.x.size());
    return curve;
}

} // namespace SpectralAxis
