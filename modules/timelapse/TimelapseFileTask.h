#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QProgressDialog;
class QThread;
class QWidget;

// A timelapse file read or written on a worker thread, so that the window
// never waits for it, behind a progress dialog with Cancel that shows once
// the work takes a moment. The work is given a progress callback that stores
// its share done (in thousandths) and returns false once cancelled; it must
// touch nothing of the GUI thread's.
class TimelapseFileTask : public QObject
{
    Q_OBJECT

public:
    using Progress = std::function<bool(int permille)>;
    using Work = std::function<void(const Progress &progress)>;

    // dialogName: the progress dialog's object name; label: its text.
    TimelapseFileTask(const QString &dialogName, const QString &label, Work work, QWidget *dialogParent);
    // Cancels the work and waits for it: a file being written stays as it
    // was, and the program ends at once (SIGTERM, the window closed).
    ~TimelapseFileTask() override;

    void start();
    // The work stops at its next progress report.
    void cancel();
    bool wasCancelled() const;
    // For tests: while held, started work waits before it begins (a cancel
    // still reaches it), so that what happens meanwhile can be seen.
    static void holdWorkForTests(bool held);

Q_SIGNALS:
    // On the GUI thread, once the work is over: done, failed or stopped.
    void finished();

private:
    void workEnded();

    struct Shared {
        std::atomic<int> permille{0};
        std::atomic<bool> cancelled{false};
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    Work work;
    QThread *thread = nullptr;
    QPointer<QProgressDialog> dialog; // child of the dialog parent while the work runs
};
