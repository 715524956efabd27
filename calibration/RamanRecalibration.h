#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>

// The Raman laser-wavelength recalibration without widgets: its settings, the
// Raman shift, the peak choice and the corrected laser wavelength.
namespace RamanRecalibration
{

// Looked up in the program's folder.
inline constexpr char configFile[] = "utils/cfg/mod_spectrum.cfg";
inline constexpr char configObject[] = "RamanCalibrationEngine";

struct Config {
    double floorWavenumber = 100;        // smallest Raman shift (cm-1) a peak must have
    double referenceWavenumber = 191;    // known shift (cm-1) of the reference line
    double peakDetectionWindow_cm1 = 20; // read, not used
    double maximumAverageShift_nm = 20;  // largest accepted change of the laser wavelength
    double exposureMs = 500;
    double gain = 6;
    int sourceId = 0;
    int isWriteTemporary = 1; // read, not used
};

// Applies the keys present in the "RamanCalibrationEngine" object of the JSON
// text; absent keys keep their value. Without that object (or without valid
// JSON) nothing changes and the missing object is logged.
void applyConfig(const QByteArray &json, Config &config);
// As applyConfig on the file's text; a file that cannot be read changes nothing.
void readConfigFile(const QString &path, Config &config);

// Raman shift (cm-1) of a line at peakNm for a laser at laserNm.
double ramanShift(double laserNm, double peakNm);
// The laser wavelength that puts a line measured at measuredShift exactly at referenceShift.
double correctedLaserWavelength(double laserNm, double measuredShift, double referenceShift);

struct Evaluation {
    bool found = false;
    double newLaserWavelength = 0; // the old one when nothing was found
    QList<QPointF> peaks;
    // Why nothing was found; empty when found.
    QString failure;
};

// Picks the peak whose shift (at or above the floor) lies nearest the
// reference shift, earlier peaks winning ties, and corrects the laser
// wavelength when the change stays below the limit. A laser wavelength that
// is not above 0 finds nothing.
Evaluation evaluatePeaks(const QList<QPointF> &peaks, double laserNm, const Config &config);
// evaluatePeaks on the peaks found in the capture; a capture without two
// different values (no data, or flat) shows no line.
Evaluation evaluate(const QVector<double> &x, const QVector<double> &y, double laserNm, const Config &config);

// "(" point ", " point ... ")", the form the peak list is logged in.
QString peakListText(const QList<QPointF> &peaks);

} // namespace RamanRecalibration
