#include "ModBeerLambert.h"
#include "ModBeerLambertForm.h"
#include "SettingsNames.h"

#include "BeerLambertChart.h"
#include "CaptureRequest.h"
#include "ContrastRatio.h"
#include "FuzzyCompare.h"
#include "ModalResponder.h"
#include "Notifier.h"
#include "SaveFailures.h"
#include "Switch.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <cmath>
#include <limits>

namespace
{

QString fixturePath(const char *name)
{
    return QStringLiteral(VN_TEST_DATA_DIR "/") + QLatin1String(name);
}

// A fresh module: the standard counter is shared by the process, so start
// from a cleared one.
struct Module {
    Module()
    {
        module.clearAll();
        QObject::connect(&module, &ModBeerLambert::devParamsChanged,
                         [this](const OrlaParams &params) { adoptedParameters << params; });
    }

    // A flat capture of the given intensity around 500 nm.
    void capture(double value) { module.onNewCapture({490, 500, 510}, {value, value, value}); }

    void captureStandard(double concentration, double absorbance)
    {
        const int row = standards();
        capture(absorbance);
        module.setDatapointConcentration(row, concentration);
    }

    // A standard as the board took it for the tab's request.
    void captureStandard(double concentration, double absorbance, const CaptureRequest &takenBy)
    {
        const int row = standards();
        module.onNewCapture({490, 500, 510}, {absorbance, absorbance, absorbance}, takenBy);
        module.setDatapointConcentration(row, concentration);
    }

    // The file's lines, line ends removed.
    static QList<QByteArray> fileLines(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll().split('\n');
    }

    void captureTestSolution(double absorbance)
    {
        module.on_PBCAPTEST_pressed();
        capture(absorbance);
    }

    int standards() const
    {
        int n = 0;
        for (const BeerLambertDatapoint &point : module.datapointList())
            n += point.isTestSolution ? 0 : 1;
        return n;
    }

    QStringList names() const
    {
        QStringList list;
        for (const BeerLambertDatapoint &point : module.datapointList())
            list << point.name;
        return list;
    }

    QString cell(int row, int column) const { return ui()->TW1->item(row, column)->text(); }
    QString testCell(int column) const { return ui()->TW2->item(0, column)->text(); }
    Ui_ModBeerLambert *ui() const { return module.form(); }
    // What the module handed to the host, in order.
    QList<OrlaParams> adoptedParameters;

    // Everything the tab shows of the values, graph names aside.
    QStringList shown() const
    {
        QStringList values;
        for (int row = 0; row < ui()->TW1->rowCount(); ++row)
            values << cell(row, 0) + QLatin1Char('|') + cell(row, 1);
        values << testCell(0) << testCell(1) << ui()->LBEQ->text() << ui()->LBR2->text();
        for (BeerLambertChart *chart : {ui()->CAP_GV, ui()->REG_GV}) {
            for (int i = 0; i < chart->graphCount(); ++i) {
                QString points;
                for (auto it = chart->graph(i)->data()->constBegin(); it != chart->graph(i)->data()->constEnd(); ++it)
                    points += QStringLiteral("(%1,%2)").arg(it->key).arg(it->value);
                values << points;
            }
        }
        return values;
    }

    QString lastPopup() const { return module.findChild<notifier *>()->findChild<QLabel *>()->text(); }

    // The results a calibration file holds, as the tab shows them: the
    // standards' rows, the test solution, the line, the regression chart,
    // the wavelength and the unit (the captured curves are not in the file).
    QStringList results() const
    {
        QStringList values;
        for (int row = 0; row < ui()->TW1->rowCount(); ++row)
            values << cell(row, 0) + QLatin1Char('|') + cell(row, 1);
        values << testCell(0) << testCell(1) << ui()->LBEQ->text() << ui()->LBR2->text() << ui()->SPLAMBDA->text()
               << module.unit();
        for (int i = 0; i < ui()->REG_GV->graphCount(); ++i) {
            QString points;
            const auto data = ui()->REG_GV->graph(i)->data();
            for (auto it = data->constBegin(); it != data->constEnd(); ++it)
                points += QStringLiteral("(%1,%2)").arg(it->key, 0, 'g', 9).arg(it->value, 0, 'g', 9);
            values << points;
        }
        return values;
    }

    ModBeerLambert module;
};

} // namespace

class TstModBeerLambert : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void firstCaptureIsARawStandard();
    void referenceTurnsCapturesIntoAbsorbance();
    void namesAndTheCounter();
    void capturedNamesFollowTheLanguage();
    void twoStandardsAndATestSolution();
    void negativeSlope();
    void lineThatCannotBeFitted();
    void pointsWithoutAbsorbanceStayOutOfTheFit_data();
    void pointsWithoutAbsorbanceStayOutOfTheFit();
    void opaqueTestSolutionHasNoConcentration();
    void capturesReadInEachTheme_data();
    void capturesReadInEachTheme();
    void pasteAtRowZero();
    void removingAStandardRow();
    void deletingAPointOnTheRegressionChart();
    void smoothingChangesOnlyTheDrawing();
    void changeBetweenSamplesShowsAsFromScratch_data();
    void changeBetweenSamplesShowsAsFromScratch();
    void secondTestCaptureReplacesTheFirst_data();
    void secondTestCaptureReplacesTheFirst();
    void clearButtonAsksFirst();
    void unitIsStoredAndShown();
    void cursorAndSpinBoxMoveTogether();
    void savesTheExampleLayout();
    void opensTheExample();
    void opensAFileWrittenWithALightSource();
    void refusesEmptyAndTruncatedFiles_data();
    void refusesEmptyAndTruncatedFiles();
    void reportsAFailedSave_data();
    void reportsAFailedSave();
    void cancelledSaveSaysNothing();
    void openedStandardsStayAtTheirWavelength();
    void clearingForgetsTheResults();
    void savedFileReopensAsShown_data();
    void savedFileReopensAsShown();
    void fileStatesHowTheStandardsWereTaken_data();
    void fileStatesHowTheStandardsWereTaken();
    void reopenedCalibrationKeepsItsStatements_data();
    void reopenedCalibrationKeepsItsStatements();
};

