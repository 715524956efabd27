/*
 * Builds an Office Open XML workbook in memory and writes it in one pass. Each sheet holds a map
 * from 1-based (row, column) to a number or text, plus a map of column widths. The selected index
 * decides which sheet write, read, autosizeColumnWidth and columnWidth act on, and addSheet always
 * selects the sheet it adds. Names pass through sheetNameFor when added, so saveAs can hand every
 * name to libxlsxwriter as it stands. saveAs writes the sheets in the order they were added into a
 * scratch file, then hands that file's bytes to FileReplacement::write.
 */
#include "XlsxWorkbook.h"

#include "FileReplacement.h"

#include <QFile>
#include <QLocale>
#include <QVector>

#include <xlsxwriter.h>

#include <cmath>

namespace
{

// Format limits: 31 characters per sheet name, 1048576 rows, 16384 columns (column XFD) and a
// width of 255 characters.
constexpr int maxSheetNameLength = 31;
constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;
constexpr double maxColumnWidth = 255;
const QString forbiddenSheetCharacters = QStringLiteral("[]:*?/\\");

// Characters as a spreadsheet counts them: code points, not UTF-16 units.
int characterCount(const QString &text)
{
    // Counting code points, a character outside the Basic Multilingual Plane counts as 1 even
    // though it takes 2 UTF-16 units.
    return text.toUcs4().size();
}

QString firstCharacters(const QString &text, int count)
{
    const QVector<uint> points = text.toUcs4();
    // The cut is made on code points, so a surrogate pair is never split in half.
    return points.size() <= count ? text : QString::fromUcs4(points.constData(), count);
}

bool containsCaseInsensitive(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// What a spreadsheet keeps of a value: finite numbers, text; nothing else.
QVariant storable(const QVariant &value)
{
    // Every numeric type comes back as a double, so an int 3 is stored and read back as the double
    // 3.0. An invalid result tells write to blank the cell.
    switch (value.userType()) {
    case QMetaType::QString:
        return value;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        return std::isfinite(number) ? QVariant(number) : QVariant();
    }
    default:
        return QVariant();
    }
}

// Characters a cell needs to show its value: the text, or the number as the
// General format shows it (at most 11 characters).
int shownCharacters(const QVariant &value)
{
    if (value.userType() == QMetaType::QString)
        return characterCount(value.toString());
    // Ten significant digits in 'g' form, capped at 11. For example, 1234.5678 gives "1234.5678"
    // (9 characters), while 1/3 gives "0.3333333333" (12 characters), which is counted as 11.
    return qMin(11, QLocale::c().toString(value.toDouble(), 'g', 10).size());
}

} // namespace

QString XlsxWorkbook::addSheet(const QString &name)
{
    Sheet sheet;
    // Checked against the names already taken, case-insensitively, so the name returned may differ
    // from the one asked for; callers must keep the returned name for selectSheet.
    sheet.name = sheetNameFor(name, sheetNames());
    sheets << sheet;
    selected = sheets.size() - 1;
    return sheet.name;
}

bool XlsxWorkbook::selectSheet(const QString &name)
{
    for (int i = 0; i < sheets.size(); ++i) {
        // The match is case-sensitive, unlike the uniqueness check in isValidSheetName.
        if (sheets[i].name == name) {
            selected = i;
            return true;
        }
    }
    return false;
}

QString XlsxWorkbook::currentSheet() const
{
    const Sheet *sheet = current();
    return sheet ? sheet->name : QString();
}

QStringList XlsxWorkbook::sheetNames() const
{
    QStringList names;
    for (const Sheet &sheet : sheets)
        names << sheet.name;
    return names;
}

XlsxWorkbook::Sheet *XlsxWorkbook::current()
{
    // The index is -1 until the first addSheet, and no sheet is ever removed, so once set it
    // always stays in range.
    return selected >= 0 ? &sheets[selected] : nullptr;
}

