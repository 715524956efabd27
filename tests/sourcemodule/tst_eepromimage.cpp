// The memory image's access layer: defaults of an erased memory, the
// descriptor rules, record versions and their conversion, the source cache,
// the reference area and the image operations' bounds.

#include "EepromImage.h"
#include "KnownBytes.h"
#include "ModuleImages.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cstring>

using namespace ModuleImages;

namespace
{

// Floats are compared by their bit patterns, copied out with memcpy, so a default must match
// exactly and no fuzzy float comparison can hide a differing value.
quint32 bitsOf(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The record's raw bytes, padding and reserved fields included, so one comparison catches any
// differing byte; the record must be trivially copyable.
template <typename Record> QByteArray bytesOf(const Record &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), int(sizeof record));
}

// Every byte differs from its neighbours', so a misplaced or spilled write shows.
QByteArray noise(quint32 seed = 7)
{
    // The image starts at zero and is then filled one 32-bit word at a time, imageSize / 4 words;
    // the fixed seed gives every run the same bytes.
    QByteArray image(EepromMap::imageSize, 0);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32 *>(image.data()), image.size() / 4);
    return image;
}

// The image with the range [from, from + length) cut out.
QByteArray outside(const QByteArray &image, int from, int length)
{
    return image.left(from) + image.mid(from + length);
}

} // namespace

// Qt Test runs the private slots in declared order, each _data slot feeding rows to the test of
// the same name; QTEST_GUILESS_MAIN at the end builds the application without a GUI.
class TstEepromImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void erasedMemoryDescriptorAndCounts();
    void erasedMemoryDefaultSource_data();
    void erasedMemoryDefaultSource();
    void descriptorRules_data();
    void descriptorRules();
    void versionConversion_data();
    void versionConversion();
    void sourceCountHeldToWhatFits_data();
    void sourceCountHeldToWhatFits();
    void cacheKeepsTheTwoLatest();
    void cacheServesUntilCleared();
    void evictMovesTheLaterEntryForward();
    void referenceWrite_data();
    void referenceWrite();
    void fourthReferenceRefused();
    void referenceReadersStopAtThree();
    void sameIdTwiceLaterWins();
    void referenceNeedsAreaFlag_data();
    void referenceNeedsAreaFlag();
    void imageOperationBounds_data();
    void imageOperationBounds();
    void nothingBound();
};

void TstEepromImage::erasedMemoryDescriptorAndCounts()
{
    BoundImage bound(erased());
    const EEPROM_DEFINITION_STRUCT_V1 d = eepromReadDescriptor();
    // Nothing of a descriptor is made up for a memory without one.
    QCOMPARE(int(d.isValid), 0);
    QCOMPARE(int(d.module_ID), 0);
    QCOMPARE(int(d.EEPROMVersion), 1);
    QCOMPARE(d.moduleSerialNumber, 0);
    QCOMPARE(QByteArray(d.moduleName), QByteArray());
    QCOMPARE(QByteArray(d.moduleComment), QByteArray());
    // An erased count byte reads back as 0xFF, not 0, and with it there is no source table; with
    // nothing bound the same call gives 0, as nothingBound checks.
    QCOMPARE(int(eepromReadNbSources()), 0xFF);
    QVERIFY(!eepromReadSourceTable().has_value());
    QCOMPARE(int(eepromReadNbReferences()), 0);
    EEPROM_REF_STRUCT_V1 out;
    // The lookup fails even for the id an erased record would carry, since the area holds no
    // records.
    QVERIFY(!eepromReadReference(0xFF, &out));
}

void TstEepromImage::erasedMemoryDefaultSource_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("nbLEDs");
    QTest::addColumn<int>("trigger");
    QTest::addColumn<int>("channel");
    // Only index 0 gets the UV1 defaults; every other index, however far past any table, gets the
    // UV2 ones, as the row for 200 shows.
    QTest::newRow("source 0") << 0 << QByteArray("UV1") << 2 << 1 << 0;
    QTest::newRow("source 1") << 1 << QByteArray("UV2") << 4 << 2 << 1;
    QTest::newRow("source 200") << 200 << QByteArray("UV2") << 4 << 2 << 1;
}

