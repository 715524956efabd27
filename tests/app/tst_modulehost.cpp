/*
 * Tests how the main window hosts its modules: the Python tab's visibility follows a stored
 * settings key, the Beer-Lambert module takes only captures whose request names it as owner, and
 * the band view is coloured by a capture under each theme and tab. The helpers find child widgets
 * by object name and fake the session's answer by emitting captureReady directly, so no device is
 * involved. The init slot empties QSettings before every test and data row, so a key written by
 * one row never reaches the next.
 */
#include "MainWindow.h"
#include "SettingsNames.h"

#include "ThemePalette.h"
#include "BandViewProbe.h"
#include "ModBeerLambert.h"
#include "ModPython.h"
#include "SpectralImageView.h"
#include "SpectroTabWidget.h"

#include <QGraphicsScene>
#include <QSettings>
#include <QtTest>

namespace
{

// Found by object name; every helper dereferences the result, so a renamed widget fails the test
// with a crash rather than a message.
SpectroTabWidget *tabs(MainWindow &window)
{
    return window.findChild<SpectroTabWidget *>(QStringLiteral("tabWidget"));
}

SpectralImageView *bandView(MainWindow &window)
{
    return window.findChild<SpectralImageView *>(QStringLiteral("GV_SPECTRALVIEW"));
}

// The tab is shown before it is selected, and the comparison marks the test failed if the current
// tab does not follow, so later checks are not run against the wrong tab.
void showCurrent(MainWindow &window, const QString &name)
{
    tabs(window)->showTab(name);
    tabs(window)->selectTab(name);
    QCOMPARE(tabs(window)->currentTabName(), name);
}

// The session's answer to a request of this owner, as the capture that ends it.
void answer(MainWindow &window, CaptureOwner owner, const QVector<double> &x, const QVector<double> &y)
{
    // The latch asks for the capture to be emitted; the request carries only the owner, which is
    // the field the routing under test depends on.
    DarkReferenceState::Latch latch;
    latch.emitCapture = true;
    CaptureRequest request;
    request.owner = owner;
    Q_EMIT window.session->captureReady(x, y, latch, request);
}

// A bright capture over the band view's default span.
void emitCapture(MainWindow &window)
{
    QVector<double> x;
    QVector<double> y;
    // 601 points at 1 nm steps run x from 300 to 900, each with a flat y of 1000.
    for (int i = 0; i < 601; ++i) {
        x << 300 + i;
        y << 1000;
    }
    answer(window, CaptureOwner::UserCapture, x, y);
}

} // namespace

class TstModuleHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void pythonTabFollowsItsKey_data();
    void pythonTabFollowsItsKey();
    void beerLambertTakesItsOwnCapturesWhateverTheTab();
    void bandViewIsColouredByEveryCapture_data();
    void bandViewIsColouredByEveryCapture();
};

void TstModuleHost::init()
{
    // The "absent" row depends on this: without it, a value stored by an earlier row would still
    // be read.
    QSettings().clear();
}

void TstModuleHost::pythonTabFollowsItsKey_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("visible");
    QTest::newRow("MOD_Python 0") << QVariant(0) << false;
    QTest::newRow("MOD_Python absent") << QVariant() << false;
    QTest::newRow("MOD_Python 1") << QVariant(1) << true;
}

void TstModuleHost::pythonTabFollowsItsKey()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, visible);
    // An invalid variant writes nothing, so the key stays absent instead of being stored as an
    // empty value.
    if (stored.isValid())
        QSettings()
            .setValue(QStringLiteral("MainWindow/MOD_Python"), stored);
    // The window is built only after the key is written, so what is checked is what it reads while
    // being constructed.
    MainWindow window;
    SpectroTabWidget *host = tabs(window);
    QCOMPARE(host->isTabVisible(host->indexOf(window.modPython)), visible);
    // The key decides nothing else.
    QVERIFY(!host->isTabVisible(host->indexOf(window.modBeerLambert)));
    QCOMPARE(window.modPython->title, QStringLiteral("Python"));
}

// The module takes the captures asked for it, whatever tab is shown when
// they arrive, and never the user's, even on its own tab.
void TstModuleHost::beerLambertTakesItsOwnCapturesWhateverTheTab()
{
    MainWindow window;
    // Emptied first so that the counts below see only this test's captures.
    window.modBeerLambert->clearAll();
    const QVector<double> x{499, 500, 501};
    showCurrent(window, QStringLiteral("Beer-Lambert"));
    // A user capture while the module's own tab is current must still leave its list empty.
    answer(window, CaptureOwner::UserCapture, x, {5, 5, 5});
    QVERIFY(window.modBeerLambert->datapointList().isEmpty());

    showCurrent(window, QStringLiteral("Spectrum"));
    // Now the request names the module while another tab is current; exactly one datapoint
    // arrives, named as the first standard.
    answer(window, CaptureOwner::BeerLambert, x, {5, 5, 5});
    QCOMPARE(window.modBeerLambert->datapointList().size(), 1);
    QCOMPARE(window.modBeerLambert->datapointList().at(0).name, QStringLiteral("standard 1"));
}

void TstModuleHost::bandViewIsColouredByEveryCapture_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("tab");
    QTest::newRow("dark, Spectrum tab") << int(THEME_DARK) << QStringLiteral("Spectrum");
    QTest::newRow("light, Spectrum tab") << int(THEME_LIGHT) << QStringLiteral("Spectrum");
    QTest::newRow("light, Beer-Lambert tab") << int(THEME_LIGHT) << QStringLiteral("Beer-Lambert");
}

void TstModuleHost::bandViewIsColouredByEveryCapture()
{
    QFETCH(int, theme);
    QFETCH(QString, tab);
    MainWindow window;
    window.setTheme(THEME_T(theme));
    showCurrent(window, tab);
    SpectralImageView *view = bandView(window);
    // Before any capture, the scene background matches the theme's window brush and the middle of
    // the band is black.
    QCOMPARE(view->scene()->backgroundBrush().color(), themePalette(THEME_T(theme)).brush(QPalette::Window).color());
    QCOMPARE(bandMiddle(view), QColor(Qt::black));

    emitCapture(window);
    const QColor middle = bandMiddle(view);
    // A channel sum above 150 accepts any bright colour without fixing its hue; on failure the
    // colour's name is printed.
    QVERIFY2(middle.red() + middle.green() + middle.blue() > 150, qPrintable(middle.name()));
}

QTEST_MAIN(TstModuleHost)
#include "tst_modulehost.moc"
