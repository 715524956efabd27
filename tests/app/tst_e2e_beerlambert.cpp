// A Beer-Lambert session of the whole application against the simulated
// board: captures taken with the Beer-Lambert tab current become standards
// and the test solution, and a data file's exposure reaches the board.

#include "AppUnderTest.h"
#include "BandViewProbe.h"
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
    std::unique_ptr<AppUnderTest> app;
    QVector<double> emittedX;
    QVector<double> emittedY;
    int captures = 0;

    MainWindow &window() { return app->window(); }
    ModBeerLambert &module() { return *window().modBeerLambert; }
    SpectroTabWidget *tabs() { return window().findChild<SpectroTabWidget *>(QStringLiteral("tabWidget")); }

    bool idle() { return window().capturesRemaining <= 0 && !window().captureInFlight && window().deviceState == 1; }

    int onWire(const char *prefix)
    {
        int n = 0;
        for (const QString &line : app->board().commandLog())
            n += line.startsWith(QLatin1String(prefix)) ? 1 : 0;
        return n;
    }

    // Presses a button and waits for the capture it starts.
    bool captureWith(QPushButton *button)
    {
        const int before = captures;
        QTest::mouseClick(button, Qt::LeftButton);
        return AppUnderTest::waitFor([&] { return captures > before && idle(); }, TestWaits::endToEndMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QSettings()
            .setValue(QStringLiteral("MainWindow/MOD_BeerLambert"), 1);
        app = std::make_unique<AppUnderTest>();
        QVERIFY2(app->start(), qPrintable(app->errorString()));
        QVERIFY(AppUnderTest::waitFor([this] { return idle(); }, TestWaits::endToEndMs));
        connect(&window(), qOverload<QVector<double>, QVector<double>>(&MainWindow::newCapture), this,
                [this](QVector<double> x, QVector<double> y) {
                    emittedX = x;
                    emittedY = y;
                    ++captures;
                });
    }

    void cleanup() { QCOMPARE(app->user().unexpected(), 0); }

    void capturesOnTheTabBecomeStandardsAndTheTestSolution()
    {
        QVERIFY(tabs()->isTabVisible(tabs()->indexOf(&module())));
        tabs()->selectTab(QStringLiteral("Beer-Lambert"));
        module().clearAll();

        QVERIFY(captureWith(window().findChild<QPushButton *>(QStringLiteral("CSBT"))));
        QCOMPARE(module().datapointList().size(), 1);
        const BeerLambertDatapoint &standard = module().datapointList().at(0);
        QCOMPARE(standard.name, QStringLiteral("standard 1"));
        QCOMPARE(standard.x, emittedX);
        FUZZY_COMPARE_TOL(standard.absorbanceAtLambda, interpolateAt(emittedX, emittedY, 500), 1e-4);

        // The band view under the chart received the same capture.
        auto *view = window().findChild<SpectralImageView *>(QStringLiteral("GV_SPECTRALVIEW"));
        QVERIFY(bandMiddle(view) != QColor(Qt::black));

        const int cpiBefore = onWire("CPI");
        QVERIFY(captureWith(module().form()->PBCAPTEST));
        QCOMPARE(onWire("CPI"), cpiBefore + 1);
        QCOMPARE(module().datapointList().size(), 2);
        QVERIFY(module().datapointList().at(1).isTestSolution);
    }

    void openedFileSetsTheBoardsExposure()
    {
        const int sintBefore = onWire("SINT");
        QVERIFY(module().openFile(QStringLiteral(VN_MODULES_TEST_DATA "/written_with_light_source.csv")));
        QCOMPARE(window().findChild<QLineEdit *>(QStringLiteral("ETEB"))->text(), QStringLiteral("12.5"));
        QVERIFY(AppUnderTest::waitFor([&] { return onWire("SINT") > sintBefore; }, TestWaits::endToEndMs));
        QCOMPARE(module().datapointList().size(), 2);
        QCOMPARE(module().form()->SPLAMBDA->value(), 450.0);
    }
};

QTEST_MAIN(TestE2eBeerLambert)
#include "tst_e2e_beerlambert.moc"
