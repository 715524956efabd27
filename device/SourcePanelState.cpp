/*
 * Holds the settings of each light-source channel and turns panel edits into SourceRequest lists.
 * The current channel is the last enabled one, and limits, values and edits all refer to it. With
 * no channel enabled, limits fall back to the SourceSendRanges bounds, current returns 0 and edits
 * send nothing. rebuild makes numbered default channels, and adopt builds them from EEPROM
 * records. channelToggled keeps at most one channel enabled.
 */
#include "SourcePanelState.h"

#include "EepromRecords.h"

#include <QtGlobal>

namespace SourceSendRanges
{
int clampPwm(int percent)
{
    // qBound(min, value, max): a value below pwmMin gives pwmMin, one above pwmMax gives pwmMax.
    return qBound(pwmMin, percent, pwmMax);
}

int clampPeriod(int periodUs)
{
    return qBound(periodMinUs, periodUs, periodMaxUs);
}

int clampDac(int percent)
{
    return qBound(dacMin, percent, dacMax);
}
} // namespace SourceSendRanges

SourceChannelSettings SourceChannelSettings::fromRecord(const EEPROM_SOURCE_STRUCT_V4 &record, int sourceId)
{
    SourceChannelSettings s;
    // qstrnlen stops at the first 0 byte or at the field's size, so a name filling the whole field
    // is still read within it.
    s.name = QString::fromLatin1(record.name, int(qstrnlen(record.name, sizeof record.name)));
    s.minPwm = record.minPWMValuePercent;
    s.maxPwm = record.maxPWMValuePercent;
    s.defaultPwm = record.defaultPWMValuePercent;
    s.minPeriodUs = record.minPWMPeriodUs;
    s.maxPeriodUs = record.maxPWMPeriodUs;
    s.defaultPeriodUs = record.defaultPWMPeriodUs;
    s.minDac = record.minDACValuePercent;
    s.maxDac = record.maxDACValuePercent;
    s.defaultDac = record.defaultDACValuePercent;
    // The id is the record's position in the list that adopt passes.
    s.sourceId = sourceId;
    return s;
}

// Only the three defaults are sent; the min and max limits are not part of the request.
QJsonObject SourceChannelSettings::saveRequest() const
{
    QJsonObject o;
    o.insert(QStringLiteral("defaultPWMPeriodUs"), defaultPeriodUs);
    o.insert(QStringLiteral("defaultPWMValuePercent"), defaultPwm);
    o.insert(QStringLiteral("defaultDACValuePercent"), defaultDac);
    return o;
}

// Example: n = 3 and prefix "LED" give "LED 1", "LED 2" and "LED 3" with ids 0, 1 and 2, all other
// fields at their defaults.
void SourcePanelState::rebuild(int n, const QString &prefix)
{
    channels.clear();
    for (int k = 0; k < n; ++k) {
        SourceChannelSettings s;
        s.name = prefix + QLatin1Char(' ') + QString::number(k + 1);
        s.sourceId = k;
        channels.append(s);
    }
}

void SourcePanelState::adopt(const QList<EEPROM_SOURCE_STRUCT_V4> &sources)
{
    channels.clear();
    for (int i = 0; i < sources.size(); ++i)
        channels.append(SourceChannelSettings::fromRecord(sources[i], i));
}

int SourcePanelState::currentIndex() const
{
    // Scans from the end, so if several channels are enabled the highest index wins; -1 when none
    // is.
    for (int k = channels.size() - 1; k >= 0; --k) {
        if (channels[k].enabled)
            return k;
    }
    return -1;
}

QString SourcePanelState::currentName() const
{
    const int k = currentIndex();
    return k < 0 ? QString() : channels[k].name;
}

