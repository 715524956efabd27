#pragma once

#include <QLoggingCategory>

// Trace lines of the board link (commands written, queue and image notes,
// the parameter dump), off by default;
// QT_LOGGING_RULES="veltranova.device.debug=true" shows them.
Q_DECLARE_LOGGING_CATEGORY(lcDevice)
