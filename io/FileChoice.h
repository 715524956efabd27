#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rules behind the open and save dialogs: which reader or writer a
// chosen name goes to, the suffix of the chosen filter, the directory kept
// for the next dialog, and which chart graphs the save dialog offers.
namespace FileChoice
{

enum class OpenFormat { None, CsvWithHeader, TxtWithoutHeader, Spc };
enum class SaveFormat { None, Csv, Txt, Spc, Xlsx };
enum class ImageFormat { None, Csv, Png };

// By the last three characters ("xlsx": four), whatever their case.
OpenFormat openFormat(const QString &fileName);
SaveFormat saveFormat(const QString &fileName);
ImageFormat imageFormat(const QString &fileName);

// The file dialogs of the desktop leave a typed name as it is: a name without
// a suffix gets the one of the chosen filter ("Text (*.txt)" gives ".txt").
// A filter with several patterns or none adds nothing.
QString withFilterSuffix(const QString &fileName, const QString &selectedFilter);

// The graphs the save dialog lists: every graph with at least one point, in
// chart order, except "GlobalReference" while the chart holds a global
// reference with data (that one is always saved).
QStringList savableGraphs(const QStringList &graphNames, const QList<int> &pointCounts, bool hasGlobalReference);

// The graphs a save writes: the chosen ones, after "GlobalReference" when the
// chart holds a global reference (a file's %R, %T and absorbance need it).
QStringList withGlobalReference(const QStringList &chosen, bool hasGlobalReference);

// The names the graphs of an opened file get, title by title. A title that
// names the live capture (the chart refuses "capture" in any letter case in a
// graph name; "Aufnahme" is its German name) takes the file's base name
// instead, so that the legend and the save list tell the file from the live
// capture; a base name holding such a word has it shortened ("Capt.").
// Names given this way are made unique within the file.
QStringList openedGraphNames(const QStringList &titles, const QString &fileName);

} // namespace FileChoice
