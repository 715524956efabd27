/*
 * Runs one piece of work on a worker thread behind a non-modal progress dialog. A timer polls the
 * shared thousandths into the dialog. Cancel, from the dialog or cancel(), sets the shared flag,
 * so the work's progress callback returns false. When the thread ends, workEnded() runs on the GUI
 * thread, deletes the thread and dialog later and emits finished().
 */
#include "TimelapseFileTask.h"

#include <QProgressDialog>
#include <QThread>
#include <QTimer>

namespace
{

// Work this long shows its progress dialog.
constexpr int ProgressDelayMs = 300;
constexpr int ProgressPollMs = 100;

// Checked by each worker before its work begins; only holdWorkForTests sets it.
std::atomic<bool> workHeld{false};

} // namespace

TimelapseFileTask::TimelapseFileTask(const QString &dialogName, const QString &label, Work work,
                                     QWidget *dialogParent)
    : QObject(dialogParent), work(std::move(work))
{
    dialog = new QProgressDialog(label, tr("Cancel"), 0, 1000, dialogParent);
    dialog->setObjectName(dialogName);
    // Not modal: a modal one runs the event loop inside every setValue().
    dialog->setWindowModality(Qt::NonModal);
    dialog->setMinimumDuration(ProgressDelayMs);
    // Otherwise reaching the maximum of 1000 would reset and hide the dialog before the work ends.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    connect(dialog, &QProgressDialog::canceled, this, &TimelapseFileTask::cancel);
    auto *poll = new QTimer(dialog);
    // The timer is the dialog's child, so polling stops when the dialog is deleted.
    connect(poll, &QTimer::timeout, dialog, [progress = dialog.data(), shared = shared] {
        progress->setValue(shared->permille);
    });
    poll->start(ProgressPollMs);
}

TimelapseFileTask::~TimelapseFileTask()
{
    if (thread) {
        cancel();
        thread->wait();
        delete thread;
    }
    delete dialog;
}

void TimelapseFileTask::start()
{
    // The thread keeps its own copies of work and shared.
    thread = QThread::create([work = work, shared = shared] {
        while (workHeld && !shared->cancelled)
            QThread::msleep(1);
        work([&shared = *shared](int permille) {
            shared.permille = permille;
            return !shared.cancelled;
        });
    });
    // The thread emits finished on itself; since this object lives on the GUI thread, workEnded is
    // queued there.
    connect(thread, &QThread::finished, this, &TimelapseFileTask::workEnded);
    thread->start();
}

void TimelapseFileTask::holdWorkForTests(bool held)
{
    workHeld = held;
}

void TimelapseFileTask::cancel()
{
    shared->cancelled = true;
}

bool TimelapseFileTask::wasCancelled() const
{
    return shared->cancelled;
}

void TimelapseFileTask::workEnded()
{
    thread->deleteLater();
    thread = nullptr;
    // Deleted later: this may run inside the dialog's own handlers.
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
    emit finished();
}
