#include "MemoryEdits.h"

#include "EepromImage.h"
#include "MemoryDocument.h"

#include <QJsonDocument>

#include <algorithm>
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

bool sameBytes(const QByteArray &a, const QByteArray &b, int from, int length)
{
    return std::memcmp(a.constData() + from, b.constData() + from, size_t(length)) == 0;
}

void copyBytes(QByteArray &to, const QByteArray &from, int start, int length)
{
    std::memcpy(to.data() + start, from.constData() + start, size_t(length));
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

bool applyDocument(QByteArray &image, const QJsonObject &document)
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
    const int tableEnd = EepromMap::sourceRecordAddress(hasTable ? count : 0, recordSize);

    QByteArray edited = image;
    const auto changeWhereEdited = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            if (before.at(i) != after.at(i))
                edited[i] = after.at(i);
        }
    };
    changeWhereEdited(EepromMap::descriptorAddress, descriptorSize);
    if (hasTable)
        changeWhereEdited(EepromMap::sourceCountAddress, EepromMap::sourceVersionAddress + 1);
    if (hasTable && uint8_t(edited.at(EepromMap::sourceVersionAddress)) == 4)
        changeWhereEdited(EepromMap::firstSourceAddress, tableEnd);

    // The descriptor reads as stored only with its flag and version set.
    if (!sameBytes(meaning(edited), after, EepromMap::descriptorAddress, descriptorSize))
        copyBytes(edited, after, EepromMap::descriptorAddress, descriptorSize);
    const int tableStart = EepromMap::firstSourceAddress;
    const QByteArray read = hasTable ? meaning(edited) : after;
    if (!sameBytes(read, after, tableStart, tableEnd - tableStart)) {
        if (uint8_t(edited.at(EepromMap::sourceVersionAddress)) != 4) {
            // Records of an older version are rewritten whole, in version 4.
            edited[EepromMap::sourceVersionAddress] = char(4);
            copyBytes(edited, after, tableStart, tableEnd - tableStart);
        } else {
            for (int j = 0; j < count; ++j) {
                const int address = EepromMap::sourceRecordAddress(j, recordSize);
                if (!sameBytes(read, after, address, recordSize))
                    copyBytes(edited, after, address, recordSize);
            }
        }
    }
    image = std::move(edited);
    return true;
}

} // namespace MemoryEdits
