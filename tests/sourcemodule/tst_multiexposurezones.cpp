// The zone table of the multi-exposure tab: gain units by camera entry, rows
// shown for a block, and blocks stored back with settings renumbered by the
// distinct gain and exposure pairs.

#include "MultiExposureZones.h"

#include <QtTest>

using namespace MultiExposureZones;

namespace
{

QJsonObject zone(int id, int lowerBound)
{
    return {{"zoneId", id}, {"lowerBoundaryNm", lowerBound}};
}

QJsonObject setting(int gain, int exposure)
{
    return {{"gainmdB", gain}, {"expoTimeUs", exposure}};
}

// Zones 0 and 1 use settings 3 and 5: gains 2000 and 6000 mdB, exposures 100
// and 400 us; zone 1 starts at 520 nm.
QJsonObject twoZoneBlock()
{
    QJsonObject block{{"multiExpoNbZones", 2}, {"multiExpoNbRepetitions", 4}, {"forceMultiExposure", 1}};
    block.insert("multiExpoZone_0", zone(3, 0));
    block.insert("multiExpoZone_1", zone(5, 520));
    for (int s = 0; s < 16; ++s)
        block.insert(QStringLiteral("multiExpoZoneSetting_%1").arg(s), setting(0, 0));
    block.insert("multiExpoZoneSetting_3", setting(2000, 100));
    block.insert("multiExpoZoneSetting_5", setting(6000, 400));
    return block;
}

QVector<ZoneRow> emptyRows()
{
    QVector<ZoneRow> rows(rowCount);
    rows[0].start = "0";
    return rows;
}

QPair<int, int> settingOf(const QJsonObject &block, int s)
{
    const QJsonObject o = block.value(QStringLiteral("multiExpoZoneSetting_%1").arg(s)).toObject();
    return {o.value("gainmdB").toInt(), o.value("expoTimeUs").toInt()};
}

int zoneIdOf(const QJsonObject &block, int z)
{
    return block.value(QStringLiteral("multiExpoZone_%1").arg(z)).toObject().value("zoneId").toInt();
}

} // namespace