void TstModBeerLambert::init()
{
    QSettings().clear();
}

void TstModBeerLambert::firstCaptureIsARawStandard()
{
    Module m;
    m.capture(700);
    QCOMPARE(m.names(), QStringList{QStringLiteral("standard 1")});
    FUZZY_COMPARE(m.module.datapointList().at(0).absorbanceAtLambda, 700.0);
    QCOMPARE(m.cell(0, 0), QStringLiteral("0.0000"));
    QCOMPARE(m.cell(0, 1), QStringLiteral("700.0000"));
    QCOMPARE(m.ui()->CAP_GV->graphCount(), 1);
    QVERIFY(!(m.ui()->TW1->item(0, 1)->flags() & Qt::ItemIsEditable));
}

void TstModBeerLambert::referenceTurnsCapturesIntoAbsorbance()
{
    Module m;
    m.module.onNewReference({490, 500}, {1000, 1000});
    m.module.onReferenceValid(true);
    QVERIFY(m.ui()->CBREF->isChecked());
    m.capture(100);
    // Where the reference ends, the raw value stays.
    QCOMPARE(m.module.datapointList().at(0).absorbance, (QVector<double>{1, 1, 100}));
    FUZZY_COMPARE(m.module.datapointList().at(0).absorbanceAtLambda, 1.0);
}

void TstModBeerLambert::namesAndTheCounter()
{
    Module m;
    m.capture(1);
    m.capture(2);
    m.captureTestSolution(3);
    m.module.onDataRemoved(QStringLiteral("standard 2"));
    m.capture(4);
    QCOMPARE(m.names(), (QStringList{"standard 1", "test solution", "standard 3"}));
    m.module.clearAll();
    m.capture(5);
    QCOMPARE(m.names(), QStringList{QStringLiteral("standard 1")});
}

// Captures named by the module follow a language switched to after they
// were taken, in the list, the legends and every look-up; a name the user
// gave stays.
void TstModBeerLambert::capturedNamesFollowTheLanguage()
{
    class French : public QTranslator
    {
    public:
        QString translate(const char *context, const char *source, const char *, int) const override
        {
            if (qstrcmp(context, "ModBeerLambert") != 0)
                return {};
            return qstrcmp(source, "standard") == 0        ? QStringLiteral("étalon")
                   : qstrcmp(source, "test solution") == 0 ? QStringLiteral("solution à tester")
                                                           : QString();
        }
        bool isEmpty() const override { return false; }
    } french;
    Module m;
    m.captureStandard(1, 0.1);
    m.captureStandard(2, 0.2);
    m.captureStandard(3, 0.3);
    m.captureTestSolution(0.15);
    m.module.onDataRenamed(QStringLiteral("standard 3"), QStringLiteral("blank"));
    const auto legend = [](BeerLambertChart *chart) {
        QStringList names;
        for (int i = 0; i < chart->graphCount(); ++i)
            names << chart->graph(i)->name();
        return names;
    };
    QVERIFY(QCoreApplication::installTranslator(&french));
    QCoreApplication::processEvents();
    const QStringList inFrench{"étalon 1", "étalon 2", "blank", "solution à tester"};
    QCOMPARE(m.names(), inFrench);
    QCOMPARE(legend(m.ui()->CAP_GV), inFrench);
    for (const QString &name : {QStringLiteral("étalon 2"), QStringLiteral("solution à tester")})
        QVERIFY2(legend(m.ui()->REG_GV).contains(name), qPrintable(name));
    // The look-ups find the renamed points: removing one takes it off both charts.
    m.module.onDataRemoved(QStringLiteral("étalon 1"));
    QCOMPARE(m.names(), (QStringList{"étalon 2", "blank", "solution à tester"}));
    QVERIFY(!legend(m.ui()->CAP_GV).contains(QStringLiteral("étalon 1")));
    QVERIFY(QCoreApplication::removeTranslator(&french));
    QCoreApplication::processEvents();
    QCOMPARE(m.names(), (QStringList{"standard 2", "blank", "test solution"}));
}

void TstModBeerLambert::twoStandardsAndATestSolution()
{
    Module m;
    m.captureStandard(1, 0.1);
    m.captureStandard(2, 0.2);
    const QString equation = m.ui()->LBEQ->text();
    QVERIFY2(equation.startsWith(QStringLiteral("A = ")) && equation.endsWith(QStringLiteral("+0.1⋅C")),
             qPrintable(equation));
    FUZZY_COMPARE_TOL(m.module.intercept(), 0.0, 1e-6);
    FUZZY_COMPARE(m.module.slope(), 0.1);
    QCOMPARE(m.ui()->LBR2->text(), QStringLiteral("1.000"));
    QCOMPARE(m.cell(1, 0), QStringLiteral("2.0000"));
    QCOMPARE(m.cell(1, 1), QStringLiteral("0.2000"));

    m.captureTestSolution(0.15);
    QCOMPARE(m.testCell(0), QStringLiteral("1.5000"));
    QCOMPARE(m.testCell(1), QStringLiteral("0.1500"));
    // Two standards, the line and the red test point (a red that reads on the dark plot).
    QCOMPARE(m.ui()->REG_GV->graphCount(), 4);
    const QColor testPoint = m.ui()->REG_GV->graph(3)->pen().color();
    QCOMPARE(testPoint.hslHue(), 0);
    QVERIFY(testPoint.red() == 255 && testPoint.green() == testPoint.blue() && testPoint.green() < 128);
}

