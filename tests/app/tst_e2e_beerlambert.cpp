// A Beer-Lambert session of the whole application against the simulated
// board: CAPTURE pressed on the Beer-Lambert tab takes a standard, "Capture
// the test solution" the test solution, each with its own capture whatever
// happens while it is in flight; a data file's exposure reaches the board.

#include "AppUnderTest.h"
#include "BandViewProbe.h"
#include "CaptureProbe.h"
#include "FuzzyCompare.h"
#include "ModBeerLambert.h"
#include "ModBeerLambertForm.h"
#include "NumericHelpers.h"
#include "SpectralImageView.h"
#include "SpectroTabWidget.h"
#include "TestWaits.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <memory>

class TestE2eBeerLambert : public QObject
{
    Q_OBJECT

private:
    // One application with its simulated board is started once for the whole test object and kept
    // between tests, so each test begins from the state the previous one left.
    std::unique_ptr<AppUnderTest> app;

    MainWindow &window() { return app->window(); }
    SimulatedBoard &board() { return app->board(); }
    ModBeerLambert &module() { return *window().modBeerLambert; }
    SpectroTabWidget *tabs() { return window().findChild<SpectroTabWidget *>(QStringLiteral("tabWidget")); }

    // Idle means no captures remain, none is in flight and the device state is 1; the tests wait
    // for this so one capture cannot spill into the next.
    bool idle() { return window().capturesRemaining <= 0 && !window().captureInFlight && window().deviceState == 1; }

    // Counts the board's logged commands that start with prefix; the count before and after an
    // action shows how many such commands the action sent.
    int onWire(const char *prefix)
    {
        int n = 0;
        for (const QString &line : app->board().commandLog())
            n += line.startsWith(QLatin1String(prefix)) ? 1 : 0;
        return n;
    }

    // Presses a button and waits for the point its capture makes.
    bool captureWith(QPushButton *button)
    {
        // Taking the point count before the click lets the wait tell the new point from old ones,
        // and waiting for idle as well means the capture's handling has ended.
        const int before = module().datapointList().size();
        QTest::mouseClick(button, Qt::LeftButton);
        return AppUnderTest::waitFor([&] { return module().datapointList().size() > before && idle(); },
                                     TestWaits::endToEndMs);
    }

