// The memory image as a JSON document: what encoding writes, how decoding
// reads numbers, texts and counts, and round trips of every record version.

#include "EepromImage.h"
#include "KnownBytes.h"
#include "MemoryDocument.h"
#include "MemoryEdits.h"
#include "ModuleImages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QtTest>

#include <cstring>

using namespace ModuleImages;

namespace
{

// Copies sizeof Record bytes from the address without a bounds check; callers pass addresses
// inside the image.
template <typename Record> Record recordAt(const QByteArray &image, int address)
{
    Record r;
    std::memcpy(&r, image.constData() + address, sizeof r);
    return r;
}

// Records are read in the version-4 layout, the one decoding writes.
EEPROM_SOURCE_STRUCT_V4 v4At(const QByteArray &image, int index)
{
    return recordAt<EEPROM_SOURCE_STRUCT_V4>(image,
                                             EepromMap::sourceRecordAddress(index, sizeof(EEPROM_SOURCE_STRUCT_V4)));
}

// QJsonDocument::toJson gives the indented form, which jsonToMemory takes as text.
QString text(const QJsonObject &document)
{
    return QString::fromUtf8(QJsonDocument(document).toJson());
}

// A document of one source whose block 0 carries the given object.
QString documentWithBlock(const QJsonObject &block)
{
    // The document has no definitionStructure and one source holding only the block array, so
    // every other field takes what decoding gives a missing key.
    QJsonObject source;
    source.insert(QStringLiteral("multiExposureParametersArray"), QJsonArray{block});
    QJsonObject sources;
    sources.insert(QStringLiteral("nbSources"), 1);
    sources.insert(QStringLiteral("Source_0"), source);
    QJsonObject document;
    document.insert(QStringLiteral("Sources"), sources);
    return text(document);
}

// A missing part yields an empty object rather than failing, so an absent source comes back as {}.
QJsonObject sourceObject(const QJsonObject &document, int index)
{
    return document.value(QStringLiteral("Sources"))
        .toObject()
        .value(QStringLiteral("Source_%1").arg(index))
        .toObject();
}

} // namespace

class TstMemoryDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test: drops any binding a test left and restores the C locale that roundTrip
    // changes.
    void cleanup();

    void erasedMemoryHasNoSources();
    void encodesTheRecordFields();
    void zonesUpToTheCount_data();
    void zonesUpToTheCount();
    void textForm();
    void decodedBlockValues_data();
    void decodedBlockValues();
    void sourceCount_data();
    void sourceCount();
    void missingSourceLeavesItsAreaZero();
    void missingOrInvalidParts_data();
    void missingOrInvalidParts();
    void textsCutToTheirFields_data();
    void textsCutToTheirFields();
    void nonAsciiTextCutAtACharacter();
    void encodingReadsTextsWithoutNul();
    void roundTrip_data();
    void roundTrip();
    void applyKeepsTheUpperHalf();
    void editChangesTheEditedBytesOnly_data();
    void editChangesTheEditedBytesOnly();
    void editRewritesWhatCannotReadAsEdited_data();
    void editRewritesWhatCannotReadAsEdited();
    void encodingLeavesTheBindingAlone();
};

void TstMemoryDocument::cleanup()
{
    eepromBindImage(nullptr);
    QLocale::setDefault(QLocale::c());
}

void TstMemoryDocument::erasedMemoryHasNoSources()
{
    // An erased memory's count byte is 0xFF, so the document has no Sources part at all.
    const QJsonObject document = memoryToJson(erased());
    QCOMPARE(document.keys(), QStringList{"definitionStructure"});
    const QJsonObject d = document.value(QStringLiteral("definitionStructure")).toObject();
    QCOMPARE(d.value(QStringLiteral("moduleName")).toString(), QString());
    QCOMPARE(d.value(QStringLiteral("isValid")).toInt(), 0);
    QCOMPARE(d.value(QStringLiteral("module_ID")).toInt(), 0);

    // Decoding it gives a count of 0 and version 4, not 0xFF.
    const QByteArray image = jsonToMemory(text(document));
    QCOMPARE(int(image[EepromMap::sourceCountAddress]), 0);
    QCOMPARE(int(image[EepromMap::sourceVersionAddress]), 4);
}

