/*
 * A Beer-Lambert calibration panel. Spectra arrive as captures, become absorbance against the
 * stored reference and are drawn on the captures chart; recompute reads each one at the chosen
 * wavelength, fits a line through the standards' typed concentrations and their absorbances, and
 * reads each test solution's concentration off that line. datapoints holds standards and test
 * solutions in arrival order; row n of TW1 belongs to the n-th standard in that order. Requests
 * and arrivals are matched in order through pendingCaptures, and saving and opening go through
 * BeerLambertFile.
 */
#include "ModBeerLambert.h"

#include "GraphColours.h"

#include "GraphColours.h"
#include "LanguageFollower.h"
#include "ModBeerLambertForm.h"

#include "BeerLambertAnalysis.h"
#include "BeerLambertChart.h"
#include "BeerLambertFile.h"
#include "ExtendedSourceController.h"
#include "FileReplacement.h"
#include "Notifier.h"
#include "NumericHelpers.h"
#include "ReadableFile.h"
#include "SaveNames.h"
#include "SignalBlocking.h"
#include "Switch.h"
#include "WholeTextWidth.h"
#include "WriteFailure.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

// Static, so the numbering is shared by every ModBeerLambert; it names and colours the next
// standard and returns to 1 only in clearAll.
int ModBeerLambert::standardCounter = 1;

namespace
{

// Rows the standards table shows when empty; onDataRemoved adds a row back below this count and
// recompute grows the table past it when more standards come.
constexpr int standardRows = 10;

QLabel *makeLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton *iconButton(const char *name, const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(icon));
    return button;
}

// A display-only cell: not editable (and, for the test table, not selectable).
QTableWidgetItem *fixedItem(const QString &text, bool selectable)
{
    auto *item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = item->flags() & ~Qt::ItemIsEditable;
    if (!selectable)
        flags &= ~Qt::ItemIsSelectable;
    item->setFlags(flags);
    return item;
}

// The concentration unit outlives the session under this key: setConcentrationUnit writes it and
// the constructor reads it back.
const QString unitKey = QStringLiteral("Transform/concentrationUnit");

} // namespace

