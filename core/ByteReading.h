#pragma once

#include <QByteArray>

// Little-endian unsigned integers from the start of a; 0 when a is too short.
quint16 readU16LE(const QByteArray &a);
quint32 readU32LE(const QByteArray &a);

// Number of leading ASCII letters and digits of bytes, at most n.
int alnumPrefixLength(const QByteArray &bytes, int n);
