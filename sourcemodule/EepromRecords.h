#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

// Records of a light-source module's memory, byte for byte as stored:
// little-endian numbers, IEEE 754 single-precision reals. The layouts need no
// packing; the assertions below keep them exact.

// Module descriptor, at address 0.
struct EEPROM_DEFINITION_STRUCT_V1 {
    uint8_t isValid;
    uint8_t module_ID;
    uint8_t EEPROMVersion;
    uint8_t reserved;
    int32_t moduleSerialNumber;
    char moduleName[16];    // NUL-terminated
    char moduleComment[64]; // NUL-terminated
};

// Multi-exposure settings of one source for one camera.
struct EEPROM_MULTI_EXPOSURE_STRUCT {
    uint8_t targetCamera; // 0 none, 1 MT9M001, 2 IMX334, 3 IMX464
    uint8_t zoneId[16];   // per zone, the exposure setting it uses
    uint8_t reserved1[3];
    int32_t multiExpoNbZones;
    int32_t multiExpoNbRepetitions;
    int32_t lowerBoundaryNm[15]; // zones 1 to 15; zone 0 starts at 0
    int32_t expoTimeUs[16];
    int32_t gainmdB[16];
    uint8_t forceMultiExposure;
    uint8_t reserved2[3];
};

// One light source; the form in which every source record is handed on.
struct EEPROM_SOURCE_STRUCT_V4 {
    char name[14]; // NUL-terminated, Latin-1
    uint8_t nbLEDs;
    uint8_t triggerButtonBitfield;
    uint8_t channelId;
    uint8_t isPWMAvailable;
    uint8_t isPWMForced;
    uint8_t minPWMValuePercent;
    uint8_t maxPWMValuePercent;
    uint8_t defaultPWMValuePercent;
    uint8_t reserved1[2];
    int32_t minPWMPeriodUs;
    int32_t maxPWMPeriodUs;
    int32_t defaultPWMPeriodUs;
    uint8_t isDACAvailable;
    uint8_t isDACForced;
    uint8_t minDACValuePercent;
    uint8_t maxDACValuePercent;
    uint8_t defaultDACValuePercent;
    uint8_t reserved2[3];
    float DACEquationCoeff0;
    float DACEquationCoeff1;
    int32_t preheatInactivityTimeMs; // -1 when not set
    int32_t cumulatedUsedTimeMs;
    int32_t minPreheatTimeMs;
    int32_t maxPreheatTimeMs;
    EEPROM_MULTI_EXPOSURE_STRUCT multiExposureParametersArray[8]; // block b: camera entry b
    char Commentary[32];                                          // NUL-terminated
};

// Older source records, read and converted to version 4, never written.

// Multi-exposure block of version-1 records: no repetition count.
struct EEPROM_MULTI_EXPOSURE_STRUCT_V1 {
    uint8_t targetCamera;
    uint8_t zoneId[16];
    uint8_t reserved1[3];
    int32_t multiExpoNbZones;
    int32_t lowerBoundaryNm[15];
    int32_t expoTimeUs[16];
    int32_t gainmdB[16];
    uint8_t forceMultiExposure;
    uint8_t reserved2[3];
};

struct EEPROM_SOURCE_STRUCT_V1 {
    char name[14];
    uint8_t nbLEDs;
    uint8_t triggerButtonBitfield;
    uint8_t channelId;
    uint8_t isPWMAvailable;
    uint8_t minPWMValuePercent;
    uint8_t maxPWMValuePercent;
    int32_t cumulatedUsedTimeMs;
    int32_t minPreheatTimeMs;
    int32_t maxPreheatTimeMs;
    EEPROM_MULTI_EXPOSURE_STRUCT_V1 multiExposureParametersArray[8];
    char Commentary[32];
};

struct EEPROM_SOURCE_STRUCT_V2 {
    char name[14];
    uint8_t nbLEDs;
    uint8_t triggerButtonBitfield;
    uint8_t channelId;
    uint8_t isPWMAvailable;
    uint8_t minPWMValuePercent;
    uint8_t maxPWMValuePercent;
    uint8_t ignored[4]; // not carried over
    int32_t cumulatedUsedTimeMs;
    int32_t minPreheatTimeMs;
    int32_t maxPreheatTimeMs;
    EEPROM_MULTI_EXPOSURE_STRUCT multiExposureParametersArray[8];
    char Commentary[32];
};

