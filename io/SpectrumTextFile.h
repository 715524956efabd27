#pragma once

#include "CaptureConditions.h"
#include "CaptureRequest.h"
#include "FileReplacement.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The spectrum CSV and TXT files: the acquisition-settings header, the
// column line and the data rows, built as bytes from plain values so that
// the window only gathers them from its form.

// One chart graph as displayed: its name, its key/value pairs, how the
// board took it and the request it answered (none when read from a file or
// computed), and what the chart did to its values.
struct SpectrumColumn {
    QString name;
    QVector<double> x;
    QVector<double> y;
    std::optional<CaptureConditions> conditions = std::nullopt;
    std::optional<CaptureRequest> request = std::nullopt;
    bool isReference = false; // a reference: its values stay in counts whatever the y unit
    bool normalised = false;
    int smoothingWidth = 0; // points of the moving average; 0 when not smoothed
    // What the file it was read from stated of it, by header key (a column
    // reopened): stated again where the program knows no better.
    QMap<QString, QString> statedInFile = {};
};

// What the header of a spectrum file records of the window when it is
// saved: the board, the units shown and the preheat. How the spectra were
// taken (source, exposure, gain, capture mode) and what the chart did to
// them (normalised, smoothed) come from the columns (CaptureStatement).
struct AcquisitionHeader {
    QString serialLabel;       // LB_SN: the serial number, or "disabled" (maybe translated)
    int xUnit = 0;             // chart x unit code: 0 nm, 1 pixel, 2 wave number, 3 Raman shift
    int yUnit = 0;             // chart y unit code: 0 absolute, 1 %R, 2 %T, 3 absorbance
    float laserWavelength = 0; // nm
    quint8 bitDepth = 12;
    QString timestamp;    // "yyyy/MM/dd HH:mm:ss"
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

// The value of the "Preheat" line.
QString preheatText(int preheatState);

// The value of the "Y unit" line and its word in the TXT column titles.
QString yUnitText(int yUnit);

// The CSV variant: serial block, header, empty line, column line, rows. The
// header states the capture of its columns (CaptureStatement), what was
// done to their values, and the columns resampled onto the rows' x
// ("Resampled onto x").
QByteArray csvFile(const AcquisitionHeader &header, const QList<SpectrumColumn> &columns);
// The TXT variant: serial block, the quoted title of fileName (directory
// dropped), one quoted title per column (x, then each graph's name, the
// unit of its values and, in brackets, what was done to them), rows.
QByteArray txtFile(const AcquisitionHeader &header, const QList<SpectrumColumn> &columns, const QString &fileName);

// True when the file begins as the TXT files written here do (the serial
// block, then the quoted "<name> - RawData" title): they have no column line
// and are not read back.
bool isWrittenTxtFile(const QString &path);

// The memo of an SPC file: the board source, exposure, gain, processing and
// capture mode of the spectrum, and the preheat line, each ended by a line
// feed.
QString spcMemo(const AcquisitionHeader &header, const SpectrumColumn &spectrum);
// The y type of the spectrum's SPC file: the unit shown, arbitrary for
// normalised values.
quint8 spcYType(const AcquisitionHeader &header, const SpectrumColumn &spectrum);

// The x of the rows: the first column's (as many as it has values).
QVector<double> rowX(const QList<SpectrumColumn> &columns);
// The rows alone, at rowX: a column on another grid is resampled onto it
// (CommonGrid::valuesAt), its field empty outside its range. Values have
// three decimals, six in absorbance or when a column is normalised: those
// lie around 1. A column whose values all are decimals of more digits (read
// from a file) keeps them, up to twelve.
QByteArray dataRows(const QList<SpectrumColumn> &columns, int yUnit = 0);

using WriteResult = FileReplacement::Result;

// Replaces the file with bytes, written beside it and renamed over it once
// complete: a full disk is never taken for a saved file, and a failed write
// leaves the file that was there whole.
WriteResult writeFile(const QString &path, const QByteArray &bytes, bool textMode);

} // namespace SpectrumTextFile
