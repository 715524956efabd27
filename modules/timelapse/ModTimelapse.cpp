/*
 * Builds and runs the timelapse tab: a settings panel beside a stack that shows an empty page
 * until the first capture, then a TimelapseChart surface. Start asks for captures through
 * requestCapture(), and TimelapseSeries decides when each capture arrives, whether a packet or the
 * series is over, and how long the single-shot recapture timer waits before the next request. Each
 * incoming capture must match the axis mode and x length already held and fit the value and
 * capture limits before it joins the chart. Saving and opening run on TimelapseFileTask workers;
 * an opened file replaces the series and its columns join in short timed steps through
 * addOpenedColumns. The point slider, capture picker and wavelength label follow the graph's
 * selection, and the selectingPoint flag tells the module's own selections apart from the user's.
 */
#include "ModTimelapse.h"

#include "LanguageFollower.h"
#include "Notifier.h"
#include "SaveNames.h"
#include "SignalBlocking.h"
#include "Switch.h"
#include "TimelapseChart.h"
#include "TimelapseFile.h"
#include "TimelapseFileTask.h"
#include "WholeTextWidth.h"
#include "WriteFailure.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QSurface3DSeries>
#include <QSurfaceDataProxy>
#include <QTimer>
#include <QVBoxLayout>

using namespace QtDataVisualization;

namespace
{

// Set while the module itself selects a point, so that the graph's echo of
// that selection is not taken for the user's.
bool selectingPoint = false;

// These bound the capture count and interval boxes (spinBox sets each range from 1 upwards);
// MaxPackets bounds the packet boxes and MaxWavelength the range boxes, in nm.
constexpr int MaxCaptures = 100000000;
constexpr int MaxPackets = 1000000;
constexpr double MaxWavelength = 2500.0;
// This is the slider's range as built; updateSelectionRanges, called at the end of the
// constructor, replaces it with a range taken from the chart.
constexpr int DefaultSliderMaximum = 1200;
// A read file's columns join the series in steps of at most this long (and
// ModTimelapse::openStepColumns), so that the window is never held long by a
// large file.
constexpr int OpenStepMs = 20;

// Both interval combos offer these units in this order; a series reads the chosen text, not the
// index.
QStringList unitNames()
{
    return {QStringLiteral("ms"), QStringLiteral("s"), QStringLiteral("mn"), QStringLiteral("h")};
}

// The box is named and ranged from 1 to maximum, so a count or interval of 0 is never offered.
QSpinBox *spinBox(const char *name, int maximum, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(1, maximum);
    return box;
}

// The capture picker, of the fixed size of its widest range: a growing
// series changes its range at every capture, and a box of a size of its own
// would ask the whole window to lay out (and repaint) again each time.
class CapturePicker : public QSpinBox
{
public:
    explicit CapturePicker(QWidget *parent) : QSpinBox(parent) { fixSize(); }

protected:
    void changeEvent(QEvent *event) override
    {
        QSpinBox::changeEvent(event);
        // A new font or style changes how wide the widest number is drawn, so the size is measured
        // again.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            fixSize();
    }

private:
    // The size hint is measured over the widest possible range, 0 to maxCaptures - 1. The real
    // range is then put back with signals held, so that no clamped value reaches
    // manualSelectPoint, and the box is fixed at that widest size.
    void fixSize()
    {
        const int lowest = minimum();
        const int highest = maximum();
        const bool wasBlocked = blockSignalsOnce(this);
        setRange(0, TimelapseLimits::maxCaptures - 1);
        const QSize widest = sizeHint();
        setRange(lowest, highest);
        restoreSignals(this, wasBlocked);
        setFixedSize(widest);
    }
};

// The box has one decimal and runs from 0 to 2500 nm; it is accelerated so that holding an arrow
// moves faster across that wide range.
QDoubleSpinBox *wavelengthBox(const char *name, double value, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(1);
    box->setAccelerated(true);
    box->setRange(0.0, MaxWavelength);
    box->setValue(value);
    box->setSuffix(QStringLiteral(" nm"));
    return box;
}

// The page shown before the first capture: its text wraps in a narrow
// chart area, but it asks for no height by width, which would make the
// window's scrolling form as tall as the panel beside it would like to be.
class EmptyPage : public QLabel
{
public:
    using QLabel::QLabel;
    bool hasHeightForWidth() const override { return false; }
};
} // namespace

ModTimelapse::ModTimelapse(QWidget *parent)
    : QWidget(parent), recaptureTimer(new QTimer(this)), popupNotifier(new notifier(this)),
      valueLimit(TimelapseLimits::maxValues)
{
    IModuleGui::parent = parent;
    page = this;
    recaptureTimer->setObjectName(QStringLiteral("recaptureTimer"));
    // The timer is single-shot: each wait is started again only when TimelapseSeries returns a
    // rearm delay, in addCapture or recaptureTimeout.
    recaptureTimer->setSingleShot(true);
    // The form is built before it is connected: connectSlotsByName matches the on_ slots to the
    // object names that buildForm gives, and the explicit connections need the widgets to exist.
    buildForm();
    connectForm();
    // This fits the capture picker and the point slider to the chart's empty axes.
    updateSelectionRanges();
}

ModTimelapse::~ModTimelapse()
{
    cancelOpen();
}

TimelapseChart *ModTimelapse::chart() const
{
    return GV;
}

void ModTimelapse::setReferenceMaterial(const QVector<double> &x, const QVector<double> &coefficients)
{
    GV->setReflectanceCoefficients({x, coefficients});
}

