/*
 * Tests the x snapping and clamping helpers, the draggable mobileLine with its handle and number
 * label, and the crosshair of CGraphicsView. Mouse events go straight to a view's viewport through
 * sendMouse, so drags run without a real pointer and are handled before the call returns.
 * ImageStage gives an unscaled view of a 1280 x 1024 image with a margin around it. The crosshair
 * is found by its z value and sorted by direction, and it must survive clearScene and follow the
 * view from one scene to another.
 */
#include "CGraphicsView.h"
#include "MobileLine.h"

#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace
{

// Two snap points 15 px apart, so a drag between them has to pick one by distance.
const QVector<QPointF> snaps{{200, 50}, {215, 50}};

// The crosshair's two lines, the vertical one first once they have moved.
QList<QGraphicsLineItem *> cursorLines(QGraphicsScene &scene)
{
    // The crosshair lines are the only line items at z 110; a mobileLine sits at 99.
    QList<QGraphicsLineItem *> lines;
    for (QGraphicsItem *item : scene.items()) {
        auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(item);
        if (line && line->zValue() == 110)
            lines << line;
    }
    // Sorted by dx: a moved vertical line has dx 0 and the horizontal one a positive dx. Before
    // the first move both lines are empty, so their order means nothing.
    std::sort(lines.begin(), lines.end(),
              [](QGraphicsLineItem *a, QGraphicsLineItem *b) { return a->line().dx() < b->line().dx(); });
    return lines;
}

// Returns the first direct child of type T, or nullptr; grandchildren are not searched, so the
// handle and label are looked up under the stroke.
template <typename T> T *childOf(QGraphicsItem *item)
{
    for (QGraphicsItem *child : item->childItems()) {
        if (auto *found = qgraphicsitem_cast<T *>(child))
            return found;
    }
    return nullptr;
}

void sendMouse(QWidget *viewport, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    // A move carries NoButton as its own button while buttons still reports the held left button;
    // a press or release names the left button itself.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// A 1280 x 1024 image with room around it to drag beyond its edges.
struct ImageStage {
    QGraphicsScene scene;
    QGraphicsView view{&scene};

    ImageStage()
    {
        // The scene runs from -100 to 1400 across and -50 to 1050 down, so a drag can end outside
        // the image. The view is larger than the scene and has no scroll bars, and its default
        // transform is the identity, so scene units are pixels.
        scene.setSceneRect(-100, -50, 1500, 1100);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(1520, 1120);
        view.show();
    }
};

} // namespace

class TstSensorImageView : public QObject
{
    Q_OBJECT

private slots:
    void snapToPoints_data();
    void snapToPoints();
    void clampToImage_data();
    void clampToImage();
    void dragSnapsAndReportsClamped_data();
    void dragSnapsAndReportsClamped();
    void adjustToPixmap_data();
    void adjustToPixmap();
    void label_data();
    void label();
    void crosshairFollowsTheMouseOnlyWhenEnabled_data();
    void crosshairFollowsTheMouseOnlyWhenEnabled();
    void clearSceneKeepsOnlyTheCrosshair();
};

void TstSensorImageView::snapToPoints_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("snapped");
    // Snapping needs a distance under 10 px: 203 is 3 from 200 and snaps, while 210 is exactly 10
    // from 200 but only 5 from 215.
    QTest::newRow("within 10 px") << snaps << 203.0 << 200.0;
    QTest::newRow("exactly 10 px is out of range") << snaps << 210.0 << 215.0;
    // 190 is exactly 10 below 200, so it stays where it is.
    QTest::newRow("exactly 10 px below") << snaps << 190.0 << 190.0;
    QTest::newRow("far from every point") << snaps << 226.0 << 226.0;
    // The points are tried in order: 192 is 8 from 200 and becomes 200, which is then 5 from 205
    // and becomes 205.
    QTest::newRow("each point sees the x left before it") << QVector<QPointF>{{200, 0}, {205, 0}} << 192.0 << 205.0;
    // The y of 900 plays no part; 295.5 is 4.5 from 300.
    QTest::newRow("only x counts") << QVector<QPointF>{{300, 900}} << 295.5 << 300.0;
    QTest::newRow("no points") << QVector<QPointF>{} << 42.5 << 42.5;
}

void TstSensorImageView::snapToPoints()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(double, x);
    QFETCH(double, snapped);
    QCOMPARE(::snapToPoints(x, points), snapped);
}

void TstSensorImageView::clampToImage_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("clamped");
    // For a width of 1280 the allowed range is 1 to 1279, the first and last columns.
    QTest::newRow("left of the image") << -30.0 << 1.0;
    QTest::newRow("first column") << 1.0 << 1.0;
    QTest::newRow("inside") << 1.5 << 1.5;
    QTest::newRow("last column") << 1279.0 << 1279.0;
    QTest::newRow("right of the image") << 1400.0 << 1279.0;
}

