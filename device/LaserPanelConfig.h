#pragma once

#include <QByteArray>
#include <QString>

// Settings of the laser panel, read from "utils/cfg/rs232_laser.cfg": one
// JSON object whose member "Rs232Controller" holds the values.
struct LaserPanelConfig {
    static constexpr char fileName[] = "utils/cfg/rs232_laser.cfg";

    // Multiplies the slider's percentage before it is sent.
    double powerScaleFactor = 1.0;

    // Past this size the file is refused unread (a few lines are usual).
    static constexpr qint64 maxFileBytes = 64 * 1024;

    // Reads the file; a missing or unreadable file keeps the defaults
    // silently, a file without the "Rs232Controller" object says so in the
    // log, and so does a folder, a pipe, a device or a file larger than
    // maxFileBytes, refused at once. A value that is not a number reads as 0.
    static LaserPanelConfig read(const QString &path);
    static LaserPanelConfig parse(const QByteArray &json);

    // The percentage to send for a slider value: scaled, truncated toward
    // zero and kept within 0..100.
    int scaledPercent(int sliderPercent) const;
};