void ModTimelapse::buildForm()
{
    setObjectName(QStringLiteral("ModTimelapse"));
    setWindowTitle(tr("Form"));

    MODTIM_TBS = new QGroupBox(this);
    MODTIM_TBS->setObjectName(QStringLiteral("MODTIM_TBS"));
    // The panel stays between 300 and 450 px wide; the chart stack takes the rest through its
    // stretch factor.
    MODTIM_TBS->setMinimumWidth(300);
    MODTIM_TBS->setMaximumWidth(450);

    groupBox = new QGroupBox(MODTIM_TBS);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    SBNB = spinBox("SBNB", MaxCaptures, groupBox);
    SBTC = spinBox("SBTC", MaxCaptures, groupBox);
    CBTU = new QComboBox(groupBox);
    CBTU->setObjectName(QStringLiteral("CBTU"));
    CBTU->addItems(unitNames());
    CBBURST = new Switch(groupBox);
    CBBURST->setObjectName(QStringLiteral("CBBURST"));
    CBAUTOSAVE = new Switch(groupBox);
    CBAUTOSAVE->setObjectName(QStringLiteral("CBAUTOSAVE"));
    SBNBP = spinBox("SBNBP", MaxPackets, groupBox);
    LBNBP = new QLabel(groupBox);
    LBNBP->setObjectName(QStringLiteral("LBNBP"));
    SBTCP = spinBox("SBTCP", MaxPackets, groupBox);
    LBTCP = new QLabel(groupBox);
    LBTCP->setObjectName(QStringLiteral("LBTCP"));
    CBTUP = new QComboBox(groupBox);
    CBTUP->setObjectName(QStringLiteral("CBTUP"));
    CBTUP->addItems(unitNames());
    PBST = new QPushButton(groupBox);
    PBST->setObjectName(QStringLiteral("PBST"));
    // As wide as Start or Stop needs in the language and font.
    PBST->setMinimumSize(100, 35);
    PBST->setMaximumHeight(35);
    // The packet settings and Autosave stay hidden until Burst is switched on; connectForm toggles
    // the same six widgets.
    for (QWidget *w : std::initializer_list<QWidget *>{CBAUTOSAVE, SBNBP, LBNBP, SBTCP, LBTCP, CBTUP})
        w->setVisible(false);

    auto *settings = new QGridLayout(groupBox);
    auto *capturesLabel = new QLabel(groupBox);
    // Rows run: captures, interval with its unit, Burst, packets, packet interval with its unit,
    // Autosave, then Start/Stop centred. Boxes without a unit span both value columns.
    settings->addWidget(capturesLabel, 0, 0);
    settings->addWidget(SBNB, 0, 1, 1, 2);
    auto *intervalLabel = new QLabel(groupBox);
    settings->addWidget(intervalLabel, 1, 0);
    settings->addWidget(SBTC, 1, 1);
    settings->addWidget(CBTU, 1, 2);
    settings->addWidget(CBBURST, 2, 0, 1, 3);
    settings->addWidget(LBNBP, 3, 0);
    settings->addWidget(SBNBP, 3, 1, 1, 2);
    settings->addWidget(LBTCP, 4, 0);
    settings->addWidget(SBTCP, 4, 1);
    settings->addWidget(CBTUP, 4, 2);
    settings->addWidget(CBAUTOSAVE, 5, 0, 1, 3);
    settings->addWidget(PBST, 6, 0, 1, 3, Qt::AlignHCenter);

    RBSLICETIME = new QGroupBox(MODTIM_TBS);
    RBSLICETIME->setObjectName(QStringLiteral("RBSLICETIME"));
    RB_3D = new QRadioButton(RBSLICETIME);
    RB_3D->setObjectName(QStringLiteral("RB_3D"));
    // This is checked before connectForm, so no toggled signal carries this starting state to the
    // chart.
    RB_3D->setChecked(true);
    RB_SINGLE = new QRadioButton(RBSLICETIME);
    RB_SINGLE->setObjectName(QStringLiteral("RB_SINGLE"));
    RB_TIMELINE = new QRadioButton(RBSLICETIME);
    RB_TIMELINE->setObjectName(QStringLiteral("RB_TIMELINE"));
    auto *view = new QHBoxLayout(RBSLICETIME);
    view->addWidget(RB_3D);
    view->addWidget(RB_SINGLE);
    view->addWidget(RB_TIMELINE);

    RANGEBOX = new QGroupBox(MODTIM_TBS);
    RANGEBOX->setObjectName(QStringLiteral("RANGEBOX"));
    RBWLA = new QRadioButton(RANGEBOX);
    RBWLA->setObjectName(QStringLiteral("RBWLA"));
    // Auto range is the default; like RB_3D, it is checked before any connection exists.
    RBWLA->setChecked(true);
    RBWLH = new QRadioButton(RANGEBOX);
    RBWLH->setObjectName(QStringLiteral("RBWLH"));
    // The starting range is 300 to 900 nm; the chart uses it only once Wavelength is chosen.
    SBRX1 = wavelengthBox("SBRX1", 300.0, RANGEBOX);
    SBRX2 = wavelengthBox("SBRX2", 900.0, RANGEBOX);
    auto *range = new QGridLayout(RANGEBOX);
    range->addWidget(RBWLA, 0, 0);
    range->addWidget(RBWLH, 0, 1);
    range->addWidget(SBRX1, 1, 0);
    range->addWidget(SBRX2, 1, 1);

    GBSELECTP = new QGroupBox(MODTIM_TBS);
    GBSELECTP->setObjectName(QStringLiteral("GBSELECTP"));
    SLIDE_CS = new QSlider(Qt::Horizontal, GBSELECTP);
    SLIDE_CS->setObjectName(QStringLiteral("SLIDE_CS"));
    SLIDE_CS->setRange(0, DefaultSliderMaximum);
    LABEL_NM = new QLabel(QStringLiteral("0"), GBSELECTP);
    LABEL_NM->setObjectName(QStringLiteral("LABEL_NM"));
    LABEL_NM->setAlignment(Qt::AlignCenter);
    // This picks a capture number; updateSelectionRanges keeps its range on the chart's capture
    // axis.
    SBTIME = new CapturePicker(GBSELECTP);
    SBTIME->setObjectName(QStringLiteral("SBTIME"));
    auto *selection = new QGridLayout(GBSELECTP);
    selection->addWidget(SLIDE_CS, 0, 0, 1, 2);
    selection->addWidget(LABEL_NM, 1, 0);
    selection->addWidget(SBTIME, 1, 1);

    PBCLEAR = new QPushButton(MODTIM_TBS);
    PBCLEAR->setObjectName(QStringLiteral("PBCLEAR"));
    PBCLEAR->setIcon(QIcon(QStringLiteral(":/img/img/icon_clear_dark.png")));
    PBRELOAD = new QPushButton(MODTIM_TBS);
    PBRELOAD->setObjectName(QStringLiteral("PBRELOAD"));
    PBRELOAD->setIcon(QIcon(QStringLiteral(":/img/img/icon_reload_dark.png")));
    CBYMODE = new QComboBox(MODTIM_TBS);
    CBYMODE->setObjectName(QStringLiteral("CBYMODE"));
    // There are four empty items, one per y mode, in the order of the texts set by the language
    // follower below. The index is the y mode passed to the chart, so the texts can change with
    // the language without moving any index.
    CBYMODE->addItems({QString(), QString(), QString(), QString()});
    auto *tools = new QHBoxLayout;
    tools->addWidget(PBCLEAR);
    tools->addWidget(PBRELOAD);
    tools->addWidget(CBYMODE, 1);

    auto *toolbox = new QVBoxLayout(MODTIM_TBS);
    toolbox->addWidget(groupBox);
    toolbox->addWidget(RBSLICETIME);
    toolbox->addWidget(RANGEBOX);
    toolbox->addWidget(GBSELECTP);
    toolbox->addLayout(tools);
    toolbox->addStretch(1);

    GV = new TimelapseChart(this);
    GV->setObjectName(QStringLiteral("GV"));
    // Room for the panel beside it on a 1280 px screen.
    GV->setMinimumWidth(300);
    // Modes other than Absolute need a reference, so the combo is enabled only while the chart has
    // one; referenceEnabled keeps it that way afterwards.
    CBYMODE->setEnabled(GV->hasReference());

    // The 3D graph draws nothing before its first capture, and its native
    // window would show whatever was on the screen before: a page of its own
    // stands in.
    emptyView = new EmptyPage(this);
    emptyView->setObjectName(QStringLiteral("EMPTYVIEW"));
    emptyView->setAlignment(Qt::AlignCenter);
    emptyView->setWordWrap(true);
    // Index 0 is the empty page and index 1 the chart; showChart switches between them.
    chartStack = new QStackedWidget(this);
    chartStack->addWidget(emptyView);
    chartStack->addWidget(GV);

    // The panel's texts stay whole in any font and language; on a low
    // screen it scrolls.
    keepWholeTextWidth(MODTIM_TBS);
    auto *page = new QHBoxLayout(this);
    // Only the panel scrolls, and only vertically; the chart stack takes all extra width.
    page->addWidget(verticalScrollArea(MODTIM_TBS, this));
    page->addWidget(chartStack, 1);

    // Each widget's title or text is translated again from these untranslated source strings when
    // the language changes.
    followLanguage(this, "ModTimelapse",
                   {{MODTIM_TBS, QT_TR_NOOP("Toolbox")},
                    {groupBox, QT_TR_NOOP("Capture settings")},
                    {CBBURST, QT_TR_NOOP("Burst")},
                    {CBAUTOSAVE, QT_TR_NOOP("Autosave packets")},
                    {LBNBP, QT_TR_NOOP("Number of packets")},
                    {LBTCP, QT_TR_NOOP("Packet interval")},
                    {RBSLICETIME, QT_TR_NOOP("View")},
                    {RB_3D, QT_TR_NOOP("3D")},
                    {RB_SINGLE, QT_TR_NOOP("Single Spectrum")},
                    {RB_TIMELINE, QT_TR_NOOP("Timeline")},
                    {RANGEBOX, QT_TR_NOOP("Range")},
                    {RBWLA, QT_TR_NOOP("Auto")},
                    {RBWLH, QT_TR_NOOP("Wavelength")},
                    {GBSELECTP, QT_TR_NOOP("Point Selection")},
                    {emptyView, QT_TR_NOOP("No capture yet: start a series or open a file.")},
                    {capturesLabel, QT_TR_NOOP("Number of captures")},
                    {intervalLabel, QT_TR_NOOP("Capture interval")}});
    // A running series shows Stop (its settings are locked meanwhile).
    followLanguage(PBST, [this] { PBST->setText(SBNB->isEnabled() ? tr("Start") : tr("Stop")); });
    // Only the item texts are replaced, so the selected index, and with it the chart's y mode,
    // survives a language change.
    followLanguage(CBYMODE, [this] {
        const QStringList modes{tr("Absolute"), tr("%R"), tr("%T"), tr("Absorbance")};
        for (int i = 0; i < modes.size(); ++i)
            CBYMODE->setItemText(i, modes.at(i));
    });
}