const XlsxWorkbook::Sheet *XlsxWorkbook::current() const
{
    return selected >= 0 ? &sheets[selected] : nullptr;
}

bool XlsxWorkbook::write(int row, int column, const QVariant &value)
{
    Sheet *sheet = current();
    if (!sheet || row < 1 || row > maxRows || column < 1 || column > maxColumns)
        return false;
    const QVariant kept = storable(value);
    // Writing NaN over a cell holding 2.5 removes that cell, so read returns an invalid QVariant
    // for it as for any blank cell.
    if (kept.isValid())
        sheet->cells.insert({row, column}, kept);
    else
        sheet->cells.remove({row, column});
    return true;
}

bool XlsxWorkbook::write(const QString &cell, const QVariant &value)
{
    int row = 0;
    int column = 0;
    // A reference that does not parse never reaches the numeric write.
    return parseCellReference(cell, &row, &column) && write(row, column, value);
}

QVariant XlsxWorkbook::read(int row, int column) const
{
    const Sheet *sheet = current();
    return sheet ? sheet->cells.value({row, column}) : QVariant();
}

QVariant XlsxWorkbook::read(const QString &cell) const
{
    int row = 0;
    int column = 0;
    return parseCellReference(cell, &row, &column) ? read(row, column) : QVariant();
}

void XlsxWorkbook::autosizeColumnWidth()
{
    Sheet *sheet = current();
    if (!sheet)
        return;
    // Only columns that hold at least one cell get a width; the others keep the default, so
    // columnWidth reports 0 for them.
    QMap<int, int> longest;
    for (auto cell = sheet->cells.cbegin(); cell != sheet->cells.cend(); ++cell) {
        int &characters = longest[cell.key().second];
        characters = qMax(characters, shownCharacters(cell.value()));
    }
    // Two characters of margin, as the spreadsheet programs' own fit leaves.
    for (auto column = longest.cbegin(); column != longest.cend(); ++column)
        sheet->widths.insert(column.key(), qMin(maxColumnWidth, double(column.value() + 2)));
}

double XlsxWorkbook::columnWidth(int column) const
{
    const Sheet *sheet = current();
    return sheet ? sheet->widths.value(column, 0) : 0;
}

