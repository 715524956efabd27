#pragma once

#include <QLoggingCategory>

// Trace lines of the script link and the math engine, off by default;
// QT_LOGGING_RULES="veltranova.scripting.debug=true" shows them.
Q_DECLARE_LOGGING_CATEGORY(lcScripting)