void ModTimelapse::showEvent(QShowEvent *event)
{
    // Built while the tab waits for its first capture, not when it comes.
    GV->prepareGraph();
    QWidget::showEvent(event);
}

void ModTimelapse::showChart(bool shown)
{
    // The cast gives both branches of the conditional one common type.
    chartStack->setCurrentWidget(shown ? static_cast<QWidget *>(GV) : emptyView);
}

void ModTimelapse::connectForm()
{
    // This connects on_PBST_pressed, on_PBRELOAD_pressed and on_CBAUTOSAVE_toggled by object name;
    // everything else is connected explicitly below.
    QMetaObject::connectSlotsByName(this);
    connect(recaptureTimer, &QTimer::timeout, this, &ModTimelapse::recaptureTimeout);
    connect(CBBURST, &QAbstractButton::toggled, this, [this](bool on) {
        for (QWidget *w : std::initializer_list<QWidget *>{SBNBP, LBNBP, SBTCP, LBTCP, CBTUP, CBAUTOSAVE})
            w->setVisible(on);
    });
    connect(PBCLEAR, &QPushButton::clicked, this, &ModTimelapse::onClearTimelapse);
    // Each view radio passes its checked state, so the chart hears both the mode switched off and
    // the one switched on.
    connect(RB_3D, &QRadioButton::toggled, GV, &TimelapseChart::enable3DMode);
    connect(RB_SINGLE, &QRadioButton::toggled, GV, &TimelapseChart::enableSingleMode);
    connect(RB_TIMELINE, &QRadioButton::toggled, GV, &TimelapseChart::enableTimelineMode);
    connect(GV, &TimelapseChart::referenceEnabled, CBYMODE, &QWidget::setEnabled);
    // Selections made on the graph, by clicking or through manualSelectPoint, arrive at
    // onSelectPoint.
    connect(GV->series(), &QSurface3DSeries::selectedPointChanged, this, &ModTimelapse::onSelectPoint);
    connect(SLIDE_CS, &QSlider::sliderMoved, this, &ModTimelapse::manualSelectPoint);
    // textChanged fires on every edit of the capture number, including a value clamped when
    // updateSelectionRanges sets a new range.
    connect(SBTIME, &QSpinBox::textChanged, this, &ModTimelapse::manualSelectPoint);
    connect(SBRX1, &QDoubleSpinBox::textChanged, this, &ModTimelapse::onWavelengthRangedChanged);
    connect(SBRX2, &QDoubleSpinBox::textChanged, this, &ModTimelapse::onWavelengthRangedChanged);
    connect(RBWLA, &QRadioButton::toggled, this, &ModTimelapse::onWavelengthRangedChanged);
    connect(RBWLH, &QRadioButton::toggled, this, &ModTimelapse::onWavelengthRangedChanged);
    connect(CBYMODE, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ModTimelapse::onChangedYMode);
}

