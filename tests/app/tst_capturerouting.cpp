/*
 * Pins the routing rules of CaptureRouting. For each CaptureOwner they set which targets get a
 * capture and which hear of its loss. They also set which owner a CAPTURE press gets from the tab
 * shown and the series state, which module tabs are keyed in settings, and how a stored tab
 * setting maps to shown, hidden or unchanged. Targets are turned into text names, so a failed
 * comparison prints words, and the order of the names is part of what is checked.
 */
#include "CaptureRouting.h"

#include <QtTest>

using CaptureRouting::TabVisibility;
using CaptureRouting::Target;

namespace
{

// Gives each Target a fixed label; the expected lists in the tables use these labels, so renaming
// one here means changing the tables. A value outside the switch yields empty text.
QString name(Target target)
{
    switch (target) {
    case Target::AskingScript:
        return QStringLiteral("asking script");
    case Target::TimelapseModule:
        return QStringLiteral("timelapse");
    case Target::BeerLambertModule:
        return QStringLiteral("beer-lambert");
    case Target::ColorimetryModule:
        return QStringLiteral("colorimetry");
    case Target::AutorecalModule:
        return QStringLiteral("auto-calibration");
    case Target::AutorecalDark:
        return QStringLiteral("auto-calibration dark");
    case Target::RamanEngine:
        return QStringLiteral("raman");
    case Target::UserBroadcast:
        return QStringLiteral("broadcast");
    case Target::BandView:
        return QStringLiteral("band view");
    case Target::SpectrumChart:
        return QStringLiteral("chart");
    }
    return QString();
}

QStringList names(const QVector<Target> &targets)
{
    // Keeps the order of the targets, so targets listed in another order fail the comparison.
    QStringList list;
    for (Target target : targets)
        list << name(target);
    return list;
}

} // namespace

// Registers CaptureOwner as a metatype, which it needs to be used as a QTest data column and read
// with QFETCH.
Q_DECLARE_METATYPE(CaptureOwner)

class TstCaptureRouting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void routesByOwner_data();
    void routesByOwner();
    void capturePressOwner_data();
    void capturePressOwner();
    void moduleTabKeys();
    void tabVisibility_data();
    void tabVisibility();
};

// A capture goes to its request's owner alone, then to the views the user
// looks at; nothing depends on the tab shown when it arrives. Only the
// user's captures are broadcast (scripts, math engine); a calibration run's
// capture, taken at the run's own settings, is neither broadcast nor drawn
// as the user's capture.
void TstCaptureRouting::routesByOwner_data()
{
    QTest::addColumn<CaptureOwner>("owner");
    QTest::addColumn<QStringList>("captureTo");
    QTest::addColumn<QStringList>("lossTo");
    // The user's captures go to the broadcast, the band view and the chart, in that order, and
    // name no loss target.
    const QStringList user{"broadcast", "band view", "chart"};
    QTest::newRow("CAPTURE") << CaptureOwner::UserCapture << user << QStringList();
    QTest::newRow("cyclic series") << CaptureOwner::CyclicSeries << user << QStringList();
    QTest::newRow("live view") << CaptureOwner::LiveView << user << QStringList();
    QTest::newRow("DARK: drawn, never broadcast; a run waiting for its dark hears of its loss")
        << CaptureOwner::Dark << QStringList{"chart"} << QStringList{"auto-calibration dark"};
    QTest::newRow("REFERENCE") << CaptureOwner::Reference << QStringList{"chart"} << QStringList();
    QTest::newRow("script: to the script that asked, not broadcast")
        << CaptureOwner::Script << QStringList{"asking script", "band view", "chart"}
        << QStringList{"asking script"};
    QTest::newRow("timelapse") << CaptureOwner::Timelapse << QStringList{"timelapse", "band view", "chart"}
                               << QStringList{"timelapse"};
    QTest::newRow("beer-lambert") << CaptureOwner::BeerLambert
                                  << QStringList{"beer-lambert", "band view", "chart"}
                                  << QStringList{"beer-lambert"};
    QTest::newRow("colorimetry's own") << CaptureOwner::Colorimetry
                                       << QStringList{"colorimetry", "band view", "chart"}
                                       << QStringList{"colorimetry"};
    QTest::newRow("auto-calibration run: its own, not on the chart")
        << CaptureOwner::AutoRecalibration << QStringList{"auto-calibration"} << QStringList{"auto-calibration"};
    QTest::newRow("raman run: its own, not on the chart")
        << CaptureOwner::RamanCalibration << QStringList{"raman"} << QStringList{"raman"};
}

void TstCaptureRouting::routesByOwner()
{
    QFETCH(CaptureOwner, owner);
    QFETCH(QStringList, captureTo);
    QFETCH(QStringList, lossTo);
    // Both lists are compared in order, for delivery and for loss.
    QCOMPARE(names(CaptureRouting::captureTargets(owner)), captureTo);
    QCOMPARE(names(CaptureRouting::lossTargets(owner)), lossTo);
}

