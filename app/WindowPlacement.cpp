/*
 * Shrinks a window's normal geometry to fit a screen's area less the frame, then shifts it the
 * least needed to lie inside.
 */
#include "WindowPlacement.h"

#include <QtGlobal>

namespace WindowPlacement
{

QRect fitted(const QRect &normal, const QMargins &frame, const QRect &available)
{
    const QRect room = available.marginsRemoved(frame);
    if (room.width() < 1 || room.height() < 1)
        return normal;
    if (normal.isEmpty())
        return room;
    const QSize size = normal.size().boundedTo(room.size());
    // right() + 1 is the exclusive edge: a room spanning 0..1919 with width 800 bounds x to
    // 0..1120.
    const int x = qBound(room.left(), normal.x(), room.right() + 1 - size.width());
    const int y = qBound(room.top(), normal.y(), room.bottom() + 1 - size.height());
    return QRect(QPoint(x, y), size);
}

} // namespace WindowPlacement
