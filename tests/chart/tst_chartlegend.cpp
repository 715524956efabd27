/*
 * Tests OrlaChart's legend, naming, colouring and clearing, and the arrays it sends to colorimetry
 * and processing, with each dialog the chart opens answered by a ModalDriver step. Spectra are
 * added flat with addFlat, which sends the name Capture through addCapture as the live capture and
 * any other name through addSpectrum. Results are read back in several ways. legendLines renders
 * the legend as text; spectrumObjects and graph pens are read directly; and signal spies catch
 * what the chart emits. Private slots such as onLegendDoubleClicked, renameSelected and
 * saveCapture are reached with QMetaObject::invokeMethod. The checks after each call rely on its
 * dialogs having been closed by then.
 */
#include "ChartTestSupport.h"
#include "ContrastRatio.h"
#include "COperation.h"
#include "NameValidator.h"
#include "OrlaChart.h"
#include "QCPLegendSimpleTextItem.h"
#include "RandomColor.h"
#include "SpectrumObjects.h"
#include "Switch.h"

#include <QColorDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using Spectrum::SpectrumBaseObject;

namespace
{

// The legend as text: plottable names, then the count line.
QStringList legendLines(const OrlaChart &chart)
{
    // Items of other types add nothing, so the list holds plottable names and the count line in
    // legend order.
    QStringList lines;
    for (int i = 0; i < chart.legend->itemCount(); ++i) {
        QCPAbstractLegendItem *item = chart.legend->item(i);
        if (auto *entry = qobject_cast<QCPPlottableLegendItem *>(item))
            lines << entry->plottable()->name();
        else if (auto *text = qobject_cast<QCPLegendSimpleTextItem *>(item))
            lines << text->text;
    }
    return lines;
}

// "Capture" is the live capture, as the window adds it.
void addFlat(OrlaChart &chart, const QString &name, double level = 10)
{
    if (name == QLatin1String("Capture"))
        chart.addCapture(name, ramp(10, 400, 1), constant(10, level), true);
    else
        chart.addSpectrum(name, ramp(10, 400, 1), constant(10, level), true);
}

// Builds a step for a QInputDialog: it records the text the dialog opened with, when asked, then
// types name and accepts.
ModalDriver::Step typeName(const QString &name, QString *prefilled = nullptr)
{
    return [name, prefilled](QWidget *w) {
        auto *input = qobject_cast<QInputDialog *>(w);
        QVERIFY(input);
        if (prefilled)
            *prefilled = input->textValue();
        input->setTextValue(name);
        input->accept();
    };
}

// Builds a step for a QMessageBox: it stores title and text joined by '|' and then closes the box.
ModalDriver::Step readWarning(QString *text)
{
    return [text](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        *text = box->windowTitle() + QLatin1Char('|') + box->text();
        box->accept();
    };
}

} // namespace

class TstChartLegend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void graphsReadOnTheLookShown_data();
    void graphsReadOnTheLookShown();
    void legendLines_data();
    void legendLines();
    void legendDialogRows();
    void legendDialogHidesAndRenames();
    void nameValidatorRefusesTheReferenceName();
    void cancelledColourKeepsTheGraphColour();
    void renameRefusesReservedNames();
    void savedCopyColour_data();
    void savedCopyColour();
    void clearAll_data();
    void clearAll();
    void colorimetryGetsPercentages_data();
    void colorimetryGetsPercentages();
    void processingGetsTheDisplayedArrays();
};

// The empty GlobalReference is neither listed nor counted. Of twelve spectra, the legend lists
// Capture first wherever it was added, then the next nine in order, and counts the last two as + 2
// more. A hidden spectrum is not listed but is counted.
void TstChartLegend::legendLines_data()
{
    QTest::addColumn<QStringList>("spectra");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty reference: not counted") << QStringList{"Capture"} << QStringList{} << QStringList{"Capture"};
    QTest::newRow("nothing to show: no box") << QStringList{} << QStringList{} << QStringList{};
    QStringList twelve{"S1", "S2", "S3", "S4", "S5", "Capture", "S6", "S7", "S8", "S9", "S10", "S11"};
    QTest::newRow("twelve spectra") << twelve << QStringList{}
                                    << QStringList{"Capture", "S1", "S2", "S3", "S4",      "S5",
                                                   "S6",      "S7", "S8", "S9", "+ 2 more"};
    QTest::newRow("a hidden spectrum is counted")
        << QStringList{"Capture", "Other"} << QStringList{"Other"} << QStringList{"Capture", "+ 1 more"};
}