// Builds the form in code; the object names matter, since connectSlotsByName at the end wires the
// on_<name>_<signal> slots such as on_PBCAPTEST_pressed, on_TW1_itemClicked, on_R_currentChanged
// and on_CBSM_toggled.
void Ui_ModBeerLambert::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("ModBeerLambert"));
    form->resize(1193, 800);
    form->setWindowTitle(QStringLiteral("Form"));
    auto *columns = new QGridLayout(form);

    groupBox_2 = new QGroupBox(form);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    auto *capture = new QGridLayout(groupBox_2);
    label_3 = makeLabel("label_3", QString(), groupBox_2);
    CBDARK = new QCheckBox(groupBox_2);
    CBDARK->setObjectName(QStringLiteral("CBDARK"));
    label_4 = makeLabel("label_4", QString(), groupBox_2);
    CBREF = new QCheckBox(groupBox_2);
    CBREF->setObjectName(QStringLiteral("CBREF"));
    label_5 = makeLabel("label_5", QString(), groupBox_2);
    SPLAMBDA = new QDoubleSpinBox(groupBox_2);
    SPLAMBDA->setObjectName(QStringLiteral("SPLAMBDA"));
    // Two decimals: a file wavelength of 532.123 is held as 532.12, the value openFile then pins
    // the standards to.
    SPLAMBDA->setRange(0, 10000000);
    SPLAMBDA->setDecimals(2);
    SPLAMBDA->setSingleStep(1);
    SPLAMBDA->setValue(500);
    PBCAPTEST = new QPushButton(groupBox_2);
    PBCAPTEST->setObjectName(QStringLiteral("PBCAPTEST"));
    capture->addWidget(label_3, 0, 0);
    capture->addWidget(CBDARK, 0, 1);
    capture->addWidget(label_4, 1, 0);
    capture->addWidget(CBREF, 1, 1);
    capture->addWidget(label_5, 2, 0);
    capture->addWidget(SPLAMBDA, 2, 1);
    capture->addWidget(PBCAPTEST, 3, 0, 1, 2);

    groupBox = new QGroupBox(form);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *results = new QGridLayout(groupBox);
    label_2 = makeLabel("label_2", QString(), groupBox);
    LE_UNIT = new QLineEdit(groupBox);
    LE_UNIT->setObjectName(QStringLiteral("LE_UNIT"));
    // Column 0 takes typed concentrations, column 1 shows the absorbance read at lambda.
    TW1 = new QTableWidget(standardRows, 2, groupBox);
    TW1->setObjectName(QStringLiteral("TW1"));
    TW1->verticalHeader()->setVisible(false);
    TW1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TW1->setAutoScroll(false);
    TW1->setShowGrid(true);
    TW1->setContextMenuPolicy(Qt::CustomContextMenu);
    label = makeLabel("label", QString(), groupBox);
    LBEQ = makeLabel("LBEQ", QStringLiteral("y=f(x)"), groupBox);
    LBEQ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label_6 = makeLabel("label_6", QStringLiteral("R²"), groupBox);
    LBR2 = makeLabel("LBR2", QStringLiteral("0"), groupBox);
    LBR2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // One row for the test solution: its derived concentration and its absorbance.
    TW2 = new QTableWidget(1, 2, groupBox);
    TW2->setObjectName(QStringLiteral("TW2"));
    TW2->verticalHeader()->setVisible(false);
    TW2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TW2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QTableWidget *table : {TW1, TW2}) {
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    }
    results->addWidget(label_2, 0, 0);
    results->addWidget(LE_UNIT, 0, 1);
    results->addWidget(TW1, 1, 0, 1, 2);
    results->addWidget(label, 2, 0);
    results->addWidget(LBEQ, 2, 1);
    results->addWidget(label_6, 3, 0);
    results->addWidget(LBR2, 3, 1);
    results->addWidget(TW2, 4, 0, 1, 2);
    results->setRowStretch(0, 1);
    results->setRowStretch(1, 50);
    results->setRowStretch(2, 2);
    results->setRowStretch(4, 10);

    R = new QTabWidget(form);
    R->setObjectName(QStringLiteral("R"));
    tab_captures = new QWidget;
    tab_captures->setObjectName(QStringLiteral("tab_captures"));
    auto *capturesPage = new QVBoxLayout(tab_captures);
    auto *capturesButtons = new QHBoxLayout;
    CBSM = new Switch(tab_captures);
    CBSM->setObjectName(QStringLiteral("CBSM"));
    // Smoothing starts on, so captures are displayed smoothed until the switch is turned off.
    CBSM->setChecked(true);
    CAP_PBCLEAR = iconButton("CAP_PBCLEAR", QStringLiteral(":/img/img/icon_clear_dark.png"), tab_captures);
    CAP_PBREPLOT = iconButton("CAP_PBREPLOT", QStringLiteral(":/img/img/icon_reload_dark.png"), tab_captures);
    capturesButtons->addWidget(CBSM);
    capturesButtons->addStretch();
    capturesButtons->addWidget(CAP_PBCLEAR);
    capturesButtons->addWidget(CAP_PBREPLOT);
    CAP_GV = new BeerLambertChart(tab_captures);
    CAP_GV->setObjectName(QStringLiteral("CAP_GV"));
    capturesPage->addLayout(capturesButtons);
    capturesPage->addWidget(CAP_GV, 1);

    tab_regression = new QWidget;
    tab_regression->setObjectName(QStringLiteral("tab_regression"));
    auto *regressionPage = new QVBoxLayout(tab_regression);
    auto *regressionButtons = new QHBoxLayout;
    REG_PBCLEAR = iconButton("REG_PBCLEAR", QStringLiteral(":/img/img/icon_clear.ico"), tab_regression);
    REG_PBREPLOT = iconButton("REG_PBREPLOT", QStringLiteral(":/img/img/icon_reload.ico"), tab_regression);
    regressionButtons->addStretch();
    regressionButtons->addWidget(REG_PBCLEAR);
    regressionButtons->addWidget(REG_PBREPLOT);
    REG_GV = new BeerLambertChart(tab_regression);
    REG_GV->setObjectName(QStringLiteral("REG_GV"));
    regressionPage->addLayout(regressionButtons);
    regressionPage->addWidget(REG_GV, 1);

    R->addTab(tab_captures, QString());
    R->addTab(tab_regression, QString());
    R->setCurrentIndex(0);

    columns->addWidget(groupBox_2, 0, 0);
    columns->addWidget(groupBox, 1, 0);
    columns->addWidget(R, 0, 1, 2, 1);
    columns->setColumnStretch(0, 33);
    columns->setColumnStretch(1, 66);

    followLanguage(form, "ModBeerLambert",
                   {{label_3, QT_TRANSLATE_NOOP("ModBeerLambert", "Dark")},
                    {label_4, QT_TRANSLATE_NOOP("ModBeerLambert", "Reference")},
                    {label_5, QT_TRANSLATE_NOOP("ModBeerLambert", "Lambda (nm)")},
                    {label_2, QT_TRANSLATE_NOOP("ModBeerLambert", "Concentration unit")},
                    {label, QT_TRANSLATE_NOOP("ModBeerLambert", "Equation: ")},
                    {groupBox_2, QT_TRANSLATE_NOOP("ModBeerLambert", "Capture parameters")},
                    {PBCAPTEST, QT_TRANSLATE_NOOP("ModBeerLambert", "Capture the test solution")},
                    {groupBox, QT_TRANSLATE_NOOP("ModBeerLambert", "Results")},
                    {CBSM, QT_TRANSLATE_NOOP("ModBeerLambert", "Smoothing")}});
    // Tab titles are set through setTabText in a callback that runs in each language.
    followLanguage(R, [this] {
        R->setTabText(0, ModBeerLambert::tr("Captures"));
        R->setTabText(1, ModBeerLambert::tr("Regression"));
    });

    QMetaObject::connectSlotsByName(form);
}

