/*
 * Implements the module-memory record functions over one process-wide ImageState reached through
 * state(): the operation table, the bound image and mask, scratch buffers and a two-entry source
 * cache. Every memory access goes through wrappers that fail when an operation is absent, and
 * writes made through writeByte and writeRange mark their bytes in the bound mask. Source records
 * of versions 1 to 3 are converted onto version-4 defaults and cached by index. Reference records
 * are found by spectrum id and written field by field with page read-modify-write. The image*
 * functions are the default operations, working over a bound QByteArray.
 */
#include "EepromImage.h"

#include "KnownBytes.h"

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

namespace
{

struct CacheEntry {
    uint8_t index = 0;
    EEPROM_SOURCE_STRUCT_V4 record{};
};

// Shared by every function here, so the buffers hold only what the latest call left in them.
struct ImageState {
    EepromAccessOps ops;
    QByteArray *image = nullptr; // not owned
    KnownBytes *known = nullptr; // not owned
    // Used by writeRange, eepromReadDescriptor and eepromReadSource alike; each call overwrites
    // it.
    uint8_t pageBuffer[EepromMap::pageSize] = {};
    uint8_t referenceBuffer[sizeof(EEPROM_REF_STRUCT_V1)] = {};
    // At most two entries, older first; cacheSource drops the older one when both are taken.
    CacheEntry cache[2];
    int cacheCount = 0;
};

ImageState &state()
{
    // Made on first use and zero-initialised, so the table starts with every operation absent.
    static ImageState s;
    return s;
}

// The table's operations, absent ones failing.
bool readByte(uint16_t address, uint8_t *out)
{
    // The && keeps an absent operation from being called; the result is then false.
    return state().ops.readByte && state().ops.readByte(address, out);
}

bool readBlock(uint16_t address, uint8_t *out, uint16_t length)
{
    return state().ops.readBlock && state().ops.readBlock(address, out, length);
}

// The bytes a record function sets become known.
void markWritten(int address, int length)
{
    if (state().known)
        state().known->mark(address, length);
}

bool writeByte(uint16_t address, uint8_t value)
{
    // The byte is marked only after the write succeeded.
    if (!state().ops.writeByte || !state().ops.writeByte(address, value))
        return false;
    markWritten(address, 1);
    return true;
}

bool readPage(uint16_t address, uint8_t *out)
{
    return state().ops.readPage && state().ops.readPage(address, out);
}

bool writePage(uint16_t address, const uint8_t *data)
{
    // Marks nothing itself; writeRange marks the bytes it supplied.
    return state().ops.writePage && state().ops.writePage(address, data);
}

int pageSize()
{
    // Callers treat 0 or less as a failure.
    return state().ops.pageSize ? state().ops.pageSize() : 0;
}

template <size_t N> void copyText(char (&field)[N], const char *text)
{
    // Zero-fills first and copies at most N - 1 characters, so the field always ends in zero;
    // "UV1" into a char[8] leaves three letters and five zeros.
    std::memset(field, 0, N);
    std::strncpy(field, text, N - 1);
}

void setConversionDefaults(EEPROM_SOURCE_STRUCT_V4 &r)
{
    // Fields no old version stores; they stay at these values after any conversion.
    r.preheatInactivityTimeMs = -1;
    r.isDACAvailable = 0;
    r.isDACForced = 0;
    r.minDACValuePercent = 0;
    r.maxDACValuePercent = 100;
    r.defaultDACValuePercent = 50;
    r.DACEquationCoeff0 = 1.03f;
    r.DACEquationCoeff1 = -0.758f;
}

void setPwmDefaults(EEPROM_SOURCE_STRUCT_V4 &r)
{
    // PWM fields that only version 3 stores; versions 1 and 2 take these.
    r.isPWMForced = 0;
    r.defaultPWMValuePercent = 10;
    r.minPWMPeriodUs = 50;
    r.maxPWMPeriodUs = 1000000;
    r.defaultPWMPeriodUs = 30;
}

// Fields every old version has, in the same order up to maxPWMValuePercent
// except for version 3's isPWMForced.
template <typename Old> void copyCommonFields(const Old &old, EEPROM_SOURCE_STRUCT_V4 &r)
{
    std::memcpy(r.name, old.name, sizeof r.name);
    r.nbLEDs = old.nbLEDs;
    r.triggerButtonBitfield = old.triggerButtonBitfield;
    r.channelId = old.channelId;
    r.isPWMAvailable = old.isPWMAvailable;
    r.minPWMValuePercent = old.minPWMValuePercent;
    r.maxPWMValuePercent = old.maxPWMValuePercent;
    r.cumulatedUsedTimeMs = old.cumulatedUsedTimeMs;
    r.minPreheatTimeMs = old.minPreheatTimeMs;
    r.maxPreheatTimeMs = old.maxPreheatTimeMs;
    std::memcpy(r.Commentary, old.Commentary, sizeof r.Commentary);
}

void convertBlockV1(const EEPROM_MULTI_EXPOSURE_STRUCT_V1 &old, EEPROM_MULTI_EXPOSURE_STRUCT &b)
{
    // Version-1 blocks store no repetition count, so each converted block repeats once.
    b.targetCamera = old.targetCamera;
    std::memcpy(b.zoneId, old.zoneId, sizeof b.zoneId);
    b.multiExpoNbZones = old.multiExpoNbZones;
    b.multiExpoNbRepetitions = 1;
    std::memcpy(b.lowerBoundaryNm, old.lowerBoundaryNm, sizeof b.lowerBoundaryNm);
    std::memcpy(b.expoTimeUs, old.expoTimeUs, sizeof b.expoTimeUs);
    std::memcpy(b.gainmdB, old.gainmdB, sizeof b.gainmdB);
    b.forceMultiExposure = old.forceMultiExposure;
}

// Converts an old record lying in `bytes` onto the default record `r`.
void convertToV4(int version, const uint8_t *bytes, EEPROM_SOURCE_STRUCT_V4 &r)
{
    // r already holds the index's defaults from eepromReadSource; these overwrite the conversion
    // fields first, so anything the old record lacks stays defaulted.
    setConversionDefaults(r);
    if (version == 1) {
        EEPROM_SOURCE_STRUCT_V1 old;
        // Copying into a local struct reads the raw bytes without relying on their alignment.
        std::memcpy(&old, bytes, sizeof old);
        setPwmDefaults(r);
        copyCommonFields(old, r);
        for (int b = 0; b < 8; ++b)
            convertBlockV1(old.multiExposureParametersArray[b], r.multiExposureParametersArray[b]);
    } else if (version == 2) {
        EEPROM_SOURCE_STRUCT_V2 old;
        std::memcpy(&old, bytes, sizeof old);
        setPwmDefaults(r);
        copyCommonFields(old, r);
        std::memcpy(r.multiExposureParametersArray, old.multiExposureParametersArray,
                    sizeof r.multiExposureParametersArray);
    } else {
        EEPROM_SOURCE_STRUCT_V3 old;
        std::memcpy(&old, bytes, sizeof old);
        copyCommonFields(old, r);
        r.isPWMForced = old.isPWMForced;
        r.defaultPWMValuePercent = old.defaultPWMValuePercent;
        r.minPWMPeriodUs = old.minPWMPeriodUs;
        r.maxPWMPeriodUs = old.maxPWMPeriodUs;
        r.defaultPWMPeriodUs = old.defaultPWMPeriodUs;
        std::memcpy(r.multiExposureParametersArray, old.multiExposureParametersArray,
                    sizeof r.multiExposureParametersArray);
    }
}

void cacheSource(uint8_t index, const EEPROM_SOURCE_STRUCT_V4 &record)
{
    ImageState &s = state();
    // With two entries, the older is dropped and the newer moves to slot 0; for example a cache
    // holding indices 0 and 1 holds 1 and 2 after index 2 is read.
    if (s.cacheCount == 2) {
        s.cache[0] = s.cache[1];
        s.cacheCount = 1;
    }
    s.cache[s.cacheCount].index = index;
    s.cache[s.cacheCount].record = record;
    ++s.cacheCount;
}

// The raw count byte at 0x8000, 0xFF and an unreadable byte as 0.
int storedReferenceCount()
{
    uint8_t count = 0;
    // Byte 0x8000.
    if (!readByte(EepromMap::referenceCountAddress, &count) || count == 0xFF)
        return 0;
    return count;
}

// Index of the last of the first `count` records whose id matches, -1 when none.
int findReference(uint8_t spectrumId, int count)
{
    int found = -1;
    // Every record up to the cap is read and the last match kept; for ids 5, 7, 5 and count 3,
    // spectrum id 5 gives 2. An unreadable id byte never matches.
    for (int k = 0; k < std::min(count, EepromMap::maxReferenceRecords); ++k) {
        uint8_t id = 0;
        if (readByte(EepromMap::referenceRecordAddress(k), &id) && id == spectrumId)
            found = k;
    }
    return found;
}

// Writes `length` bytes from the address on through whole-page writes; pages
// covered only in part are read first so their other bytes stay.
bool writeRange(uint16_t address, const uint8_t *data, int length)
{
    const int page = pageSize();
    // The page must fit the 128-byte buffer.
    if (page <= 0 || page > EepromMap::pageSize)
        return false;
    uint8_t *buffer = state().pageBuffer;
    int done = 0;
    while (done < length) {
        const int at = address + done;
        // For page 128 and at 0x8081: pageStart 0x8080, offset 1, piece min(127, length - done).
        const uint16_t pageStart = uint16_t(at - at % page);
        const int offset = at - pageStart;
        const int piece = std::min(page - offset, length - done);
        // A page written in full needs no read; a partial one keeps its other bytes from the read.
        if (piece < page && !readPage(pageStart, buffer))
            return false;
        std::memcpy(buffer + offset, data + done, size_t(piece));
        if (!writePage(pageStart, buffer))
            return false;
        // Only the bytes taken from data are marked, not the rest of the page.
        markWritten(at, piece);
        done += piece;
    }
    return true;
}

} // namespace

