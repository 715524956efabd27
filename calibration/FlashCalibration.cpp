/*
 * Builds, writes and reads back the board's intensity-correction table. refusal and fileRefusal
 * decide whether a write may start; tableBytes turns the factors into little-endian floats and
 * chunks cuts them up. writeTable sends the W32 command, waits the settle time, paces each full
 * 64-byte chunk chunkGapMs after the previous send, then waits for a piece starting with "done".
 * readTable sends R32 and feeds the answer pieces to ReadBack, which puts back the CR LF the
 * receive queue removed, until the buffer is full.
 */
#include "FlashCalibration.h"

#include "CalibrationLink.h"
#include "DeviceCommandSet.h"
#include "IntensityCalibration.h"
#include "NumericHelpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace FlashCalibration
{

namespace
{
// A factor the table's float holds and that corrects rather than inverts.
bool storable(double factor)
{
    // NaN, infinities, negatives and values beyond FLT_MAX fail; zero passes.
    return std::isfinite(factor) && factor >= 0.0 && factor <= double(std::numeric_limits<float>::max());
}
} // namespace

std::optional<QString> refusal(int pointCount, int factorCount)
{
    // The checks run in order: no points (parameters not loaded), then the 1536-value capacity
    // (1600 points reports 1600 and 1536), then too few factors.
    if (pointCount <= 0)
        return QCoreApplication::translate("MainWindow", notLoadedMessage);
    if (pointCount > capacity)
        return QCoreApplication::translate("MainWindow", capacityMessage).arg(pointCount).arg(capacity);
    if (factorCount < pointCount)
        return QCoreApplication::translate("MainWindow", tooFewFactorsMessage);
    return std::nullopt;
}

std::optional<QString> fileRefusal(int pointCount, const QList<QPointF> &pairs, double start, double stop)
{
    // The pair count is checked first; pointCount is then passed as its own factor count, so only
    // the first two checks of refusal can apply.
    if (pairs.size() < 2)
        return QCoreApplication::translate("MainWindow", tooFewFilePointsMessage);
    if (const std::optional<QString> refused = refusal(pointCount, pointCount))
        return refused;
    QVector<double> grid;
    // The grid holds the wavelengths the table will cover; it is used both for the coverage check
    // and to name where a bad factor lies.
    for (int i = 0; i < pointCount; ++i)
        grid << IntensityCalibration::gridPoint(start, stop, pointCount, i);
    constexpr float everywhere = std::numeric_limits<float>::infinity();
    // The file's range is taken from the x of its first and last pairs only.
    const QString uncovered =
        IntensityCalibration::coverageRefusal({pairs.first().x(), pairs.last().x()}, grid, -everywhere, everywhere);
    const QString nothingWritten =
        QCoreApplication::translate("IntensityCalibration", "Nothing was written to the device.");
    if (!uncovered.isEmpty())
        return uncovered + QLatin1Char(' ') + nothingWritten;
    // No factor stands in for one the table cannot hold.
    const QVector<double> factors = IntensityCalibration::resampleFileCurve(pairs, start, stop, pointCount);
    for (int i = 0; i < factors.size(); ++i) {
        // The first factor that cannot be stored is reported with its grid wavelength and its
        // value, and nothing is written.
        if (!storable(factors.at(i)))
            return QCoreApplication::translate("MainWindow",
                                               "The factor at %1 nm comes out as %2, which the calibration table "
                                               "cannot hold.")
                       .arg(grid.at(i))
                       .arg(factors.at(i)) +
                   QLatin1Char(' ') + nothingWritten;
    }
    return std::nullopt;
}

QByteArray tableBytes(const QVector<double> &factors, int count)
{
    // The table is zero-filled for count values, so values past the end of factors stay 0.0f;
    // writeTable's refusal ensures there are enough factors.
    QByteArray table(4 * count, '\0');
    const double largest = double(std::numeric_limits<float>::max());
    for (int i = 0; i < count && i < factors.size(); ++i) {
        const double factor = factors.at(i);
        // NaN stays NaN, while infinities and out-of-range values are clamped to plus or minus
        // FLT_MAX so that the float conversion cannot overflow.
        qToLittleEndian(std::isnan(factor) ? std::numeric_limits<float>::quiet_NaN()
                                           : float(qBound(-largest, factor, largest)),
                        table.data() + 4 * i);
    }
    return table;
}

QList<QByteArray> chunks(const QByteArray &table)
{
    QList<QByteArray> out;
    // For 1000 points, the 4000 bytes give 62 full chunks (3968 bytes) and a 32-byte remainder.
    const int full = int(table.size()) / chunkBytes;
    for (int k = 0; k < full; ++k)
        out << table.mid(k * chunkBytes, chunkBytes);
    if (table.size() > full * chunkBytes)
        out << table.mid(full * chunkBytes);
    return out;
}

QVector<double> factorsFromFile(const QList<QPointF> &pairs, double start, double stop, int count)
{
    QVector<double> factors = IntensityCalibration::resampleFileCurve(pairs, start, stop, count);
    // The table holds floats: what a float cannot hold is no factor either.
    for (double &y : factors)
        if (!storable(y))
            y = 1.0;
    return factors;
}

namespace
{
// The board needs the whole gap between chunks; the link's pause lets events
// run and may end early, so the clock decides.
void waitSince(CalibrationLink &link, const QElapsedTimer &clock, int ms)
{
    // The remainder is recomputed in nanoseconds after each pause and rounded up to whole
    // milliseconds, so 0.3 ms left still pauses 1 ms instead of calling pause(0) again and again.
    for (qint64 left = qint64(ms) * 1000000 - clock.nsecsElapsed(); left > 0;
         left = qint64(ms) * 1000000 - clock.nsecsElapsed())
        link.pause(int((left + 999999) / 1000000));
}
} // namespace

QString writeTable(CalibrationLink &link, const QVector<double> &factors, int pointCount, int doneTimeout,
                   const Progress &progress)
{
    if (const std::optional<QString> refused = refusal(pointCount, int(factors.size())))
        return *refused;
    const QByteArray table = tableBytes(factors, pointCount);
    qDebug() << "[CAL] writing" << pointCount << "points to flash slot 3, total" << table.size() << "bytes";
    // A W32 command the port did not take is reported with the timeout message, and no data is
    // sent.
    if (!link.send(DeviceCommandSet::encodeW32(slot)))
        return QCoreApplication::translate("MainWindow", writeTimedOutMessage);
    QElapsedTimer clock;
    clock.start();
    waitSince(link, clock, commandSettleMs);

    // The clock restarts after the settle wait, so the first full chunk still waits chunkGapMs
    // after it; the short remainder chunk is sent without a wait.
    clock.start();
    const QList<QByteArray> pieces = chunks(table);
    int sentBytes = 0;
    for (int k = 0; k < pieces.size(); ++k) {
        const bool full = pieces.at(k).size() == chunkBytes;
        if (full) {
            waitSince(link, clock, chunkGapMs);
            qDebug() << "write" << k;
        }
        // A table the port did not take whole is not in flash.
        if (!link.send(pieces.at(k)))
            return QCoreApplication::translate("MainWindow", writeTimedOutMessage);
        // The gap is measured from the end of the last send, not from the start of the loop.
        clock.restart();
        sentBytes += int(pieces.at(k).size());
        if (progress)
            progress(sentBytes, int(table.size()));
    }
    qDebug() << "total" << table.size() << "bytes written";

    QElapsedTimer waiting;
    waiting.start();
    int received = 0;
    for (;;) {
        // The wait ends once doneTimeout has passed or the link stays silent; pieces other than
        // "done" are only counted for the log.
        const qint64 left = doneTimeout - waiting.elapsed();
        if (left < 0)
            break;
        const std::optional<QByteArray> piece = link.nextAnswer(int(left));
        if (!piece)
            break;
        ++received;
        qDebug() << "message ------------" << *piece << "------------";
        if (piece->startsWith("done")) {
            qDebug() << "[CAL] The device was successfully calibrated, ack received after" << waiting.elapsed() << "ms";
            return QCoreApplication::translate("MainWindow", calibratedMessage);
        }
    }
    qDebug() << "[CAL] Connection timed out while writing to the device after" << waiting.elapsed() << "ms," << received
             << "message(s) received in the meantime (0 = the device never replied at all)";
    return QCoreApplication::translate("MainWindow", writeTimedOutMessage);
}

void ReadBack::put(const QByteArray &bytes)
{
    // Only what fits is copied, but position moves by the whole piece: with a buffer of 8,
    // position 6 and a 4-byte piece, 2 bytes are copied and position becomes 10, so an oversized
    // answer still completes the table.
    const int n = qMin(int(bytes.size()), int(buffer.size()) - position);
    if (n > 0)
        std::copy(bytes.constBegin(), bytes.constBegin() + n, buffer.begin() + position);
    position += int(bytes.size());
}

bool ReadBack::add(const QByteArray &piece)
{
    // The queue cut the data at a CR LF, so a piece that leaves the table short is followed by the
    // CR LF it lost.
    put(piece);
    if (complete())
        return true;
    qDebug() << "wrong size " << piece.size();
    put(QByteArrayLiteral("\r\n"));
    // Data ending in CR LF is complete once the pair is back.
    return complete();
}

QVector<double> ReadBack::percent() const
{
    QVector<double> values(int(buffer.size()) / 4);
    for (int i = 0; i < values.size(); ++i)
        values[i] = double(qFromLittleEndian<float>(buffer.constData() + 4 * i)) * 100.0;
    return values;
}

std::optional<QVector<double>> readTable(CalibrationLink &link, int pointCount, int timeout)
{
    // Without points, an empty result is returned and nothing is sent.
    if (pointCount <= 0)
        return QVector<double>();
    if (!link.send(DeviceCommandSet::encodeR32(slot)))
        return std::nullopt;
    ReadBack readBack(pointCount);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The timeout covers the whole read, not each piece.
        const qint64 left = timeout - clock.elapsed();
        if (left < 0)
            return std::nullopt;
        const std::optional<QByteArray> piece = link.nextAnswer(int(left));
        if (!piece)
            return std::nullopt;
        if (readBack.add(*piece))
            return readBack.percent();
    }
}

} // namespace FlashCalibration
