#pragma once

#include "EepromRecords.h"
#include "SourcePanelState.h"
#include "Switch.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>
#include <QWidget>

class Interlock;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class TypedValueSpinBox;

// One source of the panel: its switch, placed in the panel's sources grid.
// Its values live in the panel's state (index k); the channel reads and
// writes them there. Owned by the panel's channel list, no Qt parent.
class ExtendedSourceControllerChannel : public QObject
{
    Q_OBJECT

public:
    ExtendedSourceControllerChannel(const QString &name, QGridLayout *layout, int row, int column,
                                    QObject *parent = nullptr);
    ~ExtendedSourceControllerChannel() override;

    // The panel's state the channel reads its values from (not owned), and its position in it.
    void attach(SourcePanelState *state, int index);

    QString name() const;
    void setName(const QString &name); // also the switch's text
    bool isEnabled() const;
    // Stores the flag; when the switch shows the other state it is turned,
    // which emits channelStateChangeRequest.
    void setState(bool on);
    int sourceId() const;
    const SourceChannelSettings &settings() const;
    Switch *toggleSwitch() const { return sw; }

Q_SIGNALS:
    void channelStateChangeRequest(bool isSet);

private:
    SourceChannelSettings &values() const;

    QPointer<Switch> sw; // in the panel's layout; deleted with the channel
    SourcePanelState *state = nullptr;
    int index = 0;
    SourceChannelSettings detached; // before attach
};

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

    int sourceCount() const { return nbSources; }
    int channelCount() const { return nbChannels; }
    const QList<ExtendedSourceControllerChannel *> &sourceChannels() const { return channels; }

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
    // A typed value lay outside the limits of the source that is on; the
    // message names them. Nothing was sent and the box shows the board's value.
    void valueRefused(const QString &message);

private Q_SLOTS:
    void saveValuesToMemory();
    void onSourcesEnabledVisibility();

private:
    explicit ExtendedSourceController(QWidget *parent = nullptr);

    void emitRequests(const QList<SourceRequest> &requests);
    // A spin box's committed value: false (and the box put back) when it lies
    // outside the current source's limits.
    bool acceptTyped(SourceRequest::Kind kind, TypedValueSpinBox *box, int value);
    static QString limitsText(SourceRequest::Kind kind, SourceLimits limits);
    void onPwmChanged(int value, QObject *from);
    void onPeriodChanged(int value);
    void onDacChanged(int value, QObject *from);
    void sendDac();
    void onLiveChanged(bool on);
    void onChannelToggled(int k, bool on);
    void loadChannelSettings();
    void clearChannels();
    void updateVisibility();
    static QString channelText(int index);

    const int captureRow = 32;
    QGridLayout *groupLayout = nullptr;
    QFrame *pwmFrame = nullptr;
    QSlider *pwmSlider = nullptr;
    TypedValueSpinBox *pwmSpin = nullptr;
    TypedValueSpinBox *periodSpin = nullptr;
    QSlider *dacSlider = nullptr;
    TypedValueSpinBox *dacSpin = nullptr;
    QGridLayout *pwmFrameLayout = nullptr;
    QLabel *periodLabel = nullptr;
    QGridLayout *sourcesLayout = nullptr;
    QPushButton *saveButton = nullptr;
    QList<ExtendedSourceControllerChannel *> channels; // owned
    QList<QPair<QLabel *, QLineEdit *>> readouts;
    QFrame *readoutFrame = nullptr;
    QGridLayout *readoutLayout = nullptr;
    QPushButton *captureButton = nullptr;
    Switch *liveSwitch = nullptr;
    int nbSources = 0;
    int nbChannels = 0;
    QTimer dacDebounce;
    bool advancedAccess = false;
    Interlock *interlock = nullptr; // not owned
    SourcePanelState state;
};
