#pragma once

#include "IModule.h"
#include "OrlaParams.h"
#include "Theme.h"
#include "TimelapseFile.h"
#include "TimelapseSeries.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTimer;
class Switch;
class TimelapseChart;
class TimelapseFileTask;
class notifier;

// The "Timelapse" tab: a timed series of captures, optionally in packets,
// shown as a 3D surface, saved (also automatically per packet) and reopened
// as a timelapse CSV file. It never talks to the device: it asks for one
// capture at a time with requestCapture() and receives the captures asked
// for it (its own, and CAPTURE pressed on its tab) through onNewCapture().
class ModTimelapse : public QWidget, public IModuleGui
{
    Q_OBJECT

public:
    explicit ModTimelapse(QWidget *parent = nullptr);
    ~ModTimelapse() override;

    // Never null once the module exists.
    TimelapseChart *chart() const;
    // The reference material's coefficient by wavelength, for %R.
    void setReferenceMaterial(const QVector<double> &x, const QVector<double> &coefficients);
    // The series' own schedule is running (Start pressed, not over).
    bool seriesRunning() const { return series.isRunning(); }
    // The x the series holds: sensor columns (true) or wavelengths; unset
    // while it holds nothing. Its captures are asked in this mode, and no
    // capture of the other joins it.
    std::optional<bool> seriesPixelMode() const { return heldInPixels; }
    // The values a series may hold, live or opened from a file; tests lower it.
    void setValueLimit(qint64 values) { valueLimit = values; }
    // The most columns of a file read that join the series in one turn of the
    // event loop (fewer when they take long).
    static constexpr int openStepColumns = 512;

public Q_SLOTS:
    // A capture nothing says how it was taken (a script's, a test's).
    void onNewCapture(QVector<double> x, QVector<double> y);
    // The board's answer to takenBy: the file states its source, exposure
    // and gain.
    void onNewCapture(QVector<double> x, QVector<double> y, const std::optional<CaptureRequest> &takenBy);
    // A capture asked for the series ended without one: a running series
    // stops and says why, so Stop no longer shows for a series that waits
    // for nothing.
    void onCaptureLost(const QString &why);
    void onNewReference(QVector<double> x, QVector<double> y);
    // The window's word on the reference: an outdated one serves no capture,
    // and the series is shown in counts, as the main chart is.
    void onReferenceValid(bool valid);
    void onDevParamsChanged(OrlaParams params);
    void onNewTheme(THEME_T theme);
    void onClearTimelapse();
    void refresh(bool forceReplot = false);
    // Writes the file on a worker thread, from the series as it is at the
    // call, behind a cancellable progress dialog (saveEnded follows).
    void save(QString filename);
    // Reads the file on a worker thread behind a cancellable progress dialog;
    // the series is replaced once it is read (openEnded follows either way).
    void open(QString fileName);
    void onUISave();
    void onUIOpen();

Q_SIGNALS:
    void requestCapture();
    // The series' schedule started or ended (finished, stopped, given up).
    void seriesRunningChanged(bool running);
    // An open() is over: read and shown, refused or cancelled.
    void openEnded();
    // A save() is over: written, failed or cancelled; the user was told.
    void saveEnded();

protected:
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void on_PBST_pressed();
    void recaptureTimeout();
    void startCapture();
    void on_PBRELOAD_pressed();
    void onChangedYMode(int index);
    void on_CBAUTOSAVE_toggled(bool checked);
    void onWavelengthRangedChanged();
    void manualSelectPoint();
    void onSelectPoint(QPoint pos);

private:
    // One capture or column of a file, with the Y mode its values are in
    // and, for a column, what its file stated of how it was taken and timed.
    void addCapture(const QVector<double> &x, const QVector<double> &y, int yUnit,
                    const std::optional<CaptureRequest> &takenBy, const QMap<QString, QString> &statedInFile = {},
                    const QMap<QString, QString> &timing = {});
    void buildForm();
    void connectForm();
    void showSeriesRunning(bool running);
    void updateSelectionRanges();
    void showChart(bool shown);
    // All but the Y mode and normalisation, which the save takes with the values.
    TimelapseFileHeader fileHeader() const;
    void finishSave(TimelapseFileTask *task, const QString &fileName, TimelapseFileStatus status);
    void finishOpen(TimelapseFileTask *task, const std::shared_ptr<TimelapseReadResult> &read);
    // Adds the read file's next columns for a moment, or all that are left.
    void addOpenedColumns(bool all);
    void cancelOpen();
    // Whether a live capture of this many points still fits the series' limits.
    bool roomForCapture(int points);
    // Whether a capture shares the series' x: its mode and its point count.
    bool fitsSeriesAxis(int points, const std::optional<CaptureRequest> &takenBy);
    void holdXMode(std::optional<bool> pixels);
    // Stops the running schedule (a capture lost or refused, the series full).
    void stopSeries();

    const QStringList forbiddenPrefixStrings = timelapseForbiddenPrefixStrings();

    // The form; every widget is a child of the module.
    QGroupBox *MODTIM_TBS = nullptr;
    QGroupBox *groupBox = nullptr;
    QSpinBox *SBNB = nullptr;
    QSpinBox *SBTC = nullptr;
    QComboBox *CBTU = nullptr;
    Switch *CBBURST = nullptr;
    Switch *CBAUTOSAVE = nullptr;
    QSpinBox *SBNBP = nullptr;
    QLabel *LBNBP = nullptr;
    QSpinBox *SBTCP = nullptr;
    QLabel *LBTCP = nullptr;
    QComboBox *CBTUP = nullptr;
    QPushButton *PBST = nullptr;
    QGroupBox *RBSLICETIME = nullptr;
    QRadioButton *RB_3D = nullptr;
    QRadioButton *RB_SINGLE = nullptr;
    QRadioButton *RB_TIMELINE = nullptr;
    QGroupBox *RANGEBOX = nullptr;
    QRadioButton *RBWLA = nullptr;
    QRadioButton *RBWLH = nullptr;
    QDoubleSpinBox *SBRX1 = nullptr;
    QDoubleSpinBox *SBRX2 = nullptr;
    QGroupBox *GBSELECTP = nullptr;
    QSlider *SLIDE_CS = nullptr;
    QLabel *LABEL_NM = nullptr;
    QSpinBox *SBTIME = nullptr;
    QPushButton *PBCLEAR = nullptr;
    QPushButton *PBRELOAD = nullptr;
    TimelapseChart *GV = nullptr;
    // Until the first capture the tab shows a plain page of its own in the
    // chart's place; Clear brings it back.
    QLabel *emptyView = nullptr;
    QStackedWidget *chartStack = nullptr;
    QComboBox *CBYMODE = nullptr;

    TimelapseSeries series;
    QTimer *recaptureTimer;  // child; single-shot
    OrlaParams params;       // the last record received
    notifier *popupNotifier; // child
    QString autosavePath;    // directory + "/" + prefix
    int autosaveCounter = 1;
    QString seriesStamp = QStringLiteral("null"); // when the first capture of the chart was requested
    qint64 valueLimit;
    bool seriesFull = false;                         // the live series reached its limits
    std::optional<bool> heldInPixels;                // the x mode of what the series holds
    QPointer<TimelapseFileTask> openTask;            // child while a file is read
    std::shared_ptr<TimelapseReadResult> addingRead; // the file read, while its columns join the series
    int nextColumn = 0;                              // of addingRead's
};
