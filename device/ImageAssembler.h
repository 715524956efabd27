#pragma once

#include <QByteArray>
#include <QString>

// Rebuilds the rows of a sensor image (IMAG or LINA). The board sends each row
// as `width` bytes followed by the separator, so a row whose bytes contain the
// separator reaches the queue in several pieces; they are joined again with
// the separator restored until the row holds `width` bytes.
class ImageAssembler
{
public:
    // A zeroed image of width x lines bytes; writing starts at row 0.
    void reset(int width, int lines, const QByteArray &separator = QByteArrayLiteral("\r\n"));
    // Drops a partly gathered row and rewinds to row 0, keeping the image.
    void clear();

    // Takes one piece; returns the number of rows it finished. A row that
    // can no longer be completed (bytes went missing) or that is longer than
    // the width is refused: it counts as finished and stays as it was, never
    // cut to size. Rows beyond the image are counted but not stored.
    int addPiece(const char *bytes, int n);
    int addPiece(const QByteArray &piece) { return addPiece(piece.constData(), int(piece.size())); }

    // Next row to fill.
    int currentLine() const { return line; }
    int pendingSize() const { return int(pending.size()); }
    int width() const { return rowWidth; }
    // Rows refused since the last reset or clear.
    int refusedRows() const { return refused; }
    int lines() const { return lineCount; }
    const QByteArray &image() const { return pixels; }

private:
    void storeRow(const char *bytes, int n);

    QByteArray pixels;
    QByteArray pending;
    QByteArray separator = QByteArrayLiteral("\r\n");
    int rowWidth = 0;
    int lineCount = 0;
    int line = 0;
    int refused = 0;
    bool rowStarted = false;
};

// Status-bar progress before row imageLine is filled: "Image line 10 of 64"
// on every tenth row, empty otherwise.
QString imageProgressMessage(int imageLine, int rowsRemaining);
// Status-bar text at the end of an image with refused rows.
QString imageRowsRefusedMessage(int rows);
