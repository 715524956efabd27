/*
 * Checks the router between scripts and the application. Packets handed to LegacyIntercom through
 * onNewPacket become signals, and a Recorder turns each signal into one line, so a table can
 * state, for each opcode and payload, what must be emitted or which warning drops the packet.
 * IntercomCodec is checked on its own for destination routing and for the layout and limits of
 * capture, ADC, device-value, math and colorimetry payloads. ScriptSettings is checked for each
 * script's own exposure and gain. The end-to-end slots connect real TCP clients to the port chosen
 * in initTestCase and read frames back through ClientInbox. The router is one instance shared by
 * every slot, so slot order matters where noted.
 */
#include "IntercomCodec.h"
#include "IntercomPacket.h"
#include "LegacyIntercom.h"
#include "LogLimits.h"
#include "PacketTestSupport.h"
#include "PyLink.h"
#include "ScriptSettings.h"
#include "TestWaits.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

#include <cstring>
#include <memory>

Q_DECLARE_METATYPE(CaptureConditions)

using VeltranovaIntercomData::Packet;
using VeltranovaIntercomData::PacketStreamReader;

namespace
{

// Little-endian, like the counts, keys and lengths in the frames.
QByteArray u16(uint16_t v)
{
    char b[2];
    qToLittleEndian<quint16>(v, b);
    return QByteArray(b, 2);
}

QByteArray u32(uint32_t v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    return QByteArray(b, 4);
}

QByteArray f32(float v)
{
    // The float's bit pattern is copied, not converted, so NaN and infinities reach the payload
    // unchanged.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u32(bits);
}

QByteArray hex(const char *text)
{
    // fromHex skips the spaces, so the tables can group bytes by field.
    return QByteArray::fromHex(text);
}

// A name field: 2-byte byte count, then the bytes.
QByteArray name(const QByteArray &bytes)
{
    // The count is of the bytes given.
    return u16(uint16_t(bytes.size())) + bytes;
}

// A named spectrum as opcodes 17 and 18 lay it out (opcode 22 puts
// illuminant and observer after the name).
QByteArray spectrumBlock(const QVector<float> &x, const QVector<float> &y)
{
    // Header: array count 2 (X and Y), a 16-bit point count and a value width of 4 bytes; then all
    // X values, then all Y values.
    QByteArray out = hex("02") + u16(uint16_t(x.size())) + hex("04");
    for (float v : x)
        out += f32(v);
    for (float v : y)
        out += f32(v);
    return out;
}

QString numbers(const QVector<double> &values)
{
    QStringList texts;
    for (double v : values)
        texts << QString::number(v, 'g', 6);
    return texts.join(',');
}

template <typename T> QString integers(int count, const T *values)
{
    QStringList texts;
    // Each value is widened to qint64 so that unsigned 32-bit keys and enum types print as plain
    // numbers; 0x01020304 prints as 16909060.
    for (int i = 0; i < count; ++i)
        texts << QString::number(qint64(values[i]));
    return texts.join(',');
}

// Every signal of the router as one line, in emission order.
class Recorder
{
public:
    // The line formats below are what the tables in opcodeTable_data compare against.
    explicit Recorder(LegacyIntercom *intercom)
    {
        // Every connection uses the member context, so destroying the recorder in cleanup cuts
        // them before the next slot's recorder starts recording.
        QObject *ctx = &context;
        QObject::connect(intercom, &LegacyIntercom::requestCapture, ctx, [this] { lines << "capture"; });
        QObject::connect(intercom, &LegacyIntercom::requestDarkCapture, ctx, [this] { lines << "dark"; });
        QObject::connect(intercom, &LegacyIntercom::requestRefCapture, ctx, [this] { lines << "reference"; });
        QObject::connect(intercom, &LegacyIntercom::requestSetSourceId, ctx,
                         [this](int index) { lines << QStringLiteral("source %1").arg(index); });
        QObject::connect(intercom, &LegacyIntercom::requestAdcCapture, ctx, [this] { lines << "adc"; });
        QObject::connect(intercom, &LegacyIntercom::requestSourceStateChange, ctx,
                         [this](int id, int on) { lines << QStringLiteral("state %1 %2").arg(id).arg(on); });
        QObject::connect(intercom, &LegacyIntercom::requestSourcePwmChange, ctx,
                         [this](int id, int pwm) { lines << QStringLiteral("pwm %1 %2").arg(id).arg(pwm); });
        QObject::connect(intercom, &LegacyIntercom::requestSourceDacChange, ctx,
                         [this](int id, int dac) { lines << QStringLiteral("dac %1 %2").arg(id).arg(dac); });
        QObject::connect(intercom, &LegacyIntercom::requestReadDeviceValues, ctx, [this](int nb, uint32_t *keys) {
            // Only nb keys are read from the pointer; with nb 0 the list is empty and the line
            // ends after "keys ".
            lines << QStringLiteral("read %1: keys %2").arg(nb).arg(integers(nb, keys));
        });
        QObject::connect(intercom, &LegacyIntercom::requestWriteDeviceValues, ctx,
                         [this](int nb, uint32_t *keys, DEVICE_VALUE_TYPE_T *types, uint32_t *lengths, void *values) {
                             // The values block carries no size, so it is summed from each type
                             // and length with deviceValueWidth; the hex then shows exactly the
                             // bytes the write covers.
                             qint64 valueBytes = 0;
                             for (int i = 0; i < nb; ++i)
                                 valueBytes += IntercomCodec::deviceValueWidth(types[i], lengths[i]);
                             const QByteArray block(static_cast<const char *>(values), int(valueBytes));
                             lines << QStringLiteral("write %1: keys %2; types %3; lengths %4; values %5")
                                          .arg(nb)
                                          .arg(integers(nb, keys), integers(nb, types), integers(nb, lengths),
                                               QString::fromLatin1(block.toHex()));
                         });
        QObject::connect(intercom, &LegacyIntercom::scriptExposureSet, ctx,
                         [this](float ms) { lines << QStringLiteral("exposure %1").arg(double(ms), 0, 'g', 6); });
        QObject::connect(intercom, &LegacyIntercom::scriptGainSet, ctx,
                         [this](float sent) { lines << QStringLiteral("gain sent %1").arg(double(sent), 0, 'g', 6); });
        QObject::connect(intercom, &LegacyIntercom::newPipeMathSpectrumOut, ctx,
                         [this](const QString &pipe, const BaseSpectrum &s) {
                             lines << QStringLiteral("math %1 x=%2 y=%3").arg(pipe, numbers(s.x), numbers(s.y));
                         });
        QObject::connect(intercom, &LegacyIntercom::newPipeColoSpectrumOut, ctx,
                         [this](const QString &sample, const BaseSpectrum &s, uint8_t illuminant, uint8_t degree) {
                             // illuminant and degree are cast to int so they print as numbers
                             // rather than as characters.
                             lines << QStringLiteral("colo %1 illuminant=%2 degree=%3 x=%4 y=%5")
                                          .arg(sample)
                                          .arg(int(illuminant))
                                          .arg(int(degree))
                                          .arg(numbers(s.x), numbers(s.y));
                         });
    }