SourceLimits SourcePanelState::limits(SourceRequest::Kind kind) const
{
    const int k = currentIndex();
    switch (kind) {
    case SourceRequest::Pwm:
        return k < 0 ? SourceLimits{SourceSendRanges::pwmMin, SourceSendRanges::pwmMax}
                     : SourceLimits{channels[k].minPwm, channels[k].maxPwm};
    case SourceRequest::Period:
        return k < 0 ? SourceLimits{SourceSendRanges::periodMinUs, SourceSendRanges::periodMaxUs}
                     : SourceLimits{channels[k].minPeriodUs, channels[k].maxPeriodUs};
    case SourceRequest::Dac:
        return k < 0 ? SourceLimits{SourceSendRanges::dacMin, SourceSendRanges::dacMax}
                     : SourceLimits{channels[k].minDac, channels[k].maxDac};
    case SourceRequest::State:
        break;
    }
    // Reached only for State, which gets an on/off range.
    return {0, 1};
}

int SourcePanelState::current(SourceRequest::Kind kind) const
{
    const int k = currentIndex();
    if (k < 0)
        return 0;
    switch (kind) {
    case SourceRequest::Pwm:
        return channels[k].defaultPwm;
    case SourceRequest::Period:
        return channels[k].defaultPeriodUs;
    case SourceRequest::Dac:
        return channels[k].defaultDac;
    case SourceRequest::State:
        break;
    }
    // Reached only for State: 1 when the current channel is enabled.
    return channels[k].enabled ? 1 : 0;
}

QList<SourceRequest> SourcePanelState::pwmChanged(int v, int *clamped)
{
    *clamped = SourceSendRanges::clampPwm(v);
    const int k = currentIndex();
    if (k < 0)
        return {};
    channels[k].defaultPwm = *clamped;
    return {{SourceRequest::Pwm, channels[k].sourceId, *clamped}};
}

QList<SourceRequest> SourcePanelState::periodChanged(int v)
{
    const int clamped = SourceSendRanges::clampPeriod(v);
    const int k = currentIndex();
    if (k < 0)
        return {};
    channels[k].defaultPeriodUs = clamped;
    return {{SourceRequest::Period, channels[k].sourceId, clamped}};
}

// Stores the value unclamped and sends nothing; dacSend is the call that clamps and produces a
// request.
void SourcePanelState::dacChanged(int v)
{
    const int k = currentIndex();
    if (k >= 0)
        channels[k].defaultDac = v;
}

QList<SourceRequest> SourcePanelState::dacSend(int sliderValue) const
{
    const int k = currentIndex();
    if (k < 0)
        return {};
    return {{SourceRequest::Dac, channels[k].sourceId, SourceSendRanges::clampDac(sliderValue)}};
}

QList<SourceRequest> SourcePanelState::channelToggled(int k, bool on, int pwm, int periodUs, int dac)
{
    // An index outside the list is ignored and changes nothing.
    if (k < 0 || k >= channels.size())
        return {};
    channels[k].enabled = on;
    // Every other channel is disabled whether k was switched on or off, so switching off leaves
    // none enabled.
    for (int other = 0; other < channels.size(); ++other) {
        if (other != k)
            channels[other].enabled = false;
    }
    const int id = channels[k].sourceId;
    // State comes first; only switching on adds Pwm, Period and Dac, clamped to the send ranges
    // but not stored in the channel. Example: on with pwm above pwmMax sends State 1, then Pwm
    // pwmMax, Period, Dac.
    QList<SourceRequest> requests{{SourceRequest::State, id, on ? 1 : 0}};
    if (on) {
        requests.append({SourceRequest::Pwm, id, SourceSendRanges::clampPwm(pwm)});
        requests.append({SourceRequest::Period, id, SourceSendRanges::clampPeriod(periodUs)});
        requests.append({SourceRequest::Dac, id, SourceSendRanges::clampDac(dac)});
    }
    return requests;
}

bool SourcePanelState::saveRequest(int *sourceId, QJsonObject *request) const
{
    const int k = currentIndex();
    // On false, neither output is written.
    if (k < 0)
        return false;
    *sourceId = channels[k].sourceId;
    *request = channels[k].saveRequest();
    return true;
}
