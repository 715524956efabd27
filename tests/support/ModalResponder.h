#pragma once

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <utility>

// Marks a window answered (its property set) until it is hidden, so that a
// dialog kept and shown again is answered again.
class AnsweredUntilHidden : public QObject
{
public:
    AnsweredUntilHidden(QWidget *window, const char *property) : QObject(window), property(property)
    {
        window->setProperty(property, true);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide) {
            watched->setProperty(property, QVariant());
            deleteLater();
        }
        return false;
    }

private:
    const char *property;
};

// Plays the user in front of the modal windows that code under test opens.
// A timer polls QApplication::activeModalWidget() (it keeps firing inside the
// nested event loops of exec()), records every new modal window it meets and
// answers it with the next queued step; a step may open further modal windows,
// which the following steps answer. A window that finds no step left is
// rejected and counted as unexpected, so a test fails instead of hanging.
//
//     ModalResponder user;
//     user.then(ModalResponder::enterText([](const QString &label) { return keyIn(label); }))
//         .then(ModalResponder::accept());
//     interlock.tryUnlock();
//     QCOMPARE(user.seen().size(), 2);
class ModalResponder : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    // What the user saw: the window's class, title and main text (the label
    // of an input dialog, the text of a message box).
    struct Seen {
        QString className;
        QString title;
        QString text;
        bool hasParent = false;
    };

    explicit ModalResponder(QObject *parent = nullptr) : QObject(parent)
    {
        connect(&timer, &QTimer::timeout, this, &ModalResponder::poll);
        timer.start(5);
    }

    ModalResponder &then(Step step)
    {
        steps.append(std::move(step));
        return *this;
    }

    int pending() const { return steps.size(); }
    int unexpected() const { return unexpectedCount; }
    const QList<Seen> &seen() const { return windows; }

    // ---- Steps -------------------------------------------------------------

    static Step accept()
    {
        return [](QWidget *window) { closeWith(window, true); };
    }

    static Step reject()
    {
        return [](QWidget *window) { closeWith(window, false); };
    }

    // Types the answer into an input dialog's field and presses OK. The answer
    // may depend on what the dialog shows (its label).
    static Step enterText(std::function<QString(const QString &label)> answer)
    {
        return [answer](QWidget *window) {
            auto *dialog = qobject_cast<QInputDialog *>(window);
            if (!dialog) {
                closeWith(window, false);
                return;
            }
            if (auto *field = dialog->findChild<QLineEdit *>()) {
                field->clear();
                QTest::keyClicks(field, answer(dialog->labelText()));
            } else {
                dialog->setTextValue(answer(dialog->labelText()));
            }
            closeWith(dialog, true);
        };
    }

    static Step enterText(const QString &text)
    {
        return enterText([text](const QString &) { return text; });
    }

    // Looks at the window (e.g. to set up or inspect its widgets) before the
    // next step acts on it.
    static Step inspect(std::function<void(QWidget *)> look, Step next)
    {
        return [look, next](QWidget *window) {
            look(window);
            next(window);
        };
    }

private:
    // Presses the dialog's OK (or the message box's default) button, or its
    // Cancel, as a user would; falls back to accept() or reject().
    static void closeWith(QWidget *window, bool ok)
    {
        if (auto *box = qobject_cast<QMessageBox *>(window)) {
            QAbstractButton *button = ok ? box->defaultButton() : box->escapeButton();
            if (!button && !box->buttons().isEmpty())
                button = box->buttons().first();
            if (button) {
                button->click();
                return;
            }
        }
        if (auto *buttons = window->findChild<QDialogButtonBox *>()) {
            if (QPushButton *button = buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)) {
                button->click();
                return;
            }
        }
        if (auto *dialog = qobject_cast<QDialog *>(window)) {
            if (ok)
                dialog->accept();
            else
                dialog->reject();
            return;
        }
        window->close();
    }

    void poll()
    {
        QWidget *window = QApplication::activeModalWidget();
        if (!window || !window->isVisible() || window->property("vnResponded").toBool())
            return;
        new AnsweredUntilHidden(window, "vnResponded");

        Seen seenWindow;
        seenWindow.className = QString::fromLatin1(window->metaObject()->className());
        seenWindow.title = window->windowTitle();
        seenWindow.hasParent = window->parentWidget() != nullptr;
        if (auto *input = qobject_cast<QInputDialog *>(window))
            seenWindow.text = input->labelText();
        else if (auto *box = qobject_cast<QMessageBox *>(window))
            seenWindow.text = box->text();
        windows.append(seenWindow);

        Step step = [](QWidget *w) { closeWith(w, false); };
        if (steps.isEmpty())
            ++unexpectedCount;
        else
            step = steps.takeFirst();
        // Run from a posted call, not inside this timer event: Qt does not fire
        // a timer again inside its own handler, so a dialog that the step opens
        // (a double click that asks a question) would never be answered.
        QPointer<QWidget> target(window);
        QMetaObject::invokeMethod(
            this,
            [target, step] {
                if (target)
                    step(target);
            },
            Qt::QueuedConnection);
    }

    QList<Step> steps;
    QList<Seen> windows;
    int unexpectedCount = 0;
    QTimer timer;
};
