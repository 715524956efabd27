#include "IntercomPacket.h"
#include "LogLimits.h"
#include "PacketTestSupport.h"
#include "PyLink.h"
#include "RequiredInput.h"
#include "TcpSocketOwner.h"
#include "TestWaits.h"

#include <QHash>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>

#include <arpa/inet.h>
#include <csignal>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using VeltranovaIntercomData::Packet;

namespace
{

QString describe(const Packet &p)
{
    const QByteArray payload(reinterpret_cast<const char *>(p.payload), p.payloadLength);
    return QStringLiteral("src=%1 op=%2 payload=%3").arg(p.sourceId).arg(p.opcode).arg(QString::fromLatin1(payload));
}

const QByteArray frameA = makePacket(2, {1}, 1, "first")->toFrame();
const QByteArray frameB = makePacket(3, {0}, 9, "second")->toFrame();
const QString packetA = "src=2 op=1 payload=first";
const QString packetB = "src=3 op=9 payload=second";

// Everything the link delivers, in order.
struct Received {
    explicit Received(PyLink &link)
    {
        QObject::connect(&link, &PyLink::newPacket, &link, [this](const Packet &p) { packets << describe(p); });
    }
    QStringList packets;
};

std::unique_ptr<QTcpSocket> connectClient(PyLink &link)
{
    auto client = std::make_unique<QTcpSocket>();
    client->connectToHost(QHostAddress::LocalHost, link.serverPort());
    if (!client->waitForConnected(TestWaits::conditionMs))
        return nullptr;
    return client;
}

// A plain socket connected to 127.0.0.1:port (the kernel completes the
// connection without the server's event loop); -1 when it cannot connect.
int connectPlain(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

void send(QTcpSocket &client, const QByteArray &bytes)
{
    client.write(bytes);
    client.flush();
}

// One line of a kernel table as a little-endian host prints it.
QByteArray tableLine(int slot, const char *local, const char *remote, const char *state, const char *uid)
{
    return QByteArray("  ") + QByteArray::number(slot) + ": " + local + " " + remote + " " + state +
           " 00000000:00000000 00:00000000 00000000  " + uid + "        0 4711 1 0000000000000000 20 4 30 10 -1\n";
}

// Every [PyLink] warning while it lives.
class LinkWarnings
{
public:
    LinkWarnings() : previous(qInstallMessageHandler(&LinkWarnings::handle)) { lines().clear(); }
    ~LinkWarnings() { qInstallMessageHandler(previous); }
    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (text.startsWith(QLatin1String("[PyLink]")))
            lines() << text;
    }
    QtMessageHandler previous;
};

using TcpSocketOwner::Endpoint;
using TcpSocketOwner::SocketRecord;

QString endsKey(const Endpoint &local, const Endpoint &remote)
{
    return QStringLiteral("%1:%2>%3:%4")
        .arg(local.address.toString())
        .arg(local.port)
        .arg(remote.address.toString())
        .arg(remote.port);
}

// Stands for the kernel of a busy machine: thousands of sockets, and what
// it is asked.
class FakeSocketLookup : public TcpSocketOwner::SocketLookup
{
public:
    explicit FakeSocketLookup(int unrelated = 0)
    {
        for (int i = 0; i < unrelated; ++i) {
            const Endpoint a{QHostAddress(quint32(0x7F000001 + i % 7)), quint16(20000 + i)};
            const Endpoint b{QHostAddress(QHostAddress::LocalHost), quint16(1024 + i % 997)};
            sockets.insert(endsKey(a, b), {TcpSocketOwner::establishedState, uint(1000 + i % 13), quint64(i + 1)});
        }
    }
    std::optional<SocketRecord> find(const Endpoint &local, const Endpoint &remote) override
    {
        asked << endsKey(local, remote);
        const auto it = sockets.constFind(endsKey(local, remote));
        return it == sockets.constEnd() ? std::nullopt : std::optional<SocketRecord>(*it);
    }

    QHash<QString, SocketRecord> sockets;
    QStringList asked;
};

const QByteArray tcpHeader =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

} // namespace

class TstPyLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void portFromOverride_data();
    void portFromOverride();
    void listensOnLoopbackOnly();
    void busyPortIsReported();
    void framesSplitAcrossWritesArriveWhole();
    void packetsHandledBeforeTheNextFrame();
    void transferReachesEveryClient();
    void framesGoOutAtOnce();
    void scriptThatDoesNotReadStopsReceiving();
    void scriptsThatDoNotReadShareOneBound();
    void newsSkipsAScriptThatHoldsUnsentFrames();
    void newsFollowsOtherUnsentFrames();
    void takenPortIsTriedAgainUntilFree();
    void closedScriptGetsWhatWasWrittenThenTheEnd();
    void disconnectedClientIsDropped();
    void scriptLeavesWhileItsPacketIsHandled();
    void peerJudgedOnceByItsOwnSocket_data();
    void peerJudgedOnceByItsOwnSocket();
    void refusedFloodLeavesTheEventLoopRunning();
    void peerThatClosedAtOnceIsRefused();
    void scriptsThatSendAndCloseAreHeard();
    void kernelLookupTellsTheLiveSocket();
    void otherUserIsRefused();
    void socketTable_data();
    void socketTable();
    void listenerOwner_data();
    void listenerOwner();
};

