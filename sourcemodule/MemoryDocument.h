#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The module memory as a JSON document: the descriptor under
// "definitionStructure" and, unless the source count byte is 0xFF, the source
// records (version 4) under "Sources". Reference material is not part of it.

// The document of an image. Records are decoded afresh (the source cache is
// emptied first); an image other than the bound one is read through a
// temporary binding, and the previous binding is restored.
QJsonObject memoryToJson(const QByteArray &image);
// memoryToJson as indented JSON, keys sorted, UTF-8.
QString memoryToJsonText(const QByteArray &image);
// A new 64 KiB image holding the decoded document; text that is not a JSON
// object decodes as an empty document. Texts longer than their fields are cut
// at a character boundary, zone counts are held to 0..16 and at most 17
// source records are written.
QByteArray jsonToMemory(const QString &text);
// Replaces bytes 0x0000 to 0x7FFF of the image by those of the decoded one;
// the reference area from 0x8000 on keeps its values. False, and nothing
// changed, when either image is shorter than 0x8000 bytes.
bool applyDecodedImage(QByteArray &image, const QByteArray &decoded);

// What a document read from outside (a memory file) says about itself.
struct DocumentCheck {
    // Why it does not describe a memory: a source table whose count is no
    // whole number from 0 to 17, or that lacks a source it counts; no
    // descriptor. Empty when it does.
    QStringList refusals;
    // The values decoding cuts to fit their fields: texts longer than their
    // field, numbers a byte field cannot hold, zone counts past 16.
    QStringList cuts;
};
DocumentCheck checkDocument(const QJsonObject &document);
