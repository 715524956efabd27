#include "ReceiveQueue.h"
#include "DeviceLogging.h"

#include "ComPort.h"

#include <QDebug>

#include <chrono>
#include <cstring>
#include <iterator>
#include <utility>

namespace
{

// A piece above this length is sample data, whatever it begins with.
constexpr int maxTextPieceLength = 200;

template <int N>
constexpr int textLength(const char (&)[N])
{
    return N - 1;
}

bool beginsWith(const char *bytes, int n, const char *text, int textLen)
{
    return n >= textLen && std::memcmp(bytes, text, size_t(textLen)) == 0;
}

template <int N>
bool beginsWith(const char *bytes, int n, const char (&text)[N])
{
    return beginsWith(bytes, n, text, N - 1);
}

// The board's French status lines, compared over the whole text (trailing
// blanks included); é is the single byte 0xE9.
struct FirmwareLine {
    const char *text;
    int length;
};
#define VN_FIRMWARE_LINE(s) FirmwareLine{s, textLength(s)}
const FirmwareLine firmwareStatusLines[] = {
    VN_FIRMWARE_LINE("Rechargement de la configuration stock\xE9 en flash : "),
    VN_FIRMWARE_LINE("Sauvegarde de la configuration usine en flash :"),
    VN_FIRMWARE_LINE("Spectre corrige tableau pixels (2048 valeurs):"),
    VN_FIRMWARE_LINE("Effacer de la configuration usine en flash :"),
    VN_FIRMWARE_LINE("Spectre brut tableau pixels (2048 valeurs):"),
    VN_FIRMWARE_LINE("Background tableau pixels (2048 valeurs):"),
    VN_FIRMWARE_LINE("Sauvegarde de la configuration en flash :"),
    VN_FIRMWARE_LINE("Rechargement de la configuration usine :"),
};
#undef VN_FIRMWARE_LINE
static_assert(textLength("Rechargement de la configuration stock\xE9 en flash : ") == 51);

// Keyed answers with where their value begins (and its length, when fixed).
struct KeyedAnswer {
    const char *key;
    int keyLength;
    PieceClass result;
};
#define VN_KEYED(key, type, start, length) KeyedAnswer{key, textLength(key), PieceClass{type, start, length}}
const KeyedAnswer keyedAnswersBeforeLambda[] = {
    VN_KEYED("Write parameter", AnswerType::ANSWER, 17, 6),
    VN_KEYED("Flash cycle :", AnswerType::ANSWER, 14, 0),
    VN_KEYED("Serial_Number", AnswerType::ANSWER, 15, 0),
    VN_KEYED("Part_Number", AnswerType::ANSWER, 13, 0),
    VN_KEYED("Parameter", AnswerType::ANSWER, 11, 0),
    VN_KEYED("Reception", AnswerType::ANSWER, 11, 9),
    VN_KEYED("OVERLOAD", AnswerType::INFO, 0, 10),
};
const KeyedAnswer keyedAnswersAfterLambda[] = {
    VN_KEYED("GADV", AnswerType::ANSWER, 5, 0),
    VN_KEYED("BAT", AnswerType::INFO, 4, 0),
};
#undef VN_KEYED

const char *const shortReplies[] = {"KO", "##", "$$", "??", "OK", "UV8R", "GBTP", "GBLV", "GSWC", "GSOC", "GADE"};

bool isFirmwareStatusLine(const char *bytes, int n)
{
    for (const FirmwareLine &line : firmwareStatusLines) {
        if (beginsWith(bytes, n, line.text, line.length))
            return true;
    }
    return false;
}

bool isVersionLine(const char *bytes, int n)
{
    return beginsWith(bytes, n, "Version_")
        && (beginsWith(bytes + 8, n - 8, "Firmware") || beginsWith(bytes + 8, n - 8, "Hardware"));
}

bool isLambdaLine(const char *bytes, int n)
{
    return beginsWith(bytes, n, "Lambda") && n > 6 && bytes[6] >= '1' && bytes[6] <= '4';
}

const KeyedAnswer *findKeyed(const char *bytes, int n, const KeyedAnswer *begin, const KeyedAnswer *end)
{
    for (const KeyedAnswer *k = begin; k != end; ++k) {
        if (beginsWith(bytes, n, k->key, k->keyLength))
            return k;
    }
    return nullptr;
}

bool isShortReply(const char *bytes, int n)
{
    for (const char *reply : shortReplies) {
        if (beginsWith(bytes, n, reply, int(std::strlen(reply))))
            return true;
    }
    return false;
}

// Whether bytes are the first n bytes of text (n below its length).
bool isBeginningOf(const char *bytes, int n, const char *text, int textLen)
{
    return n < textLen && std::memcmp(bytes, text, size_t(n)) == 0;
}

bool beginsKnownText(const char *bytes, int n)
{
    for (const FirmwareLine &line : firmwareStatusLines) {
        if (isBeginningOf(bytes, n, line.text, line.length))
            return true;
    }
    for (const KeyedAnswer &k : keyedAnswersBeforeLambda) {
        if (isBeginningOf(bytes, n, k.key, k.keyLength))
            return true;
    }
    for (const KeyedAnswer &k : keyedAnswersAfterLambda) {
        if (isBeginningOf(bytes, n, k.key, k.keyLength))
            return true;
    }
    for (const char *reply : shortReplies) {
        if (isBeginningOf(bytes, n, reply, int(std::strlen(reply))))
            return true;
    }
    for (const char *text : {"Version_Firmware", "Version_Hardware", "Lambda1"}) {
        if (isBeginningOf(bytes, n, text, int(std::strlen(text))))
            return true;
    }
    return false;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The first n bytes of "NNN-MMM".
bool beginsBatteryAnswer(const char *bytes, int n)
{
    if (n > 7)
        return false;
    for (int i = 0; i < n; ++i) {
        if (i == 3 ? bytes[i] != '-' : !isDigit(bytes[i]))
            return false;
    }
    return true;
}

// Printable ASCII: what the board's text answers are made of.
bool isPlainText(const char *bytes, int n)
{
    for (int i = 0; i < n; ++i) {
        if (bytes[i] < ' ' || bytes[i] > '~')
            return false;
    }
    return true;
}

qint64 systemTicks()
{
    using Ticks = std::chrono::duration<qint64, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

} // namespace

const char *answerTypeLabel(AnswerType type)
{
    static const char *const labels[] = {"INFO", "COMMAND", "REQUEST", "ANSWER", "UNKNOWN", "RAW_DATA", "PHYSIO", "RAW_XFER"};
    const int code = int(type);
    return code >= 0 && code < int(std::size(labels)) ? labels[code] : "?";
}

PieceClass classifyPiece(const char *bytes, int n)
{
    const quint32 whole = quint32(qMax(n, 0));
    if (n > maxTextPieceLength)
        return {AnswerType::RAW_DATA, 0, whole};
    if (n == 7 && bytes[3] == '-')
        return {AnswerType::PHYSIO, 0, 0};
    if (isFirmwareStatusLine(bytes, n))
        return {AnswerType::INFO, 0, 0};
    if (isVersionLine(bytes, n))
        return {AnswerType::ANSWER, 18, 0};
    if (const KeyedAnswer *k = findKeyed(bytes, n, std::begin(keyedAnswersBeforeLambda), std::end(keyedAnswersBeforeLambda)))
        return k->result;
    if (isLambdaLine(bytes, n))
        return {AnswerType::ANSWER, 9, 0};
    if (const KeyedAnswer *k = findKeyed(bytes, n, std::begin(keyedAnswersAfterLambda), std::end(keyedAnswersAfterLambda)))
        return k->result;
    if (isShortReply(bytes, n))
        return {AnswerType::ANSWER, 0, 0};
    return {AnswerType::UNKNOWN, 0, whole};
}

bool mayStartTextAnswer(const char *bytes, int n)
{
    if (n <= 0 || n > maxTextPieceLength)
        return false;
    if (classifyPiece(bytes, n).type != AnswerType::UNKNOWN)
        return true;
    return beginsKnownText(bytes, n) || beginsBatteryAnswer(bytes, n);
}

bool isBatteryAnswer(const char *bytes, int n)
{
    return n == 7 && beginsBatteryAnswer(bytes, n);
}

AnswerRecord::AnswerRecord(const char *bytes, int n)
{
    copyAndStamp(bytes, n);
    const PieceClass c = classifyPiece(data, int(length));
    type = c.type;
    valueStart = c.valueStart;
    valueLength = c.valueLength;
}

AnswerRecord::AnswerRecord(const char *bytes, int n, AnswerType requestedType)
    : type(requestedType)
{
    copyAndStamp(bytes, n);
}

void AnswerRecord::copyAndStamp(const char *bytes, int n)
{
    length = quint32(qBound(0, n, capacity));
    storage = std::make_unique<char[]>(length + 1);
    data = storage.get();
    if (length > 0)
        std::memcpy(data, bytes, length);
    data[length] = 0;
    arrivalTicks = systemTicks();
}

QByteArray AnswerRecord::bytes() const
{
    return QByteArray(data, int(length));
}

QByteArray AnswerRecord::value() const
{
    if (valueStart >= length)
        return QByteArray();
    return QByteArray(data + valueStart, int(qMin(valueLength, length - valueStart)));
}

ReceiveQueue::ReceiveQueue() = default;

int ReceiveQueue::poll()
{
    // An empty non-blocking tty read returns 0, not EAGAIN: 0 ends the loop.
    int total = 0;
    do {
        readCount = ComPort::read(readBuffer, readCapacity - 1);
        receive(readBuffer, readCount);
        total += readCount;
    } while (readCount > 0 && total < maxPollBytes);
    return total;
}

void ReceiveQueue::receive(const char *bytes, int n)
{
    if (bytes && n > 0) {
        received += n;
        appendWaiting(bytes, n);
    }
    split();
}

qint64 ReceiveQueue::dropPendingSamples(bool lineInProgress)
{
    qint64 bytes = 0;
    if (rawTransferMode == 0) {
        if (!(lineInProgress && mayStartTextAnswer(waitingBuffer, waitingLength))) {
            bytes += waitingLength;
            waitingLength = 0;
        }
        keptBeforeRequest = waitingLength;
    }
    for (auto it = records.begin(); it != records.end();) {
        const AnswerType type = (*it)->type;
        if (type != AnswerType::UNKNOWN && type != AnswerType::RAW_DATA) {
            ++it;
            continue;
        }
        bytes += (*it)->length;
        held -= qint64((*it)->length) + recordOverhead;
        it = records.erase(it);
    }
    return bytes;
}

bool ReceiveQueue::sampleBytesFollow() const
{
    if (!records.empty()) {
        const AnswerType next = records.front()->type;
        return next == AnswerType::UNKNOWN || next == AnswerType::RAW_DATA;
    }
    return rawTransferMode == 0 && waitingLength > 0 && !mayStartTextAnswer(waitingBuffer, waitingLength);
}

void ReceiveQueue::appendWaiting(const char *bytes, int n)
{
    int taken = 0;
    while (taken < n) {
        if (waitingLength == waitingCapacity) {
            // Make room by cutting what is complete; a buffer that is full
            // without a single separator can never be cut, so it is dropped
            // rather than blocking every later byte.
            split();
            if (waitingLength == waitingCapacity)
                discardFullWaitingBuffer(n, taken);
        }
        const int room = waitingCapacity - waitingLength;
        const int count = qMin(room, n - taken);
        std::memcpy(waitingBuffer + waitingLength, bytes + taken, size_t(count));
        waitingLength += count;
        taken += count;
    }
}

void ReceiveQueue::discardFullWaitingBuffer(int chunkSize, int taken)
{
    qCDebug(lcDevice) << "[QUEUES] inWaitingBuffer overflowed by" << waitingLength << "bytes";
    qCDebug(lcDevice) << "[QUEUES]" << chunkSize << waitingCapacity << taken << waitingLength;
    waitingLength = 0;
    keptBeforeRequest = 0;
}

void ReceiveQueue::split()
{
    if (rawTransferMode == 0) {
        // A frame cut short (ABORT, an end frame announcing data) must not
        // swallow the start of the next transfer.
        resetFrame();
        cutPieces();
    } else {
        keptBeforeRequest = 0;
        parseFrames();
    }
}

void ReceiveQueue::cutPieces()
{
    int consumed = 0;
    for (;;) {
        const int at = findSeparator(waitingBuffer + consumed, waitingLength - consumed);
        if (at < 0)
            break;
        if (consumed == 0 && keptBeforeRequest > 0)
            appendPieceAfterKeptBytes(at);
        else
            appendPiece(waitingBuffer + consumed, at);
        consumed += at + separatorLength;
    }
    if (consumed > 0) {
        waitingLength -= consumed;
        std::memmove(waitingBuffer, waitingBuffer + consumed, size_t(waitingLength));
    }
}

void ReceiveQueue::appendPiece(const char *bytes, int n)
{
    if (isBatteryAnswer(bytes, n))
        ++batteryAnswerCount;
    append(std::make_unique<AnswerRecord>(bytes, n));
}

// The first piece cut since a capture request kept waiting bytes: they were
// the start of a text answer, or stray bytes that only looked like one. Only
// a line that reads as text, and whose bytes after the request are plain
// text too, is the answer they began: classification goes by a line's first
// bytes, which here came before the request.
void ReceiveQueue::appendPieceAfterKeptBytes(int n)
{
    const int kept = std::exchange(keptBeforeRequest, 0);
    const AnswerType type = classifyPiece(waitingBuffer, n).type;
    if (type != AnswerType::UNKNOWN && type != AnswerType::RAW_DATA && isPlainText(waitingBuffer + kept, n - kept)) {
        appendPiece(waitingBuffer, n);
        return;
    }
    qCDebug(lcDevice) << "[QUEUES]" << qMin(n, kept) << "bytes from before the request dropped: no text answer";
    // The bytes of the line from before the request are dropped. Its line end
    // came after the request and stays, as an empty piece when the line was
    // made only of kept bytes: a capture restores one separator per piece,
    // so dropping the piece would take a separator's bytes out of the capture.
    // A line end that was itself among the kept bytes leaves nothing.
    if (n >= kept)
        appendPiece(waitingBuffer + kept, n - kept);
}

int ReceiveQueue::findSeparator(const char *bytes, int count) const
{
    const int lastStart = count - separatorLength;
    for (int i = 0; i <= lastStart;) {
        const void *hit = std::memchr(bytes + i, separator[0], size_t(lastStart - i + 1));
        if (!hit)
            break;
        i = int(static_cast<const char *>(hit) - bytes);
        if (std::memcmp(bytes + i + 1, separator + 1, size_t(separatorLength - 1)) == 0)
            return i;
        ++i;
    }
    return -1;
}

void ReceiveQueue::setSeparator(const char *bytes, int count)
{
    if (!bytes || count < 1)
        return;
    separatorLength = qMin(count, maxSeparatorLength);
    std::memcpy(separator, bytes, size_t(separatorLength));
}

QByteArray ReceiveQueue::currentSeparator() const
{
    return QByteArray(separator, separatorLength);
}

void ReceiveQueue::append(std::unique_ptr<AnswerRecord> record)
{
    const qint64 size = qint64(record->length) + recordOverhead;
    if (int(records.size()) >= maxRecords || held + size > maxHeldBytes) {
        if (dropped++ % 4096 == 0)
            qCDebug(lcDevice) << "[QUEUES] records at their bound (" << records.size() << "records," << held
                              << "bytes): piece dropped," << dropped << "so far";
        return;
    }
    held += size;
    records.push_back(std::move(record));
}

void ReceiveQueue::removeFirstRecord()
{
    takeFirstRecord();
}

std::unique_ptr<AnswerRecord> ReceiveQueue::takeFirstRecord()
{
    if (records.empty())
        return nullptr;
    std::unique_ptr<AnswerRecord> first = std::move(records.front());
    records.pop_front();
    held -= qint64(first->length) + recordOverhead;
    return first;
}

void ReceiveQueue::parseFrames()
{
    for (int i = 0; i < waitingLength; ++i) {
        consumeFrameByte(quint8(waitingBuffer[i]));
        if (transferEnded) {
            endTransfer();
            return;
        }
    }
    waitingLength = 0;
}

void ReceiveQueue::resetFrame()
{
    frameState = ExpectType;
    frameIndex = 0;
    frameCount = 0;
    transferEnded = false;
}

void ReceiveQueue::consumeFrameByte(quint8 b)
{
    switch (frameState) {
    case ExpectType:
        frameType = b;
        frameLength = 0;
        frameAddress = 0;
        frameIndex = 0;
        frameState = ExpectLength;
        break;
    case ExpectLength:
        frameLength = quint16((frameLength << 8) | b);
        if (++frameIndex == 2) {
            frameIndex = 0;
            frameState = ExpectAddress;
        }
        break;
    case ExpectAddress:
        frameAddress = (frameAddress << 8) | b;
        if (++frameIndex == 4) {
            frameIndex = 0;
            if (frameType == 2) {
                // The end of the transfer, whatever data it announces: the
                // reader takes it at once rather than waiting for bytes that
                // never come.
                transferEnded = true;
                frameLength = 0;
            }
            frameState = frameLength > 0 ? ExpectData : FrameComplete;
            if (frameState == FrameComplete)
                completeFrame();
        }
        break;
    case ExpectData:
        // Bytes beyond a record's room are still counted, to stay in step
        // with the stream; completeFrame drops such a frame.
        if (frameIndex < maxFrameData)
            frameData[frameIndex] = char(b);
        if (++frameIndex >= frameLength)
            completeFrame();
        break;
    default:
        break;
    }
}

void ReceiveQueue::completeFrame()
{
    if (frameLength <= maxFrameData) {
        char bytes[maxFrameLength];
        bytes[0] = char(frameType);
        bytes[1] = char(frameLength >> 8);
        bytes[2] = char(frameLength & 0xFF);
        // The wire sends the address least significant byte first; the record
        // carries it most significant first.
        for (int k = 0; k < 4; ++k)
            bytes[3 + k] = char((frameAddress >> (8 * k)) & 0xFF);
        std::memcpy(bytes + frameHeaderLength, frameData, frameLength);
        append(std::make_unique<AnswerRecord>(bytes, frameLength + frameHeaderLength, AnswerType::RAW_XFER));
    } else {
        qCDebug(lcDevice) << "[QUEUES] transfer frame of" << frameLength << "data bytes dropped: longer than"
                 << maxFrameData;
    }
    frameState = ExpectType;
    frameIndex = 0;
    ++frameCount;
}

void ReceiveQueue::endTransfer()
{
    qCDebug(lcDevice).nospace() << "------------- receivec pkt " << frameCount << " -------------";
    // An end frame announcing data leaves its frame open; the next transfer
    // starts afresh.
    resetFrame();
    rawTransferMode = 0;
    waitingLength = 0;
    keptBeforeRequest = 0;
}