void TstPyLink::initTestCase()
{
    qputenv(PyLink::portVariable, "0"); // any free port: tests may run side by side
}

void TstPyLink::portFromOverride_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("warns");

    QTest::newRow("unset") << QByteArray() << 65357 << false;
    QTest::newRow("any free port") << QByteArray("0") << 0 << false;
    QTest::newRow("a port") << QByteArray("40123") << 40123 << false;
    QTest::newRow("blanks around") << QByteArray(" 40123\n") << 40123 << false;
    QTest::newRow("beyond 16 bits") << QByteArray("65536") << 65357 << true;
    QTest::newRow("negative") << QByteArray("-1") << 65357 << true;
    QTest::newRow("not a number") << QByteArray("port") << 65357 << true;
}

void TstPyLink::portFromOverride()
{
    QFETCH(QByteArray, value);
    QFETCH(int, port);
    QFETCH(bool, warns);

    if (warns)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("VELTRANOVA_INTERCOM_PORT is not a port number"));
    QCOMPARE(int(PyLink::portFromOverride(value)), port);
}

void TstPyLink::listensOnLoopbackOnly()
{
    PyLink link;
    QVERIFY(link.isListening());
    QVERIFY(link.serverPort() != 0);

    // The kernel lists the listening socket on 127.0.0.1, not on any address.
    QFile table("/proc/net/tcp");
    VN_REQUIRE_INPUT(table.open(QIODevice::ReadOnly), "no kernel socket table");
    const QByteArray text = table.readAll();
    QVERIFY(TcpSocketOwner::findOwner(text, QHostAddress::LocalHost, link.serverPort(), QHostAddress::AnyIPv4, 0));
    QVERIFY(!TcpSocketOwner::findOwner(text, QHostAddress::AnyIPv4, link.serverPort(), QHostAddress::AnyIPv4, 0));
}

