#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QDialog;
class QWidget;

// Opens dialogs one at a time, each only once no modal window is open: a
// question raised while the user reads something else waits for it to close
// instead of covering it. Each dialog is made when its turn comes, and not at
// all when it is no longer wanted by then.
class DialogQueue : public QObject
{
    Q_OBJECT

public:
    explicit DialogQueue(QObject *parent = nullptr);

    using Make = std::function<QDialog *()>;      // the dialog, shown with OpenMessage::show
    using Wanted = std::function<bool()>;         // asked just before it is made
    void ask(Make make, Wanted wanted);

    // Dialogs queued and not opened yet.
    int waiting() const { return queue.size(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void scheduleNext();

private:
    struct Entry {
        Make make;
        Wanted wanted;
    };
    void openNext();
    void waitFor(QWidget *window);

    QList<Entry> queue;
    QPointer<QWidget> blocker; // the modal window the queue waits for
    bool scheduled = false;
};