void TstChartLegend::legendLines()
{
    QFETCH(QStringList, spectra);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, expected);

    OrlaChart chart;
    for (const QString &name : qAsConst(spectra))
        addFlat(chart, name);
    for (const QString &name : qAsConst(hidden))
        chart.setSpectrumVisible(name, false);
    chart.legendRefresh();
    QCOMPARE(::legendLines(chart), expected);
    // The legend is visible exactly when it has a line to show.
    QCOMPARE(chart.legend->visible(), !expected.isEmpty());
}

// In %T mode without reference data, the rows of Capture and Sample are marked " (invalid)" and
// only the reference row is read-only. The dialog lists the reference first, then Capture, then
// Sample, unlike getSpectrumNames.
void TstChartLegend::legendDialogRows()
{
    OrlaChart chart;
    addFlat(chart, "Sample");
    addFlat(chart, "Capture");
    chart.setYmode(2, true); // no reference data: both spectra cannot be shown

    QStringList names;
    QList<bool> readOnly;
    QSignalSpy renamed(&chart, &OrlaChart::nameChanged);
    ModalDriver driver({[&](QWidget *w) {
        for (QLineEdit *edit : w->findChildren<QLineEdit *>()) {
            names << edit->text();
            readOnly << edit->isReadOnly();
        }
        acceptDialog(w);
    }});
    QMetaObject::invokeMethod(&chart, "onLegendDoubleClicked");

    QCOMPARE(names, (QStringList{"GlobalReference", "Capture (invalid)", "Sample (invalid)"}));
    QCOMPARE(readOnly, (QList<bool>{true, false, false}));
    // Accepted untouched: the marker does not become part of a name.
    QCOMPARE(chart.getSpectrumNames(), (QStringList{"Sample", "Capture", "GlobalReference"}));
    // Accepting emits nameChanged once per row, three times here; the second emission carries
    // index 1 and the plain name Sample.
    QCOMPARE(renamed.count(), 3);
    QCOMPARE(renamed.at(1), (QVariantList{1, QStringLiteral("Sample")}));
}

void TstChartLegend::legendDialogHidesAndRenames()
{
    OrlaChart chart;
    addFlat(chart, "Capture");
    addFlat(chart, "Sample");

    ModalDriver driver({[](QWidget *w) {
        // The all-switch row has no edit, so edit 2 is Sample's name and switch 3 is Sample's
        // visibility.
        const QList<QLineEdit *> edits = w->findChildren<QLineEdit *>();
        const QList<Switch *> switches = w->findChildren<Switch *>();
        // Rows: all-switch, GlobalReference, Capture, Sample.
        edits.at(2)->setText("Sample B");
        switches.at(3)->setChecked(false);
        acceptDialog(w);
    }});
    QMetaObject::invokeMethod(&chart, "onLegendDoubleClicked");

    // Renaming updates both the object and its graph; the hidden Sample leaves the legend but is
    // still counted.
    const SpectrumBaseObject *sample = chart.spectrumObjects.spectra.at(1);
    QCOMPARE(sample->name, QStringLiteral("Sample B"));
    QCOMPARE(sample->graph->name(), QStringLiteral("Sample B"));
    QVERIFY(!sample->graph->visible());
    QCOMPARE(::legendLines(chart), (QStringList{"Capture", "+ 1 more"}));
}

// The case-insensitive pattern matches anywhere in the text, so "my GLOBALReference" is Invalid,
// while "Global ref" does not match and is Acceptable.
void TstChartLegend::nameValidatorRefusesTheReferenceName()
{
    NameValidator validator(
        QRegularExpression(QStringLiteral("globalreference"), QRegularExpression::CaseInsensitiveOption));
    int pos = 0;
    QString refused = "my GLOBALReference";
    QString accepted = "Global ref";
    QCOMPARE(validator.validate(refused, pos), QValidator::Invalid);
    QCOMPARE(validator.validate(accepted, pos), QValidator::Acceptable);
}