namespace EepromMap
{

int sourceRecordSize(int version)
{
    switch (version) {
    case 1:
        return int(sizeof(EEPROM_SOURCE_STRUCT_V1));
    case 2:
        return int(sizeof(EEPROM_SOURCE_STRUCT_V2));
    case 3:
        return int(sizeof(EEPROM_SOURCE_STRUCT_V3));
    case 4:
        return int(sizeof(EEPROM_SOURCE_STRUCT_V4));
    default:
        return 0;
    }
}

uint16_t sourceRecordAddress(int index, int size)
{
    // Wraps at 16 bits; maxSourceRecords keeps version-4 records below 0x8000.
    return uint16_t(firstSourceAddress + index * size);
}

uint16_t referenceRecordAddress(int index)
{
    return uint16_t(firstReferenceAddress + index * int(sizeof(EEPROM_REF_STRUCT_V1)));
}

bool descriptorLeftUnfinished(uint8_t descriptorFlag, uint8_t descriptorVersion)
{
    return descriptorFlag == 0 && descriptorVersion == 1;
}

bool referenceAreaLeftUnfinished(uint8_t descriptorFlag, uint8_t descriptorVersion, uint8_t referenceCount,
                                 uint8_t referenceFlag)
{
    // A count above three reads as three records: those are still there.
    return descriptorLeftUnfinished(descriptorFlag, descriptorVersion) && referenceFlag == 0 && referenceCount >= 1 &&
           referenceCount != 0xFF;
}

} // namespace EepromMap