void ModTimelapse::onNewCapture(QVector<double> x, QVector<double> y)
{
    // Such a capture has no known request: it sets no axis mode and gets no series timing.
    onNewCapture(std::move(x), std::move(y), std::nullopt);
}

void ModTimelapse::onNewCapture(QVector<double> x, QVector<double> y, const std::optional<CaptureRequest> &takenBy)
{
    // After the file's columns, never among them.
    addOpenedColumns(true);
    // Both checks run before anything changes. A capture on another axis, or one that would
    // overfill the series, is dropped, and either may stop a running series.
    if (!fitsSeriesAxis(y.size(), takenBy) || !roomForCapture(y.size()))
        return;
    // The first requested capture of an empty chart fixes the axis mode; fitsSeriesAxis checks
    // later captures against it.
    if (!heldInPixels && takenBy)
        holdXMode(takenBy->pixelMode);
    addCapture(x, y, TIMELAPSE_ABSOLUTE, takenBy);
}

void ModTimelapse::onCaptureLost(const QString &why)
{
    // A lost capture matters only to a running series; otherwise nothing is waiting for it.
    if (!series.isRunning())
        return;
    stopSeries();
    popupNotifier->popup(tr("The timelapse series stopped: a capture did not come (%1).").arg(why));
}

void ModTimelapse::stopSeries()
{
    // The series state, the pending recapture wait and the Start label are reset together, so no
    // later timeout asks for another capture.
    series.stop();
    recaptureTimer->stop();
    showSeriesRunning(false);
}

// One file, one x column: a capture of the other mode (1,280 sensor columns
// against 1,400 wavelengths) would be written at x that are not its own.
bool ModTimelapse::fitsSeriesAxis(int points, const std::optional<CaptureRequest> &takenBy)
{
    // Suppose the series is held in pixels and a capture arrives with pixelMode false: the capture
    // is refused. With no mode held, or for a capture without a request, only the length test
    // applies.
    const bool otherMode = heldInPixels && takenBy && takenBy->pixelMode != *heldInPixels;
    const QList<TimelapseCapture *> &held = GV->surfaceModel().captures();
    // The first held capture's x length stands for the whole series; an empty chart accepts any
    // length.
    const bool otherLength = !held.isEmpty() && held.first()->x.size() != points;
    if (!otherMode && !otherLength)
        return true;
    if (series.isRunning())
        stopSeries();
    // The message names the held mode; when none is held and only the length differs, it speaks of
    // the wavelength axis.
    popupNotifier->popup(heldInPixels.value_or(false)
                             ? tr("The timelapse series is in pixel mode: a capture on another axis does not join "
                                  "it. Clear the series to start one on that axis.")
                             : tr("The timelapse series is on the wavelength axis: a capture on another axis does "
                                  "not join it. Clear the series to start one on that axis."));
    return false;
}

