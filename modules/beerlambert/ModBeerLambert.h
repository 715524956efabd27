#pragma once

#include "BaseSpectrum.h"
#include "CaptureRequest.h"
#include "IModule.h"
#include "OrlaParams.h"
#include "Theme.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QVector>
#include <QWidget>

#include <limits>
#include <memory>
#include <optional>

class BeerLambertChart;
class QTableWidgetItem;
class Ui_ModBeerLambert;
class notifier;

// One standard solution or the test solution.
struct BeerLambertDatapoint {
    QVector<double> x;
    QVector<double> absorbance; // after the reference conversion, never smoothed
    QVector<double> displayX;
    QVector<double> displayAbsorbance; // smoothed when smoothing is on
    float absorbanceAtLambda = 0.0f;
    // The wavelength absorbanceAtLambda was read at; not-a-number until read.
    double readAtLambda = std::numeric_limits<double>::quiet_NaN();
    // A standard opened from a file: its absorbance is known at this
    // wavelength only; not-a-number for a captured spectrum.
    double knownOnlyAt = std::numeric_limits<double>::quiet_NaN();
    float concentration = 0.0f; // entered for a standard, computed for the test solution
    QString name;               // also the name of its graphs and the key of every look-up
    bool isTestSolution = false;
    // A capture's name as the module gave it ("standard 2"), in the
    // language of the moment; empty for a point read from a file.
    QString givenName;
    int standardNumber = 0; // a captured standard's number
    // The request a capture answered: how it was taken. None for a point
    // read from a file, which states it in statedInFile (by
    // CaptureStatement::fileKey) as far as its file did.
    std::optional<CaptureRequest> takenBy;
    QMap<QString, QString> statedInFile;
};

// The "Beer-Lambert" tab: a calibration line of absorbance against
// concentration through captured standards, and the concentration of a test
// solution read off it.
class ModBeerLambert : public QWidget, public IModuleGui
{
    Q_OBJECT

public:
    explicit ModBeerLambert(QWidget *parent = nullptr);
    ~ModBeerLambert() override;

    // The file operations behind onUISave and onUIOpen; false (after the
    // popup) when nothing was written or read.
    bool saveToFile(const QString &path);
    bool openFile(const QString &path);

    // Read access for the host and the tests.
    const QList<BeerLambertDatapoint> &datapointList() const { return datapoints; }
    float intercept() const { return interceptA; }
    float slope() const { return slopeB; }
    QString unit() const { return concentrationUnit; }
    const OrlaParams &parameters() const { return deviceParams; }
    Ui_ModBeerLambert *form() const { return ui.get(); }

public Q_SLOTS:
    void onDarkValid(bool isValid);
    void onReferenceValid(bool isValid);
    // The answer to the oldest capture asked for the module: the test
    // solution or a standard, as asked.
    void onNewCapture(QVector<double> x, QVector<double> y);
    // The same with the request it answered: the file states how it was taken.
    void onNewCapture(QVector<double> x, QVector<double> y, const std::optional<CaptureRequest> &takenBy);
    // The oldest capture asked ended without one: its point is not taken.
    void onCaptureLost(const QString &why);
    // CAPTURE pressed on the tab: a standard.
    void captureStandard();
    void onNewReference(QVector<double> x, QVector<double> y);
    void assertClearAll();
    void clearAll();
    void recompute();
    // Replots the chart of the current inner tab.
    void refresh();
    void onUISave();
    void onUIOpen();
    void onNewTheme(THEME_T newTheme);
    void on_PBCAPTEST_pressed();
    void onDataSelected(QString datapointName, bool isSelected);
    void onDataRemoved(QString datapointName);
    void onDataRenamed(QString oldName, QString newName);
    void onCursorMoved(float newX_nm);
    void onLambdaMoved(double newX_nm);
    void on_TW1_itemClicked(QTableWidgetItem *item);
    void onItemChanged(QTableWidgetItem *item);
    void customMenuRequested(QPoint pos);
    void TW1_copy();
    void TW1_paste();
    void TW1_removeSelected();
    void on_R_currentChanged(int index);
    void on_CBSM_toggled(bool checked);
    void setConcentrationUnit(QString unit);
    void onDevParamsChanged(OrlaParams params);
    void setDatapointConcentration(int index, double conecentration);

Q_SIGNALS:
    void requestCapture();
    void devParamsChanged(OrlaParams params);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    // The name the module gives a capture, in the language in force.
    static QString capturedName(const BeerLambertDatapoint &point);
    void retranslateCapturedNames();
    void addCapture(const QVector<double> &x, const QVector<double> &y, bool convertToAbsorbance,
                    bool testSolution = false, const std::optional<CaptureRequest> &takenBy = std::nullopt);
    // The wavelength the standards opened from a file were read at, when
    // some are listed; not-a-number otherwise.
    double fileStandardsWavelength() const;
    // The n-th standard, or nullPoint.
    BeerLambertDatapoint *standardAt(int n);
    void removeDatapointByName(const QString &name);
    void resetStandardsTable();
    void appendEmptyStandardRow();
    void setTestSolutionRow(const BeerLambertDatapoint &testSolution);
    // Whether its absorbance at the wavelength is a number the line can take.
    static bool isMeasured(const BeerLambertDatapoint &datapoint);
    // The absorbance at the wavelength, or why there is none.
    static QString absorbanceText(const BeerLambertDatapoint &datapoint);
    void showConcentrationHeaders();
    QList<BeerLambertChart *> charts() const;

    std::unique_ptr<Ui_ModBeerLambert> ui;
    OrlaParams deviceParams;
    bool hasDeviceParams = false; // deviceParams came from the host, not from the default
    QList<BeerLambertDatapoint> datapoints;
    BeerLambertDatapoint nullPoint;
    BaseSpectrum referenceSpectrum;
    float interceptA = 0.0f;
    float slopeB = 0.0f;
    // One per capture asked and not answered yet, in the order asked: true
    // for the test solution, false for a standard.
    QList<bool> pendingCaptures;
    void removeTestSolution();
    QString concentrationUnit = QStringLiteral("mol/L");
    THEME_T theme = THEME_DARK;
    notifier *popup = nullptr; // child

    // The number of the next standard, shared by the whole process.
    static int standardCounter;
};
