#include "MainWindow.h"

// To be filled by the device work: timers, handshake, parameter
// distribution and the device services for scripts and the module editor.

void MainWindow::onTimerEvent_fast()
{
}

void MainWindow::onTimerEvent_slow()
{
}

// The capture time-out has no effect: a capture whose bytes never complete
// stays in flight until ABORT.
void MainWindow::captureTimedOut()
{
}

void MainWindow::onDevParamsChanged(OrlaParams)
{
}

void MainWindow::onSaveAdvancedParams()
{
}

void MainWindow::onModuleReadRequested()
{
}

void MainWindow::onModuleBlocReadRequested(uint32_t, uint32_t)
{
}

void MainWindow::onModuleWriteRequested()
{
}

void MainWindow::onModulePacketWrite(uint8_t *, uint32_t)
{
}

void MainWindow::readDeviceValues(int, uint32_t *)
{
}

void MainWindow::writeDeviceValues(int, uint32_t *, DEVICE_VALUE_TYPE_T *, uint32_t *, void *)
{
}
