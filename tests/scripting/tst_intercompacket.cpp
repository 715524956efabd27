/*
 * Checks the framing of intercom packets in both directions. A packet must serialize to an exact
 * frame: magic, source byte, destination count and ids, opcode, a 16-bit little-endian payload
 * length, then the payload. The same frame must parse back to an equal packet. PacketStreamReader
 * is fed chunks with append and drained with next; it must skip garbage, keep a partial frame or a
 * possible magic start in pending(), and refuse destination counts above 32. Packet::parse is
 * checked at record level, where the frame stays in the caller's buffer. The describe helper turns
 * each packet into one comparable line.
 */
#include "PacketTestSupport.h"
#include "IntercomPacket.h"

#include <QtTest>

#include <cstring>
#include <memory>

using VeltranovaIntercomData::Packet;
using VeltranovaIntercomData::PacketStreamReader;

namespace
{

// The six leading bytes of every frame in these tables; parseCompleteFrame compares a parsed
// packet's magic field against them.
const QByteArray magic = QByteArray::fromHex("7b3802032fe7");


// One line per packet, so that tables can list what a stream must yield.
QString describe(const Packet &p)
{
    QStringList ids;
    // Only the first destinationCount ids are listed, so unused id slots in a packet never affect
    // a comparison.
    for (int i = 0; i < p.destinationCount; ++i)
        ids << QString::number(p.destinationIds[i]);
    // The payload is copied by its declared length and shown as hex, so zero bytes and non-text
    // values compare exactly.
    const QByteArray payload(reinterpret_cast<const char *>(p.payload), p.payloadLength);
    return QStringLiteral("src=%1 dst=%2 op=%3 payload=%4")
        .arg(p.sourceId)
        .arg(ids.join(','))
        .arg(p.opcode)
        .arg(QString::fromLatin1(payload.toHex()));
}

// Built by the packet code under test, so frameA and frameB follow whatever serialize produces;
// addFrameRows pins that output to literal bytes.
QByteArray frameOf(int source, const QVector<int> &destinations, int opcode, const QByteArray &payload)
{
    return makePacket(source, destinations, opcode, payload)->toFrame();
}

const QByteArray exposure100 = QByteArray::fromHex("0000c842"); // 100.0f
// frameA is 16 bytes: 6 of magic, then source, count, one id and opcode at one byte each, a 2-byte
// length and 4 bytes of payload.
const QByteArray frameA = frameOf(2, {1}, 1, exposure100);
// frameB is 15 bytes: magic, source at offset 6, count at 7, ids at 8 and 9, opcode at 10, length
// at 11 and 12, then "xy".
const QByteArray frameB = frameOf(3, {0, 7}, 9, "xy");
// The describe lines that frameA and frameB must yield: ids joined by commas and the payload as
// hex.
const QString packetA = "src=2 dst=1 op=1 payload=0000c842";
const QString packetB = "src=3 dst=0,7 op=9 payload=7879";

} // namespace

// The data-driven slots share addFrameRows, and each slot builds its own reader and packets, so no
// state passes between rows or slots.
class TstIntercomPacket : public QObject
{
    Q_OBJECT

private:
    void addFrameRows();

private slots:
    void serialize_data() { addFrameRows(); }
    void serialize();
    void parseCompleteFrame_data() { addFrameRows(); }
    void parseCompleteFrame();
    void parseKeepsFrameInBuffer();
    void streamReassembly_data();
    void streamReassembly();
    void tooManyDestinationsIsDropped();
    void leadingFloat_data();
    void leadingFloat();
};

