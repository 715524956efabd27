#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <deque>
#include <memory>

// Class of one piece of the board's byte stream.
enum class AnswerType : int {
    INFO = 0,     // firmware status lines, "OVERLOAD...", "BAT..."
    COMMAND = 1,  // never produced by the classification
    REQUEST = 2,  // never produced by the classification
    ANSWER = 3,   // keyed answers and short replies
    UNKNOWN = 4,  // any other piece of at most 200 bytes (sample bytes, hex records)
    RAW_DATA = 5, // any piece longer than 200 bytes
    PHYSIO = 6,   // "NNN-MMM": battery and temperature
    RAW_XFER = 7, // one frame of a light-source module transfer
};

// "INFO", "COMMAND", ... as the answer dispatch logs them; "?" for other values.
const char *answerTypeLabel(AnswerType type);

// What the classification makes of a piece.
struct PieceClass {
    AnswerType type = AnswerType::UNKNOWN;
    quint32 valueStart = 0;
    quint32 valueLength = 0;
};

// Classifies a text-mode piece of n bytes (separator excluded) by its leading
// bytes and its length; the first matching rule wins.
PieceClass classifyPiece(const char *bytes, int n);
// Whether n bytes still waiting for their separator can be the start of a
// text answer: they begin with, or are the beginning of, a text the
// classification knows (a keyed answer, a short reply, a status line, a
// battery answer).
bool mayStartTextAnswer(const char *bytes, int n);
// A battery and temperature answer: three digits, a dash, three digits.
bool isBatteryAnswer(const char *bytes, int n);

// One classified piece, holding as many bytes as the piece has. Consumers
// take it whole from the queue.
struct AnswerRecord {
    // Longest piece a record holds: as much as the queue's waiting buffer,
    // so no piece that can be cut is dropped for its length (an 8192-point
    // 16-bit capture with no separator pair inside is one 16384-byte
    // piece). A record allocates only the piece's length.
    static constexpr int capacity = 65536;

    // Copies the piece and classifies it (text mode).
    AnswerRecord(const char *bytes, int n);
    // Copies the piece and keeps the given type (transfer frames).
    AnswerRecord(const char *bytes, int n, AnswerType type);
    AnswerRecord(const AnswerRecord &) = delete;
    AnswerRecord &operator=(const AnswerRecord &) = delete;

    // The piece's bytes.
    QByteArray bytes() const;
    // The value text of the class, clipped to the piece.
    QByteArray value() const;

    // The piece's bytes, followed by one 0 byte so it reads as a C string.
    char *data = nullptr; // points into storage
    AnswerType type = AnswerType::UNKNOWN;
    quint32 length = 0;
    quint32 valueStart = 0;
    quint32 valueLength = 0;
    qint64 arrivalTicks = 0; // system clock, 100-ns ticks

private:
    void copyAndStamp(const char *bytes, int n);

    std::unique_ptr<char[]> storage;
};

// Turns the board's byte stream into a list of AnswerRecords: cuts text at the
// separator and classifies each piece or, in raw-transfer mode, assembles
// transfer frames. Everything but poll() is pure, so chunks of any size can be
// fed through receive(). GUI thread only; one instance per process.
class ReceiveQueue
{
public:
    static constexpr int readCapacity = 8192;
    static constexpr int waitingCapacity = 65536;
    static_assert(AnswerRecord::capacity >= waitingCapacity, "a piece the waiting buffer holds fits a record");
    static constexpr int maxSeparatorLength = 8;
    // Longest transfer frame kept, its 7-byte header included; the board
    // sends module memory in far shorter frames.
    static constexpr int frameHeaderLength = 7;
    static constexpr int maxFrameLength = 16384;
    static constexpr int maxFrameData = maxFrameLength - frameHeaderLength;
    static_assert(maxFrameLength <= AnswerRecord::capacity);

    // Process-wide: 0 text mode, 1 raw-transfer mode. Module reads set it before
    // their command; the end frame and ABORT clear it.
    static inline int rawTransferMode = 0;

    ReceiveQueue();
    ReceiveQueue(const ReceiveQueue &) = delete;
    ReceiveQueue &operator=(const ReceiveQueue &) = delete;

    // Bytes one poll takes at most, so a flood cannot hold the GUI thread.
    static constexpr int maxPollBytes = 4 * waitingCapacity;