    // Filled in emission order and compared whole, so an extra or missing signal fails.
    QStringList lines;

private:
    QObject context; // disconnects everything with the recorder
};

// Hands a packet to the router as the link does.
void deliver(LegacyIntercom *intercom, const Packet &packet)
{
    // Called by name through the meta-object with a direct connection, so every signal has fired
    // by the time deliver returns and the recorder can be checked at once.
    QVERIFY(QMetaObject::invokeMethod(intercom, "onNewPacket", Qt::DirectConnection,
                                      Q_ARG(VeltranovaIntercomData::Packet, packet)));
}

void execute(LegacyIntercom *intercom, int opcode, const QByteArray &payload)
{
    // Source 2 with only the application as destination, which destinationActions_data shows is
    // executed but not forwarded.
    deliver(intercom, *makePacket(2, {VeltranovaIntercomData::PARTY_APPLICATION}, opcode, payload));
}

// Reads what has arrived on a client and cuts it into frames.
struct ClientInbox {
    explicit ClientInbox(QTcpSocket &socket) : socket(socket) {}

    // Reads what has arrived, collects each complete frame and returns the total so far, so QTRY
    // loops can wait for a count; a partial frame waits in the reader.
    int poll()
    {
        reader.append(socket.readAll());
        auto p = std::make_unique<Packet>();
        while (reader.next(*p))
            frames << p->toFrame();
        return frames.size();
    }

    QTcpSocket &socket;
    PacketStreamReader reader;
    QList<QByteArray> frames;
};

} // namespace

// Every slot uses the same LegacyIntercom instance; init and cleanup give each slot a fresh
// Recorder, but the router's own state carries over, which is why exposureBeforeAnyBroadcast is
// declared first.
class TstLegacyIntercom : public QObject
{
    Q_OBJECT

private:
    LegacyIntercom *intercom = nullptr;
    std::unique_ptr<Recorder> recorder;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Runs first: no board's record has been seen yet.
    void exposureBeforeAnyBroadcast();
    void scriptGain_data();
    void scriptGain();
    void scriptConditions_data();
    void scriptConditions();
    void eachScriptKeepsItsOwnConditions();

    void opcodeTable_data();
    void opcodeTable();
    void shortOrInconsistentPacketsAreDropped_data();
    void shortOrInconsistentPacketsAreDropped();
    void unknownOpcodeIsLogged();
    void notANumberFloodIsThrottled_data();
    void notANumberFloodIsThrottled();
    void destinationActions_data();
    void destinationActions();
    void outgoingTransfers_data();
    void outgoingTransfers();

    void capturePayload_data();
    void capturePayload();
    void captureThatCannotBeSent_data();
    void captureThatCannotBeSent();
    void wideCapturesDoNotFloodTheLog();
    void adcPayload();
    void deviceValuesPayload_data();
    void deviceValuesPayload();
    void deviceValuesEndToEnd();
    void pipeMathSpectrumPayload();
    void pipeMathNameRoundTrip();
    void pipeMathSpectrumSizeLimit();
    void coloResultPayload();

    void endToEndThroughPyLink();
    void captureGoesToTheScriptThatAsked();
    void lostRequestClosesTheScriptsLink_data();
    void lostRequestClosesTheScriptsLink();
    void departedScriptsRequestsAreWithdrawn();
};

void TstLegacyIntercom::initTestCase()
{
    // A free port for this run's link, so that a running application is not disturbed.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    // Set before instance() is first called; the end-to-end slots read it back with
    // portFromOverride to connect.
    qputenv(PyLink::portVariable, QByteArray::number(port));
    intercom = LegacyIntercom::instance();
    // A second call must return the same router.
    QCOMPARE(LegacyIntercom::instance(), intercom);
}

void TstLegacyIntercom::init()
{
    // A new recorder per slot, so each slot's lines start empty.
    recorder = std::make_unique<Recorder>(intercom);
}

void TstLegacyIntercom::cleanup()
{
    recorder.reset();
}

void TstLegacyIntercom::exposureBeforeAnyBroadcast()
{
    // Opcode 1 sets the exposure; 25.5 lies inside the 0 to 24000 range that opcodeTable shows
    // held, so it comes through unchanged.
    execute(intercom, 1, f32(25.5f));
    // The exposure alone: nothing of a board's record that was never known.
    QCOMPARE(recorder->lines, QStringList{"exposure 25.5"});
}

// The gain a script sends, on each sensor: a decade's thousandths on sensor
// 1, the gain's on the others; held to the sensor's range.
void TstLegacyIntercom::scriptGain_data()
{
    QTest::addColumn<int>("sensorType");
    QTest::addColumn<float>("sent");
    QTest::addColumn<float>("gain"); // NaN: none
    const float inf = std::numeric_limits<float>::infinity();
    const float none = std::numeric_limits<float>::quiet_NaN();
    // On sensor 1 the gain is 10 to the power of sent/1000, held to 2..15: 1000 gives 10, and 3000
    // gives 1000, held to 15.
    QTest::newRow("1000 on sensor 1 is 10^1") << 1 << 1000.0f << 10.0f;
    QTest::newRow("3000 on sensor 1 is 10^3, held to 15") << 1 << 3000.0f << 15.0f;
    // On other sensors the gain is sent/1000: 3000 gives 3, and 1500 gives 1.5.
    QTest::newRow("3000 on sensor 2 is 3") << 2 << 3000.0f << 3.0f;
    QTest::newRow("1500 on sensor 3 is 1.5") << 3 << 1500.0f << 1.5f;
    // 0 gives 10^0 = 1, below sensor 1's lower bound of 2.
    QTest::newRow("0 on sensor 1 is 1, held to 2") << 1 << 0.0f << 2.0f;
    // 1 gives 0.001, the lowest gain allowed on sensor 2.
    QTest::newRow("1 (no value) on sensor 2 is held to 0.001") << 2 << 1.0f << 0.001f;
    // +inf goes to sensor 2's upper bound of 30, and -inf to sensor 1's lower bound of 2.
    QTest::newRow("+inf on sensor 2 held to 30") << 2 << inf << 30.0f;
    QTest::newRow("-inf on sensor 1 held to 2") << 1 << -inf << 2.0f;
    // NaN yields no gain at all rather than a held value.
    QTest::newRow("NaN is none") << 2 << none << none;
}

void TstLegacyIntercom::scriptGain()
{
    QFETCH(int, sensorType);
    QFETCH(float, sent);
    QFETCH(float, gain);
    const std::optional<float> converted = ScriptSettings::gain(sent, sensorType);
    // The NaN column marks rows that must give no value, since NaN cannot be compared for
    // equality.
    QCOMPARE(converted.has_value(), !std::isnan(gain));
    if (converted)
        QCOMPARE(*converted, gain);
}

// A script's conditions: its own exposure and gain, each only once it set
// it, the panel's for the rest; another script's settings never count.
void TstLegacyIntercom::scriptConditions_data()
{
    QTest::addColumn<QStringList>("settings"); // "A exposure 40", "B gain 3000"
    QTest::addColumn<CaptureConditions>("a");
    QTest::addColumn<CaptureConditions>("b");
    // Exposure 100 ms and gain 4 stand for the panel's settings in every row.
    const CaptureConditions panel{100, 4};
    QTest::newRow("nothing set: the panel's") << QStringList{} << panel << panel;
    // A's gain 3000 is 3 on sensor 2; B keeps its own exposure 250 with the panel's gain 4.
    QTest::newRow("A's gain after B's exposure")
        << QStringList{"A exposure 40", "B exposure 250", "A gain 3000"} << CaptureConditions{40, 3}
        << CaptureConditions{250, 4};
    QTest::newRow("gain only") << QStringList{"A gain 5000"} << CaptureConditions{100, 5} << panel;
    QTest::newRow("exposure only") << QStringList{"B exposure 7"} << panel << CaptureConditions{7, 4};
    // A later setting of the same script replaces the earlier one; the other script's interleaved
    // settings leave it alone.
    QTest::newRow("the last of its own")
        << QStringList{"A exposure 40", "A exposure 60", "B gain 2000", "A gain 8000", "B gain 6000"}
        << CaptureConditions{60, 8} << CaptureConditions{100, 6};
    // forget drops A's settings, so A falls back to the panel while B keeps its exposure.
    QTest::newRow("forgotten when it leaves")
        << QStringList{"A exposure 40", "B exposure 50", "A leaves"} << panel << CaptureConditions{50, 4};
}