void TstPyLink::busyPortIsReported()
{
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
    qputenv(PyLink::portVariable, QByteArray::number(occupant.serverPort()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[PyLink\\] cannot listen on 127\\.0\\.0\\.1 port \\d+"));
    const QString expected = QStringLiteral("The script link is unavailable: port %1 is taken by another program of "
                                            "this user; it is tried again every 2 s until it is free. Or choose "
                                            "another port with the environment variable VELTRANOVA_INTERCOM_PORT.")
                                 .arg(occupant.serverPort());
    QTest::ignoreMessage(QtWarningMsg, qPrintable("[PyLink] " + expected));
    PyLink link;
    qputenv(PyLink::portVariable, "0");
    QVERIFY(!link.isListening());
    QCOMPARE(link.unavailableReason(), expected);
}

void TstPyLink::framesSplitAcrossWritesArriveWhole()
{
    PyLink link;
    Received received(link);
    const auto client = connectClient(link);
    QVERIFY(client);
    QTRY_COMPARE_WITH_TIMEOUT(link.connectionCount(), 1, TestWaits::conditionMs);

    send(*client, frameA.left(3));
    QTest::qWait(30);
    send(*client, frameA.mid(3, 8));
    QTest::qWait(30);
    QVERIFY(received.packets.isEmpty());
    send(*client, frameA.mid(11));
    QTRY_COMPARE_WITH_TIMEOUT(received.packets, QStringList{packetA}, TestWaits::conditionMs);

    // Two frames and garbage between them in one write: both, in order.
    send(*client, frameB + "garbage" + frameA);
    QTRY_COMPARE_WITH_TIMEOUT(received.packets, (QStringList{packetA, packetB, packetA}), TestWaits::conditionMs);
}

// A packet is handled (here: broadcast back, as the router forwards a
// destination-0 packet) before the next frame of the same read is parsed.
void TstPyLink::packetsHandledBeforeTheNextFrame()
{
    PyLink link;
    QStringList order;
    connect(&link, &PyLink::newPacket, &link, [&](const Packet &p) {
        order << "handled " + describe(p);
        link.transfer(p);
    });
    const auto client = connectClient(link);
    QVERIFY(client);
    QTRY_COMPARE_WITH_TIMEOUT(link.connectionCount(), 1, TestWaits::conditionMs);

    send(*client, frameA + frameB);
    QTRY_COMPARE_WITH_TIMEOUT(client->bytesAvailable(), qint64(frameA.size() + frameB.size()), TestWaits::conditionMs);
    QCOMPARE(client->readAll(), frameA + frameB); // the sender hears its own broadcast
    QCOMPARE(order, (QStringList{"handled " + packetA, "handled " + packetB}));
}

void TstPyLink::transferReachesEveryClient()
{
    PyLink link;
    const auto first = connectClient(link);
    const auto second = connectClient(link);
    QVERIFY(first && second);
    QTRY_COMPARE_WITH_TIMEOUT(link.connectionCount(), 2, TestWaits::conditionMs);

    link.transfer(*makePacket(1, {7}, 21, "colo"));
    const QByteArray expected = makePacket(1, {7}, 21, "colo")->toFrame();
    for (QTcpSocket *client : {first.get(), second.get()}) {
        QTRY_COMPARE_WITH_TIMEOUT(client->bytesAvailable(), qint64(expected.size()), TestWaits::conditionMs);
        QCOMPARE(client->readAll(), expected);
    }
}

// A receipt and the capture after it are two writes: the kernel must not
// hold the capture back until the script has acknowledged the receipt (some
// 40 ms on loopback, so a script got at most about 20 captures a second).
// The script here acknowledges late, as an interactive peer does: a frame
// held for the one before it is still unsent once its write returned.
void TstPyLink::framesGoOutAtOnce()
{
    PyLink link;
    const auto client = connectClient(link);
    QVERIFY(client);
    QTRY_COMPARE_WITH_TIMEOUT(link.connectionCount(), 1, TestWaits::conditionMs);
    const QList<QTcpSocket *> scripts = link.findChildren<QTcpSocket *>();
    QCOMPARE(scripts.size(), 1);
    const int lateAcknowledgements = 0;
    QCOMPARE(::setsockopt(int(client->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &lateAcknowledgements,
                          sizeof lateAcknowledgements),
             0);

    link.transfer(*makePacket(1, {2}, 3, {}));
    link.flush();
    link.transfer(*makePacket(1, {2}, 9, "capture"));
    link.flush();
    QCOMPARE(scripts.first()->bytesToWrite(), qint64(0));
    int unsent = -1;
    QCOMPARE(::ioctl(int(scripts.first()->socketDescriptor()), SIOCOUTQNSD, &unsent), 0);
    QCOMPARE(unsent, 0);
}

void TstPyLink::scriptThatDoesNotReadStopsReceiving()
{
    PyLink link;
    const auto client = connectClient(link);
    QVERIFY(client);
    QTRY_COMPARE_WITH_TIMEOUT(link.connectionCount(), 1, TestWaits::conditionMs);
    const QList<QTcpSocket *> serverSockets = link.findChildren<QTcpSocket *>();
    QCOMPARE(serverSockets.size(), 1);
    QTcpSocket *toScript = serverSockets.first();

    // Without the event loop nothing leaves: every frame waits in the socket.
    // Fifty frames skip the script; after the first few the log gets one line
    // per interval, not one per frame.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            if (text.startsWith(QLatin1String("[PyLink]")))
                warnings << text;
        });
    QElapsedTimer clock;
    clock.start();
    const auto big = makePacket(1, {0}, 4, QByteArray(VeltranovaIntercomData::maxPayloadLength, 'c'));
    const qint64 frameSize = big->toFrame().size();
    for (qint64 i = 0; i < PyLink::maxPendingBytes / frameSize + 50; ++i)
        link.transfer(*big);
    const qint64 pending = toScript->bytesToWrite();
    qInstallMessageHandler(previous);
    QVERIFY(!warnings.isEmpty());
    QVERIFY2(warnings.size() <= LogLimits::repeatBurst + 1 + clock.elapsed() / LogLimits::repeatIntervalMs,
             qPrintable(warnings.join('\n')));
    QVERIFY(warnings.first().startsWith(QLatin1String("[PyLink] a frame skipped the script on port")));
    QVERIFY2(pending <= PyLink::maxPendingBytes, qPrintable(QString::number(pending)));
    QCOMPARE(pending % frameSize, qint64(0)); // whole frames only

    QTRY_COMPARE_WITH_TIMEOUT(client->bytesAvailable(), pending, 30000);
    QCOMPARE(client->read(frameSize), big->toFrame());
}

// Three scripts that never read, each allowed four frames but all of them
// together seven: the scripts with the most unread miss a frame first, and
// the total never goes beyond the bound.
void TstPyLink::scriptsThatDoNotReadShareOneBound()
{
    const auto packet = makePacket(1, {0}, 4, QByteArray(1000, 'c'));
    const qint64 frameSize = packet->toFrame().size();
    PyLink link(PyLink::PendingLimits{4 * frameSize, 7 * frameSize});
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(connectClient(link));
        QVERIFY(clients.back());
    }
    QTRY_COMPARE_WITH_TIMEOUT(link.connectionCount(), 3, TestWaits::conditionMs);
    const QList<QTcpSocket *> toScripts = link.findChildren<QTcpSocket *>();
    QCOMPARE(toScripts.size(), 3);
    const auto pending = [&] {
        QList<qint64> each;
        for (QTcpSocket *socket : toScripts)
            each << socket->bytesToWrite() / frameSize;
        std::sort(each.begin(), each.end());
        return each;
    };

    // Without the event loop nothing leaves.
    for (int i = 0; i < 2; ++i)
        link.transfer(*packet);
    QCOMPARE(pending(), (QList<qint64>{2, 2, 2}));
    // 6 + 3 and 6 + 2 frames are above 7: two scripts miss this one, one gets
    // it. At 7 frames unread nobody gets more.
    link.transfer(*packet);
    QCOMPARE(pending(), (QList<qint64>{2, 2, 3}));
    for (int i = 0; i < 5; ++i)
        link.transfer(*packet);
    QCOMPARE(pending(), (QList<qint64>{2, 2, 3}));
    for (QTcpSocket *socket : toScripts)
        QCOMPARE(socket->bytesToWrite() % frameSize, qint64(0)); // whole frames only
}

