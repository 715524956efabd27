#include "PyLink.h"

#include "TcpSocketOwner.h"

#include "ScriptingLogging.h"

#include <QDebug>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

#include <unistd.h>

namespace
{

constexpr qint64 socketReadBufferSize = 4096;

void printLine(const char *line)
{
    qCDebug(lcScripting).noquote() << line;
}

} // namespace

// Accepts connections without touching them: each waits as its bare
// descriptor until the link has judged its peer, so that nothing of it is
// read and this end is not closed when the peer has shut down its side (a
// peer that waits for that close is still live when it is judged). A
// stand-in socket per waiting descriptor keeps the server's bound on
// pending connections.
class HeldTcpServer : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;
    ~HeldTcpServer() override
    {
        for (const qintptr descriptor : held)
            ::close(int(descriptor));
    }

    // The next accepted descriptor, now the caller's; nothing when none waits.
    std::optional<qintptr> takeNext()
    {
        QTcpSocket *const standIn = nextPendingConnection();
        if (!standIn)
            return std::nullopt;
        delete standIn;
        const qintptr descriptor = held.front();
        held.pop_front();
        return descriptor;
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        held.push_back(descriptor);
        addPendingConnection(new QTcpSocket(this));
    }

private:
    std::deque<qintptr> held;
};

PyLink::PyLink() : PyLink(PendingLimits{})
{
}

PyLink::PyLink(PendingLimits pendingLimits, std::unique_ptr<TcpSocketOwner::SocketLookup> lookup)
    : limits(pendingLimits), owners(std::move(lookup)), server(new HeldTcpServer(this)), listenRetry(new QTimer(this)),
      port(portFromOverride(qgetenv(portVariable)))
{
    // Queued: the server stops accepting once it holds the bound, and the
    // event loop runs before they are judged and it accepts again.
    server->setMaxPendingConnections(maxUncheckedConnections);
    connect(server, &QTcpServer::newConnection, this, &PyLink::onNewConnection, Qt::QueuedConnection);
    // A port held by a connection that goes away is free again later.
    listenRetry->setInterval(listenRetryMs);
    connect(listenRetry, &QTimer::timeout, this, [this] {
        if (listen())
            emit listening();
    });
    if (!listen())
        qWarning().noquote() << "[PyLink]" << unavailable;
}

bool PyLink::listen()
{
    if (server->listen(QHostAddress::LocalHost, port)) {
        printLine("PyLink OK !");
        unavailable.clear();
        listenRetry->stop();
        return true;
    }
    const QString why = busyPortText(port, server->serverError(), server->errorString());
    if (why != unavailable) {
        qWarning().noquote() << "[PyLink] cannot listen on 127.0.0.1 port" << port << ":" << server->errorString();
        unavailable = why;
    }
    listenRetry->start();
    return false;
}

// Another user may have taken the port first, so that scripts would talk to
// it: the user learns who holds the port when the kernel tells, and how to
// choose another.
QString PyLink::busyPortText(quint16 port, QAbstractSocket::SocketError error, const QString &errorText)
{
    QString why;
    if (error != QAbstractSocket::AddressInUseError) {
        why = tr("port %1 cannot be used (%2)").arg(port).arg(errorText);
    } else {
        const std::optional<uint> owner = TcpSocketOwner::listenerOwner(port);
        if (owner && *owner != TcpSocketOwner::currentUser())
            why = tr("port %1 is taken by another user (uid %2)").arg(port).arg(*owner);
        else if (owner)
            why = tr("port %1 is taken by another program of this user").arg(port);
        else
            why = tr("port %1 is taken").arg(port);
    }
    return tr("The script link is unavailable: %1; it is tried again every %2 s until it is free. Or choose "
              "another port with the environment variable %3.")
        .arg(why, QString::number(listenRetryMs / 1000), QLatin1String(portVariable));
}

QString PyLink::unavailableReason() const
{
    return unavailable;
}

PyLink::~PyLink() = default;

quint16 PyLink::portFromOverride(const QByteArray &value)
{
    if (value.isEmpty())
        return defaultPort;
    bool ok = false;
    const uint port = value.trimmed().toUInt(&ok, 10);
    if (!ok || port > 65535) {
        qWarning().noquote() << "[PyLink]" << portVariable << "is not a port number:" << value;
        return defaultPort;
    }
    return quint16(port);
}

