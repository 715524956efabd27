/*
 * Rebuilds sensor image rows into a zeroed width by lines buffer from pieces split at the
 * separator. A piece of exactly the row width is stored at once, and a longer one is refused. A
 * shorter piece starts a pending row, and later pieces extend it with the separator put back
 * between them. storeRow copies a finished row to the current line and advances it. Refused rows
 * advance the line too, so later rows keep their places.
 */
#include "ImageAssembler.h"
#include "DeviceLogging.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstring>

void ImageAssembler::reset(int width, int lines, const QByteArray &cutAt)
{
    rowWidth = qMax(width, 0);
    lineCount = qMax(lines, 0);
    // The product is taken in 64 bits before the conversion to int.
    pixels = QByteArray(int(qint64(rowWidth) * lineCount), '\0');
    separator = cutAt;
    clear();
}

void ImageAssembler::clear()
{
    pending.clear();
    rowStarted = false;
    line = 0;
    refused = 0;
}

int ImageAssembler::addPiece(const char *bytes, int n)
{
    n = qMax(n, 0);
    if (!rowStarted) {
        if (n == rowWidth) {
            storeRow(bytes, rowWidth);
            return 1;
        }
        if (n > rowWidth) {
            qCDebug(lcDevice) << "[IMAGE] row" << line << "refused:" << n << "bytes where" << rowWidth << "were announced";
            ++refused;
            ++line;
            return 1;
        }
        pending = QByteArray(bytes, n);
        rowStarted = true;
        return 0;
    }

    // With width 8, a two-byte separator and 3 bytes pending, a 3-byte piece fills the row exactly
    // (3+2+3), while a 4-byte piece would make 9 and refuses it.
    if (pending.size() + separator.size() + n > rowWidth) {
        // Bytes of this row went missing: the row cannot be rebuilt. Skip it
        // so that later rows keep their places, and start over with the piece.
        qCDebug(lcDevice) << "[IMAGE] row" << line << "incomplete:" << pending.size() << "bytes of" << rowWidth;
        ++refused;
        pending.clear();
        rowStarted = false;
        ++line;
        // The retried piece meets rowStarted false, so the recursion goes one level deep at most.
        return 1 + addPiece(bytes, n);
    }
    pending.append(separator);
    pending.append(bytes, n);
    if (pending.size() < rowWidth)
        return 0;
    storeRow(pending.constData(), rowWidth);
    pending.clear();
    rowStarted = false;
    return 1;
}

void ImageAssembler::storeRow(const char *bytes, int n)
{
    // Rows past lineCount only advance the line, and their bytes are dropped.
    if (line < lineCount && n > 0)
        std::memcpy(pixels.data() + qint64(line) * rowWidth, bytes, size_t(qMin(n, rowWidth)));
    ++line;
}

QString imageProgressMessage(int imageLine, int rowsRemaining)
{
    if ((imageLine + 1) % 10 != 0)
        return QString();
    return QCoreApplication::translate("MainWindow", "Image line ") + QString::number(imageLine + 1) +
           QCoreApplication::translate("MainWindow", " of ") + QString::number(imageLine + rowsRemaining);
}

QString imageRowsRefusedMessage(int rows)
{
    return QCoreApplication::translate("MainWindow", "%1 image rows refused: their length did not match the sensor width")
        .arg(rows);
}