// News (a user's capture) is not piled up for a script that has not taken
// the last one: it holds at most one such frame here. An answer still queues.
void TstPyLink::newsSkipsAScriptThatHoldsUnsentFrames()
{
    PyLink link;
    const auto client = connectClient(link);
    QVERIFY(client);
    QTRY_COMPARE_WITH_TIMEOUT(link.connectionCount(), 1, TestWaits::conditionMs);
    QTcpSocket *toScript = link.findChildren<QTcpSocket *>().value(0);
    QVERIFY(toScript);
    const auto news = makePacket(1, {0}, 9, QByteArray(1000, 'n'));
    const auto answer = makePacket(1, {0}, 9, QByteArray(1000, 'a'));
    const qint64 frameSize = news->toFrame().size();

    // Without the event loop nothing leaves.
    for (int i = 0; i < 5; ++i)
        link.transfer(*news, nullptr, PyLink::Delivery::SkipWhileBusy);
    QCOMPARE(toScript->bytesToWrite(), frameSize);
    link.transfer(*answer, nullptr, PyLink::Delivery::Queued);
    link.transfer(*news, nullptr, PyLink::Delivery::SkipWhileBusy);
    QCOMPARE(toScript->bytesToWrite(), 2 * frameSize);

    QTRY_COMPARE_WITH_TIMEOUT(client->bytesAvailable(), 2 * frameSize, TestWaits::conditionMs);
    QCOMPARE(client->readAll(), news->toFrame() + answer->toFrame());
    // Taken: the next news goes out again.
    link.transfer(*news, nullptr, PyLink::Delivery::SkipWhileBusy);
    QTRY_COMPARE_WITH_TIMEOUT(client->bytesAvailable(), frameSize, TestWaits::conditionMs);
}

// Only news not yet sent makes the next news skip a script: a frame of
// another kind queued first (the math engine's spectrum, sent to every
// script) does not, or no script would ever get the user's captures.
void TstPyLink::newsFollowsOtherUnsentFrames()
{
    PyLink link;
    const auto client = connectClient(link);
    QVERIFY(client);
    QTRY_COMPARE_WITH_TIMEOUT(link.connectionCount(), 1, TestWaits::conditionMs);
    QTcpSocket *toScript = link.findChildren<QTcpSocket *>().value(0);
    QVERIFY(toScript);
    const auto other = makePacket(1, {8}, 17, QByteArray(1000, 'm'));
    const auto news = makePacket(1, {0}, 9, QByteArray(1000, 'n'));

    link.transfer(*other, nullptr, PyLink::Delivery::Queued);
    link.transfer(*news, nullptr, PyLink::Delivery::SkipWhileBusy);
    const QByteArray expected = other->toFrame() + news->toFrame();
    QCOMPARE(toScript->bytesToWrite(), qint64(expected.size()));
    QTRY_COMPARE_WITH_TIMEOUT(client->bytesAvailable(), qint64(expected.size()), TestWaits::conditionMs);
    QCOMPARE(client->readAll(), expected);
}

// A port held by another program at start is listened on once it is free,
// and the link says so; until then it says why scripts cannot connect.
void TstPyLink::takenPortIsTriedAgainUntilFree()
{
    auto occupant = std::make_unique<QTcpServer>();
    QVERIFY(occupant->listen(QHostAddress::LocalHost, 0));
    const quint16 port = occupant->serverPort();
    qputenv(PyLink::portVariable, QByteArray::number(port));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[PyLink\\] cannot listen on 127\\.0\\.0\\.1 port \\d+"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[PyLink\\] The script link is unavailable"));
    PyLink link;
    qputenv(PyLink::portVariable, "0");
    QVERIFY(!link.isListening());
    QVERIFY(link.unavailableReason().contains(QStringLiteral("tried again")));
    QSignalSpy listening(&link, &PyLink::listening);

    occupant.reset();
    QTRY_VERIFY_WITH_TIMEOUT(link.isListening(), TestWaits::conditionMs);
    QCOMPARE(link.serverPort(), port);
    QCOMPARE(listening.count(), 1);
    QVERIFY(link.unavailableReason().isEmpty());
    const auto client = connectClient(link);
    QVERIFY(client);
    QTRY_COMPARE_WITH_TIMEOUT(link.connectionCount(), 1, TestWaits::conditionMs);
}

// A script whose link the application ends: it is gone for the application
// at once (scriptLeft, once), gets what was written before, nothing after,
// and what it sends meanwhile is not handled.
void TstPyLink::closedScriptGetsWhatWasWrittenThenTheEnd()
{
    PyLink link;
    Received received(link);
    QList<const QObject *> left;
    connect(&link, &PyLink::scriptLeft, this, [&left](const QObject *script) { left << script; });
    const auto client = connectClient(link);
    QVERIFY(client);
    QTRY_COMPARE_WITH_TIMEOUT(link.connectionCount(), 1, TestWaits::conditionMs);
    QTcpSocket *toScript = link.findChildren<QTcpSocket *>().value(0);
    QVERIFY(toScript);

    const auto before = makePacket(1, {0}, 9, "before");
    link.transfer(*before);
    link.closeScript(toScript, QStringLiteral("its capture was lost"));
    QCOMPARE(left, (QList<const QObject *>{toScript}));
    link.transfer(*makePacket(1, {0}, 9, "after"));
    send(*client, frameA);

    QTRY_COMPARE_WITH_TIMEOUT(client->state(), QAbstractSocket::UnconnectedState, TestWaits::conditionMs);
    QCOMPARE(client->readAll(), before->toFrame());
    QTRY_COMPARE_WITH_TIMEOUT(link.connectionCount(), 0, TestWaits::conditionMs);
    QCOMPARE(received.packets, QStringList());
    QCOMPARE(left.size(), 1);
}