ModBeerLambert::ModBeerLambert(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui_ModBeerLambert>())
{
    IModuleGui::parent = parent;
    page = this;
    // The sentinel standardAt returns for a row without a standard; callers compare its address.
    nullPoint.name = QStringLiteral("NULLPOINT");

    ui->setupUi(this);
    // Without a stored key the member's initial unit stays.
    const QVariant storedUnit = QSettings().value(unitKey);
    if (storedUnit.isValid())
        concentrationUnit = storedUnit.toString();
    ui->LE_UNIT->setText(concentrationUnit);
    followLanguage(ui->TW1, [this] { showConcentrationHeaders(); });
    // Equal columns, each as wide as the longer header with its unit.
    for (QTableWidget *table : {ui->TW1, ui->TW2})
        keepColumnsWhole(table, QStringLiteral("0.000000"), ColumnShares::Equal);

    // Indicators only: set by onDarkValid and onReferenceValid, they ignore mouse and keyboard.
    for (QCheckBox *indicator : {ui->CBREF, ui->CBDARK}) {
        indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
        indicator->setFocusPolicy(Qt::NoFocus);
    }
    ui->REG_GV->setCursorVisible(false);
    ui->REG_GV->setMode(1);
    followLanguage(ui->CAP_GV, [this] {
        ui->CAP_GV->setAxisLabels(
            {tr("wavelength (nm)"), tr("Absorbance (a.u.)")});
        // Default capture names switch language together with the axis labels.
        retranslateCapturedNames();
    });
    // TW2's two cells exist from the start, so setTestSolutionRow and clearAll can write through
    // item() without a null check.
    for (int column = 0; column < 2; ++column)
        ui->TW2->setItem(0, column, fixedItem(QString(), false));
    resetStandardsTable();

    connect(ui->CAP_PBREPLOT, &QPushButton::pressed, ui->CAP_GV, &BeerLambertChart::autoScaleXY);
    connect(ui->REG_PBREPLOT, &QPushButton::pressed, ui->REG_GV, &BeerLambertChart::autoScaleXY);
    connect(ui->CAP_PBCLEAR, &QPushButton::pressed, this, &ModBeerLambert::assertClearAll);
    connect(ui->REG_PBCLEAR, &QPushButton::pressed, this, &ModBeerLambert::assertClearAll);
    for (BeerLambertChart *chart : charts()) {
        connect(chart, &BeerLambertChart::datapointSelected, this, &ModBeerLambert::onDataSelected);
        connect(chart, &BeerLambertChart::datapointRemoved, this, &ModBeerLambert::onDataRemoved);
        connect(chart, &BeerLambertChart::datapointRenamed, this, &ModBeerLambert::onDataRenamed);
    }
    connect(ui->CAP_GV, &BeerLambertChart::cursorMoved, this, &ModBeerLambert::onCursorMoved);
    connect(ui->SPLAMBDA, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &ModBeerLambert::onLambdaMoved);
    connect(ui->TW1, &QTableWidget::itemChanged, this, &ModBeerLambert::onItemChanged);
    // A first recompute draws the empty state and clears the equation before any capture.
    recompute();
    connect(ui->TW1, &QWidget::customContextMenuRequested, this, &ModBeerLambert::customMenuRequested);
    // Connected after the unit is shown, so the start writes nothing back.
    connect(ui->LE_UNIT, &QLineEdit::textChanged, this, &ModBeerLambert::setConcentrationUnit);

    popup = new notifier(this);
}

ModBeerLambert::~ModBeerLambert()
{
    // The charts' last signals must not reach a module whose form is going.
    for (BeerLambertChart *chart : charts())
        chart->disconnect(this);
    // TW1's itemChanged would otherwise call onItemChanged and recompute on a form being torn
    // down.
    ui->TW1->disconnect(this);
}

QList<BeerLambertChart *> ModBeerLambert::charts() const
{
    // Both charts, captures first, so they are connected, themed and disconnected alike.
    return {ui->CAP_GV, ui->REG_GV};
}

void ModBeerLambert::onDarkValid(bool isValid)
{
    ui->CBDARK->setChecked(isValid);
}

void ModBeerLambert::onReferenceValid(bool isValid)
{
    ui->CBREF->setChecked(isValid);
}

void ModBeerLambert::onNewCapture(QVector<double> x, QVector<double> y)
{
    onNewCapture(std::move(x), std::move(y), std::nullopt);
}

void ModBeerLambert::onNewCapture(QVector<double> x, QVector<double> y, const std::optional<CaptureRequest> &takenBy)
{
    // Each request pushes true (test solution) or false (standard) onto pendingCaptures and each
    // arrival takes the oldest; an arrival with no request pending counts as a standard.
    const bool testSolution = !pendingCaptures.isEmpty() && pendingCaptures.takeFirst();
    // The old test solution goes only now that its replacement has arrived.
    if (testSolution)
        removeTestSolution();
    // With the reference box checked the counts become absorbance against referenceSpectrum;
    // otherwise y is taken as absorbance already.
    addCapture(x, y, ui->CBREF->isChecked(), testSolution, takenBy);
}

void ModBeerLambert::onCaptureLost(const QString &)
{
    // A lost capture drops its request, so the next arrival is matched with the request after it.
    if (!pendingCaptures.isEmpty())
        pendingCaptures.removeFirst();
}

void ModBeerLambert::captureStandard()
{
    pendingCaptures << false;
    Q_EMIT requestCapture();
}

// Raw absorbance serves the fit, display absorbance (smoothed when the switch is on) the captures
// chart; the point gets a name and colour, is appended, and the line is fitted again.
void ModBeerLambert::addCapture(const QVector<double> &x, const QVector<double> &y, bool convertToAbsorbance,
                                bool testSolution, const std::optional<CaptureRequest> &takenBy)
{
    BeerLambertDatapoint point;
    point.takenBy = takenBy;
    point.x = x;
    point.absorbance = convertToAbsorbance ? BeerLambert::toAbsorbance(y, referenceSpectrum.y) : y;
    point.displayX = x;
    point.displayAbsorbance = BeerLambert::forDisplay(point.absorbance, ui->CBSM->isChecked());

    QPen pen(QBrush(Qt::red), 2, Qt::SolidLine);
    if (testSolution) {
        point.isTestSolution = true;
    } else {
        point.standardNumber = standardCounter;
        // One hue each, in turn; red stays the test solution's.
        const QList<QColor> hues = graphHues();
        // Hues cycle by standard number: with eight hues, standard 9 takes the first again.
        pen.setColor(hues.at((standardCounter - 1) % hues.size()));
    }
    // givenName remembers the automatic name; retranslateCapturedNames renames only points whose
    // name still equals it.
    point.name = point.givenName = capturedName(point);
    ui->CAP_GV->addDatapoint(point.displayX, point.displayAbsorbance, point.name, pen, QCPGraph::lsLine,
                             QCPScatterStyle(QCPScatterStyle::ssNone, 6));
    ui->CAP_GV->autoScaleXY();

    datapoints.append(point);
    // The counter advances after the point is stored, so the next standard gets the following
    // number; test solutions take none.
    if (!point.isTestSolution)
        ++standardCounter;
    recompute();
}

