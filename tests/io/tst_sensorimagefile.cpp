/*
 * Tests how a sensor frame becomes CSV text and a grey image: each byte becomes one decimal field
 * and one opaque pixel whose red, green and blue equal it, and an empty frame gives empty text and
 * a null image.
 */
#include "SensorImageFile.h"

#include <QtTest>

class TstSensorImageFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoByTwo();
    void emptyAndShortFrames();
};

void TstSensorImageFile::twoByTwo()
{
    // Bytes 00 ff 10 20 fill the 2 x 2 frame row by row: 0 and 255 form the first line, 16 and 32
    // the second.
    const SensorFrame frame{2, 2, QByteArray::fromHex("00ff1020")};
    QCOMPARE(SensorImageFile::csvBytes(frame), QByteArray("0,255\n16,32\n"));
    const QImage image = SensorImageFile::greyImage(frame);
    QCOMPARE(image.size(), QSize(2, 2));
    QCOMPARE(image.pixel(0, 0), qRgba(0, 0, 0, 255));
    QCOMPARE(image.pixel(1, 0), qRgba(255, 255, 255, 255));
    QCOMPARE(image.pixel(0, 1), qRgba(16, 16, 16, 255));
    QCOMPARE(image.pixel(1, 1), qRgba(32, 32, 32, 255));
}

void TstSensorImageFile::emptyAndShortFrames()
{
    QVERIFY(SensorImageFile::csvBytes(SensorFrame()).isEmpty());
    QVERIFY(SensorImageFile::greyImage(SensorFrame()).isNull());
    // Three bytes announced as 2 x 2: only the complete row.
    const SensorFrame shortFrame{2, 2, QByteArray::fromHex("010203")};
    QCOMPARE(SensorImageFile::csvBytes(shortFrame), QByteArray("1,2\n"));
    QCOMPARE(SensorImageFile::greyImage(shortFrame).size(), QSize(2, 1));
}

QTEST_GUILESS_MAIN(TstSensorImageFile)
#include "tst_sensorimagefile.moc"