// A packet and its exact frame: the same rows prove both directions.
void TstIntercomPacket::addFrameRows()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QVector<int>>("destinations");
    QTest::addColumn<int>("opcode");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");

    // Fields in order: source 02, count 01, id 01, opcode 01, then the length 0400 (4, low byte
    // first) and the 4 payload bytes.
    QTest::newRow("exposure 100 ms to the application")
        << 2 << QVector<int>{1} << 1 << exposure100 << QByteArray::fromHex("7b3802032fe7 02 01 01 01 0400 0000c842");
    // With no ids the count byte is 00 and the opcode follows at once; an empty payload still
    // carries its 2-byte length 0000.
    QTest::newRow("no destinations, empty payload")
        << 1 << QVector<int>{} << 5 << QByteArray() << QByteArray::fromHex("7b3802032fe7 01 00 05 0000");
    QTest::newRow("destinations 7 and 8 at offsets 8 and 9")
        << 1 << QVector<int>{7, 8} << 17 << QByteArray("ab")
        << QByteArray::fromHex("7b3802032fe7 01 02 0708 11 0200 6162");
    // 300 is 0x012c, so the length field reads 2c01, followed by the 300 payload bytes.
    QTest::newRow("payload length low byte first")
        << 1 << QVector<int>{0} << 9 << QByteArray(300, 'Z')
        << QByteArray::fromHex("7b3802032fe7 01 01 00 09 2c01") + QByteArray(300, 'Z');
    // 200 is c8, 255 is ff and 250 is fa: values above 127 must come out as single unsigned bytes.
    QTest::newRow("ids are unsigned bytes") << 200 << QVector<int>{255} << 250 << QByteArray("\x01", 1)
                                            << QByteArray::fromHex("7b3802032fe7 c8 01 ff fa 0100 01");
    // 32 is the largest destination count accepted; tooManyDestinationsIsDropped shows that 33 is
    // refused.
    const QVector<int> all32(32, 7);
    QTest::newRow("32 destinations") << 1 << all32 << 3 << QByteArray()
                                     << QByteArray::fromHex("7b3802032fe7 01 20") + QByteArray(32, 7) +
                                            QByteArray::fromHex("03 0000");
}

void TstIntercomPacket::serialize()
{
    QFETCH(int, source);
    QFETCH(QVector<int>, destinations);
    QFETCH(int, opcode);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);

    const auto p = makePacket(source, destinations, opcode, payload);
    QCOMPARE(p->frameSize(), frame.size());
    // Prefilled with ee so that any byte serialize leaves unwritten shows up in the hex
    // comparison.
    QByteArray out(frame.size(), '\xee');
    // Starts at -1 so that a length serialize never writes fails the comparison below.
    int length = -1;
    p->serialize(reinterpret_cast<unsigned char *>(out.data()), &length);
    QCOMPARE(length, frame.size());
    QCOMPARE(out.toHex(), frame.toHex());
    // toFrame must give the same bytes as serialize does into a caller's buffer.
    QCOMPARE(p->toFrame(), frame);
}

void TstIntercomPacket::parseCompleteFrame()
{
    QFETCH(int, source);
    QFETCH(QVector<int>, destinations);
    QFETCH(int, opcode);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);

    PacketStreamReader reader;
    reader.append(frame);
    const auto p = std::make_unique<Packet>();
    QVERIFY(reader.next(*p));
    // Compared through describe against a freshly built packet, so only the source, the listed
    // ids, the opcode and the payload count.
    QCOMPARE(describe(*p), describe(*makePacket(source, destinations, opcode, payload)));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(p->magic), 6), magic);
    QCOMPARE(p->toFrame(), frame); // byte for byte
    // The whole frame must be consumed: nothing is left pending and no second packet appears.
    QVERIFY(reader.pending().isEmpty());
    QVERIFY(!reader.next(*p));
}

// The record-level contract: leading garbage goes, the frame itself stays for
// the caller to remove; a buffer without a magic is left alone.
void TstIntercomPacket::parseKeepsFrameInBuffer()
{
    const auto p = std::make_unique<Packet>();
    QByteArray noMagic("no frame here");
    // Without a magic, parse returns false and leaves every byte of the buffer in place.
    QVERIFY(!p->parse(noMagic));
    QCOMPARE(noMagic, QByteArray("no frame here"));

    QByteArray buffer = "junk" + frameA + "tail";
    QVERIFY(p->parse(buffer));
    QCOMPARE(describe(*p), packetA);
    // Only the four junk bytes are removed; the frame and the tail stay, and frameSize tells the
    // caller how many bytes make up the frame.
    QCOMPARE(buffer, frameA + "tail");
    QCOMPARE(p->frameSize(), frameA.size());
}