void TstMemoryDocument::encodesTheRecordFields()
{
    const QJsonObject document = memoryToJson(withSources(4, 2));
    const QJsonObject d = document.value(QStringLiteral("definitionStructure")).toObject();
    QCOMPARE(d.value(QStringLiteral("moduleSerialNumber")).toInt(), 4711);
    QCOMPARE(d.value(QStringLiteral("moduleComment")).toString(), QStringLiteral("four channels"));
    QCOMPARE(document.value(QStringLiteral("Sources")).toObject().value(QStringLiteral("nbSources")).toInt(), 2);

    const QJsonObject s = sourceObject(document, 1);
    QCOMPARE(s.value(QStringLiteral("name")).toString(), QStringLiteral("LED405"));
    // Availability flags are written as booleans but isPWMForced as the number 1; QJsonValue
    // comparison tells the two apart.
    QCOMPARE(s.value(QStringLiteral("isPWMAvailable")), QJsonValue(true));
    QCOMPARE(s.value(QStringLiteral("isDACAvailable")), QJsonValue(true));
    QCOMPARE(s.value(QStringLiteral("isPWMForced")), QJsonValue(1));
    QCOMPARE(s.value(QStringLiteral("DACEquationCoeff1")).toDouble(), -2.25);
    QCOMPARE(s.value(QStringLiteral("preheatInactivityTimeMs")).toInt(), 30000);
    const QJsonArray blocks = s.value(QStringLiteral("multiExposureParametersArray")).toArray();
    // Each record's 8 blocks are all encoded.
    QCOMPARE(blocks.size(), 8);
    QVERIFY2(!blocks.at(1).toObject().contains(QStringLiteral("targetCamera")), "the camera follows from the place");
}

void TstMemoryDocument::zonesUpToTheCount_data()
{
    QTest::addColumn<int>("zones");
    QTest::addColumn<int>("zoneObjects");
    // Negative counts give no zone objects and counts past 16 are held to 16, the size of zoneId.
    QTest::newRow("3 zones") << 3 << 3;
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("negative") << -4 << 0;
    QTest::newRow("40 held to 16") << 40 << 16;
}

void TstMemoryDocument::zonesUpToTheCount()
{
    QFETCH(int, zones);
    QFETCH(int, zoneObjects);
    QByteArray image = withSources(4, 1);
    EEPROM_SOURCE_STRUCT_V4 s = v4At(image, 0);
    EEPROM_MULTI_EXPOSURE_STRUCT &b = s.multiExposureParametersArray[0];
    b.multiExpoNbZones = zones;
    // Zone ids run from 20 and boundaries from 400 in steps of 10; there is one boundary fewer
    // than zone ids.
    for (int z = 0; z < 16; ++z)
        b.zoneId[z] = uint8_t(20 + z);
    for (int z = 0; z < 15; ++z)
        b.lowerBoundaryNm[z] = 400 + 10 * z;
    put(image, EepromMap::firstSourceAddress, s);

    const QJsonObject block = sourceObject(memoryToJson(image), 0)
                                  .value(QStringLiteral("multiExposureParametersArray"))
                                  .toArray()
                                  .at(0)
                                  .toObject();
    int found = 0;
    int settings = 0;
    // Zone objects follow the count, but all 16 setting objects are written whatever it is.
    for (const QString &key : block.keys()) {
        found += key.startsWith(QLatin1String("multiExpoZone_")) ? 1 : 0;
        settings += key.startsWith(QLatin1String("multiExpoZoneSetting_")) ? 1 : 0;
    }
    QCOMPARE(found, zoneObjects);
    QCOMPARE(settings, 16);
    if (zoneObjects == 0)
        return;
    const QJsonObject first = block.value(QStringLiteral("multiExpoZone_0")).toObject();
    // Zone z takes lowerBoundaryNm[z - 1], so zone 0 has boundary 0 and, with 3 zones, zone 2
    // reads 410.
    QCOMPARE(first.value(QStringLiteral("lowerBoundaryNm")).toInt(), 0);
    QCOMPARE(first.value(QStringLiteral("zoneId")).toInt(), 20);
    const QString lastKey = QStringLiteral("multiExpoZone_%1").arg(zoneObjects - 1);
    QCOMPARE(block.value(lastKey).toObject().value(QStringLiteral("lowerBoundaryNm")).toInt(),
             400 + 10 * (zoneObjects - 2));

    // Decoding stores the zones that were written and zero behind them.
    const EEPROM_MULTI_EXPOSURE_STRUCT decoded =
        v4At(jsonToMemory(memoryToJsonText(image)), 0).multiExposureParametersArray[0];
    // With 3 zones, ids 20, 21 and 22 and boundaries 400 and 410 come back and everything behind
    // them is zero; a count of 40 comes back as 16.
    QCOMPARE(decoded.multiExpoNbZones, zoneObjects);
    for (int z = 0; z < 16; ++z)
        QCOMPARE(int(decoded.zoneId[z]), z < zoneObjects ? 20 + z : 0);
    for (int z = 0; z < 15; ++z)
        QCOMPARE(decoded.lowerBoundaryNm[z], z + 1 < zoneObjects ? 400 + 10 * z : 0);
}