namespace
{

uint8_t byteAt(const QByteArray &image, int address)
{
    // Read as unsigned, so 0xFF compares as 255.
    return uint8_t(image.at(address));
}

} // namespace

bool writeWasCut(const QByteArray &image)
{
    constexpr int version = int(offsetof(EEPROM_DEFINITION_STRUCT_V1, EEPROMVersion));
    return image.size() >= EepromMap::imageSize &&
           EepromMap::descriptorLeftUnfinished(byteAt(image, EepromMap::descriptorAddress), byteAt(image, version));
}

bool referenceAreaWasCut(const QByteArray &image)
{
    constexpr int version = int(offsetof(EEPROM_DEFINITION_STRUCT_V1, EEPROMVersion));
    // The size test runs first, so byteAt never reads past a short image.
    return image.size() >= EepromMap::imageSize &&
           EepromMap::referenceAreaLeftUnfinished(byteAt(image, EepromMap::descriptorAddress), byteAt(image, version),
                                                  byteAt(image, EepromMap::referenceCountAddress),
                                                  byteAt(image, EepromMap::referenceFlagAddress));
}

void eepromInit()
{
    // Operations first, then the cache, so no record decoded under other operations stays.
    eepromUseImageAccess();
    eepromClearSourceCache();
}

void eepromUseImageAccess()
{
    // reinit stays null, so eepromReadSource gives up on its first failed probe.
    EepromAccessOps ops;
    ops.readByte = imageReadByte;
    ops.readBlock = imageReadBlock;
    ops.writeByte = imageWriteByte;
    ops.readPage = imageReadPage;
    ops.writePage = imageWritePage;
    ops.pageSize = imagePageSize;
    ops.pageCount = imagePageCount;
    state().ops = ops;
}