QString ModBeerLambert::capturedName(const BeerLambertDatapoint &point)
{
    // E.g. standardNumber 3 gives "standard 3" in the current language.
    return point.isTestSolution ? tr("test solution")
                                : tr("standard") + QLatin1Char(' ') + QString::number(point.standardNumber);
}

// Captures still under the name they were given take it in the language
// switched to; a name the user chose or a file gave stays.
void ModBeerLambert::retranslateCapturedNames()
{
    for (int i = 0; i < datapoints.size(); ++i) {
        BeerLambertDatapoint &point = datapoints[i];
        // A point with no given name, or one renamed since, keeps its name.
        if (point.givenName.isEmpty() || point.name != point.givenName)
            continue;
        const QString now = capturedName(point);
        point.givenName = now;
        // onDataRenamed renames both charts' graphs and the stored name together.
        if (now != point.name)
            onDataRenamed(point.name, now);
    }
}

void ModBeerLambert::onNewReference(QVector<double> x, QVector<double> y)
{
    // Used for later captures only; spectra already converted keep the absorbance computed when
    // they arrived.
    referenceSpectrum = BaseSpectrum{x, y};
}

void ModBeerLambert::assertClearAll()
{
    refresh();
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, QString(),
                              tr("You are about to remove all data from the Beer-Lambert module.") + QLatin1Char('\n') +
                                  tr("Do you wish to continue ?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        clearAll();
}

void ModBeerLambert::clearAll()
{
    // Charts and table are emptied with their signals held, so removals and cell changes do not
    // run the removal, selection or edit slots midway.
    const bool capBlocked = blockSignalsOnce(ui->CAP_GV);
    const bool regBlocked = blockSignalsOnce(ui->REG_GV);
    const bool tableBlocked = blockSignalsOnce(ui->TW1);
    ui->CAP_GV->removeAllGraphs();
    ui->REG_GV->removeAllGraphs();
    datapoints.clear();
    // Numbering restarts: the next standard is "standard 1" again.
    standardCounter = 1;
    resetStandardsTable();
    // Nothing is left to fit or measure: no result of the old data stays.
    interceptA = 0.0f;
    slopeB = 0.0f;
    ui->LBR2->setText(QStringLiteral("0"));
    for (int column = 0; column < ui->TW2->columnCount(); ++column)
        ui->TW2->item(0, column)->setText(QString());
    restoreSignals(ui->TW1, tableBlocked);
    restoreSignals(ui->REG_GV, regBlocked);
    restoreSignals(ui->CAP_GV, capBlocked);
    // Redraws the empty state and clears the equation.
    recompute();
}

// Reads every datapoint at the spin box wavelength, writes the standards' rows, fits the measured
// standards, derives each test solution's concentration and replaces the regression graphs.
void ModBeerLambert::recompute()
{
    const double lambda = ui->SPLAMBDA->value();
    const QPen foregroundPen(QBrush(Qt::black), 2, Qt::SolidLine);
    const QCPScatterStyle point(QCPScatterStyle::ssCircle, 6);
    QList<DatapointGraph> regressionGraphs;
    QVector<double> concentrations;
    QVector<double> absorbances;
    int n = 0;
    for (BeerLambertDatapoint &datapoint : datapoints) {
        // A new sample reads only its own spectrum; lambda moved reads them all.
        if (!(datapoint.readAtLambda == lambda)) {
            // The test is written !(a == b) so that a stored NaN, which equals nothing, also
            // counts as not read.
            datapoint.absorbanceAtLambda = float(BeerLambert::absorbanceAt(datapoint.x, datapoint.absorbance, lambda));
            datapoint.readAtLambda = lambda;
        }
        if (datapoint.isTestSolution)
            continue;
        // Cell writes are made with the table's signals held, so they do not call onItemChanged
        // and recompute again.
        const bool tableBlocked = blockSignalsOnce(ui->TW1);
        // An opaque standard, or one against a dark reference, would enter
        // the line as a clear one: it stays out, and its row says why.
        if (isMeasured(datapoint)) {
            concentrations << double(datapoint.concentration);
            absorbances << double(datapoint.absorbanceAtLambda);
            regressionGraphs << DatapointGraph{datapoint.name,
                                               {double(datapoint.concentration)},
                                               {double(datapoint.absorbanceAtLambda)},
                                               foregroundPen,
                                               QCPGraph::lsNone,
                                               point};
        }
        // More standards than rows: the table grows one row at a time, row n holding the n-th
        // standard.
        if (n >= ui->TW1->rowCount())
            appendEmptyStandardRow();
        // The cell shows four decimals while the datapoint keeps its full value, as this write is
        // never read back.
        ui->TW1->item(n, 0)->setText(QString::number(double(datapoint.concentration), 'f', 4));
        ui->TW1->item(n, 1)->setText(absorbanceText(datapoint));
        restoreSignals(ui->TW1, tableBlocked);
        ++n;
    }

    // A line needs two points; with fewer only the equation is cleared, while intercept, slope and
    // R² keep their last values.
    if (concentrations.size() < 2) {
        ui->LBEQ->setText(QString());
    } else {
        const BeerLambert::LineFit fit = BeerLambert::fitLine(concentrations, absorbances);
        interceptA = float(fit.intercept);
        slopeB = float(fit.slope);
        ui->LBEQ->setText(BeerLambert::equationText(fit));
        // R² and the drawn line appear only for a finite fit; the equation text is set either way.
        if (fit.finite) {
            ui->LBR2->setText(QString::number(fit.rSquared, 'f', 3));
            // The fitted line runs through the standards' concentrations with fit.fitted as its
            // absorbances.
            regressionGraphs << DatapointGraph{tr("Regression"),
                                               concentrations,
                                               fit.fitted,
                                               foregroundPen,
                                               QCPGraph::lsLine,
                                               QCPScatterStyle(QCPScatterStyle::ssNone)};
        }
        for (BeerLambertDatapoint &datapoint : datapoints) {
            if (!datapoint.isTestSolution)
                continue;
            // An opaque or dark-reference test solution gets no concentration; its row shows why.
            if (!isMeasured(datapoint)) {
                setTestSolutionRow(datapoint);
                continue;
            }
            // The test solution's concentration is read back from the line at its absorbance.
            datapoint.concentration = float(BeerLambert::concentrationAt(double(datapoint.absorbanceAtLambda), fit));
            regressionGraphs << DatapointGraph{datapoint.name,
                                               {double(datapoint.concentration)},
                                               {double(datapoint.absorbanceAtLambda)},
                                               QPen(QBrush(Qt::red), 2, Qt::SolidLine),
                                               QCPGraph::lsNone,
                                               point};
            setTestSolutionRow(datapoint);
        }
    }

    // In place: only the graphs that changed are replaced.
    const bool regBlocked = blockSignalsOnce(ui->REG_GV);
    ui->REG_GV->showDatapoints(regressionGraphs);
    restoreSignals(ui->REG_GV, regBlocked);
    ui->REG_GV->autoScaleXY();
    ui->CAP_GV->refresh();
    ui->REG_GV->refresh();
}

void ModBeerLambert::setTestSolutionRow(const BeerLambertDatapoint &testSolution)
{
    // The concentration stays empty for an unmeasured test solution; absorbanceText gives the
    // reason.
    ui->TW2->item(0, 0)->setText(isMeasured(testSolution) ? QString::number(double(testSolution.concentration), 'f', 4)
                                                          : QString());
    ui->TW2->item(0, 1)->setText(absorbanceText(testSolution));
}

// The one rule for entering the fit and for getting a concentration: a Measured reading.
bool ModBeerLambert::isMeasured(const BeerLambertDatapoint &datapoint)
{
    return BeerLambert::readingOf(double(datapoint.absorbanceAtLambda)) == BeerLambert::Reading::Measured;
}

QString ModBeerLambert::absorbanceText(const BeerLambertDatapoint &datapoint)
{
    // Unmeasured readings give a reason in place of a number, worded for a test solution or for a
    // standard.
    switch (BeerLambert::readingOf(double(datapoint.absorbanceAtLambda))) {
    case BeerLambert::Reading::Opaque:
        return datapoint.isTestSolution ? tr("opaque: no concentration") : tr("opaque: not in the fit");
    case BeerLambert::Reading::ReferenceDark:
        return datapoint.isTestSolution ? tr("reference at the dark: no concentration")
                                        : tr("reference at the dark: not in the fit");
    case BeerLambert::Reading::Measured:
        break;
    }
    return QString::number(double(datapoint.absorbanceAtLambda), 'f', 4);
}

void ModBeerLambert::refresh()
{
    // Only the visible tab's chart is refreshed.
    if (ui->R->currentIndex() == 0)
        ui->CAP_GV->refresh();
    else
        ui->REG_GV->refresh();
}

void ModBeerLambert::onUISave()
{
    // Proposed as the last save folder plus a stem built from the current time.
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save BeerLambert"), startFolder(lastSaveFolderKey) + QLatin1Char('/') + saveFileStem(timestampNow()),
        tr("Comma-separated values") + QStringLiteral(" (*.csv)"));
    // Cancelled, or a replacement declined: nothing saved, nothing to say.
    if (path.isEmpty())
        return;
    rememberFolder(lastSaveFolderKey, path);
    saveToFile(path);
}

