#include "InternalPython.h"

InternalPython::InternalPython() = default;

InternalPython::~InternalPython() = default;

void InternalPython::onNewCapture(BaseSpectrum)
{
}

void InternalPython::reload()
{
}
