#pragma once

// The exposure and gain the board took a capture with. A spectrum read from
// a file or computed from others has none: nothing says how it was taken.
struct CaptureConditions {
    float exposureMs = 0;
    float gain = 0;

    friend bool operator==(const CaptureConditions &a, const CaptureConditions &b)
    {
        return a.exposureMs == b.exposureMs && a.gain == b.gain;
    }
    friend bool operator!=(const CaptureConditions &a, const CaptureConditions &b) { return !(a == b); }
};