void TstPyLink::disconnectedClientIsDropped()
{
    PyLink link;
    Received received(link);
    auto leaving = connectClient(link);
    const auto staying = connectClient(link);
    QVERIFY(leaving && staying);
    QTRY_COMPARE_WITH_TIMEOUT(link.connectionCount(), 2, TestWaits::conditionMs);

    // Half a frame, then gone: its bytes leave with it.
    send(*leaving, frameA.left(9));
    QTest::qWait(30);
    leaving->disconnectFromHost();
    leaving.reset();
    QTRY_COMPARE_WITH_TIMEOUT(link.connectionCount(), 1, TestWaits::conditionMs);

    link.transfer(*makePacket(1, {0}, 11, "adc"));
    const QByteArray expected = makePacket(1, {0}, 11, "adc")->toFrame();
    QTRY_COMPARE_WITH_TIMEOUT(staying->bytesAvailable(), qint64(expected.size()), TestWaits::conditionMs);
    QCOMPARE(staying->readAll(), expected);

    // A new connection starts with an empty buffer: the rest of the lost
    // frame is garbage, the next whole frame arrives alone.
    const auto newcomer = connectClient(link);
    QVERIFY(newcomer);
    QTRY_COMPARE_WITH_TIMEOUT(link.connectionCount(), 2, TestWaits::conditionMs);
    send(*newcomer, frameA.mid(9) + frameB);
    QTRY_COMPARE_WITH_TIMEOUT(received.packets, QStringList{packetB}, TestWaits::conditionMs);
    QTest::qWait(30);
    QCOMPARE(received.packets, QStringList{packetB});
}

// A handler may run an event loop (a dialog asking the user) in which its
// script leaves and the socket is deleted: the handler must not be running
// inside that socket's read handler, and it learns that its asker left.
void TstPyLink::scriptLeavesWhileItsPacketIsHandled()
{
    PyLink link;
    auto leaving = connectClient(link);
    const auto staying = connectClient(link);
    QVERIFY(leaving && staying);
    QTRY_COMPARE_WITH_TIMEOUT(link.connectionCount(), 2, TestWaits::conditionMs);

    // Connected after the link's own read handler, so it runs when that has returned.
    QStringList events;
    for (QTcpSocket *socket : link.findChildren<QTcpSocket *>())
        connect(socket, &QTcpSocket::readyRead, &link, [&] { events << "read handler returned"; });
    const QObject *asker = nullptr;
    const QObject *left = nullptr;
    QStringList handled;
    connect(&link, &PyLink::scriptLeft, &link, [&](const QObject *script) { left = script; });
    connect(&link, &PyLink::newPacket, &link, [&](const Packet &p) {
        events << "packet handled";
        handled << describe(p);
        if (asker)
            return;
        asker = link.handledScript();
        // The dialog's loop runs until it has deleted the socket that left.
        const QPointer<QObject> socket = const_cast<QObject *>(asker);
        leaving->disconnectFromHost();
        QEventLoop dialog;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (!socket)
                dialog.quit();
        });
        poll.start(5);
        QTimer::singleShot(TestWaits::conditionMs, &dialog, &QEventLoop::quit);
        dialog.exec();
    });

    send(*leaving, frameA + frameB); // the second waits for the first and leaves with its script
    QTRY_VERIFY_WITH_TIMEOUT(left, TestWaits::conditionMs);
    QCOMPARE(left, asker);
    QVERIFY(asker);
    QCOMPARE(events.mid(0, 2), (QStringList{"read handler returned", "packet handled"}));
    QCOMPARE(link.handledScript(), nullptr);
    send(*staying, frameB);
    QTRY_COMPARE_WITH_TIMEOUT(handled, (QStringList{packetA, packetB}), TestWaits::conditionMs);
}

// The link asks about the peer's own socket (its local end is the
// connection's remote one), once, however many sockets the machine has, and
// takes only a live one of this user. The connection's own end, which is
// always live and ours, is listed too: asking about it would let anyone in.
void TstPyLink::peerJudgedOnceByItsOwnSocket_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("uidOffset"); // from this user's
    QTest::addColumn<quint64>("inode");
    QTest::addColumn<QString>("refusal"); // empty: accepted

    const QString closed = QStringLiteral("the peer had closed it");
    QTest::newRow("live, this user") << true << 1 << 0 << quint64(4711) << QString();
    QTest::newRow("another user's, live") << true << 1 << 1 << quint64(4711)
                                          << QStringLiteral("not a process of this user");
    // A script that sent and closed at once: the remnant is listed under
    // uid 0, which is this user's when the program runs as root.
    QTest::newRow("closed at once, remnant under this uid") << true << 5 << 0 << quint64(0) << closed;
    QTest::newRow("time-wait remnant") << true << 6 << 0 << quint64(0) << closed;
    // A script that sent all and shut down its side, waiting for ours.
    QTest::newRow("half-closed by a live process of this user") << true << 4 << 0 << quint64(4711) << QString();
    QTest::newRow("half-closed, acknowledged, still held") << true << 5 << 0 << quint64(4711) << QString();
    QTest::newRow("shut down by its peer, still held") << true << 8 << 0 << quint64(4711) << QString();
    QTest::newRow("half-closed by another user's live process")
        << true << 5 << 1 << quint64(4711) << QStringLiteral("not a process of this user");
    QTest::newRow("remnant with inode 0") << true << 4 << 0 << quint64(0) << closed;
    QTest::newRow("closing, held") << true << 11 << 0 << quint64(4711) << closed;
    QTest::newRow("established, held by no process") << true << 1 << 0 << quint64(0) << closed;
    QTest::newRow("unknown to the kernel") << false << 1 << 0 << quint64(4711)
                                           << QStringLiteral("the kernel lists no such connection");
}

