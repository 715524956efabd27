// The window's side of the light sources on an in-memory link: the set-up
// that follows the module type, the preheat cycle on the wire, and the laser
// gate in front of the panel and of scripts.

#include "ExtendedSourceController.h"
#include "FakeByteLink.h"
#include "Interlock.h"
#include "LegacyIntercom.h"
#include "MainWindow.h"
#include "ModalResponder.h"
#include "Notifier.h"
#include "PrivateHome.h"
#include "SettingsNames.h"
#include "SourcesBox.h"
#include "StatusButton.h"
#include "Switch.h"
#include "TestWaits.h"
#include "WindowOnFakeLink.h"
#include "ui_mainwindow.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

class TstSources : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    FakeByteLink *link = nullptr; // owned by the window's session
    std::unique_ptr<MainWindow> window;

    QString popupText() { return window->popupNotifier->findChild<QLabel *>()->text(); }
    int preheatColour() { return window->ui->PREHEATBT->state(); }
    Switch *channelSwitch(int k) { return window->sourceController->sourceChannels().at(k)->toggleSwitch(); }
    QStringList sourceNames()
    {
        QStringList names;
        for (QAbstractButton *b : window->ui->sourcesBox->findChildren<QAbstractButton *>())
            names << b->text();
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        usePrivateHome(home);
    }

    void init()
    {
        window = windowOnFakeLink(link);
        window->params.laserWavelength = 785.0f;
        window->userMode = 1;
        link->clearWrites();
    }

    void cleanup() { window.reset(); }

    void moduleSetup_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("panelSources");
        QTest::addColumn<int>("readouts");
        QTest::addColumn<QList<int>>("reads"); // descriptor, sources, references
        QTest::addColumn<bool>("gateLocked");
        QTest::addColumn<QStringList>("selector");
        QTest::newRow("0: no module") << 0 << 0 << 0 << QList<int>{0, 0, 0} << false << QStringList{"None"};
        QTest::newRow("1: laser without memory")
            << 1 << 1 << 0 << QList<int>{0, 0, 0} << true << QStringList{"None", "Laser"};
        QTest::newRow("3: eight placeholder channels, four read-outs")
            << 3 << 8 << 4 << QList<int>{1, 1, 1} << false << QStringList{"None"};
        QTest::newRow("8: no reference materials")
            << 8 << 0 << 0 << QList<int>{1, 1, 0} << false << QStringList{"None"};
        QTest::newRow("9: laser module with memory")
            << 9 << 0 << 0 << QList<int>{1, 1, 1} << true << QStringList{"None"};
    }

    void moduleSetup()
    {
        QFETCH(int, type);
        QSignalSpy descriptor(window.get(), &MainWindow::requestModuleDescriptor);
        QSignalSpy sources(window.get(), &MainWindow::requestModuleSources);
        QSignalSpy references(window.get(), &MainWindow::requestModuleReferences);
        window->params.moduleType = type;
        window->handleModuleChanged();
        QTEST(window->sourceController->sourceCount(), "panelSources");
        QTEST(window->sourceController->channelCount(), "readouts");
        QTEST((QList<int>{descriptor.count(), sources.count(), references.count()}), "reads");
        QTEST(window->interlock->isLocked(), "gateLocked");
        QTEST(sourceNames(), "selector");
        QCOMPARE(window->ui->sourcesBox->checkedSourceId(), -1);
        if (type == 3) {
            QCOMPARE(window->sourceController->sourceChannels().at(7)->name(), QStringLiteral("Source 8"));
        }
        // The module's tab shows, and the tab shown stays so.
        QCOMPARE(window->ui->tabWidget->isTabShown(QStringLiteral("Auto-calibration")), type == 8);
        QCOMPARE(window->ui->tabWidget->currentTabName(), QStringLiteral("Spectrum"));
    }

    // Only a superAdmin unlocked in this run works without the laser gate;
    // an unknown type leaves the panel.
    void superAdminAndUnknownTypes()
    {
        window->userMode = 2;
        window->params.moduleType = 1;
        window->handleModuleChanged();
        QVERIFY(window->interlock->isLocked());
        window->superAdminAvailable = true;
        window->handleModuleChanged();
        QVERIFY(!window->interlock->isLocked());
        // Leaving superAdmin arms the gate again at once, not at the next module change.
        window->params.moduleType = 5;
        window->userMode = 0;
        window->applyUserMode();
        QVERIFY(window->interlock->isLocked());
        window->params.moduleType = 1;
        window->userMode = 2;
        window->applyUserMode();
        QVERIFY(!window->interlock->isLocked());
        window->params.moduleType = 3;
        window->userMode = 1;
        window->applyUserMode();
        QVERIFY2(!window->interlock->isLocked(), "no laser present: the gate stays inert");
        window->params.moduleType = 12;
        window->handleModuleChanged();
        QCOMPARE(window->sourceController->sourceCount(), 1);
    }

    void preheatCycle()
    {
        EEPROM_SOURCE_STRUCT_V4 lamp{};
        std::strcpy(lamp.name, "Halogen");
        lamp.minPreheatTimeMs = 200;
        lamp.preheatInactivityTimeMs = 5000;
        window->onNewSourceArray({lamp});
        window->ui->sourcesBox->onNewSourceArray({lamp});
        window->ui->sourcesBox->setSourceChecked(0);
        link->clearWrites();
        window->handleSourceChanged();
        // Off once for the new source, once more as the bookkeeping restarts.
        QCOMPARE(link->writtenLines(), (QStringList{"RIO0", "RIO0"}));
        QCOMPARE(preheatColour(), 2);

        // No dark yet: the question is answered Yes.
        ModalResponder user;
        user.then(ModalResponder::accept());
        link->clearWrites();
        window->ui->PREHEATBT->pressed();
        QCOMPARE(user.seen().size(), 1);
        QCOMPARE(user.seen().at(0).text, QStringLiteral("Dark is unset. Proceed anyway ?"));
        QCOMPARE(link->writtenLines(), QStringList{"SIO0"});
        QCOMPARE(popupText(), QStringLiteral("Starting preheat cycle. Please wait"));
        QCOMPARE(preheatColour(), 3);
        QVERIFY(!window->captureAllowed);

        window->ui->PREHEATBT->pressed();
        QCOMPARE(popupText(), QStringLiteral("Preheat cycle in progress. Please wait"));

        QTRY_COMPARE_WITH_TIMEOUT(preheatColour(), 1, TestWaits::conditionMs);
        QVERIFY(window->captureAllowed);
        QCOMPARE(window->preheatState, 3);

        link->clearWrites();
        window->ui->PREHEATBT->pressed();
        QCOMPARE(popupText(), QStringLiteral("Source disabled"));
        QCOMPARE(link->writtenLines(), QStringList{"RIO0"});
        QCOMPARE(preheatColour(), 2);
    }

    // A laser module locks the gate: the panel's switch asks for the key, and
    // refused, the source stays off and only the off request goes out.
    void panelChannelAsksForTheKey()
    {
        window->params.moduleType = 1;
        window->handleModuleChanged();
        ModalResponder user;
        user.then(ModalResponder::reject());
        channelSwitch(0)->setChecked(true);
        QCOMPARE(user.seen().size(), 1);
        QVERIFY(!channelSwitch(0)->isChecked());
        QCOMPARE(link->writtenLines(), QStringList{"RIO0"});
    }

    // Without a window nobody can read the key: a script's source-on, PWM and
    // DAC are refused with a log line; switching off still goes out.
    void scriptLightWithoutWindow()
    {
        window->setModeGUI(MODE_NO_GUI);
        window->params.moduleType = 1;
        window->handleModuleChanged();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("INTERLOCK.*refused"));
        emit window->intercom->requestSourceStateChange(1, 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("INTERLOCK.*refused"));
        emit window->intercom->requestSourcePwmChange(1, 40);
        emit window->intercom->requestSourceStateChange(1, 0);
        QCOMPARE(link->writtenLines(), QStringList{"RIO0"});
        // Source 0 of a script is no source: nothing is sent.
        emit window->intercom->requestSourceStateChange(0, 0);
        QCOMPARE(link->writtenLines(), QStringList{"RIO0"});
    }
};

QTEST_MAIN(TstSources)
#include "tst_sources.moc"
