#pragma once

#include "CaptureConditions.h"
#include "FileReplacement.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The spectrum CSV and TXT files: the acquisition-settings header, the
// column line and the data rows, built as bytes from plain values so that
// the window only gathers them from its form.

// One chart graph as displayed: its name, its key/value pairs and how the
// board took it (none when read from a file or computed).
struct SpectrumColumn {
    QString name;
    QVector<double> x;
    QVector<double> y;
    std::optional<CaptureConditions> conditions = std::nullopt;
};

// What the header of a spectrum file records, read from the main form, the
// chart and the source controller. Texts are the labels' texts as shown.
struct AcquisitionHeader {
    QString serialLabel;  // LB_SN: the serial number, or "disabled" (maybe translated)
    QString sourceLabel;  // LB_SOURCE
    int sourceIndex = -1; // light-source channel switched on, -1 for none
    QString sourceName;   // name of that channel
    int pwmPercent = 0;
    int pwmPeriodUs = 0;
    // What the file states of the exposure (ms) and gain of its spectra
    // (CaptureStatement::fileText).
    QString exposureLabel;
    QString gainLabel;
    int xUnit = 0;             // chart x unit code: 0 nm, 1 pixel, 2 wave number, 3 Raman shift
    int yUnit = 0;             // chart y unit code: 0 absolute, 1 %R, 2 %T, 3 absorbance
    float laserWavelength = 0; // nm
    quint8 bitDepth = 12;
    QString timestamp;    // "yyyy/MM/dd HH:mm:ss"
    QString modeLabel;    // LB_MODE
    QString cyclesLabel;  // LB_CYCLES
    QString restLabel;    // LB_REST, ms
    int stoppedAfter = -1; // captures of a cyclic series ended before its length; -1 when it ran whole
    int preheatState = 0; // 0 not required, 1 cold, 2 running, 3 done
};

namespace SpectrumTextFile
{

// Indexes into graphNames of the graphs to write: chart order, each graph
// named in selection once however often its name stands there, every
// "GlobalReference" put at the front.
QList<int> chooseGraphs(const QStringList &graphNames, const QStringList &selection);

// False when the serial label shows "disabled", untranslated or translated.
bool hasSerialNumber(const QString &serialLabel);

// The value of the "Capture mode" line and of the "Preheat" line.
QString captureModeText(const AcquisitionHeader &header);
QString preheatText(int preheatState);

// The CSV variant: serial block, header, empty line, column line, rows. The
// header names the columns resampled onto the rows' x ("Resampled onto x").
QByteArray csvFile(const AcquisitionHeader &header, const QList<SpectrumColumn> &columns);
// The TXT variant: serial block, the quoted title of fileName (directory
// dropped), the quoted column titles, rows.
QByteArray txtFile(const AcquisitionHeader &header, const QList<SpectrumColumn> &columns, const QString &fileName);

// True when the file begins as the TXT files written here do (the serial
// block, then the quoted "<name> - RawData" title): they have no column line
// and are not read back.
bool isWrittenTxtFile(const QString &path);

// The memo of an SPC file: excitation, exposure, gain, capture mode and
// preheat lines, each ended by a line feed.
QString spcMemo(const AcquisitionHeader &header);

// The x of the rows: the first column's (as many as it has values).
QVector<double> rowX(const QList<SpectrumColumn> &columns);
// The rows alone, at rowX: a column on another grid is resampled onto it
// (CommonGrid::valuesAt), its field empty outside its range.
QByteArray dataRows(const QList<SpectrumColumn> &columns);

using WriteResult = FileReplacement::Result;

// Replaces the file with bytes, written beside it and renamed over it once
// complete: a full disk is never taken for a saved file, and a failed write
// leaves the file that was there whole.
WriteResult writeFile(const QString &path, const QByteArray &bytes, bool textMode);

} // namespace SpectrumTextFile