void TstPyLink::peerJudgedOnceByItsOwnSocket()
{
    QFETCH(bool, listed);
    QFETCH(int, state);
    QFETCH(int, uidOffset);
    QFETCH(quint64, inode);
    QFETCH(QString, refusal);

    auto owned = std::make_unique<FakeSocketLookup>(10000);
    FakeSocketLookup &kernel = *owned;
    PyLink link(PyLink::PendingLimits{}, std::move(owned));
    Received received(link);
    const Endpoint server{QHostAddress(QHostAddress::LocalHost), link.serverPort()};

    QTcpSocket client;
    QVERIFY(client.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const Endpoint script{QHostAddress(QHostAddress::LocalHost), client.localPort()};
    if (listed)
        kernel.sockets.insert(endsKey(script, server),
                              {state, TcpSocketOwner::currentUser() + uint(uidOffset), inode});
    kernel.sockets.insert(endsKey(server, script),
                          {TcpSocketOwner::establishedState, TcpSocketOwner::currentUser(), 815});

    const LinkWarnings warnings;
    client.connectToHost(QHostAddress::LocalHost, link.serverPort());
    QVERIFY(client.waitForConnected(TestWaits::conditionMs));
    send(client, frameA);
    if (refusal.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(received.packets, QStringList{packetA}, TestWaits::conditionMs);
        send(client, frameB);
        QTRY_COMPARE_WITH_TIMEOUT(received.packets, (QStringList{packetA, packetB}), TestWaits::conditionMs);
        QCOMPARE(link.connectionCount(), 1);
        QCOMPARE(LinkWarnings::lines(), QStringList());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, TestWaits::conditionMs);
        QCOMPARE(LinkWarnings::lines().size(), 1);
        const QString said = LinkWarnings::lines().first();
        QVERIFY2(said.startsWith(QStringLiteral("[PyLink] refused a connection from port %1: %2").arg(script.port).arg(refusal)),
                 qPrintable(said));
        QTest::qWait(30);
        QCOMPARE(received.packets, QStringList());
        QCOMPARE(link.connectionCount(), 0);
    }
    QCOMPARE(kernel.asked, QStringList{endsKey(script, server)});
}

// Another user connecting in a loop: each pass of the event loop judges a
// few connections at most, so everything else keeps running between them.
void TstPyLink::refusedFloodLeavesTheEventLoopRunning()
{
    auto owned = std::make_unique<FakeSocketLookup>();
    FakeSocketLookup &kernel = *owned;
    PyLink link(PyLink::PendingLimits{}, std::move(owned));
    const LinkWarnings warnings;

    // All of them wait in the kernel's queue (of 50) before the loop runs.
    constexpr int flood = 3 * PyLink::maxUncheckedConnections + 5;
    std::vector<int> peers;
    for (int i = 0; i < flood; ++i) {
        peers.push_back(connectPlain(link.serverPort()));
        QVERIFY(peers.back() >= 0);
    }

    QStringList perPass;
    int most = 0;
    QDeadlineTimer deadline(TestWaits::conditionMs);
    while (kernel.asked.size() < flood && !deadline.hasExpired()) {
        const int before = kernel.asked.size();
        QCoreApplication::processEvents();
        if (kernel.asked.size() > before) {
            perPass << QString::number(kernel.asked.size() - before);
            most = std::max(most, kernel.asked.size() - before);
        }
    }
    for (const int fd : peers) {
        if (fd >= 0)
            ::close(fd);
    }
    QCOMPARE(kernel.asked.size(), flood);
    QCOMPARE(link.connectionCount(), 0);
    QVERIFY2(most <= PyLink::maxUncheckedConnections, qPrintable("judged per pass: " + perPass.join(' ')));
    // The log keeps a few lines, not one per connection.
    QVERIFY2(LinkWarnings::lines().size() <= LogLimits::repeatBurst + 1, qPrintable(LinkWarnings::lines().join('\n')));
}

// The kernel itself: a script that sends and closes before the link runs
// leaves only a remnant of its socket, which must not pass for a peer of
// this user (it is listed under root's uid).
void TstPyLink::peerThatClosedAtOnceIsRefused()
{
    PyLink link;
    Received received(link);
    const LinkWarnings warnings;

    const int fd = connectPlain(link.serverPort());
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, frameA.constData(), size_t(frameA.size())), ssize_t(frameA.size()));
    ::close(fd);

    QTRY_VERIFY_WITH_TIMEOUT(!LinkWarnings::lines().isEmpty(), TestWaits::conditionMs);
    QVERIFY2(LinkWarnings::lines().first().contains("refused a connection from port") &&
                 LinkWarnings::lines().first().contains("the peer had closed it"),
             qPrintable(LinkWarnings::lines().join('\n')));
    QTest::qWait(30);
    QCOMPARE(received.packets, QStringList());
    QCOMPARE(link.connectionCount(), 0);
}

