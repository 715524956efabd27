// The zone table of the multi-exposure tab: gain units by camera entry, rows
// shown for a block, and blocks stored back with only what the user edited
// changed.

#include "MultiExposureZones.h"

#include <QtTest>

using namespace MultiExposureZones;

namespace
{

// Builds one zone entry: "zoneId" is the number of the setting slot the zone uses, and
// "lowerBoundaryNm" is where the zone starts.
QJsonObject zone(int id, int lowerBound)
{
    return {{"zoneId", id}, {"lowerBoundaryNm", lowerBound}};
}

// Builds one setting slot: the gain in millidecibels and the exposure in microseconds, the two
// numbers a zone row shows.
QJsonObject setting(int gain, int exposure)
{
    return {{"gainmdB", gain}, {"expoTimeUs", exposure}};
}

// Zones 0 and 1 use settings 3 and 5: gains 2000 and 6000 mdB, exposures 100
// and 400 us; zone 1 starts at 520 nm.
QJsonObject twoZoneBlock()
{
    // Two zones and four repetitions with the force flag at 1, values the tab's boxes can all
    // show.
    QJsonObject block{{"multiExpoNbZones", 2}, {"multiExpoNbRepetitions", 4}, {"forceMultiExposure", 1}};
    block.insert("multiExpoZone_0", zone(3, 0));
    block.insert("multiExpoZone_1", zone(5, 520));
    // Every slot from 0 to 15 is written as (0, 0) first, so each slot key exists; comparisons
    // slot by slot, and zones expected on slot 0, rely on that.
    for (int s = 0; s < 16; ++s)
        block.insert(QStringLiteral("multiExpoZoneSetting_%1").arg(s), setting(0, 0));
    block.insert("multiExpoZoneSetting_3", setting(2000, 100));
    block.insert("multiExpoZoneSetting_5", setting(6000, 400));
    return block;
}

// rowCount default rows, as a table that has shown nothing; only row 0 has a start, "0".
QVector<ZoneRow> emptyRows()
{
    // Default rows compare equal to ZoneRow(), which is how the tests check cleared rows.
    QVector<ZoneRow> rows(rowCount);
    rows[0].start = "0";
    return rows;
}

QPair<int, int> settingOf(const QJsonObject &block, int s)
{
    // A missing slot gives an empty object, so its pair reads as (0, 0).
    const QJsonObject o = block.value(QStringLiteral("multiExpoZoneSetting_%1").arg(s)).toObject();
    return {o.value("gainmdB").toInt(), o.value("expoTimeUs").toInt()};
}

// A block the tab cannot show whole: counts and force flag beyond its boxes,
// zone 2 on setting number 20, and zones beyond the count with their own
// settings and bounds: zone 7 on slot 9, zone 8 sharing zone 0's slot 3.
// Slots 0 to 2 hold (0, 0) and no zone uses them.
QJsonObject blockBeyondTheTab()
{
    // Slot 9 holds (6000, 55) for hidden zone 7, so an edit making zone 1's pair (6000, 400) into
    // (6000, 55) can reuse slot 9 instead of taking a new one.
    QJsonObject block = twoZoneBlock();
    block.insert("multiExpoNbZones", 3);
    block.insert("multiExpoNbRepetitions", 0);
    block.insert("forceMultiExposure", 7);
    block.insert("multiExpoZone_2", zone(20, 610));
    block.insert("multiExpoZone_7", zone(9, 777));
    block.insert("multiExpoZone_8", zone(3, 888));
    block.insert("multiExpoZoneSetting_9", setting(6000, 55));
    return block;
}

// The keys whose values differ.
QStringList changedKeys(const QJsonObject &before, const QJsonObject &after)
{
    // The union of both key sets: a key present on one side only compares an undefined value
    // against a value and counts as changed.
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    QStringList changed;
    for (const QString &key : qAsConst(keys)) {
        if (before.value(key) != after.value(key))
            changed << key;
    }
    // Sorting makes the result independent of key order; "multiExpoZoneSetting_0" sorts before
    // "multiExpoZone_0" because 'S' precedes '_', which is the order the expected lists use.
    changed.sort();
    return changed;
}

int zoneIdOf(const QJsonObject &block, int z)
{
    // A missing zone reads as zoneId 0.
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
        // Sensor types 1, 2 and 3 select entries 0, 1 and 2; any other type, including 0, falls
        // back to entry 0.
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
        // Entry 0 shows the stored gain as a linear factor, 10 raised to stored/1000: 1000 mdB
        // gives 10, 0 gives 1.
        QTest::newRow("MT9M001 1000 mdB is x10") << 0 << 1000 << "10"
                                                 << "Gain (lin)";
        QTest::newRow("MT9M001 0 is unity") << 0 << 0 << "1"
                                            << "Gain (lin)";
        // 10^0.301 is 1.999862..., shown with six significant digits as "1.99986".
        QTest::newRow("MT9M001 six digits") << 0 << 301 << "1.99986"
                                            << "Gain (lin)";
        // The dB entries show stored/1000: 1500 gives "1.5", -2250 gives "-2.25"; entry 3 is not
        // one of them and shows mdB unchanged.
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
        // Entry 0 stores 1000·log10(cell): 2.0 gives 301.03, rounded to 301; 0.5 gives -301.03,
        // rounded to -301.
        QTest::newRow("MT9M001 x2 rounds down") << 0 << 2.0 << 301;
        QTest::newRow("MT9M001 x0.5 rounds to the nearest") << 0 << 0.5 << -301;
        QTest::newRow("MT9M001 x1") << 0 << 1.0 << 0;
        // A logarithm needs a positive factor, so zero and negative cells store 0.
        QTest::newRow("MT9M001 zero has no log") << 0 << 0.0 << 0;
        QTest::newRow("MT9M001 negative has no log") << 0 << -3.0 << 0;
        QTest::newRow("IMX334 1.5 dB") << 1 << 1.5 << 1500;
        // 1.005 is just below itself in binary, so 1000·1.005 is 1004.999...; rounding to the
        // nearest unit gives 1005 where truncation would give 1004.
        QTest::newRow("IMX334 1.005 dB, 1004.999... in binary") << 1 << 1.005 << 1005;
        QTest::newRow("IMX334 4.35 dB, 4349.999... in binary") << 1 << 4.35 << 4350;
        QTest::newRow("IMX334 0.001 dB") << 1 << 0.001 << 1;
        // 2000.4 rounds to 2000 and 2000.6 to 2001; -1234.6 rounds to -1235.
        QTest::newRow("IMX334 half a unit below rounds down") << 1 << 2.0004 << 2000;
        QTest::newRow("IMX334 over half a unit rounds up") << 1 << 2.0006 << 2001;
        QTest::newRow("IMX464 -1.005 dB") << 2 << -1.005 << -1005;
        QTest::newRow("IMX464 negative to the nearest") << 2 << -1.2346 << -1235;
        // An entry beyond the known ones takes the cell as mdB already: 2500.9 rounds to 2501.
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
        // Entry 1 is in dB, so slot 3's 2000 mdB shows as "2" and slot 5's 6000 as "6"; rows past
        // the zone count of 2 are default.
        const ZoneTable table = zoneTableOf(twoZoneBlock(), 1, emptyRows());
        QCOMPARE(table.rows.size(), rowCount);
        QCOMPARE(table.rows.at(0), (ZoneRow{"2", "100", "0"}));
        QCOMPARE(table.rows.at(1), (ZoneRow{"6", "400", "520"}));
        for (int r = 2; r < rowCount; ++r)
            QCOMPARE(table.rows.at(r), ZoneRow());
    }

