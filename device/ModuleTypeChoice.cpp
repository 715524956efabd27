/*
 * Splits slash-separated text into indexed source names, keeping empty parts so that each index
 * matches its position.
 */
#include "ModuleTypeChoice.h"

#include <QStringList>

QList<QPair<int, QString>> ModuleTypeChoice::sourcesFromText(const QString &text)
{
    QList<QPair<int, QString>> sources;
    // Empty text gives no sources rather than one empty name.
    if (text.isEmpty())
        return sources;
    const QStringList parts = text.split(QLatin1Char('/'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (int k = 0; k < parts.size(); ++k) {
        QString part = parts.at(k);
        // Only the leading blank goes: "UV1 / UV2" names "UV1 " and "UV2".
        if (part.startsWith(QLatin1Char(' ')))
            part.remove(0, 1);
        sources.append(qMakePair(k, part));
    }
    return sources;
}