void TstSensorImageView::clampToImage()
{
    QFETCH(double, x);
    QFETCH(double, clamped);
    QCOMPARE(::clampToImage(x, 1280), clamped);
}

void TstSensorImageView::dragSnapsAndReportsClamped_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("reported");
    // Each expected x is the target after snapping, then clamping to 1..1279.
    QTest::newRow("snaps to the near point") << 203 << 200;
    QTest::newRow("snaps to the next point") << 210 << 215;
    QTest::newRow("free") << 226 << 226;
    QTest::newRow("dropped left of the image") << -30 << 1;
    QTest::newRow("dropped right of the image") << 1390 << 1279;
}

void TstSensorImageView::dragSnapsAndReportsClamped()
{
    QFETCH(int, target);
    QFETCH(int, reported);
    ImageStage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.view));
    QObject owner;
    // Arguments: owner, scene, image 1280 x 1024, start x 100, pen, snap points and label 1.
    auto *line = new mobileLine(&owner, &stage.scene, 1280, 1024, 100, QPen(Qt::green), snaps, 1);
    QSignalSpy moved(line, &mobileLine::moved);

    // Grab the handle, then drag it along the image.
    const double handleY = 1024 - 11;
    QWidget *viewport = stage.view.viewport();
    sendMouse(viewport, QEvent::MouseButtonPress, stage.view.mapFromScene(100, handleY), Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, stage.view.mapFromScene(target, handleY), Qt::LeftButton);
    // While the line is dragged it sits at the snapped x with y -5, and moved has not fired yet.
    QCOMPARE(line->pos(), QPointF(reported, -5));
    QCOMPARE(moved.count(), 0);

    sendMouse(viewport, QEvent::MouseButtonRelease, stage.view.mapFromScene(target, handleY), Qt::NoButton);
    // On release it drops back to y 0, and moved fires once with the final x.
    QCOMPARE(line->pos(), QPointF(reported, 0));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toInt(), reported);
    QCOMPARE(line->getPosition(), reported);
}

void TstSensorImageView::adjustToPixmap_data()
{
    QTest::addColumn<int>("oldWidth");
    QTest::addColumn<int>("newWidth");
    QTest::addColumn<int>("newHeight");
    QTest::addColumn<int>("newX");
    // The x scales with the width: 400 * 640 / 1280 = 200, and 400 * 2560 / 1280 = 800. With an
    // old width of 1 the row expects 400, the x unchanged.
    QTest::newRow("half size") << 1280 << 640 << 512 << 200;
    QTest::newRow("double size") << 1280 << 2560 << 2048 << 800;
    QTest::newRow("no previous width") << 1 << 640 << 512 << 400;
}

void TstSensorImageView::adjustToPixmap()
{
    QFETCH(int, oldWidth);
    QFETCH(int, newWidth);
    QFETCH(int, newHeight);
    QFETCH(int, newX);
    QGraphicsScene scene;
    mobileLine line(nullptr, &scene, oldWidth, 1024, 400, QPen(Qt::red), {}, 0);

    line.adjustToPixmap(newWidth, newHeight);
    QCOMPARE(line.getPosition(), newX);
    auto *stroke = childOf<QGraphicsLineItem>(&line);
    QVERIFY(stroke);
    // The stroke runs from y 1 to height - 1. A 20 px square handle is centred on it at the
    // bottom, and the label shares the handle's top-left corner.
    QCOMPARE(stroke->line(), QLineF(0, 1, 0, newHeight - 1));
    auto *handle = childOf<QGraphicsRectItem>(stroke);
    QVERIFY(handle);
    QCOMPARE(handle->rect(), QRectF(-10, newHeight - 21, 20, 20));
    QCOMPARE(childOf<QGraphicsTextItem>(stroke)->pos(), QPointF(-10, newHeight - 21));
}

void TstSensorImageView::label_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("numbered") << 3;
    QTest::newRow("first point") << 0;
    // Any negative number gives no label, while 0 is still shown as a label.
    QTest::newRow("no label") << -1;
}