    void rowsBeyondTheZoneCountAreCleared()
    {
        // Every row shown as "9" beforehand: rows 2 onwards are cleared anyway because the block's
        // zone count is 2.
        QVector<ZoneRow> shown(rowCount, ZoneRow{"9", "9", "9"});
        const ZoneTable table = zoneTableOf(twoZoneBlock(), 1, shown);
        QCOMPARE(table.rows.at(2), ZoneRow());
        QCOMPARE(table.rows.at(15), ZoneRow());
    }

    // The decoder keeps 16 zones; the spin box shows at most 8.
    void documentZoneCountFillsItsRows()
    {
        QJsonObject block = twoZoneBlock();
        // A count of 12 fills rows 0 to 11: zones 2 to 11 use slot 3 and start at 500 + z, so row
        // 11 shows "2", "100", "511" and row 12 stays empty.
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
        // Zone 1 on setting 16, past slots 0 to 15: its gain and exposure keep the row's shown "7"
        // and "70", while its start still becomes 610.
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
        // Entry 1: "2.0004" stores 2000 mdB and shows "2"; "2.0005" stores 2000.5, rounded up to
        // 2001, and shows "2.001".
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
        // "2" stores 301 mdB, which shows back as 10^0.301, "1.99986".
        QTest::newRow("MT9M001 through its logarithm") << 0 << "2"
                                                       << "100"
                                                       << "1.99986"
                                                       << "100";
        // Exposures round to whole microseconds: 100.5 gives 101 and 100.4 gives 100.
        QTest::newRow("exposure rounds to whole microseconds") << 2 << "1"
                                                               << "100.5"
                                                               << "1"
                                                               << "101";
        QTest::newRow("exposure rounds down") << 2 << "1"
                                              << "100.4"
                                              << "1"
                                              << "100";
        // 1e12 is held to the largest int, 2147483647.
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
        // Stores the typed rows into the block, then reads back what the block now holds, so a
        // cell shows the stored value rather than the text typed.
        const QJsonObject stored = blockWithZoneRows(twoZoneBlock(), rows, entry);
        const QVector<ZoneRow> shown = rowsAsStored(stored, entry, rows);
        QTEST(shown.at(1).gain, "shownGain");
        QTEST(shown.at(1).exposure, "shownExposure");
        QCOMPARE(shown.at(1).start, QString("450"));
        QCOMPARE(shown.at(5), ZoneRow());
    }

