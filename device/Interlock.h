#pragma once
// Placeholder: interface used by the shell; replaced by the full laser interlock.

#include <QObject>

// The laser-safety gate. While a laser is present it stays locked until the
// user types back a random key. Callers ask isLocked, call tryUnlock when
// locked, and refuse their action when it is still locked.
class Interlock : public QObject
{
    Q_OBJECT

public:
    explicit Interlock(QObject *parent = nullptr);
    ~Interlock() override;

    // True when active and locked.
    bool isLocked() const;
    // Asks the user for the key when locked; callers ask isLocked again afterwards.
    void tryUnlock();
    // Whether a laser is present, so that the gate applies.
    void setActive(bool present);

Q_SIGNALS:
    void lock();
    void unlock();
};
