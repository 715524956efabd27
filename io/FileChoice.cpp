#include "FileChoice.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace FileChoice
{

OpenFormat openFormat(const QString &fileName)
{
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
    if (fileName.isEmpty() || fileName.endsWith(QLatin1Char('/')) || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    static const QRegularExpression patterns(QStringLiteral("\\(([^)]*)\\)"));
    const QRegularExpressionMatch match = patterns.match(selectedFilter);
    if (!match.hasMatch())
        return fileName;
    const QStringList list = match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    static const QRegularExpression single(QStringLiteral("^\\*\\.(\\w+)$"));
    const QRegularExpressionMatch suffix = list.size() == 1 ? single.match(list.first()) : QRegularExpressionMatch();
    return suffix.hasMatch() ? fileName + QLatin1Char('.') + suffix.captured(1) : fileName;
}

QString directoryOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QStringList savableGraphs(const QStringList &graphNames, const QList<int> &pointCounts, bool hasGlobalReference)
{
    QStringList names;
    for (int i = 0; i < graphNames.size() && i < pointCounts.size(); ++i) {
        if (pointCounts[i] < 1)
            continue;
        if (hasGlobalReference && graphNames[i] == QLatin1String("GlobalReference"))
            continue;
        names << graphNames[i];
    }
    return names;
}

} // namespace FileChoice
