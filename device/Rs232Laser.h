#pragma once

#include "LaserProtocol.h"
#include "PortFolderWatch.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>
#include <QVector>

#include <functional>

// The Raman excitation laser on its own USB-serial adapter. Scans the
// system's serial ports (sysfs, or the port that VELTRANOVA_LASER_PORT
// names) when an entry of a device folder came or went, opens the first
// accepted adapter it finds and announces it; closes it once no accepted
// adapter is listed any more. Idle, it wakes for nothing else: only an
// adapter that is listed but did not open, or folders that cannot be
// watched, are scanned again every 500 ms. Each command waits up to 300 ms
// for its echo with the event loop running. GUI thread only.
class Rs232Laser : public QObject
{
    Q_OBJECT

public:
    using PortLister = std::function<QVector<LaserProtocol::PortInfo>()>;

    // Scans once the event loop runs, then as deviceFolders change.
    explicit Rs232Laser(QObject *parent = nullptr);
    Rs232Laser(const QStringList &deviceFolders, QObject *parent = nullptr);
    ~Rs232Laser() override;

    // Replaces the system's port list, for instance with pseudo-terminals,
    // which the system never lists as USB adapters.
    void setPortLister(PortLister lister);
    // The serial ports the system lists, with their USB ids; only the named
    // one when VELTRANOVA_LASER_PORT is set.
    static QVector<LaserProtocol::PortInfo> systemPorts();

    bool isOpen() const { return port.isOpen(); }

    // Writes the frame and waits for its exact echo. False when the port is
    // closed or the echo is missing, partial, wrong or followed by more bytes.
    bool sendCommand(const QByteArray &frame);

public Q_SLOTS:
    void start();
    void stop();
    // Clamped to 0..100.
    void setPercent(int percent);
    void scanPorts();

Q_SIGNALS:
    // The port has just been opened on an accepted adapter.
    void deviceAttached();
    // The adapter has gone and the port was closed.
    void deviceDisattached();

private:
    bool openAdapter(const QString &portName);

    PortLister lister;
    QSerialPort port;
    PortFolderWatch folders;
    QTimer retryTimer; // single-shot; the fallback where no change is announced
};
