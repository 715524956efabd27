#pragma once

#include <QString>

class QRandomGenerator;

// The laser gate's state and rules, without any dialog. The gate applies only
// while a laser is present (active); it then stays locked until the user types
// back the key of the current warning. Every arming asks for a new
// confirmation, even when the user had already confirmed.
class InterlockGate
{
public:
    // What a transition asks the owner to announce.
    enum class Change {
        None,
        Locked,   // emit lock
        Unlocked, // emit unlock
    };

    // How an answer to the key dialog is taken.
    enum class Verdict {
        Silent, // cancelled or empty: nothing changes, nothing is said
        Right,  // the whole text equals the key
        Wrong,  // anything else: told to the user, the gate locks again
    };

    static constexpr int keyLength = 5;
    // Capitals, then the digits twice: a digit comes up twice as often as a letter.
    static constexpr char keyAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890123456789";
    static constexpr int keyAlphabetSize = sizeof(keyAlphabet) - 1;

    bool isLocked() const { return active && locked; }
    bool isActive() const { return active; }

    // True arms the gate (locked, whatever it was); false makes it inert and open.
    Change setActive(bool present);
    // Applies the user's answer; a wrong key announces lock again although the
    // gate was already locked.
    Change apply(Verdict verdict);

    // Exact match only: case-sensitive, whole text, no trimming.
    static Verdict judge(bool accepted, const QString &entered, const QString &key);
    // Index into the alphabet for a 32-bit random value: (r * 46) / 2^32.
    static int keyIndex(quint32 r);
    static QString drawKey(QRandomGenerator &generator);

private:
    bool active = false;
    bool locked = true;
};
