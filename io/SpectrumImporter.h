#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

#include <functional>

// One data column of a spectrum text file.
struct ImportedSpectrum {
    int xUnit = 0;     // chart x unit code: 0 nm, 1 pixel, 2 wave number, 3 Raman shift
    int yUnit = 0;     // chart y unit code: 0 absolute, 1 %R, 2 %T, 3 absorbance
    QString name;      // the column's title as written (quotes kept)
    QVector<double> x; // the x of each point: a row gives one where its x reads
    QVector<double> y; // NaN for a point without a value (an empty cell inside the column)
    // What the header stated of this column (how it was taken, what was
    // done to its values), by header key: CaptureStatement::statementsOfColumn.
    QMap<QString, QString> statedInFile;
};

enum ImportResult : int {
    ImportOk = 1,
    ImportEmptyPath = 2,
    ImportUnreadable = 3, // exists, not empty, cannot be opened
    ImportEmptyFile = 4,  // missing or of size 0
    ImportNoColumns = 5,  // no separator, no line or no column line
    ImportTooLarge = 6,   // beyond one of the limits below
    ImportCancelled = 7,  // stopped by its progress callback
};

// Given the share of the file read so far, in thousandths, as the read goes
// on; returns false to stop it (the read then gives ImportCancelled, no
// record and no Raman wavelength).
using ImportProgress = std::function<bool(int permille)>;

// What a file may make the program hold. A wider or longer file is refused
// whole rather than cut, so nothing is drawn that is not the file.
namespace ImportLimits
{
constexpr qint64 maxFileBytes = 256 * 1024 * 1024;
constexpr int maxColumns = 4096;
constexpr qint64 maxPoints = 10000000; // over every column
} // namespace ImportLimits

// What an import left out or why it refused the file.
struct ImportNotes {
    int skippedRows = 0;   // x not a finite number: no point in any column
    int skippedValues = 0; // a cell that is not empty and not a finite number
    QString refusal;       // why the file was refused as too large
    bool lastRowCut = false; // the file ends in a row cut short, left out
};

// The popup text of what was skipped or cut; empty when nothing was.
QString skippedText(const ImportNotes &notes);
// What to tell about an import that gave result: why the file was refused,
// or what was skipped; empty when the file was read whole.
QString importNotesText(int result, const ImportNotes &notes);

// Reads a comma- or semicolon-separated spectrum file, with or without the
// acquisition header, appending one record per column to records. The
// Raman wavelength is set to 0 first, then to the value of the last
// "Raman Wavelength (nm)" header line. Returns an ImportResult.
//
// Every value keeps the x of its own row. An empty cell between two values
// of its column is a point without a value there (NaN: a gap, as the
// program writes one); empty cells before a column's first value or after
// its last give no point (its range ends there). A cell that is not a
// finite number gives no point (counted), and a row whose x is not a finite
// number gives none at all (counted). Values are
// read as NumberText reads them (Unicode blanks around them, U+2212 minus),
// in double precision: a graph saved and read back keeps its x and values as
// written. The file is read in blocks, each byte once. A last row without its
// line feed is taken as cut and not read (noted): every row written here
// ends in one, and a file of another program loses at most that row.
// Touches nothing but its arguments: it may run on any thread.
int importSpectrumFile(const QString &path, bool hasHeader, QList<ImportedSpectrum> *records, double *ramanWavelength,
                       ImportNotes *notes = nullptr, const ImportProgress &progress = {});
// What importSpectrumFile gave for one file, all in one: a read made on a
// worker is handed over whole.
struct SpectrumFileRead {
    int result = ImportEmptyPath;
    QList<ImportedSpectrum> records;
    double ramanWavelength = 0;
    ImportNotes notes;
};
SpectrumFileRead readSpectrumFile(const QString &path, bool hasHeader, const ImportProgress &progress = {});
// The same over the file's bytes (never ImportEmptyPath or ImportUnreadable).
int importSpectrumText(const QByteArray &bytes, bool hasHeader, QList<ImportedSpectrum> *records,
                       double *ramanWavelength, ImportNotes *notes = nullptr);

// A record to draw with the reference it is computed against (empty arrays
// for none). x is cut to the record's own values, so x and y pair up; the
// reference keeps its own x (its empty cells may lie on other rows), and is
// paired with the record by x, never by index.
struct SpectrumToDraw {
    QString name;
    QVector<double> x;
    QVector<double> y;
    int xUnit = 0;
    int yUnit = 0;
    QVector<double> referenceX;
    QVector<double> referenceY;
    QMap<QString, QString> statedInFile; // of the record and of its reference
    QMap<QString, QString> referenceStatedInFile;
};

// The pairing of the records of one file: a "GlobalReference" or
// "Reference" column is the common reference and is not drawn; a
// "Reference_<name>" column is the own reference of the column <name> and is
// not drawn either, unless no column has that name.
QList<SpectrumToDraw> pairReferences(const QList<ImportedSpectrum> &records);