void TstEepromImage::erasedMemoryDefaultSource()
{
    QFETCH(int, index);
    QFETCH(QByteArray, name);
    QFETCH(int, nbLEDs);
    QFETCH(int, trigger);
    QFETCH(int, channel);
    BoundImage bound(erased());
    // With no source table the reader builds the default for the index instead of reading the
    // image.
    const EEPROM_SOURCE_STRUCT_V4 s = eepromReadSource(uint8_t(index));
    QCOMPARE(QByteArray(s.name), name);
    QCOMPARE(int(s.nbLEDs), nbLEDs);
    QCOMPARE(int(s.triggerButtonBitfield), trigger);
    QCOMPARE(int(s.channelId), channel);
    QCOMPARE(int(s.isPWMAvailable) + int(s.isPWMForced) + int(s.isDACAvailable) + int(s.isDACForced), 0);
    QCOMPARE(int(s.minPWMValuePercent), 0);
    QCOMPARE(int(s.maxPWMValuePercent), 0);
    QCOMPARE(int(s.defaultPWMValuePercent), 10);
    QCOMPARE(s.minPWMPeriodUs, 50);
    QCOMPARE(s.maxPWMPeriodUs, 1000000);
    QCOMPARE(s.defaultPWMPeriodUs, 30);
    QCOMPARE(int(s.minDACValuePercent), 0);
    QCOMPARE(int(s.maxDACValuePercent), 0);
    QCOMPARE(int(s.defaultDACValuePercent), 50);
    // The coefficients are checked bit for bit, so a value off in its last bit still fails.
    QCOMPARE(bitsOf(s.DACEquationCoeff0), 0x3F83D70Au);
    QCOMPARE(bitsOf(s.DACEquationCoeff1), 0xBF420C4Au);
    QCOMPARE(s.preheatInactivityTimeMs, -1);
    QCOMPARE(s.cumulatedUsedTimeMs, 0);
    QCOMPARE(s.minPreheatTimeMs, 0);
    QCOMPARE(s.maxPreheatTimeMs, 100000000);
    QCOMPARE(bytesOf(s.multiExposureParametersArray), QByteArray(int(sizeof s.multiExposureParametersArray), 0));
    QCOMPARE(QByteArray(s.Commentary), QByteArray("Basic source"));
    // Defaults are rebuilt on each read and never take a cache slot.
    QVERIFY2(eepromCachedSourceIndices().isEmpty(), "defaults are not cached");
}

void TstEepromImage::descriptorRules_data()
{
    QTest::addColumn<int>("isValid");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("isDefault");
    // Any nonzero flag counts as valid, 9 included, and only version 1 is read; a version-2
    // descriptor gives the default one.
    QTest::newRow("valid") << 1 << 1 << false;
    QTest::newRow("any set flag") << 9 << 1 << false;
    QTest::newRow("version 2") << 1 << 2 << true;
    // Left so by a cut write: what it holds is the module's, shown not valid.
    QTest::newRow("flag 0") << 0 << 1 << false;
}

void TstEepromImage::descriptorRules()
{
    QFETCH(int, isValid);
    QFETCH(int, version);
    QFETCH(bool, isDefault);
    QByteArray image = erased();
    EEPROM_DEFINITION_STRUCT_V1 stored = descriptor();
    stored.isValid = uint8_t(isValid);
    stored.EEPROMVersion = uint8_t(version);
    // A nonzero reserved byte shows whether the reader copies it or clears it.
    stored.reserved = 0x77;
    put(image, 0, stored);
    BoundImage bound(image);

    const EEPROM_DEFINITION_STRUCT_V1 d = eepromReadDescriptor();
    // The default case compares the whole descriptor with eepromDefaultDescriptor and checks that
    // it is marked not valid.
    if (isDefault) {
        QCOMPARE(bytesOf(d), bytesOf(eepromDefaultDescriptor()));
        QCOMPARE(int(d.isValid), 0);
        return;
    }
    // The reader zeroes the reserved byte; every other byte, flag and version included, must come
    // over as stored.
    stored.reserved = 0; // not copied
    QCOMPARE(bytesOf(d), bytesOf(stored));
}

