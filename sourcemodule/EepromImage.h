#pragma once

#include "EepromRecords.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class QByteArray;
class KnownBytes;

// Access to a light-source module's memory image: free functions over
// process-wide state (the operation table, the bound image, a page buffer and
// a two-entry cache of decoded source records). Every failure yields a default
// record, a zero count or false; nothing is reported to the user. GUI thread
// only, not re-entrant: one editor, one bound image.
//
// Memory map: descriptor at 0x0000, source count at 0x0100 (0xFF: no source
// table), source version at 0x0101, source records from 0x0102, reference
// count at 0x8000 (0xFF: none), reference area flag at 0x8001 (records valid
// only when 1), reference records from 0x8002. Addresses are 16-bit.

namespace EepromMap
{
constexpr uint16_t descriptorAddress = 0x0000;
constexpr uint16_t sourceCountAddress = 0x0100;
constexpr uint16_t sourceVersionAddress = 0x0101;
constexpr uint16_t firstSourceAddress = 0x0102;
constexpr uint16_t referenceCountAddress = 0x8000;
constexpr uint16_t referenceFlagAddress = 0x8001;
constexpr uint16_t firstReferenceAddress = 0x8002;
constexpr int imageSize = 0x10000;
constexpr int pageSize = 128;
constexpr int pageCount = 512;
// Version-4 records that lie wholly below the reference area.
constexpr int maxSourceRecords = (referenceCountAddress - firstSourceAddress) / int(sizeof(EEPROM_SOURCE_STRUCT_V4));
// Reference records that lie wholly inside the 64 KiB; a fourth would wrap
// past 0xFFFF into the descriptor.
constexpr int maxReferenceRecords = (imageSize - firstReferenceAddress) / int(sizeof(EEPROM_REF_STRUCT_V1));
static_assert(maxSourceRecords == 17, "memory map");
static_assert(maxReferenceRecords == 3, "memory map");

// Size of a source record of version 1 to 4; 0 for any other version.
int sourceRecordSize(int version);
// Start of source record i of a version whose records are `size` bytes (16-bit).
uint16_t sourceRecordAddress(int index, int size);
// Start of reference record k (16-bit).
uint16_t referenceRecordAddress(int index);

// A write marks the memory unfinished by clearing the descriptor's flag (and
// the reference area's, when it writes there) first and setting them last.
// A descriptor of version 1 whose flag is clear is thus one whose write was
// cut. (An erased or blank memory has no version 1 descriptor.)
bool descriptorLeftUnfinished(uint8_t descriptorFlag, uint8_t descriptorVersion);
// After such a cut, a reference area whose flag is clear while its count says
// it holds records (any count but 0 and 0xFF, one above three reading as
// three) was cleared by the write, not emptied: its records stay.
bool referenceAreaLeftUnfinished(uint8_t descriptorFlag, uint8_t descriptorVersion, uint8_t referenceCount,
                                 uint8_t referenceFlag);
} // namespace EepromMap

// The same rules over an image (false for one shorter than 64 KiB).
bool writeWasCut(const QByteArray &image);
bool referenceAreaWasCut(const QByteArray &image);

// The table through which every record function reaches the memory.
struct EepromAccessOps {
    bool (*readByte)(uint16_t address, uint8_t *out) = nullptr;
    bool (*readBlock)(uint16_t address, uint8_t *out, uint16_t length) = nullptr;
    bool (*writeByte)(uint16_t address, uint8_t value) = nullptr;
    bool (*readPage)(uint16_t address, uint8_t *out) = nullptr;
    bool (*writePage)(uint16_t address, const uint8_t *data) = nullptr;
    uint16_t (*pageSize)() = nullptr;
    uint16_t (*pageCount)() = nullptr;
    void (*reinit)() = nullptr;
};