void TstLegacyIntercom::scriptConditions()
{
    QFETCH(QStringList, settings);
    QFETCH(CaptureConditions, a);
    QFETCH(CaptureConditions, b);
    // Two plain objects stand for scripts; settings are looked up by the pointer passed in.
    QObject scriptA;
    QObject scriptB;
    ScriptSettings record;
    for (const QString &setting : settings) {
        // Each entry reads "<A|B> <exposure|gain|leaves> [value]"; any word other than leaves or
        // exposure is taken as gain.
        const QStringList words = setting.split(QLatin1Char(' '));
        const QObject *script = words[0] == QLatin1String("A") ? &scriptA : &scriptB;
        if (words[1] == QLatin1String("leaves"))
            record.forget(script);
        else if (words[1] == QLatin1String("exposure"))
            record.setExposure(script, words[2].toFloat());
        else
            record.setGain(script, words[2].toFloat());
    }
    const CaptureConditions panel{100, 4};
    // Sensor 2: the gain as sent, in thousandths.
    QCOMPARE(record.conditions(&scriptA, panel, 2), a);
    QCOMPARE(record.conditions(&scriptB, panel, 2), b);
}

// Through the link: A sets 40 ms, B 250 ms, then A its gain in a packet of
// its own. A's captures are at 40 ms, B's at 250 ms with the panel's gain.
void TstLegacyIntercom::eachScriptKeepsItsOwnConditions()
{
    // The port set in initTestCase, read back through portFromOverride.
    const quint16 port = PyLink::portFromOverride(qgetenv(PyLink::portVariable));
    QTcpSocket clientA;
    QTcpSocket clientB;
    for (QTcpSocket *client : {&clientA, &clientB}) {
        client->connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(client->waitForConnected(TestWaits::conditionMs));
    }
    QList<const QObject *> setters; // the link's end of each script, in order
    // requester() is read inside the signal, while the packet is being handled, so it names the
    // link end of the script that sent it.
    const QMetaObject::Connection exposures = connect(intercom, &LegacyIntercom::scriptExposureSet, this,
                                                      [&] { setters << intercom->requester(); });
    const QMetaObject::Connection gains =
        connect(intercom, &LegacyIntercom::scriptGainSet, this, [&] { setters << intercom->requester(); });
    clientA.write(makePacket(2, {1}, 1, f32(40))->toFrame());
    // Each write waits for its own signal, so the three settings are handled in the order sent.
    QTRY_COMPARE_WITH_TIMEOUT(setters.size(), 1, TestWaits::conditionMs);
    clientB.write(makePacket(2, {1}, 1, f32(250))->toFrame());
    QTRY_COMPARE_WITH_TIMEOUT(setters.size(), 2, TestWaits::conditionMs);
    clientA.write(makePacket(2, {1}, 2, f32(3000))->toFrame());
    QTRY_COMPARE_WITH_TIMEOUT(setters.size(), 3, TestWaits::conditionMs);
    disconnect(exposures);
    disconnect(gains);
    // A's exposure and A's gain came from the same requester, and B's exposure from another.
    QCOMPARE(setters[0], setters[2]);
    QVERIFY(setters[0] != setters[1]);

    const CaptureConditions panel{100, 4};
    // 3000 sent on sensor 2 is gain 3; B has no gain of its own, so it keeps the panel's 4.
    QCOMPARE(intercom->conditionsOf(setters[0], panel, 2), (CaptureConditions{40, 3}));
    QCOMPARE(intercom->conditionsOf(setters[1], panel, 2), (CaptureConditions{250, 4}));
    // Without a requester, the panel's conditions apply unchanged.
    QCOMPARE(intercom->conditionsOf(nullptr, panel, 2), panel);
}

