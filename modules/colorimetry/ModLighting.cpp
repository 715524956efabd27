/*
 * Runs the Colorimetry tab. It collects samples that arrive in two ways: sent from the chart
 * already in percent, or captured on its own button and related to the reference counts. Each
 * sample is resampled onto the CIE colour grid, given a colour record under the form's illuminant
 * and observer, and then listed, plotted on two chromaticity diagrams and compared by Delta E. A
 * sample's index in samples is also its point slot in both diagram views, and the two combos pick
 * by name which samples the Delta E compares. A new sample goes through addSample, buildSample and
 * showNewSample, which computes only that sample. recomputeAll and the refresh methods rebuild
 * everything after a setting, a name or a clear changes. Files are read on a worker thread and
 * shown on the GUI thread.
 */
#include "ModLighting.h"

#include "LanguageFollower.h"
#include "ui_ModLighting.h"

#include "CieTables.h"
#include "ColorimetryFile.h"
#include "FileReplacement.h"
#include "Notifier.h"
#include "NumericHelpers.h"
#include "QQGraphicsView.h"
#include "SaveNames.h"
#include "SignalBlocking.h"
#include "WriteFailure.h"

#include <QDebug>
#include <QFileDialog>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QSettings>
#include <QThread>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <limits>
#include <vector>

// Static library: its resources register only when asked to.
static void initDiagramResources()
{
    Q_INIT_RESOURCE(lighting_diagrams);
}

namespace
{

const QString settingsGroup = QStringLiteral("ModLighting");
const QString illuminantKey = QStringLiteral("Illuminant");
const QString degreeKey = QStringLiteral("Degree");

// Pixel mapping of the diagram pictures: 308 px per 0.1 of chromaticity.
constexpr double pixelsPerTenth = 308.0;
// Pixel position of chromaticity (0, 0) in each picture. Pixel rows grow downward, so
// storeDiagramPoint subtracts v from the origin row.
constexpr double origin1960X = 186.0;
constexpr double origin1960Y = 1308.0;
constexpr double origin1976X = 102.0;
constexpr double origin1976Y = 1946.0;

QString fixed4(double value)
{
    return QString::number(value, 'f', 4);
}

QString joined(const QStringList &parts)
{
    return parts.join(QStringLiteral(" , "));
}

// A sample spectrum's three pairs all set to (grid, values).
void setAllPairs(Spectrum::SpectrumBaseObject &spectrum, const QVector<double> &grid, const QVector<double> &y)
{
    // The chained assignments give all three pairs the same grid and values; buildSample later
    // overrides the processed values with fractions.
    spectrum.sourceX = spectrum.processedX = spectrum.displayX = grid;
    spectrum.sourceY = spectrum.processedY = spectrum.displayY = y;
}

QString backgroundOf(bool is1960)
{
    // Resource paths are only valid after initDiagramResources has run, which the constructor does
    // before decoding them.
    return is1960 ? QStringLiteral(":/img/img/CIE_1960_UCS.png") : QStringLiteral(":/img/img/CIE_1976_UCS.png");
}

} // namespace

ModLighting::ModLighting(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::ModLighting>())
{
    // Must come before the background decodes below, which open these resources.
    initDiagramResources();
    IModuleGui::parent = parent;
    page = this;

    ui->setupUi(this);
    followLanguage(this, {ui->DeltaE1976, ui->DeltaE2000}, [this] { ui->retranslateUi(this); });
    // No colour rendering index is computed.
    ui->tabWidget->removeTab(2);

    popup = new notifier(this);

    const Qt::ItemFlags readOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Nine flags for the nine headers: only the sample name column can be edited, and every other
    // column is read-only.
    QList<Qt::ItemFlags> flags{readOnly | Qt::ItemIsEditable};
    for (int i = 1; i < 9; ++i)
        flags << readOnly;
    const auto headers = [] {
        return QStringList{tr("Sample"), tr("X,Y,Z"), tr("x,y"),   tr("R,G,B"), tr("u,v"),
                           tr("u',v'"),  tr("CCT"),   tr("L,a,b"), tr("L,C,H")};
    };
    ui->sampleTable->init(headers(), flags);
    // The lambda is called again on each language change, so the titles follow the translation.
    followLanguage(ui->sampleTable, [this, headers] { ui->sampleTable->setHorizontalHeaderLabels(headers()); });

    // The pictures are decoded off the GUI thread; backgroundFor waits for the result the first
    // time a diagram is drawn.
    background1960.decoded = QtConcurrent::run([] { return QImage(backgroundOf(true)); });
    background1976.decoded = QtConcurrent::run([] { return QImage(backgroundOf(false)); });
    // A sample whose index is past a view's point arrays gets no point, because storeDiagramPoint
    // checks each index against them.
    view1960 = new QQGraphicsView(ui->tab_3, diagramSlots);
    view1960->setScene(new QGraphicsScene(view1960));
    view1976 = new QQGraphicsView(ui->tab_2, diagramSlots);
    view1976->setScene(new QGraphicsScene(view1976));
    for (QQGraphicsView *view : {view1960, view1976}) {
        auto *layout = new QVBoxLayout(view->parentWidget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        // Any resize of either view redraws whichever diagram the current tab shows.
        connect(view, &QQGraphicsView::resized, this, &ModLighting::ReziseWindow);
    }
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &ModLighting::ReziseWindow);
    connect(ui->clearButton, &QPushButton::clicked, this, &ModLighting::onClearColo);

    // The saved setting is the combo index, so this order is what a stored index refers to.
    ui->CB_ILLUMINANT->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D50"),
                                 QStringLiteral("D65"), QStringLiteral("E")});
    // Runs before the signals below are connected, so restoring the form neither saves settings
    // nor recomputes; onChangedIlluminant is then called once at the end to load the illuminant
    // table.
    loadSettings();

    connect(ui->CB_ILLUMINANT, &QComboBox::currentTextChanged, this, &ModLighting::onChangedIlluminant);
    connect(ui->RB_10, &QRadioButton::clicked, this, &ModLighting::onChangedDegree);
    connect(ui->RB_2, &QRadioButton::clicked, this, &ModLighting::onChangedDegree);
    // Changing either selection recomputes everything, which includes the Delta E between the
    // named samples.
    connect(ui->CBLIST_Sample1, qOverload<int>(&QComboBox::currentIndexChanged), this, &ModLighting::recomputeAll);
    connect(ui->CBLIST_Sample2, qOverload<int>(&QComboBox::currentIndexChanged), this, &ModLighting::recomputeAll);
    connect(ui->sampleTable, &CustomTable::cellChanged, this, &ModLighting::onTableEdited);
    connect(ui->PB_CAPTURE, &QPushButton::pressed, this, &ModLighting::onCaptureButtonPressed);

    onChangedIlluminant();
    // At start every condition is false, so the button is disabled and its tooltip lists the
    // board, dark and reference sentences.
    showCaptureConditions();
}