void TstModBeerLambert::negativeSlope()
{
    Module m;
    m.captureStandard(1, 0.2);
    m.captureStandard(2, 0.1);
    const QString equation = m.ui()->LBEQ->text();
    QVERIFY2(equation.endsWith(QStringLiteral("-0.1⋅C")) && !equation.contains(QLatin1Char('+')), qPrintable(equation));
}

void TstModBeerLambert::lineThatCannotBeFitted()
{
    Module m;
    m.captureStandard(1, 0.1);
    m.captureStandard(1, 0.2);
    m.captureTestSolution(0.15);
    QCOMPARE(m.ui()->LBEQ->text(), QStringLiteral("A = f(C)"));
    QCOMPARE(m.testCell(0), QStringLiteral("0.0000"));
    QCOMPARE(m.testCell(1), QStringLiteral("0.1500"));
    QVERIFY(std::isnan(m.module.slope()));
    for (int i = 0; i < m.ui()->REG_GV->graphCount(); ++i)
        QVERIFY(m.ui()->REG_GV->graph(i)->name() != ModBeerLambert::tr("Regression"));
}

void TstModBeerLambert::capturesReadInEachTheme_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("shown");
    QTest::newRow("dark, then light") << int(THEME_DARK) << int(THEME_LIGHT);
    QTest::newRow("light, then dark") << int(THEME_LIGHT) << int(THEME_DARK);
}

// Each standard's capture has a colour of its own, the test solution's too,
// and each reads at 3:1 or more on the plot of the theme shown, also when
// captured under the other theme.
void TstModBeerLambert::capturesReadInEachTheme()
{
    QFETCH(int, first);
    QFETCH(int, shown);
    const auto contrast = sRgbContrast;
    Module m;
    m.module.onNewTheme(THEME_T(first));
    for (int i = 1; i <= 4; ++i)
        m.captureStandard(i, 0.1 * i);
    m.captureTestSolution(0.25);
    m.module.onNewTheme(THEME_T(shown));

    BeerLambertChart *chart = m.ui()->CAP_GV;
    QCOMPARE(chart->graphCount(), 5);
    // The plot's colours, top and bottom.
    const QList<QColor> plot = shown == THEME_LIGHT ? QList<QColor>{Qt::white}
                                                    : QList<QColor>{QColor(80, 80, 80), QColor(30, 30, 30)};
    QSet<QRgb> colours;
    for (int i = 0; i < chart->graphCount(); ++i) {
        const QColor pen = chart->graph(i)->pen().color();
        colours.insert(pen.rgb());
        for (const QColor &background : plot)
            QVERIFY2(contrast(pen, background) >= 3.0, qPrintable(chart->graph(i)->name() + ": " + pen.name()));
    }
    QCOMPARE(colours.size(), 5);
}

void TstModBeerLambert::pointsWithoutAbsorbanceStayOutOfTheFit_data()
{
    QTest::addColumn<double>("reference");            // counts above the dark, flat
    QTest::addColumn<QVector<double>>("standards");   // counts of the standards at 1, 2 and 3 mol/L
    QTest::addColumn<QStringList>("absorbanceCells"); // as the table shows them
    QTest::addColumn<bool>("fitted");                 // through the first two: A = C
    const QString opaque = QStringLiteral("opaque: not in the fit");
    const QString dark = QStringLiteral("reference at the dark: not in the fit");
    QTest::newRow("an opaque standard") << 1000.0 << QVector<double>{100, 10, 0}
                                        << QStringList{"1.0000", "2.0000", opaque} << true;
    QTest::newRow("a standard below the dark")
        << 1000.0 << QVector<double>{100, 10, -4} << QStringList{"1.0000", "2.0000", opaque} << true;
    QTest::newRow("a reference at the dark")
        << 0.0 << QVector<double>{100, 10, 1} << QStringList{dark, dark, dark} << false;
}