void TstLegacyIntercom::opcodeTable_data()
{
    QTest::addColumn<int>("opcode");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("emitted");

    QTest::newRow("1 exposure") << 1 << f32(100) << QStringList{"exposure 100"};
    // A payload shorter than four bytes leaves the exposure at 1 ms.
    QTest::newRow("1 exposure in a 2-byte payload is 1 ms") << 1 << hex("0000") << QStringList{"exposure 1"};
    // The gain as sent: its meaning depends on the sensor (scriptGain).
    QTest::newRow("2 gain 1000") << 2 << f32(1000) << QStringList{"gain sent 1000"};
    QTest::newRow("2 gain 0") << 2 << f32(0) << QStringList{"gain sent 0"};
    // An empty gain payload is passed on as 1.
    QTest::newRow("2 gain without a value is 1") << 2 << QByteArray() << QStringList{"gain sent 1"};
    // Hostile values are held to the board's ranges on arrival.
    const float inf = std::numeric_limits<float>::infinity();
    // 1e30 and +inf hit the upper bound of 24000, -5 hits the lower bound of 0, and NaN emits
    // nothing.
    QTest::newRow("1 exposure 1e30 held to 24000") << 1 << f32(1e30f) << QStringList{"exposure 24000"};
    QTest::newRow("1 exposure +inf held to 24000") << 1 << f32(inf) << QStringList{"exposure 24000"};
    QTest::newRow("1 exposure -5 held to 0") << 1 << f32(-5) << QStringList{"exposure 0"};
    QTest::newRow("1 exposure NaN ignored") << 1 << f32(std::numeric_limits<float>::quiet_NaN()) << QStringList{};
    // The gain is not held on arrival: infinities pass through as sent and are held later by
    // ScriptSettings::gain; only NaN is dropped.
    QTest::newRow("2 gain +inf") << 2 << f32(inf) << QStringList{"gain sent inf"};
    QTest::newRow("2 gain -inf") << 2 << f32(-inf) << QStringList{"gain sent -inf"};
    QTest::newRow("2 gain NaN ignored") << 2 << f32(std::numeric_limits<float>::quiet_NaN()) << QStringList{};

    // Opcode 3 asks for a capture; with no payload, no source signal is emitted.
    QTest::newRow("3 without source keeps the current one") << 3 << QByteArray() << QStringList{"capture"};
    // The source byte is 1-based: 2 checks index 1, and 0 maps to -1 for None.
    QTest::newRow("3 source 0 checks None") << 3 << hex("00") << QStringList{"source -1", "capture"};
    QTest::newRow("3 source 2 checks index 1") << 3 << hex("02") << QStringList{"source 1", "capture"};
    QTest::newRow("5 ADC") << 5 << QByteArray() << QStringList{"adc"};
    // Opcodes 6 and 7 pass the source id on as sent, not shifted as opcode 3 does.
    QTest::newRow("6 source 2 on, 1-based") << 6 << hex("02") << QStringList{"state 2 1"};
    QTest::newRow("6 source 0 passed on as sent") << 6 << hex("00") << QStringList{"state 0 1"};
    QTest::newRow("7 source 3 off") << 7 << hex("03") << QStringList{"state 3 0"};
    QTest::newRow("8 PWM") << 8 << hex("0232") << QStringList{"pwm 2 50"};
    // Both bytes are read unsigned: ff is 255 and c8 is 200.
    QTest::newRow("8 bytes are unsigned") << 8 << hex("ffc8") << QStringList{"pwm 255 200"};
    QTest::newRow("15 DAC") << 15 << hex("01ff") << QStringList{"dac 1 255"};
    // Opcode 16 carries the source, PWM and DAC bytes, here 02, 32 (50) and 80 (128), and emits
    // DAC before PWM.
    QTest::newRow("16 DAC before PWM") << 16 << hex("023280") << QStringList{"dac 2 128", "pwm 2 50"};
    QTest::newRow("19 dark") << 19 << QByteArray() << QStringList{"dark"};
    // Without a source, opcode 20 checks None, whereas opcode 3 keeps the current source.
    QTest::newRow("20 without source checks None") << 20 << QByteArray() << QStringList{"source -1", "reference"};
    QTest::newRow("20 source 1 checks index 0") << 20 << hex("01") << QStringList{"source 0", "reference"};
    QTest::newRow("21 from a script does nothing") << 21 << hex("0102") << QStringList{};

    // Opcode 13 carries a count byte, then that many 32-bit keys.
    QTest::newRow("13 keys 4 and 5") << 13 << hex("02") + u32(4) + u32(5) << QStringList{"read 2: keys 4,5"};
    QTest::newRow("13 keys are little-endian 32-bit")
        << 13 << hex("01") + u32(0x01020304) << QStringList{"read 1: keys 16909060"};
    QTest::newRow("13 no keys") << 13 << hex("00") << QStringList{"read 0: keys "};
    // Two keys: types at p + 9, lengths at p + 11, values at p + 19.
    QTest::newRow("14 two keys") << 14
                                 << hex("02") + u32(2) + u32(3) + hex("0303") + u32(4) + u32(4) + u32(7) + u32(-2)
                                 << QStringList{"write 2: keys 2,3; types 3,3; lengths 4,4; values 07000000feffffff"};
    // Types 1, 2, 5 and 4 take 1 byte, 2 bytes, the length (3) and 4 bytes, so the block is
    // exactly 10 bytes with no padding.
    QTest::newRow("14 values as wide as their types")
        << 14
        << hex("04") + u32(1) + u32(2) + u32(3) + u32(4) + hex("01020504") + u32(1) + u32(2) + u32(3) + u32(1) +
               hex("2a 3412 414243") + f32(1.5f)
        << QStringList{"write 4: keys 1,2,3,4; types 1,2,5,4; lengths 1,2,3,1; values 2a3412414243" +
                       QString::fromLatin1(f32(1.5f).toHex())};
    // One key of type 1 takes one value byte, 09; the two ff bytes after it are not part of the
    // block.
    QTest::newRow("14 trailing bytes are ignored")
        << 14 << hex("01") + u32(2) + hex("01") + u32(1) + hex("09 ffff")
        << QStringList{"write 1: keys 2; types 1; lengths 1; values 09"};

    // Opcode 18 carries a name field, then the spectrum block laid out as in a capture.
    QTest::newRow("18 answer of pipeline p1")
        << 18 << name("p1") + spectrumBlock({400, 500}, {0.5f, -2}) << QStringList{"math p1 x=400,500 y=0.5,-2"};
    // Bytes after the last Y value are not read.
    QTest::newRow("18 values wider than needed are not read")
        << 18 << name("p") + spectrumBlock({1}, {2}) + hex("eeee") << QStringList{"math p x=1 y=2"};
    // Opcode 22 puts illuminant 4 and observer degree 10 between the name and the spectrum.
    QTest::newRow("22 colorimetry answer")
        << 22 << name("s1") + hex("04 0a") + spectrumBlock({380, 390, 400}, {1, 2, 3})
        << QStringList{"colo s1 illuminant=4 degree=10 x=380,390,400 y=1,2,3"};
}

void TstLegacyIntercom::opcodeTable()
{
    QFETCH(int, opcode);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, emitted);

    // Delivered directly, so every signal the packet causes is in the recorder when execute
    // returns.
    execute(intercom, opcode, payload);
    QCOMPARE(recorder->lines, emitted);
}

void TstLegacyIntercom::shortOrInconsistentPacketsAreDropped_data()
{
    QTest::addColumn<int>("opcode");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("logged");

    // Each row gives the tail of a warning; the test matches it after "dropped" with a regular
    // expression.
    QTest::newRow("6 without source") << 6 << QByteArray() << "packet with opcode 6: 0 payload bytes, 1 needed";
    QTest::newRow("7 without source") << 7 << QByteArray() << "packet with opcode 7: 0 payload bytes, 1 needed";
    QTest::newRow("8 without PWM") << 8 << hex("01") << "packet with opcode 8: 1 payload bytes, 2 needed";
    QTest::newRow("15 without DAC") << 15 << hex("01") << "packet with opcode 15: 1 payload bytes, 2 needed";
    QTest::newRow("16 without DAC") << 16 << hex("0132") << "packet with opcode 16: 2 payload bytes, 3 needed";
    QTest::newRow("13 without count") << 13 << QByteArray() << "packet with opcode 13: 0 payload bytes, 1 needed";
    // The count says two keys, but only one key follows; the message counts all 5 payload bytes.
    QTest::newRow("13 count beyond the keys") << 13 << hex("02") + u32(4) << "device-value read: 2 keys in 5";
    QTest::newRow("14 without count") << 14 << QByteArray() << "packet with opcode 14: 0 payload bytes, 1 needed";
    // One key needs count, key, type and a 4-byte length: 1 + 4 + 1 + 4 = 10 bytes, and only 8 are
    // present.
    QTest::newRow("14 lengths cut off") << 14 << hex("01") + u32(2) + hex("03") + hex("0400")
                                        << "device-value write: 1 keys in 8";
    // Type 3 needs 4 value bytes, and only 3 follow.
    QTest::newRow("14 value cut off") << 14 << hex("01") + u32(2) + hex("03") + u32(4) + hex("070000")
                                      << "device-value write: values need 4 bytes, 3 left";
    // Type 5 takes its width from the length, here 4294967295, which must be refused against the 3
    // bytes left.
    QTest::newRow("14 text longer than the packet") << 14 << hex("01") + u32(9) + hex("05") + u32(0xFFFFFFFF) + "abc"
                                                    << "device-value write: values need 4294967295 bytes, 3 left";
    // Type 9 has no known width, so the whole write is refused.
    QTest::newRow("14 unknown type") << 14 << hex("01") + u32(2) + hex("09") + u32(4) + u32(7)
                                     << "device-value write: key 2 has the unknown type 9";
    QTest::newRow("18 empty") << 18 << QByteArray() << "math pipeline answer: no name in 0";
    // A zero-length name is refused even when a valid spectrum follows.
    QTest::newRow("18 name length 0") << 18 << name("") + spectrumBlock({1}, {2})
                                      << "math pipeline answer: name of 0 bytes";
    QTest::newRow("18 name beyond the packet") << 18 << u16(10) + "abc"
                                               << "math pipeline answer: name of 10 bytes";
    // Both a point count of 0 and a missing block give the same "no values" warning.
    QTest::newRow("18 count 0") << 18 << name("p1") + spectrumBlock({}, {}) << "math pipeline answer: no values";
    QTest::newRow("18 name only") << 18 << name("p1") << "math pipeline answer: no values";
    // Two points need 16 bytes of floats; dropping the last byte leaves 15.
    QTest::newRow("18 last y value cut off") << 18 << name("p1") + spectrumBlock({1, 2}, {3, 4}).chopped(1)
                                             << "math pipeline answer: 2 points for \"p1\" need 16 bytes, 15 left";
    // Width byte 08 claims 8-byte values, so one point of X and Y needs 16 bytes, but only two
    // 4-byte floats follow.
    QTest::newRow("18 width claims more than is there")
        << 18 << name("p1") + hex("02") + u16(1) + hex("08") + f32(1) + f32(2)
        << "math pipeline answer: 1 points for \"p1\" need 16 bytes, 8 left";
    // The name, illuminant and observer are present, but no spectrum block follows them.
    QTest::newRow("22 cut off after the observer") << 22 << name("s1") + hex("040a") << "colorimetry answer: no values";
    // The X values are there but the Y values are not: 2 points need 16 bytes, and 8 are left.
    QTest::newRow("22 x values only") << 22 << name("s1") + hex("040a 02") + u16(2) + hex("04") + f32(1) + f32(2)
                                      << "colorimetry answer: 2 points for \"s1\" need 16 bytes, 8 left";
}