class TstMultiExposureZones : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cameraEntryForSensor_data()
    {
        QTest::addColumn<int>("sensorType");
        QTest::addColumn<int>("entry");
        QTest::newRow("MT9M001") << 1 << 0;
        QTest::newRow("IMX334") << 2 << 1;
        QTest::newRow("IMX464") << 3 << 2;
        QTest::newRow("unknown") << 9 << 0;
        QTest::newRow("none yet") << 0 << 0;
    }
    void cameraEntryForSensor()
    {
        QFETCH(int, sensorType);
        QTEST(MultiExposureZones::cameraEntryForSensor(sensorType), "entry");
    }

    void gainShown_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("header");
        QTest::newRow("MT9M001 1000 mdB is x10") << 0 << 1000 << "10"
                                                 << "Gain (lin)";
        QTest::newRow("MT9M001 0 is unity") << 0 << 0 << "1"
                                            << "Gain (lin)";
        QTest::newRow("MT9M001 six digits") << 0 << 301 << "1.99986"
                                            << "Gain (lin)";
        QTest::newRow("IMX334 in dB") << 1 << 1500 << "1.5"
                                      << "Gain (dB)";
        QTest::newRow("IMX464 in dB") << 2 << -2250 << "-2.25"
                                      << "Gain (dB)";
        QTest::newRow("none: mdB as stored") << 3 << 2500 << "2500"
                                             << "Gain (mdB)";
    }
    void gainShown()
    {
        QFETCH(int, entry);
        QFETCH(int, stored);
        QTEST(gainText(entry, stored), "text");
        QTEST(QString::fromLatin1(gainHeader(entry)), "header");
    }

    void gainStored_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<double>("cell");
        QTest::addColumn<int>("stored");
        // The nearest stored unit, whatever the binary product falls on.
        QTest::newRow("MT9M001 x10") << 0 << 10.0 << 1000;
        QTest::newRow("MT9M001 x2 rounds down") << 0 << 2.0 << 301;
        QTest::newRow("MT9M001 x0.5 rounds to the nearest") << 0 << 0.5 << -301;
        QTest::newRow("MT9M001 x1") << 0 << 1.0 << 0;
        QTest::newRow("MT9M001 zero has no log") << 0 << 0.0 << 0;
        QTest::newRow("MT9M001 negative has no log") << 0 << -3.0 << 0;
        QTest::newRow("IMX334 1.5 dB") << 1 << 1.5 << 1500;
        QTest::newRow("IMX334 1.005 dB, 1004.999... in binary") << 1 << 1.005 << 1005;
        QTest::newRow("IMX334 4.35 dB, 4349.999... in binary") << 1 << 4.35 << 4350;
        QTest::newRow("IMX334 0.001 dB") << 1 << 0.001 << 1;
        QTest::newRow("IMX334 half a unit below rounds down") << 1 << 2.0004 << 2000;
        QTest::newRow("IMX334 over half a unit rounds up") << 1 << 2.0006 << 2001;
        QTest::newRow("IMX464 -1.005 dB") << 2 << -1.005 << -1005;
        QTest::newRow("IMX464 negative to the nearest") << 2 << -1.2346 << -1235;
        QTest::newRow("none") << 5 << 2500.9 << 2501;
    }
    void gainStored()
    {
        QFETCH(int, entry);
        QFETCH(double, cell);
        QTEST(storedGain(entry, cell), "stored");
    }

    void rowsOfBlock()
    {
        const ZoneTable table = zoneTableOf(twoZoneBlock(), 1, emptyRows());
        QCOMPARE(table.rows.size(), rowCount);
        QCOMPARE(table.rows.at(0), (ZoneRow{"2", "100", "0"}));
        QCOMPARE(table.rows.at(1), (ZoneRow{"6", "400", "520"}));
        for (int r = 2; r < rowCount; ++r)
            QCOMPARE(table.rows.at(r), ZoneRow());
    }

    void rowsBeyondTheZoneCountAreCleared()
    {
        QVector<ZoneRow> shown(rowCount, ZoneRow{"9", "9", "9"});
        const ZoneTable table = zoneTableOf(twoZoneBlock(), 1, shown);
        QCOMPARE(table.rows.at(2), ZoneRow());
        QCOMPARE(table.rows.at(15), ZoneRow());
    }

    // The decoder keeps 16 zones; the spin box shows at most 8.
    void documentZoneCountFillsItsRows()
    {
        QJsonObject block = twoZoneBlock();
        block.insert("multiExpoNbZones", 12);
        for (int z = 2; z < 12; ++z)
            block.insert(QStringLiteral("multiExpoZone_%1").arg(z), zone(3, 500 + z));
        const ZoneTable table = zoneTableOf(block, 1, emptyRows());
        QCOMPARE(table.rows.at(11), (ZoneRow{"2", "100", "511"}));
        QCOMPARE(table.rows.at(12), ZoneRow());
    }

    void settingBeyondSixteenKeepsTheRowsTexts()
    {
        QJsonObject block = twoZoneBlock();
        block.insert("multiExpoZone_1", zone(16, 610));
        QVector<ZoneRow> shown = emptyRows();
        shown[1] = {"7", "70", "1"};
        const ZoneTable table = zoneTableOf(block, 1, shown);
        QCOMPARE(table.rows.at(1), (ZoneRow{"7", "70", "610"}));
    }

    // Typed past what the memory keeps, a cell shows the stored value once
    // stored; empty cells stay empty.
    void cellsShowWhatIsStored_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("typedGain");
        QTest::addColumn<QString>("typedExposure");
        QTest::addColumn<QString>("shownGain");
        QTest::addColumn<QString>("shownExposure");
        QTest::newRow("IMX334 nearest whole mdB") << 1 << "2.0004"
                                                  << "100"
                                                  << "2"
                                                  << "100";
        QTest::newRow("IMX334 half a mdB rounds up") << 1 << "2.0005"
                                                     << "100"
                                                     << "2.001"
                                                     << "100";
        QTest::newRow("IMX334 1.005 dB kept") << 1 << "1.005"
                                              << "100"
                                              << "1.005"
                                              << "100";
        QTest::newRow("IMX334 kept as typed") << 1 << "1.5"
                                              << "100"
                                              << "1.5"
                                              << "100";
        QTest::newRow("MT9M001 through its logarithm") << 0 << "2"
                                                       << "100"
                                                       << "1.99986"
                                                       << "100";
        QTest::newRow("exposure rounds to whole microseconds") << 2 << "1"
                                                               << "100.5"
                                                               << "1"
                                                               << "101";
        QTest::newRow("exposure rounds down") << 2 << "1"
                                              << "100.4"
                                              << "1"
                                              << "100";
        QTest::newRow("exposure beyond the memory's range is held to it") << 2 << "1"
                                                                          << "1e12"
                                                                          << "1"
                                                                          << "2147483647";
        QTest::newRow("empty cells stay empty") << 1 << ""
                                                << ""
                                                << ""
                                                << "";
    }
    void cellsShowWhatIsStored()
    {
        QFETCH(int, entry);
        QFETCH(QString, typedGain);
        QFETCH(QString, typedExposure);
        QVector<ZoneRow> rows = emptyRows();
        rows[1] = {typedGain, typedExposure, "450"};
        const QJsonObject stored = blockWithZoneRows(twoZoneBlock(), rows, entry);
        const QVector<ZoneRow> shown = rowsAsStored(stored, entry, rows);
        QTEST(shown.at(1).gain, "shownGain");
        QTEST(shown.at(1).exposure, "shownExposure");
        QCOMPARE(shown.at(1).start, QString("450"));
        QCOMPARE(shown.at(5), ZoneRow());
    }

    // The first pair becomes setting 0, the second setting 1, the empty rows'
    // pair (0, 0) setting 2; the slots no zone uses keep what they held.
    void storingRenumbersByDistinctPairs()
    {
        const QVector<ZoneRow> rows = zoneTableOf(twoZoneBlock(), 1, emptyRows()).rows;
        const QJsonObject stored = blockWithZoneRows(twoZoneBlock(), rows, 1);
        QCOMPARE(zoneIdOf(stored, 0), 0);
        QCOMPARE(zoneIdOf(stored, 1), 1);
        for (int z = 2; z < rowCount; ++z)
            QCOMPARE(zoneIdOf(stored, z), 2);
        QCOMPARE(settingOf(stored, 0), qMakePair(2000, 100));
        QCOMPARE(settingOf(stored, 1), qMakePair(6000, 400));
        QCOMPARE(settingOf(stored, 2), qMakePair(0, 0));
        for (int s = 3; s < settingCount; ++s)
            QCOMPARE(settingOf(stored, s), settingOf(twoZoneBlock(), s));
        QCOMPARE(settingOf(stored, 3), qMakePair(2000, 100));
        QCOMPARE(stored.value("multiExpoZone_1").toObject().value("lowerBoundaryNm").toInt(), 520);
        QCOMPARE(stored.value("multiExpoNbRepetitions").toInt(), 4);
    }

    void equalPairsShareASetting()
    {
        QVector<ZoneRow> rows = emptyRows();
        rows[0] = {"1.5", "200", "0"};
        rows[1] = {"3", "200", "450"};
        rows[2] = {"1.5", "200", "600"};
        const QJsonObject stored = blockWithZoneRows(QJsonObject(), rows, 2);
        QCOMPARE(zoneIdOf(stored, 0), 0);
        QCOMPARE(zoneIdOf(stored, 1), 1);
        QCOMPARE(zoneIdOf(stored, 2), 0);
        QCOMPARE(zoneIdOf(stored, 3), 2);
        QCOMPARE(settingOf(stored, 1), qMakePair(3000, 200));
    }

    void linearCellsStoreMillidecibels()
    {
        QVector<ZoneRow> rows = emptyRows();
        rows[0] = {"10", "100", "0"};
        rows[1] = {"2", "100", "500"};
        const QJsonObject stored = blockWithZoneRows(QJsonObject(), rows, 0);
        QCOMPARE(settingOf(stored, 0).first, 1000);
        QCOMPARE(settingOf(stored, 1).first, 301);
        QCOMPARE(settingOf(stored, 2).first, 0); // the empty rows: no logarithm
    }

    void cellsWithoutNumbersReadAsZero()
    {
        QVector<ZoneRow> rows = emptyRows();
        rows[0] = {"abc", "fast", "0"};
        rows[1] = {"", "", "start"};
        const QJsonObject stored = blockWithZoneRows(QJsonObject(), rows, 1);
        QCOMPARE(zoneIdOf(stored, 0), 0);
        QCOMPARE(zoneIdOf(stored, 1), 0);
        QCOMPARE(stored.value("multiExpoZone_1").toObject().value("lowerBoundaryNm").toInt(), 0);
        QCOMPARE(settingOf(stored, 0), qMakePair(0, 0));
    }
};

QTEST_GUILESS_MAIN(TstMultiExposureZones)
#include "tst_multiexposurezones.moc"