// A sample at or below the dark lets no light through: its absorbance is
// not 0, and it must not pull the line as a clear sample would.
void TstModBeerLambert::pointsWithoutAbsorbanceStayOutOfTheFit()
{
    QFETCH(double, reference);
    QFETCH(QVector<double>, standards);
    QFETCH(QStringList, absorbanceCells);
    QFETCH(bool, fitted);
    Module m;
    m.module.onNewReference({490, 500, 510}, {reference, reference, reference});
    m.module.onReferenceValid(true);
    for (int i = 0; i < standards.size(); ++i)
        m.captureStandard(i + 1, standards[i]);

    for (int row = 0; row < absorbanceCells.size(); ++row)
        QCOMPARE(m.cell(row, 1), absorbanceCells[row]);
    int points = 0;
    for (int i = 0; i < m.ui()->REG_GV->graphCount(); ++i)
        points += m.ui()->REG_GV->graph(i)->name().startsWith(QLatin1String("standard")) ? 1 : 0;
    QCOMPARE(points, fitted ? 2 : 0);
    if (fitted) {
        FUZZY_COMPARE(m.module.slope(), 1.0);
        FUZZY_COMPARE_TOL(m.module.intercept(), 0.0, 1e-6);
        QCOMPARE(m.ui()->LBR2->text(), QStringLiteral("1.000"));
    } else {
        QCOMPARE(m.ui()->LBEQ->text(), QString());
    }
    // The calibration file holds the line's standards only.
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calibration.csv"));
    QVERIFY(m.module.saveToFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QVERIFY2(!saved.contains("inf") && !saved.contains("nan") && !saved.contains("\n3,"), saved.constData());
}

void TstModBeerLambert::opaqueTestSolutionHasNoConcentration()
{
    Module m;
    m.module.onNewReference({490, 500, 510}, {1000, 1000, 1000});
    m.module.onReferenceValid(true);
    m.captureStandard(1, 100);
    m.captureStandard(2, 10);
    m.captureTestSolution(0);
    QCOMPARE(m.testCell(0), QString());
    QCOMPARE(m.testCell(1), QStringLiteral("opaque: no concentration"));
    // Two standards and the line: no red point.
    QCOMPARE(m.ui()->REG_GV->graphCount(), 3);
}

void TstModBeerLambert::pasteAtRowZero()
{
    Module m;
    for (double concentration : {5, 6, 7})
        m.captureStandard(concentration, concentration / 10);
    QApplication::clipboard()->setText(QStringLiteral("1\n2\n"));
    m.ui()->TW1->clearSelection();
    m.module.TW1_paste();
    QCOMPARE(m.cell(0, 0), QStringLiteral("1.0000"));
    QCOMPARE(m.cell(1, 0), QStringLiteral("2.0000"));
    QCOMPARE(m.cell(2, 0), QStringLiteral("0.0000"));
    FUZZY_COMPARE(m.module.datapointList().at(2).concentration, 0.0);
}

void TstModBeerLambert::removingAStandardRow()
{
    Module m;
    for (double concentration : {1, 2, 3})
        m.captureStandard(concentration, concentration / 10);
    QSignalSpy removed(m.ui()->CAP_GV, &BeerLambertChart::datapointRemoved);
    m.ui()->TW1->clearSelection();
    m.ui()->TW1->item(1, 0)->setSelected(true);
    m.ui()->TW1->item(1, 1)->setSelected(true);
    m.module.TW1_removeSelected();
    QCOMPARE(m.names(), (QStringList{"standard 1", "standard 3"}));
    QCOMPARE(m.cell(1, 0), QStringLiteral("3.0000"));
    QCOMPARE(m.ui()->TW1->rowCount(), 10);
    QCOMPARE(m.ui()->CAP_GV->graphCount(), 2);
    QCOMPARE(removed.count(), 0); // the module's own removals are not echoed back
}

// The chart reports the removal while the module rebuilds that very chart.
void TstModBeerLambert::deletingAPointOnTheRegressionChart()
{
    Module m;
    for (double concentration : {1, 2, 3})
        m.captureStandard(concentration, concentration / 10);
    BeerLambertChart *regression = m.ui()->REG_GV;
    regression->selectDatapoint(QStringLiteral("standard 2"), true);
    QTest::keyClick(regression, Qt::Key_Delete);
    QCOMPARE(m.names(), (QStringList{"standard 1", "standard 3"}));
    QCOMPARE(m.ui()->CAP_GV->graphCount(), 2);
    // Two points and the line, rebuilt.
    QCOMPARE(regression->graphCount(), 3);
    QCOMPARE(m.cell(1, 0), QStringLiteral("3.0000"));
}

void TstModBeerLambert::smoothingChangesOnlyTheDrawing()
{
    Module m;
    QVector<double> x;
    QVector<double> y;
    for (int i = 0; i < 21; ++i) {
        x << 490 + i;
        y << (i == 10 ? 6.0 : 0.0);
    }
    m.module.onNewCapture(x, y);
    const BeerLambertDatapoint &point = m.module.datapointList().at(0);
    QVERIFY(point.displayAbsorbance.at(10) < 6.0);
    FUZZY_COMPARE(point.absorbanceAtLambda, 6.0);

    m.ui()->CBSM->setChecked(false);
    QCOMPARE(m.module.datapointList().at(0).displayAbsorbance, y);
    QCOMPARE(m.ui()->CAP_GV->graph(0)->data()->at(10)->value, 6.0);
    FUZZY_COMPARE(m.module.datapointList().at(0).absorbanceAtLambda, 6.0);
}

// Values kept from one sample to the next (the absorbance read at lambda,
// the table's cells, the regression graphs) follow a change made between
// samples: the tab then shows what a tab given the same samples under the
// final settings shows.
void TstModBeerLambert::changeBetweenSamplesShowsAsFromScratch_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("lambda moved") << "lambda";
    QTest::newRow("smoothing off") << "smoothing";
    QTest::newRow("concentration typed") << "concentration";
    QTest::newRow("first standard removed") << "remove";
}

void TstModBeerLambert::changeBetweenSamplesShowsAsFromScratch()
{
    QFETCH(QString, change);
    // Sloped captures, so lambda matters; smoothing moves their ends.
    const auto sample = [](Module &m, int k) {
        const int row = m.standards();
        m.module.onNewCapture({490, 495, 500, 505, 510, 515, 520},
                              {0.1 * k, 0.3 * k, 0.2 * k, 0.6 * k, 0.4 * k, 0.9 * k, 0.5 * k});
        m.module.setDatapointConcentration(row, k);
    };
    const auto settle = [&change](Module &m) {
        if (change == "lambda")
            m.ui()->SPLAMBDA->setValue(507);
        else if (change == "smoothing")
            m.ui()->CBSM->setChecked(false);
    };

    Module grown;
    sample(grown, 1);
    if (change == "concentration")
        grown.ui()->TW1->item(0, 0)->setText(QStringLiteral("4"));
    else if (change == "remove")
        grown.module.onDataRemoved(QStringLiteral("standard 1"));
    settle(grown);
    sample(grown, 2);
    sample(grown, 3);

    Module fresh;
    settle(fresh);
    if (change != "remove")
        sample(fresh, 1);
    if (change == "concentration")
        fresh.module.setDatapointConcentration(0, 4);
    sample(fresh, 2);
    sample(fresh, 3);
    QCOMPARE(grown.shown(), fresh.shown());
}
// A new test solution replaces the previous one when its capture arrives;
// while it is on its way, and when it ends without a capture, the previous
// one stays.
void TstModBeerLambert::secondTestCaptureReplacesTheFirst_data()
{
    QTest::addColumn<bool>("lost");
    QTest::newRow("answered") << false;
    QTest::newRow("lost") << true;
}

