#pragma once

#include "AnswerDispatch.h"
#include "AnswerParsers.h"
#include "BoardTurns.h"
#include "CaptureAssembler.h"
#include "CaptureConditions.h"
#include "CaptureRequest.h"
#include "ConnectionRules.h"
#include "DarkReference.h"
#include "ImageAssembler.h"
#include "OrlaParams.h"
#include "SyncBarrier.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class ByteLink;
class LinkProcedure;
class PortFolderWatch;
class QSocketNotifier;
class ReceiveQueue;

// What the acquisition panel says at the moment the session asks.
struct AcquisitionForm {
    bool liveFeed = false;
    bool cyclic = false;
    int seriesLength = 0; // captures of a cyclic series
    QString seriesText;   // the series length as typed, for the progress message
    int restMs = 0;       // rest of a cyclic series, from the end of the last answer
    QString restText;     // the rest as typed, checked before a series starts
    int sourceId = -1;    // checked source, 0-based; -1 none
    bool pixelMode = false;
    bool multiExposureSource = false; // the source forces multi-exposure for this sensor
    // The handshake's exposure and gain.
    bool keepUserSettings = false;
    QString gainText;
    QString exposureText;
    QString sourceName;
    SmartSourceSetting smartSource;
    // The source a script's request names (0-based; -1 when it names none,
    // or the request is not a script's), and how many the module lists (0
    // without a module). A named source the module lacks refuses the request.
    int scriptSourceId = -1;
    int sourceCount = 0;
};

// The one owner of the board link: the byte link, the receive queue, the
// device timers, the handshake, the adoption of answers into the parameter
// record, the capture cycle with its dark and reference state, and the
// light-path guard. It emits facts; the window renders them and turns clicks
// into calls. One session per process: it attaches its link to ComPort, so
// every command of the program goes through it.
class DeviceSession : public QObject
{
    Q_OBJECT

public:
    // The counters other parts read; the session alone sets them.
    struct LinkState {
        int deviceState = 0; // ConnectionState: 0 not connected, 1 ready, 2 busy
        bool captureAllowed = false;
        bool answersSuspended = false; // a long exchange reads the queue itself
        int capturesRemaining = 0;
        bool captureInFlight = false;
        bool imageMode = false;
        int imageLine = 0;
        qint64 lastAnswerTicks = 0; // system clock, 100-ns ticks
        // A firmware update runs: the board leaves the bus and comes back by
        // design, so the port watch stands still until it is over.
        bool firmwareUpdating = false;
    };

    // Outcome of a capture request. Accepted: it is the next to go out (also
    // while the board is still connecting). Queued: it waits behind the
    // requests asked before it, each of which takes its own captures first.
    enum class Request { Ignored, Stopped, Refused, Accepted, Queued };
    // Switches of the panel the handshake turns off through their own slots.
    enum class FormSwitch { PixelMode, IntensityCorrection };
    // Light requests of scripts (0-based sources).
    enum class LightRequest { State, Pwm, Dac };

    explicit DeviceSession(std::unique_ptr<ByteLink> link, QObject *parent = nullptr);
    ~DeviceSession() override;

    // Reads the acquisition panel; without one the defaults hold.
    void setFormReader(std::function<AcquisitionForm()> reader) { formReader = std::move(reader); }
    // The light gate: true when light may go on; mayAsk lets it ask the user
    // for the key first.
    void setLightGate(std::function<bool(bool mayAsk)> gate) { lightGate = std::move(gate); }

    // Starts the 10 ms tick and the 250 ms supervision, and watches the
    // link's port folders. Each timer rests (stops) while it has nothing to
    // do, and is back as soon as it has (see paceTimers): with a board
    // connected and idle, nothing wakes the program but the board's bytes or
    // the port's loss; with no port to open, nothing but a change in the
    // folders where it appears.
    void start();
    // Stops both for good, until start().
    void stop();
    QTimer &fastTimer() { return fast; }
    QTimer &slowTimer() { return slow; }
    QTimer &captureTimeoutTimer() { return captureTimeout; }
    QTimer &advancedParametersTimeoutTimer() { return gadvTimeout; }