void TstEepromImage::versionConversion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("repetitions");
    QTest::addColumn<QVector<int>>("periods");
    QTest::addColumn<int>("defaultPwm");
    QTest::addColumn<int>("pwmForced");
    QTest::addColumn<int>("preheatInactivity");
    QTest::addColumn<QVector<int>>("dac"); // available, forced, min, max, default
    QTest::addColumn<QVector<quint32>>("coefficientBits");

    // v1 and v2 come out with the default periods, PWM percent 10 and PWM not forced; from v3 on
    // the stored periods and PWM settings come through, and only v4 keeps its DAC fields,
    // coefficients and preheat inactivity.
    const QVector<int> defaultPeriods{50, 1000000, 30};
    const QVector<int> storedPeriods{70, 7000, 700};
    // Versions before 4 get DAC neither available nor forced, a range of 0 to 100 and a default of
    // 50.
    const QVector<int> convertedDac{0, 0, 0, 100, 50};
    const QVector<quint32> defaultBits{0x3F83D70A, 0xBF420C4A};
    QTest::newRow("v1") << 1 << QByteArray("LED405") << 1 << defaultPeriods << 10 << 0 << -1 << convertedDac
                        << defaultBits;
    QTest::newRow("v2") << 2 << QByteArray("LED405") << 4 << defaultPeriods << 10 << 0 << -1 << convertedDac
                        << defaultBits;
    QTest::newRow("v3") << 3 << QByteArray("LED405") << 4 << storedPeriods << 33 << 1 << -1 << convertedDac
                        << defaultBits;
    QTest::newRow("v4") << 4 << QByteArray("LED405") << 4 << storedPeriods << 33 << 1 << 30000
                        << QVector<int>{1, 1, 5, 95, 45} << QVector<quint32>{bitsOf(0.5f), bitsOf(-2.25f)};
    // An unknown version byte: the default record of index 1.
    QTest::newRow("v5") << 5 << QByteArray("UV2") << 0 << defaultPeriods << 10 << 0 << -1
                        << QVector<int>{0, 0, 0, 0, 50} << defaultBits;
}