void TstModBeerLambert::secondTestCaptureReplacesTheFirst()
{
    QFETCH(bool, lost);
    Module m;
    m.capture(1);
    m.captureTestSolution(2);
    QSignalSpy requested(&m.module, &ModBeerLambert::requestCapture);
    m.module.on_PBCAPTEST_pressed();
    QCOMPARE(requested.count(), 1);
    QCOMPARE(m.names(), (QStringList{"standard 1", "test solution"}));
    QCOMPARE(m.ui()->CAP_GV->graphCount(), 2);
    if (lost) {
        m.module.onCaptureLost(QStringLiteral("aborted"));
        QCOMPARE(m.names(), (QStringList{"standard 1", "test solution"}));
        QCOMPARE(m.module.datapointList().last().absorbance.first(), 2.0);
        return;
    }
    m.capture(3);
    QCOMPARE(m.names(), (QStringList{"standard 1", "test solution"}));
    QCOMPARE(m.ui()->CAP_GV->graphCount(), 2);
    QCOMPARE(m.module.datapointList().last().absorbance.first(), 3.0);
}

void TstModBeerLambert::clearButtonAsksFirst()
{
    Module m;
    m.capture(1);
    const auto press = [](QMessageBox::StandardButton button) {
        return [button](QWidget *window) { qobject_cast<QMessageBox *>(window)->button(button)->click(); };
    };
    ModalResponder user;
    user.then(press(QMessageBox::No)).then(press(QMessageBox::Yes));
    QTest::mouseClick(m.ui()->REG_PBCLEAR, Qt::LeftButton);
    QCOMPARE(m.names().size(), 1);
    m.ui()->TW1->item(0, 0)->setText(QStringLiteral("4"));
    QTest::mouseClick(m.ui()->CAP_PBCLEAR, Qt::LeftButton);
    QCOMPARE(user.seen().size(), 2);
    QVERIFY(user.seen().at(0).text.startsWith(
        QStringLiteral("You are about to remove all data from the Beer-Lambert module.\nDo you wish")));
    QVERIFY(m.names().isEmpty());
    QCOMPARE(m.cell(0, 0), QString());
    QCOMPARE(m.ui()->TW1->rowCount(), 10);
}

void TstModBeerLambert::unitIsStoredAndShown()
{
    Module m;
    QCOMPARE(m.ui()->TW1->horizontalHeaderItem(0)->text(), QStringLiteral("Concentration mol/L"));
    m.ui()->LE_UNIT->setText(QStringLiteral("g/L"));
    QCOMPARE(QSettings().value(QStringLiteral("Transform/concentrationUnit")).toString(), QStringLiteral("g/L"));
    QCOMPARE(m.ui()->TW2->horizontalHeaderItem(0)->text(), QStringLiteral("Concentration g/L"));
    QCOMPARE(m.ui()->REG_GV->xAxis->label(), QStringLiteral("Concentration g/L"));
    ModBeerLambert restarted;
    QCOMPARE(restarted.unit(), QStringLiteral("g/L"));
}

void TstModBeerLambert::cursorAndSpinBoxMoveTogether()
{
    Module m;
    m.module.onNewCapture({400, 600}, {0, 2});
    m.module.onCursorMoved(450.123f);
    QCOMPARE(m.ui()->SPLAMBDA->value(), 450.12);
    FUZZY_COMPARE(m.ui()->CAP_GV->lambdaCursor()->position(), 450.12);
    FUZZY_COMPARE_TOL(m.module.datapointList().at(0).absorbanceAtLambda, 0.5012, 1e-4);
}

namespace
{

// The record of a standard's capture: lit by the board's source sourceName
// (empty: none), or by a Smart Source channel.
CaptureRequest takenWith(float exposureMs, float gain, const QString &sourceName,
                         const SmartSourceSetting &smartSource = {})
{
    CaptureRequest request;
    request.owner = CaptureOwner::BeerLambert;
    request.sourceId = sourceName.isEmpty() ? -1 : 0;
    request.sourceName = sourceName;
    request.smartSource = smartSource;
    request.takenWith = CaptureConditions{exposureMs, gain};
    return request;
}

// The acquisition panel's record.
OrlaParams panelShowing(const QString &sourceName, float exposureMs, float gain)
{
    OrlaParams params;
    params.sourceName = sourceName;
    params.integrationTime = exposureMs;
    params.gain = gain;
    return params;
}

} // namespace

