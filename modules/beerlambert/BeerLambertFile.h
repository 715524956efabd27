#pragma once

#include "SpectrumTextFile.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The Beer-Lambert calibration file: a comma-separated text with a header of
// acquisition settings and the fitted line, then one row per standard. Keys
// are written and looked for in the current language; numbers are
// locale-free. No widgets.
namespace BeerLambertFile
{

// The light source that was on when the file was written.
struct LightSource {
    QString name;
    int pwmPercent = 0;
    int pwmPeriodUs = 0;
};

struct Standard {
    float concentration = 0.0f;
    float absorbance = 0.0f; // at the reference wavelength
};

struct Document {
    // The values of the source, exposure and gain lines: what opening the
    // file sends to the board.
    std::optional<LightSource> lightSource; // the four-line source block when set
    QString sourceName;                     // the device's source name otherwise
    float integrationTime = 1.0f;           // ms
    float gain = 1.0f;
    // What the standards state of how they were taken, by
    // CaptureStatement::fileKey: one value, "unknown", or "per graph in
    // order: " and each standard's. Where a line's value does not say it
    // (the standards differ, or none states it), the statement follows as
    // the line's third field; read back from there, or from the value.
    QMap<QString, QString> statements;
    double wavelength = 1.0; // nm
    QString unit;            // concentration unit
    float intercept = 0.0f;
    float slope = 0.0f;
    QString rSquaredText;
    QString concentrationTitle;
    QString absorbanceTitle;
    QVector<Standard> standards;
};

// The shortest text, of the usual six digits where they suffice, that reads
// back as value: a reopened calibration shows the numbers it was saved with.
QString number(float value);

// The source, exposure and gain lines from the standards written, in file
// order: each line holds the first standard's value that states one, and
// the statements say the rest. A line no standard states keeps the value
// the document holds (the panel's: the exposure line must hold a number).
void stateTakenWith(Document &document, const QList<SpectrumColumn> &standards);
// What the file states of how its standard-th standard was taken, by
// CaptureStatement::fileKey; saved again, the standard states the same.
QMap<QString, QString> statementsOfStandard(const Document &document, int standard);

// The file's bytes, every line ended by "\n" (UTF-8).
QByteArray compose(const Document &document);

enum class ReadStatus {
    Ok,
    Empty,     // no byte at all
    Truncated, // the header ends before its empty separator line
    TooLarge,  // more bytes or standards than a calibration holds
};

// A calibration has a handful of standards; a file beyond these limits is
// not one and is refused whole.
constexpr qint64 maxFileBytes = 1024 * 1024;
constexpr int maxStandards = 1000;

struct ReadResult {
    ReadStatus status = ReadStatus::Empty;
    int lineCount = 0; // lines found, for the truncation message
    // The file's last line had no line end (the file was cut while it was
    // written): it was not read.
    bool lastLineCut = false;
    // The header values and the standards. From the header only the source
    // name, integration time, gain, wavelength and unit are read back; a
    // number that does not read is 1.
    Document document;
};

ReadResult parse(const QByteArray &content);

// One line split at ",", CR and LF removed, empty fields kept.
QStringList csvFields(const QByteArray &line);
// A data row: its first or its second field holds digits, one character and
// digits, and no run of non-digits, one character and non-digits.
bool isDataRow(const QStringList &fields);

} // namespace BeerLambertFile
