#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class KnownBytes;

// Edits of the memory document as the editor makes them: every edit takes the
// document of the image, changes it and stores back only what it changed, so
// the bytes of the image as read (erased memory, reserved bytes, unused
// slots, the reference area) stay as they were.
namespace MemoryEdits
{

// "Sources" / "nbSources"; 0 when the document has no source table.
int sourceCount(const QJsonObject &document);
// "Sources" / "Source_" followed by the index; empty when absent.
QJsonObject sourceObject(const QJsonObject &document, int index);
bool hasSource(const QJsonObject &document, int index);
// The document with that source object put back under "Sources".
QJsonObject withSource(QJsonObject document, int index, const QJsonObject &source);
// The document with its source count set (the table is created when absent).
QJsonObject withSourceCount(QJsonObject document, int count);

// For a source that exists (index below the count): the keys of `partial`
// that the source object already has take their new values; the others are
// ignored. Any other index leaves the document as it is.
QJsonObject withSourceKeysReplaced(QJsonObject document, int index, const QJsonObject &partial);

// Stores the document over the image's first 32 KiB: only the bytes whose
// encoding differs between the image's own document and this one change,
// and then those where the image still reads otherwise (the terminator of a
// lengthened text, a zone past the old count). A record that still does not
// read as the document says (a memory without a descriptor, records of an
// older version) is written whole; a document without a source table leaves
// the image's alone. The bytes set are marked in `written` when given.
// False, with the image unchanged, when the image is too short.
bool applyDocument(QByteArray &image, const QJsonObject &document, KnownBytes *written = nullptr);

} // namespace MemoryEdits