    const LinkState &state() const { return link_; }
    // A firmware update runs (LinkState::firmwareUpdating) or is over.
    void setFirmwareUpdating(bool updating) { link_.firmwareUpdating = updating; }
    // Captures held (false: a source warming up) or allowed again.
    void allowCaptures(bool allowed);
    OrlaParams &parameters() { return params; }
    ReceiveQueue &queue() { return *receiveQueue; }
    // The port is not open, or no longer answers.
    bool portLost() const;
    CaptureAssembler &captureAssembler() { return assembler; }
    DarkReferenceState &darkReference() { return darkRef; }
    QByteArray &rawImage() { return image; }
    QVector<double> &currentSpectrum() { return current; }
    QVector<double> &darkSpectrum() { return dark; }
    // The exposure and gain darkSpectrum was taken at: it serves only those.
    CaptureConditions &darkConditions() { return darkTakenWith; }
    QVector<double> &correctedSpectrum() { return corrected; }
    ConnectionState connection() const { return ConnectionState(link_.deviceState); }
    // The port is open and the handshake has not completed yet.
    bool connecting() const { return connection() != ConnectionState::NotConnected && !handshakeComplete; }

    // ---- Link supervision and reading ---------------------------------------
    // The 250 ms supervision: reopens a lost port, starts the handshake.
    // It runs while the board is connecting, its port refuses to open, or
    // the link or the port's folders cannot be watched; a watched link
    // announces its loss itself (hang-up), a port's folders its coming.
    void supervise();
    // The 10 ms tick: starts a due capture and reads the link.
    void tick();
    // Back to "not connected" (ABORT, lost port); the next supervision connects again.
    void resetConnection();
    // ABORT: drops every capture, image and transfer in progress, and a dark
    // or reference still waiting for its capture; a valid one stays in force.
    void abort();

    // ---- Handshake ------------------------------------------------------------
    // RALL, GINF, exposure and gain, the parameter requests and the mode
    // switches; GADV's answer completes the connection.
    void runHandshake();
    // True when the board acknowledges (any ANSWER) within 1000 ms.
    bool waitForAcknowledgement();
    // One turn of a loop that reads the queue itself (with answersSuspended
    // raised): processes pending events and reads the link into the queue.
    void pump();

    // ---- Capture cycle --------------------------------------------------------
    // The last cyclic series: the captures asked for and those in its mean,
    // fewer when STOP, ABORT or a failed capture ended it early.
    struct Series {
        int length = 0;
        int held = 0;
        bool stopped() const { return held < length; }
    };
    const Series &lastSeries() const { return series; }
    // A cyclic series runs or waits: CAPTURE is its STOP.
    bool seriesInProgress() const { return seriesShown; }
    // A capture request of this owner: a record of its conditions (pixel
    // mode, source, series mode) is made now, queued behind the requests
    // asked before it, and handed back with its own answer (captureReady) or
    // with the reason it ended without one (captureLost). One CPI per
    // capture of a request: a request never takes another's answer. The
    // user's CAPTURE, DARK and REFERENCE follow the cyclic switch (a series
    // of its own, averaged); scripts, modules and calibration runs take
    // single captures. CAPTURE while a series runs or waits is its STOP.
    // Live view asks for itself while nothing else waits. A request is taken
    // at the exposure and gain asked last, or at those given, and in the
    // panel's pixel mode, or in the one given (a series of separate
    // requests keeps its first one's).
    // Scripts' requests (asker: the script) are served in turn, one each,
    // whatever one script asked at once.
    Request requestCapture(CaptureOwner owner = CaptureOwner::UserCapture,
                           std::optional<CaptureConditions> conditions = std::nullopt, const void *asker = nullptr,
                           std::optional<bool> pixelMode = std::nullopt);
    // Requests asked and not yet answered (the one being served first).
    QList<CaptureRequest> pendingRequests() const;
    // Drops these requests whose owner has gone: no CPI goes out for them. A
    // capture already in flight completes; nobody is told of the others.
    void withdrawRequests(const QList<quint64> &requestIds);
    // The conditions of a request still waiting, known only now (asked
    // before the handshake told the board's parameters).
    void setWaitingConditions(quint64 requestId, const CaptureConditions &conditions);

