#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A small firmware file the DFU tool would take: a payload, then the DFU
// suffix (device FFFF, product DF11, vendor 0483, DFU 1.1a, "UFD", length
// 16) and its CRC, computed apart with zlib.
inline QByteArray validDfuFile()
{
    return QByteArray("firmware image for the table test\n") + QByteArray::fromHex("ffff11df83041a0155464410") +
           QByteArray::fromHex("558acc2d");
}

// Writes bytes to path; false when the file could not be written whole.
inline bool writeDfuFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}