ModLighting::~ModLighting()
{
    // A read is bounded in size: it ends soon.
    if (fileReader) {
        // Waiting keeps the thread object from being deleted while its function still runs.
        fileReader->wait();
        delete fileReader;
    }
}

bool ModLighting::isEmpty() const
{
    return samples.empty();
}

int ModLighting::observerDegree() const
{
    // observerFlag is 0 for the 2° observer and 1 for the 10° observer.
    return observerFlag ? OBSERVER_10_DEGREES : OBSERVER_2_DEGREES;
}

// ---- settings and form ----

void ModLighting::loadSettings()
{
    QSettings settings;
    settings.beginGroup(settingsGroup);
    if (settings.contains(illuminantKey)) {
        const int index = settings.value(illuminantKey).toInt();
        if (index != ui->CB_ILLUMINANT->currentIndex())
            ui->CB_ILLUMINANT->setCurrentIndex(index);
    } else {
        // With no saved value, illuminant E is selected.
        ui->CB_ILLUMINANT->setCurrentIndex(ILLUMINANT_E);
    }
    if (settings.contains(degreeKey)) {
        const int degree = settings.value(degreeKey).toInt();
        // A saved degree that is neither observer leaves the radio buttons and observerFlag as
        // they are.
        if (degree == OBSERVER_2_DEGREES) {
            ui->RB_2->setChecked(true);
            observerFlag = 0;
        } else if (degree == OBSERVER_10_DEGREES) {
            ui->RB_10->setChecked(true);
            observerFlag = 1;
        }
    } else {
        ui->RB_2->setChecked(true);
        observerFlag = 0;
    }
}

void ModLighting::saveSettings()
{
    QSettings settings;
    settings.beginGroup(settingsGroup);
    settings.setValue(illuminantKey, ui->CB_ILLUMINANT->currentIndex());
    settings.setValue(degreeKey, ui->RB_2->isChecked() ? OBSERVER_2_DEGREES : OBSERVER_10_DEGREES);
}

void ModLighting::onChangedIlluminant()
{
    // Saves both settings, not just the illuminant.
    saveSettings();
    illuminantNumber = illuminantIndex(ui->CB_ILLUMINANT->currentText());
    // computeColorimetry reads the illuminant from processedY, so the new table takes effect at
    // the recompute that follows.
    illuminant.processedY = CieTables::illuminantTable(illuminantNumber);
    recomputeAll();
}

void ModLighting::onChangedDegree()
{
    saveSettings();
    if (ui->RB_10->isChecked())
        observerFlag = 1;
    else if (ui->RB_2->isChecked())
        observerFlag = 0;
    recomputeAll();
}

// ---- host slots ----

void ModLighting::onDevParamsChanged(OrlaParams params)
{
    deviceParams = params;
}

void ModLighting::onDarkChanged(bool isDarkValid)
{
    ui->CB_Dark->setChecked(isDarkValid);
    // The tooltip and enabled state are recomputed from all four conditions after each change.
    captureConditions.darkValid = isDarkValid;
    showCaptureConditions();
}

void ModLighting::onRefValidChanged(bool isValid)
{
    ui->CB_Reference->setChecked(isValid);
    captureConditions.referenceValid = isValid;
    showCaptureConditions();
}

