#pragma once

#include "UsbSerialPorts.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

// The Raman laser's serial protocol: 55 AA, a length byte L counting itself,
// the command and the checksum, then the command bytes and a checksum that
// sums everything from the length byte on. The laser acknowledges a frame by
// echoing it byte for byte.
namespace LaserProtocol
{

struct AdapterId {
    quint16 vendor;
    quint16 product;
};

// The USB-serial adapters that carry the laser (FTDI, Prolific). Both use
// generic ids, so any such adapter is taken for the laser.
inline constexpr AdapterId acceptedAdapters[] = {{0x0403, 0x6001}, {0x067B, 0x23A3}};

inline constexpr int baudRate = 9600;
inline constexpr int readBufferSize = 512;
inline constexpr int scanIntervalMs = 500;
inline constexpr int echoTimeoutMs = 300;
inline constexpr int echoPollMs = 20;

// Names the laser's serial device, taken instead of a search by USB ids
// (for instance a pseudo-terminal that stands in for the adapter).
inline constexpr char portEnvironmentVariable[] = "VELTRANOVA_LASER_PORT";

// One serial port as a scan sees it.
struct PortInfo {
    QString portName; // a device name ("ttyUSB0") or a full path
    bool hasVendorId = false;
    bool hasProductId = false;
    quint16 vendorId = 0;
    quint16 productId = 0;
    bool named = false; // named by portEnvironmentVariable: the laser whatever its ids
};

// True for a named port, and for a port that reports both ids and matches an
// accepted adapter.
bool isAcceptedAdapter(const PortInfo &port);

// The ports a scan sees. With a named port: that port while it exists, and
// nothing else. Otherwise the USB serial ports of sysfs with their ids.
QVector<PortInfo> listPorts(const QString &namedPort, const QString &sysfsRoot = QStringLiteral("/sys"));
// The USB serial ports already listed, with their ids.
QVector<PortInfo> usbPorts(const QVector<UsbSerialPorts::Port> &ports);

// Wraps command bytes into a frame.
QByteArray frame(const QByteArray &command);
QByteArray laserOn();
QByteArray laserOff();
// Power in percent, clamped to 0..100.
QByteArray setPower(int percent);

// Collects the answer to one frame. Done only when exactly the frame came
// back: an extra byte makes the answer differ for good.
class EchoCheck
{
public:
    explicit EchoCheck(const QByteArray &frame) : expected(frame) {}

    void append(const QByteArray &bytes) { received += bytes; }
    bool isEcho() const { return received == expected; }
    const QByteArray &answer() const { return received; }

private:
    QByteArray expected;
    QByteArray received;
};

} // namespace LaserProtocol