    // Reads the port until it is empty or maxPollBytes came in (never
    // blocks), cutting each read into records. Returns the bytes read.
    int poll();
    // Appends a chunk to the waiting bytes, then cuts them (split).
    void receive(const char *bytes, int n);
    void receive(const QByteArray &bytes) { receive(bytes.constData(), int(bytes.size())); }
    // Cuts the waiting bytes into records, or parses frames in raw-transfer mode.
    void split();

    // Index of the first separator lying wholly within count bytes, -1 when none.
    int findSeparator(const char *bytes, int count) const;
    // Keeps at most 8 bytes; an empty separator is refused (it would match
    // everywhere and never consume anything).
    void setSeparator(const char *bytes, int count);
    QByteArray currentSeparator() const;

    int recordCount() const { return int(records.size()); }
    bool isEmpty() const { return records.empty(); }
    // The oldest record, still owned by the queue; null when there is none.
    AnswerRecord *firstRecord() const { return records.empty() ? nullptr : records.front().get(); }
    void removeFirstRecord();
    std::unique_ptr<AnswerRecord> takeFirstRecord();

    int waitingSize() const { return waitingLength; }
    // Bytes received since construction: a wait that measures silence looks
    // at this, since a record only appears once its separator has come.
    qint64 receivedBytes() const { return received; }
    // Drops what came before a capture request and can only be mistaken for
    // its samples: every sample piece (UNKNOWN, RAW_DATA) not yet taken, and
    // the text-mode bytes still waiting for a separator, unless they are the
    // start of a text answer still coming (lineInProgress: they arrived
    // moments ago, and they begin as an answer of the board does). Other
    // records keep their order. Returns the bytes dropped.
    //
    // Kept bytes never become samples: the piece they begin is taken whole
    // only when it reads as a text answer; otherwise the kept bytes are cut
    // off it, so the request's answer begins with its own first byte.
    qint64 dropPendingSamples(bool lineInProgress = false);
    // Whether bytes already here continue a sample block whose piece was
    // just taken: the next record is a sample piece (an empty one is a line
    // end right behind the separator that cut it), or, with no record left,
    // bytes wait for their separator that cannot begin a text answer.
    bool sampleBytesFollow() const;
    // Where the bytes still waiting for a separator begin, counted as
    // receivedBytes() counts: the caller can tell when they came.
    qint64 waitingStart() const { return received - waitingLength; }
    // Battery answers ("NNN-MMM", digits) cut so far, whoever takes them.
    quint64 batteryAnswers() const { return batteryAnswerCount; }

    // Whatever arrives, the records nobody has taken yet stay within these
    // bounds: pieces beyond them are dropped, as bytes beyond a full waiting
    // buffer are. Each record counts its bytes plus recordOverhead.
    static constexpr int maxRecords = 65536;
    static constexpr qint64 maxHeldBytes = 16 * 1024 * 1024;
    static constexpr int recordOverhead = int(sizeof(AnswerRecord)) + 16;
    qint64 heldBytes() const { return held; }
    // Pieces dropped so far because the records were at their bounds.
    qint64 droppedRecords() const { return dropped; }

private:
    enum FrameState { ExpectType = 0, ExpectLength = 1, ExpectAddress = 2, ExpectData = 3, FrameComplete = 4 };

    void appendWaiting(const char *bytes, int n);
    void discardFullWaitingBuffer(int chunkSize, int taken);
    void cutPieces();
    void appendPiece(const char *bytes, int n);
    void appendPieceAfterKeptBytes(int n);
    void parseFrames();
    void resetFrame();
    void consumeFrameByte(quint8 b);
    void completeFrame();
    void endTransfer();
    void append(std::unique_ptr<AnswerRecord> record);

    std::deque<std::unique_ptr<AnswerRecord>> records;
    qint64 held = 0;
    qint64 dropped = 0;
    qint64 received = 0;
    quint64 batteryAnswerCount = 0;
    char separator[maxSeparatorLength] = {'\r', '\n'};
    int separatorLength = 2;
    char readBuffer[readCapacity] = {};
    int readCount = 0;
    char waitingBuffer[waitingCapacity] = {};
    int waitingLength = 0;
    // Leading waiting bytes that came before the last capture request.
    int keptBeforeRequest = 0;

    // Frame assembly; persists between chunks so a frame may span reads.
    int frameState = ExpectType;
    int frameIndex = 0;
    int frameType = 0;
    quint16 frameLength = 0;
    quint32 frameAddress = 0; // first wire byte most significant
    char frameData[maxFrameData] = {};
    int frameCount = 0;
    bool transferEnded = false;
};