void TstMemoryDocument::textForm()
{
    const QString form = memoryToJsonText(withSources(4, 1));
    // Four spaces per level, upper-case keys before lower-case ones.
    QVERIFY(
        form.startsWith(QStringLiteral("{\n    \"Sources\": {\n        \"Source_0\": {\n            \"Commentary\"")));
    QVERIFY(form.indexOf(QStringLiteral("\"Sources\"")) < form.indexOf(QStringLiteral("\"definitionStructure\"")));
    // The single-precision default coefficient widened to double.
    const QString defaults = memoryToJsonText(withSources(2, 1));
    // withSources(2, 1) holds a version-2 record, so the coefficient is the converted default, a
    // float written as its exact double value.
    QVERIFY2(defaults.contains(QStringLiteral("\"DACEquationCoeff0\": 1.0299999713897705,")), qPrintable(defaults));
}

void TstMemoryDocument::decodedBlockValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("stored");
    // Integers are cut to the field's width (300 & 0xFF = 44), a flag stores 1 for any nonzero
    // value, an exposure that is not a whole 32-bit number or is text stores 0 while a negative
    // one is kept, and the zone count is held to 0..16.
    QTest::newRow("zoneId 300 keeps its low byte") << "zoneId" << QJsonValue(300) << 44;
    QTest::newRow("forceMultiExposure 7") << "forceMultiExposure" << QJsonValue(7) << 1;
    QTest::newRow("expoTimeUs 100.5") << "expoTimeUs" << QJsonValue(100.5) << 0;
    QTest::newRow("expoTimeUs past 32 bits") << "expoTimeUs" << QJsonValue(4294967296.0) << 0;
    QTest::newRow("expoTimeUs as text") << "expoTimeUs" << QJsonValue(QStringLiteral("250")) << 0;
    QTest::newRow("expoTimeUs negative") << "expoTimeUs" << QJsonValue(-250) << -250;
    QTest::newRow("multiExpoNbZones 99") << "multiExpoNbZones" << QJsonValue(99) << 16;
    QTest::newRow("multiExpoNbZones -1") << "multiExpoNbZones" << QJsonValue(-1) << 0;
}

void TstMemoryDocument::decodedBlockValues()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(int, stored);
    QJsonObject block;
    // Every block carries the count, the flag, zone 0 and setting 0, with only the tested key
    // taking the row's value.
    block.insert(QStringLiteral("multiExpoNbZones"), key == QLatin1String("multiExpoNbZones") ? value : QJsonValue(1));
    block.insert(QStringLiteral("forceMultiExposure"),
                 key == QLatin1String("forceMultiExposure") ? value : QJsonValue(0));
    block.insert(QStringLiteral("multiExpoZone_0"),
                 QJsonObject{{"zoneId", key == QLatin1String("zoneId") ? value : QJsonValue(0)}});
    block.insert(QStringLiteral("multiExpoZoneSetting_0"),
                 QJsonObject{{"expoTimeUs", key == QLatin1String("expoTimeUs") ? value : QJsonValue(0)}});

    const EEPROM_MULTI_EXPOSURE_STRUCT b =
        v4At(jsonToMemory(documentWithBlock(block)), 0).multiExposureParametersArray[0];
    const int actual = key == QLatin1String("zoneId")               ? b.zoneId[0]
                       : key == QLatin1String("forceMultiExposure") ? b.forceMultiExposure
                       : key == QLatin1String("expoTimeUs")         ? b.expoTimeUs[0]
                                                                    : b.multiExpoNbZones;
    QCOMPARE(actual, stored);
    // The block object has no targetCamera, yet block 0 is stored with 1 whatever the tested key.
    QCOMPARE(int(b.targetCamera), 1);
}

