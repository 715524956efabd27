#pragma once

#include "BaseSpectrum.h"
#include "Colorimetry.h"
#include "ColorimetryCapture.h"
#include "IModule.h"
#include "LightingSpectrum.h"
#include "OrlaParams.h"
#include "Theme.h"

#include <QFuture>
#include <QImage>
#include <QPair>
#include <QPixmap>
#include <QSize>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QQGraphicsView;
class QThread;
struct ColorimetryFileData;
class notifier;

namespace Spectrum
{
class SpectrumBaseObject;
}

namespace Ui
{
class ModLighting;
}

// The "Colorimetry" tab: colour samples on the 380-780 nm grid, their CIE
// values under the chosen illuminant and observer, the two chromaticity
// diagrams and the colour difference between two chosen samples. Also
// answers the colour requests of scripts (intercom opcode 22 -> 21).
class ModLighting : public QWidget, public IModuleGui
{
    Q_OBJECT

public:
    static constexpr int diagramSlots = 20;

    explicit ModLighting(QWidget *parent = nullptr);
    ~ModLighting() override;

    // True while the module holds no sample.
    bool isEmpty() const;
    // The reflectance coefficients of the reference material on the device's
    // grid; resampled onto the colour grid.
    void setReferenceMaterial(QVector<double> x, QVector<double> coefficients);

    // A spectrum on the colour grid, read from its display pair, or from its
    // processed pair when that is empty. Negative values become 0; a grid
    // point next to a point without value (not a number) has none either.
    static LightingSpectrum resampleSpectrum(const Spectrum::SpectrumBaseObject &source);
    // The sample of a resampled spectrum: its values read as percentages.
    static LightingSpectrum buildSample(const LightingSpectrum &resampled);

    // The whole record under the module's illuminant.
    void computeColorimetry(const QVector<double> &sampleFractions, ColorimetryRecord &record, int degree) const;
    static float deltaE2000(const LabValue &first, const LabValue &second);

    void recomputeAll();
    void refreshResultsTable();
    void refreshSampleCombos();
    void loadSettings();
    void saveSettings();

    // The chromaticity of sample slot i in each diagram, coloured R, G, B.
    void setDiagramPoint1960(int i, double u, double v, int R, int G, int B);
    void setDiagramPoint1976(int i, double u, double v, int R, int G, int B);
    void drawDiagram(QQGraphicsView *view);
    void clearDiagramPoints(QQGraphicsView *view);

    // Writes the samples' values (popup on failure); true when written.
    bool writeColorimetryData(const QString &path);
    // Reads a file on a thread of its own and, once it is read, appends its
    // samples (popup on failure); colorimetryDataRead follows either way.
    void readColorimetryData(const QString &path);

