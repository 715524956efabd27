/*
 * Guards laser actions behind an InterlockGate: tryUnlock shows a modal dialog with a freshly
 * drawn key, lets the gate judge the entry, and announce turns any resulting gate change into
 * lock() or unlock(). While the dialog runs, its asker may withdraw, which closes the dialog and
 * drops the verdict.
 */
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
    // Signals go out only when the gate reports an actual change.
    announce(gate.setActive(present));
}

void Interlock::setInteractive(bool value)
{
    interactive = value;
}

void Interlock::tryUnlock(const QObject *asker)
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

    QInputDialog dialog;
    dialog.setWindowTitle(tr("DANGER LASER"));
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    // Set before exec, because withdraw can run from the event loop exec keeps going.
    asking = true;
    withdrawn = false;
    currentAsker = asker;
    question = &dialog;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const QString entered = dialog.textValue();
    asking = false;
    currentAsker = nullptr;
    // A withdrawn request leaves the gate as it was, whatever was typed.
    if (withdrawn) {
        qWarning() << "[INTERLOCK] the script that asked for light has left: its request is dropped";
        return;
    }

    const InterlockGate::Verdict verdict = InterlockGate::judge(accepted, entered, key);
    if (verdict == InterlockGate::Verdict::Wrong) {
        QMessageBox box;
        box.setText(tr("Wrong key - capture is locked."));
        box.exec();
    }
    announce(gate.apply(verdict));
}

void Interlock::withdraw(const QObject *asker)
{
    // Only the object that opened the current dialog can cancel it; a null asker never matches.
    if (!asking || !asker || asker != currentAsker)
        return;
    withdrawn = true;
    if (question)
        question->reject();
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
