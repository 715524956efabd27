#pragma once

#include "ReceiveQueue.h"

#include <QByteArray>
#include <QString>
#include <QVector>

struct OrlaParams;

// Where the answer dispatch sends a piece of sample bytes. While a sensor
// image runs every such piece is part of a row, whatever its length.
enum class SampleRoute {
    None,     // not sample bytes
    Capture,  // CaptureAssembler (which ignores it unless a capture is armed)
    ImageRow, // ImageAssembler
};
SampleRoute routeSamplePiece(AnswerType type, bool imageMode);

// Time-out of a capture: int(exposure x 10 + 5000) ms for a single or live
// capture, int(exposure x 10 + 700) ms within a cyclic series.
int captureTimeoutMs(float integrationTimeMs, bool cyclic);

// Status-bar texts of a cyclic series and of its end. The progress counts
// the captures still to take after the one starting; a series stopped
// before its end says how many captures its mean holds.
QString cyclicProgressMessage(int capturesAfterThis, const QString &seriesLengthText);
QString cyclicStoppedMessage(int captures, int seriesLength);
QString captureDoneMessage();
// Status text when a capture's answer did not complete in time.
QString captureTimedOutMessage();
// The reason given to a request's owner when ABORT or a lost board ends it.
QString captureAbortedMessage();
// The reasons given when a request ends before its CPI: no board, captures
// held (a source warming up), the light gate closed for its source.
QString captureNotConnectedMessage();
QString capturesPausedMessage();
QString captureLightRefusedMessage();
// A script named a source (numbered from 1, as scripts do) the module does not list.
QString captureSourceMissingMessage(int scriptSourceNumber);
QString captureWithoutModuleMessage(int scriptSourceNumber);
// Status texts of a refused capture: its answer was longer than announced,
// or only part of it came before the time-out.
QString captureTooLongMessage(qint64 expectedSamples);
QString captureIncompleteMessage(qint64 receivedSamples, qint64 expectedSamples);

// Bytes the board sends for one capture: one sample per point (per sensor
// column in pixel mode), two bytes each, four when samples are wider than 16
// bits.
qint64 expectedCaptureBytes(const OrlaParams &params, bool pixelMode);
// Bytes of one sample: 4 when samples are wider than 16 bits, else 2.
int captureSampleBytes(const OrlaParams &params);

// Glues the pieces of one capture back together. The receive queue cuts the
// sample block wherever the separator occurs; the separator is restored
// between every two pieces of the same capture, including after an empty
// first piece (a block that begins with the separator).
//
// Armed at each capture command, it takes pieces only while armed, so bytes
// left over from an aborted capture never reach the next one. A capture is
// exactly the announced length: an answer that grows beyond it is refused,
// never cut to size. Complete only means that the bytes gathered reached the
// length at a separator; the caller refuses the capture when sample bytes
// follow right behind (ReceiveQueue::sampleBytesFollow), since bytes that
// arrived ahead of the answer then pushed its real end further.
class CaptureAssembler
{
public:
    enum class Append {
        Ignored,  // not armed: no capture is awaited
        Pending,  // more bytes are needed
        Complete, // exactly the expected bytes: takeCapture() holds the capture
        TooLong,  // the answer ran past the expected size: dropped, disarmed
    };

    // Starts a capture of expectedBytes, dropping whatever was gathered.
    // separator: what the queue cuts at (CR LF unless the handshake of an old
    // board changed it).
    void arm(qint64 expectedBytes, const QByteArray &separator = QByteArrayLiteral("\r\n"));
    // Drops the gathered bytes and disarms (ABORT).
    void clear();

    Append append(const char *bytes, int n);
    Append append(const QByteArray &piece) { return append(piece.constData(), int(piece.size())); }

    // The completed capture; disarms.
    QByteArray takeCapture();

    bool isArmed() const { return armed; }
    qint64 expectedSize() const { return expected; }
    int gatheredSize() const { return int(buffer.size()); }

private:
    QByteArray buffer;
    QByteArray separator = QByteArrayLiteral("\r\n");
    qint64 expected = 0;
    bool armed = false;
    bool started = false; // a piece of this capture arrived, even an empty one
};

// Retry rule for captures whose samples are all equal: such a capture is taken
// again at most twice; the third in a row is accepted. Counted separately for
// captures completed by an UNKNOWN and by a RAW_DATA piece.
class CaptureRetryCounter
{
public:
    static constexpr int maxRetries = 2;

    // True to accept the capture (and reset the counter of its piece type),
    // false to take it again.
    bool accept(bool varied, AnswerType completingPiece);
    int retries(AnswerType completingPiece) const;

private:
    int unknownRetries = 0;
    int rawDataRetries = 0;
};

// Whether any sample differs from the first. The unit compared follows the
// apparent bit depth: single bytes up to 8 bits, pairs up to 16, groups of
// four up to 32. False for an empty capture and for depths above 32 bits.
bool isCaptureVaried(const QByteArray &capture, int apparentBitDepth);

// Intensities of a capture: 32-bit little-endian signed samples when
// fullRange is set, else 16-bit big-endian unsigned ones. A trailing partial
// sample is ignored.
QVector<double> decodeSamples(const QByteArray &capture, bool fullRange);

// Captures of a cyclic series already in the running mean, from the series
// length and the captures still to take (counted after this one). A negative
// count (the length edited during the series) gives 0 and sets *inconsistent.
int cyclicAveragedCount(int seriesLength, int capturesRemaining, bool *inconsistent = nullptr);

// Folds fresh into the running mean of `averaged` earlier captures:
// mean = (averaged * mean + fresh) / (averaged + 1). The mean takes fresh's
// length; with averaged 0 it becomes a copy of fresh.
void foldIntoMean(QVector<double> &mean, const QVector<double> &fresh, int averaged);

// Dark subtraction of differential mode.
struct DarkCorrection {
    QVector<double> corrected;
    bool lengthMismatch = false; // subtraction asked for, but dark and capture differ in length
};
// corrected = capture - dark when subtract is set and the lengths agree;
// otherwise a copy of capture.
DarkCorrection subtractDark(const QVector<double> &capture, const QVector<double> &dark, bool subtract);
// Status-bar text for a dark that does not fit the capture.
QString darkLengthMismatchMessage(int darkLength, int captureLength);
// A dark (or reference) came in when its exposure, gain or pixel mode were
// no longer those asked: it is kept, outdated.
QString latchedOutdatedMessage(bool dark);

// x values of a capture of n samples: the sample index in pixel mode, else
// start + i * (stop - start) / count in single precision (the grid ends one
// step short of stop).
QVector<double> captureAxis(int n, bool pixelMode, quint32 start, quint32 stop, quint32 count);
