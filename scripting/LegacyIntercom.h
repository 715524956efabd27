#pragma once

#include "BaseSpectrum.h"
#include "Colorimetry.h"
#include "DeviceValueType.h"
#include "IntercomPacket.h"
#include "PyLink.h"
#include "ScriptSettings.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>

// Process-wide router between scripts and the application: turns script
// packets into requests for the main window and application events into
// packets for the scripts. It never drives the board itself: every capture
// and light request leaves through a signal, so the main window's checks
// (the laser interlock among them) apply to scripts as to the user.
class LegacyIntercom : public QObject
{
    Q_OBJECT

public:
    // Created, with its local TCP link, on the first call; lives until the process ends.
    static LegacyIntercom *instance();
    ~LegacyIntercom() override;

    // Sends one spectrum to the math engine's pipeline of that name (opcode 17).
    void sendPipeMathSpectrum(QString pipeName, QVector<double> x, QVector<double> y);
    // Answers the colorimetry peer (opcode 21) with the colour of its spectrum.
    void sendColoResult(QString sampleName, ColorimetryRecord record);
    // Why scripts cannot reach the application; empty while they can.
    QString unavailableReason() const;
    // The script whose request is being handled now, to compare with
    // requesterLeft; null while none is.
    const QObject *requester() const;
    // The conditions of a capture that script asks now: what it set itself,
    // the panel's for the rest.
    CaptureConditions conditionsOf(const QObject *script, const CaptureConditions &panel, int sensorType) const;

public Q_SLOTS:
    // The user's capture, to every script that awaits no capture of its
    // own: such a script would take it for its answer.
    void onNewCapture(QVector<double> X, QVector<double> Y);
    // The window made the capture request (its id) that the script whose
    // packet is being handled asked for; call it inside requestCapture. The
    // script gets a receipt (opcode 3 from the application): the next
    // capture after it is the answer, whatever came before.
    void captureAsked(quint64 requestId);
    // The answer to that request, to the script that asked alone.
    void onScriptCapture(quint64 requestId, QVector<double> X, QVector<double> Y);
    // That request ended without a capture, or the script's request being
    // handled was refused. The packets have no word for a failure, and
    // another capture must never stand for the answer: the link to that
    // script is closed, which any script reads as the end of its request.
    void onScriptCaptureLost(quint64 requestId, const QString &why);
    void onNewADCData(QVector<double> data);
    // The pointers are valid only during the call.
    void onNewDeviceValues(int nbValues, uint32_t *keys, DEVICE_VALUE_TYPE_T *types, uint32_t *lengths, void *values);

Q_SIGNALS:
    // The script link's port, taken at start, was free at last.
    void linkListening();
    // A script left: a question asked for its request is moot.
    void requesterLeft(const QObject *script);
    // Its capture requests not answered yet, to be withdrawn.
    void captureRequestsWithdrawn(const QList<quint64> &requestIds);
    // A script's capture request ended without a capture; its link was closed.
    void scriptCaptureLost(const QString &why);
    void requestCapture();
    void requestDarkCapture();
    void requestRefCapture();
    void requestSetSourceId(int sourceIndex); // 0-based; -1 for no source
    void requestAdcCapture();
    void requestSourceStateChange(int sourceId, int isEnabled); // 1-based source
    void requestSourcePwmChange(int sourceId, int pwmValue);    // 1-based source
    void requestSourceDacChange(int sourceId, int dacValue);    // 1-based source
    // The arrays are copies of the packet's, aligned and in host order, valid
    // during the emission only. Every value of a write lies whole in values,
    // end to end, as wide as its type.
    void requestReadDeviceValues(int nbKeys, uint32_t *keys);
    void requestWriteDeviceValues(int nbKeys, uint32_t *keys, DEVICE_VALUE_TYPE_T *types, uint32_t *lengths,
                                  void *values);
    // A script set its exposure (ms, held to the board's range) or its gain
    // (as sent: its meaning depends on the sensor, see ScriptSettings::gain).
    // Its own captures are taken at them whatever other scripts set since.
    void scriptExposureSet(float exposureMs);
    void scriptGainSet(float sentGain);
    void newPipeMathSpectrumOut(QString pipeName, BaseSpectrum spectrum);
    void newPipeColoSpectrumOut(QString sampleName, BaseSpectrum spectrum, uint8_t illuminantEnumVal,
                                uint8_t degreeVal);

private Q_SLOTS:
    void onNewPacket(const VeltranovaIntercomData::Packet &pkt);
    void onScriptLeft(const QObject *script);

private:
    LegacyIntercom();

    void dispatch(const VeltranovaIntercomData::Packet &pkt);
    void decodePipeMathAnswer(const unsigned char *payload, int length);
    void decodeColoAnswer(const unsigned char *payload, int length);
    // To every script, or to those for which receives is true.
    void send(int opcode, int destination, const QByteArray &payload,
              const std::function<bool(const QObject *)> &receives = nullptr,
              PyLink::Delivery delivery = PyLink::Delivery::Queued);
    void routeToPyLink(const VeltranovaIntercomData::Packet &pkt,
                       const std::function<bool(const QObject *)> &receives = nullptr,
                       PyLink::Delivery delivery = PyLink::Delivery::Queued);
    // A capture packet to the scripts for which receives is true.
    void sendCapture(const QVector<double> &x, const QVector<double> &y,
                     const std::function<bool(const QObject *)> &receives,
                     PyLink::Delivery delivery = PyLink::Delivery::Queued);

    std::unique_ptr<PyLink> link;
    // The script of each capture request not answered yet, by request id.
    // Compared, never dereferenced; dropped when its script leaves.
    QMap<quint64, const QObject *> captureRequesters;
    ScriptSettings settings;
};