void TstIntercomPacket::streamReassembly_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("deliveredAfterEachChunk"); // packets joined by " | "
    QTest::addColumn<QByteArray>("pendingAfter");

    QTest::newRow("frame in one read") << QList<QByteArray>{frameA} << QStringList{packetA} << QByteArray();
    // The cuts at 4 and 10 fall inside the magic and then just before the length field; nothing is
    // delivered until the last piece arrives.
    QTest::newRow("frame in three pieces") << QList<QByteArray>{frameA.left(4), frameA.mid(4, 6), frameA.mid(10)}
                                           << QStringList{"", "", packetA} << QByteArray();
    // frameB.left(7) is its magic and source byte, so the first read yields frameA alone and keeps
    // that start of frameB pending.
    QTest::newRow("one and a half frames, then the rest")
        << QList<QByteArray>{frameA + frameB.left(7), frameB.mid(7)} << QStringList{packetA, packetB} << QByteArray();
    QTest::newRow("two frames in one read")
        << QList<QByteArray>{frameA + frameB} << QStringList{packetA + " | " + packetB} << QByteArray();
    // The garbage opens with the first two magic bytes, so the reader must give up that partial
    // match and go on scanning.
    QTest::newRow("garbage before a frame") << QList<QByteArray>{QByteArray("\x7b\x38garbage\x00\xff", 11) + frameA}
                                            << QStringList{packetA} << QByteArray();
    QTest::newRow("garbage between two frames")
        << QList<QByteArray>{frameA + "junk" + frameB} << QStringList{packetA + " | " + packetB} << QByteArray();
    // frameA.left(3) is half the magic: the noise is dropped and those three bytes are kept until
    // the rest arrives.
    QTest::newRow("magic split across reads after garbage")
        << QList<QByteArray>{"noise" + frameA.left(3), frameA.mid(3)} << QStringList{"", packetA} << QByteArray();
    // Of the 11 bytes, only the last five stay pending, one fewer than the magic's six, so a magic
    // starting anywhere in them can still complete.
    QTest::newRow("bytes without a magic are dropped, a possible magic start kept")
        << QList<QByteArray>{"abcdefgh" + magic.left(3)} << QStringList{""} << "gh" + magic.left(3);
    // frameB.left(9) ends after its first destination id; all nine bytes stay pending.
    QTest::newRow("header not complete waits")
        << QList<QByteArray>{frameB.left(9)} << QStringList{""} << frameB.left(9);
    // One byte short of frameA: nothing is delivered and every byte stays pending.
    QTest::newRow("payload not complete waits")
        << QList<QByteArray>{frameA.left(frameA.size() - 1)} << QStringList{""} << frameA.left(frameA.size() - 1);
    // Without an end marker a length that overstates the payload swallows the
    // next frame's bytes, and no more than the length says.
    const QByteArray overstated = QByteArray::fromHex("7b3802032fe7 02 01 01 01 1400 0000c842");
    // The length 0x0014 (20) claims 16 bytes beyond the 4-byte payload, so all 16 bytes of frameA
    // become payload and only "rest" stays pending.
    QTest::newRow("overstated length takes the following bytes")
        << QList<QByteArray>{overstated + frameA + "rest"}
        << QStringList{"src=2 dst=1 op=1 payload=0000c842" + QString::fromLatin1(frameA.toHex())} << QByteArray("rest");
}