void ModLighting::onBoardReady(bool ready)
{
    captureConditions.boardReady = ready;
    showCaptureConditions();
}

void ModLighting::showCaptureConditions()
{
    const QStringList missing = colorimetryCaptureMissing(captureConditions);
    ui->PB_CAPTURE->setEnabled(missing.isEmpty());
    ui->PB_CAPTURE->setToolTip(missing.isEmpty() ? tr("Capture a new sample")
                                                 : tr("Capture needs:") + QLatin1Char('\n') + missing.join('\n'));
}

void ModLighting::onNewTheme(THEME_T)
{
}

void ModLighting::onNewReference(const Spectrum::SpectrumBaseObject &spectrum)
{
    // Ticked as soon as data arrives, whatever onRefValidChanged last reported.
    ui->CB_Reference->setChecked(true);
    // The capture carries its data in the processed pair only.
    LightingSpectrum copy;
    copy = spectrum;
    // resampleSpectrum prefers the display pair when it is not empty, so the processed data is
    // copied into it first.
    copy.displayX = copy.processedX;
    copy.displayY = copy.processedY;
    // The resampled reference serves requests over the intercom, while the raw counts at the
    // chart's own wavelengths serve this tab's captures.
    reference = resampleSpectrum(copy);
    referenceCounts = {spectrum.processedX, spectrum.processedY};
}

void ModLighting::setReferenceMaterial(QVector<double> x, QVector<double> coefficients)
{
    LightingSpectrum material;
    material.sourceX = material.processedX = material.displayX = x;
    material.sourceY = material.processedY = material.displayY = coefficients;
    // Kept twice in the same way as the reference: resampled for intercom requests, raw for
    // colorimetryPercentOfReference.
    referenceMaterial = resampleSpectrum(material);
    materialCurve = {x, coefficients};
}

void ModLighting::onCaptureButtonPressed()
{
    // A second press while a capture is pending is ignored.
    if (captureConditions.captureWaiting)
        return;
    // The dark state at the press is remembered so that colorimetryDarkAsAsked can undo a change
    // made while the capture travels.
    ownCaptureWithDark = captureConditions.darkValid;
    // Set before the signal is emitted, so an answer delivered during the emit already finds the
    // tab waiting.
    setOwnCaptureWaiting(true);
    emit captureRequested();
}

void ModLighting::setOwnCaptureWaiting(bool waiting)
{
    captureConditions.captureWaiting = waiting;
    showCaptureConditions();
}

void ModLighting::onOwnCapture(const Spectrum::SpectrumBaseObject &capture, bool darkSubtracted,
                               const QVector<double> &dark)
{
    LightingSpectrum asAsked;
    asAsked.name = capture.name;
    asAsked.processedX = capture.processedX;
    // Only the processed pair is carried over, which is all the capture holds.
    asAsked.processedY = colorimetryDarkAsAsked(capture.processedY, ownCaptureWithDark, darkSubtracted, dark);
    // forceImport false: the capture is taken as this tab's own only while it is still waiting.
    importSpectrum(asAsked, false);
}

void ModLighting::onCaptureLost(const QString &)
{
    // A lost capture frees the button so the user can ask again.
    setOwnCaptureWaiting(false);
}

void ModLighting::importSpectrum(const Spectrum::SpectrumBaseObject &spectrum, bool forceImport)
{
    // A spectrum sent from the chart is already in percent; a capture this
    // tab asked for is counts until it is related to the reference.
    const bool ownCapture = captureConditions.captureWaiting && !forceImport;
    if (!ownCapture && !forceImport)
        return;
    // Cleared before measuring, so a refused capture also frees the button.
    setOwnCaptureWaiting(false);
    if (ownCapture)
        addMeasuredSample(spectrum);
    else
        addSample(spectrum);
}

void ModLighting::addMeasuredSample(const Spectrum::SpectrumBaseObject &capture)
{
    // The reference may be flagged valid before its data has reached this tab; without counts
    // there is nothing to divide by.
    if (referenceCounts.y.isEmpty()) {
        popup->popup(tr("Take a reference (REFERENCE on the Spectrum tab)."));
        return;
    }
    const BaseSpectrum percent =
        colorimetryPercentOfReference({capture.processedX, capture.processedY}, referenceCounts, materialCurve);
    const QString refusal = colorimetryMeasureRefusal(referenceCounts, percent);
    if (!refusal.isEmpty()) {
        popup->popup(refusal);
        return;
    }
    QStringList names;
    for (const auto &sample : samples)
        names << sample->name;
    LightingSpectrum measured;
    // The capture's name is numbered against every current sample; a capture named "Sample" with
    // no sample yet becomes "Sample 1".
    measured.name = colorimetryNumberedName(capture.name, names);
    measured.processedX = percent.x;
    measured.processedY = percent.y;
    addSample(measured);
}

