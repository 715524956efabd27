/*
 * Walks the packed values once, advancing by each type's width from IntercomCodec and assembling
 * up to four bytes low byte first.
 */
#include "DeviceValueBlock.h"

#include "IntercomCodec.h"

QVector<qint32> deviceValueIntegers(int count, const DEVICE_VALUE_TYPE_T *types, const uint32_t *lengths,
                                    const void *values)
{
    QVector<qint32> integers;
    const auto *bytes = static_cast<const unsigned char *>(values);
    qint64 offset = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 width = IntercomCodec::deviceValueWidth(types[i], lengths[i]);
        if (width < 0)
            break;
        quint32 v = 0;
        const int used = int(qMin<qint64>(width, 4));
        for (int k = 0; k < used; ++k)
            v |= quint32(bytes[offset + k]) << (8 * k);
        // Bytes 0x34 0x12 of a UINT16 give 4660; four 0xFF bytes give −1 through the signed cast.
        integers << qint32(v);
        offset += width;
    }
    return integers;
}
