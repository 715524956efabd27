#pragma once

#include "DeviceValueType.h"

#include <QVector>

#include <cstdint>

// The values block of a script's device-value write: the values lie end to
// end, each as wide as its type. Returns the integer each carries, read by
// that width (little-endian, at most its first four bytes): one and two
// bytes unsigned, four bytes signed. The block must hold exactly what the
// types account for (the intercom decoder guarantees it); a value of an
// unknown type ends the list, since the ones after it cannot be placed.
QVector<qint32> deviceValueIntegers(int count, const DEVICE_VALUE_TYPE_T *types, const uint32_t *lengths,
                                    const void *values);