void ModLighting::addSample(const Spectrum::SpectrumBaseObject &spectrum)
{
    // NaN fails the `< 0` clamp in resampleSpectrum, so grid points without a value stay NaN and
    // are caught here.
    const LightingSpectrum resampled = resampleSpectrum(spectrum);
    const QString refusal = colorimetryNoValueRefusal(resampled.displayX, resampled.displayY);
    if (!refusal.isEmpty()) {
        popup->popup(refusal);
        return;
    }
    // buildSample puts the values as fractions in the processed pair, which is what
    // computeColorimetry reads.
    samples.push_back(std::make_unique<LightingSpectrum>(buildSample(resampled)));
    showNewSample();
}

// The earlier samples keep their values: only the new one is computed, listed
// and drawn, so a long list costs no more per sample than a short one.
void ModLighting::showNewSample()
{
    // The new sample's index is also its slot in both diagrams.
    const int i = int(samples.size()) - 1;
    LightingSpectrum &sample = *samples.back();
    // Only the new sample is computed, against the form's current illuminant and observer.
    if (!sample.processedY.isEmpty())
        computeColorimetry(sample.processedY, sample.record, observerDegree());
    // As a refill would: the selection stays, or moves to the newest of its name.
    for (QComboBox *combo : {ui->CBLIST_Sample1, ui->CBLIST_Sample2}) {
        const bool wasBlocked = blockSignalsOnce(combo);
        const QString previous = combo->currentText();
        combo->addItem(sample.name);
        // The first item is selected. After that, the selection moves only when the new sample has
        // the selected name; with "A" selected, adding another "A" selects the newer one.
        if (combo->count() == 1 || sample.name == previous)
            combo->setCurrentIndex(combo->count() - 1);
        restoreSignals(combo, wasBlocked);
    }
    // Points are stored before they are drawn, and the Delta E is updated before its labels are
    // set.
    storeSamplePoints(i, sample.record);
    addDiagramPoint(view1960, i);
    addDiagramPoint(view1976, i);
    updateDeltaE();
    appendResultsRow(sample);
    showDeltaE();
}

void ModLighting::importSpectrumFromIntercom(QString sampleName, BaseSpectrum spectrum, uint8_t illuminantEnumVal,
                                             uint8_t degreeEnumVal)
{
    // The request's illuminant and observer serve this evaluation only: the
    // module's own computations keep what its form shows.
    const QVector<double> &requestIlluminant = CieTables::illuminantTable(illuminantEnumVal);
    // Any nonzero degree value selects the 10° observer.
    const int requestDegree = degreeEnumVal ? OBSERVER_10_DEGREES : OBSERVER_2_DEGREES;

    LightingSpectrum source;
    source.name = sampleName;
    setAllPairs(source, spectrum.x, spectrum.y);
    LightingSpectrum resampled = resampleSpectrum(source);

    const int points = resampled.processedY.size();
    // Both the reference and the material must already be on the grid; otherwise the request is
    // dropped and nothing is emitted.
    if (reference.processedX.size() != points || referenceMaterial.processedY.size() != points) {
        qDebug() << "[LIGHTING] Error : invalid length";
        return;
    }
    // Where the reference holds no light the spectrum has no value, and the
    // answer's colour none either: not the colour of a sample at 0 there.
    QVector<double> related(points);
    for (int i = 0; i < points; ++i) {
        // value(i) gives 0 past the end, which takes the NaN branch.
        const double ref = reference.displayY.value(i);
        // For example, a sample of 40 with material coefficient 0.9 against a reference of 80
        // gives 40 × 0.9 × 100 / 80 = 45 percent.
        related[i] = ref > 0 ? resampled.displayY[i] * referenceMaterial.displayY.value(i) * 100.0 / ref
                             : std::numeric_limits<double>::quiet_NaN();
    }
    setAllPairs(resampled, resampled.displayX, related);

    // buildSample divides by 100, so 45 becomes 0.45; NaN stays NaN.
    LightingSpectrum sample = buildSample(resampled);
    // The record is sent back only and is not added to samples.
    Colorimetry::computeColorimetry(sample.processedY.constData(), requestIlluminant.constData(), requestDegree,
                                    sample.record);
    emit scriptColourReady(sampleName, sample.record);
}

// ---- samples ----

LightingSpectrum ModLighting::resampleSpectrum(const Spectrum::SpectrumBaseObject &source)
{
    // The display pair is used when present, otherwise the processed pair.
    const bool useDisplay = !source.displayX.isEmpty();
    const QVector<double> &x = useDisplay ? source.displayX : source.processedX;
    const QVector<double> &y = useDisplay ? source.displayY : source.processedY;
    // Only points present in both x and y are used.
    const int n = qMin(x.size(), y.size());

    // Sized by the spectrum: no fixed limit on its length.
    const std::vector<float> xs(x.cbegin(), x.cbegin() + n);
    const std::vector<float> ys(y.cbegin(), y.cbegin() + n);
    std::vector<float> gridX(CieTables::gridPoints);
    std::vector<float> gridY(CieTables::gridPoints);
    resampleUniform(xs.data(), ys.data(), n, float(CieTables::gridStart), float(CieTables::gridStep), gridX.data(),
                    gridY.data(), CieTables::gridPoints);

    QVector<double> values(CieTables::gridPoints);
    for (int i = 0; i < CieTables::gridPoints; ++i)
        values[i] = gridY[size_t(i)] < 0.0f ? 0.0 : double(gridY[size_t(i)]);

    LightingSpectrum out;
    // source is typed as the base class, so the base overload runs and out keeps a default record.
    out = source;
    setAllPairs(out, CieTables::gridWavelengths(), values);
    return out;
}