// Installs the image operations and empties the source cache.
void eepromInit();
// Fills the operation table with the seven image operations; reinit stays absent.
void eepromUseImageAccess();
// The current operation table (empty until eepromInit).
EepromAccessOps eepromAccessOps();
// Replaces the operation table (tests, other memories).
void eepromSetAccessOps(const EepromAccessOps &ops);
// Binds the image the image operations use (not owned; null unbinds). The
// binding refers to the object, so assigning new content keeps it bound.
void eepromBindImage(QByteArray *image);
QByteArray *eepromBoundImage();
// The mask in which the record functions mark the bytes they set (not
// owned; null for none).
void eepromBindKnownBytes(KnownBytes *known);

void eepromClearSourceCache();
// Removes the cache entry of that index; a later entry moves forward.
void eepromEvictSource(uint8_t index);
// Source indices in the cache, older first.
QList<uint8_t> eepromCachedSourceIndices();

// Used when the memory holds no descriptor: not valid (0), module 0,
// version 1, empty name and comment.
EEPROM_DEFINITION_STRUCT_V1 eepromDefaultDescriptor();
// The record a source index takes when the memory holds none: "UV1" for
// index 0, "UV2" for any other.
EEPROM_SOURCE_STRUCT_V4 eepromDefaultSource(uint8_t index);

// The descriptor at address 0; the default unless its version is 1. A
// descriptor whose flag is clear is read as it stands, flag 0: a cut write
// left it so, and what it holds is still the module's.
EEPROM_DEFINITION_STRUCT_V1 eepromReadDescriptor();
// The source count byte: 0xFF (no source table) passed through, 0 when it
// cannot be read, otherwise at most maxSourceRecords.
uint8_t eepromReadNbSources();
// Source record `index`, converted to version 4; the default of that index
// when the memory holds none. Decoded records are cached.
EEPROM_SOURCE_STRUCT_V4 eepromReadSource(uint8_t index);
// Whether the source records can be read: false when the count byte says
// there are some (1 to 254) but the version byte is none of 1 to 4, so no
// record can be told apart. The table is then unreadable, not empty.
bool eepromSourceTableReadable();
// The version byte at 0x0101 as it stands (0 when it cannot be read).
uint8_t eepromReadSourceVersion();
// Records 0 to count - 1 in index order; none when the count byte is 0xFF or
// the table is unreadable: no default stands in for a record.
std::optional<QList<EEPROM_SOURCE_STRUCT_V4>> eepromReadSourceTable();
// Copies length bytes from the address on, page by page, through pageBuffer
// (pageSize bytes). False when a page could not be read.
bool eepromReadRecord(void *destination, uint16_t address, int length, uint8_t *pageBuffer);

// The reference count byte: 0xFF and an unreadable byte read as 0; at most
// maxReferenceRecords.
uint8_t eepromReadNbReferences();
// The last record with that spectrum id, when the area flag is 1.
bool eepromReadReference(uint8_t spectrumId, EEPROM_REF_STRUCT_V1 *out);
// Overwrites the last record with the same spectrum id, or appends the record
// and raises the count; initialises an erased area first, but an area a cut
// write left unfinished keeps its records and is made valid again. A new id is refused
// when three records exist (whyNot then holds a message for the user). Only
// the record's fields change: its reserved bytes and the value slots past its
// point count keep what the memory holds.
bool eepromWriteReference(const EEPROM_REF_STRUCT_V1 *record, QString *whyNot = nullptr);

// Image operations over the bound image.
bool imageReadByte(uint16_t address, uint8_t *out);
// Fails, storing 0 in out[0], when address + length reaches the image size.
bool imageReadBlock(uint16_t address, uint8_t *out, uint16_t length);
bool imageReadPage(uint16_t address, uint8_t *out);
bool imageWriteByte(uint16_t address, uint8_t value);
// Fails unless the whole page lies inside the image.
bool imageWritePage(uint16_t address, const uint8_t *data);
uint16_t imagePageSize();
uint16_t imagePageCount();
