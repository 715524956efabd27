#pragma once

// Type of one device value in keyed reads and writes and in intercom
// packets: one byte on the wire, an int-sized element in the arrays that
// signals carry.
enum DEVICE_VALUE_TYPE_T : int {
    DEVICE_VALUE_UINT8 = 1,
    DEVICE_VALUE_UINT16 = 2,
    DEVICE_VALUE_UINT32 = 3,
    DEVICE_VALUE_FLOAT = 4, // four bytes; the GBTP reply travels so
    DEVICE_VALUE_SIZED = 5, // length in the value's own length field (text)
};