void TstIntercomPacket::streamReassembly()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, deliveredAfterEachChunk);
    QFETCH(QByteArray, pendingAfter);

    PacketStreamReader reader;
    const auto p = std::make_unique<Packet>();
    QStringList delivered;
    // Packets are drained after each append, so each entry holds exactly what that chunk
    // completed.
    for (const QByteArray &chunk : chunks) {
        reader.append(chunk);
        QStringList packets;
        while (reader.next(*p))
            packets << describe(*p);
        delivered << packets.join(" | ");
    }
    QCOMPARE(delivered, deliveredAfterEachChunk);
    // Compared as hex so that binary leftovers are readable when they differ.
    QCOMPARE(reader.pending().toHex(), pendingAfter.toHex());
}

void TstIntercomPacket::tooManyDestinationsIsDropped()
{
    // 33 ids do not fit the record: the frame is refused before any id is read,
    // and the stream picks up at the next magic.
    const QByteArray tooMany =
        QByteArray::fromHex("7b3802032fe7 01 21") + QByteArray(33, 1) + QByteArray::fromHex("01 0000");
    // The refused frame is followed by a valid frameA in the same buffer.
    PacketStreamReader reader;
    reader.append(tooMany + frameA);
    // ignoreMessage fails the slot unless this warning is logged while the bad frame is skipped.
    QTest::ignoreMessage(QtWarningMsg, "[LegacyIntercom] dropped a frame with 33 destination ids (at most 32)");
    const auto p = std::make_unique<Packet>();
    // Right after dropping the refused frame, the reader goes on to frameA.
    QVERIFY(reader.next(*p));
    QCOMPARE(describe(*p), packetA);
    QVERIFY(!reader.next(*p));
    QVERIFY(reader.pending().isEmpty());

    // Refused as soon as the count byte is there, even before the ids arrive.
    PacketStreamReader early;
    // Eight bytes: the magic, source 01 and the count 0x21 (33), with none of the ids yet.
    early.append(tooMany.left(8));
    QTest::ignoreMessage(QtWarningMsg, "[LegacyIntercom] dropped a frame with 33 destination ids (at most 32)");
    QVERIFY(!early.next(*p));
    // Two bytes stay pending, fewer than the magic's six, so the refused header cannot be matched
    // and refused again on the next call.
    QCOMPARE(early.pending().size(), 2);
}

void TstIntercomPacket::leadingFloat_data()
{
    QTest::addColumn<int>("opcode");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<float>("integrationTime");
    QTest::addColumn<float>("gain");

    // integrationTimeValue reads the first four payload bytes as a little-endian float for opcode
    // 1 and gainValue does so for opcode 2; every other case gives 1.0.
    QTest::newRow("opcode 1, 100.0") << 1 << exposure100 << 100.0f << 1.0f;
    QTest::newRow("opcode 1, extra bytes ignored") << 1 << exposure100 + "zz" << 100.0f << 1.0f;
    // Fewer than four bytes fall back to 1.0 rather than reading part of a float.
    QTest::newRow("opcode 1, two bytes") << 1 << QByteArray::fromHex("c842") << 1.0f << 1.0f;
    QTest::newRow("opcode 1, empty payload") << 1 << QByteArray() << 1.0f << 1.0f;
    QTest::newRow("opcode 2, 3000.0") << 2 << QByteArray::fromHex("00803b45") << 1.0f << 3000.0f;
    QTest::newRow("opcode 2, three bytes") << 2 << QByteArray::fromHex("00803b") << 1.0f << 1.0f;
    // Opcode 3 gives neither value, even with a valid float payload.
    QTest::newRow("other opcode") << 3 << exposure100 << 1.0f << 1.0f;
}

void TstIntercomPacket::leadingFloat()
{
    QFETCH(int, opcode);
    QFETCH(QByteArray, payload);
    QFETCH(float, integrationTime);
    QFETCH(float, gain);

    // Source and destination are fixed, because only the opcode and the payload feed the two
    // accessors.
    const auto p = makePacket(1, {1}, opcode, payload);
    QCOMPARE(p->integrationTimeValue(), integrationTime);
    QCOMPARE(p->gainValue(), gain);
}

QTEST_GUILESS_MAIN(TstIntercomPacket)
#include "tst_intercompacket.moc"