void ModTimelapse::holdXMode(std::optional<bool> pixels)
{
    // nullopt frees the axis: the chart then shows wavelengths, and the next requested capture
    // sets the mode.
    heldInPixels = pixels;
    GV->setXInPixels(pixels.value_or(false));
}

// A full series stops and keeps what it holds; the user saves it and clears
// it to go on. Said once per filling.
bool ModTimelapse::roomForCapture(int points)
{
    const TimelapseSurfaceModel &held = GV->surfaceModel();
    // There are two limits: total values including this capture's points, and the number of
    // captures. Say 10,000 values are held, 1,400 more arrive and valueLimit is 11,000: the total
    // is 11,400, more than 11,000, so the capture is refused.
    if (held.valueCount() + points <= valueLimit && held.captures().size() < TimelapseLimits::maxCaptures)
        return true;
    const bool running = series.isRunning();
    if (running)
        stopSeries();
    // The popup shows on the first refusal after a clear or an open, and again whenever the
    // refusal stops a running series. Further refusals while nothing runs stay silent.
    if (!seriesFull || running) {
        popupNotifier->popup(
            tr("The timelapse series is full (%1 values, about %2): no further capture joins it. Save it, then "
               "clear it to go on.")
                .arg(held.valueCount())
                .arg(QLocale().formattedDataSize(held.valueCount() * TimelapseLimits::seriesBytesPerValue, 0)));
    }
    seriesFull = true;
    return false;
}

void ModTimelapse::addCapture(const QVector<double> &x, const QVector<double> &y, int yUnit,
                              const std::optional<CaptureRequest> &takenBy,
                              const QMap<QString, QString> &statedInFile, const QMap<QString, QString> &timing)
{
    // TimelapseSeries counts this arrival against the capture and packet counts. Its result names
    // the capture and says whether a packet or the series ended, whether to clear, and how long to
    // wait before the next request.
    const TimelapseSeries::Arrival arrival = series.captureArrived(SBNB->value(), SBNBP->value(), CBBURST->isChecked());
    auto *capture = new TimelapseCapture;
    capture->x = x;
    capture->y = y;
    capture->yUnit = yUnit;
    capture->name = arrival.name;
    capture->takenBy = takenBy;
    capture->statedInFile = statedInFile;
    capture->timing = timing;
    // The series' own request: it was timed as the series was started. A
    // capture asked otherwise (CAPTURE pressed on the tab) was not timed.
    const std::optional<TimelapseSeries::Settings> &seriesSettings = series.lastStarted();
    if (takenBy && takenBy->owner == CaptureOwner::Timelapse && seriesSettings)
        capture->timing = timelapseTimingOf(*seriesSettings);
    GV->addCapture(capture);
    // The first capture switches the stack from the empty page to the chart.
    showChart(true);

    if (arrival.packetFinished) {
        if (CBAUTOSAVE->isChecked()) {
            // Take the path prefix dir/run with counter 3: it gives dir/run_3.csv. The counter
            // grows with each saved packet and restarts at 1 whenever autosave is set up again.
            const QString fileName = autosavePath + QLatin1Char('_') + QString::number(autosaveCounter) + ".csv";
            ++autosaveCounter;
            // save takes a hold of the series before its worker starts, so the clear that may
            // follow does not touch what is being written.
            save(fileName);
            if (arrival.clearAfterSave) {
                // Clearing happens only after a save; without autosave, a finished packet stays on
                // the chart.
                GV->clear(active);
                GV->refresh(false);
            }
        }
        if (arrival.seriesOver)
            showSeriesRunning(false);
    }
    // A negative delay means no further request is due.
    if (arrival.rearmMs >= 0)
        recaptureTimer->start(arrival.rearmMs);
    // New captures widen the axes, so the picker and slider follow.
    updateSelectionRanges();
}

void ModTimelapse::onNewReference(QVector<double> x, QVector<double> y)
{
    TimelapseCapture reference;
    reference.x = x;
    reference.y = y;
    reference.name = tr("reference");
    GV->setReference(reference);
}

void ModTimelapse::onReferenceValid(bool valid)
{
    // Without a valid reference the y mode falls back to Absolute first, and that index change
    // reaches the chart through onChangedYMode.
    if (!valid)
        CBYMODE->setCurrentIndex(TIMELAPSE_ABSOLUTE);
    GV->setReferenceValid(valid);
}

void ModTimelapse::onDevParamsChanged(OrlaParams params)
{
    // The params are kept for the bit depth written into saved files.
    this->params = params;
}

void ModTimelapse::onNewTheme(THEME_T theme)
{
    GV->setTheme(theme);
    // Any other theme value leaves the icons as they are.
    if (theme == THEME_LIGHT) {
        PBCLEAR->setIcon(QIcon(QStringLiteral("://img/img/icon_clear_light.png")));
        PBRELOAD->setIcon(QIcon(QStringLiteral("://img/img/icon_reload_light.png")));
    } else if (theme == THEME_DARK) {
        PBCLEAR->setIcon(QIcon(QStringLiteral("://img/img/icon_clear_dark.png")));
        PBRELOAD->setIcon(QIcon(QStringLiteral("://img/img/icon_reload_dark.png")));
    }
}

