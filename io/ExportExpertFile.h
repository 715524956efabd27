#pragma once

#include "SpectrumTextFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What the main window hands to the "Export Expert" window: the chart's
// graphs to export, copied at launch in chart order, with the instrument's
// serial number and the launch time.
struct ExportExpertData {
    QList<SpectrumColumn> graphs;
    QString serialNumber;
    QStringList names; // the graphs' names, index by index
    QDateTime timestamp;
};

// The typed fields of one export.
struct ExportExpertFields {
    QString productCode;
    QString batch;
    QString productName;
    QString instrumentSerialNumber;
    QString note;
};

// The batch file of the Export Expert: its generated name and its
// semicolon-separated content (one header line, one row per graph).
namespace ExportExpertFile
{

// A typed text as a part of a file name: "/", "\" and NUL would leave the
// chosen folder or cut the name, so they become "_".
QString fileNamePart(const QString &text);

// Earlier exports of a batch among a folder's entry names: names with more
// than two "_"-separated parts whose second part is the batch (as
// fileNamePart writes it).
int countBatchFiles(const QStringList &entryNames, const QString &batch);

// code_batch[_count]_name_yyyy_MM_dd_hh_mm_ss without extension (count only
// when above 0), each typed part through fileNamePart; empty when code,
// batch or name is empty.
QString fileName(const ExportExpertFields &fields, int batchCount, const QDateTime &now);

// Why the file cannot be written: the first field it would carry (a graph
// name, the product code, the batch, the serial number, the note) that holds
// a semicolon, a double quote or a line break, named with that character;
// empty when every field can stand as typed.
QString refusal(const ExportExpertData &data, const ExportExpertFields &fields);

// The header (x of the first graph, 2 decimals) and one row per graph with
// its value at each of those x (3 decimals; resampled by CommonGrid, empty
// outside the graph's range), each line ended by "\n".
QByteArray fileContent(const ExportExpertData &data, const ExportExpertFields &fields);

} // namespace ExportExpertFile