    // ---- The one gate to the board ----------------------------------------------
    // Every exchange with the board outside this class goes through here: it
    // waits for its turn (the capture in flight has its answer, the exchange
    // before has its own), writes its commands, and holds the link until the
    // answer it awaits has come. Sent: it went out now (done() was told
    // true). Waiting: it goes in its turn and done() tells. NotSent: the
    // port did not take it.
    enum class Exchange { Sent, Waiting, NotSent };
    Exchange send(BoardExchange exchange);
    // One command of owner, told through done() whether it went out.
    Exchange send(const QString &owner, const QByteArray &command, std::function<void(bool sent)> done = {});
    // Turns asked and not begun.
    int turnsWaiting() const { return boardTurns.waiting(); }
    // Runs work that makes a procedure (LinkProcedure) of owner in its turn:
    // now, when nothing run in place holds the link or waits for it (its
    // procedure then waits for the capture in flight); else once the turn
    // comes, from the event loop, as a turn of the queue. A procedure asked
    // while another runs never runs inside it.
    void runProcedure(const QString &owner, std::function<void()> work);
    // A sensor image (LINA when block, else IMAG) of lines rows, in a turn
    // of its own. Refused while captures are owed or the link is not in step.
    enum class ImageStart { Started, CapturesOwed, LinkNotInStep, NotSent };
    ImageStart startSensorImage(int lines, bool block);

    // Tries of one capture refused by the link (wrong length, stray bytes,
    // time-out) before its request is given up.
    static constexpr int captureTries = 3;
    // Decodes a completed capture and folds it in (running mean of a series).
    void adoptCapture(const QByteArray &capture);
    // Draws the current spectrum again with its request's record; latches
    // nothing and announces nothing.
    void redraw();
    // Live feed switched: SSM; false (and nothing sent) when the light gate refuses.
    bool setLiveFeed(bool on);
    // Drops the input that came before a request whose answer is sample
    // bytes (capture, sensor image): it can only be taken for the answer. A
    // text answer still arriving stays.
    // answerOverdue: an exchange's answer did not come in its time, and its
    // start still waiting stays.
    void dropInputBeforeRequest(bool answerOverdue = false);
    // False while a failed request's answer may still come (SyncBarrier):
    // sends the TEST that proves the link clean when one is due, and says on
    // the status bar when the board leaves it unanswered. No request that
    // expects answers of its own goes out meanwhile.
    bool synchroniseLink();
    // The same, waiting (the window runs meanwhile) until the link is clean,
    // at most a few unanswered TESTs long; false when it is not.
    bool awaitSynchronised();
    // The battery and temperature poll: TEST, when nothing holds the link nor
    // waits for it. False when it did not go out.
    bool pollBattery();
    // The session's milliseconds (tests give their own).
    void setClock(std::function<qint64()> now) { clock = std::move(now); }

    // The light-path guard: every path that lights a source asks here.
    bool allowsLight(bool mayAsk);
    // Script light requests; switching off never asks nor waits. Switching
    // on, PWM and DAC wait for their turn (the capture in flight has ended).
    void lightRequest(LightRequest request, int source, int value);

    // ---- Parameters -------------------------------------------------------------
    // Adopts a record changed elsewhere (module, script).
    void adoptParameters(const OrlaParams &changed) { params = changed; }

    // ---- Each request's own conditions ---------------------------------------
    // The exposure and gain asked from now on (a Save, a script's or a run's
    // setting): each capture request records those in force when asked, and
    // just before its CPI the board is brought to them when it works with
    // others; once no request waits, it ends at these. save writes them in
    // its turn; when it went out, the board is known to work with them.
    Exchange setConditions(const CaptureConditions &conditions, BoardExchange save);
    // What a request asked now records.
    CaptureConditions askedConditions() const;
    // What the board works with, as far as this session has told it.
    CaptureConditions boardConditions() const;