void TstChartLegend::cancelledColourKeepsTheGraphColour()
{
    OrlaChart chart;
    addFlat(chart, "Capture");
    chart.setGraphColorByName("Capture", QColor("#e31a1c"));
    const QColor drawn = graphOf(chart, "Capture")->pen().color();
    QSignalSpy replots(&chart, &QCustomPlot::afterReplot);

    // The first step queues the click on a zero timer so it returns before the colour dialog's own
    // loop begins. The second step cancels the colour dialog and then queues the legend dialog's
    // reject, reached through a QPointer.
    QPointer<QWidget> legendDialog;
    ModalDriver driver({[&legendDialog](QWidget *w) {
                            legendDialog = w;
                            // Rows: reference, then Capture; click Capture's colour button.
                            QPushButton *colour = w->findChildren<QPushButton *>().at(1);
                            QTimer::singleShot(0, colour, &QPushButton::click);
                        },
                        [&legendDialog](QWidget *w) {
                            QVERIFY(qobject_cast<QColorDialog *>(w));
                            rejectDialog(w);
                            QTimer::singleShot(0, static_cast<QDialog *>(legendDialog.data()), &QDialog::reject);
                        }});
    QMetaObject::invokeMethod(&chart, "onLegendDoubleClicked");

    // Both steps ran and the drawn pen is unchanged. pickedColour still reports the colour set
    // before, which is read separately from the pen, and at least one replot occurred.
    QCOMPARE(driver.remaining(), 0);
    QCOMPARE(graphOf(chart, "Capture")->pen().color(), drawn);
    QCOMPARE(OrlaChart::pickedColour(graphOf(chart, "Capture")), QColor("#e31a1c"));
    QVERIFY(replots.count() >= 1);
}

// Names containing capture or globalreference in any case are refused with a warning, and the
// prompt reopens prefilled with the current name Sample. The third name is accepted, and
// nameChanged fires once with index 1.
void TstChartLegend::renameRefusesReservedNames()
{
    OrlaChart chart;
    addFlat(chart, "Sample");
    selectWhole(graphOf(chart, "Sample"));
    QSignalSpy renamed(&chart, &OrlaChart::nameChanged);

    QString firstPrefill;
    QString secondPrefill;
    QString captureWarning;
    QString referenceWarning;
    ModalDriver driver({typeName("myCapture2", &firstPrefill), readWarning(&captureWarning),
                        typeName("GLOBALREFERENCE", &secondPrefill), readWarning(&referenceWarning),
                        typeName("Renamed")});
    QMetaObject::invokeMethod(&chart, "renameSelected");

    QCOMPARE(firstPrefill, QStringLiteral("Sample"));
    QCOMPARE(secondPrefill, QStringLiteral("Sample"));
    QCOMPARE(captureWarning,
             QStringLiteral("Rename graph|Impossible de nommer un graph \"capture\". Veuillez saisir un autre nom."));
    QCOMPARE(referenceWarning,
             QStringLiteral(
                 "Rename graph|Impossible de nommer un graph \"globalreference\". Veuillez saisir un autre nom."));
    QCOMPARE(chart.spectrumObjects.spectra.first()->name, QStringLiteral("Renamed"));
    QCOMPARE(chart.spectrumObjects.spectra.first()->graph->name(), QStringLiteral("Renamed"));
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed.first(), (QVariantList{1, QStringLiteral("Renamed")}));
}

void TstChartLegend::graphsReadOnTheLookShown_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("shown");
    QTest::newRow("dark to light (and the report)") << int(THEME_DARK) << int(THEME_LIGHT);
    QTest::newRow("light to dark") << int(THEME_LIGHT) << int(THEME_DARK);
}

