#pragma once

#include "BaseSpectrum.h"
#include "Colorimetry.h"
#include "DeviceValueType.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace VeltranovaIntercomData
{
struct Packet;
}

// Payload layouts of the intercom opcodes: decoders of what scripts send and
// builders of what the application sends. Pure functions; a payload that is
// too short or inconsistent is logged and refused, never read past its end.
namespace IntercomCodec
{

enum Opcode : int {
    OP_SET_INTEGRATION_TIME = 1,
    OP_SET_GAIN = 2,
    OP_CAPTURE = 3,
    OP_ADC_CAPTURE = 5,
    OP_SOURCE_ON = 6,
    OP_SOURCE_OFF = 7,
    OP_SOURCE_PWM = 8,
    OP_CAPTURE_DATA = 9,
    OP_ADC_DATA = 11,
    OP_DEVICE_VALUES = 12,
    OP_READ_DEVICE_VALUES = 13,
    OP_WRITE_DEVICE_VALUES = 14,
    OP_SOURCE_DAC = 15,
    OP_SOURCE_DAC_PWM = 16,
    OP_PIPE_MATH_SPECTRUM = 17,
    OP_PIPE_MATH_ANSWER = 18,
    OP_DARK_CAPTURE = 19,
    OP_REFERENCE_CAPTURE = 20,
    OP_COLO_RESULT = 21,
    OP_COLO_ANSWER = 22,
};

// Opcode 9 (and 17) carry 8 bytes per point in a payload of at most 65535 bytes.
constexpr int maxSpectrumPoints = 8191;
constexpr int coloResultValueCount = 36;

// Bytes that a script's payload must hold for the fixed layouts (source
// numbers, PWM and DAC bytes); 0 for opcodes with optional or variable ones.
int requiredPayloadLength(int opcode);

// A gain sent by a script (opcode 2): thousandths of a decade for sensor type
// 1, thousandths of the gain for the others.
float gainFromScript(float value, int sensorType);
// A script's exposure (ms) and gain held to the board's ranges on arrival, so
// no later step sees a value it cannot convert; empty for NaN.
std::optional<float> scriptExposure(float exposureMs);
std::optional<float> scriptGain(float gain, int sensorType);

// What each destination of a script's packet asks of the router, in order:
// forward to every script, execute here, both, or nothing.
enum DestinationAction : int {
    DESTINATION_SKIP = 0,
    DESTINATION_FORWARD = 1,
    DESTINATION_EXECUTE = 2,
    DESTINATION_FORWARD_AND_EXECUTE = DESTINATION_FORWARD | DESTINATION_EXECUTE,
};
std::vector<DestinationAction> destinationActions(const VeltranovaIntercomData::Packet &packet);
// How many times an application packet goes to the link: once per destination
// that differs from the sender and is a script party (0, 7 or 8).
int outgoingTransferCount(const VeltranovaIntercomData::Packet &packet);

// Bytes a value of that type takes in a values block; -1 for an unknown type.
qint64 deviceValueWidth(int type, uint32_t length);

// Opcode 13: count byte, then the keys (32-bit).
std::optional<std::vector<uint32_t>> decodeReadDeviceValues(const unsigned char *payload, int length);

// Opcode 14: count byte, keys (32-bit), type bytes, lengths (32-bit), then the
// values end to end, each as wide as its type. Everything is copied out, in
// host order and aligned, so receivers may index the arrays directly.
struct DeviceValueWrite {
    std::vector<uint32_t> keys;
    std::vector<DEVICE_VALUE_TYPE_T> types;
    std::vector<uint32_t> lengths;
    QByteArray values; // exactly the bytes the types account for
};
std::optional<DeviceValueWrite> decodeWriteDeviceValues(const unsigned char *payload, int length);

// Opcode 18 (math engine) and 22 (colorimetry peer): a named spectrum. Refused
// when the name is empty, the count is 0 or the values are incomplete.
struct PipeSpectrumAnswer {
    QString name;
    BaseSpectrum spectrum;
};
std::optional<PipeSpectrumAnswer> decodePipeMathAnswer(const unsigned char *payload, int length);

struct ColoAnswer {
    QString name;
    BaseSpectrum spectrum;
    uint8_t illuminant = 0; // A 0, B 1, C 2, D50 3, D65 4, E 5
    uint8_t degree = 0;     // observer byte
};
std::optional<ColoAnswer> decodeColoAnswer(const unsigned char *payload, int length);

// Payload builders. Nothing is returned when the message does not fit a
// packet or its arrays disagree; the reason is logged.
std::optional<QByteArray> capturePayload(const QVector<double> &x, const QVector<double> &y);
std::optional<QByteArray> adcPayload(const QVector<double> &values);
// Values lie end to end in values, each as wide as its type; a value of an
// unknown type is logged and takes no bytes.
std::optional<QByteArray> deviceValuesPayload(int count, const uint32_t *keys, const DEVICE_VALUE_TYPE_T *types,
                                              const uint32_t *lengths, const void *values);
std::optional<QByteArray> pipeMathSpectrumPayload(const QString &pipeName, const QVector<double> &x,
                                                  const QVector<double> &y);
std::optional<QByteArray> coloResultPayload(const QString &sampleName,
                                            const std::array<float, coloResultValueCount> &values);
// The record in the order of opcode 21: positions 22 to 36, 1 to 17, 19 to 21,
// then the colour temperature (position 18, the copy of v*, is not sent).
std::array<float, coloResultValueCount> coloResultValues(const ColorimetryRecord &record);

// An application packet: source 1, one destination.
void fillApplicationPacket(VeltranovaIntercomData::Packet &packet, int opcode, int destination,
                           const QByteArray &payload);

} // namespace IntercomCodec
