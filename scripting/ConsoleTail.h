#pragma once

#include <QString>

#include <deque>

// The end of what a script printed: the last lines are kept, older ones are
// left out and counted, so a script that prints without end cannot fill the
// memory. Text comes in pieces as it is read (a line may be cut between two);
// lines end at '\n'.
class ConsoleTail
{
public:
    static constexpr int defaultLines = 10000;

    explicit ConsoleTail(int maxLines = defaultLines);

    void append(const QString &text);
    void clear();

    // The note on what was left out (when anything was) as a line of its
    // own, then the kept text as it came.
    QString text() const;
    qint64 leftOut() const { return dropped; }

    // "[N earlier lines left out]", translated.
    static QString leftOutNote(qint64 lines);

private:
    int completeLines() const;

    int maxLines;
    std::deque<QString> lines; // the last one is still open (no '\n' yet)
    qint64 dropped = 0;
};
