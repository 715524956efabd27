#pragma once

#include "Theme.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

namespace AnswerParsers
{
struct GinfRecord;
}

// State of the link to the board, held by the main window as deviceState.
enum class ConnectionState : int {
    NotConnected = 0, // port down or reset: the next slow tick with the port present connects
    Ready = 1,        // connected and idle
    Busy = 2,         // connecting, handshake, capture in flight, saving parameters
};

// The pure rules of the handshake and of the connection supervision. The
// waiting loops, timers and widgets stay with the caller.
namespace ConnectionRules
{

constexpr int handshakeDelayMs = 3000; // port up -> handshake
constexpr int handshakeRetryMs = 500;  // failed handshake -> next attempt
constexpr int rallTimeoutMs = 3000;    // silence that ends the RALL dump
constexpr int ginfTimeoutMs = 2000;    // silence that ends the wait for GINF
// A wait for RALL or GINF (or the drain of a dump's tail) also ends when no
// complete line came for this long, for a board whose bytes trickle without
// ever ending a line. A slow board whose lines keep coming is waited for
// however long its dump takes.
constexpr int handshakeWaitMaxMs = 10000;
constexpr int parameterWaitMs = 500; // after GBLV .. GADE, before GADV
constexpr int acknowledgeTimeoutMs = 1000;
constexpr int gadvTimeoutMs = 3000; // GADV sent -> its answer, else the handshake runs again
// A run after a failed one first drops what is still coming in (the tail of
// a slow dump) until the link has been quiet this long, at most rallTimeoutMs.
constexpr int handshakeDrainQuietMs = 500;
// Failed runs in a row after which the status bar says the board does not answer.
constexpr int handshakeFailuresReported = 3;

constexpr int recommendedFirmware = 118;
constexpr int firmwareWithGadv = 24;        // below: captures allowed by the handshake itself
constexpr int firmwareWithCrlfAnswers = 60; // below: handshake answers end in a single LF

// ---- Handshake ------------------------------------------------------------

enum class RallOutcome {
    Parse,                   // a complete dump of 19 or 20 lines
    AcceptWithoutParameters, // a board that does not know RALL ("BAT" or recu lines)
    Retry,
};
// endedWithAnswer: the collection ended with an ANSWER record (not by time-out).
RallOutcome judgeRallCollection(bool endedWithAnswer, const QList<QByteArray> &lines);

// Exposure and gain the handshake sends: the edits' values when the user's
// settings are kept, else the identity record's; the gain held to the range
// of the record's sensor (sensorType when the record names none).
struct ExposureGain {
    quint32 exposureMs = 0;
    float gain = 0.0f;
};
ExposureGain handshakeExposureGain(const AnswerParsers::GinfRecord &record, bool keepUserSettings,
                                   const QString &gainText, const QString &exposureText, int sensorType);
// SINT, then the gain command of the firmware.
QVector<QByteArray> handshakeExposureGainCommands(const ExposureGain &values, int firmwareVersion);

// Boards below firmware 24 never answer GADV: the handshake allows captures.
bool handshakeAllowsCaptures(int firmwareVersion);
bool needsFirmwareWarning(int firmwareVersion);
QString firmwareWarningText();
QString firmwareWarningTitle();
QString handshakeUnansweredText();

// GBLV, GSWC, GSOC and GADE, sent together before the pause.
QVector<QByteArray> parameterRequests();
// Separator the queue must cut at for the GADV answer (the GADV dispatch sets
// CR LF again).
QByteArray separatorBeforeGadv(int firmwareVersion);

// ---- Supervision ----------------------------------------------------------

enum class SupervisionAction {
    None,                // port present, link ready or busy
    StartConnection,     // port present, not connected: busy, handshake in 3 s
    Reopen,              // port lost: try to reopen (captures stop)
    ReportLossAndReopen, // port lost while ready: "disconnected from board", reset, reopen
};
SupervisionAction superviseTick(bool portLost, ConnectionState state);

// The link label; during a firmware update it says so whatever the state
// (the board is away in its update mode). connecting: the port is open but
// the handshake has not completed, so nothing can be asked of the board yet.
QString statusText(ConnectionState state, bool connecting, bool firmwareUpdating);
// Style sheet of the link label; pointSize is the window font's, scaled for
// the screen. Each theme has its own shades, readable on its panels.
QString statusStyleSheet(ConnectionState state, bool connecting, bool firmwareUpdating, int pointSize, THEME_T theme);
QString acquisitionModeText(bool cyclic, bool liveFeed);
// TEST only when idle, with no capture pending and no firmware update running.
bool shouldPollPhysio(ConnectionState state, int capturesRemaining, bool firmwareUpdating);

} // namespace ConnectionRules
