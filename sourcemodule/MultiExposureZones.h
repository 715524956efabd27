#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

// The zone table of the multi-exposure tab and the gain units of each camera
// entry. A block (one entry of "multiExposureParametersArray") is shown as
// sixteen rows of gain, exposure and start texts and stored back from them,
// the settings numbered by the distinct gain and exposure pairs the rows use.
namespace MultiExposureZones
{

constexpr int rowCount = 16;
constexpr int settingCount = 16;
constexpr int cameraEntryCount = 8;

// Camera entries: 0 MT9M001 (linear gain), 1 IMX334 and 2 IMX464 (dB), 3 to 7
// none (the stored millidecibels as they are).
QStringList cameraEntryNames();
// The entry that matches a board's sensor type: 2 gives 1, 3 gives 2, any other 0.
int cameraEntryForSensor(int sensorType);
// The header of the gain column, in the unit its cells take; source text
// of the "ModSmartSource" translation context.
const char *gainHeader(int cameraEntry);
// The cell text for a stored gain.
QString gainText(int cameraEntry, int gainmdB);
// The stored gain for a cell's value. A linear factor of 0 or below (empty
// rows, unused settings) has no logarithm and stores 0, unity gain.
int storedGain(int cameraEntry, double cellValue);

struct ZoneRow {
    QString gain;
    QString exposure;
    QString start;
    bool operator==(const ZoneRow &o) const { return gain == o.gain && exposure == o.exposure && start == o.start; }
};

struct ZoneTable {
    QVector<ZoneRow> rows;
};

// The rows for a block. `previous` holds the rows on screen: a zone whose
// setting number is 16 or more keeps its gain and exposure texts.
ZoneTable zoneTableOf(const QJsonObject &block, int cameraEntry, const QVector<ZoneRow> &previous);

// The block with its zones and settings replaced by those of the rows. Every
// row is stored, whatever the zone count; cells that hold no number read as 0,
// and an exposure rounds to the whole microseconds the memory keeps. The
// setting slots no row uses keep what the block held. `shown` holds the rows
// as the tab showed the block: a zone the user left as shown keeps the
// setting it held (a gain its text cannot hold too), and one whose setting
// number is 16 or more keeps its zone as held. Empty: every row is new.
QJsonObject blockWithZoneRows(QJsonObject block, const QVector<ZoneRow> &rows, int cameraEntry,
                              const QVector<ZoneRow> &shown = {});

// What the block's zones hold that their rows cannot show, for the user:
// "zone 3's setting number 20", "zone 2's gain 99999999 mdB".
QStringList zoneValuesBeyondTheTab(const QJsonObject &block, int cameraEntry);

// The rows as the block stores them: each cell that holds text shows the
// value stored for it (a gain in the camera's unit, whole microseconds and
// nanometres), so a cell never shows digits the memory did not keep. Empty
// cells stay empty, and so do the gain and exposure of a zone whose setting
// number is 16 or more.
QVector<ZoneRow> rowsAsStored(const QJsonObject &block, int cameraEntry, const QVector<ZoneRow> &rows);

} // namespace MultiExposureZones
