/*
 * Reads little-endian unsigned integers and counts a leading run of ASCII letters and digits,
 * returning 0 when the input is too short or empty.
 */
#include "ByteReading.h"

namespace
{

bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

quint16 readU16LE(const QByteArray &a)
{
    if (a.size() < 2)
        return 0;
    // quint8 keeps a byte above 0x7F from sign-extending.
    return quint16(quint8(a[0]) | quint8(a[1]) << 8);
}

quint32 readU32LE(const QByteArray &a)
{
    if (a.size() < 4)
        return 0;
    return quint32(quint8(a[0])) | quint32(quint8(a[1])) << 8 | quint32(quint8(a[2])) << 16 |
           quint32(quint8(a[3])) << 24;
}

int alnumPrefixLength(const QByteArray &bytes, int n)
{
    const int limit = qMin(n, bytes.size());
    int length = 0;
    while (length < limit && isAsciiAlnum(bytes.at(length)))
        ++length;
    return length;
}