void TstSensorImageView::label()
{
    QFETCH(int, number);
    QGraphicsScene scene;
    mobileLine line(nullptr, &scene, 1280, 1024, 640, QPen(Qt::yellow), {}, number);
    QCOMPARE(line.scene(), &scene);
    QCOMPARE(line.pos(), QPointF(640, 0));
    QCOMPARE(line.zValue(), 99.0);

    QGraphicsItem *stroke = childOf<QGraphicsLineItem>(&line);
    auto *handle = childOf<QGraphicsRectItem>(stroke);
    QCOMPARE(handle->brush().color(), QColor(Qt::yellow));
    auto *text = childOf<QGraphicsTextItem>(stroke);
    if (number < 0) {
        QVERIFY(!text);
    } else {
        QVERIFY(text);
        QCOMPARE(text->toPlainText(), QString::number(number));
        // 1003 is 1024 - 21, the handle's top edge.
        QCOMPARE(text->pos(), QPointF(-10, 1003));
    }
}

void TstSensorImageView::crosshairFollowsTheMouseOnlyWhenEnabled_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled") << true;
    QTest::newRow("disabled") << false;
}

void TstSensorImageView::crosshairFollowsTheMouseOnlyWhenEnabled()
{
    QFETCH(bool, enabled);
    QGraphicsScene scene;
    scene.addRect(0, 0, 1280, 1024, Qt::NoPen, Qt::gray);
    CGraphicsView view;
    view.resize(700, 600);
    view.setImageScene(&scene);
    // The scene rect is set after setImageScene, so the crosshair has to take its extent from a
    // rect set later.
    scene.setSceneRect(0, 0, 1280, 1024); // as the calibration page does
    view.setCursorEnabled(enabled);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy moved(&view, &CGraphicsView::cursorMoved);

    // Before any move the crosshair already exists: two blue lines, shown only when enabled.
    const QList<QGraphicsLineItem *> lines = cursorLines(scene);
    QCOMPARE(lines.size(), 2);
    for (QGraphicsLineItem *line : lines) {
        QCOMPARE(line->isVisible(), enabled);
        QCOMPARE(line->pen().color(), QColor(Qt::blue));
    }

    // Mapping to the viewport and back gives the scene point the rounded mouse position lands on,
    // so the expected floats match what cursorMoved reports.
    const QPoint mouse = view.mapFromScene(100.5, 20.25);
    const QPointF at = view.mapToScene(mouse);
    const float x = float(at.x());
    const float y = float(at.y());
    sendMouse(view.viewport(), QEvent::MouseMove, mouse, Qt::NoButton);

    if (enabled) {
        // Told apart by their direction once they have moved.
        QGraphicsLineItem *vertical = cursorLines(scene).at(0);
        QGraphicsLineItem *horizontal = cursorLines(scene).at(1);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(0).toFloat(), x);
        QCOMPARE(moved.at(0).at(1).toFloat(), y);
        // The lines span the scene rect up to its last pixel: 1023 down, 1279 across.
        QCOMPARE(vertical->line(), QLineF(x, 0, x, 1023));
        QCOMPARE(horizontal->line(), QLineF(0, y, 1279, y));
    } else {
        QCOMPARE(moved.count(), 0);
        // A disabled crosshair ignores the move and keeps its default empty lines.
        for (QGraphicsLineItem *line : lines)
            QCOMPARE(line->line(), QLineF());
    }
}

void TstSensorImageView::clearSceneKeepsOnlyTheCrosshair()
{
    QGraphicsScene imageScene;
    QGraphicsScene lineScene;
    QObject owner;
    CGraphicsView view;
    view.setImageScene(&imageScene);
    imageScene.addRect(0, 0, 640, 512);
    // QPointer turns null when its mobileLine is deleted, which shows clearScene's effect on each
    // line.
    QPointer<mobileLine> onImage = new mobileLine(&owner, &imageScene, 640, 512, 10, QPen(), {}, -1);
    QPointer<mobileLine> elsewhere = new mobileLine(&owner, &lineScene, 640, 512, 10, QPen(), {}, -1);

    // Afterwards the image scene holds just the two crosshair lines; its rect and mobileLine are
    // gone, and the line on the other scene is untouched.
    view.clearScene();
    QCOMPARE(imageScene.items().size(), 2);
    QCOMPARE(cursorLines(imageScene).size(), 2);
    QVERIFY(onImage.isNull());
    QVERIFY(!elsewhere.isNull());
    QCOMPARE(elsewhere->scene(), &lineScene);

    // Showing another scene takes the crosshair along.
    QGraphicsScene profileScene;
    // The crosshair leaves the image scene and moves to the scene now shown.
    view.setImageScene(&profileScene);
    QCOMPARE(cursorLines(profileScene).size(), 2);
    QCOMPARE(cursorLines(imageScene).size(), 0);
    // Moves the crosshair back before profileScene, declared last, is destroyed first.
    view.setImageScene(&imageScene);
}

QTEST_MAIN(TstSensorImageView)
#include "tst_sensorimageview.moc"
