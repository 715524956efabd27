/*
 * Copying a LightingSpectrum carries the colour record along with the base data. Assigning from a
 * plain spectrum goes through copyDataFrom and leaves the record as it was.
 */
#include "LightingSpectrum.h"

LightingSpectrum::LightingSpectrum() : SpectrumBaseObject(typeCode, nullptr)
{
}

LightingSpectrum::LightingSpectrum(const LightingSpectrum &other) : SpectrumBaseObject(other), record(other.record)
{
}

LightingSpectrum &LightingSpectrum::operator=(const LightingSpectrum &other)
{
    SpectrumBaseObject::operator=(other);
    record = other.record;
    return *this;
}

LightingSpectrum &LightingSpectrum::operator=(const Spectrum::SpectrumBaseObject &other)
{
    copyDataFrom(other);
    return *this;
}

LightingSpectrum::~LightingSpectrum() = default;
