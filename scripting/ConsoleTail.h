#pragma once

#include <QString>

#include <deque>

// The end of what a script printed: the last lines and the last characters are
// kept, older ones are left out and counted, so a script that prints without
// end, with or without line ends, cannot fill the memory. Text comes in pieces
// as it is read (a line may be cut between two); lines end at '\n'.
class ConsoleTail
{
public:
    static constexpr int defaultLines = 10000;
    static constexpr int defaultCharacters = 1000000;

    explicit ConsoleTail(int maxLines = defaultLines, int maxCharacters = defaultCharacters);

    void append(const QString &text);
    void clear();

    // The note on the lines left out (when any) as a line of its own, then
    // the kept text as it came, its first line after a note on the
    // characters cut from its start (when any). Notes aside, at most
    // maxCharacters characters.
    QString text() const;
    qint64 leftOut() const { return dropped; }

    // "[N earlier lines left out]", translated.
    static QString leftOutNote(qint64 lines);
    // "[… N characters left out]", translated.
    static QString cutNote(qint64 characters);

private:
    int completeLines() const;
    qint64 keptCharacters() const;
    void dropFirstLine();

    int maxLines;
    int maxCharacters;
    std::deque<QString> lines; // the last one is still open (no '\n' yet)
    qint64 lineCharacters = 0; // in all kept lines, line ends aside
    qint64 dropped = 0;
    qint64 firstLineCut = 0; // characters cut from the start of the first kept line
};