// Fills a Document from the panel, the device record and the measured standards, lets
// stateTakenWith put in what the standards state, composes it and writes it; returns whether the
// file was written, each failure shown in a popup.
bool ModBeerLambert::saveToFile(const QString &path)
{
    BeerLambertFile::Document document;
    // What the panel holds serves only a line no standard states.
    const ExtendedSourceController *sources = ExtendedSourceController::instance();
    // A negative index means no source selected: then only the single excitation line from
    // deviceParams.sourceName is written.
    if (sources->currentSourceIndex() >= 0) {
        document.lightSource =
            BeerLambertFile::LightSource{sources->currentSourceName(), sources->pwmPercent(), sources->pwmPeriodUs()};
    }
    document.sourceName = deviceParams.sourceName;
    document.integrationTime = deviceParams.integrationTime;
    document.gain = deviceParams.gain;
    document.wavelength = ui->SPLAMBDA->value();
    document.unit = concentrationUnit;
    document.intercept = interceptA;
    document.slope = slopeB;
    document.rSquaredText = ui->LBR2->text();
    // The header texts, unit included, become the file's column titles.
    document.concentrationTitle = ui->TW1->horizontalHeaderItem(0)->text();
    document.absorbanceTitle = ui->TW1->horizontalHeaderItem(1)->text();
    QList<SpectrumColumn> standardsTaken; // how each standard written was taken
    for (const BeerLambertDatapoint &datapoint : qAsConst(datapoints)) {
        // The file holds the line's standards: one left out of the fit has no absorbance to write.
        if (datapoint.isTestSolution || !isMeasured(datapoint))
            continue;
        document.standards << BeerLambertFile::Standard{datapoint.concentration, datapoint.absorbanceAtLambda};
        SpectrumColumn taken;
        // takenBy is empty for a standard opened from a file; its statedInFile carries the file's
        // statements on to this save.
        taken.request = datapoint.takenBy;
        if (datapoint.takenBy)
            taken.conditions = datapoint.takenBy->takenWith;
        taken.statedInFile = datapoint.statedInFile;
        standardsTaken << taken;
    }
    // After the loop: standardsTaken must hold one entry per written standard, in the same order
    // as document.standards.
    BeerLambertFile::stateTakenWith(document, standardsTaken);

    switch (FileReplacement::write(path, BeerLambertFile::compose(document), true)) {
    case FileReplacement::Result::OpenFailed:
    case FileReplacement::Result::LinkRefused:
        popup->popup(WriteFailure::withReason(tr("An error occured while opening the file. Please try again"), path));
        return false;
    case FileReplacement::Result::WriteFailed:
        // Only the write failure is logged as well as shown.
        qWarning() << "[BEER-LAMBERT] writing" << path << "failed";
        popup->popup(WriteFailure::withReason(tr("An error occured while writing the file. Please try again"), path));
        return false;
    case FileReplacement::Result::Written:
        break;
    }
    popup->popup(tr("Saved"));
    return true;
}