void TstMemoryDocument::sourceCount_data()
{
    QTest::addColumn<int>("nbSources");
    QTest::addColumn<int>("countByte");
    QTest::addColumn<int>("versionByte");
    QTest::addColumn<int>("records");
    // The count is stored modulo 256 with version 4, except 255, which writes neither byte so both
    // stay 0; counts above 17 are held to the 17 records that fit below 0x8000.
    QTest::newRow("2") << 2 << 2 << 4 << 2;
    QTest::newRow("256 keeps its low byte 0") << 256 << 0 << 4 << 0;
    QTest::newRow("255 writes neither byte") << 255 << 0 << 0 << 0;
    QTest::newRow("99 held to the 17 that fit") << 99 << 17 << 4 << 17;
}

void TstMemoryDocument::sourceCount()
{
    QFETCH(int, nbSources);
    QFETCH(int, countByte);
    QFETCH(int, versionByte);
    QFETCH(int, records);
    QJsonObject sources;
    sources.insert(QStringLiteral("nbSources"), nbSources);
    // Forty sources are offered so any record written past the count would show.
    for (int i = 0; i < 40; ++i)
        sources.insert(QStringLiteral("Source_%1").arg(i), QJsonObject{{"name", QStringLiteral("S%1").arg(i)}});
    QJsonObject document;
    document.insert(QStringLiteral("Sources"), sources);

    const QByteArray image = jsonToMemory(text(document));
    QCOMPARE(image.size(), EepromMap::imageSize);
    QCOMPARE(int(quint8(image[EepromMap::sourceCountAddress])), countByte);
    QCOMPARE(int(image[EepromMap::sourceVersionAddress]), versionByte);
    for (int i = 0; i < records; ++i)
        QCOMPARE(QByteArray(v4At(image, i).name), QStringLiteral("S%1").arg(i).toLatin1());
    const int end = EepromMap::firstSourceAddress + records * int(sizeof(EEPROM_SOURCE_STRUCT_V4));
    // Decoding starts from zeros: every byte after the last record written stays 0.
    QCOMPARE(image.mid(end), QByteArray(EepromMap::imageSize - end, 0));
}

void TstMemoryDocument::missingSourceLeavesItsAreaZero()
{
    QJsonObject sources;
    sources.insert(QStringLiteral("nbSources"), 2);
    sources.insert(QStringLiteral("Source_0"), QJsonObject{{"name", "only"}});
    const QByteArray image = jsonToMemory(text(QJsonObject{{"Sources", sources}}));
    // The count is kept as given although Source_1 is missing; its record area stays zero.
    QCOMPARE(int(image[EepromMap::sourceCountAddress]), 2);
    const int second = EepromMap::sourceRecordAddress(1, sizeof(EEPROM_SOURCE_STRUCT_V4));
    QCOMPARE(image.mid(second, sizeof(EEPROM_SOURCE_STRUCT_V4)), QByteArray(sizeof(EEPROM_SOURCE_STRUCT_V4), 0));
    QCOMPARE(QByteArray(v4At(image, 0).name), QByteArray("only"));
}

void TstMemoryDocument::missingOrInvalidParts_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("no definitionStructure") << R"({"Sources": {"nbSources": 0}})";
    QTest::newRow("not JSON") << "{\"definitionStructure\": ";
    QTest::newRow("an array") << "[1, 2]";
    // Keys of the wrong JSON type count as missing, just as an absent part or unparsable text
    // does.
    QTest::newRow("wrong types") << R"({"definitionStructure": {"isValid": true, "moduleName": 5}, "Sources": 3})";
}

