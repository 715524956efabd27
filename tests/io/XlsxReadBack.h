#pragma once

#include "RequiredInput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QtTest>

// What openpyxl reads from an XLSX file (read_xlsx.py), as JSON. Skips the
// test when Debian's python3-openpyxl is not installed (fails in CI, as
// VN_REQUIRE_INPUT does); fails on any other
// trouble, so a file a spreadsheet program refuses is never taken for good.
#define READ_XLSX_OR_SKIP(result, path)                                                                                \
    QJsonObject result;                                                                                                \
    do {                                                                                                               \
        QProcess reader;                                                                                               \
        reader.start(QStringLiteral(VN_PYTHON3), {QStringLiteral(VN_READ_XLSX_SCRIPT), path});                         \
        QVERIFY2(reader.waitForFinished(30000), "read_xlsx.py did not finish");                                        \
        VN_REQUIRE_INPUT(reader.exitCode() != 3,                                                                       \
                         "python3-openpyxl is not installed: the workbook cannot be read back");                       \
        QVERIFY2(reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0,                                \
                 reader.readAllStandardError().constData());                                                           \
        result = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();                                     \
        QVERIFY2(!result.isEmpty(), "read_xlsx.py printed no workbook");                                               \
    } while (false)

// Rows of one sheet as openpyxl sees them.
inline QJsonArray sheetRows(const QJsonObject &book, const QString &sheet)
{
    return book.value(QStringLiteral("cells")).toObject().value(sheet).toArray();
}

// The openpyxl data type of a cell, 1-based: "n" number, "s" text.
inline QString cellType(const QJsonObject &book, const QString &sheet, int row, int column)
{
    return book.value(QStringLiteral("types"))
        .toObject()
        .value(sheet)
        .toArray()
        .at(row - 1)
        .toArray()
        .at(column - 1)
        .toString();
}

inline QJsonValue cellValue(const QJsonObject &book, const QString &sheet, int row, int column)
{
    return sheetRows(book, sheet).at(row - 1).toArray().at(column - 1);
}