    // ---- Captures inside a running procedure (devicesession_blocking.cpp) ------
    // Refused: the light gate. Mismatched: an answer of another length than
    // announced (the status message says so).
    enum class BlockingCapture { Captured, TimedOut, Refused, Mismatched };
    // One CPI with sourceId (0 none, k + 1 source k), then waits, processing
    // events, until the capture is in or the blocking time-out has passed.
    // The dispatch rests meanwhile, so the fast timer cannot take the pieces.
    // Inside within, the procedure holding the link that asks for it (a
    // calibration's capture); without, it is a procedure of its own.
    BlockingCapture captureBlocking(QVector<double> &samples, int sourceId, bool pixelMode,
                                    const LinkProcedure *within = nullptr);
    // SINT, the pause the sensor needs to take the new exposure, then a
    // blocking capture.
    BlockingCapture measureAtExposure(int exposureMs, QVector<double> &samples, int sourceId, bool pixelMode);

    // ---- Module memory and keyed device values (devicesession_services.cpp) ---
    enum class MemoryRequest { Sent, Waiting, RefusedDuringCapture, NotSent };
    // Reads switch the receive queue to raw-transfer mode first. A read asked
    // for while a capture is in flight waits for its end (Waiting); no capture
    // starts while a read waits or its transfer runs, so live view and series
    // pause for it. Writes (ModuleMemoryWrite) are refused while captures run.
    MemoryRequest readModuleMemory();
    MemoryRequest readModuleMemoryBlock(quint32 address, quint32 byteCount);
    // Whether the last read, or step of a write, went out or waits to.
    bool lastMemoryRequestSent() const { return memoryRequestSent; }
    // A read given up by the editor: the queue goes back to text mode and a
    // waiting read is dropped. A transfer still running may send its frames
    // late: as after a failed capture, nothing that expects answers goes out
    // until the board has answered a TEST.
    void endModuleMemoryRead();
    // UV8R in a turn that lasts until its answer (through answerReceived);
    // false when it did not go out.
    bool requestAdcReadings();
    // Key 1 sends GBTP (the answer comes through answerReceived); false for
    // other keys or a failed send.
    bool requestDeviceValue(quint32 key);
    // Key 2 "SNBR v", key 3 "SSTR v"; false for other keys or a failed send.
    bool writeDeviceValue(quint32 key, qint32 value);

signals:
    // Supervision.
    void linkLost();           // was ready: "disconnected from board"
    void connectionStarting(); // port present: handshake in 3 s
    void connectionReset();    // back to not connected
    void supervised();         // after each supervision tick
    // The handshake completed: the supervision may rest from here.
    void connectionCompleted();
    // Handshake.
    void rallDumpAdopted(const AnswerParsers::RallDump &dump);
    void identityAdopted(const AnswerParsers::GinfRecord &record);
    void switchOffRequested(DeviceSession::FormSwitch which);
    void advancedParametersAdopted();
    // GSWC, GSOC, GADE changed the record.
    void parametersAdopted(const OrlaParams &params);
    // Answers for other consumers (ADC readings, device value, black level).
    void answerReceived(AnswerDispatch::AnswerRoute route, const QByteArray &line);
    void overloadChanged(bool overloaded);
    void physioRead(const AnswerParsers::PhysioReading &reading);
    void rawTransferFrame(const char *bytes, int length);
    // Capture cycle.
    void captureStarting();           // a CPI is about to go out
    void seriesRunning(bool running); // CAPTURE/STOP text
    void seriesRefused(const QString &reason); // a cycle field is out of range: nothing was sent
    void liveFeedRefused();           // live feed must switch off
    void statusMessage(const QString &text);
    // A capture ready to draw: x and y after the dark subtraction, what it
    // became, and the request it answers (its owner and the conditions it
    // was asked and taken under, whatever has been set since).
    void captureReady(const QVector<double> &x, const QVector<double> &y, DarkReferenceState::Latch latch,
                      const CaptureRequest &request);
    // A request ended without a capture (refused, timed out, given up,
    // aborted, the board lost): its owner ends what it was waiting for.
    void captureLost(const CaptureRequest &request, const QString &why);
    // The dark and reference state changed outside a button's press.
    void darkReferenceChanged(const DarkReferenceEffects &effects);
    void imageProgress(const QString &text);
    void imageEnded();

private:
    void readLink();
    void onReadable();
    void watchLink();
    void reopen();
    void portFoldersChanged();
    void dispatchRecord(const AnswerRecord &record);
    void dispatchAnswer(const QByteArray &line);
    void adoptAdvancedParameters(const QByteArray &line);
    bool identify();
    void adoptIdentity(const AnswerParsers::GinfRecord &record);
    void requestRemainingParameters();
    bool pauseHandshake(int ms);
    // The running handshake's turn still holds the link (not ended by ABORT
    // or the loss of the board).
    bool handshakeHoldsLink() const;
    void retryHandshake();
    void drainHandshakeTail();
    void handshakeCompleted();