void TstMemoryDocument::missingOrInvalidParts()
{
    QFETCH(QString, document);
    const QByteArray image = jsonToMemory(document);
    QCOMPARE(image.size(), EepromMap::imageSize);
    // An all-zero descriptor, not the default one; count 0, version 4, nothing else.
    QByteArray expected(EepromMap::imageSize, 0);
    expected[EepromMap::sourceVersionAddress] = char(4);
    QCOMPARE(image, expected);
}

void TstMemoryDocument::textsCutToTheirFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("stored");
    // The name keeps at most 13 bytes; longer texts are cut, the comment to 31, the module name to
    // 15 and the module comment to 63 bytes.
    QTest::newRow("fits") << "LED365" << QByteArray("LED365");
    QTest::newRow("13 bytes") << "ABCDEFGHIJKLM" << QByteArray("ABCDEFGHIJKLM");
    QTest::newRow("20 bytes") << "ABCDEFGHIJKLMNOPQRST" << QByteArray("ABCDEFGHIJKLM");
}

void TstMemoryDocument::textsCutToTheirFields()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, stored);
    QJsonObject sources;
    sources.insert(QStringLiteral("nbSources"), 1);
    sources.insert(QStringLiteral("Source_0"),
                   QJsonObject{{"name", name}, {"Commentary", QString(80, QLatin1Char('c'))}});
    QJsonObject descriptor{{"moduleName", QString(40, QLatin1Char('n'))},
                           {"moduleComment", QString(100, QLatin1Char('m'))}};
    const QByteArray image = jsonToMemory(text(QJsonObject{{"Sources", sources}, {"definitionStructure", descriptor}}));

    const EEPROM_SOURCE_STRUCT_V4 s = v4At(image, 0);
    // The whole field is compared, so the bytes after the name must be zero padding.
    QCOMPARE(QByteArray(s.name, int(sizeof s.name)), stored + QByteArray(int(sizeof s.name) - stored.size(), 0));
    QCOMPARE(QByteArray(s.Commentary), QByteArray(31, 'c'));
    QCOMPARE(int(s.nbLEDs), 0); // the byte after the name is untouched
    const auto d = recordAt<EEPROM_DEFINITION_STRUCT_V1>(image, 0);
    QCOMPARE(QByteArray(d.moduleName), QByteArray(15, 'n'));
    QCOMPARE(QByteArray(d.moduleComment), QByteArray(63, 'm'));
}

void TstMemoryDocument::nonAsciiTextCutAtACharacter()
{
    // Two bytes a character in UTF-8: whatever the local encoding, the stored
    // bytes must read back as the start of the name, never half a character.
    const QString name = QStringLiteral("\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF\u00E9\u00E8\u00EA\u00EB\u00E0");
    QJsonObject sources{{"nbSources", 1}, {"Source_0", QJsonObject{{"name", name}}}};
    const EEPROM_SOURCE_STRUCT_V4 s = v4At(jsonToMemory(text(QJsonObject{{"Sources", sources}})), 0);
    const QByteArray stored(s.name);
    // The stored name is at most 13 bytes, not empty, and decoded with the local 8-bit encoding it
    // must be a prefix of the name.
    QVERIFY(stored.size() <= 13);
    QVERIFY(!stored.isEmpty());
    QVERIFY2(name.startsWith(QString::fromLocal8Bit(stored)), stored.toHex().constData());
}

void TstMemoryDocument::encodingReadsTextsWithoutNul()
{
    QByteArray image = withSources(4, 1);
    EEPROM_DEFINITION_STRUCT_V1 d = descriptor();
    std::memset(d.moduleName, 'N', sizeof d.moduleName); // no NUL; the comment follows
    put(image, 0, d);
    // The 16 name bytes are read as text without a terminator and stop at the field's end instead
    // of running into the comment.
    const QJsonObject document = memoryToJson(image);
    QCOMPARE(document.value(QStringLiteral("definitionStructure")).toObject().value(QStringLiteral("moduleName")),
             QJsonValue(QString(16, QLatin1Char('N'))));
}

void TstMemoryDocument::roundTrip_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("repetitions");
    QTest::addColumn<int>("maxDac");
    // Records before version 4 convert to a DAC maximum of 100, a version-4 record keeps its 95;
    // v1 gives 1 repetition, later versions 4.
    QTest::newRow("v1") << 1 << 1 << 100;
    QTest::newRow("v2") << 2 << 4 << 100;
    QTest::newRow("v3") << 3 << 4 << 100;
    QTest::newRow("v4") << 4 << 4 << 95;
}

