#pragma once
// Module memory images for the tests: erased memory, records of every
// version at their places, reference records.

#include "EepromImage.h"

#include <QByteArray>

#include <cstring>

namespace ModuleImages
{

inline QByteArray erased()
{
    return QByteArray(EepromMap::imageSize, char(0xFF));
}

template <typename Record> void put(QByteArray &image, int address, const Record &record)
{
    std::memcpy(image.data() + address, &record, sizeof record);
}

template <typename Record> Record zeroed()
{
    Record r;
    std::memset(&r, 0, sizeof r);
    return r;
}

inline EEPROM_DEFINITION_STRUCT_V1 descriptor(const char *name = "LS-4 module", int serial = 4711)
{
    auto d = zeroed<EEPROM_DEFINITION_STRUCT_V1>();
    d.isValid = 1;
    d.module_ID = 7;
    d.EEPROMVersion = 1;
    d.moduleSerialNumber = serial;
    std::strncpy(d.moduleName, name, sizeof d.moduleName - 1);
    std::strncpy(d.moduleComment, "four channels", sizeof d.moduleComment - 1);
    return d;
}

// Fields common to every version, with values no default has.
template <typename Source> void fillCommon(Source &s, int index)
{
    std::strncpy(s.name, index == 0 ? "LED365" : "LED405", sizeof s.name - 1);
    s.nbLEDs = 3;
    s.triggerButtonBitfield = 2;
    s.channelId = uint8_t(5 + index);
    s.isPWMAvailable = 1;
    s.minPWMValuePercent = 7;
    s.maxPWMValuePercent = 90;
    s.cumulatedUsedTimeMs = 123456;
    s.minPreheatTimeMs = 500;
    s.maxPreheatTimeMs = 60000;
    std::strncpy(s.Commentary, "kept comment", sizeof s.Commentary - 1);
}

// Block b of a record: camera, three zones, settings and a forced flag.
template <typename Block> void fillBlock(Block &block, int b)
{
    block.targetCamera = uint8_t(b < 3 ? b + 1 : 0);
    block.multiExpoNbZones = 3;
    for (int z = 0; z < 3; ++z)
        block.zoneId[z] = uint8_t(z + b);
    block.lowerBoundaryNm[0] = 450;
    block.lowerBoundaryNm[1] = 600;
    for (int s = 0; s < 16; ++s) {
        block.expoTimeUs[s] = 1000 * (s + 1) + b;
        block.gainmdB[s] = -100 * s;
    }
    block.forceMultiExposure = b == 0 ? 1 : 0;
}

// The eight 220-byte blocks, four repetitions each.
template <typename Source> void fillBlocks(Source &s)
{
    for (int b = 0; b < 8; ++b) {
        fillBlock(s.multiExposureParametersArray[b], b);
        s.multiExposureParametersArray[b].multiExpoNbRepetitions = 4;
    }
}

// Versions 3 and 4: the PWM fields versions 1 and 2 lack.
template <typename Source> void fillPwm(Source &s, int index)
{
    fillCommon(s, index);
    s.isPWMForced = 1;
    s.defaultPWMValuePercent = 33;
    s.minPWMPeriodUs = 70;
    s.maxPWMPeriodUs = 7000;
    s.defaultPWMPeriodUs = 700;
    fillBlocks(s);
}

inline EEPROM_SOURCE_STRUCT_V1 sourceV1(int index)
{
    auto s = zeroed<EEPROM_SOURCE_STRUCT_V1>();
    fillCommon(s, index);
    for (int b = 0; b < 8; ++b)
        fillBlock(s.multiExposureParametersArray[b], b);
    return s;
}

inline EEPROM_SOURCE_STRUCT_V2 sourceV2(int index)
{
    auto s = zeroed<EEPROM_SOURCE_STRUCT_V2>();
    fillCommon(s, index);
    std::memset(s.ignored, 0x5A, sizeof s.ignored);
    fillBlocks(s);
    return s;
}

inline EEPROM_SOURCE_STRUCT_V3 sourceV3(int index)
{
    auto s = zeroed<EEPROM_SOURCE_STRUCT_V3>();
    fillPwm(s, index);
    // Where version 4 keeps its DAC flags and percents: must not be carried over.
    std::memset(s.ignored, 0x01, sizeof s.ignored);
    return s;
}

inline EEPROM_SOURCE_STRUCT_V4 sourceV4(int index)
{
    auto s = zeroed<EEPROM_SOURCE_STRUCT_V4>();
    fillPwm(s, index);
    s.isDACAvailable = 1;
    s.isDACForced = 1;
    s.minDACValuePercent = 5;
    s.maxDACValuePercent = 95;
    s.defaultDACValuePercent = 45;
    s.DACEquationCoeff0 = 0.5f;
    s.DACEquationCoeff1 = -2.25f;
    s.preheatInactivityTimeMs = 30000;
    return s;
}

// An erased memory with a descriptor and `count` records of one version.
inline QByteArray withSources(int version, int count = 2)
{
    QByteArray image = erased();
    put(image, 0, descriptor());
    image[EepromMap::sourceCountAddress] = char(count);
    image[EepromMap::sourceVersionAddress] = char(version);
    const int size = EepromMap::sourceRecordSize(version);
    for (int i = 0; i < count; ++i) {
        const int at = EepromMap::firstSourceAddress + i * size;
        switch (version) {
        case 1:
            put(image, at, sourceV1(i));
            break;
        case 2:
            put(image, at, sourceV2(i));
            break;
        case 3:
            put(image, at, sourceV3(i));
            break;
        default:
            put(image, at, sourceV4(i));
            break;
        }
    }
    return image;
}

inline EEPROM_REF_STRUCT_V1 reference(uint8_t spectrumId, float firstValue = 0.25f)
{
    auto r = zeroed<EEPROM_REF_STRUCT_V1>();
    r.spectrumId = spectrumId;
    r.recordFlag = 1;
    r.nbPoints = 2048;
    r.startNm = 380.0f;
    r.stepNm = 0.5f;
    for (int i = 0; i < 2048; ++i)
        r.values[i] = firstValue + float(i) / 4096.0f;
    return r;
}

// A valid reference area holding the given records in order.
inline void putReferences(QByteArray &image, const QList<EEPROM_REF_STRUCT_V1> &records)
{
    image[EepromMap::referenceCountAddress] = char(records.size());
    image[EepromMap::referenceFlagAddress] = char(1);
    for (int k = 0; k < records.size(); ++k)
        put(image, EepromMap::referenceRecordAddress(k), records.at(k));
}

// A module whose memory holds something in every part the connection's
// block reads (0x0000-0x00FF, 0x0100-0x40FF, 0x8000-0x9FFF) leave out: ten
// version-4 sources (record 9 at 0x4266 and the end of record 8 beyond
// 0x40FF), marks from the end of record 9 to 0x7FFF, a reference record 0
// of 1000 points whose unused value slots are erased, a record 1 at 0xA012
// and marks from its end to 0xFFFF.
inline QByteArray markedModule()
{
    QByteArray image = withSources(4, 10);
    const int tableEnd = EepromMap::sourceRecordAddress(10, int(sizeof(EEPROM_SOURCE_STRUCT_V4)));
    for (int i = tableEnd; i < EepromMap::referenceCountAddress; ++i)
        image[i] = char(0x40 + i % 61);
    EEPROM_REF_STRUCT_V1 first = reference(0);
    first.nbPoints = 1000;
    std::memset(first.values + 1000, 0xFF, sizeof first.values - 1000 * sizeof(float));
    putReferences(image, {first, reference(1, 0.5f)});
    for (int i = EepromMap::referenceRecordAddress(2); i < EepromMap::imageSize; ++i)
        image[i] = char(0x80 + i % 59);
    return image;
}

// Binds the image for the record functions for one test's lifetime.
class BoundImage
{
public:
    explicit BoundImage(const QByteArray &bytes) : image(bytes)
    {
        eepromInit();
        eepromBindImage(&image);
    }
    ~BoundImage()
    {
        eepromBindImage(nullptr);
        eepromBindKnownBytes(nullptr);
        eepromClearSourceCache();
    }
    BoundImage(const BoundImage &) = delete;
    BoundImage &operator=(const BoundImage &) = delete;

    QByteArray image;
};

} // namespace ModuleImages
