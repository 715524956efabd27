#pragma once

#include <QByteArray>
#include <QString>
#include <QTextDecoder>

#include <memory>

// Turns what a script writes, read in pieces of any size, into the text the
// console shows: UTF-8 decoded across reads, CR LF read as one line end, and
// every other control character but tab and line end shown escaped ("\x00"),
// so that nothing the script wrote is dropped or taken for something else.
class ScriptOutputDecoder
{
public:
    ScriptOutputDecoder();

    QString decode(const QByteArray &bytes);
    // What is still held at the script's end: a lone CR, a cut UTF-8 sequence.
    QString finish();

private:
    QString shown(const QString &text);

    std::unique_ptr<QTextDecoder> decoder;
    bool carriageReturnHeld = false; // the last read ended with CR
};
