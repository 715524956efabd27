/*
 * Builds the extended source panel and turns each user change into a list of SourceRequest values
 * computed by SourcePanelState, which emitRequests converts one by one into the panel's signals.
 * Each source gets an ExtendedSourceControllerChannel whose switch reads and writes its settings
 * in that shared state, or in its own detached copy until attach is called. Turning a channel on
 * switches the others off, may first have to pass the interlock, and loads that channel's limits
 * and defaults into the PWM, period and DAC controls. Each value's slider and spin box mirror each
 * other with signals blocked, typed values are checked against the current source's limits, and
 * DAC changes go out only after a pause. The read-out grid shows ADC values, and the panel is
 * shown only with advanced access and at least one source or channel.
 */
#include "ExtendedSourceController.h"

#include "Interlock.h"
#include "LanguageFollower.h"
#include "Notifier.h"
#include "SignalBlocking.h"
#include "Switch.h"
#include "TypedValueSpinBox.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

// ---- ExtendedSourceControllerChannel ------------------------------------------

ExtendedSourceControllerChannel::ExtendedSourceControllerChannel(const QString &name, QGridLayout *layout, int row,
                                                                 int column, QObject *parent)
    : QObject(parent), sw(new Switch(name))
{
    // Until attach, values() returns the detached copy, so the name is kept there.
    detached.name = name;
    layout->addWidget(sw, row, column);
    // Runs for user clicks and for setState alike: the flag goes to whichever settings values()
    // points at, then the request is emitted.
    connect(sw, &QAbstractButton::toggled, this, [this](bool checked) {
        values().enabled = checked;
        emit channelStateChangeRequest(checked);
    });
}

ExtendedSourceControllerChannel::~ExtendedSourceControllerChannel()
{
    // The QPointer is null if the switch was already destroyed with its parent widget, so the
    // check avoids touching a deleted object; deleteLater defers the deletion to the event loop.
    if (sw)
        sw->deleteLater();
}

void ExtendedSourceControllerChannel::attach(SourcePanelState *panelState, int position)
{
    // From here on values() reads the state's entry at this index, and the switch text is taken
    // from that entry's name, replacing the constructor's.
    state = panelState;
    index = position;
    sw->setText(values().name);
}

SourceChannelSettings &ExtendedSourceControllerChannel::values() const
{
    // The const_cast lets const readers such as name() share this one accessor with the writers.
    return state ? state->channel(index) : const_cast<SourceChannelSettings &>(detached);
}

QString ExtendedSourceControllerChannel::name() const
{
    return values().name;
}

void ExtendedSourceControllerChannel::setName(const QString &name)
{
    values().name = name;
    sw->setText(name);
}

bool ExtendedSourceControllerChannel::isEnabled() const
{
    return values().enabled;
}

void ExtendedSourceControllerChannel::setState(bool on)
{
    values().enabled = on;
    // Calling setChecked only on a difference avoids a toggled signal when the switch already
    // matches; when it differs, the toggled handler stores the same flag again and emits the
    // request.
    if (sw->isChecked() != on)
        sw->setChecked(on);
}

int ExtendedSourceControllerChannel::sourceId() const
{
    return values().sourceId;
}

const SourceChannelSettings &ExtendedSourceControllerChannel::settings() const
{
    return values();
}

// ---- ExtendedSourceController -------------------------------------------------

ExtendedSourceController *ExtendedSourceController::instance()
{
    // The window that adopts the panel destroys it; a later call builds a new one.
    static QPointer<ExtendedSourceController> panel;
    // The QPointer turns null once the owning window deletes the panel, so the next call builds a
    // fresh one.
    if (!panel)
        panel = new ExtendedSourceController;
    return panel;
}

// The read-out channel's label, numbered from 1.
QString ExtendedSourceController::channelText(int index)
{
    // Index 0 gives "Channel 1" in English, index 2 gives "Channel 3".
    return tr("Channel") + QLatin1Char(' ') + QString::number(index + 1);
}