void TstLegacyIntercom::shortOrInconsistentPacketsAreDropped()
{
    QFETCH(int, opcode);
    QFETCH(QByteArray, payload);
    QFETCH(QString, logged);

    // ignoreMessage fails the slot unless the warning is logged; the expression allows any wording
    // between "dropped" and the row's tail.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[LegacyIntercom\\] dropped .*" + QRegularExpression::escape(logged)));
    execute(intercom, opcode, payload);
    // A dropped packet emits no signal at all.
    QCOMPARE(recorder->lines, QStringList{});
}

void TstLegacyIntercom::unknownOpcodeIsLogged()
{
    // The trace is off by default.
    QLoggingCategory::setFilterRules(QStringLiteral("veltranova.scripting.debug=true"));
    // Opcodes 4 and 9 are ignored with a debug line, whatever their payload.
    QTest::ignoreMessage(QtDebugMsg, "[LegacyIntercom] ignored a packet with opcode 4");
    execute(intercom, 4, hex("0102"));
    QTest::ignoreMessage(QtDebugMsg, "[LegacyIntercom] ignored a packet with opcode 9");
    execute(intercom, 9, QByteArray()); // the application's own capture message
    QCOMPARE(recorder->lines, QStringList{});
}

namespace
{
QStringList floodWarnings; // filled by the handler below
// Only warnings are collected; other levels are dropped while this handler is installed.
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        floodWarnings << text;
}
} // namespace

// A script sending NaN without end gets a few warnings, then one per interval.
void TstLegacyIntercom::notANumberFloodIsThrottled_data()
{
    QTest::addColumn<int>("opcode");
    QTest::addColumn<QString>("warning");
    QTest::newRow("exposure") << 1 << "[LegacyIntercom] exposure is not a number: ignored";
    QTest::newRow("gain") << 2 << "[LegacyIntercom] gain is not a number: ignored";
}

void TstLegacyIntercom::notANumberFloodIsThrottled()
{
    QFETCH(int, opcode);
    QFETCH(QString, warning);
    floodWarnings.clear();
    // Installed so the total number of warnings can be counted, which ignoreMessage cannot do.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    for (int i = 0; i < 1000; ++i)
        execute(intercom, opcode, f32(std::numeric_limits<float>::quiet_NaN()));
    qInstallMessageHandler(previous);
    QCOMPARE(recorder->lines, QStringList{});
    QVERIFY(!floodWarnings.isEmpty());
    // At most the burst plus one more, as the throttle allows within the time the loop takes.
    QVERIFY2(floodWarnings.size() <= LogLimits::repeatBurst + 1, qPrintable(floodWarnings.join('\n')));
    // The first warning must be the plain message for that opcode.
    QCOMPARE(floodWarnings.first(), warning);
}

void TstLegacyIntercom::destinationActions_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QVector<int>>("destinations");
    QTest::addColumn<QString>("actions"); // per destination: F forward, X execute, - nothing

    // Broadcast 0 is both forwarded to scripts and executed by the application.
    QTest::newRow("broadcast: forwarded and executed") << 2 << QVector<int>{0} << "FX";
    QTest::newRow("application: executed only") << 2 << QVector<int>{1} << "X";
    QTest::newRow("colorimetry peer: forwarded only") << 2 << QVector<int>{7} << "F";
    // From script 2, id 8 is neither forwarded nor executed.
    QTest::newRow("math engine from a script: dropped") << 2 << QVector<int>{8} << "-";
    QTest::newRow("other script ids: dropped") << 2 << QVector<int>{3} << "-";
    // Both ids reach the application, so the packet executes twice, yet it is forwarded only once.
    QTest::newRow("0 and 1: forwarded once, executed twice") << 2 << QVector<int>{0, 1} << "FX X";
    // An id equal to the source gets no action, even the colorimetry peer 7.
    QTest::newRow("own id skipped") << 7 << QVector<int>{7, 1} << "- X";
    // With the application as sender, id 1 gets nothing, while broadcast 0 is still forwarded and
    // executed.
    QTest::newRow("application id as sender") << 1 << QVector<int>{1, 0} << "- FX";
    QTest::newRow("no destinations") << 2 << QVector<int>{} << "";
}

void TstLegacyIntercom::destinationActions()
{
    QFETCH(int, source);
    QFETCH(QVector<int>, destinations);
    QFETCH(QString, actions);

    QStringList got;
    // One action per destination, in the packet's order.
    for (const auto action : IntercomCodec::destinationActions(*makePacket(source, destinations, 19, {}))) {
        QString text;
        if (action & IntercomCodec::DESTINATION_FORWARD)
            text += 'F';
        if (action & IntercomCodec::DESTINATION_EXECUTE)
            text += 'X';
        // Each action is a bit set, shown as F, X, FX, or - for none.
        got << (text.isEmpty() ? QStringLiteral("-") : text);
    }
    QCOMPARE(got.join(' '), actions);
}

void TstLegacyIntercom::outgoingTransfers_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QVector<int>>("destinations");
    QTest::addColumn<int>("transfers");

    // From the application, ids 0, 7 and 8 each lead to one transfer, and ids 1 and 5 to none.
    QTest::newRow("to every script") << 1 << QVector<int>{0} << 1;
    QTest::newRow("to the colorimetry peer") << 1 << QVector<int>{7} << 1;
    QTest::newRow("to the math engine") << 1 << QVector<int>{8} << 1;
    QTest::newRow("to the application itself") << 1 << QVector<int>{1} << 0;
    QTest::newRow("to an id no script party has") << 1 << QVector<int>{5} << 0;
    // 0 and 8 count once each and 1 not at all, which gives 2.
    QTest::newRow("once per script destination") << 1 << QVector<int>{0, 1, 8} << 2;
    // Sender 8 addressing itself gets nothing back.
    QTest::newRow("never back to the sender") << 8 << QVector<int>{8} << 0;
    QTest::newRow("no destinations") << 1 << QVector<int>{} << 0;
}

