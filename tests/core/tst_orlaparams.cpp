/*
 * Checks OrlaParams with the Qt Test framework: the fields of a default-constructed value, that a
 * copy shares no state with its source, the variant and sensor texts for a code, and the result of
 * fullScaleFor.
 */
#include "OrlaParams.h"

#include <QtTest>

class TstOrlaParams : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults()
    {
        // Every expectation below is for a fresh default value, so a changed default in OrlaParams
        // needs the matching line here changed too.
        const OrlaParams p;
        QCOMPARE(p.imageWidth, 1280u);
        QCOMPARE(p.binnedLines, 100u);
        QCOMPARE(p.sensorLines, 1000u);
        QCOMPARE(p.fullScale, 1024u);
        QCOMPARE(p.blockingTimeout, 20000u);
        QCOMPARE(int(p.adcBitDepth), 12);
        QCOMPARE(int(p.sampleBitDepth), 12);
        QCOMPARE(int(p.apparentBitDepth), 12);
        QVERIFY(!p.fullRange && !p.deviceDark);
        QVERIFY(!p.selectiveWavelength.isEnabled && !p.secondOrder.isEnabled);
        QVERIFY(p.selectiveWavelength.cutoffs.isEmpty() && p.secondOrder.coefficients.isEmpty());
        // The loop checks whatever points the default holds; if calibrationPoints is empty, it
        // passes without checking anything.
        for (const CalibrationPoint &c : p.calibrationPoints)
            QVERIFY(c.pixel == 0 && c.wavelength == 0);
    }

    void copyIsIndependent()
    {
        OrlaParams a;
        a.selectiveWavelength.redWeights = {0.1f, 0.2f, 0.3f};
        a.serialNumber = QStringLiteral("SN1");
        // b is changed after the copy and a is checked afterwards, so a copy that shared the
        // weights or the serial number with a would fail the last two comparisons.
        OrlaParams b = a;
        QCOMPARE(b.selectiveWavelength.redWeights, a.selectiveWavelength.redWeights);
        b.selectiveWavelength.redWeights[1] = 9.0f;
        b.serialNumber = QStringLiteral("SN2");
        QCOMPARE(a.selectiveWavelength.redWeights.at(1), 0.2f);
        QCOMPARE(a.serialNumber, QStringLiteral("SN1"));
    }

    void texts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("sensor");
        QTest::newRow("0") << 0 << "VIS" << "MT9M001";
        QTest::newRow("2") << 2 << "OEM" << "IMX334";
        QTest::newRow("3") << 3 << "RAMAN" << "IMX464";
        QTest::newRow("7") << 7 << "COLOR" << "MT9M001";
        // Codes outside the listed ones, 42 and -1 alike, are expected to give the same texts as
        // code 0.
        QTest::newRow("unknown") << 42 << "VIS" << "MT9M001";
        QTest::newRow("negative") << -1 << "VIS" << "MT9M001";
    }
    void texts()
    {
        QFETCH(int, code);
        QFETCH(QString, variant);
        QFETCH(QString, sensor);
        QCOMPARE(spectrometerVariantText(code), variant);
        QCOMPARE(sensorTypeText(code), sensor);
    }

    void fullScaleFromGinf()
    {
        // Each expectation is the first argument times 2^bits - 1: 100 × 4095 = 409500 for 12
        // bits, and 1 × 65535 for 16 bits.
        QCOMPARE(fullScaleFor(100, 12), 100u * 4095u);
        QCOMPARE(fullScaleFor(1, 16), 65535u);
    }
};

QTEST_GUILESS_MAIN(TstOrlaParams)
#include "tst_orlaparams.moc"
