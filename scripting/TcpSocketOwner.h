#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

class QAbstractSocket;
class QHostAddress;

// Who owns the other end of a loopback TCP connection, as the kernel tells it.
namespace TcpSocketOwner
{

// The uid column of the line of a kernel socket table (the text of
// /proc/net/tcp or /proc/net/tcp6) whose local end is localAddress:localPort
// and whose remote end is remoteAddress:remotePort. Addresses are compared
// with IPv4-mapped IPv6 equal to IPv4. Nothing when no line matches.
std::optional<uint> findOwner(const QByteArray &table, const QHostAddress &localAddress, quint16 localPort,
                              const QHostAddress &remoteAddress, quint16 remotePort);

// The uid owning the peer's end of a connected socket; nothing when the kernel
// table is unreadable or lists no such connection.
std::optional<uint> peerOwner(const QAbstractSocket &socket);

// True when the peer runs as the same user as this process. Where the kernel
// offers no socket table, every peer passes.
bool isSameUserPeer(const QAbstractSocket &socket);

} // namespace TcpSocketOwner