// Graphs given colours under one look (the saved copies' palette, a file
// opened with a colour drawn for that plot, a math result) read at 3:1 or
// more on the plot area of the look shown next, and get their shade back
// when the first look returns.
void TstChartLegend::graphsReadOnTheLookShown()
{
    QFETCH(int, first);
    QFETCH(int, shown);
    // contrast gives the sRGB contrast ratio of two colours, and 3.0 is the lower bound checked.
    const auto contrast = sRgbContrast;

    OrlaChart chart;
    chart.setTheme(THEME_T(first));
    const QList<QColor> firstArea = brushColours(chart.axisRect()->backgroundBrush());
    // Saved copies take palette entries in turn, Opened gets a random colour chosen against the
    // first plot area, and A+B is made by a binary sum operation.
    for (int i = 0; i < chart.graphColors.size(); ++i) {
        const QString name = QStringLiteral("Copy %1").arg(i);
        addFlat(chart, name, i);
        chart.setGraphColorByName(name, chart.graphColors.at(i));
    }
    addFlat(chart, "Opened", 3);
    chart.setGraphColorByName("Opened", randomColor(firstArea));
    addFlat(chart, "A", 1);
    addFlat(chart, "B", 2);
    COperation sum;
    sum.kind = COperation::Binary;
    sum.enabled = true;
    sum.operandA = QStringLiteral("A");
    sum.operatorText = QStringLiteral("+");
    sum.operandB = QStringLiteral("B");
    sum.name = QStringLiteral("A+B");
    chart.setMathOperations({&sum});
    QVERIFY(chart.spectrumObjects.findByName("A+B"));

    // The pens under the first look are kept, so the test can check that returning to that look
    // restores them exactly.
    QHash<QString, QColor> firstPens;
    for (const SpectrumBaseObject *object : qAsConst(chart.spectrumObjects.objects)) {
        if (object->graph)
            firstPens.insert(object->name, object->graph->pen().color());
    }

    // The shown look is checked first, then the first look again. Each pen must reach 3:1 against
    // every colour of the plot-area brush, and the selection pen must match the graph pen.
    for (const int theme : {shown, first}) {
        chart.setTheme(THEME_T(theme));
        const QList<QColor> area = brushColours(chart.axisRect()->backgroundBrush());
        for (const SpectrumBaseObject *object : qAsConst(chart.spectrumObjects.objects)) {
            if (!object->graph)
                continue;
            const QColor pen = object->graph->pen().color();
            for (const QColor &background : area)
                QVERIFY2(contrast(pen, background) >= 3.0,
                         qPrintable(object->name + ": " + pen.name() + " on " + background.name()));
            QCOMPARE(object->graph->selectionDecorator()->pen().color(), pen);
        }
    }
    for (const SpectrumBaseObject *object : qAsConst(chart.spectrumObjects.objects)) {
        if (object->graph)
            QCOMPARE(object->graph->pen().color(), firstPens.value(object->name));
    }
}

// With the first n palette entries in use, the saved copy takes entry n, so with 3 in use it gets
// the fourth. When all are used, only an opaque random colour is required.
void TstChartLegend::savedCopyColour_data()
{
    QTest::addColumn<int>("coloursInUse"); // the first n palette entries
    QTest::addColumn<QString>("expected");

    QTest::newRow("4th free") << 3 << "#fdbf6f";
    QTest::newRow("8th free") << 7 << "#6a3d9a";
    QTest::newRow("all in use: random") << 10 << QString();
}

void TstChartLegend::savedCopyColour()
{
    QFETCH(int, coloursInUse);
    QFETCH(QString, expected);

    OrlaChart chart;
    for (int i = 0; i < coloursInUse; ++i) {
        const QString name = QStringLiteral("S%1").arg(i);
        addFlat(chart, name, i);
        chart.setGraphColorByName(name, chart.graphColors.at(i));
    }
    addFlat(chart, "Source", 42);
    selectWhole(graphOf(chart, "Source"));

    // saveCapture asks for a name, then adds a copy of the selected Source with its y values, a 2
    // px pen and the colour checked below.
    ModalDriver driver({typeName("Copy")});
    QMetaObject::invokeMethod(&chart, "saveCapture");

    const SpectrumBaseObject *copy = chart.spectrumObjects.findSpectrumByName("Copy");
    QVERIFY(copy);
    QCOMPARE(copy->graph->name(), QStringLiteral("Copy"));
    QCOMPARE(copy->displayY, constant(10, 42));
    QCOMPARE(copy->graph->pen().width(), 2);
    if (!expected.isEmpty())
        QCOMPARE(OrlaChart::pickedColour(copy->graph), QColor(expected));
    else
        QCOMPARE(copy->graph->pen().color().alpha(), 255);
}

// clearAll() also clears the reference, while clearAll(false) keeps a reference that has data. In
// these rows force_absolute is emitted exactly when no reference data remains, and a
// GlobalReference object is left in each.
void TstChartLegend::clearAll_data()
{
    QTest::addColumn<bool>("referenceData");
    QTest::addColumn<bool>("allowReferenceClear");
    QTest::addColumn<int>("referencesLeft");
    QTest::addColumn<bool>("hasReferenceAfter");
    QTest::addColumn<bool>("absoluteAsked");

    QTest::newRow("all, with reference data") << true << true << 1 << false << true;
    QTest::newRow("keeping references with data") << true << false << 1 << true << false;
    QTest::newRow("keeping an empty reference") << false << false << 1 << false << true;
}

