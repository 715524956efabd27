#pragma once

#include "KnownBytes.h"

#include <QByteArray>

#include <optional>

// Keeps what the last write that cleared the reference area's flag sent
// there, so that the write finishing it after a cut knows whether the records
// the cut left are whole: a cut import leaves a record of new values followed
// by old ones, which must never be marked valid.
class CutReferenceRecovery
{
public:
    enum class Action {
        NotCut,      // the reference area was not left cut
        MarkValid,   // the module holds what the cut write sent: the flag is set again
        Rewrite,     // it does not: the cut write's bytes go out again, whole, then the flag
        LeaveInvalid // not known whole and not rewritten: the write leaves the memory unfinished
    };

    // A write that clears the area's flag starts: the image and its known
    // bytes as it sends them.
    void writeStarts(const QByteArray &image, const KnownBytes &known);
    bool holdsWrite() const { return sent.has_value(); }

    // For a write of `image` (the module's memory as read, with edits) that
    // finishes a cut one, whose reference count and flag are known. Rewrite
    // only for a write of the whole memory (wholeWrite): the bytes the cut
    // write sent to the area are then put back into the image and known.
    // The bytes are taken only from a write to the same module (serial
    // number and module id).
    Action prepare(QByteArray &image, KnownBytes &known, bool wholeWrite) const;

private:
    struct Sent {
        QByteArray image;
        KnownBytes known;
    };
    std::optional<Sent> sent;
};