void TstMemoryDocument::roundTrip()
{
    QFETCH(int, version);
    QFETCH(int, repetitions);
    QFETCH(int, maxDac);
    // One round trip under a German default locale: the document stays locale-free.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Encoding an older-version record and decoding it writes version 4 with the conversion
    // defaults filled in.
    const QByteArray original = withSources(version, 2);
    const QString first = memoryToJsonText(original);
    const QByteArray decoded = jsonToMemory(first);

    // Written back as version 4, with the conversion defaults.
    QCOMPARE(int(decoded[EepromMap::sourceVersionAddress]), 4);
    const EEPROM_SOURCE_STRUCT_V4 s = v4At(decoded, 1);
    QCOMPARE(QByteArray(s.name), QByteArray("LED405"));
    QCOMPARE(int(s.isPWMAvailable), 1);
    QCOMPARE(int(s.maxDACValuePercent), maxDac);
    QCOMPARE(s.multiExposureParametersArray[7].multiExpoNbRepetitions, repetitions);
    QCOMPARE(s.multiExposureParametersArray[2].expoTimeUs[15], 16002);
    // Encoding the decoded image again must give the same text, so one trip reaches a fixed point.
    QCOMPARE(memoryToJsonText(decoded), first);
    if (version == 4) {
        // Version-4 records come back byte for byte (their reserved bytes are zero).
        const int end = EepromMap::sourceRecordAddress(2, sizeof(EEPROM_SOURCE_STRUCT_V4));
        // From the count byte to the end of record 1 the bytes match the original, and so does the
        // image's start.
        QCOMPARE(decoded.mid(EepromMap::sourceCountAddress, end - EepromMap::sourceCountAddress),
                 original.mid(EepromMap::sourceCountAddress, end - EepromMap::sourceCountAddress));
        QCOMPARE(decoded.left(88), original.left(88));
    }
}

void TstMemoryDocument::applyKeepsTheUpperHalf()
{
    QByteArray image = withSources(4, 2);
    putReferences(image, {reference(0), reference(1)});
    const QByteArray before = image;
    // Decoded from a version-2 image of 3 sources, so the lower half differs from the image it
    // replaces.
    const QByteArray decoded = jsonToMemory(memoryToJsonText(withSources(2, 3)));
    QVERIFY(applyDecodedImage(image, decoded));
    // Only the lower 0x8000 bytes come from the decoded image; the references from 0x8000 up stay
    // as they were.
    QCOMPARE(image.left(0x8000), decoded.left(0x8000));
    QCOMPARE(image.mid(0x8000), before.mid(0x8000));

    QByteArray small(100, 0);
    // A target image of another size is refused and left unchanged.
    QVERIFY(!applyDecodedImage(small, decoded));
    QCOMPARE(small, QByteArray(100, 0));
}

namespace
{

// A read image with bytes no encoding would write: erased gaps, reserved
// bytes, camera ids other than the block's place, text after a NUL, an
// erased comment tail, and a reference record.
QByteArray asRead()
{
    QByteArray image = withSources(4, 2);
    for (int i = 0; i < 2; ++i) {
        EEPROM_SOURCE_STRUCT_V4 s = sourceV4(i);
        s.reserved1[0] = 0x5A;
        s.multiExposureParametersArray[5].targetCamera = 7;
        if (i == 0) {
            // Byte 8 lies after the terminator of record 0's six-character name, text no encoding
            // would produce.
            s.name[8] = 'Z';
            s.reserved2[0] = 0x77;
            s.reserved2[1] = 0x33;
            s.reserved2[2] = 0x44;
            // "kept comment" ends with its terminator at byte 12, so only the unused tail from 13
            // on is erased.
            std::memset(s.Commentary + 13, 0xFF, sizeof s.Commentary - 13);
            s.multiExposureParametersArray[2].targetCamera = 0;
        }
        // Byte 20 lies past the comment's terminator in both records; in record 0 it overwrites
        // one erased byte.
        s.Commentary[20] = 'x';
        put(image, EepromMap::sourceRecordAddress(i, sizeof s), s);
    }
    // A reference record in the upper half, which no edit here changes.
    putReferences(image, {reference(0)});
    return image;
}

template <typename Field> void putAt(QByteArray &image, int address, const Field &value)
{
    std::memcpy(image.data() + address, &value, sizeof value);
}

QJsonObject withSourceKey(const QJsonObject &document, int index, const char *key, const QJsonValue &value)
{
    // The source is taken from the document, given the one key and put back through MemoryEdits,
    // so its other keys stay as encoded.
    QJsonObject source = MemoryEdits::sourceObject(document, index);
    source.insert(QLatin1String(key), value);
    return MemoryEdits::withSource(document, index, source);
}

QJsonObject withDescriptorKey(QJsonObject document, const char *key, const QJsonValue &value)
{
    // The document is taken by value, so the caller's copy is unchanged.
    QJsonObject d = document.value(QStringLiteral("definitionStructure")).toObject();
    d.insert(QLatin1String(key), value);
    document.insert(QStringLiteral("definitionStructure"), d);
    return document;
}

} // namespace

