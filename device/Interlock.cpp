/*
 * Provides the laser-safety gate's interface with a gate that never reports locked.
 */
#include "Interlock.h"

Interlock::Interlock(QObject *parent) : QObject(parent)
{
}

Interlock::~Interlock() = default;

bool Interlock::isLocked() const
{
    return false;
}

void Interlock::tryUnlock()
{
}

void Interlock::setActive(bool)
{
}
