#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Edits of the memory document as the editor makes them: every edit takes the
// document of the image, changes it and decodes it back over the image's
// first 32 KiB (the reference area keeps its bytes).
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

// Serialises the document as indented JSON, decodes it and applies it to the
// image. False, with the image unchanged, when the image is too short.
bool applyDocument(QByteArray &image, const QJsonObject &document);

} // namespace MemoryEdits
