/*
 * Defines the board link's category; only info and above show by default.
 */
#include "DeviceLogging.h"

Q_LOGGING_CATEGORY(lcDevice, "veltranova.device", QtInfoMsg)
