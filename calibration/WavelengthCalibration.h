#pragma once

#include "OrlaParams.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <optional>
#include <vector>

// The wavelength calibration without widgets: the degree rule, the guarded
// polynomial fit and its formula, the board's SPCC/GPCC/WLA exchanges, the
// table's clipboard text and the mapping between sensor pixels and the
// profile picture.
namespace WavelengthCalibration
{

inline constexpr int defaultDegree = 3;
inline constexpr int maxDegree = 10;
inline const char *const fitRefusedMessage = QT_TRANSLATE_NOOP("MainWindow", "Unable to calculate polynomial. Please try again");

// The "Degree" cell: not a number or below 1 gives 3, above 10 gives 10.
int degreeFromText(const QString &text);

// A table cell read as a number; anything that is not one (such as "-") reads as 0.
double cellValue(const QString &text);

// The calibration table's points as CALIBRATE sends them. A row whose two
// cells are not both numbers is never read as a point: unreadableRow names
// the first one (0-based), -1 when every row is a point.
struct TablePoints {
    QVector<double> pixels;
    QVector<double> lambdas;
    int unreadableRow = -1;
};
// Each row is the texts of its "Pix" and "Theor. λ(nm)" cells.
TablePoints tablePoints(const QList<QStringList> &rows);

// Least-squares coefficients c0..c_degree, lowest power first. Empty when the
// fit has no unique finite solution (no points, fewer distinct pixels than
// degree + 1, a singular system): such coefficients must never reach the board.
std::vector<double> fitPolynomial(const QVector<double> &pixels, const QVector<double> &lambdas, int degree);

// "Y(nm) = 3.5e+02+0.1*X^1"; "-" for no coefficients or when the text holds "nan".
QString formulaText(const std::vector<double> &coefficients);

// Square of the Pearson correlation of estimated against theoretical, in single precision.
float rSquared(const QVector<double> &estimated, const QVector<double> &theoretical);

// The SPCC (or SPTC) line of a fit, or empty when it cannot be sent: no
// coefficients, or a line beyond the board's 511-byte buffer.
QByteArray polynomialLine(const QVector<double> &pixels, const QVector<double> &lambdas,
                          const std::vector<double> &coefficients, bool temporary);

// The polynomial stored in the board, as the GPCC answer gives it.
struct StoredPolynomial {
    unsigned version = 0;
    QVector<float> coeffs;
    QVector<float> pixels;
    QVector<float> lambdas;
};

// Whether the answer piece is a GPCC reply at all.
bool isGpccReply(const QByteArray &piece);

// Reads a GPCC reply. A reply of another version gives its version and no
// points. Empty (with a log line) when the piece is not a GPCC reply, a count
// exceeds 255, or a field is missing or does not parse.
std::optional<StoredPolynomial> parseGpcc(const QByteArray &piece);

// Whether the stored polynomial is the one an SPCC (or SPTC) line wrote, up
// to the board keeping its numbers in single precision.
bool samePolynomial(const StoredPolynomial &stored, const QByteArray &writtenLine);

// The board keeps each fixed point as two 16-bit fields: whole nanometres and a pixel.
inline constexpr int largestFixedPointField = 65535;

// One fixed point as the board will store it.
struct FixedPoint {
    int pixel = 0;
    int wavelength = 0;   // nm, rounded
    QString typed;        // the wavelength as the user typed it
    bool rounded = false; // typed with decimals
};
// The four points checked before any is sent: a wavelength that is not a
// number, or either value outside what the board stores, is refused with the
// point named (refusal not empty, no points); a wavelength with decimals is
// rounded to the nanometre, which the board keeps.
struct FixedPointCheck {
    QList<FixedPoint> points;
    QString refusal;
};
FixedPointCheck checkFixedPoints(const QStringList &wavelengthTexts, const QList<int> &pixels);
// What was written, point by point, saying which wavelengths were rounded.
QString fixedPointsSummary(const QList<FixedPoint> &points);

// The four WLA frames of checked fixed points.
QList<QByteArray> fixedPointFrames(const QList<FixedPoint> &points);

// Table clipboard. Cells are given in selection order as (row, text).
struct ClipCell {
    int row = 0;
    QString text;
};
QString copyText(const QList<ClipCell> &cells);
// Each line of the text split at TAB; empty parts kept. Empty text gives no lines.
QList<QStringList> pasteRows(const QString &text);

// Sensor pixel to profile x: int(pixel / (sensorWidth / profileWidth) + 0.5),
// the quotient in single precision. 0 when either width is not positive.
int profileX(float pixel, float sensorWidth, int profileWidth);
// Profile x back to a sensor pixel (the reverse of profileX, rounded).
int sensorPixel(double x, float sensorWidth, int profileWidth);

// Heights in a picture of the given height (0 at the top) for a profile:
// the maximum at the top, the minimum at the bottom; a flat profile lies at
// mid-height.
QVector<double> profileHeights(const QVector<double> &values, double height);

} // namespace WavelengthCalibration

// Rules of the factory page's INIT FLASH.
namespace FactoryFlash
{

// Eight bytes: the Latin-1 codes of the text up to its first blank or its
// eighth character, zero after.
QByteArray serialField(const QString &text);

// The variant's board type code (VIS 0 .. COLOR 7), 0 when none matches.
int typeCode(const QString &variant, const QStringList &variantNames);

struct AdvancedValues {
    quint32 typeCode = 0;
    quint32 method = 0;
    quint32 startNm = 0;
    quint32 stopNm = 0;
    quint32 pointCount = 0;
    float laserNm = 0.0f;
};

// The SADV fallback: form 3 first; each "not supported" answer steps to the
// next older form until form 1 is refused too.
class AdvancedFallback
{
public:
    explicit AdvancedFallback(const AdvancedValues &values) : values(values) {}
    QByteArray firstLine() const;
    // The next line to send after this answer, or empty when the answer asks
    // for none (another answer, or form 1 refused: see exhausted()).
    QByteArray onAnswer(const QByteArray &answer);
    int form() const { return currentForm; }
    bool exhausted() const { return refusedAll; }

private:
    AdvancedValues values;
    int currentForm = 3;
    bool refusedAll = false;
};

} // namespace FactoryFlash

// When the correction panels may show a record read from the board.
namespace CorrectionPanels
{

bool secondOrderShown(const SecondOrderParams &record);
// Also refuses lists shorter than three bands, so nothing is read past their ends.
bool selectiveWavelengthShown(const SelectiveWavelengthParams &record);

// Zone-1 weights of the presets (red, green, blue); zones 2 and 3 get 0,
// both boundaries 10000.
enum class Preset { White, Red, Green, Blue };
struct PresetWeights {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};
PresetWeights presetWeights(Preset preset);
// The zone start the presets use: the zone is never reached.
inline constexpr int presetBoundary = 10000;

// What SEND would write, checked against the sensor (its pixels run from 0
// to sensorWidth - 1; a width of 0, no board yet, checks the order only) and
// against each other. Empty when it may go out; otherwise why not.
struct SecondOrderValues {
    int lowerBound = 0;
    int upperBound = 0;
    double ratio = 0.0;
    double firstOrderCenter = 0.0;
    double secondOrderCenter = 0.0;
};
QString secondOrderRefusal(const SecondOrderValues &values, int sensorWidth);
// zoneStarts: the first pixel of zones 2 and 3; each lies on the sensor or is
// presetBoundary (that zone and the next unused).
QString selectiveWavelengthRefusal(const QList<int> &zoneStarts, int sensorWidth);

} // namespace CorrectionPanels
