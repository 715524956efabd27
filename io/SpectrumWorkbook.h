#pragma once

#include "SpectrumTextFile.h"
#include "XlsxWorkbook.h"

#include <QList>
#include <QString>

// What the "settings" sheet records of the main form: the units shown. How
// the spectra were taken comes from the columns (CaptureStatement).
struct WorkbookSettings {
    int xUnit = -1;            // chart x unit code: 0 nm, 1 pixel, 2 wave number, 3 Raman shift; -1 none checked
    int yUnit = -1;            // chart y unit code: 0 absolute, 1 %R, 2 %T, 3 absorbance; -1 none checked
    float laserWavelength = 0; // nm, stated in Raman shift
};

namespace SpectrumWorkbook
{

// The "settings" sheet first (the active one when saved), then one sheet
// per column: "x", "y" and the column's full name (a sheet name holds 31
// characters at most) in row 1, its x and y from row 2 on. The settings
// state the source, exposure, gain and capture mode of the columns'
// captures; numbers are number cells, words text cells; in Raman shift a
// "Raman Wavelength (nm)" row follows the others, and a "Processing" row
// (what was done to the values) ends them. A stopped series says
// beside its number of cycles how many captures it holds. The settings
// sheet's columns are fitted to their content.
XlsxWorkbook build(const WorkbookSettings &settings, const QList<SpectrumColumn> &columns);

// A form text as the number a single-precision field holds, written with
// the fewest digits that give that float back (so "1.1" stays 1.1).
double singlePrecisionValue(const QString &text);

} // namespace SpectrumWorkbook