struct EEPROM_SOURCE_STRUCT_V3 {
    char name[14];
    uint8_t nbLEDs;
    uint8_t triggerButtonBitfield;
    uint8_t channelId;
    uint8_t isPWMAvailable;
    uint8_t isPWMForced;
    uint8_t minPWMValuePercent;
    uint8_t maxPWMValuePercent;
    uint8_t defaultPWMValuePercent;
    uint8_t reserved1[2];
    int32_t minPWMPeriodUs;
    int32_t maxPWMPeriodUs;
    int32_t defaultPWMPeriodUs;
    uint8_t ignored[4]; // not carried over
    int32_t cumulatedUsedTimeMs;
    int32_t minPreheatTimeMs;
    int32_t maxPreheatTimeMs;
    EEPROM_MULTI_EXPOSURE_STRUCT multiExposureParametersArray[8];
    char Commentary[32];
};

// One reference material: values[i] belongs to startNm + i * stepNm.
struct EEPROM_REF_STRUCT_V1 {
    uint8_t spectrumId;
    uint8_t recordFlag;
    uint8_t reserved[2];
    uint32_t nbPoints; // at most 2048
    float startNm;
    float stepNm;
    float values[2048];
};

// The records are copied byte for byte between memory and structures.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "records are stored little-endian");
static_assert(sizeof(EEPROM_DEFINITION_STRUCT_V1) == 88, "descriptor layout");
static_assert(offsetof(EEPROM_DEFINITION_STRUCT_V1, moduleComment) == 24, "descriptor layout");
static_assert(sizeof(EEPROM_MULTI_EXPOSURE_STRUCT) == 220, "multi-exposure layout");
static_assert(offsetof(EEPROM_MULTI_EXPOSURE_STRUCT, forceMultiExposure) == 216, "multi-exposure layout");
static_assert(sizeof(EEPROM_SOURCE_STRUCT_V4) == 1860, "source layout");
static_assert(offsetof(EEPROM_SOURCE_STRUCT_V4, minPWMPeriodUs) == 24, "source layout");
static_assert(offsetof(EEPROM_SOURCE_STRUCT_V4, DACEquationCoeff0) == 44, "source layout");
static_assert(offsetof(EEPROM_SOURCE_STRUCT_V4, preheatInactivityTimeMs) == 52, "source layout");
static_assert(offsetof(EEPROM_SOURCE_STRUCT_V4, multiExposureParametersArray) == 68, "source layout");
static_assert(offsetof(EEPROM_SOURCE_STRUCT_V4, Commentary) == 1828, "source layout");
static_assert(sizeof(EEPROM_MULTI_EXPOSURE_STRUCT_V1) == 216, "version-1 multi-exposure layout");
static_assert(offsetof(EEPROM_MULTI_EXPOSURE_STRUCT_V1, lowerBoundaryNm) == 24, "version-1 multi-exposure layout");
static_assert(offsetof(EEPROM_MULTI_EXPOSURE_STRUCT_V1, forceMultiExposure) == 212, "version-1 multi-exposure layout");
static_assert(sizeof(EEPROM_SOURCE_STRUCT_V1) == 1792, "version-1 source layout");
static_assert(offsetof(EEPROM_SOURCE_STRUCT_V1, multiExposureParametersArray) == 32, "version-1 source layout");
static_assert(offsetof(EEPROM_SOURCE_STRUCT_V1, Commentary) == 1760, "version-1 source layout");
static_assert(sizeof(EEPROM_SOURCE_STRUCT_V2) == 1828, "version-2 source layout");
static_assert(offsetof(EEPROM_SOURCE_STRUCT_V2, cumulatedUsedTimeMs) == 24, "version-2 source layout");
static_assert(offsetof(EEPROM_SOURCE_STRUCT_V2, Commentary) == 1796, "version-2 source layout");
static_assert(sizeof(EEPROM_SOURCE_STRUCT_V3) == 1844, "version-3 source layout");
static_assert(offsetof(EEPROM_SOURCE_STRUCT_V3, cumulatedUsedTimeMs) == 40, "version-3 source layout");
static_assert(offsetof(EEPROM_SOURCE_STRUCT_V3, multiExposureParametersArray) == 52, "version-3 source layout");
static_assert(offsetof(EEPROM_SOURCE_STRUCT_V3, Commentary) == 1812, "version-3 source layout");
static_assert(sizeof(EEPROM_REF_STRUCT_V1) == 8208, "reference layout");
static_assert(offsetof(EEPROM_REF_STRUCT_V1, values) == 16, "reference layout");

Q_DECLARE_METATYPE(EEPROM_DEFINITION_STRUCT_V1)
Q_DECLARE_METATYPE(EEPROM_SOURCE_STRUCT_V4)
Q_DECLARE_METATYPE(EEPROM_REF_STRUCT_V1)