EepromAccessOps eepromAccessOps()
{
    return state().ops;
}

void eepromSetAccessOps(const EepromAccessOps &ops)
{
    state().ops = ops;
}

void eepromBindImage(QByteArray *image)
{
    state().image = image;
}

void eepromBindKnownBytes(KnownBytes *known)
{
    state().known = known;
}

QByteArray *eepromBoundImage()
{
    return state().image;
}

void eepromClearSourceCache()
{
    // Only the count is reset; stale entries are overwritten by later caching.
    state().cacheCount = 0;
}

void eepromEvictSource(uint8_t index)
{
    ImageState &s = state();
    for (int i = 0; i < s.cacheCount; ++i) {
        // Only the first entry of that index goes; later ones shift forward keeping their order.
        if (s.cache[i].index == index) {
            for (int j = i + 1; j < s.cacheCount; ++j)
                s.cache[j - 1] = s.cache[j];
            --s.cacheCount;
            return;
        }
    }
}

QList<uint8_t> eepromCachedSourceIndices()
{
    QList<uint8_t> indices;
    for (int i = 0; i < state().cacheCount; ++i)
        indices << state().cache[i].index;
    return indices;
}

EEPROM_DEFINITION_STRUCT_V1 eepromDefaultDescriptor()
{
    EEPROM_DEFINITION_STRUCT_V1 d;
    // Zeroes padding too, so copies compare byte for byte.
    std::memset(&d, 0, sizeof d);
    // Not valid and of no module type: a memory of zeros or erased holds no
    // descriptor, and nothing of one is made up (the editor says so in the
    // user's language). Version 1, so that a descriptor edited from it reads back.
    d.EEPROMVersion = 1;
    return d;
}

EEPROM_SOURCE_STRUCT_V4 eepromDefaultSource(uint8_t index)
{
    // Any index other than 0 takes the second source's values.
    const bool first = index == 0;
    EEPROM_SOURCE_STRUCT_V4 r;
    std::memset(&r, 0, sizeof r);
    copyText(r.name, first ? "UV1" : "UV2");
    r.nbLEDs = first ? 2 : 4;
    r.triggerButtonBitfield = first ? 1 : 2;
    r.channelId = first ? 0 : 1;
    r.defaultPWMValuePercent = 10;
    r.minPWMPeriodUs = 50;
    r.maxPWMPeriodUs = 1000000;
    r.defaultPWMPeriodUs = 30;
    r.defaultDACValuePercent = 50;
    r.DACEquationCoeff0 = 1.03f;
    r.DACEquationCoeff1 = -0.758f;
    r.preheatInactivityTimeMs = -1;
    r.maxPreheatTimeMs = 100000000;
    copyText(r.Commentary, "Basic source");
    return r;
}

EEPROM_DEFINITION_STRUCT_V1 eepromReadDescriptor()
{
    EEPROM_DEFINITION_STRUCT_V1 d = eepromDefaultDescriptor();
    const uint8_t *page = state().pageBuffer;
    // The page goes into the shared buffer that page points at; the default is returned when it
    // cannot be read or its version byte (offset 2) is not 1.
    if (!readPage(EepromMap::descriptorAddress, state().pageBuffer) || page[2] != 1)
        return d;
    d.isValid = page[0];
    d.module_ID = page[1];
    d.EEPROMVersion = page[2];
    // Bytes from offset 4 on are copied raw; byte 3 keeps the default's zero.
    std::memcpy(reinterpret_cast<uint8_t *>(&d) + 4, page + 4, sizeof d - 4);
    return d;
}

uint8_t eepromReadNbSources()
{
    uint8_t count = 0;
    if (!readByte(EepromMap::sourceCountAddress, &count))
        return 0;
    if (count == 0xFF)
        return count;
    // For example a count byte of 20 reads as 17.
    return uint8_t(std::min<int>(count, EepromMap::maxSourceRecords));
}

