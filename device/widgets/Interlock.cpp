#include "Interlock.h"

#include <QDebug>
#include <QInputDialog>
#include <QMessageBox>
#include <QRandomGenerator>

Interlock::Interlock(QObject *parent) : QObject(parent)
{
}

Interlock::~Interlock() = default;

bool Interlock::isLocked() const
{
    return gate.isLocked();
}

void Interlock::setActive(bool present)
{
    announce(gate.setActive(present));
}

void Interlock::setInteractive(bool value)
{
    interactive = value;
}

void Interlock::tryUnlock()
{
    if (!gate.isLocked())
        return;
    if (!interactive) {
        qWarning() << "[INTERLOCK] laser gate locked and no window to show the key: action refused";
        return;
    }
    // Events keep running under the dialog; a second guarded action meanwhile
    // is refused rather than stacking a second warning with another key.
    if (asking)
        return;

    // Drawn per dialog and forgotten with it.
    const QString key = InterlockGate::drawKey(*QRandomGenerator::global());
    const QString label = tr("You are about to shoot a laser beam.") + QLatin1String("\n") +
                          tr("Avoid eye or skin exposure to direct or scattered radiation.") + QLatin1String("\n") +
                          tr("Wear the appropriate Personal Protective Equipment (PPE)") + QLatin1String("\n\n") +
                          tr("To continue, please copy the following key in the field below:") + QLatin1String("\n\n") +
                          key + QLatin1String("\n");

    asking = true;
    bool accepted = false;
    const QString entered =
        QInputDialog::getText(nullptr, tr("DANGER LASER"), label, QLineEdit::Normal, QString(), &accepted);
    asking = false;

    const InterlockGate::Verdict verdict = InterlockGate::judge(accepted, entered, key);
    if (verdict == InterlockGate::Verdict::Wrong) {
        QMessageBox box;
        box.setText(tr("Wrong key - capture is locked."));
        box.exec();
    }
    announce(gate.apply(verdict));
}

void Interlock::announce(InterlockGate::Change change)
{
    switch (change) {
    case InterlockGate::Change::Locked:
        Q_EMIT lock();
        break;
    case InterlockGate::Change::Unlocked:
        Q_EMIT unlock();
        break;
    case InterlockGate::Change::None:
        break;
    }
}
