#pragma once

#include "Colorimetry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

// What reading a colorimetry data file gives. The caller presets the
// illuminant (5) and the degree (2).
struct ColorimetryFileData {
    int illuminant = 5;
    int degree = 2;
    QString sample1;
    QString sample2;
    QList<ColorimetryRecord> records; // one per sample line, in file order
    QStringList names;                // parallel to records
    // COLORIMETRY_CANNOT_OPEN: what the name is instead of a file, or that it
    // is too large; COLORIMETRY_EMPTY_OR_INVALID: that it has no line feeds.
    QString refusal;
    bool lastLineCut = false;         // the last line had no line end: it was not read
};

// What the module writes: its samples' values, settings and Delta E choice.
struct ColorimetryFileContent {
    bool darkSet = false;
    bool referenceSet = false;
    uint32_t illuminant = 5;
    int degree = 2;
    QStringList names;
    QList<ColorimetryRecord> records;
    QString sample1;
    QString sample2;
    double deltaE1976 = 0.0;
    double deltaE2000 = 0.0;
};

enum ColorimetryReadResult : int {
    COLORIMETRY_READ_OK = 1,
    COLORIMETRY_EMPTY_PATH = 2,
    COLORIMETRY_CANNOT_OPEN = 3,
    COLORIMETRY_EMPTY_OR_INVALID = 4,
};

// The 19 column titles: 0 "Name", 1 "X" ... 18 "H"; empty for another index.
QString colorimetryColumnName(int index);
// The column of a title, CR, LF, blanks and commas removed, compared exactly;
// 0 (the name column) when it matches none.
int colorimetryColumnIndex(const QString &title);

// A comma inside a field would split its line on reading and lose every
// sample after it, so names get a ';' in its place.
QString colorimetrySampleName(const QString &name);

// The whole file as the module writes it, lines ended by '\n', in the local
// 8-bit encoding. Names are written through colorimetrySampleName.
QByteArray colorimetryFileText(const ColorimetryFileContent &content);

// Past this size a file is refused unread (1000 lines of samples are far less).
constexpr qint64 maxColorimetryFileBytes = 4 * 1024 * 1024;

// Reads a file into data (see ColorimetryReadResult). A file with no sample
// line still gives COLORIMETRY_READ_OK; at most 1000 lines after the first
// are read.
int importColorimetryFile(const QString &path, ColorimetryFileData &data);
// The same for an open device, positioned at its start; an empty device gives
// COLORIMETRY_EMPTY_OR_INVALID.
int readColorimetryFile(QIODevice &device, ColorimetryFileData &data);