void TstEepromImage::versionConversion()
{
    QFETCH(int, version);
    QFETCH(QByteArray, name);
    QFETCH(int, repetitions);
    QFETCH(QVector<int>, periods);
    QFETCH(int, defaultPwm);
    QFETCH(int, pwmForced);
    QFETCH(int, preheatInactivity);
    QFETCH(QVector<int>, dac);
    QFETCH(QVector<quint32>, coefficientBits);
    // Version 5 has no layout of its own, so version-4 records are written and only the version
    // byte is then changed to 5.
    BoundImage bound(withSources(version == 5 ? 4 : version, 2));
    // The byte is changed through the bound image before the first read, so no cached record can
    // hide it.
    bound.image[EepromMap::sourceVersionAddress] = char(version);

    const EEPROM_SOURCE_STRUCT_V4 s = eepromReadSource(1);
    QCOMPARE(QByteArray(s.name), name);
    QCOMPARE((QVector<int>{s.minPWMPeriodUs, s.maxPWMPeriodUs, s.defaultPWMPeriodUs}), periods);
    QCOMPARE(int(s.defaultPWMValuePercent), defaultPwm);
    QCOMPARE(int(s.isPWMForced), pwmForced);
    QCOMPARE(s.preheatInactivityTimeMs, preheatInactivity);
    QCOMPARE((QVector<int>{s.isDACAvailable, s.isDACForced, s.minDACValuePercent, s.maxDACValuePercent,
                           s.defaultDACValuePercent}),
             dac);
    QCOMPARE((QVector<quint32>{bitsOf(s.DACEquationCoeff0), bitsOf(s.DACEquationCoeff1)}), coefficientBits);
    // Each of the 8 blocks must carry the repetition count: 1 for v1, 4 for later versions, 0 for
    // the default record.
    for (const EEPROM_MULTI_EXPOSURE_STRUCT &block : s.multiExposureParametersArray)
        QCOMPARE(block.multiExpoNbRepetitions, repetitions);
    // A version-5 read is the default record, whose remaining fields erasedMemoryDefaultSource
    // already checks.
    if (version == 5)
        return;

    // Fields every version has come over unchanged.
    QCOMPARE(int(s.nbLEDs), 3);
    QCOMPARE(int(s.triggerButtonBitfield), 2);
    QCOMPARE(int(s.channelId), 6);
    QCOMPARE(int(s.isPWMAvailable), 1);
    QCOMPARE(int(s.minPWMValuePercent), 7);
    QCOMPARE(int(s.maxPWMValuePercent), 90);
    QCOMPARE(s.cumulatedUsedTimeMs, 123456);
    QCOMPARE(s.minPreheatTimeMs, 500);
    QCOMPARE(s.maxPreheatTimeMs, 60000);
    QCOMPARE(QByteArray(s.Commentary), QByteArray("kept comment"));
    // The values written vary with the block index b, so a block copied into the wrong slot fails:
    // block 2, for example, has targetCamera 3, zoneId[2] 4 and expoTimeUs[15] 16002.
    for (int b = 0; b < 8; ++b) {
        const EEPROM_MULTI_EXPOSURE_STRUCT &block = s.multiExposureParametersArray[b];
        QCOMPARE(int(block.targetCamera), b < 3 ? b + 1 : 0);
        QCOMPARE(block.multiExpoNbZones, 3);
        QCOMPARE(int(block.zoneId[2]), 2 + b);
        QCOMPARE(int(block.zoneId[3]), 0);
        QCOMPARE(block.lowerBoundaryNm[1], 600);
        QCOMPARE(block.expoTimeUs[15], 16000 + b);
        QCOMPARE(block.gainmdB[15], -1500);
        QCOMPARE(int(block.forceMultiExposure), b == 0 ? 1 : 0);
    }
}

void TstEepromImage::sourceCountHeldToWhatFits_data()
{
    QTest::addColumn<int>("countByte");
    QTest::addColumn<int>("nbSources");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("isDefault");
    QTest::newRow("index below the count") << 2 << 2 << 1 << false;
    QTest::newRow("index at the count") << 2 << 2 << 2 << true;
    // The count byte is held to the 17 records that fit: the 18th, index 17, would run past 0x8000
    // into the upper half that holds the references, so it reads as the default.
    QTest::newRow("99 held to 17, last record") << 99 << 17 << 16 << false;
    QTest::newRow("99 held to 17, would pass 0x8000") << 99 << 17 << 17 << true;
    QTest::newRow("no source table") << 0xFF << 0xFF << 0 << true;
}

void TstEepromImage::sourceCountHeldToWhatFits()
{
    QFETCH(int, countByte);
    QFETCH(int, nbSources);
    QFETCH(int, index);
    QFETCH(bool, isDefault);
    // All 17 records are written so the held count has real records under it; each row then
    // overwrites only the count byte.
    BoundImage bound(withSources(4, 17));
    bound.image[EepromMap::sourceCountAddress] = char(countByte);

    QCOMPARE(int(eepromReadNbSources()), nbSources);
    const EEPROM_SOURCE_STRUCT_V4 s = eepromReadSource(uint8_t(index));
    // A record counts as default by being byte-equal to eepromDefaultSource; otherwise it must
    // equal what withSources wrote for that index.
    QCOMPARE(bytesOf(s) == bytesOf(eepromDefaultSource(uint8_t(index))), isDefault);
    if (!isDefault)
        QCOMPARE(bytesOf(s), bytesOf(sourceV4(index)));
}

