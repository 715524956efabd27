/*
 * Converts one multi-exposure block of JSON to and from sixteen text rows of gain, exposure and
 * start, showing gain in the unit of the camera entry. zoneTableOf turns each zone's "zoneId" into
 * the gain and exposure of the "multiExpoZoneSetting_N" it names. blockWithZoneRows writes edited
 * rows back, giving each one a setting slot so that zones the user left alone, and slots no row
 * uses, keep what the block held. zoneValuesBeyondTheTab and rowsAsStored compare the stored
 * values with what a cell can show. gainText and storedGain convert in opposite directions, and
 * the round trip through them decides whether a gain fits in a cell.
 */
#include "MultiExposureZones.h"

#include "SaturatingCast.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QStringList>

#include <cmath>

namespace MultiExposureZones
{

namespace
{

// The values are indexes into the list from cameraEntryNames, so the order of the two must match.
enum CameraEntry { Mt9m001 = 0, Imx334 = 1, Imx464 = 2 };

QString zoneKey(int z)
{
    return QStringLiteral("multiExpoZone_%1").arg(z);
}

QString settingKey(int s)
{
    return QStringLiteral("multiExpoZoneSetting_%1").arg(s);
}

// Shortest of fixed or exponent notation, six significant digits.
QString shortNumber(float value)
{
    return QString::number(double(value), 'g', 6);
}

double cellNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

QStringList cameraEntryNames()
{
    QStringList names{QStringLiteral("MT9M001"), QStringLiteral("IMX334"), QStringLiteral("IMX464")};
    // Entries from 3 up to cameraEntryCount - 1 are padded with "None", so a combo box filled from
    // this list has one item per entry.
    while (names.size() < cameraEntryCount)
        names.append(QStringLiteral("None"));
    return names;
}

int cameraEntryForSensor(int sensorType)
{
    // Every sensor type other than 2 and 3 falls back to the MT9M001 entry, including unknown and
    // future types.
    switch (sensorType) {
    case 2:
        return Imx334;
    case 3:
        return Imx464;
    default:
        return Mt9m001;
    }
}

const char *gainHeader(int cameraEntry)
{
    switch (cameraEntry) {
    case Mt9m001:
        // QT_TRANSLATE_NOOP only marks the text for translation and returns it unchanged; the
        // caller translates it in the "ModSmartSource" context.
        return QT_TRANSLATE_NOOP("ModSmartSource", "Gain (lin)");
    case Imx334:
    case Imx464:
        return QT_TRANSLATE_NOOP("ModSmartSource", "Gain (dB)");
    default:
        return QT_TRANSLATE_NOOP("ModSmartSource", "Gain (mdB)");
    }
}

QString gainText(int cameraEntry, int gainmdB)
{
    switch (cameraEntry) {
    case Mt9m001:
        // The factor is 10 to the power mdB / 1000, so 1000 mdB shows as "10" and 0 shows as "1";
        // storedGain reverses this with log10.
        return shortNumber(std::pow(10.0f, 0.001f * float(gainmdB)));
    case Imx334:
    case Imx464:
        // For example, 1500 mdB shows as "1.5".
        return shortNumber(float(gainmdB) / 1000.0f);
    default:
        return QString::number(gainmdB);
    }
}

int storedGain(int cameraEntry, double cellValue)
{
    switch (cameraEntry) {
    // The nearest stored unit: 1.005 dB is 1005 mdB although 1.005 * 1000
    // falls just below it in binary.
    case Mt9m001:
        if (!(cellValue > 0.0))
            return 0;
        // For example, a cell of 10 gives round(1000 * log10(10)) = 1000.
        return saturatingCast<int>(std::round(1000.0 * std::log10(cellValue)));
    case Imx334:
    case Imx464:
        // saturatingCast keeps a very large cell value from overflowing int.
        return saturatingCast<int>(std::round(cellValue * 1000.0));
    default:
        // Entries without a unit take whole millidecibels; "12.6" stores 13.
        return saturatingCast<int>(std::round(cellValue));
    }
}

ZoneTable zoneTableOf(const QJsonObject &block, int cameraEntry, const QVector<ZoneRow> &previous)
{
    ZoneTable table;
    // Rows are copied from `previous`, so a zone whose id is out of range keeps the gain and
    // exposure texts already on screen. resize pads with empty rows or cuts the list to 16.
    table.rows = previous;
    table.rows.resize(rowCount);

    // A setting key missing from the block reads as {0, 0}.
    QVector<QPair<int, int>> settings(settingCount);
    for (int s = 0; s < settingCount; ++s) {
        const QJsonObject setting = block.value(settingKey(s)).toObject();
        settings[s] = {setting.value(QLatin1String("gainmdB")).toInt(),
                       setting.value(QLatin1String("expoTimeUs")).toInt()};
    }

    // The document's own count, not the clamped one of the spin box.
    const int zones = block.value(QLatin1String("multiExpoNbZones")).toInt();
    for (int r = 0; r < rowCount; ++r) {
        ZoneRow &row = table.rows[r];
        // Rows at or past the block's zone count are cleared, but row 0 always keeps a start of
        // "0".
        if (r < zones) {
            const QJsonObject zone = block.value(zoneKey(r)).toObject();
            const int id = zone.value(QLatin1String("zoneId")).toInt();
            if (id >= 0 && id < settingCount) {
                row.gain = gainText(cameraEntry, settings[id].first);
                row.exposure = QString::number(settings[id].second);
            }
            // The first zone always starts at 0, whatever boundary the block stores for it.
            row.start =
                r == 0 ? QStringLiteral("0") : QString::number(zone.value(QLatin1String("lowerBoundaryNm")).toInt());
        } else {
            row.gain.clear();
            row.exposure.clear();
            row.start = r == 0 ? QStringLiteral("0") : QString();
        }
    }
    return table;
}

namespace
{

// A setting as the memory keeps it: millidecibels and whole microseconds.
using StoredSetting = QPair<int, int>;

StoredSetting heldSetting(const QJsonObject &block, int s)
{
    const QJsonObject setting = block.value(settingKey(s)).toObject();
    return {setting.value(QLatin1String("gainmdB")).toInt(), setting.value(QLatin1String("expoTimeUs")).toInt()};
}

int heldZoneId(const QJsonObject &block, int r)
{
    return block.value(zoneKey(r)).toObject().value(QLatin1String("zoneId")).toInt();
}

bool showsASetting(const QJsonObject &block, int r)
{
    const int id = heldZoneId(block, r);
    // A zone at or past the count is neither showing a setting nor beyond the settings, so both
    // helpers skip it.
    return r < block.value(QLatin1String("multiExpoNbZones")).toInt() && id >= 0 && id < settingCount;
}

bool beyondTheSettings(const QJsonObject &block, int r)
{
    const int id = heldZoneId(block, r);
    return r < block.value(QLatin1String("multiExpoNbZones")).toInt() && (id < 0 || id >= settingCount);
}

} // namespace

QJsonObject blockWithZoneRows(QJsonObject block, const QVector<ZoneRow> &rows, int cameraEntry,
                              const QVector<ZoneRow> &shown)
{
    // This unmodified copy keeps the lookups below reading the held values while `block` is being
    // rewritten.
    const QJsonObject held = block;
    QVector<StoredSetting> settings(settingCount);
    for (int s = 0; s < settingCount; ++s)
        settings[s] = heldSetting(held, s);
    QVector<int> ids(rowCount);
    QVector<bool> edited(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        ids[r] = heldZoneId(held, r);
        const ZoneRow row = r < rows.size() ? rows.at(r) : ZoneRow();
        // A row counts as edited when `shown` has no entry for it or the entry differs, so an
        // empty `shown` marks all sixteen rows as edited.
        edited[r] = !(r < shown.size() && shown.at(r) == row);
    }
    // A zone the block does not hold (beyond the count the memory keeps)
    // uses no slot until it is edited.
    QVector<bool> holdsZone(rowCount);
    for (int r = 0; r < rowCount; ++r)
        holdsZone[r] = held.contains(zoneKey(r)) || edited[r];
    const auto usedByAnother = [&](int s, int r) {
        for (int other = 0; other < rowCount; ++other) {
            if (other != r && holdsZone[other] && ids[other] == s)
                return true;
        }
        return false;
    };

    // A zone the user left as shown stays as held; an edited one takes a
    // slot that already holds its setting, else its own slot when no other
    // zone uses it, else a slot no zone uses. The other slots keep what they
    // held.
    for (int r = 0; r < rowCount; ++r) {
        if (!edited[r])
            continue;
        const ZoneRow row = r < rows.size() ? rows.at(r) : ZoneRow();
        const int own = ids[r];
        const bool ownInRange = own >= 0 && own < settingCount;
        // Only its start edited, a zone keeps its setting as held, also a
        // gain its text cannot hold. The memory keeps whole microseconds: a
        // fraction rounds rather than leaving the decoder to store it as 0.
        const bool settingAsShown = r < shown.size() && shown.at(r).gain == row.gain &&
                                    shown.at(r).exposure == row.exposure && showsASetting(held, r);
        const StoredSetting setting =
            settingAsShown ? settings[own]
                           : StoredSetting{storedGain(cameraEntry, cellNumber(row.gain)),
                                           saturatingCast<int>(std::round(cellNumber(row.exposure)))};
        // A slot already holding this pair is reused, so two rows both set to gain 3 and 120 µs
        // share one slot. indexOf picks the lowest such slot.
        int id = ownInRange && settings[own] == setting ? own : settings.indexOf(setting);
        // If no slot holds the pair, the zone overwrites its own slot, but only when no other zone
        // uses that slot.
        if (id < 0 && ownInRange && !usedByAnother(own, r))
            id = own;
        // The `id < 0` test stops the loop at the first slot no other zone uses.
        for (int s = 0; id < 0 && s < settingCount; ++s) {
            if (!usedByAnother(s, r))
                id = s;
        }
        settings[id] = setting;
        ids[r] = id;

        bool ok = false;
        // A start that is not a whole number is stored as 0.
        int start = row.start.toInt(&ok);
        if (!ok)
            start = 0;
        QJsonObject zone;
        zone.insert(QStringLiteral("lowerBoundaryNm"), start);
        zone.insert(QStringLiteral("zoneId"), id);
        block.insert(zoneKey(r), zone);
    }
    for (int s = 0; s < settingCount; ++s) {
        // A slot is rewritten only if it changed or the block lacked it. A missing slot is always
        // written out, even as {0, 0}.
        if (settings[s] == heldSetting(held, s) && held.contains(settingKey(s)))
            continue;
        QJsonObject setting;
        setting.insert(QStringLiteral("gainmdB"), settings[s].first);
        setting.insert(QStringLiteral("expoTimeUs"), settings[s].second);
        block.insert(settingKey(s), setting);
    }
    return block;
}

QStringList zoneValuesBeyondTheTab(const QJsonObject &block, int cameraEntry)
{
    QStringList beyond;
    for (int r = 0; r < rowCount; ++r) {
        if (beyondTheSettings(block, r)) {
            beyond << QCoreApplication::translate("ModSmartSource", "zone %1's setting number %2")
                          .arg(r)
                          .arg(heldZoneId(block, r));
        } else if (showsASetting(block, r)) {
            const int gain = heldSetting(block, heldZoneId(block, r)).first;
            // A gain is listed when its six-significant-digit text reads back as a different
            // millidecibel count, because saving that cell unchanged would alter the stored value.
            if (storedGain(cameraEntry, cellNumber(gainText(cameraEntry, gain))) != gain)
                beyond << QCoreApplication::translate("ModSmartSource", "zone %1's gain %2 mdB").arg(r).arg(gain);
        }
    }
    return beyond;
}

QVector<ZoneRow> rowsAsStored(const QJsonObject &block, int cameraEntry, const QVector<ZoneRow> &rows)
{
    QVector<ZoneRow> shown = rows;
    // Only the first rowCount rows are checked against the block; any further rows are returned
    // unchanged.
    for (int r = 0; r < shown.size() && r < rowCount; ++r) {
        ZoneRow &row = shown[r];
        if (beyondTheSettings(block, r))
            continue;
        const QJsonObject zone = block.value(zoneKey(r)).toObject();
        // A missing zone key gives zoneId 0, so the row shows setting 0.
        const QJsonObject setting = block.value(settingKey(zone.value(QLatin1String("zoneId")).toInt())).toObject();
        // Only cells that hold text are replaced, so an empty cell never gains digits.
        if (!row.gain.isEmpty())
            row.gain = gainText(cameraEntry, setting.value(QLatin1String("gainmdB")).toInt());
        if (!row.exposure.isEmpty())
            row.exposure = QString::number(setting.value(QLatin1String("expoTimeUs")).toInt());
        if (!row.start.isEmpty())
            row.start = QString::number(zone.value(QLatin1String("lowerBoundaryNm")).toInt());
    }
    return shown;
}

} // namespace MultiExposureZones
