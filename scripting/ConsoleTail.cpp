/*
 * Keeps a bounded tail of streamed script output in a deque of lines whose last entry is the open
 * line. append splits each piece at line ends and extends the open line. It then drops whole lines
 * from the front, first by count and then by size, and only after that cuts characters off a
 * single remaining line. lineCharacters, dropped and firstLineCut stay in step with the deque, so
 * text() can rebuild the output with its notes.
 */
#include "ConsoleTail.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

ConsoleTail::ConsoleTail(int maxLines, int maxCharacters)
    : maxLines(std::max(maxLines, 1)), maxCharacters(std::max(maxCharacters, 1))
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
    // Line ends are not counted: "ab\ncd" splits into two pieces and adds 5 − 1 = 4.
    lineCharacters += text.size() - (pieces.size() - 1);

    // With maxLines 2, appending "a\nb\nc" to an empty tail gives three complete lines, so "a" is
    // dropped. The kept size is then 2 characters plus one line end, which is 3.
    for (int excess = completeLines() - maxLines; excess > 0; --excess)
        dropFirstLine();
    while (keptCharacters() > maxCharacters && completeLines() > 1)
        dropFirstLine();
    // One line longer than the tail (often the open line of a script that
    // writes without line ends): its end is kept.
    const qint64 excess = keptCharacters() - maxCharacters;
    // With maxCharacters 4, a lone line "abcdefg" loses "abc" and firstLineCut grows by 3; further
    // cuts of the same line add to it.
    if (excess > 0) {
        lines.front().remove(0, int(excess));
        lineCharacters -= excess;
        firstLineCut += excess;
    }
}

void ConsoleTail::clear()
{
    lines.clear();
    lineCharacters = 0;
    dropped = 0;
    firstLineCut = 0;
}

// The open line counts once something has been written on it.
int ConsoleTail::completeLines() const
{
    if (lines.empty())
        return 0;
    return int(lines.size()) - (lines.back().isEmpty() ? 1 : 0);
}

qint64 ConsoleTail::keptCharacters() const
{
    return lines.empty() ? 0 : lineCharacters + qint64(lines.size()) - 1;
}

void ConsoleTail::dropFirstLine()
{
    lineCharacters -= lines.front().size();
    lines.pop_front();
    firstLineCut = 0;
    ++dropped;
}

QString ConsoleTail::text() const
{
    QStringList kept(lines.begin(), lines.end());
    if (firstLineCut > 0)
        kept.first().prepend(cutNote(firstLineCut));
    if (dropped > 0)
        kept.prepend(leftOutNote(dropped));
    return kept.join(QLatin1Char('\n'));
}

QString ConsoleTail::leftOutNote(qint64 lines)
{
    return QCoreApplication::translate("ConsoleTail", "[%1 earlier lines left out]").arg(lines);
}

QString ConsoleTail::cutNote(qint64 characters)
{
    return QCoreApplication::translate("ConsoleTail", "[… %1 characters left out]").arg(characters);
}