bool PyLink::isListening() const
{
    return server->isListening();
}

quint16 PyLink::serverPort() const
{
    return server->serverPort();
}

int PyLink::connectionCount() const
{
    return int(connections.size());
}

void PyLink::onNewConnection()
{
    while (const std::optional<qintptr> descriptor = server->takeNext()) {
        printLine("PyLink:: New Connection");
        // Any local process can reach the port; only this user's scripts may
        // drive the device. Decided once, before anything of it is read, from
        // the connection as it stands.
        const std::optional<TcpSocketOwner::ConnectionEnds> ends = TcpSocketOwner::endsOf(*descriptor);
        const TcpSocketOwner::PeerVerdict verdict =
            ends ? TcpSocketOwner::judgePeer(*owners, *ends, TcpSocketOwner::currentUser())
                 : TcpSocketOwner::PeerVerdict::NotFound;
        if (verdict != TcpSocketOwner::PeerVerdict::Accepted) {
            if (const std::optional<int> heldBack = refusals.admit(LogLimits::nowMs()))
                qWarning().noquote() << QStringLiteral("[PyLink] refused a connection from port %1: %2%3")
                                            .arg(ends ? ends->remote.port : 0)
                                            .arg(TcpSocketOwner::refusalText(verdict), LogLimits::heldBackNote(*heldBack));
            ::close(int(*descriptor));
            continue;
        }
        auto *socket = new QTcpSocket(server);
        socket->setReadBufferSize(socketReadBufferSize);
        if (!socket->setSocketDescriptor(*descriptor)) {
            ::close(int(*descriptor));
            delete socket;
            continue;
        }
        // A capture follows its small receipt: held back until the script
        // acknowledges the receipt, it would wait some 40 ms each time.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, &PyLink::onReadyRead);
        connect(socket, &QTcpSocket::stateChanged, this, &PyLink::onSocketStateChanged);
        connections.push_back({socket, {}, socket->peerPort(), {}});
    }
}

void PyLink::onReadyRead()
{
    const int index = indexOf(sender());
    if (index >= 0)
        queueDelivery(connections[size_t(index)]);
}

void PyLink::queueDelivery(Connection &connection)
{
    // A connection whose packet is being handled reads on when that returns.
    if (connection.deliveryQueued || connection.handling)
        return;
    connection.deliveryQueued = true;
    QMetaObject::invokeMethod(
        this, [this, socket = QPointer<QTcpSocket>(connection.socket)] { deliverPackets(socket); },
        Qt::QueuedConnection);
}

void PyLink::deliverPackets(const QPointer<QTcpSocket> &socket)
{
    // Heap: the record carries a 64 KiB payload.
    const auto packet = std::make_unique<VeltranovaIntercomData::Packet>();
    const QObject *const outer = handled;
    for (;;) {
        // Looked up again each time: a handled packet may have run an event
        // loop in which the script left.
        const int index = socket ? indexOf(socket) : -1;
        if (index < 0)
            break;
        Connection &connection = connections[size_t(index)];
        connection.deliveryQueued = false;
        if (connection.closing)
            break;
        if (!connection.reader.next(*packet)) {
            connection.handling = false;
            if (socket->bytesAvailable() == 0)
                break;
            connection.reader.append(socket->readAll());
            continue;
        }
        connection.handling = true;
        handled = socket;
        emit newPacket(*packet);
        handled = outer;
    }
}

const QObject *PyLink::handledScript() const
{
    return handled;
}

void PyLink::onSocketStateChanged(QAbstractSocket::SocketState socketState)
{
    if (socketState != QAbstractSocket::UnconnectedState)
        return;
    QObject *socket = sender();
    const int index = indexOf(socket);
    if (index < 0)
        return;
    printLine("PyLink:: Remove Connection");
    const Connection &gone = connections[size_t(index)];
    if (gone.skippedFrames.heldBack() > 0)
        qWarning().noquote() << "[PyLink] the script on port" << gone.peerPort << "left;"
                             << gone.skippedFrames.heldBack() << "more frames had skipped it since the last report";
    const bool announced = gone.closing;
    connections.erase(connections.begin() + index);
    if (!announced)
        emit scriptLeft(socket);
    socket->deleteLater();
}

