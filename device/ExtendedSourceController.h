#pragma once
// Placeholder: interface used by the shell; replaced by the full light-source control panel.

#include "EepromRecords.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVector>
#include <QWidget>

class Interlock;

// The "Extended source controls" panel: switches the sources of the attached
// module and sets PWM, period and DAC of the one that is on. It emits
// requests only; the main window turns them into device commands. One per
// process, created without a parent on first use; the main window places it
// in its form, which then owns it.
class ExtendedSourceController : public QWidget
{
    Q_OBJECT

public:
    static ExtendedSourceController *instance();
    ~ExtendedSourceController() override;

    void setInterlock(Interlock *interlock); // not owned
    void setSourceCount(int n);
    void setChannelCount(int n);
    void setAdvancedAccess(bool granted);

    int pwmPercent() const;
    int pwmPeriodUs() const;
    // Last channel that is on, -1 when none is.
    int currentSourceIndex() const;
    // Empty when no channel is on.
    QString currentSourceName() const;
    bool isAdcLive() const;
    void showAdcValues(QVector<double> values);

public Q_SLOTS:
    void onNewSourceArray(QList<EEPROM_SOURCE_STRUCT_V4> sources);

Q_SIGNALS:
    // Source ids are 0-based positions in the source table.
    void sourceStateChangeRequested(int sourceId, bool isEnabled);
    void sourcePWMChangeRequested(int sourceId, int PWM_percent);
    void sourceDACChangeRequested(int sourceId, int DAC_percent);
    void sourcePWMPeriodUsChangeRequested(int sourceId, int PWMPeriodUs);
    void ADCCaptureRequested();
    void memoryParameterChangeRequested(int sourceId, QJsonObject request);
    void memoryParameterSaveRequested();

private Q_SLOTS:
    void saveValuesToMemory();
    void onSourcesEnabledVisibility();

private:
    explicit ExtendedSourceController(QWidget *parent = nullptr);
};
