#pragma once

#include "OrlaParams.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

// What the board's answers mean, as pure functions over their bytes. Nothing
// here touches the port, the queue or a widget. Numbers are read in the C
// locale whatever the process locale is. Parsers that fill OrlaParams change
// only the fields their answer carries and keep the rest.
namespace AnswerParsers
{

// RALL parameter dump (the lines before the closing ANSWER).
struct RallDump {
    std::array<CalibrationPoint, 4> calibrationPoints{};
    QString serialNumber;
    std::optional<quint32> sensorStartRow; // unset when its hex field does not convert
};
// Invalid unless there are 19 or 20 lines. Point fields that do not convert read as 0.
std::optional<RallDump> parseRall(const QList<QByteArray> &lines);

// GINF identity record: fixed-position hex fields. The fields after the
// first 18 characters are present only when the line is long enough.
struct GinfRecord {
    struct Geometry {
        quint32 imageWidth = 0;
        quint32 binnedLines = 0;
        quint32 sensorLines = 0;
    };
    struct BitDepths {
        quint8 adcBitDepth = 0;
        quint8 sampleBitDepth = 0;
        bool fullRange = false;
    };
    int firmwareVersion = 0;
    int moduleType = 0;
    quint32 integrationTimeMs = 0;
    float gain = 0.0f;
    std::optional<Geometry> geometry;        // 30 characters or more
    std::optional<int> sensorType;           // 32 or more
    std::optional<quint32> lineStep;         // 36 or more
    std::optional<BitDepths> bitDepths;      // 42 or more
    std::optional<quint8> apparentBitDepth;  // 44 or more
};
constexpr int ginfMinimumLength = 18;
// value: the record's value text (its length is the character count).
// Invalid when shorter than 18 characters or when the firmware field is 0.
// Fields that do not convert read as 0.
std::optional<GinfRecord> parseGinf(const QByteArray &value);
// Stores firmware, module type and whatever geometry and bit depths the record
// carries (fullScale follows the bit depths). Exposure and gain are left to
// the caller, which may keep the user's values.
void applyGinf(const GinfRecord &record, OrlaParams &params);

// GADV advanced parameters. Revisions 1 to 3 fill type, method, start, stop,
// point count (and laser wavelength from revision 2), each field as it
// converts; another revision is logged and changes nothing. Returns the
// revision, or nothing when the line does not even carry one.
std::optional<unsigned> parseGadv(const QByteArray &line, OrlaParams &params);
// Module type after a GADV answer: a Raman spectrometer forces 1 unless the
// module is of type 5 or 9.
int moduleTypeForSpectrometer(int spectrometerType, int moduleType);

// GSWC selective-wavelength calibration. Only revision 1 is read; returns
// whether the record was updated (and is to be broadcast).
bool parseGswc(const QByteArray &line, OrlaParams &params);

// GSOC second-order correction. Marks the record received in any case;
// returns whether the revision converted (and the record is to be broadcast).
bool parseGsoc(const QByteArray &line, OrlaParams &params);

// Answers read through a 32-byte text buffer: lines of 32 bytes or more are
// not parsed.
constexpr int fixedBufferLength = 32;
// GADE device-side dark: sets deviceDark to value > 0. Returns whether it
// parsed; the caller broadcasts the record either way.
bool parseGade(const QByteArray &line, OrlaParams &params);
// GBLV black level.
std::optional<int> parseGblv(const QByteArray &line);
// UV8R: the four ADC readings of the light-source module.
std::optional<QVector<double>> parseUv8r(const QByteArray &line);
// GBTP: the device value of intercom key 1.
std::optional<float> parseGbtp(const QByteArray &line);

// PHYSIO "NNN-MMM": battery (N) and thermistor (M) readings.
struct PhysioReading {
    float batteryVolts = 0.0f;
    float temperatureCelsius = 0.0f;
    QString batteryText;     // "100%", "80%", ... "LOW"
    QString temperatureText; // three significant digits and "°C"
};
// Invalid unless both fields are three decimal digits around a dash.
std::optional<PhysioReading> parsePhysio(const QByteArray &piece);

// "OVERLOAD 1" shows the overload marker (true), "OVERLOAD 0" hides it
// (false); anything else changes nothing.
std::optional<bool> parseOverload(const QByteArray &line);

} // namespace AnswerParsers
