#pragma once

#include <QCoreApplication>

// Translates the texts of the timelapse tab's GUI-free parts in the tab's own
// context, so that keys and names read the same as in its form.
class TimelapseText
{
    Q_DECLARE_TR_FUNCTIONS(ModTimelapse)
};
