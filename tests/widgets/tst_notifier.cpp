/*
 * Checks the popup notifier: the pure placement functions popupGeometry and clearOf, the reading
 * time holdMs, the static mute flag, and the widget itself. For the widget it covers fade in, hold
 * and hide, text replacement, wrapping and scrolling of long text, and drawing in the current
 * theme. A message beside another notifier's message must not overlap it. cleanup resets the mute
 * flag and the application palette after each test, since both are process-wide and would carry
 * into later tests.
 */
#include "Notifier.h"
#include "TestWaits.h"
#include "ThemePalette.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace
{

QLabel *labelOf(const notifier &n)
{
    return n.findChild<QLabel *>();
}

} // namespace

class TstNotifier : public QObject
{
    Q_OBJECT

private:
    QPalette startPalette;

private Q_SLOTS:
    void initTestCase() { startPalette = QApplication::palette(); }
    void cleanup()
    {
        notifier::setMuted(0);
        QApplication::setPalette(startPalette);
    }

    void popupGeometry_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("expected");
        const QSize usual(500, 70);
        // Centred across and 80 % down the available area: x = (1920 - 500) / 2 = 710 and y = 1040
        // × 0.8 = 832.
        QTest::newRow("1920x1040 at origin") << QRect(0, 0, 1920, 1040) << usual << QRect(710, 832, 500, 70);
        QTest::newRow("second screen, task bar on top")
            << QRect(1920, 100, 1920, 1040) << usual << QRect(2630, 932, 500, 70);
        // 727 × 0.8 = 581.6 is truncated to 581, and (1366 - 500) / 2 = 433.
        QTest::newRow("odd sizes truncate") << QRect(0, 0, 1366, 727) << usual << QRect(433, 581, 500, 70);
        // With a negative left edge, -1280 + (1280 - 500) / 2 = -890, and 984 × 0.8 = 787.2
        // truncates to 787.
        QTest::newRow("screen left of the primary") << QRect(-1280, 0, 1280, 984) << usual << QRect(-890, 787, 500, 70);
        // The width is clamped to the screen's, so the box starts at the left edge.
        QTest::newRow("wider than the screen") << QRect(0, 0, 1280, 1040) << QSize(3000, 70) << QRect(0, 832, 1280, 70);
        QTest::newRow("wrapped text too tall for 80 %")
            << QRect(0, 0, 1280, 1040) << QSize(1280, 400) << QRect(0, 640, 1280, 400);
        // Both sides are clamped to the screen, which leaves the box filling it from the top left.
        QTest::newRow("taller than the screen") << QRect(0, 0, 800, 600) << QSize(800, 900) << QRect(0, 0, 800, 600);
    }
    void popupGeometry()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, size);
        QTEST(notifier::popupGeometry(available, size), "expected");
    }

    // Another notifier's message still shown is never covered: the new one
    // goes above it, and above the one above that.
    void clearOf_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QList<QRect>>("shown");
        QTest::addColumn<QRect>("expected");
        const QRect at(710, 832, 500, 70);
        QTest::newRow("nothing else shown") << at << QList<QRect>{} << at;
        // Moved up by one message height: 832 - 70 = 762.
        QTest::newRow("another message at the same place") << at << QList<QRect>{at} << QRect(710, 762, 500, 70);
        QTest::newRow("two stacked already")
            << at << QList<QRect>{QRect(710, 762, 500, 70), at} << QRect(710, 692, 500, 70);
        QTest::newRow("a message elsewhere stays where it is") << at << QList<QRect>{QRect(0, 0, 300, 70)} << at;
        QTest::newRow("no room above: stays")
            << QRect(0, 20, 500, 70) << QList<QRect>{QRect(0, 20, 500, 70)} << QRect(0, 20, 500, 70);
    }
    void clearOf()
    {
        QFETCH(QRect, wanted);
        QFETCH(QList<QRect>, shown);
        QTEST(notifier::clearOf(wanted, shown, QRect(0, 0, 1920, 1040)), "expected");
    }

    // A module's message shown when the window's own pops up (a series
    // stopped by ABORT, then "connecting...") stays readable beside it.
    void messagesOfTwoNotifiersNeverOverlap()
    {
        QWidget owner;
        notifier module(&owner);
        notifier window(&owner);
        // The owner is never shown; each notifier is placed from the screen owner.screen()
        // reports.
        module.popup(QStringLiteral("The timelapse series stopped"));
        window.popup(QStringLiteral("connecting..."));
        QVERIFY(module.isVisible() && window.isVisible());
        QVERIFY(!module.geometry().intersects(window.geometry()));
        // Once the other is gone, a message takes its usual place again.
        module.hide();
        window.popup(QStringLiteral("connecting..."));
        // With the module's message hidden, the place is exactly the one popupGeometry gives for
        // the usual 500x70 size.
        QCOMPARE(window.geometry(), notifier::popupGeometry(owner.screen()->availableGeometry(), QSize(500, 70)));
    }

    // A message longer than the screen is wide wraps inside the screen, whole.
    void longMessageStaysOnTheScreen()
    {
        QWidget owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        notifier n(&owner);
        const QString message = QStringLiteral("This file is too large to be opened as a timelapse series: ").repeated(6);
        n.popup(message);
        const QRect screen = owner.screen()->availableGeometry();
        QVERIFY2(screen.contains(n.geometry()), qPrintable(QStringLiteral("%1 wide at x %2 on a screen %3 wide")
                                                               .arg(n.width())
                                                               .arg(n.x())
                                                               .arg(screen.width())));
        QLabel *label = labelOf(n);
        // The label ends inside the box, and its height for its own width fits in the height it
        // has, so the wrapped text shows whole.
        QVERIFY(label->geometry().right() < n.width());
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
    }

    // A list taller than half the screen (the cut fields of a memory
    // document) scrolls inside a box of half the screen's height, rather than
    // covering the window's buttons.
    void tallListScrolls()
    {
        QWidget owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        notifier n(&owner);
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines << QStringLiteral("Source_%1: name cut to 13 bytes").arg(i);
        n.popup(lines.join(QLatin1Char('\n')));
        const QRect screen = owner.screen()->availableGeometry();
        // Integer halving of the available height is the limit the box must keep under.
        QVERIFY2(n.height() <= screen.height() / 2,
                 qPrintable(QStringLiteral("%1 high on a screen %2 high").arg(n.height()).arg(screen.height())));
        QScrollArea *scroll = n.findChild<QScrollArea *>();
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // All 300 lines are still in the label, so the box scrolls its list instead of cutting it.
        QCOMPARE(labelOf(n)->text().count(QLatin1Char('\n')), 299);
    }

    void holdsLongEnoughToRead_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("atLeastMs");
        QTest::newRow("a word") << "Saved" << 1000;
        // A slow reader takes 20 characters a second.
        QTest::newRow("a refusal with its reason")
            << "This file is too large: it has 5000 captures, at most 4096 can be opened." << 3650;
    }
    void holdsLongEnoughToRead()
    {
        QFETCH(QString, message);
        QFETCH(int, atLeastMs);
        // holdMs must fall in [atLeastMs, atLeastMs + 1000). The refusal has 73 characters, and at
        // 20 a second that gives 3650 ms.
        QVERIFY(notifier::holdMs(message) >= atLeastMs);
        QVERIFY(notifier::holdMs(message) < atLeastMs + 1000);
    }

    void muting_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("shown");
        QTest::newRow("0 shows") << 0 << true;
        QTest::newRow("1 mutes") << 1 << false;
        QTest::newRow("2 shows") << 2 << true;
        // Only the value 1 mutes; 0, 2 and -1 all show.
        QTest::newRow("-1 shows") << -1 << true;
    }
    void muting()
    {
        QFETCH(int, flag);
        QFETCH(bool, shown);
        QWidget owner;
        notifier first(&owner);
        notifier second(&owner);
        // A muted popup must leave the box where construction put it.
        const QRect placedAtConstruction = first.geometry();

        notifier::setMuted(flag);
        for (notifier *n : {&first, &second}) {
            n->popup(QStringLiteral("Connection timed out while capturing"));
            QCOMPARE(n->isVisible(), shown);
            // A muted popup neither shows the box nor sets its text.
            QCOMPARE(labelOf(*n)->text(), shown ? QStringLiteral("Connection timed out while capturing") : QString());
        }
        if (!shown)
            QCOMPARE(first.geometry(), placedAtConstruction);
    }

    void placedOnTheOwnersScreen()
    {
        QWidget owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        notifier n(&owner);
        n.popup(QStringLiteral("Saved"));
        QCOMPARE(n.geometry(), notifier::popupGeometry(owner.screen()->availableGeometry(), QSize(500, 70)));
        // The popup is its own frameless top-level window, not a child drawn inside the owner.
        QVERIFY(n.isWindow());
        QVERIFY(n.windowFlags().testFlag(Qt::FramelessWindowHint));
    }

    void fadesInHoldsAndHides()
    {
        QWidget owner;
        notifier n(&owner);
        QElapsedTimer clock;
        clock.start();
        n.popup(QStringLiteral("Saved"));
        QVERIFY(n.isVisible());
        // Just after popup the box is shown but still faint, since it fades in from transparent.
        QVERIFY(n.popupOpacity() < 0.5f);
        QTRY_COMPARE_WITH_TIMEOUT(n.popupOpacity(), 1.0f, TestWaits::conditionMs);
        QVERIFY(n.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!n.isVisible(), TestWaits::conditionMs);
        // At least 2400 ms pass from popup to hide, counting fade in, hold and fade out.
        QVERIFY(clock.elapsed() >= 2400);
        QCOMPARE(n.popupOpacity(), 0.0f);
    }

    void laterMessageReplacesText()
    {
        QWidget owner;
        notifier n(&owner);
        n.popup(QStringLiteral("first"));
        QTest::qWait(100);
        n.popup(QStringLiteral("second"));
        // A second popup during the hold replaces the text at once and keeps the box shown.
        QCOMPARE(labelOf(n)->text(), QStringLiteral("second"));
        QVERIFY(n.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!n.isVisible(), TestWaits::conditionMs);
        // Hiding leaves the last text in the label.
        QCOMPARE(labelOf(n)->text(), QStringLiteral("second"));
    }

    void showStaysInvisible()
    {
        QWidget owner;
        notifier n(&owner);
        n.setPopupText(QStringLiteral("text only"));
        QVERIFY(!n.isVisible());
        // A plain show() keeps the window fully transparent, even 100 ms later; only popup fades
        // the box in.
        n.show();
        QVERIFY(n.isVisible());
        QCOMPARE(n.windowOpacity(), 0.0);
        QCOMPARE(n.popupOpacity(), 0.0f);
        QTest::qWait(100);
        QCOMPARE(n.windowOpacity(), 0.0);
        QCOMPARE(labelOf(n)->text(), QStringLiteral("text only"));
    }

    void boxFollowsTheTheme_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("dark") << int(THEME_DARK);
        QTest::newRow("light") << int(THEME_LIGHT);
    }
    void boxFollowsTheTheme()
    {
        QFETCH(int, theme);
        QWidget owner;
        notifier n(&owner);
        n.popup(QStringLiteral("x"));
        (void)n.grab();

        const QPalette palette = themePalette(THEME_T(theme));
        QApplication::setPalette(palette);
        const QImage image = n.grab().toImage();
        // Inside the box at mid height the fill is the palette's Highlight colour.
        QCOMPARE(image.pixelColor(12, 35).rgb(), palette.color(QPalette::Highlight).rgb());
        // The points (1,1) and (2,35) at the window's edge stay fully transparent, so the box is
        // drawn inset from the window's border.
        QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
        QCOMPARE(image.pixelColor(2, 35).alpha(), 0);
        // The label's text colour follows the palette's Text role, at a 15-point font.
        QCOMPARE(labelOf(n)->palette().color(labelOf(n)->foregroundRole()), palette.color(QPalette::Text));
        QCOMPARE(labelOf(n)->font().pointSize(), 15);
    }
};

QTEST_MAIN(TstNotifier)
#include "tst_notifier.moc"