void TstModBeerLambert::savesTheExampleLayout()
{
    Module m;
    m.module.onDevParamsChanged(panelShowing(QStringLiteral("Halogen"), 100, 1));
    m.captureStandard(1, 0.1, takenWith(100, 1, QStringLiteral("Halogen")));
    m.captureStandard(2, 0.2, takenWith(100, 1, QStringLiteral("Halogen")));
    m.captureTestSolution(0.15);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calibration.csv"));
    QVERIFY(m.module.saveToFile(path));
    QCOMPARE(m.lastPopup(), QStringLiteral("Saved"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 15); // 12 header lines, 2 standards, no test solution, final newline
    QCOMPARE(lines.at(0), QByteArray("Excitation mode,Halogen"));
    QCOMPARE(lines.at(3), QByteArray("Reference wavelength (nm),500"));
    QCOMPARE(lines.at(8), QByteArray("Slope b,0.1 (mol/L)^-1"));
    QCOMPARE(lines.at(9), QByteArray("R^2,1.000"));
    QCOMPARE(lines.at(11), QByteArray("Concentration mol/L,Absorbance"));
    QCOMPARE(lines.at(12), QByteArray("1,0.1"));
    QCOMPARE(lines.at(13), QByteArray("2,0.2"));
}

void TstModBeerLambert::opensTheExample()
{
    Module m;
    OrlaParams board;
    board.startWavelength = 340;
    m.module.onDevParamsChanged(board);
    m.capture(9); // replaced by the file
    QVERIFY(m.module.openFile(fixturePath("three_standards_no_source.csv")));
    QCOMPARE(m.names(), (QStringList{"standard 1", "standard 2", "standard 3"}));
    QCOMPARE(m.cell(2, 0), QStringLiteral("0.4000"));
    QCOMPARE(m.cell(2, 1), QStringLiteral("0.2003"));
    QCOMPARE(m.adoptedParameters.size(), 1);
    const OrlaParams adopted = m.adoptedParameters.at(0);
    FUZZY_COMPARE(adopted.integrationTime, 100.0);
    QCOMPARE(adopted.sourceName, QStringLiteral("Halogen"));
    QCOMPARE(adopted.startWavelength, 340u); // the rest of the board's record stays
    // Each standard is a flat segment 1 nm wide at the wavelength.
    QCOMPARE(m.module.datapointList().at(0).x, (QVector<double>{499.5, 500, 500.5}));
}

void TstModBeerLambert::opensAFileWrittenWithALightSource()
{
    Module m;
    m.module.onReferenceValid(true); // no effect on the file's absorbances
    QVERIFY(m.module.openFile(fixturePath("written_with_light_source.csv")));
    QCOMPARE(m.names(), (QStringList{"standard 1", "standard 2"}));
    QCOMPARE(m.cell(1, 1), QStringLiteral("0.4100"));
    QCOMPARE(m.ui()->SPLAMBDA->value(), 450.0);
    QCOMPARE(m.module.unit(), QStringLiteral("g/L"));
    FUZZY_COMPARE(m.module.parameters().integrationTime, 12.5);
    FUZZY_COMPARE(m.module.parameters().gain, 2.0);
    QCOMPARE(m.module.parameters().sourceName, QStringLiteral("UV LED"));
    // No board has spoken yet: a default record must not reach the host.
    QVERIFY(m.adoptedParameters.isEmpty());
}

void TstModBeerLambert::refusesEmptyAndTruncatedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << fixturePath("empty.csv") << QStringLiteral("This file is empty or invalid");
    QTest::newRow("truncated") << fixturePath("header_cut_after_gain.csv")
                               << QStringLiteral("This file is truncated: its header ends at line 3");
    QTest::newRow("missing") << fixturePath("no_such_file.csv")
                             << QStringLiteral("An error occured while opening file. Please try again");
}

void TstModBeerLambert::refusesEmptyAndTruncatedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    Module m;
    m.captureStandard(1, 0.1);
    QVERIFY(!m.module.openFile(file));
    QCOMPARE(m.lastPopup(), message);
    QCOMPARE(m.names(), QStringList{QStringLiteral("standard 1")});
    QVERIFY(m.adoptedParameters.isEmpty());
}

void TstModBeerLambert::reportsAFailedSave_data()
{
    SaveFailures::addRows();
}

// A failed save says why, after the usual lead, and leaves what was there.
void TstModBeerLambert::reportsAFailedSave()
{
    const SaveFailures::Folder folder(QStringLiteral("csv"));
    if (const char *unseen = folder.unseenBecause())
        QSKIP(unseen);
    QVERIFY(folder.isReady());
    Module m;
    QVERIFY(!m.module.saveToFile(folder.target()));
    QCOMPARE(m.lastPopup(), folder.said(QStringLiteral("An error occured while opening the file. Please try again")));
    QVERIFY(folder.untouched());
}

// Standards opened from a file are known at the file's wavelength only: lambda
// does not move away from it (typed or dragged) while they are listed, so
// the table and a saved file never show their values under another one.
// Cancelling the dialog, or declining to replace a file there, saves
// nothing: no "No filename" to try again.
void TstModBeerLambert::cancelledSaveSaysNothing()
{
    Module m;
    m.captureStandard(1, 0.1);
    ModalResponder user;
    user.then(ModalResponder::reject());
    m.module.onUISave();
    QCOMPARE(user.seen().size(), 1);
    QCOMPARE(user.unexpected(), 0);
    QCOMPARE(m.lastPopup(), QString());
}

void TstModBeerLambert::openedStandardsStayAtTheirWavelength()
{
    Module m;
    QVERIFY(m.module.openFile(fixturePath("three_standards_no_source.csv")));
    const QStringList before = m.shown();
    m.ui()->SPLAMBDA->setValue(700);
    QCOMPARE(m.ui()->SPLAMBDA->value(), 500.0);
    QVERIFY(m.lastPopup().contains(QStringLiteral("500 nm")));
    m.module.onCursorMoved(650.0f);
    QCOMPARE(m.ui()->SPLAMBDA->value(), 500.0);
    FUZZY_COMPARE(m.ui()->CAP_GV->lambdaCursor()->position(), 500.0);
    QCOMPARE(m.shown(), before);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("again.csv"));
    QVERIFY(m.module.saveToFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().split('\n').at(3), QByteArray("Reference wavelength (nm),500"));

    // Captured spectra can be read anywhere again once those standards are gone.
    m.module.clearAll();
    m.ui()->SPLAMBDA->setValue(700);
    QCOMPARE(m.ui()->SPLAMBDA->value(), 700.0);
}