// An edit stores the fields it changes and nothing else: every other byte
// of the image as read stays, however the document would encode it.
void TstMemoryDocument::editChangesTheEditedBytesOnly_data()
{
    QTest::addColumn<QJsonObject>("edited");
    QTest::addColumn<QByteArray>("expected");
    // Each row starts from the document encoded from asRead(), so unedited fields decode to what
    // the image already holds.
    const QByteArray image = asRead();
    const QJsonObject document = memoryToJson(image);
    const int record1 = EepromMap::sourceRecordAddress(1, sizeof(EEPROM_SOURCE_STRUCT_V4));

    QTest::newRow("nothing edited") << document << image;

    QByteArray renamed = image;
    // The expected name field is UV followed by zeros across all 14 bytes, room for 13 characters
    // and a terminator.
    char name[14] = "UV";
    putAt(renamed, record1, name);
    QTest::newRow("source renamed") << withSourceKey(document, 1, "name", "UV") << renamed;

    QByteArray percent = image;
    percent[record1 + int(offsetof(EEPROM_SOURCE_STRUCT_V4, defaultPWMValuePercent))] = char(40);
    QTest::newRow("one percentage") << withSourceKey(document, 1, "defaultPWMValuePercent", 40) << percent;

    QByteArray serial = image;
    putAt(serial, int(offsetof(EEPROM_DEFINITION_STRUCT_V1, moduleSerialNumber)), int32_t(99));
    QTest::newRow("serial number") << withDescriptorKey(document, "moduleSerialNumber", 99) << serial;

    QByteArray fewer = image;
    fewer[EepromMap::sourceCountAddress] = char(1);
    // Lowering the count changes the count byte only; record 1's bytes stay in memory.
    QTest::newRow("count lowered: the record stays") << MemoryEdits::withSourceCount(document, 1) << fewer;

    // A longer text ends at its new terminator; what lay after the old one,
    // the record's reserved bytes and its blocks' camera ids stay.
    const int record0 = EepromMap::sourceRecordAddress(0, sizeof(EEPROM_SOURCE_STRUCT_V4));
    QByteArray longer = image;
    // "LED365nm" differs from the stored "LED365" from byte 6 on, so bytes 6 and 7 take "nm" and
    // byte 8 the terminator, over the planted 'Z'; bytes 9 and up stay.
    longer.replace(record0 + 6, 3, QByteArray("nm\0", 3));
    QTest::newRow("name lengthened over bytes after its end")
        << withSourceKey(document, 0, "name", "LED365nm") << longer;
    const int comment = record0 + int(offsetof(EEPROM_SOURCE_STRUCT_V4, Commentary));
    QByteArray commented = image;
    // "kept comment" gets "!!" at bytes 12 and 13 and its terminator at 14, in the erased tail;
    // the 'x' at 20 and the rest of the tail stay.
    commented.replace(comment + 12, 3, QByteArray("!!\0", 3));
    QTest::newRow("comment lengthened into its erased tail")
        << withSourceKey(document, 0, "Commentary", "kept comment!!") << commented;
}