bool eepromReadRecord(void *destination, uint16_t address, int length, uint8_t *pageBuffer)
{
    const int page = pageSize();
    if (page <= 0)
        return false;
    bool complete = true;
    auto *out = static_cast<uint8_t *>(destination);
    // Whole pages are read and min(page, remaining) bytes copied: length 300 with page 128 copies
    // 128, 128 and 44. A failed page does not stop the loop; it only makes the result false.
    for (int done = 0; done < length; done += page) {
        complete = readPage(uint16_t(address + done), pageBuffer) && complete;
        std::memcpy(out + done, pageBuffer, size_t(std::min(page, length - done)));
    }
    return complete;
}

EEPROM_SOURCE_STRUCT_V4 eepromReadSource(uint8_t index)
{
    ImageState &s = state();
    // A cached index is returned without touching the memory.
    for (int i = 0; i < s.cacheCount; ++i) {
        if (s.cache[i].index == index)
            return s.cache[i].record;
    }
    EEPROM_SOURCE_STRUCT_V4 result = eepromDefaultSource(index);

    uint8_t byte = 0;
    // Byte 0 only probes access; on failure reinit runs once and the probe is retried.
    if (!readByte(0, &byte)) {
        if (!s.ops.reinit)
            return result;
        s.ops.reinit();
        if (!readByte(0, &byte))
            return result;
    }
    uint8_t version = 0;
    if (!readByte(EepromMap::sourceVersionAddress, &version))
        return result;
    const int size = EepromMap::sourceRecordSize(version);
    // An unknown version gives size 0 and the index's default.
    if (size == 0)
        return result;
    uint8_t count = 0;
    // 0xFF marks a memory without source table; records past the 17th would
    // run into the reference area.
    if (!readByte(EepromMap::sourceCountAddress, &count) || count == 0xFF ||
        index >= std::min<int>(count, EepromMap::maxSourceRecords))
        return result;

    const uint16_t address = EepromMap::sourceRecordAddress(index, size);
    // Version 4 is read straight into a record; older versions go through a heap buffer of their
    // own size and then convertToV4.
    if (version == 4) {
        EEPROM_SOURCE_STRUCT_V4 record;
        if (!eepromReadRecord(&record, address, size, s.pageBuffer))
            return result;
        result = record;
    } else {
        const auto bytes = std::make_unique<uint8_t[]>(size_t(size));
        if (!eepromReadRecord(bytes.get(), address, size, s.pageBuffer))
            return result;
        convertToV4(version, bytes.get(), result);
    }
    // Only records actually read are cached; a default returned earlier is not.
    cacheSource(index, result);
    return result;
}

uint8_t eepromReadSourceVersion()
{
    uint8_t version = 0;
    return readByte(EepromMap::sourceVersionAddress, &version) ? version : 0;
}

bool eepromSourceTableReadable()
{
    const uint8_t count = eepromReadNbSources();
    // Count 0 needs no version, and 0xFF means no table rather than an unreadable one.
    return count == 0 || count == 0xFF || EepromMap::sourceRecordSize(eepromReadSourceVersion()) > 0;
}

std::optional<QList<EEPROM_SOURCE_STRUCT_V4>> eepromReadSourceTable()
{
    const uint8_t count = eepromReadNbSources();
    // Count 0 yields an empty list, not nothing.
    if (count == 0xFF || !eepromSourceTableReadable())
        return std::nullopt;
    QList<EEPROM_SOURCE_STRUCT_V4> sources;
    for (int i = 0; i < count; ++i)
        sources << eepromReadSource(uint8_t(i));
    return sources;
}

uint8_t eepromReadNbReferences()
{
    return uint8_t(std::min(storedReferenceCount(), EepromMap::maxReferenceRecords));
}

bool eepromReadReference(uint8_t spectrumId, EEPROM_REF_STRUCT_V1 *out)
{
    // The search is bounded by the count capped at three.
    const int found = findReference(spectrumId, eepromReadNbReferences());
    if (found < 0 || !out)
        return false;
    ImageState &s = state();
    if (!readBlock(EepromMap::referenceRecordAddress(found), s.referenceBuffer, uint16_t(sizeof s.referenceBuffer)))
        return false;
    uint8_t flag = 0;
    // The record is copied out only when the area flag is exactly 1.
    if (!readByte(EepromMap::referenceFlagAddress, &flag) || flag != 1)
        return false;
    std::memcpy(out, s.referenceBuffer, sizeof *out);
    return true;
}

