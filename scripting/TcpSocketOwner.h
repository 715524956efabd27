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
// with IPv4-mapped IPv6 equal to IPv4. When state is given, only a line in
// that state (the "st" column, hexadecimal) matches. Nothing when no line
// matches.
std::optional<uint> findOwner(const QByteArray &table, const QHostAddress &localAddress, quint16 localPort,
                              const QHostAddress &remoteAddress, quint16 remotePort, const char *state = nullptr);

// The kernel's code of a listening TCP socket in the "st" column.
inline constexpr char listeningState[] = "0A";

// The uid of the socket listening on port that a connection to 127.0.0.1
// reaches (one bound to the loopback address or to any address, IPv4 or
// IPv6), from the text of a kernel socket table; nothing when none listens.
std::optional<uint> findListenerOwner(const QByteArray &table, quint16 port);

// The same from the kernel's tables; nothing when they are unreadable or
// list no listener.
std::optional<uint> listenerOwner(quint16 port);

// The uid owning the peer's end of a connected socket; nothing when the kernel
// table is unreadable or lists no such connection.
std::optional<uint> peerOwner(const QAbstractSocket &socket);

// This process's user id (0 where the system has none).
uint currentUser();

// True when the peer runs as the same user as this process. Where the kernel
// offers no socket table, every peer passes.
bool isSameUserPeer(const QAbstractSocket &socket);

} // namespace TcpSocketOwner