void TstChartLegend::clearAll()
{
    QFETCH(bool, referenceData);
    QFETCH(bool, allowReferenceClear);
    QFETCH(int, referencesLeft);
    QFETCH(bool, hasReferenceAfter);
    QFETCH(bool, absoluteAsked);

    OrlaChart chart;
    chart.resize(800, 600);
    // The first capture becomes the global reference with flat data of 100 before the live capture
    // of 50 is added.
    if (referenceData) {
        addFlat(chart, "Capture", 100);
        chart.setCaptureAsGlobalReference();
    }
    addFlat(chart, "Capture", 50);
    QCPGraph *capture = graphOf(chart, "Capture");
    selectWhole(capture);
    QMetaObject::invokeMethod(&chart, "createItemBox", Q_ARG(float, float(chart.xAxis->coordToPixel(403))),
                              Q_ARG(float, float(chart.yAxis->coordToPixel(50))));
    // The pinned label and the visible overload text give clearAll something to remove and
    // something to keep.
    chart.setOverloadVisible(true);
    QSignalSpy absolute(&chart, &OrlaChart::force_absolute);

    if (allowReferenceClear)
        chart.clearAll();
    else
        chart.clearAll(false);

    QVERIFY(chart.spectrumObjects.spectra.isEmpty());
    QCOMPARE(chart.spectrumObjects.references.size(), referencesLeft);
    QCOMPARE(chart.spectrumObjects.globalReference()->name, QStringLiteral("GlobalReference"));
    QCOMPARE(chart.hasGlobalReference(), hasReferenceAfter);
    QVERIFY(chart.valueLabels.isEmpty());
    QVERIFY(chart.fwhmMarks.isEmpty());
    QCOMPARE(chart.itemCount(), 5); // cursor lines and label, exposure line, overload text
    QCOMPARE(absolute.count(), absoluteAsked ? 1 : 0);
}

// With the capture at 100 against a reference of 200, %T is 0.5, which reaches 100 once normalised
// to 1 and multiplied by 100. Absorbance is −log10(0.5) = log10 2 ≈ 0.301 and is sent without the
// factor 100.
void TstChartLegend::colorimetryGetsPercentages_data()
{
    QTest::addColumn<int>("yMode");
    QTest::addColumn<double>("expectedMaximum");

    QTest::newRow("%T, normalised to 1: times 100") << 2 << 100.0;
    QTest::newRow("absorbance: unscaled") << 3 << std::log10(2.0);
}

void TstChartLegend::colorimetryGetsPercentages()
{
    QFETCH(int, yMode);
    QFETCH(double, expectedMaximum);

    OrlaChart chart;
    addFlat(chart, "Capture", 200);
    chart.setCaptureAsGlobalReference();
    addFlat(chart, "Capture", 100);
    chart.setYmode(yMode, true);
    chart.setNorm(2, true);
    selectWhole(graphOf(chart, "Capture"));

    Doubles received;
    connect(&chart, &OrlaChart::newSpectrumForColorimetry, this,
            [&received](const SpectrumBaseObject &spectrum) { received = spectrum.displayY; });
    // setAsColorimetrySample emits the displayed values and clears the selection.
    QMetaObject::invokeMethod(&chart, "setAsColorimetrySample");

    QCOMPARE(received.size(), 10);
    FUZZY_COMPARE(*std::max_element(received.cbegin(), received.cend()), expectedMaximum);
    QVERIFY(chart.selectedGraphs().isEmpty());
}

// Processing receives x in the displayed unit: in mode 2, 1e7/500 = 20000 and 1e7/600 ≈
// 16666.6667, with y unchanged.
void TstChartLegend::processingGetsTheDisplayedArrays()
{
    OrlaChart chart;
    chart.addSpectrum("Sample", {500, 600}, {1, 2}, true);
    chart.setXmode(2, true);
    selectWhole(graphOf(chart, "Sample"));

    BaseSpectrum received;
    connect(&chart, &OrlaChart::newSpectrumForInternalPython, this,
            [&received](BaseSpectrum spectrum) { received = spectrum; });
    QMetaObject::invokeMethod(&chart, "sendToProcessing");

    FUZZY_COMPARE_ARRAYS(received.x, (Doubles{20000, 16666.6667}));
    QCOMPARE(received.y, (Doubles{1, 2}));
}

QTEST_MAIN(TstChartLegend)
#include "tst_chartlegend.moc"