void TstMemoryDocument::editChangesTheEditedBytesOnly()
{
    QFETCH(QJsonObject, edited);
    QFETCH(QByteArray, expected);
    const QByteArray before = asRead();
    QByteArray image = before;
    KnownBytes written;
    // The written set collects each byte the edit stores.
    QVERIFY(MemoryEdits::applyDocument(image, edited, &written));
    QCOMPARE(image.toHex(), expected.toHex());
    // The bytes set are the bytes changed: a write sends them and no other.
    for (int i = 0; i < image.size(); ++i)
        QVERIFY2(written.isKnown(i) == (image.at(i) != before.at(i)), qPrintable(QString::number(i, 16)));
}

// Where the changed bytes alone would not read as edited, the record is
// written whole, in version 4, and nothing outside it changes.
void TstMemoryDocument::editRewritesWhatCannotReadAsEdited_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QJsonObject>("edited");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    const int v4 = int(sizeof(EEPROM_SOURCE_STRUCT_V4));
    const int descriptorEnd = int(sizeof(EEPROM_DEFINITION_STRUCT_V1));

    const QByteArray v3 = withSources(3, 2);
    // A version-3 image cannot take a version-4 field in place, so the range allowed to change
    // runs from the count byte to the end of record 1.
    QTest::newRow("version-3 records") << v3 << withSourceKey(memoryToJson(v3), 0, "name", "UV")
                                       << int(EepromMap::sourceCountAddress) << int(EepromMap::sourceRecordAddress(2, v4));
    for (const char *kind : {"erased", "zeros"}) {
        // On erased and on zeroed memory alike the descriptor is written whole, from byte 0 to its
        // size.
        const QByteArray blank = qstrcmp(kind, "erased") == 0 ? erased() : QByteArray(EepromMap::imageSize, 0);
        QJsonObject named = withDescriptorKey(memoryToJson(blank), "moduleName", "Bench");
        named = withDescriptorKey(named, "isValid", 1);
        QTest::addRow("descriptor named on %s memory", kind) << blank << named << 0 << descriptorEnd;
    }
    QByteArray raised = asRead();
    raised[EepromMap::sourceCountAddress] = char(1);
    // Record 1 is erased while the count is 1; raising the count to 2 would expose those erased
    // bytes, so record 1 must be written out.
    std::memset(raised.data() + EepromMap::sourceRecordAddress(1, v4), 0xFF, size_t(v4));
    QTest::newRow("count raised over erased memory")
        << raised << MemoryEdits::withSourceCount(memoryToJson(raised), 2) << int(EepromMap::sourceCountAddress)
        << int(EepromMap::sourceRecordAddress(2, v4));
}

void TstMemoryDocument::editRewritesWhatCannotReadAsEdited()
{
    QFETCH(QByteArray, image);
    QFETCH(QJsonObject, edited);
    QFETCH(int, from);
    QFETCH(int, to);
    const QByteArray before = image;
    QVERIFY(MemoryEdits::applyDocument(image, edited));
    // Read back by the record functions, the image holds the edit.
    const auto readBack = [](const QByteArray &bytes) { return jsonToMemory(memoryToJsonText(bytes)).toHex(); };
    QCOMPARE(readBack(image), readBack(jsonToMemory(text(edited))));
    // Bytes before from and from to onward must be as read.
    QCOMPARE(image.left(from).toHex(), before.left(from).toHex());
    QCOMPARE(image.mid(to).toHex(), before.mid(to).toHex());
}

void TstMemoryDocument::encodingLeavesTheBindingAlone()
{
    BoundImage bound(withSources(4, 2));
    // Reading record 1 first puts it in the cache.
    eepromReadSource(1);
    // Encoding another image must work on that image alone, leaving binding, count and cache of
    // the bound one.
    const QJsonObject other = memoryToJson(withSources(1, 1));
    QCOMPARE(other.value(QStringLiteral("Sources")).toObject().value(QStringLiteral("nbSources")).toInt(), 1);
    QCOMPARE(eepromBoundImage(), &bound.image);
    QCOMPARE(int(eepromReadNbSources()), 2);
    // 95 is the version-4 value of the bound image's record 1, still served after the other image
    // was encoded.
    QCOMPARE(int(eepromReadSource(1).maxDACValuePercent), 95);
}

QTEST_GUILESS_MAIN(TstMemoryDocument)
#include "tst_memorydocument.moc"