    QPushButton *captureButton() { return window().findChild<QPushButton *>(QStringLiteral("CSBT")); }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the application is made, so it starts with the Beer-Lambert tab visible, as
        // the first test checks.
        QSettings()
            .setValue(QStringLiteral("MainWindow/MOD_BeerLambert"), 1);
        app = std::make_unique<AppUnderTest>();
        QVERIFY2(app->start(), qPrintable(app->errorString()));
        QVERIFY(AppUnderTest::waitFor([this] { return idle(); }, TestWaits::endToEndMs));
    }

    // After each test the count from unexpected() must be zero.
    void cleanup() { QCOMPARE(app->user().unexpected(), 0); }

    void capturesOnTheTabBecomeStandardsAndTheTestSolution()
    {
        QVERIFY(tabs()->isTabVisible(tabs()->indexOf(&module())));
        tabs()->selectTab(QStringLiteral("Beer-Lambert"));
        // Clearing the module makes the point counts and the standard numbering start from
        // nothing.
        module().clearAll();

        // nextSpectrum gives the samples the board sends with its next capture; reading them
        // before the press lets the standard be compared with them exactly.
        const QVector<double> samples = CaptureProbe::toDoubles(board().nextSpectrum());
        QVERIFY(captureWith(captureButton()));
        QCOMPARE(module().datapointList().size(), 1);
        const BeerLambertDatapoint &standard = module().datapointList().at(0);
        QCOMPARE(standard.name, QStringLiteral("standard 1"));
        QCOMPARE(standard.absorbance, samples);
        // The value at the module's wavelength must equal the samples interpolated at 500, within
        // 1e-4.
        FUZZY_COMPARE_TOL(standard.absorbanceAtLambda, interpolateAt(standard.x, samples, 500), 1e-4);

        // The band view under the chart received the same capture.
        auto *view = window().findChild<SpectralImageView *>(QStringLiteral("GV_SPECTRALVIEW"));
        // A black band middle would mean the band view never got the capture.
        QVERIFY(bandMiddle(view) != QColor(Qt::black));

        const int cpiBefore = onWire("CPI");
        QVERIFY(captureWith(module().form()->PBCAPTEST));
        // The test-solution button sends exactly one CPI of its own.
        QCOMPARE(onWire("CPI"), cpiBefore + 1);
        QCOMPARE(module().datapointList().size(), 2);
        QVERIFY(module().datapointList().at(1).isTestSolution);
    }

    void openedFileSetsTheBoardsExposure()
    {
        const int sintBefore = onWire("SINT");
        // Opening the file sets the exposure field to 12.5, sends a SINT to the board, loads two
        // points and sets the wavelength to 450.
        QVERIFY(module().openFile(QStringLiteral(VN_MODULES_TEST_DATA "/written_with_light_source.csv")));
        QCOMPARE(window().findChild<QLineEdit *>(QStringLiteral("ETEB"))->text(), QStringLiteral("12.5"));
        QVERIFY(AppUnderTest::waitFor([&] { return onWire("SINT") > sintBefore; }, TestWaits::endToEndMs));
        QCOMPARE(module().datapointList().size(), 2);
        QCOMPARE(module().form()->SPLAMBDA->value(), 450.0);
    }

    // The test solution's capture is held in flight while the tab shown
    // changes and another capture is asked: each request gets its own CPI
    // and its own answer, in the order asked.
    void testSolutionKeepsItsCapture_data()
    {
        QTest::addColumn<QString>("tabShown");
        QTest::addColumn<QStringList>("points"); // the module's points, in order
        QTest::newRow("Spectrum shown, the user's CAPTURE")
            << QStringLiteral("Spectrum") << QStringList{"test solution"};
        QTest::newRow("Beer-Lambert shown, CAPTURE takes a standard after it")
            << QStringLiteral("Beer-Lambert") << QStringList{"test solution", "standard 1"};
    }

    void testSolutionKeepsItsCapture()
    {
        QFETCH(QString, tabShown);
        QFETCH(QStringList, points);
        tabs()->selectTab(QStringLiteral("Beer-Lambert"));
        module().clearAll();
        // Exposure scales 1 and 2 make the two captures differ, so each answer can be told apart.
        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("1")));
        const QVector<double> test = CaptureProbe::toDoubles(board().nextSpectrum());
        const int cpiBefore = onWire("CPI");
        // With hold_capture on, the board holds its answer, so the test-solution request stays in
        // flight.
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        QTest::mouseClick(module().form()->PBCAPTEST, Qt::LeftButton);
        // Seeing its CPI on the wire first proves the request went out before the tab changes.
        QVERIFY(AppUnderTest::waitFor([&] { return onWire("CPI") == cpiBefore + 1; }, TestWaits::endToEndMs));

        tabs()->selectTab(tabShown);
        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("2")));
        const QVector<double> other = CaptureProbe::toDoubles(board().nextSpectrum());
        QTest::mouseClick(captureButton(), Qt::LeftButton);
        // Releasing the hold lets both held answers arrive, each to be matched with its own
        // request.
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY(AppUnderTest::waitFor([&] { return onWire("CPI") == cpiBefore + 2 && idle(); },
                                      TestWaits::endToEndMs));
        QVERIFY(AppUnderTest::waitFor([&] { return module().datapointList().size() == points.size(); },
                                      TestWaits::endToEndMs));

        QStringList names;
        for (const BeerLambertDatapoint &point : module().datapointList())
            names << point.name;
        QCOMPARE(names, points);
        // The first point holds the spectrum taken at scale 1, so the test solution kept its own
        // capture.
        QCOMPARE(module().datapointList().at(0).absorbance, test);
        if (points.size() > 1)
            QCOMPARE(module().datapointList().at(1).absorbance, other);
        // The chart shows the later capture in both rows, whichever tab is shown.
        QCOMPARE(CaptureProbe::drawnCapture(window()), other);
        // The scale goes back to 1 for the tests that follow.
        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("1")));
    }
};

QTEST_MAIN(TestE2eBeerLambert)
#include "tst_e2e_beerlambert.moc"
