/*
 * Finds the largest point size at which a text fits its report cell.
 */
#include "ReportCells.h"

#include <QFont>
#include <QFontMetrics>
#include <QRect>

namespace ReportCells
{

int fittingPointSize(const QFont &font, QPaintDevice *device, const QRect &cell, const QString &text, int largest)
{
    QFont sized(font);
    // Example: with largest 10 and text that fits at 8, it tries 10, 9, then returns 8.
    for (int size = largest; size > 1; --size) {
        sized.setPointSize(size);
        if (cell.contains(QFontMetrics(sized, device).boundingRect(cell, textFlags, text)))
            return size;
    }
    return 1;
}

} // namespace ReportCells