LightingSpectrum ModLighting::buildSample(const LightingSpectrum &resampled)
{
    LightingSpectrum sample;
    // The cast picks the base overload, so the sample's record starts default and is computed
    // afterwards.
    sample = static_cast<const Spectrum::SpectrumBaseObject &>(resampled);
    const QVector<double> grid = CieTables::gridWavelengths();
    // Per the LightingSpectrum layout, processedY holds fractions while source and display keep
    // percent.
    QVector<double> fractions = resampled.displayY;
    for (double &v : fractions)
        v /= 100.0;
    sample.sourceX = sample.processedX = sample.displayX = grid;
    sample.sourceY = sample.displayY = resampled.displayY;
    sample.processedY = fractions;
    return sample;
}

void ModLighting::computeColorimetry(const QVector<double> &sampleFractions, ColorimetryRecord &record,
                                     int degree) const
{
    // A short sample or illuminant leaves the record unchanged rather than reading past the end.
    if (sampleFractions.size() < CieTables::gridPoints || illuminant.processedY.size() < CieTables::gridPoints)
        return;
    Colorimetry::computeColorimetry(sampleFractions.constData(), illuminant.processedY.constData(), degree, record);
}

float ModLighting::deltaE2000(const LabValue &first, const LabValue &second)
{
    return Colorimetry::deltaE2000(first, second);
}

void ModLighting::recomputeAll()
{
    ui->tabWidget->setCurrentIndex(ui->tabWidget->currentIndex());

    for (size_t i = 0; i < samples.size(); ++i) {
        LightingSpectrum &sample = *samples[i];
        // Samples read from a file have no points and keep their values.
        if (!sample.processedY.isEmpty())
            computeColorimetry(sample.processedY, sample.record, observerDegree());
        // Points are stored for every sample, but the diagrams are redrawn only when at least one
        // sample exists.
        storeSamplePoints(int(i), sample.record);
    }
    if (!samples.empty()) {
        drawDiagram(view1960);
        drawDiagram(view1976);
    }
    updateDeltaE();
    refreshResultsTable();
}

// Between the last samples named as the two selections, when both exist.
void ModLighting::updateDeltaE()
{
    const LightingSpectrum *first = nullptr;
    const LightingSpectrum *second = nullptr;
    const QString name1 = ui->CBLIST_Sample1->currentText();
    const QString name2 = ui->CBLIST_Sample2->currentText();
    for (const auto &sample : samples) {
        // The loop runs to the end, so when names repeat the last sample with that name is the one
        // compared.
        if (sample->name == name1)
            first = sample.get();
        if (sample->name == name2)
            second = sample.get();
    }
    // When either name matches no sample, the previous Delta E values stay.
    if (first && second) {
        const LabValue lab1 = Colorimetry::labOf(first->record);
        const LabValue lab2 = Colorimetry::labOf(second->record);
        deltaE1976 = Colorimetry::deltaE1976(lab1, lab2);
        deltaE2000Value = double(deltaE2000(lab1, lab2));
    }
}

void ModLighting::refreshResultsTable()
{
    // Rebuilds every row from the records; no sample is recomputed here.
    ui->sampleTable->clearRows();
    for (const auto &sample : samples)
        appendResultsRow(*sample);
    showDeltaE();
}

void ModLighting::appendResultsRow(const LightingSpectrum &sample)
{
    CustomTable *table = ui->sampleTable;
    using R = ColorimetryRecord;
    const ColorimetryRecord &r = sample.record;
    // The row count before insertion is the index at which the cells are written.
    const int row = table->rowCount();
    table->insertRow(-1);
    // R, G and B are shown with no decimals, and CCT as whole kelvin.
    const QStringList cells{
        sample.name,
        joined({fixed4(r.at(R::X)), fixed4(r.at(R::Y)), fixed4(r.at(R::Z))}),
        joined({fixed4(r.at(R::CHROMA_X)), fixed4(r.at(R::CHROMA_Y))}),
        joined({QString::number(r.at(R::RED), 'f', 0), QString::number(r.at(R::GREEN), 'f', 0),
                QString::number(r.at(R::BLUE), 'f', 0)}),
        joined({fixed4(r.at(R::U_STAR)), fixed4(r.at(R::V_STAR))}),
        joined({fixed4(r.at(R::U_PRIME)), fixed4(r.at(R::V_PRIME))}),
        QString::number(r.cct) + QLatin1Char('K'),
        joined({fixed4(r.at(R::L_STAR)), fixed4(r.at(R::A_STAR)), fixed4(r.at(R::B_STAR))}),
        joined({fixed4(r.at(R::L_STAR_LCH_AB)), fixed4(r.at(R::C_STAR_AB)), fixed4(r.at(R::HUE_AB))}),
    };
    for (int c = 0; c < cells.size(); ++c)
        table->setCellText(row, c, cells.at(c));
}

