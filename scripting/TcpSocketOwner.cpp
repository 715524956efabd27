#include "TcpSocketOwner.h"

#include <QAbstractSocket>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QtEndian>

#include <cstring>
#include <utility>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace TcpSocketOwner
{

namespace
{

struct Endpoint {
    QHostAddress address;
    quint16 port = 0;
};

// The kernel prints each 32-bit word of an address as a native-order integer,
// so the word's memory bytes are the address bytes in network order.
std::optional<quint32> hexWord(const QByteArray &hex)
{
    bool ok = false;
    const quint32 word = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return word;
}

std::optional<Endpoint> parseEndpoint(const QByteArray &field)
{
    const int colon = field.indexOf(':');
    if (colon < 0 || field.size() - colon - 1 != 4)
        return std::nullopt;
    const QByteArray hexAddress = field.left(colon);
    bool ok = false;
    Endpoint endpoint;
    endpoint.port = field.mid(colon + 1).toUShort(&ok, 16);
    if (!ok)
        return std::nullopt;

    if (hexAddress.size() == 8) {
        const std::optional<quint32> word = hexWord(hexAddress);
        if (!word)
            return std::nullopt;
        unsigned char bytes[4];
        std::memcpy(bytes, &*word, sizeof bytes);
        endpoint.address = QHostAddress(qFromBigEndian<quint32>(bytes));
        return endpoint;
    }
    if (hexAddress.size() == 32) {
        Q_IPV6ADDR bytes;
        for (int i = 0; i < 4; ++i) {
            const std::optional<quint32> word = hexWord(hexAddress.mid(8 * i, 8));
            if (!word)
                return std::nullopt;
            std::memcpy(bytes.c + 4 * i, &*word, 4);
        }
        endpoint.address = QHostAddress(bytes);
        return endpoint;
    }
    return std::nullopt;
}

bool sameEndpoint(const Endpoint &endpoint, const QHostAddress &address, quint16 port)
{
    return endpoint.port == port && endpoint.address.isEqual(address, QHostAddress::TolerantConversion);
}

} // namespace

std::optional<uint> findOwner(const QByteArray &table, const QHostAddress &localAddress, quint16 localPort,
                              const QHostAddress &remoteAddress, quint16 remotePort, const char *state)
{
    // Columns: sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
    const QList<QByteArray> lines = table.split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || (state && fields.at(3).toUpper() != state))
            continue;
        const std::optional<Endpoint> local = parseEndpoint(fields.at(1));
        const std::optional<Endpoint> remote = parseEndpoint(fields.at(2));
        if (!local || !remote || !sameEndpoint(*local, localAddress, localPort) ||
            !sameEndpoint(*remote, remoteAddress, remotePort))
            continue;
        bool ok = false;
        const uint uid = fields.at(7).toUInt(&ok, 10);
        if (ok)
            return uid;
    }
    return std::nullopt;
}

std::optional<uint> findListenerOwner(const QByteArray &table, quint16 port)
{
    // A listener's remote end is all zeroes; the loopback one takes the
    // connection before one bound to any address.
    const QHostAddress anyIPv6(QHostAddress::AnyIPv6);
    const QHostAddress anyIPv4(QHostAddress::AnyIPv4);
    const std::pair<QHostAddress, QHostAddress> candidates[] = {
        {QHostAddress(QHostAddress::LocalHost), anyIPv4},
        {QHostAddress(QStringLiteral("::ffff:127.0.0.1")), anyIPv6},
        {anyIPv4, anyIPv4},
        {anyIPv6, anyIPv6},
    };
    for (const auto &[local, remote] : candidates) {
        if (const std::optional<uint> owner = findOwner(table, local, port, remote, 0, listeningState))
            return owner;
    }
    return std::nullopt;
}

std::optional<uint> listenerOwner(quint16 port)
{
    QByteArray tables;
    for (const char *path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            tables += file.readAll();
    }
    return findListenerOwner(tables, port);
}

std::optional<uint> peerOwner(const QAbstractSocket &socket)
{
    // The peer's socket has our remote end as its local end.
    for (const char *path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const std::optional<uint> owner = findOwner(file.readAll(), socket.peerAddress(), socket.peerPort(),
                                                    socket.localAddress(), socket.localPort());
        if (owner)
            return owner;
    }
    return std::nullopt;
}

uint currentUser()
{
#ifdef Q_OS_LINUX
    return uint(::getuid());
#else
    return 0;
#endif
}

bool isSameUserPeer(const QAbstractSocket &socket)
{
#ifdef Q_OS_LINUX
    const std::optional<uint> owner = peerOwner(socket);
    return owner && *owner == currentUser();
#else
    Q_UNUSED(socket)
    return true;
#endif
}

} // namespace TcpSocketOwner
