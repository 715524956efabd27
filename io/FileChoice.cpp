/*
 * Maps chosen file names to the reader or writer by their suffix, adds the selected filter's
 * suffix to a typed name that lacks one, and decides which chart graphs the save dialog lists and
 * which a save writes. It also renames the graphs of an opened file whose titles name the live
 * capture, using the file's base name. The functions share no state apart from static regular
 * expressions built on first use.
 */
#include "FileChoice.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace FileChoice
{

OpenFormat openFormat(const QString &fileName)
{
    // A name shorter than three characters is compared whole; the check needs no dot, so "datacsv"
    // also opens as CSV.
    const QString suffix = fileName.right(3).toLower();
    if (suffix == QLatin1String("csv"))
        return OpenFormat::CsvWithHeader;
    if (suffix == QLatin1String("txt"))
        return OpenFormat::TxtWithoutHeader;
    if (suffix == QLatin1String("spc"))
        return OpenFormat::Spc;
    return OpenFormat::None;
}

SaveFormat saveFormat(const QString &fileName)
{
    // Each check is a case-insensitive ending with no dot required, tried in order, so the first
    // matching suffix wins.
    if (fileName.endsWith(QLatin1String("csv"), Qt::CaseInsensitive))
        return SaveFormat::Csv;
    if (fileName.endsWith(QLatin1String("txt"), Qt::CaseInsensitive))
        return SaveFormat::Txt;
    if (fileName.endsWith(QLatin1String("spc"), Qt::CaseInsensitive))
        return SaveFormat::Spc;
    if (fileName.endsWith(QLatin1String("xlsx"), Qt::CaseInsensitive))
        return SaveFormat::Xlsx;
    return SaveFormat::None;
}

ImageFormat imageFormat(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String("csv"), Qt::CaseInsensitive))
        return ImageFormat::Csv;
    if (fileName.endsWith(QLatin1String("png"), Qt::CaseInsensitive))
        return ImageFormat::Png;
    return ImageFormat::None;
}

QString withFilterSuffix(const QString &fileName, const QString &selectedFilter)
{
    // A name that is empty, ends in a folder separator or already has a suffix after its last dot
    // is returned untouched.
    if (fileName.isEmpty() || fileName.endsWith(QLatin1Char('/')) || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    static const QRegularExpression patterns(QStringLiteral("\\(([^)]*)\\)"));
    const QRegularExpressionMatch match = patterns.match(selectedFilter);
    if (!match.hasMatch())
        return fileName;
    // "Text (*.txt)" gives the list ["*.txt"], so "scan" becomes "scan.txt"; "*.png *.jpg" has two
    // entries and "*" fails the pattern, so both add nothing.
    const QStringList list = match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    static const QRegularExpression single(QStringLiteral("^\\*\\.(\\w+)$"));
    const QRegularExpressionMatch suffix = list.size() == 1 ? single.match(list.first()) : QRegularExpressionMatch();
    return suffix.hasMatch() ? fileName + QLatin1Char('.') + suffix.captured(1) : fileName;
}

QStringList savableGraphs(const QStringList &graphNames, const QList<int> &pointCounts, bool hasGlobalReference)
{
    QStringList names;
    // Stops at the shorter of the two lists; a name without a point count is not offered.
    for (int i = 0; i < graphNames.size() && i < pointCounts.size(); ++i) {
        if (pointCounts[i] < 1)
            continue;
        if (hasGlobalReference && graphNames[i] == QLatin1String("GlobalReference"))
            continue;
        names << graphNames[i];
    }
    return names;
}

QStringList withGlobalReference(const QStringList &chosen, bool hasGlobalReference)
{
    const QString reference = QStringLiteral("GlobalReference");
    if (!hasGlobalReference || chosen.contains(reference))
        return chosen;
    // The reference goes first, ahead of the chosen graphs.
    return QStringList{reference} + chosen;
}

namespace
{

// The live capture's names in the shipped languages ("Capture" in English
// and French).
const QRegularExpression &liveCaptureWord()
{
    static const QRegularExpression word(QStringLiteral("capture|aufnahme"), QRegularExpression::CaseInsensitiveOption);
    return word;
}

// The base name with every live capture word cut to four letters and a point.
QString shortenedBaseName(const QString &fileName)
{
    QString base = QFileInfo(fileName).completeBaseName();
    QRegularExpressionMatch match = liveCaptureWord().match(base);
    // Matching restarts from the start after each cut; "Capture" becomes "Capt." and "Aufnahme"
    // "Aufn.", and neither matches again, so the loop ends.
    while (match.hasMatch()) {
        base.replace(match.capturedStart(), match.capturedLength(), match.captured().left(4) + QLatin1Char('.'));
        match = liveCaptureWord().match(base);
    }
    return base.isEmpty() ? QStringLiteral("file") : base;
}

} // namespace

QStringList openedGraphNames(const QStringList &titles, const QString &fileName)
{
    QStringList names = titles;
    const QString base = shortenedBaseName(fileName);
    // The counter is shared across all renamed titles and starts at 1, so the first clash gets "
    // (2)": titles "Capture A" and "Capture B" from "run.csv" become "run" and "run (2)".
    int suffix = 1;
    for (QString &name : names) {
        if (!liveCaptureWord().match(name).hasMatch())
            continue;
        QString candidate = base;
        while (names.contains(candidate))
            candidate = base + QStringLiteral(" (%1)").arg(++suffix);
        name = candidate;
    }
    return names;
}

} // namespace FileChoice