ExtendedSourceController::ExtendedSourceController(QWidget *parent) : QWidget(parent)
{
    // Single-shot and restarted on each DAC step, so sendDac runs once, 250 ms after the last
    // step.
    dacDebounce.setSingleShot(true);
    dacDebounce.setInterval(250);

    auto *outer = new QGridLayout(this);
    auto *group = new QGroupBox(this);
    outer->addWidget(group, 0, 0);
    groupLayout = new QGridLayout(group);

    pwmFrame = new QFrame(group);
    pwmFrameLayout = new QGridLayout(pwmFrame);
    // Room to type a value past any limit, so that it can be refused aloud.
    pwmSpin = new TypedValueSpinBox(999, pwmFrame);
    pwmSlider = new QSlider(Qt::Horizontal, pwmFrame);
    periodSpin = new TypedValueSpinBox(99999999, pwmFrame);
    dacSpin = new TypedValueSpinBox(999, pwmFrame);
    dacSlider = new QSlider(Qt::Horizontal, pwmFrame);
    saveButton = new QPushButton(pwmFrame);
    pwmFrameLayout->addWidget(new QLabel(QStringLiteral("PWM %"), pwmFrame), 0, 0);
    pwmFrameLayout->addWidget(pwmSpin, 0, 1);
    pwmFrameLayout->addWidget(pwmSlider, 0, 2);
    periodLabel = new QLabel(pwmFrame);
    pwmFrameLayout->addWidget(periodLabel, 1, 0);
    pwmFrameLayout->addWidget(periodSpin, 1, 1, 1, 2);
    pwmFrameLayout->addWidget(new QLabel(QStringLiteral("DAC %"), pwmFrame), 2, 0);
    pwmFrameLayout->addWidget(dacSpin, 2, 1);
    pwmFrameLayout->addWidget(dacSlider, 2, 2);
    pwmFrameLayout->addWidget(saveButton, 3, 0, 1, 3);
    auto *sourcesFrame = new QFrame(pwmFrame);
    sourcesLayout = new QGridLayout(sourcesFrame);
    pwmFrameLayout->addWidget(sourcesFrame, 4, 0, 1, 3);

    pwmSlider->setSingleStep(1);
    dacSlider->setSingleStep(1);
    for (QSlider *s : {pwmSlider, dacSlider})
        s->setRange(SourceSendRanges::pwmMin, SourceSendRanges::pwmMax);
    pwmSpin->setLimits(SourceSendRanges::pwmMin, SourceSendRanges::pwmMax);
    dacSpin->setLimits(SourceSendRanges::dacMin, SourceSendRanges::dacMax);
    periodSpin->setLimits(SourceSendRanges::periodMinUs, SourceSendRanges::periodMaxUs);
    // Set before the handlers below are connected, so this starting value emits no request.
    periodSpin->setValue(1000);
    groupLayout->addWidget(pwmFrame, 0, 1);

    readoutFrame = new QFrame(group);
    readoutLayout = new QGridLayout(readoutFrame);
    captureButton = new QPushButton(readoutFrame);
    liveSwitch = new Switch(readoutFrame);
    // All translated texts are set in this one callback, including the read-out labels, which are
    // renamed by their position in readouts.
    followLanguage(this, [this, group] {
        group->setTitle(tr("Extended source controls"));
        periodLabel->setText(tr("Period (us)"));
        saveButton->setText(tr("Save"));
        captureButton->setText(tr("Capture"));
        liveSwitch->setText(tr("Live"));
        for (int i = 0; i < readouts.size(); ++i)
            readouts.at(i).first->setText(channelText(i));
    });
    // Read-outs take rows 0 to n-1 of the same grid, so with up to 32 channels they stay above the
    // capture row.
    readoutLayout->addWidget(captureButton, captureRow, 0);
    readoutLayout->addWidget(liveSwitch, captureRow, 1);
    groupLayout->addWidget(readoutFrame, 1, 1);

    // Slider moves go straight to the handler, while spin box values first pass acceptTyped; the
    // sliders are held to a channel's limits by the range loadChannelSettings gives them.
    connect(pwmSlider, &QSlider::valueChanged, this, [this](int v) { onPwmChanged(v, pwmSlider); });
    connect(pwmSpin, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (acceptTyped(SourceRequest::Pwm, pwmSpin, v))
            onPwmChanged(v, pwmSpin);
    });
    connect(periodSpin, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (acceptTyped(SourceRequest::Period, periodSpin, v))
            onPeriodChanged(v);
    });
    connect(dacSlider, &QSlider::valueChanged, this, [this](int v) { onDacChanged(v, dacSlider); });
    connect(dacSpin, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (acceptTyped(SourceRequest::Dac, dacSpin, v))
            onDacChanged(v, dacSpin);
    });
    // Every refusal message from acceptTyped is shown through this notifier.
    auto *popup = new notifier(this);
    connect(this, &ExtendedSourceController::valueRefused, popup, &notifier::popup);
    connect(&dacDebounce, &QTimer::timeout, this, &ExtendedSourceController::sendDac);
    connect(saveButton, &QPushButton::clicked, this, &ExtendedSourceController::saveValuesToMemory);
    // Wired to pressed, so the capture is asked for as the button goes down, not on release.
    connect(captureButton, &QPushButton::pressed, this, &ExtendedSourceController::ADCCaptureRequested);
    connect(liveSwitch, &QAbstractButton::toggled, this, &ExtendedSourceController::onLiveChanged);

    updateVisibility();
    onSourcesEnabledVisibility();
}