void ModLighting::showDeltaE()
{
    ui->DeltaE1976->setText(fixed4(deltaE1976));
    ui->DeltaE2000->setText(fixed4(deltaE2000Value));
}

void ModLighting::refreshSampleCombos()
{
    QComboBox *const combos[] = {ui->CBLIST_Sample1, ui->CBLIST_Sample2};
    for (QComboBox *combo : combos) {
        // Signals are blocked so that refilling does not trigger a recompute per item; one
        // recomputeAll runs at the end.
        const bool wasBlocked = blockSignalsOnce(combo);
        const QString previous = combo->currentText();
        combo->clear();
        for (const auto &sample : samples)
            combo->addItem(sample->name);
        int index = 0;
        // Searching from the end selects the newest item carrying the previous name; when none
        // matches, the first item is selected.
        for (int i = combo->count() - 1; i >= 0; --i) {
            if (combo->itemText(i) == previous) {
                index = i;
                break;
            }
        }
        combo->setCurrentIndex(index);
        restoreSignals(combo, wasBlocked);
    }
    recomputeAll();
}

void ModLighting::onTableEdited(int row, int col, QString newText)
{
    // Only the name column renames a sample, with commas replaced by ';' as the file writer needs.
    if (row >= 0 && size_t(row) < samples.size() && col == 0)
        samples[size_t(row)]->name = colorimetrySampleName(newText);
    refreshSampleCombos();
    refreshResultsTable();
}

void ModLighting::onClearColo()
{
    samples.clear();
    // With samples empty, the combos empty out and recomputeAll finds nothing to compare.
    refreshSampleCombos();
    // Zeroed here because updateDeltaE leaves the values alone when no sample matches.
    deltaE1976 = 0.0;
    deltaE2000Value = 0.0;
    clearDiagramPoints(view1960);
    clearDiagramPoints(view1976);
    refreshResultsTable();
    // recomputeAll skips drawing when samples is empty, so the emptied diagrams are drawn here.
    drawDiagram(view1960);
    drawDiagram(view1976);
}

// ---- diagrams ----

void ModLighting::setDiagramPoint(QQGraphicsView *view, int i, double u, double v, double originX, double originY,
                                  int R, int G, int B)
{
    // Unlike storeSamplePoints, this redraws the whole diagram after every point.
    storeDiagramPoint(view, i, u, v, originX, originY, R, G, B);
    drawDiagram(view);
}

void ModLighting::storeDiagramPoint(QQGraphicsView *view, int i, double u, double v, double originX, double originY,
                                    int R, int G, int B)
{
    if (i >= 0 && i < view->pointU.size())
        view->pointU[i] = float(u);
    if (i >= 0 && i < view->pointV.size())
        view->pointV[i] = float(v);
    // 308 pixels per 0.1 is 3080 per unit. For the 1976 picture, u' 0.2 gives x = 616 + 102 = 718
    // and v' 0.45 gives y = 1946 − 1386 = 560.
    const float x = float(u * pixelsPerTenth / 0.1 + originX);
    const float y = float(originY - v * pixelsPerTenth / 0.1);
    if (i >= 0 && i < view->pointX.size())
        view->pointX[i] = Colorimetry::truncatedOrMin(double(x));
    if (i >= 0 && i < view->pointY.size())
        view->pointY[i] = Colorimetry::truncatedOrMin(double(y));
    if (i >= 0 && i < view->pointColour.size())
        view->pointColour[i] = QColor(R & 0xFF, G & 0xFF, B & 0xFF);
    // addPointEllipse draws only slots marked 1.
    if (i >= 0 && i < view->pointVisible.size())
        view->pointVisible[i] = 1;
}

void ModLighting::storeSamplePoints(int i, const ColorimetryRecord &r)
{
    const int red = Colorimetry::truncatedOrMin(r.at(ColorimetryRecord::RED));
    const int green = Colorimetry::truncatedOrMin(r.at(ColorimetryRecord::GREEN));
    const int blue = Colorimetry::truncatedOrMin(r.at(ColorimetryRecord::BLUE));
    // The 1960 u equals the 1976 u', so both diagrams take U_PRIME; only v differs between them.
    storeDiagramPoint(view1960, i, r.at(ColorimetryRecord::U_PRIME), r.at(ColorimetryRecord::V_1960), origin1960X,
                      origin1960Y, red, green, blue);
    storeDiagramPoint(view1976, i, r.at(ColorimetryRecord::U_PRIME), r.at(ColorimetryRecord::V_PRIME), origin1976X,
                      origin1976Y, red, green, blue);
}

// Adds slot i's point to the scene as drawn; a scene drawn for another size
// is drawn again whole.
void ModLighting::addDiagramPoint(QQGraphicsView *view, int i)
{
    // Indices past the view's slots are ignored.
    if (i < 0 || i >= view->pointVisible.size())
        return;
    const DiagramBackground &background = backgroundFor(view);
    // drawnFor holds both the view's and its page's size; if either has changed, the scene is
    // redrawn whole.
    if (background.drawnFor != drawingSize(view)) {
        drawDiagram(view);
        return;
    }
    addPointEllipse(view, background, i);
}