void PyLink::closeScript(const QObject *script, const QString &reason)
{
    const int index = indexOf(script);
    if (index < 0 || connections[size_t(index)].closing)
        return;
    Connection &connection = connections[size_t(index)];
    qWarning().noquote() << "[PyLink] closed the link to the script on port" << connection.peerPort << ":" << reason;
    connection.closing = true;
    QTcpSocket *socket = connection.socket;
    emit scriptLeft(socket);
    // A script that never reads would keep it open: after the grace it goes
    // without what it left unread.
    QTimer::singleShot(closingGraceMs, socket, [socket] { socket->abort(); });
    socket->disconnectFromHost();
}

void PyLink::transfer(const VeltranovaIntercomData::Packet &packet)
{
    transfer(packet, nullptr);
}

void PyLink::transfer(const VeltranovaIntercomData::Packet &packet,
                      const std::function<bool(const QObject *script)> &receives, Delivery delivery)
{
    printLine("PyLink:: Transfer");
    const QByteArray frame = packet.toFrame();
    // A copy: a failing write may close a socket and drop it from the list.
    struct Target {
        QPointer<QTcpSocket> socket;
        qint64 pending;
    };
    std::vector<Target> targets;
    targets.reserve(connections.size());
    qint64 totalPending = 0;
    for (const Connection &connection : connections) {
        if (connection.closing || (receives && !receives(connection.socket)))
            continue;
        // Only an earlier frame of news still unsent makes it skip: other
        // frames (the math engine's spectrum) do not stand for this one.
        if (delivery == Delivery::SkipWhileBusy &&
            connection.handedBytes - connection.socket->bytesToWrite() < connection.newsEndsAt)
            continue;
        targets.push_back({connection.socket, connection.socket->bytesToWrite()});
        totalPending += targets.back().pending;
    }
    // The slowest readers first: they are the ones that miss a frame when
    // all of them together have too much unread.
    std::stable_sort(targets.begin(), targets.end(),
                     [](const Target &a, const Target &b) { return a.pending > b.pending; });
    qint64 receivers = qint64(targets.size());
    for (const Target &target : targets) {
        const QPointer<QTcpSocket> &socket = target.socket;
        if (!socket) {
            --receivers;
            continue;
        }
        // Whole frames only: the script misses this one, its stream stays in step.
        const bool overOwnLimit = socket->bytesToWrite() + frame.size() > limits.perScript;
        const bool overAllLimit = totalPending + receivers * frame.size() > limits.allScripts;
        if (overOwnLimit || overAllLimit) {
            const int index = indexOf(socket);
            const std::optional<int> heldBack =
                index < 0 ? std::optional<int>() : connections[size_t(index)].skippedFrames.admit(LogLimits::nowMs());
            if (heldBack)
                qWarning().noquote() << QStringLiteral("[PyLink] a frame skipped the script on port %1: it leaves %2 "
                                                       "bytes unread%3")
                                            .arg(socket->peerPort())
                                            .arg(socket->bytesToWrite())
                                            .arg(LogLimits::heldBackNote(*heldBack));
            --receivers;
            continue;
        }
        const qint64 written = socket->write(frame);
        const int index = indexOf(socket);
        if (written > 0 && index >= 0) {
            Connection &connection = connections[size_t(index)];
            connection.handedBytes += written;
            if (delivery == Delivery::SkipWhileBusy)
                connection.newsEndsAt = connection.handedBytes;
        }
    }
}

void PyLink::flush()
{
    for (const QPointer<QTcpSocket> &socket : socketsSnapshot()) {
        if (socket)
            socket->flush();
    }
}

// A copy: a failing write may close a socket and drop it from the list.
std::vector<QPointer<QTcpSocket>> PyLink::socketsSnapshot() const
{
    std::vector<QPointer<QTcpSocket>> sockets;
    sockets.reserve(connections.size());
    for (const Connection &connection : connections)
        sockets.emplace_back(connection.socket);
    return sockets;
}

int PyLink::indexOf(const QObject *socket) const
{
    for (size_t i = 0; i < connections.size(); ++i) {
        if (connections[i].socket == socket)
            return int(i);
    }
    return -1;
}