// The scripts' own link module: a script that sends one command and closes
// at once, again and again, is a live peer when it is judged, and every
// command arrives, whether the link sees the shutdown before or after it
// looks at the connection.
void TstPyLink::scriptsThatSendAndCloseAreHeard()
{
    PyLink link;
    QStringList exposures;
    connect(&link, &PyLink::newPacket, &link, [&](const Packet &p) {
        float milliseconds = 0;
        if (p.opcode == 1 && p.payloadLength == sizeof milliseconds)
            std::memcpy(&milliseconds, p.payload, sizeof milliseconds);
        exposures << QString::number(double(milliseconds));
    });
    const LinkWarnings warnings;

    constexpr int scripts = 50;
    const QString program = QStringLiteral("import sys\n"
                                           "sys.path.insert(0, sys.argv[1])\n"
                                           "import internallink as il\n"
                                           "for i in range(int(sys.argv[3])):\n"
                                           "    with il.Link(port=int(sys.argv[2])) as link:\n"
                                           "        link.set_exposure(i + 1)\n");
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start("/usr/bin/python3", {"-B", "-c", program, QStringLiteral(VN_LINK_MODULE_DIR),
                                      QString::number(link.serverPort()), QString::number(scripts)});
    QVERIFY(python.waitForStarted(TestWaits::conditionMs));
    // Each close waits for the link's event loop, which runs here.
    QTRY_COMPARE_WITH_TIMEOUT(python.state(), QProcess::NotRunning, 4 * TestWaits::conditionMs);
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0, python.readAll().constData());
    QTRY_COMPARE_WITH_TIMEOUT(exposures.size(), scripts, TestWaits::conditionMs);

    QStringList expected;
    for (int i = 1; i <= scripts; ++i)
        expected << QString::number(i);
    std::sort(exposures.begin(), exposures.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(exposures, expected);
    QCOMPARE(LinkWarnings::lines(), QStringList());
}

void TstPyLink::kernelLookupTellsTheLiveSocket()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(client.waitForConnected(TestWaits::conditionMs));
    QVERIFY(server.waitForNewConnection(TestWaits::conditionMs));
    QTcpSocket *accepted = server.nextPendingConnection();
    QVERIFY(accepted);

    TcpSocketOwner::KernelSocketLookup kernel;
    const Endpoint clientEnd{client.localAddress(), client.localPort()};
    const Endpoint serverEnd{accepted->localAddress(), accepted->localPort()};
    const std::optional<SocketRecord> peer = kernel.find(clientEnd, serverEnd);
    QVERIFY(peer);
    QCOMPARE(peer->state, TcpSocketOwner::establishedState);
    QCOMPARE(peer->uid, uint(getuid()));
    QVERIFY(peer->inode != 0);
    QCOMPARE(TcpSocketOwner::judgePeer(kernel, *accepted, TcpSocketOwner::currentUser()),
             TcpSocketOwner::PeerVerdict::Accepted);
    // The two ends are two sockets: each is found by its own ends only.
    const std::optional<SocketRecord> own = kernel.find(serverEnd, clientEnd);
    QVERIFY(own && own->inode != peer->inode);
    QVERIFY(!kernel.find({clientEnd.address, quint16(clientEnd.port + 1)}, serverEnd));

    client.disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(TcpSocketOwner::judgePeer(kernel, *accepted, TcpSocketOwner::currentUser()),
                              TcpSocketOwner::PeerVerdict::NotConnected, TestWaits::conditionMs);
}

// Needs root: a child process drops to another uid and connects.
void TstPyLink::otherUserIsRefused()
{
    if (getuid() != 0)
        QSKIP("needs root to connect as another user");
    PyLink link;
    Received received(link);
    const quint16 port = link.serverPort();

    int status[2];
    QVERIFY(pipe(status) == 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        close(status[0]);
        const char ok = setuid(65534) == 0 ? 'K' : 'F';
        (void)!write(status[1], &ok, 1);
        if (ok == 'K') {
            const int fd = connectPlain(port);
            if (fd >= 0)
                (void)!write(fd, frameA.constData(), size_t(frameA.size()));
            sleep(10);
        }
        _exit(0);
    }
    close(status[1]);
    char ok = 'F';
    (void)!read(status[0], &ok, 1);
    close(status[0]);
    if (ok != 'K') {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        QSKIP("cannot switch to another uid here");
    }

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[PyLink\\] refused a connection from port \\d+: "
                                                          "not a process of this user$"));
    QTest::qWait(500);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    QCOMPARE(link.connectionCount(), 0);
    QVERIFY(received.packets.isEmpty());
}

