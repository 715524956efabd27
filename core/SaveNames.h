#pragma once

#include <QString>

// "<LastSaveDir>/<prefix><dd_MM_yyyy_HH_mm_ss>", the directory read from
// the group "Save_Import_Export" of the settings store (the home folder
// when it holds none).
QString defaultSavePath(const QString &prefix);
// Local time as "yyyy/MM/dd HH:mm:ss".
QString timestampNow();
// "save_" + text with every ' ', ':', '-' and '/' turned into '_'.
QString saveFileStem(const QString &text);