bool eepromWriteReference(const EEPROM_REF_STRUCT_V1 *record, QString *whyNot)
{
    if (!record)
        return false;
    uint8_t count = 0;
    uint8_t flag = 0;
    // Both bytes must be readable, or nothing is written.
    if (!readByte(EepromMap::referenceCountAddress, &count) || !readByte(EepromMap::referenceFlagAddress, &flag))
        return false;
    uint8_t descriptorFlag = 0;
    uint8_t descriptorVersion = 0;
    const bool unfinished =
        readByte(EepromMap::descriptorAddress, &descriptorFlag) &&
        readByte(uint16_t(offsetof(EEPROM_DEFINITION_STRUCT_V1, EEPROMVersion)), &descriptorVersion) &&
        EepromMap::referenceAreaLeftUnfinished(descriptorFlag, descriptorVersion, count, flag);
    // Only the flag is set; the count and the records stay as the cut write left them.
    if (unfinished) {
        // The records a cut write left behind are the module's: this write finishes the area.
        if (!writeByte(EepromMap::referenceFlagAddress, 1))
            return false;
    } else if (count == 0xFF || flag == 0) {
        // An erased or invalid area is reset: flag 1, then count 0, and count is set to 0 locally
        // so no old record is matched.
        if (!writeByte(EepromMap::referenceFlagAddress, 1) || !writeByte(EepromMap::referenceCountAddress, 0))
            return false;
        count = 0;
    }
    // An existing id is overwritten in place and the count stays.
    int slot = findReference(record->spectrumId, count);
    if (slot < 0) {
        if (count >= EepromMap::maxReferenceRecords) {
            if (whyNot)
                *whyNot = QCoreApplication::translate(
                    "EepromImage", "The module memory already holds three reference materials: there is no room for "
                                   "another one.");
            return false;
        }
        // Appended at slot count; the count is raised before the record's bytes are written.
        slot = count;
        if (!writeByte(EepromMap::referenceCountAddress, uint8_t(count + 1)))
            return false;
    }
    // The record's fields alone: its reserved bytes and the value slots past
    // its point count keep what the memory holds.
    const uint16_t address = EepromMap::referenceRecordAddress(slot);
    const auto *bytes = reinterpret_cast<const uint8_t *>(record);
    constexpr int header = int(offsetof(EEPROM_REF_STRUCT_V1, nbPoints));
    constexpr int values = int(offsetof(EEPROM_REF_STRUCT_V1, values));
    // The values offset plus four bytes per point, with at most 2048 points; nbPoints 100 gives
    // values + 400.
    const int used = values + int(sizeof(float)) * int(std::min<uint32_t>(record->nbPoints, 2048));
    // Two writes: the bytes before reserved, then from nbPoints through the last used value slot.
    // The second runs only when the first succeeds.
    return writeRange(address, bytes, int(offsetof(EEPROM_REF_STRUCT_V1, reserved))) &&
           writeRange(uint16_t(address + header), bytes + header, used - header);
}

bool imageReadByte(uint16_t address, uint8_t *out)
{
    const QByteArray *image = state().image;
    if (!image)
        return false;
    // A read past the end stores 0 and fails.
    if (address < image->size()) {
        *out = uint8_t(image->at(address));
        return true;
    }
    *out = 0;
    return false;
}

bool imageReadBlock(uint16_t address, uint8_t *out, uint16_t length)
{
    const QByteArray *image = state().image;
    if (!image)
        return false;
    if (int(address) + int(length) >= image->size()) {
        if (length > 0)
            out[0] = 0;
        return false;
    }
    if (length > 0)
        std::memcpy(out, image->constData() + address, length);
    return true;
}

bool imageReadPage(uint16_t address, uint8_t *out)
{
    // Always 128 bytes, whatever the table's pageSize returns.
    return imageReadBlock(address, out, EepromMap::pageSize);
}

bool imageWriteByte(uint16_t address, uint8_t value)
{
    QByteArray *image = state().image;
    // Marks nothing; the writeByte wrapper marks the byte after this succeeds.
    if (!image || address >= image->size())
        return false;
    (*image)[address] = char(value);
    return true;
}

bool imageWritePage(uint16_t address, const uint8_t *data)
{
    QByteArray *image = state().image;
    if (!image || int(address) + EepromMap::pageSize > image->size())
        return false;
    // The whole 128-byte page is copied; writeRange has already merged partial pages.
    std::memcpy(image->data() + address, data, EepromMap::pageSize);
    return true;
}

uint16_t imagePageSize()
{
    return EepromMap::pageSize;
}

uint16_t imagePageCount()
{
    return EepromMap::pageCount;
}