bool XlsxWorkbook::saveAs(const QString &fileName) const
{
    // libxlsxwriter empties the file it is given before it writes anything:
    // it writes a scratch file, whose bytes then replace the final file as
    // the other writers do (through a link, with the usual permissions,
    // synced before the rename).
    const FileReplacement::Sibling written(fileName);
    // An empty path means no scratch file name could be made, so nothing is written.
    if (written.path().isEmpty())
        return false;
    lxw_workbook *book = workbook_new(QFile::encodeName(written.path()).constData());
    if (!book)
        return false;
    bool ok = true;
    for (int i = 0; i < sheets.size(); ++i) {
        const Sheet &sheet = sheets[i];
        lxw_worksheet *page = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
        if (!page) {
            ok = false;
            break;
        }
        for (auto cell = sheet.cells.cbegin(); cell != sheet.cells.cend(); ++cell) {
            // The workbook counts from 1 and libxlsxwriter counts from 0, so cell (1, 1) goes to
            // (0, 0).
            const lxw_row_t row = lxw_row_t(cell.key().first - 1);
            const lxw_col_t column = lxw_col_t(cell.key().second - 1);
            const lxw_error result =
                cell.value().userType() == QMetaType::QString
                    ? worksheet_write_string(page, row, column, cell.value().toString().toUtf8().constData(), nullptr)
                    : worksheet_write_number(page, row, column, cell.value().toDouble(), nullptr);
            // A failed cell marks the whole save as failed, but the loop goes on so that
            // workbook_close below still runs.
            ok = ok && result == LXW_NO_ERROR;
        }
        for (auto width = sheet.widths.cbegin(); width != sheet.widths.cend(); ++width) {
            const lxw_col_t column = lxw_col_t(width.key() - 1);
            ok = ok && worksheet_set_column(page, column, column, width.value(), nullptr) == LXW_NO_ERROR;
        }
        // The selected sheet becomes the active sheet of the saved file.
        if (i == selected)
            worksheet_activate(page);
    }
    // Closing writes the file and frees the workbook, also after a failure.
    const lxw_error closed = workbook_close(book);
    if (!ok || closed != LXW_NO_ERROR)
        return false;
    // The scratch file is read back in full; a short read counts as a failure, so a partial
    // workbook never replaces the target.
    QFile scratch(written.path());
    if (!scratch.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = scratch.readAll();
    return bytes.size() == scratch.size() &&
           FileReplacement::write(fileName, bytes, false) == FileReplacement::Result::Written;
}

bool XlsxWorkbook::isValidSheetName(const QString &name, const QStringList &taken)
{
    // A name counts as valid only if it is non-empty, at most 31 code points, has no forbidden
    // character, has no apostrophe at either end and is not already taken in any case.
    if (name.isEmpty() || characterCount(name) > maxSheetNameLength)
        return false;
    for (const QChar c : name) {
        if (forbiddenSheetCharacters.contains(c))
            return false;
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return false;
    return !containsCaseInsensitive(taken, name);
}

QString XlsxWorkbook::sheetNameFor(const QString &name, const QStringList &taken)
{
    if (isValidSheetName(name, taken))
        return name;
    // Repairs the name step by step: "a/b" becomes "a_b", "'Data'" loses its apostrophes to give
    // "Data", and a name with nothing left falls back to "Sheet".
    QString base = name;
    for (QChar &c : base) {
        if (forbiddenSheetCharacters.contains(c))
            c = QLatin1Char('_');
    }
    while (base.startsWith(QLatin1Char('\'')))
        base.remove(0, 1);
    while (base.endsWith(QLatin1Char('\'')))
        base.chop(1);
    if (base.isEmpty())
        base = QStringLiteral("Sheet");
    base = firstCharacters(base, maxSheetNameLength);
    if (isValidSheetName(base, taken))
        return base;
    // If "Data" is taken, the next tries are "Data (2)", "Data (3)" and so on. A 31-character base
    // is cut to 27 so that " (2)" still fits. The set of taken names is finite, so the loop ends.
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        QString candidate = firstCharacters(base, maxSheetNameLength - suffix.size());
        // A cut may leave an apostrophe at the end.
        while (candidate.endsWith(QLatin1Char('\'')))
            candidate.chop(1);
        candidate += suffix;
        if (isValidSheetName(candidate, taken))
            return candidate;
    }
}

bool XlsxWorkbook::parseCellReference(const QString &cell, int *row, int *column)
{
    // Reads at most three uppercase letters as a base-26 column, so "B12" gives column 2, row 12,
    // "AA1" gives column 27 and "XFD" gives 16384. Lowercase letters are not accepted.
    int letters = 0;
    qint64 columnNumber = 0;
    while (letters < cell.size() && letters < 3 && cell[letters] >= QLatin1Char('A') &&
           cell[letters] <= QLatin1Char('Z')) {
        columnNumber = columnNumber * 26 + (cell[letters].unicode() - 'A' + 1);
        ++letters;
    }
    const QString digits = cell.mid(letters);
    // A row starting with zero, such as "A01", is rejected, as is a reference with no letters or
    // no digits.
    if (letters == 0 || digits.isEmpty() || digits.startsWith(QLatin1Char('0')))
        return false;
    for (const QChar c : digits) {
        // QChar::isDigit also accepts digits from other scripts; the code-point test keeps the row
        // to ASCII digits.
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    }
    bool ok = false;
    const int rowNumber = digits.toInt(&ok);
    // toInt reports failure on overflow; both numbers are also checked against the sheet limits.
    if (!ok || rowNumber > maxRows || columnNumber > maxColumns)
        return false;
    *row = rowNumber;
    *column = int(columnNumber);
    return true;
}
