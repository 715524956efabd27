#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QEvent>

// Qt's widgets run short animations of their own (a line edit's clear button
// fades in and out) that are deleted only once they end. A test runs no event
// loop between its steps, so they would still be running when the program
// exits and the leak checker would report them. Installed in place of Qt's
// animation timer, this clock moves no animation until finishAll(), which runs
// every running animation to its end and deletes those meant to go when they
// stop.
class ManualAnimationClock : public QAnimationDriver
{
public:
    explicit ManualAnimationClock(QObject *parent = nullptr) : QAnimationDriver(parent)
    {
        install();
    }

    qint64 elapsed() const override { return nowMs; }

    void finishAll()
    {
        // A new animation joins the timer in two queued steps.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        // Longer than any animation of a widget or of this program.
        nowMs += 24 * 3600 * 1000;
        advance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    qint64 nowMs = 0;
};
