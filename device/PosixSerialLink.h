#pragma once

#include "ByteLink.h"
#include "UsbSerialPorts.h"

#include <QString>

// The board's virtual serial port: 115200 8N1, raw, non-blocking and
// exclusive (a terminal's exclusive mode, and a flock that root meets too). The device comes from VELTRANOVA_PORT when set, else from a
// search of the USB serial ports for the board's USB id.
class PosixSerialLink : public ByteLink
{
public:
    PosixSerialLink() = default;
    ~PosixSerialLink() override;
    PosixSerialLink(const PosixSerialLink &) = delete;
    PosixSerialLink &operator=(const PosixSerialLink &) = delete;

    bool open() override;
    bool isLost() override;
    int read(char *buf, int n) override;
    // Gives up when the line takes nothing for a second.
    int write(const char *data, int n) override;
    int descriptor() const override { return hungUp ? -1 : fd; }
    // The named port's folder, else /dev, where a USB serial port's node is made.
    QStringList portFolders() const override;
    bool portAbsent() const override { return absent; }
    QString openError() const override { return problem; }

    // Device node ("/dev/ttyACM0") of the last board (USB 0483:5740, revision
    // 0200) found in a sorted walk of <sysfsRoot>/class/tty; empty when none.
    static QString findPortName(const QString &sysfsRoot = QStringLiteral("/sys"));
    // The same among ports already listed (open() asks the system's
    // UsbPortWatch, which walks sysfs only after a device came or went).
    static QString boardPortIn(const QVector<UsbSerialPorts::Port> &ports);

    // What keeps the entry at path, of the given file type (st_mode), from
    // serving as the board's serial port; ttyError is the errno of the line
    // settings' query (0 when it worked). Empty when nothing does.
    static QString serialProblem(const QString &path, uint fileMode, int ttyError);

    // The process that holds a flock on the file of that device (of its file
    // system, st_dev) and inode, by the text of /proc/locks; 0 when none.
    static qint64 lockHolderIn(const QByteArray &locks, uint deviceMajor, uint deviceMinor, quint64 inode);

private:
    void close();
    bool fail(const QString &why);

    int fd = -1;
    bool hungUp = false;
    bool absent = false; // the last open found no port
    QString problem;     // why the last open failed, when a port was there
};
