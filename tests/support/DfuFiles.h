#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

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

// The records dfu_twelve_chunks_then_exit_0.sh prints, "\rDownload chunk N"
// for N from 1 to 12. The progress shown is one text a read of the tool's
// output, from the sixth read on, without its first character; how many
// records one read takes depends on the machine's load. Joined again, the
// texts must be the records from the sixth or a later one to the last; on a
// machine so loaded that fewer than six reads took all twelve, none shows.
// Returns what is wrong, or an empty text.
inline QString chunkStubProgressMismatch(const QStringList &shown)
{
    const QString prefix = QStringLiteral("Download chunk ");
    const QStringList records = shown.join(QLatin1Char('\r')).split(QLatin1Char('\r'));
    bool isNumber = false;
    const int first = records.first().startsWith(prefix) ? records.first().mid(prefix.size()).toInt(&isNumber) : 0;
    QStringList expected;
    for (int n = first; isNumber && n >= 6 && n <= 12; ++n)
        expected << prefix + QString::number(n);
    if (shown.isEmpty() || records == expected)
        return {};
    return QStringLiteral("progress shown: ") + shown.join(QStringLiteral(" | ")).replace(QLatin1Char('\r'), QStringLiteral("\\r"));
}