void TstLegacyIntercom::outgoingTransfers()
{
    QFETCH(int, source);
    QFETCH(QVector<int>, destinations);
    QFETCH(int, transfers);

    QCOMPARE(IntercomCodec::outgoingTransferCount(*makePacket(source, destinations, 9, {})), transfers);
}

void TstLegacyIntercom::capturePayload_data()
{
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<QByteArray>("payload");

    // Array count 2, point count low byte first, width 4, all X, then all Y.
    QTest::newRow("two points") << QVector<double>{1.5, 2.0} << QVector<double>{10, -3}
                                << hex("02 0200 04 0000c03f 00000040 00002041 000040c0");
    // Values are narrowed to float, and 1e40 lies beyond float range, so it becomes infinity.
    QTest::newRow("doubles become floats")
        << QVector<double>{0.1} << QVector<double>{1e40} << hex("02 0100 04") + f32(0.1f) + hex("0000807f");
    // An empty capture keeps the 4-byte header with a point count of 0.
    QTest::newRow("empty capture") << QVector<double>{} << QVector<double>{} << hex("02 0000 04");
}

void TstLegacyIntercom::capturePayload()
{
    QFETCH(QVector<double>, x);
    QFETCH(QVector<double>, y);
    QFETCH(QByteArray, payload);

    const auto built = IntercomCodec::capturePayload(x, y);
    QVERIFY(built);
    QCOMPARE(built->toHex(), payload.toHex());
    // Four header bytes, plus 4 bytes for each X and each Y value: 8n + 4.
    QCOMPARE(built->size(), 8 * x.size() + 4);
}

void TstLegacyIntercom::captureThatCannotBeSent_data()
{
    QTest::addColumn<int>("xCount");
    QTest::addColumn<int>("yCount");
    QTest::addColumn<QString>("logged"); // empty: sent

    // 8191 points make 8 x 8191 + 4 = 65532 bytes, within the 16-bit length; 8192 points would
    // make 65540.
    QTest::newRow("8191 points fill a packet") << 8191 << 8191 << QString();
    QTest::newRow("8192 points do not fit") << 8192 << 8192 << "8192 points, at most 8191 fit in one packet";
    // X and Y of different lengths are refused as well.
    QTest::newRow("Y shorter than X") << 3 << 2 << "X has 3 values, Y 2";
}

void TstLegacyIntercom::captureThatCannotBeSent()
{
    QFETCH(int, xCount);
    QFETCH(int, yCount);
    QFETCH(QString, logged);

    if (!logged.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable("[LegacyIntercom] capture not sent: " + logged));
    const auto built = IntercomCodec::capturePayload(QVector<double>(xCount, 1.0), QVector<double>(yCount, 2.0));
    QCOMPARE(bool(built), logged.isEmpty());
    if (built) {
        // The 65532 bytes open with ff1f, the point count 8191.
        QCOMPARE(built->size(), 65532);
        QCOMPARE(built->left(4).toHex(), hex("02 ff1f 04").toHex());
    }
}

// A board wider than a packet makes every capture too wide: the log says so
// a few times, then once per interval.
void TstLegacyIntercom::wideCapturesDoNotFloodTheLog()
{
    // Static so that a lambda without captures can reach it and still serve as a plain message
    // handler.
    static int logged = 0;
    logged = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            if (text.startsWith(QLatin1String("[LegacyIntercom] capture not sent")))
                ++logged;
        });
    const QVector<double> wide(8192, 1.0);
    for (int i = 0; i < 1000; ++i)
        QVERIFY(!IntercomCodec::capturePayload(wide, wide));
    qInstallMessageHandler(previous);
    // At most the burst may be logged across the 1000 refusals.
    QVERIFY2(logged <= LogLimits::repeatBurst, qPrintable(QString::number(logged)));
}

void TstLegacyIntercom::adcPayload()
{
    // A count byte, width byte 4, then the values as floats: 2 + 4 x 4 = 18 bytes.
    const auto four = IntercomCodec::adcPayload({1, 2, 0.5, -1});
    QVERIFY(four);
    QCOMPARE(four->size(), 18);
    QCOMPARE(four->toHex(), (hex("04 04") + f32(1) + f32(2) + f32(0.5f) + f32(-1)).toHex());

    // The count is a single byte, so 256 values are refused.
    QTest::ignoreMessage(QtWarningMsg, "[LegacyIntercom] ADC reading not sent: 256 values, at most 255");
    QVERIFY(!IntercomCodec::adcPayload(QVector<double>(256, 0.0)));
}

void TstLegacyIntercom::deviceValuesPayload_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<uint>("length");
    QTest::addColumn<QByteArray>("values"); // the block handed to the router
    QTest::addColumn<QByteArray>("payload");

    // Count 1 and key 7, the start of every expected payload.
    const QByteArray head = hex("01") + u32(7);
    // Each block has spare bytes after the value; the payload must copy only the type's width.
    QTest::newRow("1: one byte") << 1 << 1u << hex("2a ee") << head + hex("01") + u32(1) + hex("2a");
    QTest::newRow("2: two bytes") << 2 << 1u << hex("3412 ee") << head + hex("02") + u32(1) + hex("3412");
    QTest::newRow("3: four bytes") << 3 << 1u << u32(70000) + "x" << head + hex("03") + u32(1) + u32(70000);
    QTest::newRow("4: float as GBTP reports it")
        << 4 << 1u << f32(36.5f) + "x" << head + hex("04") + u32(1) + f32(36.5f);
    // Type 5 copies as many bytes as its length, 4 of "AB12xx"; a length of 0 copies none.
    QTest::newRow("5: text of its length") << 5 << 4u << QByteArray("AB12xx") << head + hex("05") + u32(4) + "AB12";
    QTest::newRow("5: empty text") << 5 << 0u << QByteArray("x") << head + hex("05") + u32(0);
    // An unknown type still writes key, type and length, with no value bytes, and logs a warning.
    QTest::newRow("unknown type: no value bytes") << 9 << 4u << QByteArray("abcd") << head + hex("09") + u32(4);
}

void TstLegacyIntercom::deviceValuesPayload()
{
    QFETCH(int, type);
    QFETCH(uint, length);
    QFETCH(QByteArray, values);
    QFETCH(QByteArray, payload);

    // Only the unknown type logs.
    if (type == 9)
        QTest::ignoreMessage(QtWarningMsg, "[LEGACY INTERCOM] Invalid value type <9>");
    const uint32_t key = 7;
    const DEVICE_VALUE_TYPE_T types[] = {DEVICE_VALUE_TYPE_T(type)};
    const uint32_t lengths[] = {length};
    // One key from plain arrays; values points at the block, spare bytes included.
    const auto built = IntercomCodec::deviceValuesPayload(1, &key, types, lengths, values.constData());
    QVERIFY(built);
    QCOMPARE(built->toHex(), payload.toHex());
}