void TstPyLink::socketTable_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("localAddress");
    QTest::addColumn<int>("localPort");
    QTest::addColumn<QString>("remoteAddress");
    QTest::addColumn<int>("remotePort");
    QTest::addColumn<int>("uid"); // -1: no match

    // Port 65357 is FF4D, 41394 is A1B2.
    const QByteArray tcp = tcpHeader + tableLine(0, "0100007F:FF4D", "00000000:0000", "0A", "1000") +
                           tableLine(1, "0100007F:A1B2", "0100007F:FF4D", "01", "1001") +
                           tableLine(2, "0100007F:FF4D", "0100007F:A1B2", "01", "1000");
    QTest::newRow("client end by its own local end") << tcp << "127.0.0.1" << 41394 << "127.0.0.1" << 65357 << 1001;
    QTest::newRow("server end is the reverse pair") << tcp << "127.0.0.1" << 65357 << "127.0.0.1" << 41394 << 1000;
    QTest::newRow("listening socket") << tcp << "127.0.0.1" << 65357 << "0.0.0.0" << 0 << 1000;
    QTest::newRow("other port") << tcp << "127.0.0.1" << 41395 << "127.0.0.1" << 65357 << -1;
    QTest::newRow("other address") << tcp << "127.0.0.2" << 41394 << "127.0.0.1" << 65357 << -1;

    const QByteArray tcp6 =
        tcpHeader +
        tableLine(0, "0000000000000000FFFF00000100007F:A1B2", "0000000000000000FFFF00000100007F:FF4D", "01", "1002") +
        tableLine(1, "00000000000000000000000001000000:A1B3", "00000000000000000000000001000000:FF4D", "01", "1003");
    QTest::newRow("IPv4-mapped end matches IPv4") << tcp6 << "127.0.0.1" << 41394 << "127.0.0.1" << 65357 << 1002;
    QTest::newRow("IPv6 loopback") << tcp6 << "::1" << 41395 << "::1" << 65357 << 1003;

    QTest::newRow("empty") << QByteArray() << "127.0.0.1" << 41394 << "127.0.0.1" << 65357 << -1;
    QTest::newRow("header only") << tcpHeader << "127.0.0.1" << 41394 << "127.0.0.1" << 65357 << -1;
    QTest::newRow("truncated line skipped") << tcpHeader + "   0: 0100007F:A1B2 0100007F:FF4D 01\n" +
                                                   tableLine(1, "0100007F:A1B2", "0100007F:FF4D", "01", "1004")
                                            << "127.0.0.1" << 41394 << "127.0.0.1" << 65357 << 1004;
    QTest::newRow("malformed address skipped")
        << tcpHeader + tableLine(0, "0100007:A1B2", "0100007F:FF4D", "01", "1005") << "127.0.0.1" << 41394
        << "127.0.0.1" << 65357 << -1;
    QTest::newRow("uid not a number") << tcpHeader + tableLine(0, "0100007F:A1B2", "0100007F:FF4D", "01", "x")
                                      << "127.0.0.1" << 41394 << "127.0.0.1" << 65357 << -1;
}

void TstPyLink::socketTable()
{
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        QSKIP("the table rows are written as a little-endian kernel prints them");
    QFETCH(QByteArray, table);
    QFETCH(QString, localAddress);
    QFETCH(int, localPort);
    QFETCH(QString, remoteAddress);
    QFETCH(int, remotePort);
    QFETCH(int, uid);

    const std::optional<uint> owner = TcpSocketOwner::findOwner(table, QHostAddress(localAddress), quint16(localPort),
                                                                QHostAddress(remoteAddress), quint16(remotePort));
    QCOMPARE(owner ? int(*owner) : -1, uid);
}

// The owner of the listener a client would reach on 127.0.0.1:65357.
void TstPyLink::listenerOwner_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<int>("uid"); // -1: nobody listens

    const QByteArray connection = tableLine(1, "0100007F:A1B2", "0100007F:FF4D", "01", "1001");
    QTest::newRow("own listener on loopback")
        << tcpHeader + tableLine(0, "0100007F:FF4D", "00000000:0000", "0A", "1000") + connection << 1000;
    QTest::newRow("another user's listener on any address")
        << tcpHeader + tableLine(0, "00000000:FF4D", "00000000:0000", "0A", "1002") + connection << 1002;
    QTest::newRow("loopback listener before one on any address")
        << tcpHeader + tableLine(0, "00000000:FF4D", "00000000:0000", "0A", "1002") +
               tableLine(1, "0100007F:FF4D", "00000000:0000", "0A", "1000")
        << 1000;
    QTest::newRow("IPv6 listener on any address")
        << tcpHeader + tableLine(0, "00000000000000000000000000000000:FF4D", "00000000000000000000000000000000:0000",
                                 "0A", "1003")
        << 1003;
    QTest::newRow("only a connection to the port") << tcpHeader + connection << -1;
    // Bound to the port but not listening (closed, 07): another user's
    // socket there is not the one a connection reaches.
    QTest::newRow("bound, not listening, before the listener")
        << tcpHeader + tableLine(0, "0100007F:FF4D", "00000000:0000", "07", "1002") +
               tableLine(1, "00000000:FF4D", "00000000:0000", "0A", "1000")
        << 1000;
    QTest::newRow("bound, not listening, only") << tcpHeader + tableLine(0, "0100007F:FF4D", "00000000:0000", "07", "1002")
                                                << -1;
    QTest::newRow("listener on another port")
        << tcpHeader + tableLine(0, "0100007F:FF4E", "00000000:0000", "0A", "1000") << -1;
}

void TstPyLink::listenerOwner()
{
    QFETCH(QByteArray, table);
    QFETCH(int, uid);
    const std::optional<uint> owner = TcpSocketOwner::findListenerOwner(table, 65357);
    QCOMPARE(owner ? int(*owner) : -1, uid);
}

QTEST_GUILESS_MAIN(TstPyLink)
#include "tst_pylink.moc"
