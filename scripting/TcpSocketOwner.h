#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QtGlobal>

#include <optional>

class QAbstractSocket;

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

// This process's user id (0 where the system has none).
uint currentUser();

// One end of a TCP connection.
struct Endpoint {
    QHostAddress address;
    quint16 port = 0;
};

// A TCP socket as the kernel describes it.
struct SocketRecord {
    int state = 0;     // the kernel's TCP state
    uint uid = 0;      // who made it; 0 for a remnant of a closed one
    quint64 inode = 0; // 0 once no process holds it (closed, or a remnant)
};
// The kernel's TCP states that a live peer may be in when it is judged: it
// may have sent and shut down its side while it waits for ours to close.
inline constexpr int establishedState = 1;
inline constexpr int finWait1State = 4;
inline constexpr int finWait2State = 5;
inline constexpr int closeWaitState = 8;

// The two ends of a connection.
struct ConnectionEnds {
    Endpoint local;
    Endpoint remote;
};
// Those of a connected socket descriptor; nothing when it has no peer (any
// more).
std::optional<ConnectionEnds> endsOf(qintptr descriptor);

// Finds one socket by its two ends.
class SocketLookup
{
public:
    virtual ~SocketLookup() = default;
    // The socket whose local end is local and remote end is remote; nothing
    // when there is none or the kernel cannot tell.
    virtual std::optional<SocketRecord> find(const Endpoint &local, const Endpoint &remote) = 0;
};

// Asks the kernel's socket diagnostics (sock_diag) about exactly that one
// socket: the cost does not grow with the machine's connections, and what
// it tells is the socket as it stands, not a table line of a closed one.
class KernelSocketLookup : public SocketLookup
{
public:
    std::optional<SocketRecord> find(const Endpoint &local, const Endpoint &remote) override;
};

enum class PeerVerdict {
    Accepted,
    NotFound,     // the kernel knows no such socket
    NotConnected, // closed, closing, or held by no process
    OtherUser,
};

// Whether the peer's socket, as found, is a live connection of user uid:
// open, or half-closed by a process that still holds it.
PeerVerdict judgePeer(const std::optional<SocketRecord> &peerSocket, uint uid);
// The same for the peer of an accepted connection: one lookup of the
// peer's end, whose local end is the connection's remote one.
PeerVerdict judgePeer(SocketLookup &lookup, const ConnectionEnds &connection, uint uid);
PeerVerdict judgePeer(SocketLookup &lookup, const QAbstractSocket &connection, uint uid);
// Why a peer was refused, for the log.
QString refusalText(PeerVerdict verdict);

} // namespace TcpSocketOwner
