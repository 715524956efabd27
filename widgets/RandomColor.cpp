#include "RandomColor.h"

#include <QRandomGenerator>

namespace
{

// One channel 0..254 from a 32-bit draw.
int colorChannel(quint32 draw)
{
    return int((quint64(draw) * 255u) >> 32);
}

} // namespace

QColor randomColor()
{
    QRandomGenerator *generator = QRandomGenerator64::global();
    const quint32 first = generator->generate();
    const quint32 second = generator->generate();
    const quint32 third = generator->generate();
    return QColor(colorChannel(third), colorChannel(second), colorChannel(first), 255);
}
