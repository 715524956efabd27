#pragma once

#include "../core/FuzzyCompare.h"
#include "OrlaChart.h"
#include "ModalResponder.h"
#include "SpectrumObjects.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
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

// The graph of the first object of that name.
inline QCPGraph *graphOf(const OrlaChart &chart, const QString &name)
{
    const Spectrum::SpectrumBaseObject *object = chart.spectrumObjects.findByName(name);
    return object ? object->graph : nullptr;
}

// Selects every point of graph, as a click on it does.
inline void selectWhole(QCPGraph *graph)
{
    graph->setSelection(QCPDataSelection(graph->data()->dataRange()));
}

// A mouse event at pos (widget pixels), delivered at once.
inline void sendMouse(QWidget *widget, QEvent::Type type, const QPointF &pos, Qt::MouseButton button = Qt::LeftButton)
{
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    QMouseEvent event(type, pos, type == QEvent::MouseMove ? Qt::NoButton : button,
                      press ? Qt::MouseButtons(button) : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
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
        new AnsweredUntilHidden(window, "driven");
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
