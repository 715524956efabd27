#pragma once

#include "Colorimetry.h"
#include "SpectrumObjects.h"

// A colour sample (spectrum type 3) with its colour values. On the colour
// grid its pairs hold: source the values in percent, processed the values as
// fractions (the input of every computation), display the values in percent.
class LightingSpectrum : public Spectrum::SpectrumBaseObject
{
public:
    static constexpr int typeCode = 3;

    LightingSpectrum();
    LightingSpectrum(const LightingSpectrum &other);
    LightingSpectrum &operator=(const LightingSpectrum &other);
    // Takes the plain spectrum's arrays, name and display fields; the record
    // stays as it is.
    LightingSpectrum &operator=(const Spectrum::SpectrumBaseObject &other);
    ~LightingSpectrum() override;

    ColorimetryRecord record;
};