    // Stored as shown, a block keeps its numbering: each row's pair is found
    // in the slot that holds it, and every slot keeps what it held.
    void storingTheRowsAsShownKeepsTheNumbering()
    {
        const QVector<ZoneRow> rows = zoneTableOf(twoZoneBlock(), 1, emptyRows()).rows;
        // Given the shown rows, storing unchanged rows gives back exactly the same block.
        QCOMPARE(blockWithZoneRows(twoZoneBlock(), rows, 1, rows), twoZoneBlock());
        // Without shown rows, each row's pair is still found in the slot already holding it:
        // (2000, 100) in slot 3 and (6000, 400) in slot 5.
        const QJsonObject stored = blockWithZoneRows(twoZoneBlock(), rows, 1);
        QCOMPARE(zoneIdOf(stored, 0), 3);
        QCOMPARE(zoneIdOf(stored, 1), 5);
        for (int z = 2; z < rowCount; ++z)
            QCOMPARE(zoneIdOf(stored, z), 0); // a slot holding (0, 0)
        for (int s = 0; s < settingCount; ++s)
            QCOMPARE(settingOf(stored, s), settingOf(twoZoneBlock(), s));
        QCOMPARE(stored.value("multiExpoZone_1").toObject().value("lowerBoundaryNm").toInt(), 520);
        QCOMPARE(stored.value("multiExpoNbRepetitions").toInt(), 4);
    }

    void equalPairsShareASetting()
    {
        QVector<ZoneRow> rows = emptyRows();
        rows[0] = {"1.5", "200", "0"};
        rows[1] = {"3", "200", "450"};
        rows[2] = {"1.5", "200", "600"};
        // From an empty block, entry 2 (dB): rows 0 and 2 both hold (1500, 200) and get one slot;
        // row 1's (3000, 200) gets another; empty row 3 reads as (0, 0).
        const QJsonObject stored = blockWithZoneRows(QJsonObject(), rows, 2);
        QCOMPARE(zoneIdOf(stored, 2), zoneIdOf(stored, 0));
        QVERIFY(zoneIdOf(stored, 1) != zoneIdOf(stored, 0));
        QCOMPARE(settingOf(stored, zoneIdOf(stored, 0)), qMakePair(1500, 200));
        QCOMPARE(settingOf(stored, zoneIdOf(stored, 1)), qMakePair(3000, 200));
        QCOMPARE(settingOf(stored, zoneIdOf(stored, 3)), qMakePair(0, 0));
    }

