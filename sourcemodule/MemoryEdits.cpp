#include "MemoryEdits.h"

#include "EepromImage.h"
#include "KnownBytes.h"
#include "MemoryDocument.h"

#include <QJsonDocument>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace MemoryEdits
{

namespace
{

const QLatin1String sourcesKey("Sources");
const QLatin1String countKey("nbSources");

QString sourceKey(int index)
{
    return QStringLiteral("Source_%1").arg(index);
}

QByteArray encoded(const QJsonObject &document)
{
    return jsonToMemory(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)));
}

// The image as its document encodes it: what it means, in canonical bytes.
QByteArray meaning(const QByteArray &image)
{
    return encoded(memoryToJson(image));
}

constexpr int moduleNameSize = int(sizeof(EEPROM_DEFINITION_STRUCT_V1::moduleName));
constexpr int moduleCommentSize = int(sizeof(EEPROM_DEFINITION_STRUCT_V1::moduleComment));
constexpr int nameSize = int(sizeof(EEPROM_SOURCE_STRUCT_V4::name));
constexpr int commentarySize = int(sizeof(EEPROM_SOURCE_STRUCT_V4::Commentary));

bool sameBytes(const QByteArray &a, const QByteArray &b, int from, int length)
{
    return std::memcmp(a.constData() + from, b.constData() + from, size_t(length)) == 0;
}

} // namespace

int sourceCount(const QJsonObject &document)
{
    return document.value(sourcesKey).toObject().value(countKey).toInt();
}

QJsonObject sourceObject(const QJsonObject &document, int index)
{
    return document.value(sourcesKey).toObject().value(sourceKey(index)).toObject();
}

bool hasSource(const QJsonObject &document, int index)
{
    return document.value(sourcesKey).toObject().contains(sourceKey(index));
}

QJsonObject withSource(QJsonObject document, int index, const QJsonObject &source)
{
    QJsonObject table = document.value(sourcesKey).toObject();
    table.insert(sourceKey(index), source);
    document.insert(sourcesKey, table);
    return document;
}

QJsonObject withSourceCount(QJsonObject document, int count)
{
    QJsonObject table = document.value(sourcesKey).toObject();
    table.insert(countKey, count);
    document.insert(sourcesKey, table);
    return document;
}

QJsonObject withSourceKeysReplaced(QJsonObject document, int index, const QJsonObject &partial)
{
    if (index < 0 || index >= sourceCount(document))
        return document;
    QJsonObject source = sourceObject(document, index);
    for (auto it = partial.constBegin(); it != partial.constEnd(); ++it) {
        if (source.contains(it.key()))
            source.insert(it.key(), it.value());
    }
    return withSource(document, index, source);
}

bool applyDocument(QByteArray &image, const QJsonObject &document, KnownBytes *written)
{
    if (image.size() < EepromMap::referenceCountAddress)
        return false;
    const QByteArray before = meaning(image);
    const QByteArray after = encoded(document);

    // What the document describes: its descriptor and, when it has a source
    // table, the count and version bytes and its records. Bytes beyond (the
    // descriptor's tail, records past the count) are not part of the edit.
    constexpr int descriptorSize = int(sizeof(EEPROM_DEFINITION_STRUCT_V1));
    constexpr int recordSize = int(sizeof(EEPROM_SOURCE_STRUCT_V4));
    const bool hasTable = document.contains(QLatin1String(sourcesKey));
    const int count = std::min<int>(uint8_t(after.at(EepromMap::sourceCountAddress)), EepromMap::maxSourceRecords);
    const int tableStart = EepromMap::firstSourceAddress;
    const int tableEnd = EepromMap::sourceRecordAddress(hasTable ? count : 0, recordSize);

    QByteArray edited = image;
    const auto set = [&](int i) {
        edited[i] = after.at(i);
        if (written)
            written->mark(i, 1);
    };
    const auto copy = [&](int from, int length) {
        for (int i = from; i < from + length; ++i)
            set(i);
    };
    // The bytes whose meaning the edit changes.
    const auto changeWhere = [&](const QByteArray &was, int from, int to) {
        for (int i = from; i < to; ++i) {
            if (was.at(i) != after.at(i))
                set(i);
        }
    };
    changeWhere(before, EepromMap::descriptorAddress, descriptorSize);
    if (hasTable)
        changeWhere(before, EepromMap::sourceCountAddress, EepromMap::sourceVersionAddress + 1);
    if (hasTable && uint8_t(edited.at(EepromMap::sourceVersionAddress)) == 4)
        changeWhere(before, tableStart, tableEnd);

    // A longer text would run on into the bytes after its old end: it gets
    // its terminator, and the bytes after that keep what they held.
    const auto terminate = [&](int field, int size) {
        if (sameBytes(before, after, field, size))
            return;
        const int length = int(strnlen(after.constData() + field, size_t(size)));
        if (length < size && edited.at(field + length) != 0)
            set(field + length);
    };
    terminate(int(offsetof(EEPROM_DEFINITION_STRUCT_V1, moduleName)), moduleNameSize);
    terminate(int(offsetof(EEPROM_DEFINITION_STRUCT_V1, moduleComment)), moduleCommentSize);
    for (int j = 0; hasTable && j < count; ++j) {
        const int address = EepromMap::sourceRecordAddress(j, recordSize);
        terminate(address + int(offsetof(EEPROM_SOURCE_STRUCT_V4, name)), nameSize);
        terminate(address + int(offsetof(EEPROM_SOURCE_STRUCT_V4, Commentary)), commentarySize);
    }

    // A field can still read otherwise than the document says: a zone past
    // the old count shows what it held. The bytes where the image's meaning
    // still differs are set too; the reserved bytes, which mean nothing,
    // keep what they held.
    const auto settle = [&](int from, int to) {
        for (int pass = 0; pass < 4; ++pass) {
            const QByteArray read = meaning(edited);
            if (sameBytes(read, after, from, to - from))
                return true;
            changeWhere(read, from, to);
        }
        return sameBytes(meaning(edited), after, from, to - from);
    };
    // A memory without a descriptor (flag or version unset) reads none until
    // the whole of it is written.
    if (!settle(EepromMap::descriptorAddress, descriptorSize))
        copy(EepromMap::descriptorAddress, descriptorSize);
    if (hasTable && !settle(tableStart, tableEnd)) {
        if (uint8_t(edited.at(EepromMap::sourceVersionAddress)) != 4) {
            // Records of an older version are rewritten whole, in version 4.
            copy(EepromMap::sourceVersionAddress, 1);
            copy(tableStart, tableEnd - tableStart);
        } else {
            const QByteArray read = meaning(edited);
            for (int j = 0; j < count; ++j) {
                const int address = EepromMap::sourceRecordAddress(j, recordSize);
                if (!sameBytes(read, after, address, recordSize))
                    copy(address, recordSize);
            }
        }
    }
    image = std::move(edited);
    return true;
}

} // namespace MemoryEdits
