/*
 * Runs the same little-endian and alphanumeric-prefix rows against the functions in ByteReading.h,
 * as two table-driven Qt tests whose data slots feed the paired test slots row by row.
 */
#include "ByteReading.h"

#include <QtTest>

class TstByteReading : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readLittleEndian_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<uint>("u16");
        QTest::addColumn<uint>("u32");
        QTest::newRow("empty") << QByteArray() << 0u << 0u;
        QTest::newRow("one byte") << QByteArray::fromHex("ff") << 0u << 0u;
        // 0xff + 0x01 * 256 = 511. Input shorter than two bytes reads as 0, not as a partial
        // value.
        QTest::newRow("two bytes") << QByteArray::fromHex("ff01") << 511u << 0u;
        QTest::newRow("three bytes") << QByteArray::fromHex("010203") << 0x0201u << 0u;
        QTest::newRow("top bit") << QByteArray::fromHex("01000080") << 1u << 2147483649u;
        QTest::newRow("all ones") << QByteArray::fromHex("ffffffff") << 0xffffu << 0xffffffffu;
        QTest::newRow("longer") << QByteArray::fromHex("7856341299") << 0x5678u << 0x12345678u;
    }
    void readLittleEndian()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(uint, u16);
        QFETCH(uint, u32);
        QCOMPARE(uint(readU16LE(bytes)), u16);
        QCOMPARE(uint(readU32LE(bytes)), u32);
    }

    void alnumPrefix_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("length");
        QTest::newRow("stops at dash") << QByteArray("AB12-3") << 10 << 4;
        QTest::newRow("capped by n") << QByteArray("AB12-3") << 3 << 3;
        QTest::newRow("whole text") << QByteArray("az09AZ") << 32 << 6;
        QTest::newRow("serial line") << QByteArray("SN0042\r\n") << 32 << 6;
        QTest::newRow("leading blank") << QByteArray(" AB") << 10 << 0;
        // The byte 0xe9 is not an ASCII letter or digit, so the run stops after "ab" even though
        // "z" follows.
        QTest::newRow("non-ascii byte") << QByteArray("ab\xe9z") << 10 << 2;
        QTest::newRow("empty") << QByteArray() << 10 << 0;
        QTest::newRow("n zero") << QByteArray("AB") << 0 << 0;
        QTest::newRow("n negative") << QByteArray("AB") << -1 << 0;
    }
    void alnumPrefix()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, n);
        QFETCH(int, length);
        QCOMPARE(alnumPrefixLength(bytes, n), length);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication.
QTEST_GUILESS_MAIN(TstByteReading)
#include "tst_bytereading.moc"