void ModTimelapse::onClearTimelapse()
{
    // Clearing while an open's columns are still joining drops the rest of them and ends the open
    // for its listeners.
    if (addingRead) {
        addingRead.reset();
        emit openEnded();
    }
    seriesFull = false;
    // Capture names start again from the beginning.
    series.restartNumbering();
    // A running series keeps its axis; an empty chart takes the next one's.
    if (!series.isRunning())
        holdXMode(std::nullopt);
    GV->clear(active);
    GV->refresh(false);
    showChart(false);
}

void ModTimelapse::refresh(bool forceReplot)
{
    GV->refresh(forceReplot);
}

TimelapseFileHeader ModTimelapse::fileHeader() const
{
    TimelapseFileHeader header;
    // How each capture was taken, not what the panels show now.
    const QList<TimelapseCapture *> &captures = GV->captures();
    header.takenBy.reserve(captures.size());
    header.statedInFile.reserve(captures.size());
    header.timing.reserve(captures.size());
    for (const TimelapseCapture *capture : captures) {
        header.takenBy << capture->takenBy;
        header.statedInFile << capture->statedInFile;
        header.timing << capture->timing;
    }
    // Files record the held axis mode, or wavelength when none is held.
    header.xInPixels = heldInPixels.value_or(false);
    header.bitDepth = params.apparentBitDepth;
    header.timestamp = timestampNow();
    return header;
}

void ModTimelapse::save(QString filename)
{
    // An empty name or series also goes through finishSave, so saveEnded is emitted on every path.
    if (filename.isEmpty() || GV->captures().isEmpty()) {
        finishSave(nullptr, filename, TimelapseFileStatus::NoFileName);
        return;
    }
    // The series as it is now; it may change or be cleared meanwhile. Its
    // arrays are taken on the worker, and let go there once written.
    auto status = std::make_shared<TimelapseFileStatus>(TimelapseFileStatus::OpenFailed);
    // The status is shared by the worker and the finish handler and lives as long as either needs
    // it; it starts as OpenFailed.
    auto *task = new TimelapseFileTask(
        QStringLiteral("SAVEPROGRESS"), tr("Saving %1...").arg(QFileInfo(filename).fileName()),
        [series = GV->surfaceModel().holdSeries(), header = fileHeader(), filename,
         status](const TimelapseFileTask::Progress &progress) {
            *status = saveTimelapseCsv(filename, timelapseSnapshot(header, series), progress);
        },
        this);
    // finishSave runs in this object's thread, reports the status and schedules the task's
    // deletion.
    connect(task, &TimelapseFileTask::finished, this,
            [this, task, filename, status] { finishSave(task, filename, *status); });
    task->start();
}

void ModTimelapse::finishSave(TimelapseFileTask *task, const QString &fileName, TimelapseFileStatus status)
{
    if (task)
        task->deleteLater();
    // Any status other than the three named ones, OpenFailed included, is reported as a write
    // failure with its reason.
    switch (status) {
    case TimelapseFileStatus::Ok:
        popupNotifier->popup(tr("Saved"));
        break;
    case TimelapseFileStatus::NoFileName:
        popupNotifier->popup(tr("No filename. Please try again"));
        break;
    case TimelapseFileStatus::Cancelled:
        popupNotifier->popup(tr("Saving cancelled: nothing was saved, the file there is as it was."));
        break;
    default:
        popupNotifier->popup(
            WriteFailure::withReason(tr("An error occured while opening file. Please try again"), fileName));
        break;
    }
    emit saveEnded();
}

void ModTimelapse::open(QString fileName)
{
    // Only one open runs at a time: a new one drops the previous reading and any columns still
    // joining.
    cancelOpen();
    auto read = std::make_shared<TimelapseReadResult>();
    openTask = new TimelapseFileTask(
        QStringLiteral("OPENPROGRESS"), tr("Opening %1...").arg(QFileInfo(fileName).fileName()),
        [fileName, read, limit = valueLimit](const TimelapseFileTask::Progress &progress) {
            *read = readTimelapseCsv(fileName, progress, limit);
        },
        this);
    // This local copy stays fixed even if a later open replaces openTask; finishOpen compares the
    // two.
    TimelapseFileTask *task = openTask;
    connect(task, &TimelapseFileTask::finished, this, [this, task, read] { finishOpen(task, read); });
    task->start();
}

// Stops the reading under way, if any; its result is dropped.
void ModTimelapse::cancelOpen()
{
    addingRead.reset();
    delete openTask;
}

void ModTimelapse::finishOpen(TimelapseFileTask *task, const std::shared_ptr<TimelapseReadResult> &read)
{
    task->deleteLater();
    // A task replaced by a later open finishes unheard: its result is dropped and openEnded is
    // left to the newer open.
    if (task != openTask)
        return;
    openTask = nullptr;
    if (task->wasCancelled() || read->status == TimelapseFileStatus::Cancelled) {
        popupNotifier->popup(tr("Opening cancelled: the series shown is unchanged."));
    } else if (read->status == TimelapseFileStatus::OpenFailed) {
        popupNotifier->popup(read->refusal.isEmpty()
                                 ? tr("An error occured while opening file. Please try again")
                                 : tr("The file cannot be opened: %1").arg(read->refusal));
    } else if (read->status == TimelapseFileStatus::TooLarge) {
        popupNotifier->popup(read->refusal);
    } else if (read->status != TimelapseFileStatus::Ok) {
        popupNotifier->popup(tr("This file is empty or invalid"));
    } else {
        // A good read replaces the series entirely, as Clear does, and takes the axis mode the
        // file states.
        seriesFull = false;
        series.restartNumbering();
        GV->clear(active);
        GV->refresh(false);
        holdXMode(read->xInPixels);
        // The series is shown in the unit it was saved in, so that it reads as it
        // did; the other modes convert from it.
        CBYMODE->setCurrentIndex(read->yMode);
        // The columns join later in steps; addOpenedColumns emits openEnded once the last one has
        // joined.
        addingRead = read;
        nextColumn = 0;
        // From the next turn: the clear above is a step of its own.
        QTimer::singleShot(0, this, [this] { addOpenedColumns(false); });
        return;
    }
    emit openEnded();
}