// The trash button leaves no result of the data it removed.
void TstModBeerLambert::clearingForgetsTheResults()
{
    Module m;
    m.captureStandard(1, 0.1);
    m.captureStandard(2, 0.25);
    m.captureTestSolution(0.2);
    QCOMPARE(m.ui()->LBR2->text(), QStringLiteral("1.000"));
    QVERIFY(!m.testCell(0).isEmpty());
    m.module.clearAll();
    QCOMPARE(m.ui()->LBR2->text(), QStringLiteral("0"));
    QCOMPARE(m.testCell(0), QString());
    QCOMPARE(m.testCell(1), QString());
    QCOMPARE(m.ui()->LBEQ->text(), QString());
    QCOMPARE(m.module.intercept(), 0.0f);
    QCOMPARE(m.module.slope(), 0.0f);
}

// A saved calibration reopens to what the tab showed: the standards, the
// test solution, the line and its R², the wavelength and unit, and the
// exposure, gain and source it was taken with. Absorbances against a
// reference or raw counts, smoothing on or off (it changes only the drawn
// curves), a board connected or not, when saving and when opening.
void TstModBeerLambert::savedFileReopensAsShown_data()
{
    QTest::addColumn<bool>("reference");
    QTest::addColumn<bool>("smoothing");
    QTest::addColumn<bool>("board");
    QTest::addColumn<double>("lambda");
    QTest::addColumn<QStringList>("concentrations"); // as typed
    QTest::addColumn<QVector<double>>("readings");   // absorbance, or counts without reference
    QTest::addColumn<double>("testReading");         // NaN: no test solution
    const double none = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("absorbance, no board, no smoothing")
        << true << false << false << 500.0 << QStringList{"0.001", "0.002", "0.004"}
        << QVector<double>{0.0511, 0.1004, 0.2003} << none;
    QTest::newRow("raw counts of eight digits, board") << false << true << true << 612.5 << QStringList{"1", "2", "3"}
                                                       << QVector<double>{1234.5678, 2469.1357, 3702.2222} << none;
    QTest::newRow("concentrations of eight digits, no board")
        << true << false << false << 450.0 << QStringList{"1234.5678", "2469.1234", "3703.7037"}
        << QVector<double>{0.15, 0.3, 0.45} << none;
    QTest::newRow("wavelength of seven digits")
        << true << true << false << 12345.67 << QStringList{"1", "2"} << QVector<double>{0.25, 0.5} << none;
}

void TstModBeerLambert::savedFileReopensAsShown()
{
    QFETCH(bool, reference);
    QFETCH(bool, smoothing);
    QFETCH(bool, board);
    QFETCH(double, lambda);
    QFETCH(QStringList, concentrations);
    QFETCH(QVector<double>, readings);
    QFETCH(double, testReading);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calibration.csv"));
    QStringList shown;
    OrlaParams taken;
    {
        Module m;
        if (board) {
            taken.sourceName = QStringLiteral("Halogen");
            taken.integrationTime = 250;
            taken.gain = 2.5;
            m.module.onDevParamsChanged(taken);
        }
        m.ui()->CBSM->setChecked(smoothing);
        m.ui()->SPLAMBDA->setValue(lambda);
        QVector<double> x;
        for (double nm = lambda - 20; nm <= lambda + 20; nm += 1)
            x << nm;
        const double lamp = 4000;
        if (reference) {
            m.module.onNewReference(x, QVector<double>(x.size(), lamp));
            m.module.onReferenceValid(true);
        }
        // A sloped spectrum through the reading at lambda: smoothing moves the curve, not the reading.
        const auto spectrum = [&](double reading) {
            QVector<double> y;
            for (double nm : x) {
                const double value = reading * (1 + 0.01 * (nm - lambda));
                y << (reference ? lamp * std::pow(10.0, -value) : value);
            }
            return y;
        };
        for (int i = 0; i < readings.size(); ++i) {
            m.module.onNewCapture(x, spectrum(readings.at(i)));
            m.ui()->TW1->item(i, 0)->setText(concentrations.at(i));
        }
        if (!std::isnan(testReading)) {
            m.module.on_PBCAPTEST_pressed();
            m.module.onNewCapture(x, spectrum(testReading));
            QVERIFY(!m.testCell(0).isEmpty());
        }
        shown = m.results();
        if (!board)
            taken = m.module.parameters();
        QVERIFY(m.module.saveToFile(path));
    }

    Module reopened;
    if (!board) {
        OrlaParams other;
        other.sourceName = QStringLiteral("LED");
        other.integrationTime = 10;
        other.gain = 1;
        reopened.module.onDevParamsChanged(other);
    }
    reopened.ui()->CBSM->setChecked(!smoothing);
    reopened.module.onReferenceValid(!reference);
    QVERIFY(reopened.module.openFile(path));
    QCOMPARE(reopened.results(), shown);
    QCOMPARE(reopened.module.parameters().sourceName, taken.sourceName);
    QCOMPARE(reopened.module.parameters().integrationTime, taken.integrationTime);
    QCOMPARE(reopened.module.parameters().gain, taken.gain);
}

Q_DECLARE_METATYPE(QList<CaptureRequest>)

