/*
 * Turns output chunks into display text in two stages: a stateful UTF-8 decoder keeps a sequence
 * cut between reads, and shown() drops each CR before LF, escapes other control characters and
 * holds a trailing CR until the next chunk. finish flushes both held states and starts afresh for
 * the next run.
 */
#include "ScriptOutputDecoder.h"

#include <QTextCodec>

namespace {

QString escaped(QChar c)
{
    // At least two hex digits, zero-padded: 0x1b becomes "\x1b".
    return QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
}

bool isShownAsIs(QChar c)
{
    // Characters below 0x20 and DEL (0x7f) are escaped, except line end and tab.
    return c == QLatin1Char('\n') || c == QLatin1Char('\t') || !(c.unicode() < 0x20 || c.unicode() == 0x7f);
}

} // namespace

ScriptOutputDecoder::ScriptOutputDecoder() : decoder(QTextCodec::codecForName("UTF-8")->makeDecoder()) {}

QString ScriptOutputDecoder::decode(const QByteArray &bytes)
{
    return shown(decoder->toUnicode(bytes));
}

QString ScriptOutputDecoder::finish()
{
    QString rest;
    if (carriageReturnHeld)
        rest += escaped(QLatin1Char('\r'));
    carriageReturnHeld = false;
    // A cut multibyte sequence is shown as one replacement character.
    if (decoder->needsMoreData())
        rest += QChar(QChar::ReplacementCharacter);
    decoder.reset(QTextCodec::codecForName("UTF-8")->makeDecoder());
    return rest;
}

QString ScriptOutputDecoder::shown(const QString &text)
{
    QString result;
    result.reserve(text.size() + 1);
    // An empty chunk keeps the CR held. Example: "a\r" then "\nb" shows "a", then "\nb"; "a\r"
    // then "b" shows "a", then "\x0db".
    if (carriageReturnHeld && !text.isEmpty()) {
        carriageReturnHeld = false;
        if (text.front() != QLatin1Char('\n'))
            result += escaped(QLatin1Char('\r'));
    }
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            if (i + 1 == text.size())
                carriageReturnHeld = true; // a line end cut between two reads?
            else if (text.at(i + 1) != QLatin1Char('\n'))
                result += escaped(c);
        } else if (isShownAsIs(c)) {
            result += c;
        } else {
            result += escaped(c);
        }
    }
    return result;
}
