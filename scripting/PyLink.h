#pragma once

#include "IntercomPacket.h"
#include "LogLimits.h"
#include "TcpSocketOwner.h"

#include <QAbstractSocket>
#include <QObject>
#include <QTimer>
#include <QPointer>

#include <memory>
#include <functional>
#include <vector>

class HeldTcpServer;
class QTcpSocket;

// The TCP server on the loopback address through which scripts exchange
// intercom packets with the application. Every connected script receives
// every packet sent; scripts pick their messages by destination id.
class PyLink : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 defaultPort = 65357;
    // Names another port, for instance 0 for any free one in tests.
    static constexpr const char *portVariable = "VELTRANOVA_INTERCOM_PORT";
    // Outgoing bytes a script may leave unread; further frames skip it, so
    // that a script that never reads cannot grow the application's memory.
    static constexpr qint64 maxPendingBytes = 64 * 1024 * 1024;
    // The same for all scripts together: many scripts that never read must
    // not add up to gigabytes either.
    static constexpr qint64 maxTotalPendingBytes = 128 * 1024 * 1024;

    // Connections accepted but not yet judged. Each event-loop pass takes
    // at most this many, so that a flood of connections from another user
    // holds the program no longer than this many lookups at a time.
    static constexpr int maxUncheckedConnections = 8;

    struct PendingLimits {
        qint64 perScript = maxPendingBytes;
        qint64 allScripts = maxTotalPendingBytes;
    };

    // Starts listening on 127.0.0.1 at once. The lookup tells who owns the
    // peer of a connection (the kernel's by default).
    PyLink();
    explicit PyLink(PendingLimits limits,
                    std::unique_ptr<TcpSocketOwner::SocketLookup> lookup =
                        std::make_unique<TcpSocketOwner::KernelSocketLookup>());
    ~PyLink() override;

    // The port to listen on for a value of the override variable; the default
    // port when it is empty or not a port number.
    static quint16 portFromOverride(const QByteArray &value);
    // What the user reads when the port cannot be listened on.
    static QString busyPortText(quint16 port, QAbstractSocket::SocketError error, const QString &errorText);

    bool isListening() const;
    // Why scripts cannot reach the application, for the user; empty while
    // listening.
    QString unavailableReason() const;
    quint16 serverPort() const;
    int connectionCount() const;
    // The script whose packet is being handled now (the innermost one when a
    // handler runs an event loop), to compare with scriptLeft; null outside.
    const QObject *handledScript() const;
    // How a frame treats a script that has not taken the frames before it.
    enum class Delivery {
        Queued,       // waits behind them, up to the pending limits
        SkipWhileBusy // news that a newer frame replaces: skips a script whose
                      // socket still holds unsent bytes of the last such frame,
                      // so that a script that does not read holds at most one
                      // such frame here
    };
    // As transfer, to the scripts for which receives is true only.
    void transfer(const VeltranovaIntercomData::Packet &packet,
                  const std::function<bool(const QObject *script)> &receives, Delivery delivery = Delivery::Queued);
    // Ends the link to that script for the reason given (logged): what was
    // written to it still goes out, then the connection closes. From now on
    // it receives nothing and its packets are not handled; scriptLeft is
    // emitted at once.
    void closeScript(const QObject *script, const QString &reason);
    // How long a closed script may take to read what was written to it.
    static constexpr int closingGraceMs = 5000;
    // While the port is taken, it is tried again this often until it is free.
    static constexpr int listenRetryMs = 2000;

signals:
    // One per complete frame, delivered before the next frame of the same
    // script is parsed. Emitted from the event loop, never from inside a
    // socket's read handler: a handler may open a dialog, whose event loop
    // may delete the socket.
    void newPacket(const VeltranovaIntercomData::Packet &pkt);
    // A script disconnected; script compares with handledScript, never dereferenced.
    void scriptLeft(const QObject *script);
    // The port was free at last: scripts can connect (unavailableReason is empty).
    void listening();

public slots:
    // Writes the packet as a frame to every connected script, except to one
    // that already has its limit unread; when all scripts together would go
    // beyond theirs, the scripts with the most unread miss the frame first.
    void transfer(const VeltranovaIntercomData::Packet &packet);
    // Hands what the sockets hold to the system now, as far as it takes it
    // without blocking, instead of when control is back in the event loop.
    void flush();

private slots:
    void onNewConnection();
    void onReadyRead();
    void onSocketStateChanged(QAbstractSocket::SocketState socketState);
    // Listens on the port; says why not when it cannot.
    bool listen();

private:
    struct Connection {
        QTcpSocket *socket; // owned by the server
        VeltranovaIntercomData::PacketStreamReader reader;
        quint16 peerPort = 0;
        WarningThrottle skippedFrames; // a script that never reads misses every frame
        bool deliveryQueued = false;
        // One of its packets is being handled: its next ones wait, in order,
        // and stay in the socket so that a script cannot fill memory meanwhile.
        bool handling = false;
        bool closing = false; // closeScript: gone for the application
        qint64 handedBytes = 0; // written to the socket since it connected
        qint64 newsEndsAt = 0;  // handedBytes after the last SkipWhileBusy frame
    };

    int indexOf(const QObject *socket) const;
    std::vector<QPointer<QTcpSocket>> socketsSnapshot() const;
    void queueDelivery(Connection &connection);
    void deliverPackets(const QPointer<QTcpSocket> &socket);

    PendingLimits limits;
    std::unique_ptr<TcpSocketOwner::SocketLookup> owners;
    WarningThrottle refusals; // another user may connect in a loop
    HeldTcpServer *server;    // child
    std::vector<Connection> connections; // in connection order
    const QObject *handled = nullptr;    // see handledScript
    QString unavailable;                 // see unavailableReason
    QTimer *listenRetry;                 // child; runs while the port is taken
    const quint16 port;                  // read once, at construction
};