// The cache holds the two indices read last, oldest first: reading 0, 1 and 2 drops 0.
void TstEepromImage::cacheKeepsTheTwoLatest()
{
    BoundImage bound(withSources(4, 3));
    eepromReadSource(0);
    eepromReadSource(1);
    eepromReadSource(2);
    QCOMPARE(eepromCachedSourceIndices(), (QList<uint8_t>{1, 2}));
    // Index 9 is past the count of 3, so its default neither enters the cache nor evicts an entry.
    eepromReadSource(9); // a default: not cached
    QCOMPARE(eepromCachedSourceIndices(), (QList<uint8_t>{1, 2}));
}

void TstEepromImage::cacheServesUntilCleared()
{
    BoundImage bound(withSources(4, 4));
    // The name is the record's first field, so its address is the record's own.
    const int nameAt = EepromMap::sourceRecordAddress(3, int(sizeof(EEPROM_SOURCE_STRUCT_V4)));
    QCOMPARE(QByteArray(eepromReadSource(3).name), QByteArray("LED405"));
    // Six bytes cover exactly "LED405", leaving its terminator in place.
    bound.image.replace(nameAt, 6, "XXXXXX");
    // The cached copy is served although the image under it changed; only eepromClearSourceCache
    // makes the next read go to the image.
    QCOMPARE(QByteArray(eepromReadSource(3).name), QByteArray("LED405"));
    eepromClearSourceCache();
    QCOMPARE(QByteArray(eepromReadSource(3).name), QByteArray("XXXXXX"));
}

void TstEepromImage::evictMovesTheLaterEntryForward()
{
    BoundImage bound(withSources(4, 3));
    eepromReadSource(0);
    eepromReadSource(1);
    // Evicting index 0 moves index 1 to the front; evicting index 5, which is not cached, changes
    // nothing.
    eepromEvictSource(0);
    QCOMPARE(eepromCachedSourceIndices(), (QList<uint8_t>{1}));
    eepromEvictSource(5);
    QCOMPARE(eepromCachedSourceIndices(), (QList<uint8_t>{1}));
    // The next read fills the freed second slot behind index 1.
    eepromReadSource(2);
    QCOMPARE(eepromCachedSourceIndices(), (QList<uint8_t>{1, 2}));
}

void TstEepromImage::referenceWrite_data()
{
    QTest::addColumn<int>("records"); // stored before, ids 10, 11, ...
    QTest::addColumn<int>("countByte");
    QTest::addColumn<int>("flagByte");
    QTest::addColumn<int>("spectrumId");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("headerBytesSet"); // of the count and the area flag
    QTest::addColumn<bool>("cutWrite");      // the descriptor shows a write that did not finish
    // Reference slot k starts at 0x8002 + k * 0x2010, so rows expect 0x8002, 0xA012 or 0xC022;
    // headerBytesSet counts the count and flag bytes whose value the write changes, 2 when both go
    // from 0xFF to 1.
    QTest::newRow("erased area") << 0 << 0xFF << 0xFF << 3 << 2048 << 0x8002 << 1 << 2 << false;
    // Without a cut write, flag 0 means the area starts over: the new record goes to slot 0 and
    // the count becomes 1 whatever it held.
    QTest::newRow("flag 0 starts afresh") << 2 << 2 << 0 << 3 << 2048 << 0x8002 << 1 << 2 << false;
    QTest::newRow("beside one record") << 1 << 1 << 1 << 3 << 2048 << 0xA012 << 2 << 1 << false;
    QTest::newRow("beside two records") << 2 << 2 << 1 << 3 << 2048 << 0xC022 << 3 << 1 << false;
    // Id 11 already sits in slot 1, so it is rewritten there and neither header byte changes.
    QTest::newRow("same id in place") << 2 << 2 << 1 << 11 << 2048 << 0xA012 << 2 << 0 << false;
    // The value slots past the point count keep what the memory holds.
    QTest::newRow("shorter record in place") << 2 << 2 << 1 << 11 << 401 << 0xA012 << 2 << 0 << false;
    // With no points only the fields before the values array are written.
    QTest::newRow("no points") << 1 << 1 << 1 << 3 << 0 << 0xA012 << 2 << 1 << false;
    // A cut write cleared the flag: the area is unfinished, not empty.
    QTest::newRow("flag 0 of a cut write, new id") << 2 << 2 << 0 << 3 << 2048 << 0xC022 << 3 << 2 << true;
    // Under a cut write id 10 is found in slot 0 and rewritten there; the count stays 2 and only
    // the flag byte changes.
    QTest::newRow("flag 0 of a cut write, same id") << 2 << 2 << 0 << 10 << 2048 << 0x8002 << 2 << 1 << true;
    // An erased count still means no records, so slot 0 is used even after a cut write.
    QTest::newRow("erased area after a cut write") << 0 << 0xFF << 0 << 3 << 2048 << 0x8002 << 1 << 2 << true;
}

