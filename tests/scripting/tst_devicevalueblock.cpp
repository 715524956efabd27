// A script's device-value write: each value is read by the width of its type,
// never beyond it.

#include "DeviceValueBlock.h"

#include <QtTest>

#include <vector>

Q_DECLARE_METATYPE(QVector<qint32>)

class TstDeviceValueBlock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void integers_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QList<int>>("lengths");
        QTest::addColumn<QByteArray>("values");
        QTest::addColumn<QVector<qint32>>("expected");

        QTest::newRow("SNBR 7, SSTR -2") << QList<int>{3, 3} << QList<int>{1, 1}
                                         << QByteArray::fromHex("07000000feffffff") << QVector<qint32>{7, -2};
        // A 32-bit read of the byte would take the next value's bytes with it.
        QTest::newRow("one byte, then four")
            << QList<int>{1, 3} << QList<int>{1, 1} << QByteArray::fromHex("0503000000") << QVector<qint32>{5, 3};
        QTest::newRow("two bytes unsigned")
            << QList<int>{2, 1} << QList<int>{1, 1} << QByteArray::fromHex("ffff09") << QVector<qint32>{65535, 9};
        QTest::newRow("sized value, then four")
            << QList<int>{5, 3} << QList<int>{6, 1} << QByteArray::fromHex("0100000000002a000000")
            << QVector<qint32>{1, 42};
        QTest::newRow("unknown type ends the list")
            << QList<int>{3, 9, 3} << QList<int>{1, 1, 1} << QByteArray::fromHex("0b000000") << QVector<qint32>{11};
    }

    void integers()
    {
        QFETCH(QList<int>, types);
        QFETCH(QList<int>, lengths);
        QFETCH(QByteArray, values);
        QFETCH(QVector<qint32>, expected);
        std::vector<DEVICE_VALUE_TYPE_T> t;
        std::vector<uint32_t> l;
        for (int i = 0; i < types.size(); ++i) {
            t.push_back(DEVICE_VALUE_TYPE_T(types[i]));
            l.push_back(uint32_t(lengths[i]));
        }
        // Exactly the bytes the types account for, so a read past them shows
        // under the address sanitizer.
        std::vector<unsigned char> block(values.begin(), values.end());
        QCOMPARE(deviceValueIntegers(int(t.size()), t.data(), l.data(), block.data()), expected);
    }
};

QTEST_GUILESS_MAIN(TstDeviceValueBlock)
#include "tst_devicevalueblock.moc"
