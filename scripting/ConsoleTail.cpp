#include "ConsoleTail.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

ConsoleTail::ConsoleTail(int maxLines) : maxLines(std::max(maxLines, 1))
{
}

void ConsoleTail::append(const QString &text)
{
    if (text.isEmpty())
        return;
    const QStringList pieces = text.split(QLatin1Char('\n'));
    if (lines.empty())
        lines.emplace_back();
    lines.back() += pieces.first();
    for (int i = 1; i < pieces.size(); ++i)
        lines.push_back(pieces.at(i));
    for (int excess = completeLines() - maxLines; excess > 0; --excess) {
        lines.pop_front();
        ++dropped;
    }
}

void ConsoleTail::clear()
{
    lines.clear();
    dropped = 0;
}

// The open line counts once something has been written on it.
int ConsoleTail::completeLines() const
{
    if (lines.empty())
        return 0;
    return int(lines.size()) - (lines.back().isEmpty() ? 1 : 0);
}

QString ConsoleTail::text() const
{
    QStringList kept(lines.begin(), lines.end());
    if (dropped > 0)
        kept.prepend(leftOutNote(dropped));
    return kept.join(QLatin1Char('\n'));
}

QString ConsoleTail::leftOutNote(qint64 lines)
{
    return QCoreApplication::translate("ConsoleTail", "[%1 earlier lines left out]").arg(lines);
}
