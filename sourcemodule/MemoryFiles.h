#pragma once

#include "EepromRecords.h"
#include "KnownBytes.h"
#include "ModuleMemoryTransfer.h"

#include <QByteArray>
#include <QIODevice>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <optional>

// Module memory files, the reference material the editor imports and the
// blocks its partial writes send.
//
// A memory file is either the raw 64 KiB image or the JSON text of its
// document; the name alone decides: a name whose last three characters are
// "txt" (case-sensitive) is a text document, any other a raw image.
namespace MemoryFiles
{

bool isTextDocumentName(const QString &fileName);

// Writes the image in the form its name asks for: the document's text as
// UTF-8 with the platform's line ends, or the image's 65536 bytes. False when
// the file could not be opened or written whole; the file is then left as it was.
bool saveMemoryFile(const QString &fileName, const QByteArray &image);

// Whether a memory file of that name would hold only bytes the program knows:
// a raw image holds every byte; a text document holds the fields its
// document decodes, which must not depend on any byte not known.
bool holdsOnlyKnownBytes(const QString &fileName, const QByteArray &image, const KnownBytes &known);

// What loading a memory file gave: the 64 KiB image, or why there is none.
struct LoadedMemory {
    std::optional<QByteArray> image;
    QString whyNot; // the reason a file was refused, naming it
    QString note;   // for a raw image not of 65536 bytes: its size and what was cut or padded
    // For a raw image, how many of its bytes, from address 0 on, the file
    // holds: the padding after them stands for nothing known.
    int heldBytes = 0;
    // For a text document, the document itself: it carries no reference
    // material, so it is meant to be applied over the image in use.
    std::optional<QJsonObject> document;
};

// The image a memory file holds. A text document decodes to a new image whose
// reference area is zero (and gives its document too). A raw image longer than 64 KiB keeps its first
// 65536 bytes (no more is read); a shorter one is padded with 0xFF, as erased
// memory reads. Refused: a file that cannot be read, a text that is not a
// JSON object.
LoadedMemory loadMemoryFile(const QString &fileName);
// The same from an open device; shownName names the file in the texts.
LoadedMemory readMemory(QIODevice &device, bool textDocument, const QString &shownName);

// One column of a spectrum file.
struct SpectrumColumn {
    QString name;
    QVector<double> x;
    QVector<double> y;
};
// What reading a spectrum file gave: its columns, or nothing when the file
// was refused; notes says what was skipped or why the file was refused
// (empty when there is nothing to say).
struct SpectrumFileContent {
    std::optional<QList<SpectrumColumn>> columns;
    QString notes;
};
// Reads a spectrum file (header expected). Supplied by the spectrum importer.
using SpectrumFileReader = std::function<SpectrumFileContent(const QString &path)>;

// The column named exactly "Reference", or the first one; null for none.
const SpectrumColumn *referenceColumn(const QList<SpectrumColumn> &columns);

// A reference record: reserved bytes and values past nbPoints zero, each
// value narrowed to single precision. Nothing for more than 2048 points.
std::optional<EEPROM_REF_STRUCT_V1> referenceRecord(uint8_t spectrumId, uint8_t recordFlag, uint32_t nbPoints,
                                                    float startNm, float stepNm, const QVector<double> &values);

// A column resampled onto the device grid of n points from s to e, step
// (e - s) / n: value i belongs to s + i * step, the last one step below e.
struct ResampledReference {
    uint32_t nbPoints = 0;
    float startNm = 0.0f;
    float stepNm = 0.0f;
    QVector<double> values;
};
// whyNot tells the user what is wrong when there is no grid yet, it holds
// more than 2048 points, or the column does not give every grid point a
// value of its own: it stops short of either end of the grid, or its
// wavelengths do not rise (or fall) steadily; or a point holds a value the
// record's float cannot (beyond its range, not a number) or one below 0.
std::optional<ResampledReference> resampledReference(const SpectrumColumn &column, uint32_t startNm, uint32_t stopNm,
                                                     uint32_t pointCount, QString *whyNot);

// Sizes an image to 64 KiB: a longer one is cut, a shorter one padded with
// 0xFF, as erased memory reads.
void sizeToImage(QByteArray &image);

// "Spectrum ID %d" and one "wavelength, value" line per point, two decimals.
// At most 2048 lines: the record holds no more values.
QString referenceListing(const EEPROM_REF_STRUCT_V1 &record);

// The bytes [address, end) of reference record `spectrumId` as the memory
// functions find it (the last record with that id among those the area
// counts), up to its last value. Nothing when the area holds no such record.
struct ByteSpan {
    uint32_t address = 0;
    uint32_t end = 0;
};
std::optional<ByteSpan> referenceRecordSpan(const QByteArray &image, uint8_t spectrumId);
// Whether the bytes a reference write reads before it writes are known: the
// descriptor's flag and version (they tell a cut write), the area's count and
// flag, and the identifier of every record the count holds.
bool referenceAreaKnown(const QByteArray &image, const KnownBytes &known);
// Whether record `spectrumId` can be used as the module holds it: the area's
// count and flag are known and so is the record, to its last value. (The
// identifiers of later records not read are taken for the image's.)
bool referenceRecordKnown(const QByteArray &image, const KnownBytes &known, uint8_t spectrumId);

// The 128-byte blocks a reference write sends: the reference area 0x8000 to
// 0x9FFF and, when the values of the last record with that id reach beyond
// it (a record in a later slot, or 2044 points or more), the blocks up to its
// last value. Nothing when the image holds no such record.
std::optional<BlockPlan> referenceWriteBlocks(const QByteArray &image, uint8_t spectrumId);

// The blocks a source write sends: 0x0100 to 0x40FF (records 0 to 7) and, for
// a table of version-4 records that reaches beyond, the blocks up to the end
// of its last record, so that no record reaches the module cut.
BlockPlan sourceWriteBlocks(const QByteArray &image);

} // namespace MemoryFiles
