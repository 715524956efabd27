#pragma once

#include "SpectrumTextFile.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// What a file or a report states of how the spectra it holds were taken:
// the exposure and gain the board took them with, the source and the series
// mode of the request each answered. Never a value some of them were not
// taken with, and never the form as it is at save time.
namespace CaptureStatement
{

enum class Setting {
    Exposure,    // ms
    Gain,
    Excitation,  // "Smart Source", the board source's name, or "None"
    BoardSource, // the board source's name, or "None", whatever Smart Source was lit
    SourceName,  // the Smart Source channel lit; "none" without one
    PwmPercent,  // its PWM intensity; "none" without one
    PwmPeriod,   // its PWM period in µs; "none" without one
    CaptureMode, // "single shot" or "cyclic N shots Rms rest[, stopped after H shots]"
    SeriesMode,  // "single shot" or "cyclic"
    Cycles,      // captures asked for a cyclic series; "none" for a single shot
    Rest,        // ms between them; "none" for a single shot
    StoppedAfter, // "stopped after H shots", "whole" for a series that ran whole, "none" for a single shot
    Processing    // what the chart did to the values: "none", "normalised", "smoothed over N points" or
                  // "normalised and smoothed over N points"; known for every column. For values read
                  // back from a file, what the file stated, followed by ", then " and what the chart
                  // did since, if anything
};

// The key of the header line that states the setting in the spectrum CSV
// file; empty for a setting it has no line of its own for.
QString fileKey(Setting setting);
// The settings a spectrum CSV file states, each on its own line.
const QList<Setting> &statedSettings();
// What a file's header lines (value by key, as written) state of its
// column-th of columnCount columns: a "per graph in order" value split, an
// "unknown" one left out. A column that carries them states them again.
QMap<QString, QString> statementsOfColumn(const QMap<QString, QString> &header, int column, int columnCount);
// True when what was done to the column's values, by the chart or before it
// was read back, includes normalisation: its values are no longer in the
// y unit's scale.
bool isNormalised(const SpectrumColumn &column);

// What one spectrum states of the setting: measured here, or stated by the
// file it was read from; none when neither.
std::optional<QString> columnText(const SpectrumColumn &column, Setting setting);

// The value when every spectrum states the same; "unknown" when none was
// measured here (read from a file, computed); otherwise "per graph in
// order: " and each spectrum's value or "unknown", separated by "; ": no
// comma, the separator of the files it goes in. English, as file headers are.
QString fileText(const QList<SpectrumColumn> &columns, Setting setting);

// The same for values of any statement, one per spectrum (none: not known).
QString combinedText(const QList<std::optional<QString>> &values);

// For the report's table cell: the value, else a translated "unknown",
// "differs between graphs" or "not known for every graph".
QString reportText(const QList<SpectrumColumn> &columns, Setting setting);

// True when some spectrum's request lit a Smart Source (or its file stated
// one) / ran a cyclic
// series / was a cyclic series stopped before its length.
bool anySmartSource(const QList<SpectrumColumn> &columns);
bool anyCyclic(const QList<SpectrumColumn> &columns);
bool anyStopped(const QList<SpectrumColumn> &columns);

} // namespace CaptureStatement
