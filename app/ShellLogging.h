#pragma once

#include <QLoggingCategory>

// Debug lines of the application shell, off by default; switched on with
// QT_LOGGING_RULES="veltranova.shell.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcShell)