// A press is recorded with its purpose when it is made: a single capture
// asked on a module's tab belongs to that module, whatever tab is shown
// when its answer arrives.
void TstCaptureRouting::capturePressOwner_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("cyclic");
    QTest::addColumn<bool>("seriesInProgress");
    QTest::addColumn<bool>("timelapseRunning");
    QTest::addColumn<CaptureOwner>("owner");
    // The three flags are the cyclic switch, a series in progress and a running timelapse; the tab
    // name alone decides only when all three are false.
    QTest::newRow("Spectrum") << "Spectrum" << false << false << false << CaptureOwner::UserCapture;
    QTest::newRow("Timelapse") << "Timelapse" << false << false << false << CaptureOwner::Timelapse;
    QTest::newRow("Beer-Lambert") << "Beer-Lambert" << false << false << false << CaptureOwner::BeerLambert;
    QTest::newRow("a series on the Timelapse tab is the user's (CAPTURE is its STOP)")
        << "Timelapse" << true << true << false << CaptureOwner::UserCapture;
    QTest::newRow("a series on the Beer-Lambert tab")
        << "Beer-Lambert" << true << false << false << CaptureOwner::UserCapture;
    QTest::newRow("STOP on the Timelapse tab once the cyclic switch is unticked")
        << "Timelapse" << false << true << false << CaptureOwner::UserCapture;
    QTest::newRow("STOP on the Beer-Lambert tab once the cyclic switch is unticked")
        << "Beer-Lambert" << false << true << false << CaptureOwner::UserCapture;
    QTest::newRow("Colorimetry: its own Capture button asks for it")
        << "Colorimetry" << false << false << false << CaptureOwner::UserCapture;
    QTest::newRow("Auto-calibration: its run asks for it")
        << "Auto-calibration" << false << false << false << CaptureOwner::UserCapture;
    QTest::newRow("a page without a name") << QString() << false << false << false << CaptureOwner::UserCapture;
    // A running timelapse alone changes only the Timelapse tab; on the Beer-Lambert tab the press
    // still belongs to the module.
    QTest::newRow("Timelapse while its own series runs: the user's, never one of the series'")
        << "Timelapse" << false << false << true << CaptureOwner::UserCapture;
    QTest::newRow("Beer-Lambert while the timelapse series runs")
        << "Beer-Lambert" << false << false << true << CaptureOwner::BeerLambert;
    // Tab names are compared case-sensitively, so lower-case text falls through to the user's
    // capture.
    QTest::newRow("names compare exactly") << "beer-lambert" << false << false << false << CaptureOwner::UserCapture;
}

void TstCaptureRouting::capturePressOwner()
{
    QFETCH(QString, tab);
    QFETCH(bool, cyclic);
    QFETCH(bool, seriesInProgress);
    QFETCH(bool, timelapseRunning);
    QFETCH(CaptureOwner, owner);
    QCOMPARE(CaptureRouting::capturePressOwner(tab, cyclic, seriesInProgress, timelapseRunning), owner);
}

void TstCaptureRouting::moduleTabKeys()
{
    QStringList pairs;
    for (const CaptureRouting::ModuleTabKey &key : CaptureRouting::moduleTabKeys())
        pairs << QLatin1String(key.settingsKey) + QLatin1Char('>') + QLatin1String(key.tabName);
    // Both the order of the pairs and the exact spelling of each settings key and tab name are
    // checked.
    QCOMPARE(pairs, (QStringList{"MOD_Timelapse>Timelapse", "MOD_Lighting>Colorimetry", "MOD_BeerLambert>Beer-Lambert",
                                 "MOD_Python>Python"}));
}

void TstCaptureRouting::tabVisibility_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("visibility");
    // Only a value that converts to 1, as an int or as text read back from a file, shows the tab.
    // Any other present value, including 2, "true" and empty text, hides it, and an absent value
    // leaves the tab as it is.
    QTest::newRow("absent") << QVariant() << int(TabVisibility::Unchanged);
    QTest::newRow("1") << QVariant(1) << int(TabVisibility::Shown);
    QTest::newRow("\"1\" as read back from the file") << QVariant(QStringLiteral("1")) << int(TabVisibility::Shown);
    QTest::newRow("0") << QVariant(0) << int(TabVisibility::Hidden);
    QTest::newRow("2") << QVariant(2) << int(TabVisibility::Hidden);
    QTest::newRow("\"true\"") << QVariant(QStringLiteral("true")) << int(TabVisibility::Hidden);
    QTest::newRow("empty text") << QVariant(QString()) << int(TabVisibility::Hidden);
}

void TstCaptureRouting::tabVisibility()
{
    QFETCH(QVariant, stored);
    QFETCH(int, visibility);
    // The enum class is cast to int on both sides, so it can go in a plain int column.
    QCOMPARE(int(CaptureRouting::tabVisibility(stored)), visibility);
}

QTEST_APPLESS_MAIN(TstCaptureRouting)
#include "tst_capturerouting.moc"
