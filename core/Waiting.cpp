#include "Waiting.h"

#include <QCoreApplication>
#include <QElapsedTimer>

void waitMs(float ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
}
