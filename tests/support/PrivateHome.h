#pragma once

#include <QTemporaryDir>

// Points HOME and the XDG folders at home, so that a window built in this
// process touches none of the user's settings or data.
inline void usePrivateHome(const QTemporaryDir &home)
{
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        qputenv(name, home.path().toLocal8Bit());
}
