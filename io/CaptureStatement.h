#pragma once

#include "SpectrumTextFile.h"

#include <QList>
#include <QString>

// What a file or a report states of the exposure or the gain of the spectra
// it holds: never a value some of them were not taken with.
namespace CaptureStatement
{

enum class Setting { Exposure, Gain };

// The value (6 significant digits) when every spectrum was taken with the
// same; "unknown" when none was measured here (read from a file, computed);
// otherwise "per graph in order: " and each spectrum's value or "unknown",
// separated by "; ": no comma, the separator of the files it goes in.
// English, as file headers are.
QString fileText(const QList<SpectrumColumn> &columns, Setting setting);

// For the report's table cell: the value, else a translated "unknown",
// "differs between graphs" or "not known for every graph".
QString reportText(const QList<SpectrumColumn> &columns, Setting setting);

} // namespace CaptureStatement
