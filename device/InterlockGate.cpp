/*
 * Keeps the laser gate's state as two flags. Arming, disarming and the user's answers each map to
 * the lock or unlock change its owner announces. drawKey builds keyLength characters from
 * keyAlphabet.
 */
#include "InterlockGate.h"

#include <QRandomGenerator>

InterlockGate::Change InterlockGate::setActive(bool present)
{
    active = present;
    if (present) {
        // Arming a gate that is already locked announces nothing.
        if (locked)
            return Change::None;
        locked = true;
        return Change::Locked;
    }
    if (!locked)
        return Change::None;
    locked = false;
    return Change::Unlocked;
}

InterlockGate::Change InterlockGate::apply(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Right:
        locked = false;
        return Change::Unlocked;
    case Verdict::Wrong:
        locked = true;
        return Change::Locked;
    case Verdict::Silent:
        break;
    }
    return Change::None;
}

InterlockGate::Verdict InterlockGate::judge(bool accepted, const QString &entered, const QString &key)
{
    if (!accepted || entered.isEmpty())
        return Verdict::Silent;
    return entered == key ? Verdict::Right : Verdict::Wrong;
}

int InterlockGate::keyIndex(quint32 r)
{
    // This scales r to 0..45 without a modulo; for example, r = 2^31 gives (2^31 * 46) >> 32 = 23.
    return int((quint64(r) * keyAlphabetSize) >> 32);
}

QString InterlockGate::drawKey(QRandomGenerator &generator)
{
    QString key;
    key.reserve(keyLength);
    for (int i = 0; i < keyLength; ++i)
        key += QLatin1Char(keyAlphabet[keyIndex(generator.generate())]);
    return key;
}