ExtendedSourceController::~ExtendedSourceController()
{
    // Channels have no Qt parent, so they are deleted here; each channel's destructor then
    // schedules its switch for deletion.
    qDeleteAll(channels);
}

void ExtendedSourceController::setInterlock(Interlock *gate)
{
    interlock = gate;
}

void ExtendedSourceController::emitRequests(const QList<SourceRequest> &requests)
{
    // Each request becomes exactly one signal, in the order the state returned them; a State
    // request is on when its value is non-zero.
    for (const SourceRequest &r : requests) {
        switch (r.kind) {
        case SourceRequest::State:
            emit sourceStateChangeRequested(r.sourceId, r.value != 0);
            break;
        case SourceRequest::Pwm:
            emit sourcePWMChangeRequested(r.sourceId, r.value);
            break;
        case SourceRequest::Period:
            emit sourcePWMPeriodUsChangeRequested(r.sourceId, r.value);
            break;
        case SourceRequest::Dac:
            emit sourceDACChangeRequested(r.sourceId, r.value);
            break;
        }
    }
}

QString ExtendedSourceController::limitsText(SourceRequest::Kind kind, SourceLimits limits)
{
    switch (kind) {
    case SourceRequest::Pwm:
        // With limits 10 and 90 this reads "PWM takes 10 to 90 % for this source."
        return tr("PWM takes %1 to %2 % for this source.").arg(limits.min).arg(limits.max);
    case SourceRequest::Period:
        return tr("The period takes %1 to %2 us for this source.").arg(limits.min).arg(limits.max);
    case SourceRequest::Dac:
        return tr("DAC takes %1 to %2 % for this source.").arg(limits.min).arg(limits.max);
    case SourceRequest::State:
        break;
    }
    // A State request has no numeric limits, so it gets an empty text.
    return QString();
}

bool ExtendedSourceController::acceptTyped(SourceRequest::Kind kind, TypedValueSpinBox *box, int value)
{
    // The limits depend on the source that is on; a value inside them is passed on unchanged.
    const SourceLimits limits = state.limits(kind);
    if (limits.contains(value))
        return true;
    // The box is set back with its signals blocked, so restoring the old value does not run the
    // change handler and send it again; only then is the refusal announced.
    const bool was = blockSignalsOnce(box);
    box->setValue(state.current(kind));
    restoreSignals(box, was);
    emit valueRefused(limitsText(kind, limits));
    return false;
}

void ExtendedSourceController::onPwmChanged(int value, QObject *from)
{
    int clamped = value;
    // The state may clamp the value; the clamped number is what the other control is set to.
    emitRequests(state.pwmChanged(value, &clamped));
    // The other control follows without running this handler again.
    if (from == pwmSlider) {
        const bool was = blockSignalsOnce(pwmSpin);
        pwmSpin->setValue(clamped);
        restoreSignals(pwmSpin, was);
    } else {
        const bool was = blockSignalsOnce(pwmSlider);
        pwmSlider->setValue(clamped);
        restoreSignals(pwmSlider, was);
    }
}

void ExtendedSourceController::onPeriodChanged(int value)
{
    emitRequests(state.periodChanged(value));
}