    void onGadvTimeout();
    bool boardWorkInProgress() const;
    // Module memory reads (devicesession_services.cpp).
    MemoryRequest requestMemoryRead(const QByteArray &command);
    void endMemoryTransferAtItsEndFrame();

    void pollLink();
    bool dispatchRests();
    bool watched() const;
    bool tickMayRest() const;
    bool supervisionMayRest() const;
    void paceTimers();
    void resumeAnswers(bool wasSuspended);
    qint64 nowMs() const { return clock ? clock() : monotonic.elapsed(); }
    // An answer of the board was taken (arrivalTicks its system time).
    void answerTaken(qint64 arrivalTicks);
    std::function<qint64()> waitsClock() const;
    void raiseBarrier();

    friend class LinkProcedure;
    friend class ModuleMemoryWrite;
    friend class DeviceSessionTestAccess; // tests only
    // A module memory write (devicesession_services.cpp), through its own
    // ModuleMemoryWrite: ticket names its turn, so a packet of one write
    // never goes into another.
    MemoryRequest startModuleMemoryWrite(quint64 &ticket);
    MemoryRequest writeModuleMemoryPacket(quint64 ticket, const char *bytes, int count);
    void endModuleMemoryWrite(quint64 ticket);
    // Writes one command now; only turns call it.
    bool write(const QByteArray &command);
    // Commands that end what the turn before began, in a turn ahead of
    // every turn waiting; told nobody whether they went out.
    void sendFirst(const QString &owner, const QList<QByteArray> &commands);
    // The TEST synchroniseLink asks, in the turn that waits for it.
    bool sendLinkTest();
    // Begins every turn that may begin now, in order.
    void runTurns();
    // Waits in place (events run) until the ticket's turn holds the link;
    // false when it never will (refused, ended, the board lost, the program
    // ending) or after LinkProcedure::turnWaitMs.
    bool awaitTurnOf(quint64 ticket, const QString &owner);
    // Lets events run for ms; what they ask is never inside a lent turn.
    void waitWithEvents(int ms);
    // Asks a turn handed work; runs it now when it begins at once, else
    // from the event loop once it begins.
    void askHandedOver(BoardTurns::Holder kind, std::function<void()> work, bool first = false);
    void runHandedOver(quint64 ticket, const std::function<void()> &work);
    // The handshake's own work, in its turn.
    void handshakeInTurn();
    void endCaptureTurn();
    // The request's exposure, gain, Smart Source PWM and pixel mode are the board's.
    bool conditionsInForce(const CaptureRequest &request) const;
    int nextInTurn() const;
    // When each script's request was last taken, counted in scripts' turns.
    QHash<const void *, quint64> scriptTurns;
    quint64 scriptTurnsServed = 0;
    // Brings the board to them (only what differs), in a turn before the CPI.
    void askConditions(const CaptureRequest &request);
    void writeConditions(const CaptureRequest &request);
    bool pixelModeInForce(bool pixelMode) const;
    // The request's exposure, gain and pixel mode are still those asked
    // from now on (no Save, setting or mode switch came since).
    bool askedStillInForce(const CaptureRequest &request) const;
    // The capture's turn follows captureInFlight, which others may end.
    void syncCaptureTurn();

    void scheduleCapture();
    bool takeNextRequest(const AcquisitionForm &panel);
    void publishOwed();
    void showSeriesRunning();
    bool stopSeries();
    void loseRequest(const CaptureRequest &request, const QString &why);
    void onCaptureTimeout();
    void giveUpCapture(const QString &why);
    qint64 expectedSamples(qint64 bytes) const;
    void startCapture();
    void onSamplePiece(const AnswerRecord &piece);
    // Hands the capture out, then takes a request made meanwhile.
    void finishCapture(AnswerType completingPiece);
    void handOutCapture(AnswerType completingPiece);
    void endCyclicSeries(const CaptureRequest &request);
    void drawCapture(bool final);
    void addImagePiece(const AnswerRecord &piece);
    void endSensorImage();
    AcquisitionForm form() const { return formReader ? formReader() : AcquisitionForm{}; }