// Through the router to a script: the serial number and the board temperature
// as the main window reports them, one key per emission.
void TstLegacyIntercom::deviceValuesEndToEnd()
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, PyLink::portFromOverride(qgetenv(PyLink::portVariable)));
    QVERIFY(client.waitForConnected(TestWaits::conditionMs));
    ClientInbox inbox(client);
    // The link learns about the client in the event loop; a script frame proves it is registered.
    client.write(makePacket(2, {1}, 19, {})->toFrame());
    QTRY_COMPARE_WITH_TIMEOUT(recorder->lines, QStringList{"dark"}, TestWaits::conditionMs);

    uint32_t serialKey = 4;
    DEVICE_VALUE_TYPE_T textType = DEVICE_VALUE_SIZED;
    uint32_t serialLength = 6;
    QByteArray serial("VN1234");
    // Sized text of 6 bytes.
    intercom->onNewDeviceValues(1, &serialKey, &textType, &serialLength, serial.data());

    uint32_t temperatureKey = 1;
    DEVICE_VALUE_TYPE_T floatType = DEVICE_VALUE_FLOAT;
    uint32_t one = 1;
    float temperature = 31.25f;
    intercom->onNewDeviceValues(1, &temperatureKey, &floatType, &one, &temperature);

    // One frame per call.
    QTRY_COMPARE_WITH_TIMEOUT(inbox.poll(), 2, TestWaits::conditionMs);
    // Both frames come from the application (01) with one destination, 0, and opcode 0x0c.
    const QByteArray head = hex("7b3802032fe7 01 01 00 0c");
    // Payload of 16 bytes: count 1, key 4, type 1, length 4 and 6 bytes of text.
    QCOMPARE(inbox.frames[0].toHex(), (head + u16(16) + hex("01") + u32(4) + hex("05") + u32(6) + "VN1234").toHex());
    // Payload of 14 bytes: count 1, key 4, type 1, length 4 and the 4-byte float.
    QCOMPARE(inbox.frames[1].toHex(), (head + u16(14) + hex("01") + u32(1) + hex("04") + u32(1) + f32(31.25f)).toHex());
}

void TstLegacyIntercom::pipeMathSpectrumPayload()
{
    const auto built = IntercomCodec::pipeMathSpectrumPayload("p1", {400, 410}, {1, 0.25});
    QVERIFY(built);
    // A name field, then the same spectrum block as a capture.
    QCOMPARE(built->toHex(),
             (hex("0200") + "p1" + hex("02 0200 04") + f32(400) + f32(410) + f32(1) + f32(0.25f)).toHex());
    // 2 length bytes, 2 name bytes, 4 header bytes and 16 bytes of floats: 24.
    QCOMPARE(built->size(), 2 + 8 * 2 + 6);
}

// What the engine answers under the name it was sent must match the pipeline,
// whatever characters the name has.
void TstLegacyIntercom::pipeMathNameRoundTrip()
{
    // The superscripts lie outside ASCII, and the decoded name must still equal the original.
    const QString pipe = QString::fromUtf8("d²/dx²[Capture]");
    const auto built = IntercomCodec::pipeMathSpectrumPayload(pipe, {1, 2, 3}, {4, 5, 6});
    QVERIFY(built);
    const auto answer =
        IntercomCodec::decodePipeMathAnswer(reinterpret_cast<const unsigned char *>(built->constData()), built->size());
    QVERIFY(answer);
    QCOMPARE(answer->name, pipe);
    QCOMPARE(answer->spectrum.x, (QVector<double>{1, 2, 3}));
    QCOMPARE(answer->spectrum.y, (QVector<double>{4, 5, 6}));
}

void TstLegacyIntercom::pipeMathSpectrumSizeLimit()
{
    // 2 + 1 name bytes + 4 + 8 x 8191 = 65535: exactly one full packet.
    const auto full = IntercomCodec::pipeMathSpectrumPayload("p", QVector<double>(8191, 1), QVector<double>(8191, 2));
    QVERIFY(full);
    QCOMPARE(full->size(), 65535);

    // One more name byte makes 65536, past the 16-bit length.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("math pipeline spectrum not sent: 8191 points for \"pp\""));
    QVERIFY(!IntercomCodec::pipeMathSpectrumPayload("pp", QVector<double>(8191, 1), QVector<double>(8191, 2)));
    // X and Y of different lengths are refused.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("math pipeline spectrum not sent: X has 2 values, Y 1"));
    QVERIFY(!IntercomCodec::pipeMathSpectrumPayload("p", {1, 2}, {1}));
}

void TstLegacyIntercom::coloResultPayload()
{
    // The values run 0.5, 1.5, and so on; only the first and last are checked.
    std::array<float, IntercomCodec::coloResultValueCount> values;
    for (int i = 0; i < IntercomCodec::coloResultValueCount; ++i)
        values[size_t(i)] = float(i) + 0.5f;
    const auto built = IntercomCodec::coloResultPayload("s1", values);
    QVERIFY(built);
    // 2 name-length bytes, 2 name bytes, a 2-byte count and 36 floats of 4 bytes: 150.
    QCOMPARE(built->size(), 2 + 148);
    // The count 2400 is 36, low byte first.
    QCOMPARE(built->left(6).toHex(), (hex("0200") + "s1" + hex("2400")).toHex());
    QCOMPARE(built->mid(6, 4).toHex(), f32(0.5f).toHex());
    // The last value is 35 + 0.5.
    QCOMPARE(built->right(4).toHex(), f32(35.5f).toHex());
}

void TstLegacyIntercom::endToEndThroughPyLink()
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, PyLink::portFromOverride(qgetenv(PyLink::portVariable)));
    QVERIFY(client.waitForConnected(TestWaits::conditionMs));
    ClientInbox inbox(client);

    // A capture request with source 2 from script 2; the window makes it request 7.
    const QMetaObject::Connection asked =
        connect(intercom, &LegacyIntercom::requestCapture, this, [this] { intercom->captureAsked(7); });
    client.write(makePacket(2, {1}, 3, hex("02"))->toFrame());
    QTRY_COMPARE_WITH_TIMEOUT(recorder->lines, (QStringList{"source 1", "capture"}), TestWaits::conditionMs);
    // Disconnected so that later requests are not answered with id 7.
    disconnect(asked);

    // The request is acknowledged (opcode 3 from the application, no
    // payload); the capture goes back as opcode 9 from the application to 0.
    intercom->onScriptCapture(7, {1.5, 2.0}, {10, -3});
    QTRY_COMPARE_WITH_TIMEOUT(inbox.poll(), 2, TestWaits::conditionMs);
    QCOMPARE(inbox.frames[0].toHex(), hex("7b3802032fe7 01 01 00 03 0000").toHex());
    // Length 0x14 (20): 4 header bytes plus four floats.
    QCOMPARE(inbox.frames[1].toHex(),
             hex("7b3802032fe7 01 01 00 09 1400 02 0200 04 0000c03f 00000040 00002041 000040c0").toHex());

    // For the math engine: neither forwarded nor executed. Then a broadcast
    // also addressed to the application: forwarded once, executed twice.
    inbox.frames.clear();
    recorder->lines.clear();
    const QByteArray forEngine = makePacket(2, {8}, 19, {})->toFrame();
    const QByteArray broadcast = makePacket(2, {0, 1}, 19, {})->toFrame();
    client.write(forEngine + broadcast);
    // Two darks: the broadcast executes once for 0 and once for 1, while the engine's packet adds
    // none.
    QTRY_COMPARE_WITH_TIMEOUT(recorder->lines, (QStringList{"dark", "dark"}), TestWaits::conditionMs);
    // The broadcast again, handled after both: once it is back, nothing
    // forwarded before it can still come.
    client.write(broadcast);
    QTRY_COMPARE_WITH_TIMEOUT(inbox.poll(), 2, TestWaits::conditionMs);
    // The client gets only the two broadcasts; the packet for the engine was not forwarded.
    QCOMPARE(inbox.frames, (QList<QByteArray>{broadcast, broadcast}));
}

