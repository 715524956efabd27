// A light-source module on the simulated board: the panel the window builds
// for it and what its switch puts on the wire.

#include "AppUnderTest.h"
#include "ExtendedSourceController.h"

#include <QtTest>

class TstE2eSources : public QObject
{
    Q_OBJECT

    QTemporaryDir home;

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            qputenv(name, home.path().toLocal8Bit());
    }

    void moduleType3()
    {
        AppUnderTest app({QStringLiteral("--profile"), QStringLiteral("source-module")});
        QVERIFY2(app.start(), qPrintable(app.errorString()));
        ExtendedSourceController *panel = app.window().sourceController;
        QVERIFY(AppUnderTest::waitFor([panel] { return panel->sourceCount() == 8; }, 5000));
        QCOMPARE(panel->channelCount(), 4);

        // Channel 3 on: the source and the controls as they stand, 0-based.
        panel->sourceChannels().at(2)->toggleSwitch()->setChecked(true);
        for (const char *line : {"SIO2", "UV8P 2 0", "PWMT 2 1000", "DACV 2 0"})
            QVERIFY2(app.board().waitForCommand(QLatin1String(line)), line);
        panel->sourceChannels().at(2)->toggleSwitch()->setChecked(false);
        QVERIFY(app.board().waitForCommand(QStringLiteral("RIO2")));
    }
};

QTEST_MAIN(TstE2eSources)
#include "tst_e2e_sources.moc"
