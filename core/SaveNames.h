#pragma once

#include <QString>

// The settings keys (group "Save_Import_Export") of the folders last used to
// open and to save or export a file.
inline const char *const lastOpenFolderKey = "LastOpenDir";
inline const char *const lastSaveFolderKey = "LastSaveDir";

// The folder a file dialog starts in: the one stored under key while it
// exists, else the home folder (never the program's or the current folder).
QString startFolder(const char *key);
// The path up to its last "/" (empty when it has none), as the settings keep
// the last folder.
QString folderOf(const QString &path);
// Stores folderOf(filePath) under key.
void rememberFolder(const char *key, const QString &filePath);

// "<startFolder(LastSaveDir)>/<prefix><dd_MM_yyyy_HH_mm_ss>".
QString defaultSavePath(const QString &prefix);
// Local time as "yyyy/MM/dd HH:mm:ss".
QString timestampNow();
// "save_" + text with every ' ', ':', '-' and '/' turned into '_'.
QString saveFileStem(const QString &text);
