#pragma once

#include "../core/FuzzyCompare.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <functional>

// Shared fixtures of the chart tests.

using Doubles = QVector<double>;

// n values first, first + step, ...
inline Doubles ramp(int n, double first, double step)
{
    Doubles v(n);
    for (int i = 0; i < n; ++i)
        v[i] = first + i * step;
    return v;
}

inline Doubles constant(int n, double value)
{
    return Doubles(n, value);
}

// Answers the modal dialogs (and popup menus) that code under test opens,
// one step per window, in order; each step sees the window and closes it.
// Steps left over when the driver dies were never reached.
class ModalDriver : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    explicit ModalDriver(QList<Step> steps) : steps(std::move(steps))
    {
        connect(&timer, &QTimer::timeout, this, &ModalDriver::poll);
        timer.start(5);
    }

    int remaining() const { return steps.size(); }

private:
    void poll()
    {
        QWidget *window = QApplication::activePopupWidget();
        if (!window)
            window = QApplication::activeModalWidget();
        if (!window || !window->isVisible() || window->property("driven").toBool() || steps.isEmpty())
            return;
        window->setProperty("driven", true);
        const Step step = steps.takeFirst();
        step(window);
    }

    QList<Step> steps;
    QTimer timer;
};

inline void acceptDialog(QWidget *window)
{
    static_cast<QDialog *>(window)->accept();
}

inline void rejectDialog(QWidget *window)
{
    static_cast<QDialog *>(window)->reject();
}