    QQGraphicsView *diagram1960() const { return view1960; }
    QQGraphicsView *diagram1976() const { return view1976; }
    const std::vector<std::unique_ptr<LightingSpectrum>> &sampleList() const { return samples; }
    uint32_t currentIlluminant() const { return illuminantNumber; }
    uint32_t currentObserverFlag() const { return observerFlag; }
    double currentDeltaE1976() const { return deltaE1976; }
    double currentDeltaE2000() const { return deltaE2000Value; }

public Q_SLOTS:
    void onDevParamsChanged(OrlaParams params);
    void onNewReference(const Spectrum::SpectrumBaseObject &spectrum);
    void onDarkChanged(bool isDarkValid);
    void onRefValidChanged(bool isValid);
    // Whether a board is connected and ready to capture.
    void onBoardReady(bool ready);
    void onNewTheme(THEME_T theme);
    // With forceImport false only a capture the module asked for is taken.
    void importSpectrum(const Spectrum::SpectrumBaseObject &spectrum, bool forceImport = false);
    // The answer to the tab's own Capture: whether the session subtracted
    // the dark from it, and the dark it holds, so that the sample is
    // measured with the dark as it was when the capture was asked.
    void onOwnCapture(const Spectrum::SpectrumBaseObject &capture, bool darkSubtracted, const QVector<double> &dark);
    // The tab's own capture ended without one: nothing stays asked.
    void onCaptureLost(const QString &why);
    // A script's spectrum, related to the stored reference and reference
    // material, evaluated and answered; it joins no list and changes none of
    // the module's settings.
    void importSpectrumFromIntercom(QString sampleName, BaseSpectrum spectrum, uint8_t illuminantEnumVal,
                                    uint8_t degreeEnumVal);
    void saveColorimetryDataUI();
    void openColorimetryDataUI();
    void onClearColo();
    void onCaptureButtonPressed();
    void ReziseWindow();
    void onChangedIlluminant();
    void onChangedDegree();
    void onTableEdited(int row, int col, QString newText);

Q_SIGNALS:
    void captureRequested();
    // The answer to a script's colour request; the window passes it to the script link.
    void scriptColourReady(QString sampleName, ColorimetryRecord record);
    // A readColorimetryData() is over: its samples shown, or why not said.
    void colorimetryDataRead();

private:
    void showColorimetryData(int result, const ColorimetryFileData &data);
    void setDiagramPoint(QQGraphicsView *view, int i, double u, double v, double originX, double originY, int R, int G,
                         int B);
    void storeDiagramPoint(QQGraphicsView *view, int i, double u, double v, double originX, double originY, int R,
                           int G, int B);
    // False, and says so, when there is no sample to write.
    bool hasSamplesToSave();
    // Slot i of both diagrams from a sample's record.
    void storeSamplePoints(int i, const ColorimetryRecord &record);
    void addDiagramPoint(QQGraphicsView *view, int i);
    void addSample(const Spectrum::SpectrumBaseObject &spectrum);
    // A capture the module asked for, measured against the reference.
    void addMeasuredSample(const Spectrum::SpectrumBaseObject &capture);
    void showNewSample();
    void updateDeltaE();
    void appendResultsRow(const LightingSpectrum &sample);
    void showDeltaE();
    int observerDegree() const;
    // Enables the Capture button, or says in its tooltip what is missing.
    void showCaptureConditions();
    void setOwnCaptureWaiting(bool waiting);

    // A diagram's picture and its last scaling, kept so that redrawing many
    // points does not decode and rescale the picture for each of them. The
    // pictures are large: they are decoded on a worker from the start, so
    // that the first drawing (a CLEAR ALL, for one) does not hold the window.
    struct DiagramBackground {
        QFuture<QImage> decoded;
        QImage picture;
        QSize scaledFor;
        QPixmap scaled;
        QPair<QSize, QSize> drawnFor; // the view's and its page's size at the last whole drawing
    };
    DiagramBackground &backgroundFor(QQGraphicsView *view);
    static QPair<QSize, QSize> drawingSize(const QQGraphicsView *view);
    static void addPointEllipse(QQGraphicsView *view, const DiagramBackground &background, int i);

    std::unique_ptr<Ui::ModLighting> ui;
    std::vector<std::unique_ptr<LightingSpectrum>> samples; // in arrival order
    uint32_t illuminantNumber = 5;
    uint32_t observerFlag = 0;          // 0: 2 degrees, other: 10 degrees
    LightingSpectrum illuminant;        // processed y: the whole current illuminant table
    LightingSpectrum reference;         // the last reference, on the colour grid
    LightingSpectrum referenceMaterial; // coefficients of the reference material, on the colour grid
    // The same two on the device's points, which the tab's own captures are
    // measured against as the chart measures them.
    BaseSpectrum referenceCounts;
    BaseSpectrum materialCurve;
    OrlaParams deviceParams;
    double deltaE1976 = 0.0;
    double deltaE2000Value = 0.0;
    bool ownCaptureWithDark = false; // a valid dark was in force when it was asked
    ColorimetryCaptureConditions captureConditions;
    notifier *popup = nullptr;          // child
    QQGraphicsView *view1960 = nullptr; // child of the "CIE 1960" page
    QQGraphicsView *view1976 = nullptr; // child of the "CIE 1976" page
    QThread *fileReader = nullptr;      // owned while a file is read
    DiagramBackground background1960;
    DiagramBackground background1976;
};