void ModBeerLambert::onUIOpen()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open Beer-Lambert"), startFolder(lastOpenFolderKey),
                                                      tr("Comma-separated values") + QStringLiteral(" (*.csv)"));
    if (path.isEmpty())
        return;
    rememberFolder(lastOpenFolderKey, path);
    openFile(path);
}

// Refuses unreadable, oversized, empty or truncated files before touching anything; otherwise
// clears the module, adopts the file's device settings, wavelength and unit, and rebuilds each
// standard as a datapoint.
bool ModBeerLambert::openFile(const QString &path)
{
    QFile file(path);
    if (const ReadableFile::Refusal refused = ReadableFile::open(file, QIODevice::ReadOnly | QIODevice::Text)) {
        popup->popup(refused.notAFile ? tr("The file cannot be opened: %1").arg(refused.why)
                                      : tr("An error occured while opening file. Please try again"));
        return false;
    }
    // One byte past the limit is enough to refuse a file that is not a calibration.
    const BeerLambertFile::ReadResult read = BeerLambertFile::parse(file.read(BeerLambertFile::maxFileBytes + 1));
    file.close();
    // With maxFileBytes at 1048576, reading 1048577 bytes lets parse see the excess and answer
    // TooLarge; the message gives 1000 standards and 1048576 >> 10 = 1024 KiB.
    if (read.status == BeerLambertFile::ReadStatus::TooLarge) {
        popup->popup(tr("This file is too large: a calibration holds at most %1 standards in %2 KiB")
                         .arg(BeerLambertFile::maxStandards)
                         .arg(BeerLambertFile::maxFileBytes >> 10));
        return false;
    }
    if (read.status == BeerLambertFile::ReadStatus::Empty) {
        popup->popup(tr("This file is empty or invalid"));
        return false;
    }
    // A cut header would send made-up settings to the device: keep everything.
    if (read.status == BeerLambertFile::ReadStatus::Truncated) {
        popup->popup(tr("This file is truncated: its header ends at line %1").arg(read.lineCount));
        return false;
    }

    // Only after every check has passed, so a refused file leaves the current data in place.
    clearAll();
    const BeerLambertFile::Document &document = read.document;
    deviceParams.integrationTime = document.integrationTime;
    deviceParams.gain = document.gain;
    deviceParams.sourceName = document.sourceName;
    // The host adopts the whole record: a default one (no board seen yet)
    // would wipe its wavelength axis.
    if (hasDeviceParams)
        Q_EMIT devParamsChanged(deviceParams);

    // Set before any standard exists, so onLambdaMoved finds no pinned wavelength and lets it
    // pass.
    ui->SPLAMBDA->setValue(document.wavelength);
    // Goes through setConcentrationUnit, which also stores the file's unit in the settings.
    ui->LE_UNIT->setText(document.unit);

    const double lambda = document.wavelength;
    for (int r = 0; r < document.standards.size(); ++r) {
        const BeerLambertFile::Standard &standard = document.standards.at(r);
        const double a = double(standard.absorbance);
        // A flat three-point spectrum half a nanometre either side of lambda, already absorbance
        // (no conversion), holding the saved value a.
        addCapture({lambda - 0.5, lambda, lambda + 0.5}, {a, a, a}, false);
        // Pinned to the spin box's value after rounding, the value onLambdaMoved compares with.
        datapoints.last().knownOnlyAt = ui->SPLAMBDA->value();
        // The file's statements for this standard, kept so saving again writes the same.
        datapoints.last().statedInFile = BeerLambertFile::statementsOfStandard(document, r);
        // Every digit saved: the concentration is the one shown and fitted.
        if (r < ui->TW1->rowCount() && ui->TW1->item(r, 0))
            ui->TW1->item(r, 0)->setText(BeerLambertFile::number(standard.concentration));
    }
    // The cut row is only reported; what was read stays loaded.
    if (read.lastLineCut)
        popup->popup(tr("The last row is cut short (the file may be incomplete): it was not read."));
    return true;
}

// Charts take every theme; icons change only for light and dark, and any other value returns with
// the current icons.
void ModBeerLambert::onNewTheme(THEME_T newTheme)
{
    theme = newTheme;
    for (BeerLambertChart *chart : charts())
        chart->setTheme(newTheme);
    QString variant;
    if (newTheme == THEME_LIGHT)
        variant = QStringLiteral("light");
    else if (newTheme == THEME_DARK)
        variant = QStringLiteral("dark");
    else
        return;
    const QIcon clear(QStringLiteral("://img/img/icon_clear_%1.png").arg(variant));
    const QIcon reload(QStringLiteral("://img/img/icon_reload_%1.png").arg(variant));
    ui->CAP_PBCLEAR->setIcon(clear);
    ui->REG_PBCLEAR->setIcon(clear);
    ui->CAP_PBREPLOT->setIcon(reload);
    ui->REG_PBREPLOT->setIcon(reload);
}

void ModBeerLambert::on_PBCAPTEST_pressed()
{
    // True marks the next arrival as the test solution; see onNewCapture.
    pendingCaptures << true;
    Q_EMIT requestCapture();
}

