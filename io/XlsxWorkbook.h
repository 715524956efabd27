#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// An Office Open XML workbook held in memory and written in one go by
// saveAs. Rows and columns count from 1 (A is column 1). Sheets are added,
// selected and written by name; a name a spreadsheet cannot hold is turned
// into one it can (sheetNameFor), so no write ever lands in another sheet.
class XlsxWorkbook
{
public:
    // Adds a sheet and selects it. Returns the name it got: the one asked
    // for when that is a valid, unused name, else the sheetNameFor form.
    QString addSheet(const QString &name);
    // False (and the selection unchanged) when no sheet has that name.
    bool selectSheet(const QString &name);
    QString currentSheet() const;
    QStringList sheetNames() const;

    // Writes into the current sheet: a number (int, float, double), or text.
    // NaN, infinities and an invalid QVariant leave the cell blank, as no
    // spreadsheet program reads them as numbers. False when no sheet is
    // selected or the cell lies outside the sheet's limits.
    bool write(int row, int column, const QVariant &value);
    // The cell by reference, "A1" .. "XFD1048576".
    bool write(const QString &cell, const QVariant &value);
    // The cell's content; an invalid QVariant for a blank cell.
    QVariant read(int row, int column) const;
    QVariant read(const QString &cell) const;

    // Widens every column of the current sheet to its longest content.
    void autosizeColumnWidth();
    // The width set for a column of the current sheet (character units);
    // 0 when it keeps the default.
    double columnWidth(int column) const;

    // Writes the file, the current sheet being the active one. True only
    // when the whole file was written; otherwise a file already of that name
    // is left as it was.
    bool saveAs(const QString &fileName) const;

    // Sheet-name rules of spreadsheet programs: at most 31 characters, none
    // of []:*?/\, no apostrophe at either end, unique whatever the case.
    static bool isValidSheetName(const QString &name, const QStringList &taken);
    // name itself when valid; otherwise the forbidden characters become "_",
    // the apostrophes at the ends go, the rest is cut to 31 characters and a
    // " (2)", " (3)" ... suffix makes it unique.
    static QString sheetNameFor(const QString &name, const QStringList &taken);
    // 1-based row and column of a reference such as "B12"; false when the
    // text is no cell reference.
    static bool parseCellReference(const QString &cell, int *row, int *column);

private:
    struct Sheet {
        QString name;
        QMap<QPair<int, int>, QVariant> cells; // (row, column) -> number or text
        QMap<int, double> widths;              // column -> width
    };

    Sheet *current();
    const Sheet *current() const;

    QList<Sheet> sheets;
    int selected = -1;
};
