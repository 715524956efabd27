#pragma once

#include "MainWindow.h"

#include <QSignalSpy>

// Presses a button that asks for a calibration file (press calls its slot)
// and waits until the file, read on a worker, is used or refused. False when
// that never comes; readAfter: true when it came only after the press
// returned, as a file read off the window's thread does.
template <typename Press>
bool calibrationFileUsed(MainWindow &window, Press press, int timeoutMs, bool *readAfter = nullptr)
{
    QSignalSpy ended(&window, &MainWindow::calibrationFileEnded);
    press();
    if (readAfter)
        *readAfter = ended.isEmpty();
    return (!ended.isEmpty() || ended.wait(timeoutMs)) && ended.size() == 1;
}
