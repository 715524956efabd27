// A timelapse series of the whole application against the simulated board,
// with something changed while the series' capture is held in flight: the
// tab shown, the user's own CAPTURE, an unplug. Every capture goes to the
// request it answers, one CPI each, and a series never waits for a capture
// that will not come.

#include "AppUnderTest.h"
#include "CaptureProbe.h"
#include "DeviceCommandSet.h"
#include "Notifier.h"
#include "ModTimelapse.h"
#include "OrlaChart.h"
#include "SourcesBox.h"
#include "SpectroTabWidget.h"
#include "SpectrumObjects.h"
#include "TestWaits.h"
#include "TimelapseChart.h"
#include "ui_mainwindow.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using CaptureProbe::toDoubles;

class TestE2eTimelapse : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppUnderTest> app;

    MainWindow &window() { return app->window(); }
    SimulatedBoard &board() { return app->board(); }
    ModTimelapse &module() { return *window().modTimelapse; }
    SpectroTabWidget *tabs() { return window().ui->tabWidget; }
    QPushButton *startStop() { return module().findChild<QPushButton *>(QStringLiteral("PBST")); }

    int cpis()
    {
        int n = 0;
        for (const QString &line : board().commandLog())
            n += line.startsWith(QLatin1String("CPI")) ? 1 : 0;
        return n;
    }

    bool idle() { return window().capturesRemaining <= 0 && !window().captureInFlight && window().deviceState == 1; }

    // Where a wait stood when it ran out: the board's last commands and the window's flags.
    QByteArray whereItStands()
    {
        QStringList names;
        for (const TimelapseCapture *capture : module().chart()->captures())
            names << capture->name + QLatin1Char(':') +
                         (capture->takenBy ? QStringLiteral("request %1 of owner %2")
                                                 .arg(capture->takenBy->id)
                                                 .arg(int(capture->takenBy->owner))
                                           : QStringLiteral("no request"));
        return QStringLiteral("remaining %1, in flight %2, state %3, button %4, dark %5, captures %6, board: %7")
            .arg(window().capturesRemaining)
            .arg(window().captureInFlight)
            .arg(window().deviceState)
            .arg(startStop()->text())
            .arg(window().session->darkReference().hasValidDark())
            .arg(names.join(QLatin1Char(',')))
            .arg(board().commandLog().mid(board().commandLog().size() - 30).join(QLatin1Char('|')))
            .toUtf8();
    }

    QString notice()
    {
        const auto *popup = module().findChild<notifier *>();
        const QLabel *label = popup ? popup->findChild<QLabel *>() : nullptr;
        return label ? label->text() : QString();
    }

    // Starts a series of `captures` whose first capture the board holds;
    // the samples that capture carries.
    QVector<double> startHeldSeries(int captures)
    {
        module().findChild<QSpinBox *>(QStringLiteral("SBNB"))->setValue(captures);
        const QVector<double> samples = toDoubles(board().nextSpectrum());
        const int before = cpis();
        board().fault(QStringLiteral("hold_capture"), QStringLiteral("on"));
        QTest::mouseClick(startStop(), Qt::LeftButton);
        if (!AppUnderTest::waitFor([&] { return cpis() == before + 1; }, TestWaits::endToEndMs))
            return {};
        return samples;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QSettings().setValue(QStringLiteral("MainWindow/MOD_Timelapse"), 1);
        QSettings().setValue(QStringLiteral("MainWindow/MOD_BeerLambert"), 1);
        // A lamp module (its board shows the Auto-calibration tab and a
        // source) on the board's synthetic spectrum.
        app = std::make_unique<AppUnderTest>(QStringList{QStringLiteral("--module-type"), QStringLiteral("8"),
                                                         QStringLiteral("--module-sources"), QStringLiteral("Lamp")});
        QVERIFY2(app->start(), qPrintable(app->errorString()));
        QVERIFY(AppUnderTest::waitFor(
            [this] { return idle() && window().ui->sourcesBox->sourceName(0) == QLatin1String("Lamp"); },
            TestWaits::endToEndMs));
    }

    void init()
    {
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("1")));
        QVERIFY(AppUnderTest::waitFor([this] { return idle(); }, TestWaits::endToEndMs));
        module().onClearTimelapse();
        tabs()->selectTab(QStringLiteral("Timelapse"));
    }

    void cleanup() { QCOMPARE(app->user().unexpected(), 0); }

    // The series' capture reaches the series whatever tab is shown when it
    // arrives; a CAPTURE pressed meanwhile waits for it, takes a CPI of its
    // own and stays the user's.
    void seriesCaptureIsTheSeriesOwn_data()
    {
        QTest::addColumn<QString>("tabShown");
        QTest::addColumn<bool>("userCapture");
        QTest::newRow("Spectrum shown") << QStringLiteral("Spectrum") << false;
        QTest::newRow("Auto-calibration shown") << QStringLiteral("Auto-calibration") << false;
        QTest::newRow("Spectrum shown, CAPTURE pressed") << QStringLiteral("Spectrum") << true;
    }

    void seriesCaptureIsTheSeriesOwn()
    {
        QFETCH(QString, tabShown);
        QFETCH(bool, userCapture);
        const int before = cpis();
        const QVector<double> series = startHeldSeries(1);
        QVERIFY(!series.isEmpty());
        tabs()->selectTab(tabShown);
        QCOMPARE(tabs()->currentTabName(), tabShown);

        QVector<double> user;
        if (userCapture) {
            QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("3")));
            user = toDoubles(board().nextSpectrum());
            QVERIFY(user != series);
            QTest::mouseClick(window().ui->CSBT, Qt::LeftButton);
            // It waits for the capture in flight: no CPI joins it.
            QTest::qWait(300);
            QCOMPARE(cpis(), before + 1);
        }
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY(AppUnderTest::waitFor(
            [&] { return idle() && cpis() == before + (userCapture ? 2 : 1) && startStop()->text() == "Start"; },
            TestWaits::endToEndMs));

        QCOMPARE(module().chart()->captures().size(), 1);
        QCOMPARE(module().chart()->captures().first()->y, series);
        QCOMPARE(CaptureProbe::drawnCapture(window()), userCapture ? user : series);
        QCOMPARE(tabs()->currentTabName(), tabShown);
    }

    // The saved series states the exposure and source its captures were
    // taken with, not the exposure saved to the board afterwards, and
    // numbers them from 1.
    void savedSeriesStatesHowItWasTaken()
    {
        auto *exposure = window().findChild<QLineEdit *>(QStringLiteral("ETEB"));
        const QString exposureText = exposure->text();
        const float takenWith = window().params.integrationTime;
        const int before = cpis();
        module().findChild<QSpinBox *>(QStringLiteral("SBNB"))->setValue(2);
        QTest::mouseClick(startStop(), Qt::LeftButton);
        QVERIFY(AppUnderTest::waitFor([&] { return idle() && cpis() == before + 2 && startStop()->text() == "Start"; },
                                      TestWaits::endToEndMs));
        const int logged = board().commandLog().size();
        exposure->setText(QString::number(double(takenWith) + 50));
        QTest::mouseClick(window().ui->SPBT, Qt::LeftButton);
        QVERIFY(board().waitForLogSize(logged + 2));

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("series.csv"));
        QSignalSpy saved(&module(), &ModTimelapse::saveEnded);
        module().save(path);
        QVERIFY(!saved.isEmpty() || saved.wait(TestWaits::endToEndMs));
        exposure->setText(exposureText);
        QTest::mouseClick(window().ui->SPBT, Qt::LeftButton);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("Exposure (ms),%1").arg(double(takenWith), 0, 'g', 6)),
                 qPrintable(lines.mid(0, 8).join('|')));
        QVERIFY2(lines.value(0).startsWith(QStringLiteral("Excitation mode,")) &&
                     lines.value(0) != QLatin1String("Excitation mode,") && !lines.value(0).contains("unknown"),
                 qPrintable(lines.value(0)));
        QVERIFY(lines.contains(QStringLiteral("x,capture 1,capture 2")));
    }

    // Unplugged while its capture is in flight, the series stops and says
    // so, and Start shows again; the reconnection keeps the tab shown and
    // puts the user's exposure, gain and source back on the board and in
    // the panel.
    void unplugStopsTheSeriesAndTheReconnectionKeepsTheUsersSettings()
    {
        window().ui->ETEB->setText(QStringLiteral("120"));
        window().ui->GGEB->setText(QStringLiteral("3"));
        window().on_SPBT_pressed();
        QCOMPARE(window().params.integrationTime, 120.0f);
        QVERIFY(!startHeldSeries(3).isEmpty());
        QCOMPARE(startStop()->text(), QStringLiteral("Stop"));
        window().ui->sourcesBox->setSourceChecked(0);

        const int before = board().commandLog().size();
        QVERIFY(board().unplug());
        QVERIFY(AppUnderTest::waitFor([this] { return window().deviceState == 0; }, TestWaits::endToEndMs));
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY2(app->replugAndReconnect(), qPrintable(app->errorString()));
        QVERIFY(AppUnderTest::waitFor(
            [&] { return idle() && window().ui->sourcesBox->checkedSourceId() == 0; }, TestWaits::endToEndMs));

        QCOMPARE(startStop()->text(), QStringLiteral("Start"));
        QVERIFY2(notice().startsWith(QStringLiteral("The timelapse series stopped")), qPrintable(notice()));
        QCOMPARE(module().chart()->captures().size(), 0);
        QCOMPARE(tabs()->currentTabName(), QStringLiteral("Timelapse"));
        QVERIFY(tabs()->isTabShown(QStringLiteral("Auto-calibration")));
        const QStringList wire = board().commandLog().mid(before);
        const QStringList exposures = wire.filter(QRegularExpression(QStringLiteral("^SINT")));
        QVERIFY2(!exposures.isEmpty(), qPrintable(wire.join('|')));
        QCOMPARE(exposures.last(), SimulatedBoard::logLine(DeviceCommandSet::encodeSINT(120)));
        QCOMPARE(window().params.integrationTime, 120.0f);
        QCOMPARE(window().params.gain, 3.0f);
        QCOMPARE(window().ui->ETEB->text(), QStringLiteral("120"));
        QCOMPARE(window().ui->GGEB->text(), QStringLiteral("3"));
        QCOMPARE(window().ui->sourcesBox->sourceName(window().ui->sourcesBox->checkedSourceId()),
                 QStringLiteral("Lamp"));
        window().ui->sourcesBox->setSourceChecked(-1);
    }

    // Pixel mode switched after a series' first capture: every capture of
    // the series is still taken in the mode of its first, the file states
    // that mode and reopens with it.
    void seriesKeepsItsXModeToItsEnd_data()
    {
        QTest::addColumn<bool>("pixels");
        QTest::newRow("asked in nm, pixel mode switched on") << false;
        QTest::newRow("asked in pixels, pixel mode switched off") << true;
    }

    void seriesKeepsItsXModeToItsEnd()
    {
        QFETCH(bool, pixels);
        window().ui->PMCB->setChecked(pixels);
        QVERIFY(AppUnderTest::waitFor([this] { return idle(); }, TestWaits::endToEndMs));
        const int before = cpis();
        QVERIFY(!startHeldSeries(3).isEmpty());
        window().ui->PMCB->setChecked(!pixels);
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY2(AppUnderTest::waitFor([&] { return idle() && cpis() == before + 3 && startStop()->text() == "Start"; },
                                       TestWaits::endToEndMs),
                 whereItStands().constData());
        const int points = pixels ? 1280 : 1400;
        QCOMPARE(module().chart()->captures().size(), 3);
        for (const TimelapseCapture *capture : module().chart()->captures())
            QCOMPARE(capture->y.size(), points);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("series.csv"));
        QSignalSpy saved(&module(), &ModTimelapse::saveEnded);
        module().save(path);
        QVERIFY(!saved.isEmpty() || saved.wait(TestWaits::endToEndMs));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.contains(pixels ? QStringLiteral("X unit,pixel") : QStringLiteral("X unit,nm")));
        const int title = int(lines.indexOf(QStringLiteral("x,capture 1,capture 2,capture 3")));
        QVERIFY(title >= 0);
        QCOMPARE(lines.size() - title - 1, points);
        QVERIFY(!lines.last().endsWith(QLatin1Char(',')));

        module().onClearTimelapse();
        QSignalSpy opened(&module(), &ModTimelapse::openEnded);
        module().open(path);
        QVERIFY(!opened.isEmpty() || opened.wait(TestWaits::endToEndMs));
        QCOMPARE(module().chart()->captures().size(), 3);
        QCOMPARE(module().chart()->captures().first()->x.last(), pixels ? 1279.0 : 1039.5);
        window().ui->PMCB->setChecked(false);
    }

    // DARK pressed while a series runs waits for its end: every capture of
    // the series is taken as its first was (raw), and the dark is taken
    // after its last.
    void darkDuringTheSeriesWaitsForItsEnd()
    {
        QVector<int> heldWhenDarkChanged;
        const QMetaObject::Connection watch = connect(&window(), &MainWindow::darkValid, this, [&](bool) {
            heldWhenDarkChanged << module().chart()->captures().size();
        });
        const int before = cpis();
        QVERIFY(!startHeldSeries(3).isEmpty());
        QTest::mouseClick(window().ui->BGBT, Qt::LeftButton);
        QVERIFY(!window().session->darkReference().differentialMode());
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY2(AppUnderTest::waitFor(
                     [&] { return idle() && cpis() == before + 4 && window().session->darkReference().hasValidDark(); },
                     TestWaits::endToEndMs),
                 whereItStands().constData());
        disconnect(watch);
        QCOMPARE(module().chart()->captures().size(), 3);
        // Off (asked), then valid, both once the series was complete.
        QCOMPARE(heldWhenDarkChanged, (QVector<int>{3, 3}));
        QTest::mouseClick(window().ui->BGBT, Qt::LeftButton);
        QVERIFY(!window().session->darkReference().differentialMode());
    }

    // CAPTURE pressed on the Timelapse tab while its series runs is the
    // user's capture: the series still takes its own N on its schedule.
    void captureDuringTheSeriesIsTheUsers()
    {
        QCOMPARE(tabs()->currentTabName(), QStringLiteral("Timelapse"));
        const int before = cpis();
        QVERIFY(!startHeldSeries(2).isEmpty());
        QTest::mouseClick(window().ui->CSBT, Qt::LeftButton);
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY(AppUnderTest::waitFor([&] { return idle() && cpis() == before + 3 && startStop()->text() == "Start"; },
                                      TestWaits::endToEndMs));
        QCOMPARE(module().chart()->captures().size(), 2);
        QCOMPARE(module().chart()->captures().last()->name, QStringLiteral("capture 2"));
    }

    // A cyclic series started on a module's tab, the cyclic switch unticked
    // while it runs: CAPTURE (showing STOP) still stops it, and adds no
    // capture of the module's that nobody asked for.
    void stopEndsTheSeriesOnceTheCyclicSwitchIsUnticked_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::newRow("Timelapse") << QStringLiteral("Timelapse");
        QTest::newRow("Beer-Lambert") << QStringLiteral("Beer-Lambert");
    }

    void stopEndsTheSeriesOnceTheCyclicSwitchIsUnticked()
    {
        QFETCH(QString, tab);
        tabs()->showTab(tab);
        tabs()->selectTab(tab);
        QCOMPARE(tabs()->currentTabName(), tab);
        window().ui->CCCB->setChecked(true);
        window().ui->NCEB->setText(QStringLiteral("4"));
        window().ui->DCEB->setText(QStringLiteral("100"));
        const int before = cpis();
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        QTest::mouseClick(window().ui->CSBT, Qt::LeftButton);
        QVERIFY(AppUnderTest::waitFor([&] { return cpis() == before + 1; }, TestWaits::endToEndMs));
        QCOMPARE(window().ui->CSBT->text(), QStringLiteral("STOP"));

        window().ui->CCCB->setChecked(false);
        QTest::mouseClick(window().ui->CSBT, Qt::LeftButton);
        QCOMPARE(window().ui->CSBT->text(), QStringLiteral("CAPTURE"));
        QVERIFY(board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY(AppUnderTest::waitFor([this] { return idle(); }, TestWaits::endToEndMs));
        QTest::qWait(300);
        QCOMPARE(cpis(), before + 1);
        QVERIFY(window().session->lastSeries().stopped());
        QCOMPARE(module().chart()->captures().size(), 0);
    }
};

QTEST_MAIN(TestE2eTimelapse)
#include "tst_e2e_timelapse.moc"
