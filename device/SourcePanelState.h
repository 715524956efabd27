#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVector>

struct EEPROM_SOURCE_STRUCT_V4;

// The bounds every value of the light-source panel is clamped to before it
// goes out, whatever limits a source declares: the board takes 0..99 for
// both percentages (100 is sent as 99) and 1..1 000 000 us for a period.
namespace SourceSendRanges
{
constexpr int pwmMin = 0;
constexpr int pwmMax = 99;
constexpr int periodMinUs = 1;
constexpr int periodMaxUs = 1000000;
constexpr int dacMin = 0;
constexpr int dacMax = 99;

int clampPwm(int percent);
int clampPeriod(int periodUs);
int clampDac(int percent);
} // namespace SourceSendRanges

// One source of the panel: the limits of its controls, the values last set
// for it (what Save writes to the module) and whether it is on.
struct SourceChannelSettings {
    QString name;
    int minPeriodUs = 1;
    int maxPeriodUs = 1000000;
    int defaultPeriodUs = 30;
    int minPwm = 10;
    int maxPwm = 90;
    int defaultPwm = 10;
    int minDac = 30;
    int maxDac = 100;
    int defaultDac = 50;
    bool enabled = false;
    int sourceId = 0; // sent with every request, 0-based

    // A record of the module's source table; the name is read as Latin-1
    // up to its first NUL byte.
    static SourceChannelSettings fromRecord(const EEPROM_SOURCE_STRUCT_V4 &record, int sourceId);
    // The stored values the module editor writes back to the record.
    QJsonObject saveRequest() const;
};

// A request of the panel to the board.
struct SourceRequest {
    enum Kind { State, Pwm, Period, Dac };
    Kind kind = State;
    int sourceId = 0;
    int value = 0; // State: 1 on, 0 off
    bool operator==(const SourceRequest &o) const
    {
        return kind == o.kind && sourceId == o.sourceId && value == o.value;
    }
};

// The range a source declares for one of its controls.
struct SourceLimits {
    int min = 0;
    int max = 0;
    bool contains(int v) const { return v >= min && v <= max; }
};

// The channels of the light-source panel and its rules, without widgets:
// at most one source is on, the controls act on that one, and every value
// goes out clamped to the send ranges. Each handler returns the requests the
// panel emits, in order.
class SourcePanelState
{
public:
    // Placeholder channels "Source 1" .. "Source n", all off; prefix is the
    // translated "Source".
    void rebuild(int n, const QString &prefix);
    // One channel per record, all off.
    void adopt(const QList<EEPROM_SOURCE_STRUCT_V4> &sources);

    int count() const { return channels.size(); }
    SourceChannelSettings &channel(int k) { return channels[k]; }
    const SourceChannelSettings &channel(int k) const { return channels[k]; }
    // The last channel that is on, -1 when none is.
    int currentIndex() const;
    QString currentName() const;

    // The current channel's declared limits for a control (Pwm, Period or
    // Dac); the send range when no channel is on.
    SourceLimits limits(SourceRequest::Kind kind) const;
    // The current channel's value of a control as last sent to the board.
    int current(SourceRequest::Kind kind) const;

    // PWM control moved to v: the clamped value is what both PWM controls show.
    QList<SourceRequest> pwmChanged(int v, int *clamped);
    QList<SourceRequest> periodChanged(int v);
    // DAC control moved: only stored; the debounced send follows.
    void dacChanged(int v);
    QList<SourceRequest> dacSend(int sliderValue) const;
    // Channel k's switch turned to on; the other channels go off without a
    // request of their own. When on, the controls' present values follow at
    // once for that source.
    QList<SourceRequest> channelToggled(int k, bool on, int pwm, int periodUs, int dac);
    // Save: the current channel's id and stored values; false with none on.
    bool saveRequest(int *sourceId, QJsonObject *request) const;

private:
    QVector<SourceChannelSettings> channels;
};