QPair<QSize, QSize> ModLighting::drawingSize(const QQGraphicsView *view)
{
    return {view->size(), view->parentWidget()->size()};
}

void ModLighting::addPointEllipse(QQGraphicsView *view, const DiagramBackground &background, int i)
{
    const QImage &picture = background.picture;
    if (picture.isNull() || view->pointVisible[i] != 1)
        return;
    // Point positions are in the full picture's pixels and are scaled to the pixmap actually
    // shown; for example, x 718 in a picture 2000 wide shown at 500 gives 179.
    const int left = Colorimetry::truncatedOrMin(double(view->pointX[i]) * background.scaled.width() / picture.width());
    const int top =
        Colorimetry::truncatedOrMin(double(view->pointY[i]) * background.scaled.height() / picture.height());
    // A 10 by 10 ellipse whose top-left corner is at the point.
    view->scene()->addEllipse(left, top, 10, 10, QPen(), QBrush(view->pointColour[i]));
}

void ModLighting::setDiagramPoint1960(int i, double u, double v, int R, int G, int B)
{
    setDiagramPoint(view1960, i, u, v, origin1960X, origin1960Y, R, G, B);
}

void ModLighting::setDiagramPoint1976(int i, double u, double v, int R, int G, int B)
{
    setDiagramPoint(view1976, i, u, v, origin1976X, origin1976Y, R, G, B);
}

ModLighting::DiagramBackground &ModLighting::backgroundFor(QQGraphicsView *view)
{
    const bool is1960 = view == view1960;
    DiagramBackground &background = is1960 ? background1960 : background1976;
    // The first call blocks until the decode finishes; the decoded picture is then kept.
    if (background.picture.isNull())
        background.picture = background.decoded.result();
    const QSize size(view->width(), view->height());
    // The picture is rescaled only when the view's size has changed.
    if (background.scaledFor != size || background.scaled.isNull()) {
        background.scaled =
            QPixmap::fromImage(background.picture.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation));
        background.scaledFor = size;
    }
    return background;
}

void ModLighting::drawDiagram(QQGraphicsView *view)
{
    QGraphicsScene *scene = view->scene();
    // Clearing removes the previous pixmap and every point, so nothing is drawn twice.
    scene->clear();
    view->show();

    DiagramBackground &background = backgroundFor(view);
    scene->addPixmap(background.scaled)->setPos(0, 0);

    const QRectF pageRect(QPointF(0, 0), QSizeF(view->parentWidget()->size()));
    // The scene rect is the page's size, not the pixmap's.
    scene->setSceneRect(pageRect);
    view->fitInView(pageRect, Qt::KeepAspectRatio);

    for (int i = 0; i < view->pointVisible.size(); ++i)
        addPointEllipse(view, background, i);
    // Recorded so that addDiagramPoint can tell whether a single ellipse still fits this drawing.
    background.drawnFor = drawingSize(view);
}

void ModLighting::clearDiagramPoints(QQGraphicsView *view)
{
    view->resetSlots();
}

void ModLighting::ReziseWindow()
{
    // Index 0 draws the 1976 diagram and index 1 the 1960 one; other tabs draw nothing.
    switch (ui->tabWidget->currentIndex()) {
    case 0:
        drawDiagram(view1976);
        break;
    case 1:
        drawDiagram(view1960);
        break;
    default:
        break;
    }
}

// ---- data file ----

bool ModLighting::writeColorimetryData(const QString &path)
{
    // hasSamplesToSave shows its own message.
    if (!hasSamplesToSave())
        return false;
    if (path.isEmpty()) {
        popup->popup(tr("An error occured"));
        return false;
    }
    ColorimetryFileContent content;
    content.darkSet = ui->CB_Dark->isChecked();
    content.referenceSet = ui->CB_Reference->isChecked();
    // The illuminant is written from the number last set by onChangedIlluminant.
    content.illuminant = illuminantNumber;
    content.degree = ui->RB_2->isChecked() ? OBSERVER_2_DEGREES : OBSERVER_10_DEGREES;
    for (const auto &sample : samples) {
        content.names << sample->name;
        content.records << sample->record;
    }
    content.sample1 = ui->CBLIST_Sample1->currentText();
    content.sample2 = ui->CBLIST_Sample2->currentText();
    content.deltaE1976 = deltaE1976;
    content.deltaE2000 = deltaE2000Value;

    switch (FileReplacement::write(path, colorimetryFileText(content), true)) {
    case FileReplacement::Result::OpenFailed:
    // A refused link gets the same message as a failed open.
    case FileReplacement::Result::LinkRefused:
        popup->popup(WriteFailure::withReason(tr("An error occured while opening file. Please try again"), path));
        return false;
    case FileReplacement::Result::WriteFailed:
        popup->popup(WriteFailure::withReason(tr("An error occured"), path));
        return false;
    case FileReplacement::Result::Written:
        break;
    }
    return true;
}

