/*
 * Finds which user owns a TCP socket in two ways: by parsing the kernel's /proc/net/tcp and tcp6
 * tables (findOwner, findListenerOwner, listenerOwner), and by a netlink sock_diag query for a
 * single socket (KernelSocketLookup::find). judgePeer asks for the peer's own socket, whose local
 * end is our remote one, and turns the record into a verdict against a uid. endsOf reads the two
 * ends of a raw descriptor, and refusalText words the verdicts for the log.
 */
#include "TcpSocketOwner.h"

#include <QAbstractSocket>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include <QDebug>

#include <arpa/inet.h>
#include <cerrno>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TcpSocketOwner
{

namespace
{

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
    // The port must be exactly four hex digits: "0100007F:1F90" gives port 0x1F90, 8080.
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
        // On a little-endian machine the word 0x0100007F lies in memory as 7F 00 00 01, which
        // qFromBigEndian reads back as 127.0.0.1.
        unsigned char bytes[4];
        std::memcpy(bytes, &*word, sizeof bytes);
        endpoint.address = QHostAddress(qFromBigEndian<quint32>(bytes));
        return endpoint;
    }
    // IPv6 addresses are four such words, each copied in memory order into the sixteen bytes.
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
        // Short lines, such as an empty last line, are skipped; the table's header line fails the
        // address parse below. A null state matches any state.
        if (fields.size() < 8 || (state && fields.at(3).toUpper() != state))
            continue;
        const std::optional<Endpoint> local = parseEndpoint(fields.at(1));
        const std::optional<Endpoint> remote = parseEndpoint(fields.at(2));
        if (!local || !remote || !sameEndpoint(*local, localAddress, localPort) ||
            !sameEndpoint(*remote, remoteAddress, remotePort))
            continue;
        bool ok = false;
        // The first matching line with a numeric uid wins; a non-numeric one lets the search go
        // on.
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
    // Tried in this order, so a loopback listener is reported before a wildcard one on the same
    // port.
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
    // A table that cannot be read is skipped; with neither read, no owner is found.
    for (const char *path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            tables += file.readAll();
    }
    return findListenerOwner(tables, port);
}

uint currentUser()
{
    return uint(::getuid());
}

namespace
{

// The four address words of the kernel's socket id, in network order.
bool putAddress(const QHostAddress &address, int family, __be32 (&words)[4])
{
    // Fails for an address with no IPv4 form; only the first word is set, the other three stay
    // zero from the zeroed request.
    if (family == AF_INET) {
        bool isIPv4 = false;
        const quint32 ipv4 = address.toIPv4Address(&isIPv4);
        words[0] = htonl(ipv4);
        return isIPv4;
    }
    // In the IPv6 family an IPv4 address is taken in its IPv4-mapped form.
    const Q_IPV6ADDR ipv6 = address.toIPv6Address();
    std::memcpy(words, ipv6.c, sizeof ipv6.c);
    return true;
}

} // namespace

