#pragma once

#include <QtGlobal>
#include <QtTest>

// A test that needs an input this machine may lack (a shared data folder, a
// tool, a system file): on a developer's machine it is skipped with the
// reason; in CI (the environment variable CI set) the missing input is a
// failure, so that a green run has run every test.
//
//     VN_REQUIRE_INPUT(QFileInfo::exists(folder), "the shared data folder is absent");
#define VN_REQUIRE_INPUT(present, reason)                                                                              \
    do {                                                                                                               \
        if (!(present)) {                                                                                              \
            if (qEnvironmentVariableIsSet("CI"))                                                                       \
                QFAIL(qPrintable(QStringLiteral("missing in CI: ") + QString::fromUtf8(reason)));                     \
            QSKIP(reason);                                                                                             \
        }                                                                                                              \
    } while (false)