// Only the record's fields are set: its reserved bytes and the value slots
// past its point count keep what the memory holds, and the bytes set are
// those marked known.
void TstEepromImage::referenceWrite()
{
    QFETCH(int, records);
    QFETCH(int, countByte);
    QFETCH(int, flagByte);
    QFETCH(int, spectrumId);
    QFETCH(int, points);
    QFETCH(int, address);
    QFETCH(int, count);
    QFETCH(int, headerBytesSet);
    QFETCH(bool, cutWrite);
    QByteArray image = noise();
    // The reference write consults this descriptor byte: 0 turns a reference flag of 0 into an
    // unfinished area whose records stay.
    image[EepromMap::descriptorAddress] = char(cutWrite ? 0 : 1);
    // Version 1 keeps the descriptor readable; version 2 would read as the default descriptor.
    image[int(offsetof(EEPROM_DEFINITION_STRUCT_V1, EEPROMVersion))] = 1;
    for (int k = 0; k < records; ++k)
        put(image, EepromMap::referenceRecordAddress(k), reference(uint8_t(10 + k)));
    image[EepromMap::referenceCountAddress] = char(countByte);
    image[EepromMap::referenceFlagAddress] = char(flagByte);
    BoundImage bound(image);
    KnownBytes known;
    // With KnownBytes bound, the write marks each byte it sets, which is what a transfer would
    // later send.
    eepromBindKnownBytes(&known);

    EEPROM_REF_STRUCT_V1 record = reference(uint8_t(spectrumId), 7.5f);
    record.nbPoints = uint32_t(points);
    QVERIFY(eepromWriteReference(&record));
    // The bytes the record uses: the fields before the values plus 4 bytes a point; for 401 points
    // that is offsetof(values) + 1604.
    const int used = int(offsetof(EEPROM_REF_STRUCT_V1, values)) + 4 * points;
    const int reserved = int(offsetof(EEPROM_REF_STRUCT_V1, reserved));
    QByteArray expected = image;
    expected[EepromMap::referenceCountAddress] = char(count);
    expected[EepromMap::referenceFlagAddress] = char(1);
    // The expected image takes the record's bytes before its reserved field and from two bytes
    // after it up to the last point; the two bytes at the reserved offset and the value slots past
    // nbPoints keep the noise.
    expected.replace(address, reserved, bytesOf(record).left(reserved));
    expected.replace(address + reserved + 2, used - reserved - 2,
                     bytesOf(record).mid(reserved + 2, used - reserved - 2));
    QCOMPARE(bound.image.toHex(), expected.toHex());
    // Known bytes are the record's used bytes less the two skipped, plus the header bytes that
    // changed.
    QCOMPARE(known.knownCount(), used - 2 + headerBytesSet);
    QVERIFY(known.allKnown(address, reserved));
    QVERIFY(known.allKnown(address + reserved + 2, used - reserved - 2));

    EEPROM_REF_STRUCT_V1 out;
    // Reading back by id proves the count and flag now let readers find the record with its
    // points.
    QVERIFY(eepromReadReference(uint8_t(spectrumId), &out));
    QCOMPARE(out.nbPoints, uint32_t(points));
    QCOMPARE(bytesOf(out.values).left(4 * points), bytesOf(record.values).left(4 * points));
}