void ModTimelapse::addOpenedColumns(bool all)
{
    // There is nothing to add when no open is under way or Clear has dropped it.
    if (!addingRead)
        return;
    // Held here: the columns may be dropped (Clear) while they join.
    const std::shared_ptr<TimelapseReadResult> read = addingRead;
    QElapsedTimer clock;
    clock.start();
    // The first column shows the chart in the empty page's place (its window
    // mapped, the tab laid out again): a step of its own.
    const int step = nextColumn == 0 ? 1 : openStepColumns;
    // With all set, every remaining column joins at once, because a live capture must come after
    // them; otherwise at most step columns join. For 100 columns, with nextColumn 1 and
    // openStepColumns 25, this step ends at 26, or sooner if 20 ms pass.
    const int stepEnd = all ? read->columns.size() : std::min(read->columns.size(), nextColumn + step);
    // In steps, the clock is checked before each column, so at least one column joins per call
    // even if that column alone takes longer than OpenStepMs.
    while (nextColumn < stepEnd && (all || clock.elapsed() < OpenStepMs)) {
        const TimelapseColumn &column = read->columns.at(nextColumn++);
        // File columns carry the file's y mode and no request; nextColumn - 1 is the index of the
        // column just taken, used to look up its metadata.
        addCapture(column.first, column.second, read->yMode, std::nullopt, read->statedInFile.value(nextColumn - 1),
                   read->timingInFile.value(nextColumn - 1));
    }
    // With columns left, the next step is queued behind pending events, so the window can repaint
    // and answer the user between steps.
    if (nextColumn < read->columns.size()) {
        QTimer::singleShot(0, this, [this] { addOpenedColumns(false); });
        return;
    }
    addingRead.reset();
    // This is said only once, after every column has joined.
    if (read->lastRowCut)
        popupNotifier->popup(tr("The last row is cut short (the file may be incomplete): it was not read."));
    emit openEnded();
}

void ModTimelapse::onUISave()
{
    // A series with no recorded start stamp is named by the current time.
    const QString stamp = seriesStamp == QLatin1String("null") ? timestampNow() : seriesStamp;
    const QString filters =
        QStringList{tr("Comma-separated values") + " (*.csv)", tr("Text spectral file") + " (*.txt)",
                    tr("Spectroscopic file format") + " (*.spc)"}
            .join(QStringLiteral(";;"));
    // Whatever filter or suffix is chosen, the file is a timelapse CSV file.
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save graph as..."), startFolder(lastSaveFolderKey) + QLatin1Char('/') + saveFileStem(stamp), filters);
    // Cancelled, or a replacement declined: nothing saved, nothing to say.
    if (path.isEmpty())
        return;
    rememberFolder(lastSaveFolderKey, path);
    save(path);
}

void ModTimelapse::onUIOpen()
{
    // The path is empty when the dialog is cancelled; the folder is remembered only when a file
    // was chosen.
    const QString path = QFileDialog::getOpenFileName(this, tr("Open timelapse"), startFolder(lastOpenFolderKey),
                                                      tr("Comma-separated values") + " (*.csv)");
    if (!path.isEmpty())
        rememberFolder(lastOpenFolderKey, path);
    open(path);
}

void ModTimelapse::on_PBST_pressed()
{
    // Pressing while running stops the series and keeps the captures it holds.
    if (series.isRunning()) {
        series.stop();
        showSeriesRunning(false);
        return;
    }
    // The settings are read now, from boxes the running series keeps; the packet settings are read
    // even when Burst is off.
    TimelapseSeries::Settings settings;
    settings.captures = SBNB->value();
    settings.captureInterval = SBTC->value();
    settings.captureUnit = CBTU->currentText();
    settings.burst = CBBURST->isChecked();
    settings.packets = SBNBP->value();
    settings.packetInterval = SBTCP->value();
    settings.packetUnit = CBTUP->currentText();
    // A wait left over from an earlier series must not fire into the new one.
    recaptureTimer->stop();
    series.start(settings);
    // Before the request: a capture may come back inside it.
    showSeriesRunning(true);
    startCapture();
}

void ModTimelapse::recaptureTimeout()
{
    // Given the capture count, the series decides whether this timeout asks for a capture, rearms
    // the wait, or both.
    const TimelapseSeries::Timeout step = series.timeout(SBNB->value());
    if (step.rearmMs >= 0)
        recaptureTimer->start(step.rearmMs);
    if (step.request)
        startCapture();
}

void ModTimelapse::startCapture()
{
    // The first capture of an empty chart stamps the series, and onUISave uses that stamp for the
    // file name.
    if (GV->captures().isEmpty())
        seriesStamp = timestampNow();
    emit requestCapture();
}

void ModTimelapse::on_PBRELOAD_pressed()
{
    GV->resetCamera();
}