void ExtendedSourceController::onDacChanged(int value, QObject *from)
{
    // A drag sends once, 250 ms after its last step.
    dacDebounce.stop();
    dacDebounce.start();
    // The other control mirrors the value with its signals blocked, so a spin box change also
    // reaches the slider that sendDac reads when the timer fires.
    if (from == dacSlider) {
        const bool was = blockSignalsOnce(dacSpin);
        dacSpin->setValue(value);
        restoreSignals(dacSpin, was);
    } else {
        const bool was = blockSignalsOnce(dacSlider);
        dacSlider->setValue(value);
        restoreSignals(dacSlider, was);
    }
    // Only recorded here; nothing goes to the module until the debounce timer fires.
    state.dacChanged(value);
}

void ExtendedSourceController::sendDac()
{
    // The slider is read because both controls hold the same last value by now.
    emitRequests(state.dacSend(dacSlider->value()));
}

void ExtendedSourceController::onLiveChanged(bool on)
{
    // While live, the manual capture button is disabled, and switching live on asks for one
    // capture at once.
    captureButton->setEnabled(!on);
    if (on)
        emit ADCCaptureRequested();
}

void ExtendedSourceController::onChannelToggled(int k, bool on)
{
    // Only turning a channel on is guarded; tryUnlock may show a modal dialog, after which the
    // lock is checked again.
    if (on && interlock && interlock->isLocked()) {
        interlock->tryUnlock();
        if (interlock->isLocked()) {
            // Turning the switch back runs this handler again with on = false.
            channels[k]->setState(false);
            return;
        }
    }
    // Other channels are switched off with their signals blocked, so their flags are stored as off
    // but none emits a request of its own.
    for (int other = 0; other < channels.size(); ++other) {
        if (other == k)
            continue;
        const bool was = blockSignalsOnce(channels[other]);
        channels[other]->setState(false);
        restoreSignals(channels[other], was);
    }
    // The state receives the current control values and decides which requests the toggle
    // produces.
    emitRequests(state.channelToggled(k, on, pwmSlider->value(), periodSpin->value(), dacSlider->value()));
    // The channel now on gets its own limits and defaults in the controls.
    if (on)
        loadChannelSettings();
}

void ExtendedSourceController::onSourcesEnabledVisibility()
{
    // The value controls and Save are usable only while some channel is on.
    const bool on = state.currentIndex() >= 0;
    for (QWidget *w :
         {static_cast<QWidget *>(pwmSlider), static_cast<QWidget *>(pwmSpin), static_cast<QWidget *>(periodSpin),
          static_cast<QWidget *>(dacSlider), static_cast<QWidget *>(dacSpin), static_cast<QWidget *>(saveButton)})
        w->setEnabled(on);
}

void ExtendedSourceController::loadChannelSettings()
{
    const int k = state.currentIndex();
    // With no channel on, the controls keep whatever they show.
    if (k < 0)
        return;
    // A copy: the change handlers below store into the channel as they run.
    const SourceChannelSettings s = state.channel(k);
    pwmSlider->setMaximum(s.maxPwm);
    pwmSlider->setMinimum(s.minPwm);
    pwmSpin->setLimits(s.minPwm, s.maxPwm);
    periodSpin->setLimits(s.minPeriodUs, s.maxPeriodUs);
    // A stored value outside its own limits shows (and goes out) at the
    // nearest limit, as a spin box bounded by them would have it.
    pwmSpin->setValue(qBound(s.minPwm, s.defaultPwm, s.maxPwm));
    periodSpin->setValue(qBound(s.minPeriodUs, s.defaultPeriodUs, s.maxPeriodUs));
    dacSlider->setMaximum(s.maxDac);
    dacSlider->setMinimum(s.minDac);
    dacSpin->setLimits(s.minDac, s.maxDac);
    dacSpin->setValue(qBound(s.minDac, s.defaultDac, s.maxDac));
    // The handlers stored what the boxes show; a field the user has not
    // touched keeps what the module holds, so Save does not rewrite it.
    SourceChannelSettings &stored = state.channel(k);
    stored.defaultPwm = s.defaultPwm;
    stored.defaultPeriodUs = s.defaultPeriodUs;
    stored.defaultDac = s.defaultDac;
}