// The previous test solution stays until the new one has come: a request
// that ends without a capture leaves it in place.
void ModBeerLambert::removeTestSolution()
{
    // Iterates a copy, since removeDatapointByName shrinks datapoints during the loop.
    const QList<BeerLambertDatapoint> all = datapoints;
    for (const BeerLambertDatapoint &datapoint : all) {
        if (!datapoint.isTestSolution)
            continue;
        const bool capBlocked = blockSignalsOnce(ui->CAP_GV);
        const bool regBlocked = blockSignalsOnce(ui->REG_GV);
        ui->CAP_GV->removeDatapoint(datapoint.name);
        ui->REG_GV->removeDatapoint(datapoint.name);
        restoreSignals(ui->REG_GV, regBlocked);
        restoreSignals(ui->CAP_GV, capBlocked);
        removeDatapointByName(datapoint.name);
    }
}

// Mirrors a chart selection into the table: a row is selected exactly when isSelected holds and
// its standard has that name.
void ModBeerLambert::onDataSelected(QString datapointName, bool isSelected)
{
    for (int n = 0; n < ui->TW1->rowCount(); ++n) {
        const BeerLambertDatapoint *standard = standardAt(n);
        const bool select = isSelected && standard != &nullPoint && standard->name == datapointName;
        for (int column = 0; column < 2; ++column) {
            if (QTableWidgetItem *item = ui->TW1->item(n, column))
                item->setSelected(select);
        }
    }
}

// Takes the datapoint out of both charts, the table and the list, adds back at most one empty row
// when fewer than standardRows remain, and refits.
void ModBeerLambert::onDataRemoved(QString datapointName)
{
    const bool capBlocked = blockSignalsOnce(ui->CAP_GV);
    const bool regBlocked = blockSignalsOnce(ui->REG_GV);
    ui->CAP_GV->removeDatapoint(datapointName);
    ui->REG_GV->removeDatapoint(datapointName);
    restoreSignals(ui->REG_GV, regBlocked);
    restoreSignals(ui->CAP_GV, capBlocked);

    int n = 0;
    // n counts the rows of standards kept so far, so for standards A, B, C removing B deletes row
    // 1 and C moves up to it.
    const QList<BeerLambertDatapoint> all = datapoints;
    for (const BeerLambertDatapoint &datapoint : all) {
        if (datapoint.isTestSolution)
            continue;
        if (datapoint.name == datapointName) {
            ui->TW1->removeRow(n);
            removeDatapointByName(datapointName);
        } else {
            ++n;
        }
    }
    if (ui->TW1->rowCount() < standardRows)
        appendEmptyStandardRow();
    recompute();
}

void ModBeerLambert::onDataRenamed(QString oldName, QString newName)
{
    // Renamed in both charts with their signals held; every datapoint with the old name takes the
    // new one.
    const bool capBlocked = blockSignalsOnce(ui->CAP_GV);
    const bool regBlocked = blockSignalsOnce(ui->REG_GV);
    ui->CAP_GV->renameDatapoint(oldName, newName);
    ui->REG_GV->renameDatapoint(oldName, newName);
    restoreSignals(ui->REG_GV, regBlocked);
    restoreSignals(ui->CAP_GV, capBlocked);
    for (BeerLambertDatapoint &datapoint : datapoints) {
        if (datapoint.name == oldName)
            datapoint.name = newName;
    }
}

void ModBeerLambert::onCursorMoved(float newX_nm)
{
    // The spin box's valueChanged runs onLambdaMoved, which may snap back to the pinned wavelength
    // and recomputes; recompute then runs once more.
    ui->SPLAMBDA->setValue(double(newX_nm));
    recompute();
}

void ModBeerLambert::onLambdaMoved(double newX_nm)
{
    // A standard opened from a file has no absorbance at another wavelength:
    // reading it there would label its old value with the new wavelength.
    const double pinned = fileStandardsWavelength();
    // E.g. standards opened at 532.12: moving to 600 shows the message and puts 532.12 back.
    if (!std::isnan(pinned) && newX_nm != pinned) {
        popup->popup(tr("The standards opened from a file were measured at %1 nm only: capture them again to "
                        "read them at another wavelength.")
                         .arg(QString::number(pinned, 'g', 6)));
        // Held so that putting the value back does not call this slot again.
        const bool wasBlocked = blockSignalsOnce(ui->SPLAMBDA);
        ui->SPLAMBDA->setValue(pinned);
        restoreSignals(ui->SPLAMBDA, wasBlocked);
        newX_nm = pinned;
    }
    ui->CAP_GV->setCursor(float(newX_nm));
    recompute();
}