std::optional<SocketRecord> KernelSocketLookup::find(const Endpoint &local, const Endpoint &remote)
{
    bool localIsIPv4 = false, remoteIsIPv4 = false;
    local.address.toIPv4Address(&localIsIPv4);
    remote.address.toIPv4Address(&remoteIsIPv4);
    // IPv4 is asked only when both ends convert to IPv4; otherwise both are given as IPv6.
    const int family = localIsIPv4 && remoteIsIPv4 ? AF_INET : AF_INET6;

    struct {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request = {};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // No dump: the kernel looks this one socket up by its ends.
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.body.sdiag_family = quint8(family);
    request.body.sdiag_protocol = IPPROTO_TCP;
    // All states, so that judgePeer can tell a closed remnant from a live socket.
    request.body.idiag_states = ~0U;
    request.body.id.idiag_sport = htons(local.port);
    request.body.id.idiag_dport = htons(remote.port);
    // No cookie: the kernel matches the socket by its addresses and ports alone.
    request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    if (!putAddress(local.address, family, request.body.id.idiag_src) ||
        !putAddress(remote.address, family, request.body.id.idiag_dst))
        return std::nullopt;

    // SOCK_CLOEXEC keeps the descriptor out of processes started meanwhile, such as the launcher.
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0) {
        qWarning().noquote() << "[PyLink] cannot ask the kernel who owns a connection:" << qt_error_string(errno);
        return std::nullopt;
    }
    sockaddr_nl kernel = {};
    kernel.nl_family = AF_NETLINK;
    // The kernel answers while it takes the request, so the answer is there
    // at once: nothing here waits.
    alignas(nlmsghdr) char answer[4096];
    ssize_t length = -1;
    if (::sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) ==
        ssize_t(sizeof request))
        length = ::recv(fd, answer, sizeof answer, MSG_DONTWAIT);
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    if (length < 0) {
        qWarning().noquote() << "[PyLink] cannot ask the kernel who owns a connection:" << qt_error_string(error);
        return std::nullopt;
    }

    // One message: the socket, or an error (ENOENT when there is none).
    const auto *message = reinterpret_cast<const nlmsghdr *>(answer);
    const size_t needed = NLMSG_LENGTH(sizeof(inet_diag_msg));
    // An error answer has another message type and is refused here, as is a message longer than
    // what was received.
    if (size_t(length) < needed || message->nlmsg_type != SOCK_DIAG_BY_FAMILY || message->nlmsg_len < needed ||
        message->nlmsg_len > size_t(length))
        return std::nullopt;
    const auto *socket = static_cast<const inet_diag_msg *>(NLMSG_DATA(message));
    // Ports are checked again, so a reply for another socket is never taken.
    if (ntohs(socket->id.idiag_sport) != local.port || ntohs(socket->id.idiag_dport) != remote.port)
        return std::nullopt;
    return SocketRecord{socket->idiag_state, socket->idiag_uid, socket->idiag_inode};
}

PeerVerdict judgePeer(const std::optional<SocketRecord> &peerSocket, uint uid)
{
    if (!peerSocket)
        return PeerVerdict::NotFound;
    // A closed socket's remnant is listed with uid 0, root's: only a socket
    // still held by a process names who drives the connection. One that has
    // sent all and shut down its side is held while it waits for ours.
    const int live[] = {establishedState, finWait1State, finWait2State, closeWaitState};
    // A remnant in TIME_WAIT, or any socket with inode 0, is not held by a process and gives no
    // owner.
    if (std::find(std::begin(live), std::end(live), peerSocket->state) == std::end(live) || peerSocket->inode == 0)
        return PeerVerdict::NotConnected;
    return peerSocket->uid == uid ? PeerVerdict::Accepted : PeerVerdict::OtherUser;
}

PeerVerdict judgePeer(SocketLookup &lookup, const ConnectionEnds &connection, uint uid)
{
    // The ends are swapped: the peer's socket has our remote end as its local one.
    return judgePeer(lookup.find(connection.remote, connection.local), uid);
}

PeerVerdict judgePeer(SocketLookup &lookup, const QAbstractSocket &connection, uint uid)
{
    return judgePeer(lookup,
                     ConnectionEnds{{connection.localAddress(), connection.localPort()},
                                    {connection.peerAddress(), connection.peerPort()}},
                     uid);
}

std::optional<ConnectionEnds> endsOf(qintptr descriptor)
{
    sockaddr_storage local = {}, remote = {};
    socklen_t localSize = sizeof local, remoteSize = sizeof remote;
    // A descriptor that is not connected fails getpeername and gives no ends.
    if (::getsockname(int(descriptor), reinterpret_cast<sockaddr *>(&local), &localSize) != 0 ||
        ::getpeername(int(descriptor), reinterpret_cast<sockaddr *>(&remote), &remoteSize) != 0)
        return std::nullopt;
    const auto endpoint = [](const sockaddr_storage &address) {
        QHostAddress host(reinterpret_cast<const sockaddr *>(&address));
        // The port lies at different offsets in the IPv4 and IPv6 structures, so the family
        // chooses which one is read.
        const quint16 port = address.ss_family == AF_INET6
                                 ? ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port)
                                 : ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
        return Endpoint{host, port};
    };
    return ConnectionEnds{endpoint(local), endpoint(remote)};
}

QString refusalText(PeerVerdict verdict)
{
    switch (verdict) {
    // Accepted needs no reason and falls through to the empty string.
    case PeerVerdict::Accepted:
        break;
    case PeerVerdict::NotFound:
        return QStringLiteral("the kernel lists no such connection");
    case PeerVerdict::NotConnected:
        return QStringLiteral("the peer had closed it; only a live connection tells who drives it");
    case PeerVerdict::OtherUser:
        return QStringLiteral("not a process of this user");
    }
    return QString();
}

} // namespace TcpSocketOwner
