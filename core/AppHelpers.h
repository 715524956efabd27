#pragma once

#include "Theme.h"

#include <QByteArray>
#include <QColor>
#include <QPalette>
#include <QString>

class QObject;

// Small stateless helpers shared across the application.

// Blocks o's signals unless they already are; returns whether they were.
bool blockSignalsOnce(QObject *o);
// Pair of blockSignalsOnce: unblocks only when the signals were not blocked
// before, so an object blocked by someone else stays blocked.
void restoreSignals(QObject *o, bool wasBlocked);

// Little-endian unsigned integers from the start of a; 0 when a is too short.
quint16 readU16LE(const QByteArray &a);
quint32 readU32LE(const QByteArray &a);

// Number of leading ASCII letters and digits of bytes, at most n.
int alnumPrefixLength(const QByteArray &bytes, int n);

// "<LastSaveDir>/<prefix><dd_MM_yyyy_HH_mm_ss>", the directory read from
// the group "Save_Import_Export" of the settings store (the home folder
// when it holds none).
QString defaultSavePath(const QString &prefix);
// Local time as "yyyy/MM/dd HH:mm:ss".
QString timestampNow();
// "save_" + text with every ' ', ':', '-' and '/' turned into '_'.
QString saveFileStem(const QString &text);

// Application palette of the theme; the default palette for any other value.
QPalette themePalette(THEME_T theme);

// Logarithmic gain scale in thousandths of a decade: 10 <-> 1000.
float toLogScale(float x);
float fromLogScale(float x);

// Returns after at least ms milliseconds, spinning the event loop meanwhile;
// at once (without processing events) for ms <= 0.
void waitMs(float ms);

// Random opaque colour; each channel in 0..254.
QColor randomColor();

// x + 0.5 truncated towards zero (so -0.7 gives 0).
int roundHalfUp(float x);
