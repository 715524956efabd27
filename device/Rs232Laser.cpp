/*
 * Finds the Raman laser's USB-serial adapter, keeps one port open on it and sends it command
 * frames. scanPorts runs once the event loop starts, whenever a watched device folder changes, and
 * from the single-shot retry timer. It opens an accepted adapter, or closes the port when no
 * accepted adapter is listed any more. sendCommand drains the port, writes a frame and polls for
 * its echo. start, stop and setPercent each send one LaserProtocol frame through it and only log a
 * failure.
 */
#include "Rs232Laser.h"

#include "UsbPortWatch.h"

#include "Waiting.h"
#include "DeviceLogging.h"

#include <QDebug>
#include <QElapsedTimer>

// Delegates with the folders PortFolderWatch derives from the laser port environment variable's
// value.
Rs232Laser::Rs232Laser(QObject *parent)
    : Rs232Laser(PortFolderWatch::deviceFolders({qEnvironmentVariable(LaserProtocol::portEnvironmentVariable)}), parent)
{
}

Rs232Laser::Rs232Laser(const QStringList &deviceFolders, QObject *parent)
    : QObject(parent), lister(&Rs232Laser::systemPorts), folders(deviceFolders)
{
    retryTimer.setSingleShot(true);
    retryTimer.setInterval(LaserProtocol::scanIntervalMs);
    connect(&retryTimer, &QTimer::timeout, this, &Rs232Laser::scanPorts);
    connect(&folders, &PortFolderWatch::changed, this, &Rs232Laser::scanPorts);
    // The first scan is deferred to the event loop, so a lister installed by setPortLister right
    // after construction is used for it.
    QTimer::singleShot(0, this, &Rs232Laser::scanPorts);
}

Rs232Laser::~Rs232Laser()
{
    retryTimer.stop();
    port.close();
}

void Rs232Laser::setPortLister(PortLister portLister)
{
    lister = std::move(portLister);
}

QVector<LaserProtocol::PortInfo> Rs232Laser::systemPorts()
{
    // A named port replaces the USB listing completely.
    const QString named = qEnvironmentVariable(LaserProtocol::portEnvironmentVariable);
    if (!named.isEmpty())
        return LaserProtocol::listPorts(named);
    return LaserProtocol::usbPorts(UsbPortWatch::system().ports());
}

void Rs232Laser::scanPorts()
{
    bool found = false;
    for (const LaserProtocol::PortInfo &info : lister()) {
        if (!LaserProtocol::isAcceptedAdapter(info))
            continue;
        // Set for any accepted adapter listed, whether it opened or not, including the one already
        // open.
        found = true;
        // A second accepted adapter is ignored while the first is in use.
        if (!port.isOpen() && openAdapter(info.portName)) {
            Q_EMIT deviceAttached();
            // Writes any output still buffered, such as bytes queued by slots that ran during the
            // emit.
            port.flush();
        }
    }
    // The open port's name is not compared, so the port stays open while any accepted adapter is
    // listed.
    if (port.isOpen() && !found) {
        port.close();
        Q_EMIT deviceDisattached();
    }
    // No folder event comes when a listed adapter becomes free to open
    // (another program lets go of it), nor from folders nobody watches.
    if ((found && !port.isOpen()) || !folders.isWatching())
        retryTimer.start();
}

bool Rs232Laser::openAdapter(const QString &portName)
{
    port.setPortName(portName);
    port.setBaudRate(LaserProtocol::baudRate, QSerialPort::AllDirections);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    port.setReadBufferSize(LaserProtocol::readBufferSize);
    if (port.open(QIODevice::ReadWrite))
        return true;
    // Tried again by the retry timer.
    port.close();
    return false;
}

bool Rs232Laser::sendCommand(const QByteArray &frame)
{
    if (!port.isOpen())
        return false;
    // Pending output goes out first, then stale input is thrown away, so the echo check sees only
    // bytes that answer this frame.
    port.flush();
    port.readAll();

    LaserProtocol::EchoCheck echo(frame);
    // A short write fails the command at once, without waiting for an echo.
    bool done = port.write(frame) == frame.size();
    if (done) {
        done = false;
        QElapsedTimer clock;
        clock.start();
        // The scan may close the port while events run here.
        while (port.isOpen() && clock.elapsed() < LaserProtocol::echoTimeoutMs) {
            echo.append(port.readAll());
            if (echo.isEcho()) {
                done = true;
                break;
            }
            // Lets events run between reads; a scan may close the port during this wait.
            waitMs(LaserProtocol::echoPollMs);
        }
    }
    // Logged for failures as well as successes, with whatever bytes came back.
    qCDebug(lcDevice) << "cmd:" << frame.toHex(' ') << frame.size() << "ans : " << echo.answer().toHex(' ');
    return done;
}

void Rs232Laser::start()
{
    if (!sendCommand(LaserProtocol::laserOn()))
        qDebug() << "[RS232 Laser] Failed to start the laser";
}

void Rs232Laser::stop()
{
    if (!sendCommand(LaserProtocol::laserOff()))
        qDebug() << "[RS232 Laser] Failed to stop the laser";
}

void Rs232Laser::setPercent(int percent)
{
    if (!sendCommand(LaserProtocol::setPower(percent)))
        qDebug() << "[RS232 Laser] Failed to set laser power";
}
