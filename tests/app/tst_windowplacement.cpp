/*
 * Tests WindowPlacement::fitted, which takes a stored normal geometry, the frame margins and a
 * screen's available area, and returns a geometry whose frame lies inside that area. Sizes that
 * are too large are cut, windows that overhang are moved in, and an empty stored rectangle fills
 * the area.
 */
#include "WindowPlacement.h"

#include <QtTest>

// Lets QMargins be used as a column of test data.
Q_DECLARE_METATYPE(QMargins)

// The main window's normal geometry against the available area of its
// screen, with a title bar of 20 px (the frame Qt assumes before a window is
// first shown) unless a row says otherwise.
class TstWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitted_data()
    {
        QTest::addColumn<QRect>("normal");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");

        const QMargins titleBar(0, 20, 0, 0);
        const QRect fullHd(0, 0, 1920, 1040); // a 40 px task bar below
        const QRect laptop(0, 0, 1366, 728);

        // As a first start left it: the whole available area without its frame.
        QTest::newRow("screen-sized at 0,20 on full HD")
            << QRect(0, 20, 1920, 1080) << titleBar << fullHd << QRect(0, 20, 1920, 1020);
        // On the smaller screen the width is cut to 1366 and the height to 728 minus the 20 px
        // title bar, which gives 708.
        QTest::newRow("screen-sized at 0,20 on 1366 x 768")
            << QRect(0, 20, 1920, 1080) << titleBar << laptop << QRect(0, 20, 1366, 708);
        QTest::newRow("24,960 px wide") << QRect(0, 20, 24960, 900) << titleBar << fullHd << QRect(0, 20, 1920, 900);
        QTest::newRow("fits: kept") << QRect(100, 120, 800, 600) << titleBar << fullHd << QRect(100, 120, 800, 600);
        // The right edge 1800+800 passes 1920, so x becomes 1920-800 = 1120 and the size is kept.
        QTest::newRow("past the right edge: moved in")
            << QRect(1800, 100, 800, 600) << titleBar << fullHd << QRect(1120, 100, 800, 600);
        // The bottom 900+600 passes 1040, so y becomes 1040-600 = 440.
        QTest::newRow("past the bottom: moved up")
            << QRect(100, 900, 800, 600) << titleBar << fullHd << QRect(100, 440, 800, 600);
        // The frame would start at -70, so y moves to 0 plus the 20 px title bar.
        QTest::newRow("title bar above the screen: moved down")
            << QRect(100, -50, 800, 600) << titleBar << fullHd << QRect(100, 20, 800, 600);
        QTest::newRow("on a screen to the right") << QRect(2000, 40, 1000, 700) << titleBar
                                                  << QRect(1920, 0, 1280, 1024) << QRect(2000, 40, 1000, 700);
        // A window outside this screen's area is moved to the area's left edge, x 1920, keeping
        // its y and size.
        QTest::newRow("brought onto a screen to the right")
            << QRect(100, 100, 1000, 700) << titleBar << QRect(1920, 0, 1280, 1024) << QRect(1920, 100, 1000, 700);
        // A top panel makes the area start at 27, so the client area starts at 27+20 = 47 and its
        // height is 741-20 = 721.
        QTest::newRow("top panel") << QRect(0, 0, 1366, 768) << titleBar << QRect(0, 27, 1366, 741)
                                   << QRect(0, 47, 1366, 721);
        // With 4 px sides and bottom and a 24 px top, x is 4, y 24, the width 1920-8 = 1912 and
        // the height 1040-28 = 1012.
        QTest::newRow("frame on every side") << QRect(0, 0, 1920, 1080) << QMargins(4, 24, 4, 4) << fullHd
                                             << QRect(4, 24, 1912, 1012);
        QTest::newRow("none stored: fills the room") << QRect() << titleBar << laptop << QRect(0, 20, 1366, 708);
        QTest::newRow("no screen: left as it is") << QRect(0, 20, 800, 600) << titleBar << QRect()
                                                  << QRect(0, 20, 800, 600);
    }

    void fitted()
    {
        QFETCH(QRect, normal);
        QFETCH(QMargins, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);

        const QRect placed = WindowPlacement::fitted(normal, frame, available);
        QCOMPARE(placed, expected);
        // Besides matching the exact rectangle, the frame around it must lie inside the area; this
        // can only hold when there is an area.
        if (!available.isEmpty())
            QVERIFY(available.contains(placed.marginsAdded(frame)));
    }
};

QTEST_APPLESS_MAIN(TstWindowPlacement)
#include "tst_windowplacement.moc"