// Two scripts; the first asks for a capture. The user's capture reaches
// only the one that waits for none (the other would take it for its
// answer); the answer to the request reaches only the script that asked.
// Once answered, both receive the user's captures again.
void TstLegacyIntercom::captureGoesToTheScriptThatAsked()
{
    const quint16 port = PyLink::portFromOverride(qgetenv(PyLink::portVariable));
    QTcpSocket asking;
    QTcpSocket watching;
    for (QTcpSocket *client : {&asking, &watching}) {
        client->connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(client->waitForConnected(TestWaits::conditionMs));
    }
    ClientInbox askingInbox(asking);
    ClientInbox watchingInbox(watching);
    // A script frame proves the link has registered the client.
    watching.write(makePacket(3, {1}, 19, {})->toFrame());
    QTRY_COMPARE_WITH_TIMEOUT(recorder->lines, QStringList{"dark"}, TestWaits::conditionMs);
    const QMetaObject::Connection asked =
        connect(intercom, &LegacyIntercom::requestCapture, this, [this] { intercom->captureAsked(41); });
    asking.write(makePacket(2, {1}, 3, {})->toFrame());
    QTRY_COMPARE_WITH_TIMEOUT(recorder->lines, (QStringList{"dark", "capture"}), TestWaits::conditionMs);
    disconnect(asked);

    intercom->onNewCapture({1.0}, {100});
    // While the asking script waits, only the watcher gets the user's capture.
    QTRY_COMPARE_WITH_TIMEOUT(watchingInbox.poll(), 1, TestWaits::conditionMs);
    intercom->onScriptCapture(41, {1.0}, {200});
    QTRY_COMPARE_WITH_TIMEOUT(askingInbox.poll(), 2, TestWaits::conditionMs); // the receipt, the answer
    // Frame 1 is the answer, ending in the float 200.
    QVERIFY(askingInbox.frames[1].endsWith(f32(200.0f)));

    // The next user's capture reaches both, each after all that went to it
    // before: the watcher's second frame is this one, not the answer.
    intercom->onNewCapture({1.0}, {300});
    QTRY_COMPARE_WITH_TIMEOUT(askingInbox.poll(), 3, TestWaits::conditionMs);
    QTRY_COMPARE_WITH_TIMEOUT(watchingInbox.poll(), 2, TestWaits::conditionMs);
    QVERIFY(watchingInbox.frames[0].endsWith(f32(100.0f)));
    QVERIFY(watchingInbox.frames[1].endsWith(f32(300.0f)));
    QVERIFY(askingInbox.frames[2].endsWith(f32(300.0f)));
}

// A script's request that ends without a capture, whether refused while its
// packet is handled or lost later (ABORT, the board gone): the packets have
// no word for it, so the script's link is closed at once and it never
// receives another request's capture; the window learns why.
void TstLegacyIntercom::lostRequestClosesTheScriptsLink_data()
{
    QTest::addColumn<bool>("refusedAtOnce");
    QTest::newRow("refused while its packet is handled") << true;
    QTest::newRow("lost after it was acknowledged") << false;
}

void TstLegacyIntercom::lostRequestClosesTheScriptsLink()
{
    QFETCH(bool, refusedAtOnce);
    QTcpSocket asking;
    QTcpSocket watching;
    for (QTcpSocket *client : {&asking, &watching}) {
        client->connectToHost(QHostAddress::LocalHost, PyLink::portFromOverride(qgetenv(PyLink::portVariable)));
        QVERIFY(client->waitForConnected(TestWaits::conditionMs));
    }
    ClientInbox askingInbox(asking);
    ClientInbox watchingInbox(watching);
    watching.write(makePacket(3, {1}, 19, {})->toFrame());
    QTRY_COMPARE_WITH_TIMEOUT(recorder->lines, QStringList{"dark"}, TestWaits::conditionMs);
    // Counts scriptCaptureLost emissions; the first argument carries the reason.
    QSignalSpy lost(intercom, &LegacyIntercom::scriptCaptureLost);

    const QMetaObject::Connection asked = connect(intercom, &LegacyIntercom::requestCapture, this, [&] {
        // Refused at once: the loss is reported from inside the request signal, before any
        // captureAsked.
        if (refusedAtOnce)
            intercom->onScriptCaptureLost(51, "not connected");
        else
            intercom->captureAsked(51);
    });
    asking.write(makePacket(2, {1}, 3, {})->toFrame());
    QTRY_COMPARE_WITH_TIMEOUT(recorder->lines, (QStringList{"dark", "capture"}), TestWaits::conditionMs);
    disconnect(asked);
    // Lost later: the request was acknowledged first and only then reported lost.
    if (!refusedAtOnce)
        intercom->onScriptCaptureLost(51, "aborted");

    QCOMPARE(lost.size(), 1);
    QCOMPARE(lost.first().first().toString(), QString(refusedAtOnce ? "not connected" : "aborted"));
    // The router closes the asking client's link, which the client sees as unconnected.
    QTRY_COMPARE_WITH_TIMEOUT(asking.state(), QAbstractSocket::UnconnectedState, TestWaits::conditionMs);
    // The user's next capture reaches the script that still listens, never
    // the one whose request ended.
    intercom->onNewCapture({1.0}, {100});
    QTRY_COMPARE_WITH_TIMEOUT(watchingInbox.poll(), 1, TestWaits::conditionMs);
    askingInbox.poll();
    for (const QByteArray &frame : qAsConst(askingInbox.frames))
        QCOMPARE(frame.toHex(), hex("7b3802032fe7 01 01 00 03 0000").toHex()); // at most its receipt
    // The refused request got no receipt; the one lost later got only its receipt.
    QCOMPARE(askingInbox.frames.size(), refusedAtOnce ? 0 : 1);
}

// A script that leaves takes back what it asked and was not answered.
void TstLegacyIntercom::departedScriptsRequestsAreWithdrawn()
{
    QTcpSocket leaving;
    leaving.connectToHost(QHostAddress::LocalHost, PyLink::portFromOverride(qgetenv(PyLink::portVariable)));
    QVERIFY(leaving.waitForConnected(TestWaits::conditionMs));
    QSignalSpy withdrawn(intercom, &LegacyIntercom::captureRequestsWithdrawn);
    // The three packets become requests 61, 62 and 63.
    quint64 next = 61;
    const QMetaObject::Connection asked =
        connect(intercom, &LegacyIntercom::requestCapture, this, [&] { intercom->captureAsked(next++); });
    leaving.write(makePacket(2, {1}, 3, {})->toFrame() + makePacket(2, {1}, 3, {})->toFrame() +
                  makePacket(2, {1}, 3, {})->toFrame());
    QTRY_COMPARE_WITH_TIMEOUT(recorder->lines.size(), 3, TestWaits::conditionMs);
    disconnect(asked);
    // Answering 61 leaves 62 and 63 open.
    intercom->onScriptCapture(61, {1.0}, {1});

    leaving.disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(withdrawn.size(), 1, TestWaits::conditionMs);
    // All open ids come in one emission as a list in any order, hence the sort.
    QList<quint64> ids = withdrawn.first().first().value<QList<quint64>>();
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (QList<quint64>{62, 63}));
}

QTEST_GUILESS_MAIN(TstLegacyIntercom)
#include "tst_legacyintercom.moc"