void TstEepromImage::fourthReferenceRefused()
{
    // Noise under the three records makes any stray write show in the image comparison.
    QByteArray image = noise();
    putReferences(image, {reference(10), reference(11), reference(12)});
    BoundImage bound(image);

    const EEPROM_REF_STRUCT_V1 fourth = reference(13);
    QString whyNot;
    // A full area refuses a new id, gives a reason in whyNot and leaves every byte as it was.
    QVERIFY(!eepromWriteReference(&fourth, &whyNot));
    QVERIFY(!whyNot.isEmpty());
    QCOMPARE(bound.image, image);

    // A known id still goes in place.
    const EEPROM_REF_STRUCT_V1 again = reference(12, 3.0f);
    QVERIFY(eepromWriteReference(&again));
    // Id 12 sits in slot 2, at 0xC022, so its update goes there.
    QCOMPARE(bound.image.mid(0xC022, int(sizeof again)), bytesOf(again));
}

void TstEepromImage::referenceReadersStopAtThree()
{
    QByteArray image = noise();
    putReferences(image, {reference(10), reference(11), reference(12)});
    // A count byte of 7 is read as 3, the most the area holds.
    image[EepromMap::referenceCountAddress] = char(7);
    // Where a fourth record would begin; it would wrap into the descriptor.
    image[0xE032] = char(50);
    BoundImage bound(image);

    QCOMPARE(int(eepromReadNbReferences()), 3);
    EEPROM_REF_STRUCT_V1 out;
    // No reader looks past slot 2, so the id planted where a fourth slot would begin is never
    // found, and writing that id is refused as a fourth record.
    QVERIFY(!eepromReadReference(50, &out));
    QVERIFY(eepromReadReference(12, &out));
    const EEPROM_REF_STRUCT_V1 fourth = reference(50);
    QVERIFY(!eepromWriteReference(&fourth));
    QCOMPARE(bound.image, image);
}

void TstEepromImage::sameIdTwiceLaterWins()
{
    QByteArray image = noise();
    // Slots 0 and 1 both carry id 10; the read takes the later slot, and the update rewrites it at
    // 0xA012 while slot 0 keeps its bytes.
    putReferences(image, {reference(10, 1.0f), reference(10, 2.0f)});
    BoundImage bound(image);

    EEPROM_REF_STRUCT_V1 out;
    QVERIFY(eepromReadReference(10, &out));
    QCOMPARE(out.values[0], 2.0f);
    const EEPROM_REF_STRUCT_V1 update = reference(10, 5.0f);
    QVERIFY(eepromWriteReference(&update));
    QCOMPARE(bound.image.mid(0x8002, int(sizeof update)), image.mid(0x8002, int(sizeof update)));
    QCOMPARE(bound.image.mid(0xA012, int(sizeof update)), bytesOf(update));
}

void TstEepromImage::referenceNeedsAreaFlag_data()
{
    QTest::addColumn<int>("flagByte");
    QTest::addColumn<bool>("found");
    QTest::newRow("flag 1") << 1 << true;
    QTest::newRow("flag 0") << 0 << false;
    QTest::newRow("flag 2") << 2 << false;
}

void TstEepromImage::referenceNeedsAreaFlag()
{
    QFETCH(int, flagByte);
    QFETCH(bool, found);
    QByteArray image = erased();
    putReferences(image, {reference(0)});
    // Only a flag of exactly 1 makes the area readable; 0 and 2 both hide the record.
    image[EepromMap::referenceFlagAddress] = char(flagByte);
    BoundImage bound(image);
    EEPROM_REF_STRUCT_V1 out;
    out.spectrumId = 99;
    QCOMPARE(eepromReadReference(0, &out), found);
    // A failed read leaves the output record untouched, so the planted 99 stays.
    QCOMPARE(int(out.spectrumId), found ? 0 : 99);
}