    // One cell edited changes that zone and at most one setting slot: a
    // slot that holds the new pair already, the zone's own when no other
    // zone uses it, else one no zone uses. Zones left as shown, the hidden
    // ones and one on a setting number the tab cannot show, stay as held.
    void anEditChangesOnlyWhatTheUserChanged_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column"); // gain, exposure, start
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<int>("zoneId");
        QTest::addColumn<QPair<int, int>>("setting");
        // Zone 0's slot 3 is also used by hidden zone 8, so (1500, 100) goes to slot 0, unused and
        // holding (0, 0), and zone 0 is repointed there.
        QTest::newRow("gain, own slot shared") << 0 << 0 << "1.5"
                                               << QStringList{"multiExpoZoneSetting_0", "multiExpoZone_0"} << 0
                                               << qMakePair(1500, 100);
        // Zone 1 alone uses slot 5, so the slot is rewritten in place to (7000, 400) and the zone
        // entry itself is unchanged.
        QTest::newRow("gain, own slot alone") << 1 << 0 << "7" << QStringList{"multiExpoZoneSetting_5"} << 5
                                              << qMakePair(7000, 400);
        QTest::newRow("exposure, pair held by another slot")
            << 1 << 1 << "55" << QStringList{"multiExpoZone_1"} << 9 << qMakePair(6000, 55);
        // Only the lower bound changes, to 530; the zone stays on slot 5.
        QTest::newRow("start only") << 1 << 2 << "530" << QStringList{"multiExpoZone_1"} << 5 << qMakePair(6000, 400);
        // Row 2 shows empty cells for setting 20; gain "1" dB with the empty exposure read as 0
        // gives (1000, 0), which lands in unused slot 0.
        QTest::newRow("zone on setting number 20")
            << 2 << 0 << "1" << QStringList{"multiExpoZoneSetting_0", "multiExpoZone_2"} << 0 << qMakePair(1000, 0);
    }
    void anEditChangesOnlyWhatTheUserChanged()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(int, zoneId);
        const QJsonObject held = blockBeyondTheTab();
        const QVector<ZoneRow> shown = zoneTableOf(held, 1, emptyRows()).rows;
        QVector<ZoneRow> rows = shown;
        // Pointers to the three cells let the column number pick which field of the row gets the
        // typed text.
        QString *cells[] = {&rows[row].gain, &rows[row].exposure, &rows[row].start};
        *cells[column] = text;
        // Passing the shown rows is what lets rows the user left alone, and zones the tab hides,
        // stay exactly as held.
        const QJsonObject stored = blockWithZoneRows(held, rows, 1, shown);
        QTEST(changedKeys(held, stored), "changed");
        QCOMPARE(zoneIdOf(stored, row), zoneId);
        QTEST(settingOf(stored, zoneId), "setting");
    }

    void linearCellsStoreMillidecibels()
    {
        QVector<ZoneRow> rows = emptyRows();
        rows[0] = {"10", "100", "0"};
        rows[1] = {"2", "100", "500"};
        // Entry 0 is linear: "10" stores 1000 mdB and "2" stores 301.
        const QJsonObject stored = blockWithZoneRows(QJsonObject(), rows, 0);
        QCOMPARE(settingOf(stored, zoneIdOf(stored, 0)).first, 1000);
        QCOMPARE(settingOf(stored, zoneIdOf(stored, 1)).first, 301);
        QCOMPARE(settingOf(stored, zoneIdOf(stored, 2)).first, 0); // the empty rows: no logarithm
    }

    void cellsWithoutNumbersReadAsZero()
    {
        QVector<ZoneRow> rows = emptyRows();
        // Text that is not a number reads as 0: gain 0 dB and exposure 0 give (0, 0), found in
        // slot 0, and "start" gives bound 0.
        rows[0] = {"abc", "fast", "0"};
        rows[1] = {"", "", "start"};
        const QJsonObject stored = blockWithZoneRows(QJsonObject(), rows, 1);
        QCOMPARE(zoneIdOf(stored, 0), 0);
        QCOMPARE(zoneIdOf(stored, 1), 0);
        QCOMPARE(stored.value("multiExpoZone_1").toObject().value("lowerBoundaryNm").toInt(), 0);
        QCOMPARE(settingOf(stored, 0), qMakePair(0, 0));
    }
};

// Runs the test class under a core application, with no GUI.
QTEST_GUILESS_MAIN(TstMultiExposureZones)
#include "tst_multiexposurezones.moc"
