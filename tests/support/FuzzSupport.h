#pragma once

// What the libFuzzer targets share: a failed invariant aborts (libFuzzer
// records the input), Qt's messages are dropped, and a call known to leak
// inside Qt can be exempted from the leak check.

#include <QtGlobal>

#include <cstdlib>

// Present when the leak sanitizer is linked in.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace FuzzSupport
{

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

inline void dropQtMessages()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

// Qt 5.15's JSON parser loses the object of a duplicated key: the readers
// that parse JSON run under this guard, and only they.
class LeakCheckPause
{
public:
    LeakCheckPause()
    {
        if (__lsan_disable)
            __lsan_disable();
    }
    ~LeakCheckPause()
    {
        if (__lsan_enable)
            __lsan_enable();
    }
    LeakCheckPause(const LeakCheckPause &) = delete;
    LeakCheckPause &operator=(const LeakCheckPause &) = delete;
};

} // namespace FuzzSupport
