#include "CaptureRouting.h"

#include <QtTest>

using CaptureRouting::TabVisibility;
using CaptureRouting::Target;

namespace
{

QStringList names(const QVector<Target> &targets)
{
    QStringList list;
    for (Target target : targets) {
        switch (target) {
        case Target::TimelapseModule:
            list << QStringLiteral("timelapse");
            break;
        case Target::BeerLambertModule:
            list << QStringLiteral("beer-lambert");
            break;
        case Target::BandView:
            list << QStringLiteral("band view");
            break;
        case Target::MathEngine:
            list << QStringLiteral("math engine");
            break;
        case Target::AutorecalModule:
            list << QStringLiteral("auto-calibration");
            break;
        case Target::RamanEngine:
            list << QStringLiteral("raman");
            break;
        case Target::ColorimetryImport:
            list << QStringLiteral("colorimetry");
            break;
        }
    }
    return list;
}

} // namespace

class TstCaptureRouting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void routesByCurrentTab_data();
    void routesByCurrentTab();
    void moduleTabKeys();
    void tabVisibility_data();
    void tabVisibility();
};

void TstCaptureRouting::routesByCurrentTab_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QStringList>("xy");
    QTest::addColumn<QStringList>("spectrum");
    const QStringList always{"band view", "math engine"};
    const QStringList offered{"raman", "colorimetry"};
    QTest::newRow("Timelapse") << "Timelapse" << QStringList{"timelapse", "band view", "math engine"} << offered;
    QTest::newRow("Colorimetry") << "Colorimetry" << always << offered;
    QTest::newRow("Beer-Lambert") << "Beer-Lambert" << QStringList{"beer-lambert", "band view", "math engine"}
                                  << offered;
    QTest::newRow("Auto-calibration") << "Auto-calibration" << always
                                      << QStringList{"auto-calibration", "raman", "colorimetry"};
    QTest::newRow("Python") << "Python" << always << offered;
    QTest::newRow("Smart Source") << "Smart Source" << always << offered;
    QTest::newRow("Spectrum") << "Spectrum" << always << offered;
    QTest::newRow("Calibration") << "Calibration" << always << offered;
    QTest::newRow("a page without a name") << QString() << always << offered;
    QTest::newRow("names compare exactly") << "beer-lambert" << always << offered;
}

void TstCaptureRouting::routesByCurrentTab()
{
    QFETCH(QString, tab);
    QFETCH(QStringList, xy);
    QFETCH(QStringList, spectrum);
    QCOMPARE(names(CaptureRouting::xyTargets(tab)), xy);
    QCOMPARE(names(CaptureRouting::spectrumTargets(tab)), spectrum);
}

void TstCaptureRouting::moduleTabKeys()
{
    QStringList pairs;
    for (const CaptureRouting::ModuleTabKey &key : CaptureRouting::moduleTabKeys())
        pairs << QLatin1String(key.settingsKey) + QLatin1Char('>') + QLatin1String(key.tabName);
    QCOMPARE(pairs, (QStringList{"MOD_Timelapse>Timelapse", "MOD_Lighting>Colorimetry", "MOD_BeerLambert>Beer-Lambert",
                                 "MOD_Python>Python"}));
}

void TstCaptureRouting::tabVisibility_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("visibility");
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
    QCOMPARE(int(CaptureRouting::tabVisibility(stored)), visibility);
}

QTEST_APPLESS_MAIN(TstCaptureRouting)
#include "tst_capturerouting.moc"
