#pragma once

#include "InterlockGate.h"

#include <QObject>
#include <QPointer>

class QInputDialog;

// The laser-safety gate. While a laser is present it stays locked until the
// user types back a random key shown in a warning. Every guarded action asks
// isLocked, calls tryUnlock when locked, and refuses itself when the gate is
// still locked afterwards.
class Interlock : public QObject
{
    Q_OBJECT

public:
    explicit Interlock(QObject *parent = nullptr);
    ~Interlock() override;

    // True when a laser is present and the user has not confirmed since the
    // gate was last armed.
    bool isLocked() const;
    // Asks the user for the key when locked; callers ask isLocked again
    // afterwards. Runs a nested event loop while the warning is open. asker
    // names who wants the light (a script), so that withdraw can end the
    // question; null for the user.
    void tryUnlock(const QObject *asker = nullptr);
    // Whether a laser is present, so that the gate applies. True re-arms the
    // gate even when the user had already confirmed.
    void setActive(bool present);
    bool isActive() const { return gate.isActive(); }
    // Without a window nobody can read the key: tryUnlock then refuses with
    // a log line and the gate stays locked. On by default.
    void setInteractive(bool interactive);

public Q_SLOTS:
    // The asker has gone: its open question closes, and whatever was
    // answered leaves the gate as it was.
    void withdraw(const QObject *asker);

Q_SIGNALS:
    void lock();
    void unlock();

private:
    void announce(InterlockGate::Change change);

    InterlockGate gate;
    bool interactive = true;
    bool asking = false;                   // the key dialog is open
    const QObject *currentAsker = nullptr; // compared only, never dereferenced
    QPointer<QInputDialog> question;       // open while asking
    bool withdrawn = false;
};
