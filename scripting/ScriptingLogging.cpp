/*
 * Defines lcScripting; with QtInfoMsg as its threshold, its debug lines are off by default.
 */
#include "ScriptingLogging.h"

Q_LOGGING_CATEGORY(lcScripting, "veltranova.scripting", QtInfoMsg)