void ExtendedSourceController::clearChannels()
{
    // No off request for a channel that was on: the module is being rebuilt.
    for (ExtendedSourceControllerChannel *c : qAsConst(channels))
        c->deleteLater();
    channels.clear();
}

void ExtendedSourceController::setSourceCount(int n)
{
    clearChannels();
    // A negative count is treated as zero.
    n = qMax(0, n);
    state.rebuild(n, tr("Source"));
    for (int k = 0; k < n; ++k) {
        // Sources fill a two-column grid: source 3 goes to row 1, column 1.
        auto *channel = new ExtendedSourceControllerChannel(state.channel(k).name, sourcesLayout, k / 2, k % 2);
        channel->attach(&state, k);
        channels.append(channel);
        // Both connections fire on each toggle in the order made, so the toggle is handled before
        // the controls' enabled state is refreshed.
        connect(channel, &ExtendedSourceControllerChannel::channelStateChangeRequest, this,
                [this, k](bool on) { onChannelToggled(k, on); });
        connect(channel, &ExtendedSourceControllerChannel::channelStateChangeRequest, this,
                &ExtendedSourceController::onSourcesEnabledVisibility);
    }
    nbSources = n;
    updateVisibility();
    onSourcesEnabledVisibility();
}

void ExtendedSourceController::setChannelCount(int n)
{
    // Old labels and fields are removed later, and the new ones take rows 0 to n-1.
    for (const auto &readout : qAsConst(readouts)) {
        readout.first->deleteLater();
        readout.second->deleteLater();
    }
    readouts.clear();
    n = qMax(0, n);
    for (int i = 0; i < n; ++i) {
        auto *label = new QLabel(channelText(i), readoutFrame);
        auto *field = new QLineEdit(readoutFrame);
        field->setReadOnly(true);
        readoutLayout->addWidget(label, i, 0);
        readoutLayout->addWidget(field, i, 1);
        readouts.append({label, field});
    }
    nbChannels = n;
    updateVisibility();
}

void ExtendedSourceController::setAdvancedAccess(bool granted)
{
    advancedAccess = granted;
    updateVisibility();
}

void ExtendedSourceController::updateVisibility()
{
    // Each frame is hidden when its count is zero; the panel as a whole needs advanced access and
    // at least one source or channel.
    pwmFrame->setVisible(nbSources != 0);
    readoutFrame->setVisible(nbChannels != 0);
    setVisible(advancedAccess && (nbSources != 0 || nbChannels != 0));
}

int ExtendedSourceController::pwmPercent() const
{
    return pwmSlider->value();
}

int ExtendedSourceController::pwmPeriodUs() const
{
    return periodSpin->value();
}

int ExtendedSourceController::currentSourceIndex() const
{
    return state.currentIndex();
}

QString ExtendedSourceController::currentSourceName() const
{
    return state.currentName();
}

bool ExtendedSourceController::isAdcLive() const
{
    return liveSwitch->isChecked();
}

void ExtendedSourceController::showAdcValues(QVector<double> values)
{
    // Surplus values or read-outs are ignored; each value shows 6 significant digits, so
    // 3.14159265 becomes "3.14159".
    for (int i = 0; i < readouts.size() && i < values.size(); ++i)
        readouts[i].second->setText(QString::number(values[i], 'g', 6));
}

void ExtendedSourceController::onNewSourceArray(QList<EEPROM_SOURCE_STRUCT_V4> sources)
{
    // setSourceCount builds channels with generic names; adopt then takes the module's table, and
    // attaching again makes each switch show the adopted name.
    setSourceCount(sources.size());
    state.adopt(sources);
    for (int i = 0; i < channels.size(); ++i)
        channels[i]->attach(&state, i);
    // No channel is on after the rebuild, so the controls stay as they are.
    loadChannelSettings();
}

void ExtendedSourceController::saveValuesToMemory()
{
    int sourceId = 0;
    QJsonObject request;
    // Nothing is emitted when the state has no request to make; otherwise the change is sent
    // before the save.
    if (!state.saveRequest(&sourceId, &request))
        return;
    emit memoryParameterChangeRequested(sourceId, request);
    emit memoryParameterSaveRequested();
}