void TstEepromImage::imageOperationBounds_data()
{
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("ok");
    const int full = EepromMap::imageSize;
    // In the 64 KiB image 0xFF80 + 128 ends at the image end: block and page reads of that range
    // are refused while a page write there and a read of the last byte alone are accepted; the
    // 256-byte rows bound the same operations at that size.
    QTest::newRow("block reaching the end") << full << "readBlock" << 0xFF80 << 128 << false;
    QTest::newRow("block before the end") << full << "readBlock" << 0xFF00 << 128 << true;
    QTest::newRow("empty block") << full << "readBlock" << 0xFFFF << 0 << true;
    QTest::newRow("last page read") << full << "readPage" << 0xFF80 << 128 << false;
    QTest::newRow("last byte") << full << "readByte" << 0xFFFF << 1 << true;
    QTest::newRow("last page written") << full << "writePage" << 0xFF80 << 128 << true;
    QTest::newRow("page past the end") << full << "writePage" << 0xFFC0 << 128 << false;
    QTest::newRow("byte past a short image") << 256 << "readByte" << 256 << 1 << false;
    QTest::newRow("byte write past a short image") << 256 << "writeByte" << 256 << 1 << false;
    QTest::newRow("page ending at a short image's end") << 256 << "writePage" << 128 << 128 << true;
    QTest::newRow("page past a short image's end") << 256 << "writePage" << 129 << 128 << false;
}

void TstEepromImage::imageOperationBounds()
{
    QFETCH(int, imageSize);
    QFETCH(QString, operation);
    QFETCH(int, address);
    QFETCH(int, length);
    QFETCH(bool, ok);
    const QByteArray before = noise().left(imageSize);
    BoundImage bound(before);
    uint8_t out[128];
    // Filling the output with 0xAA shows whether a refused read cleared it.
    std::memset(out, 0xAA, sizeof out);
    const QByteArray page(128, char(0x3C));
    // The operations take 16-bit addresses, so the row's int is narrowed here.
    const auto a = uint16_t(address);

    bool result = false;
    if (operation == QLatin1String("readBlock"))
        result = imageReadBlock(a, out, uint16_t(length));
    else if (operation == QLatin1String("readPage"))
        result = imageReadPage(a, out);
    else if (operation == QLatin1String("readByte"))
        result = imageReadByte(a, out);
    else if (operation == QLatin1String("writeByte"))
        result = imageWriteByte(a, 0x3C);
    else
        result = imageWritePage(a, reinterpret_cast<const uint8_t *>(page.constData()));
    QCOMPARE(result, ok);

    if (operation.startsWith(QLatin1String("read")) && length > 0) {
        if (ok)
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), length), before.mid(address, length));
        else
            QCOMPARE(int(out[0]), 0);
    }
    if (operation.startsWith(QLatin1String("write"))) {
        QByteArray expected = before;
        // A refused write must leave the image as it was; an accepted one changes exactly the
        // length bytes at the address.
        if (ok)
            expected.replace(address, length, page.left(length));
        QCOMPARE(bound.image, expected);
    }
}

void TstEepromImage::nothingBound()
{
    // With nothing bound, byte operations fail and leave their output alone, readers give defaults
    // and a source count of 0, and reference writes and reads fail.
    eepromInit();
    eepromBindImage(nullptr);
    uint8_t out = 0x42;
    QVERIFY(!imageReadByte(0, &out));
    QCOMPARE(int(out), 0x42);
    QVERIFY(!imageWriteByte(0, 1));
    QCOMPARE(bytesOf(eepromReadDescriptor()), bytesOf(eepromDefaultDescriptor()));
    QCOMPARE(int(eepromReadNbSources()), 0);
    QCOMPARE(bytesOf(eepromReadSource(0)), bytesOf(eepromDefaultSource(0)));
    QCOMPARE(int(eepromReadNbReferences()), 0);
    const EEPROM_REF_STRUCT_V1 record = reference(1);
    QVERIFY(!eepromWriteReference(&record));
    EEPROM_REF_STRUCT_V1 read;
    QVERIFY(!eepromReadReference(1, &read));
}

QTEST_GUILESS_MAIN(TstEepromImage)
#include "tst_eepromimage.moc"
