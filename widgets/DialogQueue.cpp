#include "DialogQueue.h"

#include "OpenMessage.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

DialogQueue::DialogQueue(QObject *parent) : QObject(parent)
{
}

void DialogQueue::ask(Make make, Wanted wanted)
{
    queue.append({std::move(make), std::move(wanted)});
    scheduleNext();
}

// From the event loop: the caller may be a handler that must return first,
// and a window being closed is still the modal one until it has.
void DialogQueue::scheduleNext()
{
    if (scheduled || blocker)
        return;
    scheduled = true;
    QTimer::singleShot(0, this, [this] {
        scheduled = false;
        openNext();
    });
}

void DialogQueue::openNext()
{
    while (!queue.isEmpty()) {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            waitFor(modal);
            return;
        }
        const Entry next = queue.takeFirst();
        if (!next.wanted())
            continue;
        QDialog *dialog = next.make();
        OpenMessage::show(dialog);
        waitFor(dialog);
        return;
    }
}

void DialogQueue::waitFor(QWidget *window)
{
    blocker = window;
    window->installEventFilter(this);
    // A window deleted without being hidden first still ends the wait.
    connect(window, &QObject::destroyed, this, &DialogQueue::scheduleNext, Qt::UniqueConnection);
}

bool DialogQueue::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == blocker && event->type() == QEvent::Hide) {
        blocker->removeEventFilter(this);
        blocker = nullptr;
        scheduleNext();
    }
    return QObject::eventFilter(watched, event);
}