    std::unique_ptr<ByteLink> link;
    std::unique_ptr<ReceiveQueue> receiveQueue;
    QSocketNotifier *notifier = nullptr; // child
    PortFolderWatch *portWatch = nullptr; // child, made at the first start()
    bool portAwaited = false;             // the last open found no port: the supervision rests
    QTimer fast;
    QTimer slow;
    QTimer captureTimeout;
    QTimer gadvTimeout; // from GADV to its answer
    bool timersRunning = false; // between start() and stop()
    std::function<AcquisitionForm()> formReader;
    std::function<bool(bool)> lightGate;

    LinkState link_;
    OrlaParams params;
    CaptureAssembler assembler; // armed at each CPI, so stale bytes never reach a capture
    CaptureRetryCounter retries;
    QElapsedTimer monotonic;
    std::function<qint64()> clock;
    SyncBarrier barrier;
    qint64 waitingSinceMs = 0; // when the first byte still waiting for its separator came
    qint64 lastLineMs = 0;  // when the dispatch last took a record
    // The session's clock at the last answer taken: a series rests from it.
    qint64 lastAnswerMs = 0;
    int linesSinceGadv = 0; // records the dispatch took since GADV went out
    ImageAssembler imageAssembler;
    bool imageAssemblyRunning = false;
    int seriesAveraged = 0;
    Series series;
    DarkReferenceState darkRef;
    QByteArray image; // sensor image, imageWidth x sensorLines bytes
    QVector<double> current;
    QVector<double> dark;
    CaptureConditions darkTakenWith; // the exposure and gain dark was taken at
    QVector<double> corrected;
    bool handshakeRunning = false;
    bool handshakeComplete = false; // since the last reset or port loss
    bool handshakeDue = false;      // the board connects: nothing goes before its handshake
    bool boardIdentified = false;   // its identity (GINF) read since the last reset
    int failedHandshakes = 0; // in a row, since the last completed connection
    QString portProblem;      // why the port did not open, as last told
    quint64 lastRequestId = 0;
    // The request being served: its CPI is out, or it is a series between
    // two captures, or it is due. After its end, the last one served.
    CaptureRequest inFlight;
    bool serving = false;
    int servedRemaining = 0; // its captures still to take
    int servedTries = 0;     // refused answers of its current capture
    QList<CaptureRequest> waitingRequests; // asked, in order, not yet served
    bool seriesShown = false; // CAPTURE shows STOP
    BoardTurns boardTurns;
    std::optional<CaptureConditions> asked;   // unset: the record's
    std::optional<CaptureConditions> onBoard; // unset: the record's
    bool conditionsSetInHandshake = false;
    QMap<int, int> askedPwm; // Smart Source channel -> PWM percent last asked
    QMap<int, int> boardPwm; // ... and last sent
    // The mode the board was last switched to (LBM); unset until a switch
    // went out since the link opened.
    std::optional<bool> boardPixelMode;
    bool runningTurns = false;
    bool handingOutCapture = false; // finishCapture runs: requests wait for its end
    bool requestQueued = false;     // one was asked meanwhile
    bool memoryRequestSent = false;
    quint64 lentTurn = 0;       // a handed-over procedure's turn, for the first LinkProcedure of its work
    quint64 handshakeTurn = 0;  // the handshake asked or running
    quint64 handshakeHolding = 0; // the turn of the handshake running
    quint64 memoryTurn = 0;     // a module memory transfer asked or running
    bool memoryWriting = false; // ... and it is a write
    bool memoryReading = false; // a read's command went out: its end frame ends its turn
    quint64 imageTurn = 0;      // a sensor image asked or running
};

Q_DECLARE_METATYPE(DeviceSession::FormSwitch)
Q_DECLARE_METATYPE(DarkReferenceState::Latch)
Q_DECLARE_METATYPE(CaptureConditions)
Q_DECLARE_METATYPE(CaptureRequest)