void ModLighting::readColorimetryData(const QString &path)
{
    if (fileReader) {
        // The second file is not queued. colorimetryDataRead is still emitted after this returns,
        // so a caller waiting for it gets an answer.
        popup->popup(tr("Another file is being opened: open this one once it is shown."));
        QMetaObject::invokeMethod(this, &ModLighting::colorimetryDataRead, Qt::QueuedConnection);
        return;
    }
    // Shared by the worker and the finished handler, so the result outlives whichever of them ends
    // first.
    auto read = std::make_shared<std::pair<int, ColorimetryFileData>>();
    // The worker only reads the file; every widget is touched later in showColorimetryData.
    fileReader = QThread::create([path, read] { read->first = importColorimetryFile(path, read->second); });
    // With this as the context, the handler runs on the GUI thread once the worker ends.
    connect(fileReader, &QThread::finished, this, [this, read] {
        fileReader->deleteLater();
        // Cleared before the data is shown, so another read may start at once.
        fileReader = nullptr;
        showColorimetryData(read->first, read->second);
        emit colorimetryDataRead();
    });
    fileReader->start();
}

void ModLighting::showColorimetryData(int result, const ColorimetryFileData &data)
{
    // Each failure gets the file's own reason when it gave one, and a general message otherwise.
    if (result != COLORIMETRY_READ_OK) {
        if (result == COLORIMETRY_CANNOT_OPEN)
            popup->popup(data.refusal.isEmpty() ? tr("An error occured while opening file. Please try again")
                                                : tr("The file cannot be opened: %1").arg(data.refusal));
        else if (result == COLORIMETRY_EMPTY_OR_INVALID)
            popup->popup(data.refusal.isEmpty() ? tr("This file is empty or invalid")
                                                : tr("This file cannot be read: %1").arg(data.refusal));
        else
            popup->popup(tr("An error occured while opening the file"));
        return;
    }

    // Read samples are appended to those already held. Their processedY stays empty, so
    // recomputeAll keeps the record values from the file.
    for (int i = 0; i < data.records.size(); ++i) {
        auto sample = std::make_unique<LightingSpectrum>();
        sample->name = data.names.value(i);
        sample->record = data.records.at(i);
        samples.push_back(std::move(sample));
    }
    // Any degree other than 2, including the 0 of an unparsed value, selects 10°.
    if (data.degree == OBSERVER_2_DEGREES) {
        ui->RB_2->setChecked(true);
        observerFlag = 0;
    } else {
        ui->RB_10->setChecked(true);
        observerFlag = 1;
    }
    // Refills the combos and recomputes everything with the new observer.
    refreshSampleCombos();
    refreshResultsTable();

    // MatchFixedString compares without regard to case. Setting an index triggers recomputeAll,
    // which updates the Delta E for the saved pair.
    const int index1 = ui->CBLIST_Sample1->findText(data.sample1, Qt::MatchFixedString);
    if (index1 >= 0)
        ui->CBLIST_Sample1->setCurrentIndex(index1);
    const int index2 = ui->CBLIST_Sample2->findText(data.sample2, Qt::MatchFixedString);
    if (index2 >= 0)
        ui->CBLIST_Sample2->setCurrentIndex(index2);
    // Setting the illuminant runs onChangedIlluminant, which saves the setting and recomputes, but
    // only when the text actually changes.
    const int illuminantItem =
        ui->CB_ILLUMINANT->findText(illuminantName(uint32_t(data.illuminant)), Qt::MatchFixedString);
    if (illuminantItem >= 0)
        ui->CB_ILLUMINANT->setCurrentIndex(illuminantItem);
    // Said after the samples are shown, since every earlier line was read.
    if (data.lastLineCut)
        popup->popup(tr("The last line is cut short (the file may be incomplete): it was not read."));
}

void ModLighting::openColorimetryDataUI()
{
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Open lighting data file"), startFolder(lastOpenFolderKey),
                                     tr("All supported formats") + QStringLiteral(" (*.csv)") + QStringLiteral(";;") +
                                         tr("Comma-separated values") + QStringLiteral(" (*.csv)"));
    // A cancelled dialog gives an empty path; nothing is remembered or read.
    if (path.isEmpty())
        return;
    rememberFolder(lastOpenFolderKey, path);
    readColorimetryData(path);
}

bool ModLighting::hasSamplesToSave()
{
    // A non-empty list is enough; no check is made that the samples hold values.
    if (!samples.empty())
        return true;
    popup->popup(tr("No sample to save: capture or open one first."));
    return false;
}

void ModLighting::saveColorimetryDataUI()
{
    // Said before a name is asked for: there would be nothing to write under it.
    if (!hasSamplesToSave())
        return;
    // The dialog starts from a suggested name beginning "lighting_".
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save graph as..."), defaultSavePath(QStringLiteral("lighting_")),
        tr("Comma-separated values") + QStringLiteral(" (*.csv)") + QStringLiteral(";;") + tr("Lighting data"));
    // A cancelled dialog writes nothing and leaves the last save folder as it was.
    if (path.isEmpty())
        return;
    rememberFolder(lastSaveFolderKey, path);
    writeColorimetryData(path);
}
