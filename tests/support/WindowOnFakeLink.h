#pragma once

#include "DeviceSession.h"
#include "DeviceSessionTestAccess.h"
#include "FakeByteLink.h"
#include "MainWindow.h"

#include <memory>

// A main window on an in-memory link, connected and with its device timers
// stopped, so that a test drives the session step by step.
inline std::unique_ptr<MainWindow> windowOnFakeLink(FakeByteLink *&link)
{
    auto fake = std::make_unique<FakeByteLink>();
    link = fake.get();
    link->open();
    auto window = std::make_unique<MainWindow>(std::move(fake));
    window->session->stop();
    DeviceSessionTestAccess::flags(*window->session).deviceState = 1;
    return window;
}