// The first datapoint with knownOnlyAt set; NaN when none is, as with captures only.
double ModBeerLambert::fileStandardsWavelength() const
{
    for (const BeerLambertDatapoint &datapoint : datapoints) {
        if (!std::isnan(datapoint.knownOnlyAt))
            return datapoint.knownOnlyAt;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

void ModBeerLambert::on_TW1_itemClicked(QTableWidgetItem *item)
{
    const BeerLambertDatapoint *standard = standardAt(item->row());
    const bool capBlocked = blockSignalsOnce(ui->CAP_GV);
    const bool regBlocked = blockSignalsOnce(ui->REG_GV);
    // A row without a standard selects nothing in the charts.
    if (standard != &nullPoint) {
        const QString name = standard->name;
        for (int column = 0; column < 2; ++column) {
            if (QTableWidgetItem *cell = ui->TW1->item(item->row(), column))
                cell->setSelected(true);
        }
        ui->CAP_GV->selectDatapoint(name, true);
        ui->REG_GV->selectDatapoint(name, true);
    }
    restoreSignals(ui->REG_GV, regBlocked);
    restoreSignals(ui->CAP_GV, capBlocked);
}

// Only column 0 edits of an existing standard set a concentration; unreadable text, such as "abc"
// or an empty cell, becomes 0. Every change refits.
void ModBeerLambert::onItemChanged(QTableWidgetItem *item)
{
    BeerLambertDatapoint *standard = standardAt(item->row());
    if (standard != &nullPoint && item->column() == 0) {
        bool ok = false;
        // QString::toFloat reads the C locale, so "1,5" fails and gives 0.
        const float value = item->text().toFloat(&ok);
        standard->concentration = ok ? value : 0.0f;
    }
    recompute();
}

void ModBeerLambert::customMenuRequested(QPoint pos)
{
    auto *menu = new QMenu(this);
    // The menu deletes itself when closed, so repeated right-clicks leave no menus behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Copy"), this, &ModBeerLambert::TW1_copy);
    menu->addAction(tr("Paste"), this, &ModBeerLambert::TW1_paste);
    menu->addAction(tr("Remove selected"), this, &ModBeerLambert::TW1_removeSelected);
    menu->popup(ui->TW1->viewport()->mapToGlobal(pos));
}

void ModBeerLambert::TW1_copy()
{
    QVector<QPair<int, QString>> cells;
    const QModelIndexList selected = ui->TW1->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected)
        cells.append({index.row(), index.data().toString()});
    QApplication::clipboard()->setText(BeerLambert::copyText(cells));
}

void ModBeerLambert::TW1_paste()
{
    const QModelIndexList selected = ui->TW1->selectionModel()->selectedIndexes();
    // Pasting starts at the first selected row, or at the top when none; fields past the last row
    // are dropped.
    const int firstRow = selected.isEmpty() ? 0 : selected.first().row();
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty()) {
        const QStringList fields = BeerLambert::pastedFirstFields(text);
        for (int k = 0; k < fields.size() && firstRow + k < ui->TW1->rowCount(); ++k) {
            if (QTableWidgetItem *cell = ui->TW1->item(firstRow + k, 0))
                cell->setText(fields.at(k));
        }
    }
    recompute();
}

void ModBeerLambert::TW1_removeSelected()
{
    QStringList names;
    const QModelIndexList selected = ui->TW1->selectionModel()->selectedIndexes();
    // Names are collected first, since onDataRemoved deletes rows and shifts the indices of later
    // ones.
    for (const QModelIndex &index : selected)
        names << standardAt(index.row())->name;
    for (const QString &name : qAsConst(names))
        onDataRemoved(name);
    recompute();
}

void ModBeerLambert::on_R_currentChanged(int)
{
    refresh();
}

void ModBeerLambert::on_CBSM_toggled(bool checked)
{
    // Only display values are derived again from the raw absorbance; the fit reads the raw one, so
    // smoothing changes the captures chart, not the line.
    for (BeerLambertDatapoint &datapoint : datapoints) {
        datapoint.displayAbsorbance = BeerLambert::forDisplay(datapoint.absorbance, checked);
        ui->CAP_GV->modifyDatapoint(datapoint.name, datapoint.displayX, datapoint.displayAbsorbance);
    }
    recompute();
}

void ModBeerLambert::setConcentrationUnit(QString unit)
{
    concentrationUnit = unit;
    showConcentrationHeaders();
    // The unit is stored with every keystroke.
    QSettings().setValue(unitKey, unit);
}

void ModBeerLambert::showConcentrationHeaders()
{
    // These headers also go into the saved file as column titles.
    const QStringList labels{tr("Concentration") + QLatin1Char(' ') + concentrationUnit, tr("Absorbance")};
    ui->TW1->setHorizontalHeaderLabels(labels);
    ui->TW2->setHorizontalHeaderLabels(labels);
    ui->REG_GV->setAxisLabels(labels);
}

void ModBeerLambert::onDevParamsChanged(OrlaParams params)
{
    deviceParams = params;
    // Tells openFile that a real device record has arrived and may be sent back.
    hasDeviceParams = true;
}

void ModBeerLambert::setDatapointConcentration(int index, double conecentration)
{
    if (index < ui->TW1->rowCount() && ui->TW1->item(index, 0))
        ui->TW1->item(index, 0)->setText(QString::number(conecentration, 'g', 6));
}

void ModBeerLambert::mousePressEvent(QMouseEvent *event)
{
    // A click on the module's background ends both tables' selections.
    ui->TW1->clearSelection();
    ui->TW2->clearSelection();
    QWidget::mousePressEvent(event);
}

BeerLambertDatapoint *ModBeerLambert::standardAt(int n)
{
    // For [standard 1, test solution, standard 2], n = 1 gives standard 2 and n = 2 gives
    // nullPoint.
    int count = 0;
    for (BeerLambertDatapoint &datapoint : datapoints) {
        if (datapoint.isTestSolution)
            continue;
        if (count == n)
            return &datapoint;
        ++count;
    }
    return &nullPoint;
}

void ModBeerLambert::removeDatapointByName(const QString &name)
{
    for (int i = 0; i < datapoints.size(); ++i) {
        // Only the first datapoint with that name is removed.
        if (datapoints.at(i).name == name) {
            datapoints.removeAt(i);
            return;
        }
    }
}

void ModBeerLambert::resetStandardsTable()
{
    // Rebuilt from nothing: every standards row is dropped, then standardRows empty rows are
    // added.
    ui->TW1->setRowCount(0);
    for (int row = 0; row < standardRows; ++row)
        appendEmptyStandardRow();
}

void ModBeerLambert::appendEmptyStandardRow()
{
    const bool tableBlocked = blockSignalsOnce(ui->TW1);
    const int row = ui->TW1->rowCount();
    ui->TW1->insertRow(row);
    // Column 0 is editable for the concentration; column 1 is display-only but selectable, so copy
    // can take it.
    ui->TW1->setItem(row, 0, new QTableWidgetItem(QString()));
    ui->TW1->setItem(row, 1, fixedItem(QString(), true));
    restoreSignals(ui->TW1, tableBlocked);
}
