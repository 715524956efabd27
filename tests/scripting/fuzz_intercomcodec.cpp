// Feeds the router's payload decoders arbitrary payloads, as a script may
// send them under opcodes 13, 14, 18 and 22, and checks what they accept.
//
// Input: the payload itself (at most 65535 bytes are used, the most a packet
// carries). Every decoder runs on it. An accepted payload must account for
// the bytes it claims, and must survive the way back: a device-value write has
// the layout of the application's opcode 12, a math answer that of opcode 17.
#include "IntercomCodec.h"
#include "IntercomPacket.h"

#include <QByteArray>
#include <QtGlobal>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Same float on the wire; NaNs may lose their payload bits on the way.
bool sameValue(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

void checkRead(const unsigned char *p, int length)
{
    const auto keys = IntercomCodec::decodeReadDeviceValues(p, length);
    if (!keys)
        return;
    check(length >= 1 && int(keys->size()) == p[0]);
    check(1 + 4 * int(keys->size()) <= length);
}

void checkWrite(const unsigned char *p, int length)
{
    const auto write = IntercomCodec::decodeWriteDeviceValues(p, length);
    if (!write)
        return;
    const int count = int(write->keys.size());
    check(length >= 1 && count == p[0]);
    check(int(write->types.size()) == count && int(write->lengths.size()) == count);
    qint64 valueBytes = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 width = IntercomCodec::deviceValueWidth(write->types[size_t(i)], write->lengths[size_t(i)]);
        check(width >= 0);
        valueBytes += width;
    }
    check(valueBytes == write->values.size());
    const qint64 used = 1 + 9 * qint64(count) + valueBytes;
    check(used <= length);

    const auto rebuilt = IntercomCodec::deviceValuesPayload(count, write->keys.data(), write->types.data(),
                                                            write->lengths.data(), write->values.constData());
    check(bool(rebuilt));
    check(*rebuilt == QByteArray(reinterpret_cast<const char *>(p), int(used)));
}

void checkSpectrum(const QString &name, const BaseSpectrum &spectrum)
{
    check(!name.isEmpty());
    check(!spectrum.x.isEmpty() && spectrum.x.size() == spectrum.y.size());
    check(spectrum.x.size() <= 0xFFFF);
}

void checkMathAnswer(const unsigned char *p, int length)
{
    const auto answer = IntercomCodec::decodePipeMathAnswer(p, length);
    if (!answer)
        return;
    checkSpectrum(answer->name, answer->spectrum);
    check(8 * answer->spectrum.x.size() + 6 <= length);

    // A re-encoded name may grow (replacement characters) past one packet.
    const auto again = IntercomCodec::pipeMathSpectrumPayload(answer->name, answer->spectrum.x, answer->spectrum.y);
    if (!again)
        return;
    const auto back =
        IntercomCodec::decodePipeMathAnswer(reinterpret_cast<const unsigned char *>(again->constData()), again->size());
    check(bool(back));
    check(back->name == answer->name);
    check(back->spectrum.x.size() == answer->spectrum.x.size());
    for (int i = 0; i < answer->spectrum.x.size(); ++i) {
        check(sameValue(back->spectrum.x[i], answer->spectrum.x[i]));
        check(sameValue(back->spectrum.y[i], answer->spectrum.y[i]));
    }
}

void checkColoAnswer(const unsigned char *p, int length)
{
    const auto answer = IntercomCodec::decodeColoAnswer(p, length);
    if (!answer)
        return;
    checkSpectrum(answer->name, answer->spectrum);
    check(8 * answer->spectrum.x.size() + 8 <= length);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(dropMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The fuzzer's buffer is exactly size bytes: the sanitizer sees any read past it.
    const int length = int(qMin(size, size_t(VeltranovaIntercomData::maxPayloadLength)));
    const unsigned char *p = data;
    checkRead(p, length);
    checkWrite(p, length);
    checkMathAnswer(p, length);
    checkColoAnswer(p, length);
    return 0;
}