// The source, exposure and gain lines state what the standards were taken
// with, whatever the panel shows when saving: where the standards differ the
// line holds the first one's (opening the file sends it to the board) and a
// third field states each one's; with no standard the panel's values are
// stated as unknown.
void TstModBeerLambert::fileStatesHowTheStandardsWereTaken_data()
{
    QTest::addColumn<QList<CaptureRequest>>("standards");
    QTest::addColumn<QList<QByteArray>>("header"); // the lines before "Reference wavelength"
    const QString halogen = QStringLiteral("Halogen");
    const SmartSourceSetting uv{2, QStringLiteral("UV LED"), 40, 1000};
    QTest::newRow("shared by the standards")
        << QList<CaptureRequest>{takenWith(100, 1, halogen), takenWith(100, 1, halogen)}
        << QList<QByteArray>{"Excitation mode,Halogen", "Exposure (ms),100", "Gain,1"};
    QTest::newRow("exposure and gain differ")
        << QList<CaptureRequest>{takenWith(100, 1, halogen), takenWith(12.5f, 1, halogen), takenWith(100, 4, halogen)}
        << QList<QByteArray>{"Excitation mode,Halogen", "Exposure (ms),100,per graph in order: 100; 12.5; 100",
                             "Gain,1,per graph in order: 1; 1; 4"};
    QTest::newRow("no source lit") << QList<CaptureRequest>{takenWith(30, 2, QString())}
                                   << QList<QByteArray>{"Excitation mode,None", "Exposure (ms),30", "Gain,2"};
    QTest::newRow("sources differ")
        << QList<CaptureRequest>{takenWith(100, 1, QString()), takenWith(100, 1, halogen)}
        << QList<QByteArray>{"Excitation mode,None,per graph in order: None; Halogen", "Exposure (ms),100", "Gain,1"};
    QTest::newRow("Smart Source")
        << QList<CaptureRequest>{takenWith(50, 1, QString(), uv), takenWith(50, 1, QString(), uv)}
        << QList<QByteArray>{"Excitation mode, Smart Source", "Source name, UV LED", "Source PWM intensity (%), 40",
                             "Source PWM perdiod (\xC2\xB5s), 1000", "Exposure (ms),50", "Gain,1"};
    QTest::newRow("Smart Source for one standard")
        << QList<CaptureRequest>{takenWith(50, 1, halogen), takenWith(50, 1, QString(), uv)}
        << QList<QByteArray>{"Excitation mode, Smart Source,per graph in order: Halogen; Smart Source",
                             "Source name, UV LED,per graph in order: none; UV LED",
                             "Source PWM intensity (%), 40,per graph in order: none; 40",
                             "Source PWM perdiod (\xC2\xB5s), 1000,per graph in order: none; 1000",
                             "Exposure (ms),50", "Gain,1"};
    QTest::newRow("no standard: the panel's, unknown")
        << QList<CaptureRequest>{}
        << QList<QByteArray>{"Excitation mode,LED,unknown", "Exposure (ms),200,unknown", "Gain,2,unknown"};
}

void TstModBeerLambert::fileStatesHowTheStandardsWereTaken()
{
    QFETCH(QList<CaptureRequest>, standards);
    QFETCH(QList<QByteArray>, header);
    Module m;
    // What the form shows at save time, not what the standards were taken with.
    const OrlaParams panel = panelShowing(QStringLiteral("LED"), 200, 2);
    m.module.onDevParamsChanged(panel);
    for (int i = 0; i < standards.size(); ++i)
        m.captureStandard(i + 1, 0.1 * (i + 1), standards.at(i));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calibration.csv"));
    QVERIFY(m.module.saveToFile(path));
    QCOMPARE(Module::fileLines(path).mid(0, header.size()), header);

    // Opened, it sends the first standard's exposure and gain to the board,
    // and saved again it states what it stated.
    Module reopened;
    reopened.module.onDevParamsChanged(panel);
    reopened.adoptedParameters.clear();
    QVERIFY(reopened.module.openFile(path));
    QCOMPARE(reopened.adoptedParameters.size(), 1);
    const float exposure = standards.isEmpty() ? 200 : standards.first().takenWith.exposureMs;
    QCOMPARE(reopened.adoptedParameters.first().integrationTime, exposure);
    const QString again = dir.filePath(QStringLiteral("again.csv"));
    QVERIFY(reopened.module.saveToFile(again));
    QCOMPARE(Module::fileLines(again).mid(0, header.size()), header);
}

// An opened calibration saved again states its own source, exposure and
// gain (Smart Source block included), not the panel's; files of earlier
// versions, without third fields, too.
void TstModBeerLambert::reopenedCalibrationKeepsItsStatements_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("headerLines"); // up to the gain line
    QTest::newRow("board source") << QStringLiteral("three_standards_no_source.csv") << 3;
    QTest::newRow("Smart Source block") << QStringLiteral("written_with_light_source.csv") << 6;
}

void TstModBeerLambert::reopenedCalibrationKeepsItsStatements()
{
    QFETCH(QString, fixture);
    QFETCH(int, headerLines);
    Module m;
    const OrlaParams panel = panelShowing(QStringLiteral("LED"), 200, 2);
    m.module.onDevParamsChanged(panel);
    const QString original = fixturePath(fixture.toUtf8().constData());
    QVERIFY(m.module.openFile(original));
    m.module.onDevParamsChanged(panel); // the panel changed since

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("again.csv"));
    QVERIFY(m.module.saveToFile(path));
    QCOMPARE(Module::fileLines(path).mid(0, headerLines), Module::fileLines(original).mid(0, headerLines));
}

QTEST_MAIN(TstModBeerLambert)
#include "tst_modbeerlambert.moc"