void ModTimelapse::onChangedYMode(int index)
{
    // Indexes outside the y modes, such as -1 from an emptied combo, are ignored.
    if (index >= TIMELAPSE_ABSOLUTE && index <= TIMELAPSE_ABSORBANCE)
        GV->setYMode(index);
}

void ModTimelapse::on_CBAUTOSAVE_toggled(bool checked)
{
    // Unchecking just stops autosaving; the earlier path stays stored.
    if (!checked)
        return;
    const QString directory = QFileDialog::getExistingDirectory(
        this, tr("Open Directory"), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // Any cancelled or refused step unchecks the switch, so autosave stays on only with a
    // directory and an accepted prefix.
    if (directory.isEmpty()) {
        CBAUTOSAVE->setChecked(false);
        return;
    }
    bool accepted = false;
    const QString prefix =
        QInputDialog::getText(this, tr("Chose a file prefix"), tr("prefix :"), QLineEdit::Normal, QString(), &accepted);
    if (!accepted) {
        CBAUTOSAVE->setChecked(false);
        return;
    }
    const QString refusal = timelapsePrefixRefusal(prefix);
    if (!refusal.isEmpty()) {
        CBAUTOSAVE->setChecked(false);
        popupNotifier->popup(refusal);
        return;
    }
    autosavePath = directory + QLatin1Char('/') + prefix;
    // Numbering restarts at 1 for each new directory and prefix.
    autosaveCounter = 1;
}

void ModTimelapse::onWavelengthRangedChanged()
{
    // Only the two boxes need reordering; the radio buttons go straight to the chart.
    if (sender() == SBRX1 || sender() == SBRX2) {
        // Which box was edited and the boxes' own bounds go to the ordering. The ordered values
        // are set with signals held, so setting them does not re-enter this slot.
        const OrderedRange r = timelapseOrderedRange(SBRX1->value(), SBRX2->value(), sender() == SBRX1,
                                                     SBRX1->minimum(), SBRX1->maximum());
        for (auto [box, value] : {std::pair{SBRX1, r.lower}, std::pair{SBRX2, r.upper}}) {
            const bool wasBlocked = blockSignalsOnce(box);
            box->setValue(value);
            restoreSignals(box, wasBlocked);
        }
    }
    // Both radio toggles arrive, one off and one on; whichever button is checked decides.
    if (RBWLH->isChecked()) {
        // The chart takes whole nanometres: 412.7 becomes 412.
        GV->setWavelengthRange(static_cast<int>(SBRX1->value()), static_cast<int>(SBRX2->value()));
        GV->setAutoRangeX(false);
    } else if (RBWLA->isChecked()) {
        GV->setAutoRangeX(true);
    }
    updateSelectionRanges();
}

void ModTimelapse::manualSelectPoint()
{
    const QSurfaceDataProxy *proxy = GV->series()->dataProxy();
    // The chart turns the capture number into a surface row; a negative row means the number has
    // none.
    const int row = GV->viewRowOfCapture(SBTIME->value());
    const int column = SLIDE_CS->value();
    // The surface may hold fewer rows or points than the boxes allow (an
    // empty chart has one empty row): nothing to select there.
    if (row < 0 || row >= proxy->rowCount() || column < 0 || column >= proxy->array()->at(row)->size())
        return;
    // Six significant digits are shown: 532.123456 reads as 532.123.
    LABEL_NM->setText(QString::number(proxy->itemAt(row, column)->x(), 'g', 6));
    // The flag makes onSelectPoint ignore the echo of this selection, which would otherwise move
    // the boxes again.
    selectingPoint = true;
    GV->series()->setSelectedPoint(QPoint(row, column));
    selectingPoint = false;
}

void ModTimelapse::onSelectPoint(QPoint pos)
{
    const QSurfaceDataProxy *proxy = GV->series()->dataProxy();
    // Selections the module made itself, the invalid position sent when a selection is cleared,
    // and positions outside the surface are all ignored.
    if (!selectingPoint && pos != QSurface3DSeries::invalidSelectionPosition() && pos.x() >= 0 &&
        pos.x() < proxy->rowCount() && pos.y() >= 0 && pos.y() < proxy->array()->at(pos.x())->size()) {
        const QSurfaceDataItem *item = proxy->itemAt(pos.x(), pos.y());
        SLIDE_CS->setValue(pos.y());
        LABEL_NM->setText(QString::number(item->x(), 'g', 6));
        // The item's z is taken as the capture number. Setting it re-enters manualSelectPoint
        // through textChanged, whose own selection this slot then ignores through the flag.
        SBTIME->setValue(static_cast<int>(item->z()));
    }
    // The flag is cleared on every call, so a flag set by the module's own selection covers only
    // one echo.
    selectingPoint = false;
}

void ModTimelapse::showSeriesRunning(bool running)
{
    PBST->setText(running ? tr("Stop") : tr("Start"));
    // The capture count, interval and unit are locked while running; the burst settings stay
    // editable.
    for (QWidget *w : std::initializer_list<QWidget *>{SBNB, SBTC, CBTU})
        w->setEnabled(!running);
    emit seriesRunningChanged(running);
}

void ModTimelapse::updateSelectionRanges()
{
    const std::array<float, 6> ranges = GV->axisRanges();
    // Entries 2 and 5 of the chart's axis ranges bound the picker, the upper one less one.
    SBTIME->setRange(static_cast<int>(ranges[2]), static_cast<int>(ranges[5]) - 1);
    // The slider covers every column of the surface, from 0 to columnCount - 1.
    SLIDE_CS->setRange(0, GV->series()->dataProxy()->columnCount() - 1);
}
