#pragma once

#include "CalibrationLink.h"
#include "WavelengthCalibration.h"

#include <QCoreApplication>
#include <QString>

// The board exchanges of the calibration page, run over a CalibrationLink.
// Each returns the text to show the user (empty when nothing is shown).
namespace CalibrationExchanges
{

inline const char *const polynomialSavedMessage = QT_TRANSLATE_NOOP("MainWindow", "polynomial correction saved to flash");
inline const char *const polynomialNotWrittenMessage = QT_TRANSLATE_NOOP("MainWindow", "Unable to write the polynomial to the device. Please try again");
inline const char *const polynomialNotConfirmedMessage =
    QT_TRANSLATE_NOOP("MainWindow", "The device did not confirm the polynomial: it may not be saved. Read the device to check, or write it again");
inline const char *const fixedPointsSavedMessage = QT_TRANSLATE_NOOP("MainWindow", "Lambda/Pix values saved to flash");
inline const char *const fixedPointNotConfirmedMessage =
    QT_TRANSLATE_NOOP("MainWindow", "The device did not confirm calibration point %1 of %2: points %1 to %2 were not stored, and nothing was saved to flash. Please try again");
inline const char *const fixedPointsFailedMessage = QT_TRANSLATE_NOOP("MainWindow", "Unable to save lambda/pix values to flash. Please try again");
inline const char *const readTimedOutMessage = QT_TRANSLATE_NOOP("MainWindow", "Connection timed out while reading the device");
inline constexpr int readDeviceTimeoutMs = 5000;
inline constexpr int advancedAnswerWindowMs = 300;

// Fits the table and writes the permanent polynomial; a row that is not a
// point, a fit that cannot be computed or a line beyond the board's buffer
// sends nothing. The board does not acknowledge the write: it counts as saved
// only when GPCC then gives back what was written.
QString writePolynomial(CalibrationLink &link, const WavelengthCalibration::TablePoints &points, int degree,
                        int readBackTimeoutMs = readDeviceTimeoutMs);

// Asks for the corrections, the device dark and the advanced parameters again.
void readBackTail(CalibrationLink &link, int firmwareVersion);

// The four points are checked first: one the board cannot store sends
// nothing. Then the four WLA frames, each awaited: the first one the board
// does not acknowledge ends the write, without SAVC, and the message names
// the points not stored. Then SAVC, whose acknowledgement decides the
// message; a saved message lists what was written.
QString writeFixedPoints(CalibrationLink &link, const QStringList &wavelengthTexts, const QList<int> &pixels);

struct ReadOutcome {
    enum Kind { TimedOut, SendFailed, Ignored, Read } kind = TimedOut;
    WavelengthCalibration::StoredPolynomial polynomial;
};
// GPCC and its answer; other pieces met meanwhile are dropped.
ReadOutcome readStoredPolynomial(CalibrationLink &link, int timeoutMs = readDeviceTimeoutMs);

// SADV in its newest form, stepping down on each "not supported"; returns
// after the board has been quiet for the answer window since the last send.
// The form finally sent, or 0 when the board refused every form.
int writeAdvancedParameters(CalibrationLink &link, const FactoryFlash::AdvancedValues &values);

inline const char *const flashInitializedMessage = QT_TRANSLATE_NOOP("MainWindow", "FLASH initialized.");
inline const char *const flashNotInitializedMessage = QT_TRANSLATE_NOOP("MainWindow", "Unable to initialize FLASH. Please try again");

// What INIT FLASH writes, read from the factory page.
struct FlashSetup {
    bool fullRange = true;
    int totalBits = 18;
    int apparentBits = 18;
    QString camera; // "MT9M001", "IMX464", "IMX334"; anything else sets no camera up
    int blackLevel = 0;
    float gain = 1.0f;
    quint32 exposureMs = 200;
    QString serial;
    int startRow = 400;
    FactoryFlash::AdvancedValues advanced;
    int firmwareVersion = 0;
};

// SFFR, the camera sequence, SADV with its fallback and the read-back tail.
// A refused SADV is the board's choice and still counts as initialised; a
// command the port did not take does not.
QString initFlash(CalibrationLink &link, const FlashSetup &setup);

} // namespace CalibrationExchanges
