/*
 * Reads and writes module memory files, which are either a raw image of EepromMap::imageSize bytes
 * or the JSON text of the image's document; the file name alone picks the form. It also turns an
 * imported spectrum column into a reference record on the device's wavelength grid. It finds where
 * reference and source records lie in an image, which tells callers which bytes must be known and
 * which 128-byte blocks a partial write must send. None of the functions keep state between calls:
 * each works on the image passed in and, where given, the KnownBytes map that marks which of its
 * bytes were read or set.
 */
#include "MemoryFiles.h"

#include "EepromImage.h"
#include "FileReplacement.h"
#include "ReadableFile.h"
#include "MemoryDocument.h"
#include "NumericHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace MemoryFiles
{

namespace
{

// The size of a record's values array: referenceRecord refuses more points than this, and the span
// and listing code clamp a stored nbPoints to it, so a damaged count in the image never reaches
// past a record's values.
constexpr uint32_t maxReferencePoints = 2048;
// The text of a whole memory is far smaller; a larger file is not one.
constexpr qint64 maxDocumentBytes = 16 * 1024 * 1024;

// Every refusal names the file first, so a caller can show the whyNot text on its own.
QString refusal(const QString &shownName, const QString &why)
{
    return QCoreApplication::translate("MemoryFiles", "Cannot load %1: %2").arg(shownName, why);
}

} // namespace

bool isTextDocumentName(const QString &fileName)
{
    // Only the ending is tested, and case counts: "a.TXT" is taken as a raw image, while
    // "backuptxt", which has no dot, is taken as a text document.
    return fileName.endsWith(QLatin1String("txt"), Qt::CaseSensitive);
}

bool saveMemoryFile(const QString &fileName, const QByteArray &image)
{
    const bool text = isTextDocumentName(fileName);
    // A text document is the whole image's JSON text as UTF-8; a raw image is cut to its first
    // imageSize bytes. The flag passed on tells the writer which of the two forms it is given.
    const QByteArray bytes = text ? memoryToJsonText(image).toUtf8() : image.left(EepromMap::imageSize);
    return FileReplacement::write(fileName, bytes, text) == FileReplacement::Result::Written;
}

bool holdsOnlyKnownBytes(const QString &fileName, const QByteArray &image, const KnownBytes &known)
{
    // When every byte is known, either form of the file holds only known bytes.
    if (known.allKnown(0, int(image.size())))
        return true;
    // A raw image would carry the unknown bytes themselves, so it cannot pass.
    if (!isTextDocumentName(fileName))
        return false;
    // A field read from an unknown byte reads otherwise under one of the two
    // fillers.
    const QJsonObject document = memoryToJson(image);
    // Each unknown byte is set to 0x00 and then to 0xFF, and the image is decoded again. If either
    // decoding differs from the real one, some decoded field depends on an unknown byte. For
    // example, an unknown byte inside a name ends the text under 0x00 but adds a character under
    // 0xFF.
    for (const char filler : {'\x00', '\xFF'}) {
        QByteArray filled = image;
        for (int i = 0; i < filled.size(); ++i) {
            if (!known.isKnown(i))
                filled[i] = filler;
        }
        if (memoryToJson(filled) != document)
            return false;
    }
    return true;
}

LoadedMemory loadMemoryFile(const QString &fileName)
{
    const bool text = isTextDocumentName(fileName);
    QFile file(fileName);
    const QIODevice::OpenMode mode = text ? QIODevice::ReadOnly | QIODevice::Text : QIODevice::ReadOnly;
    // Text documents are opened in text mode. A refusal converts to true and carries the reason,
    // which is shown under the file's bare name without its folder.
    if (const ReadableFile::Refusal refused = ReadableFile::open(file, mode)) {
        LoadedMemory nothing;
        nothing.whyNot = refusal(QFileInfo(fileName).fileName(), refused.why);
        return nothing;
    }
    return readMemory(file, text, QFileInfo(fileName).fileName());
}

LoadedMemory readMemory(QIODevice &device, bool textDocument, const QString &shownName)
{
    const auto refused = [&shownName](const QString &why) {
        LoadedMemory loaded;
        loaded.whyNot = refusal(shownName, why);
        return loaded;
    };
    if (textDocument) {
        // The size is checked before anything is read, so an oversized file is never loaded into
        // memory.
        if (device.size() > maxDocumentBytes)
            return refused(QCoreApplication::translate("MemoryFiles", "a memory document holds at most %1 MiB.")
                               .arg(maxDocumentBytes >> 20));
        const QByteArray bytes = device.readAll();
        // An empty result from a device that reports a non-zero size is taken as a read error, and
        // the device's own error text is shown.
        if (bytes.isEmpty() && device.size() > 0)
            return refused(device.errorString());
        // An unreadable document must not wipe the image it would replace.
        const QJsonDocument parsed = QJsonDocument::fromJson(bytes);
        if (!parsed.isObject())
            return refused(QCoreApplication::translate("MemoryFiles", "it is not a memory document (JSON object)."));
        // The document is checked before it is decoded. Refusals are joined into one sentence,
        // while cuts only produce a note and the load goes ahead.
        const DocumentCheck check = checkDocument(parsed.object());
        if (!check.refusals.isEmpty())
            return refused(check.refusals.join(QLatin1Char(' ')));
        // The image is rebuilt from the text. The parsed object is kept as well so that the caller
        // can apply it over the image it already has. heldBytes stays 0 because it only has a
        // meaning for raw images.
        LoadedMemory loaded{jsonToMemory(QString::fromUtf8(bytes)), QString(), QString(), 0, parsed.object()};
        if (!check.cuts.isEmpty())
            loaded.note =
                QCoreApplication::translate("MemoryFiles", "%1: %2").arg(shownName, check.cuts.join(QLatin1Char('\n')));
        return loaded;
    }
    // Only what the image keeps is read, however long the file.
    QByteArray bytes = device.read(EepromMap::imageSize);
    if (bytes.isEmpty() && device.size() > 0)
        return refused(device.errorString());
    LoadedMemory loaded;
    // A sequential device may report a size of 0, so the number of bytes actually read also
    // counts. For example, a 70000-byte file against the 65536-byte image gets a note that 4464
    // bytes were cut.
    const qint64 held = std::max<qint64>(device.size(), bytes.size());
    if (held > EepromMap::imageSize)
        loaded.note = QCoreApplication::translate(
                          "MemoryFiles", "%1 holds %2 bytes: only its first %3 were loaded, %4 bytes were cut.")
                          .arg(shownName)
                          .arg(held)
                          .arg(EepromMap::imageSize)
                          .arg(held - EepromMap::imageSize);
    else if (bytes.size() < EepromMap::imageSize)
        loaded.note = QCoreApplication::translate(
                          "MemoryFiles", "%1 holds %2 bytes: padded with %3 bytes of 0xFF (erased memory) to %4.")
                          .arg(shownName)
                          .arg(bytes.size())
                          .arg(EepromMap::imageSize - bytes.size())
                          .arg(EepromMap::imageSize);
    // This is taken before padding, so the caller marks as known only the bytes that came from the
    // file.
    loaded.heldBytes = int(bytes.size());
    sizeToImage(bytes);
    loaded.image = bytes;
    return loaded;
}

const SpectrumColumn *referenceColumn(const QList<SpectrumColumn> &columns)
{
    for (const SpectrumColumn &column : columns) {
        // The name must match exactly and case counts. Without such a column the first one is
        // used. The returned pointer points into the caller's list and is valid only while that
        // list lives.
        if (column.name == QLatin1String("Reference"))
            return &column;
    }
    return columns.isEmpty() ? nullptr : &columns.first();
}

std::optional<EEPROM_REF_STRUCT_V1> referenceRecord(uint8_t spectrumId, uint8_t recordFlag, uint32_t nbPoints,
                                                    float startNm, float stepNm, const QVector<double> &values)
{
    if (nbPoints > maxReferencePoints)
        return std::nullopt;
    EEPROM_REF_STRUCT_V1 record;
    // Zeroing the whole record first clears its reserved bytes and padding, and also every value
    // past the ones copied below.
    std::memset(&record, 0, sizeof record);
    record.spectrumId = spectrumId;
    record.recordFlag = recordFlag;
    record.nbPoints = nbPoints;
    record.startNm = startNm;
    record.stepNm = stepNm;
    // The points copied are the fewer of nbPoints and the values given. For example, nbPoints 100
    // with 80 values leaves values 80 to 99 at zero.
    const int kept = std::min<int>(int(nbPoints), int(values.size()));
    for (int i = 0; i < kept; ++i)
        record.values[i] = float(values.at(i));
    return record;
}

std::optional<ResampledReference> resampledReference(const SpectrumColumn &column, uint32_t startNm, uint32_t stopNm,
                                                     uint32_t pointCount, QString *whyNot)
{
    // A zero point count or an empty or reversed range means no device grid is known yet.
    if (pointCount == 0 || stopNm <= startNm) {
        if (whyNot)
            *whyNot = QCoreApplication::translate("MemoryFiles",
                                                  "No wavelength range is known yet: connect a spectrometer first.");
        return std::nullopt;
    }
    if (pointCount > maxReferencePoints) {
        if (whyNot)
            *whyNot = QCoreApplication::translate("MemoryFiles",
                                                  "A reference holds at most %1 points; the device range has %2.")
                          .arg(maxReferencePoints)
                          .arg(pointCount);
        return std::nullopt;
    }
    ResampledReference reference;
    reference.nbPoints = pointCount;
    reference.startNm = float(startNm);
    // The step divides the range by the point count, not by the count minus one. For example, 400
    // to 800 nm over 200 points gives a step of 2 nm, and the last point sits at 798 nm, one step
    // below the stop.
    reference.stepNm = (float(stopNm) - float(startNm)) / float(pointCount);
    // Resampling gives 0 beyond the column and a mix of its values where it
    // runs in no order: neither is the reference material.
    const QVector<double> x = column.x.mid(0, std::min(column.x.size(), column.y.size()));
    const int unordered = firstUnorderedIndex(x);
    if (unordered >= 0) {
        if (whyNot)
            *whyNot = QCoreApplication::translate(
                          "MemoryFiles", "Point %1 of the reference gives %2 nm after %3 nm: its wavelengths "
                                         "must rise (or fall) from one point to the next. Nothing was written.")
                          .arg(unordered + 1)
                          .arg(x.at(unordered))
                          .arg(x.at(unordered - 1));
        return std::nullopt;
    }
    // The record holds floats, and reference material below 0 means nothing:
    // no such value is narrowed to an infinity or stored.
    const double largest = double(std::numeric_limits<float>::max());
    QVector<int> unstorable;
    for (int i = 0; i < x.size(); ++i) {
        const double y = column.y.at(i);
        // These tests are written as negated ranges so that NaN, which fails every comparison, is
        // refused along with values below 0 and values too large for a float.
        if (!(y >= 0.0 && y <= largest) || !(std::abs(x.at(i)) <= largest))
            unstorable << i;
    }
    if (!unstorable.isEmpty()) {
        if (whyNot)
            *whyNot = QCoreApplication::translate("MemoryFiles",
                                                  "Point %1 of the reference (%2 nm) holds %3: a reference value must "
                                                  "be at least 0 and at most %4 (%n point(s) in all). Nothing was "
                                                  "written.",
                                                  nullptr, int(unstorable.size()))
                          .arg(unstorable.first() + 1)
                          .arg(x.at(unstorable.first()))
                          .arg(column.y.at(unstorable.first()))
                          .arg(largest);
        return std::nullopt;
    }
    // The last grid point is computed in float, the same way the grid itself is. With the example
    // above it is 798 nm, not 800 nm.
    const double lastNm = double(reference.startNm + float(pointCount - 1) * reference.stepNm);
    // The ends of the column are its lowest and highest wavelengths because the order check above
    // passed, whether the wavelengths rise or fall.
    const double lowest = x.isEmpty() ? 0.0 : std::min(x.first(), x.last());
    const double highest = x.isEmpty() ? 0.0 : std::max(x.first(), x.last());
    // The column must reach from the grid's start to its last point. A point outside the column
    // would be resampled to 0.
    if (x.isEmpty() || lowest > double(startNm) || highest < lastNm) {
        if (whyNot)
            *whyNot = QCoreApplication::translate("MemoryFiles",
                                                  "The reference covers %1 to %2 nm, but the device range needs %3 to "
                                                  "%4 nm. Nothing was written.")
                          .arg(lowest)
                          .arg(highest)
                          .arg(startNm)
                          .arg(lastNm);
        return std::nullopt;
    }
    QVector<double> gridX;
    // Only the resampled values are kept. The grid's own wavelengths go into a vector that is then
    // dropped, since start and step already describe them.
    resampleToGrid(column.x, column.y, &gridX, &reference.values, float(startNm), float(stopNm), int(pointCount));
    return reference;
}

void sizeToImage(QByteArray &image)
{
    const int held = int(image.size());
    // The tail is filled explicitly because QByteArray::resize does not initialise the bytes it
    // adds.
    image.resize(EepromMap::imageSize);
    if (held < EepromMap::imageSize)
        std::memset(image.data() + held, 0xFF, size_t(EepromMap::imageSize - held));
}

QString referenceListing(const EEPROM_REF_STRUCT_V1 &record)
{
    QString text = QString::asprintf("Spectrum ID %d\n", int(record.spectrumId));
    const uint32_t shown = std::min(record.nbPoints, maxReferencePoints);
    for (uint32_t i = 0; i < shown; ++i) {
        // Each wavelength is rebuilt as start plus i steps. The loop is clamped to the size of the
        // values array, whatever count the record claims.
        const float wavelength = record.startNm + float(i) * record.stepNm;
        text += QString::asprintf("%.2f, %.2f\n", double(wavelength), double(record.values[i]));
    }
    return text;
}

namespace
{

// The records the area's count holds: 0xFF for none, at most three.
int referenceCount(const QByteArray &image)
{
    // A count byte of 0xFF, as in erased memory, means no records. Any other value is capped at
    // maxReferenceRecords.
    const uint8_t stored = uint8_t(image.at(EepromMap::referenceCountAddress));
    return stored == 0xFF ? 0 : std::min<int>(stored, EepromMap::maxReferenceRecords);
}

} // namespace

std::optional<ByteSpan> referenceRecordSpan(const QByteArray &image, uint8_t spectrumId)
{
    // Every address used below lies inside a full-size image, so a shorter image cannot have a
    // span.
    if (image.size() < EepromMap::imageSize)
        return std::nullopt;
    // The last record with that id is the one the memory functions read.
    std::optional<ByteSpan> span;
    // The loop does not stop at the first match: each later match replaces the earlier one, so the
    // result is the last record with that id.
    for (int k = 0; k < referenceCount(image); ++k) {
        const uint32_t address = EepromMap::referenceRecordAddress(k);
        // The id is compared against the first byte of each record slot.
        if (uint8_t(image.at(int(address))) != spectrumId)
            continue;
        uint32_t points = 0;
        // The count is copied byte by byte into host order, because a record's address in the
        // image need not be aligned.
        std::memcpy(&points, image.constData() + address + offsetof(EEPROM_REF_STRUCT_V1, nbPoints), sizeof points);
        // The span ends after the last stored value. For example, a 100-point record ends 400
        // bytes past the start of its values.
        span = ByteSpan{address, address + uint32_t(offsetof(EEPROM_REF_STRUCT_V1, values)) +
                                     uint32_t(sizeof(float)) * std::min(points, maxReferencePoints)};
    }
    return span;
}

bool referenceAreaKnown(const QByteArray &image, const KnownBytes &known)
{
    // These are three descriptor bytes and two bytes for the area's count and flag, all read
    // before a reference write.
    if (image.size() < EepromMap::imageSize || !known.allKnown(EepromMap::descriptorAddress, 3) ||
        !known.allKnown(EepromMap::referenceCountAddress, 2))
        return false;
    // Only the first byte of each counted slot, its id, has to be known, because that byte is what
    // the record search compares.
    for (int k = 0; k < referenceCount(image); ++k) {
        if (!known.isKnown(EepromMap::referenceRecordAddress(k)))
            return false;
    }
    return true;
}

bool referenceRecordKnown(const QByteArray &image, const KnownBytes &known, uint8_t spectrumId)
{
    const std::optional<ByteSpan> span = referenceRecordSpan(image, spectrumId);
    // Without a span, meaning no such record in a full image, the record counts as not known.
    return span && known.allKnown(EepromMap::referenceCountAddress, 2) &&
           known.allKnown(int(span->address), int(span->end - span->address));
}

std::optional<BlockPlan> referenceWriteBlocks(const QByteArray &image, uint8_t spectrumId)
{
    constexpr uint32_t block = ModuleMemoryTransfer::blockSize;
    const BlockPlan area = BlockPlans::referenceArea;
    const std::optional<ByteSpan> span = referenceRecordSpan(image, spectrumId);
    if (!span)
        return std::nullopt;
    // Rounding up keeps a partial last block. For example, with 128-byte blocks and an area of
    // 0x8000 to 0x9FFF (blocks 256 to 319), a record ending at 0xA010 needs block 320, so the plan
    // becomes 65 blocks from 256. A record inside the area keeps the area's own 64 blocks.
    const uint32_t lastBlock = std::max(area.firstBlock + area.blockCount, (span->end + block - 1) / block);
    return BlockPlan{area.firstBlock, lastBlock - area.firstBlock};
}

BlockPlan sourceWriteBlocks(const QByteArray &image)
{
    constexpr uint32_t block = ModuleMemoryTransfer::blockSize;
    const BlockPlan area = BlockPlans::sources;
    // An image too short to hold the count gets the usual source plan.
    if (image.size() < EepromMap::imageSize)
        return area;
    const uint8_t stored = uint8_t(image.at(EepromMap::sourceCountAddress));
    // The count follows the same rule as the reference count: 0xFF means none, and other values
    // are capped at maxSourceRecords.
    const int count = stored == 0xFF ? 0 : std::min<int>(stored, EepromMap::maxSourceRecords);
    const uint32_t end = EepromMap::firstSourceAddress + uint32_t(count) * uint32_t(sizeof(EEPROM_SOURCE_STRUCT_V4));
    // The end of the last record is rounded up to whole blocks. The plan only ever grows past the
    // usual area and never shrinks below it.
    const uint32_t lastBlock = std::max(area.firstBlock + area.blockCount, (end + block - 1) / block);
    return BlockPlan{area.firstBlock, lastBlock - area.firstBlock};
}

} // namespace MemoryFiles
