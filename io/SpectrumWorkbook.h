#pragma once

#include "SpectrumTextFile.h"
#include "XlsxWorkbook.h"

#include <QList>
#include <QString>

// What the "settings" sheet of a spectrum workbook records: the exposure
// and gain of its spectra, the rest read from the acquisition edit boxes and
// unit buttons of the main form.
struct WorkbookSettings {
    QString exposureText;      // CaptureStatement::fileText: a number, or words
    QString gainText;          // the same
    int xUnit = -1;            // chart x unit code: 0 nm, 1 pixel, 2 wave number, 3 Raman shift; -1 none checked
    int yUnit = -1;            // chart y unit code: 0 absolute, 1 %R, 2 %T, 3 absorbance; -1 none checked
    float laserWavelength = 0; // nm, stated in Raman shift
    bool cyclic = false;       // CCCB
    QString cyclesText;        // NCEB
    QString restText;          // DCEB
    int stoppedAfter = -1;     // captures a stopped cyclic series holds; -1 when it ran whole
};

namespace SpectrumWorkbook
{

// The "settings" sheet first (the active one when saved), then one sheet
// per column: "x", "y" and the column's full name (a sheet name holds 31
// characters at most) in row 1, its x and y from row 2 on. Exposure and gain
// are number cells when they are numbers, text otherwise; in Raman shift a
// "Raman Wavelength (nm)" row follows the others. A stopped series says
// beside its number of cycles how many captures it holds. The settings sheet's
// columns are fitted to their content.
XlsxWorkbook build(const WorkbookSettings &settings, const QList<SpectrumColumn> &columns);

// A form text as the number a single-precision field holds, written with
// the fewest digits that give that float back (so "1.1" stays 1.1).
double singlePrecisionValue(const QString &text);

} // namespace SpectrumWorkbook
