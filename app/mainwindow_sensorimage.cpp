/*
 * Draws the calibration page's sensor picture from rawImage into one of two scenes. imageScene
 * holds the angular view, with a red crosshair and a line ruler. lineScene holds the wavelength
 * profile and its movable lines. redrawCalibFrame is the common entry point: it sizes the picture,
 * hides every line, shows the controls of the checked mode and calls that mode's draw method.
 * onlineLambdaChanged keeps the four lambda lines and their spin boxes in step in both directions,
 * then redraws. Image transfers are started through the device session, and each refusal gets its
 * own message.
 */
#include "MainWindow.h"
#include "AcquisitionSettings.h"
#include "ui_mainwindow.h"

#include "DeviceCommandSet.h"
#include "MobileLine.h"
#include "Notifier.h"
#include "SensorImageView.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QScrollBar>

// The sensor-image view of the calibration page: the mode switching, the
// angular picture, the wavelength profile with its lines, the cursor
// read-out and the image transfers.

namespace
{
// One pen for every overlay of the angular view: one pixel wide, solid red.
QPen redPen()
{
    return QPen(Qt::red, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}
} // namespace

void MainWindow::on_PHBT_pressed()
{
    // The full picture asks for every sensor line with block false; the LIBT button asks for
    // binnedLines lines with block true.
    startImageTransfer(int(params.sensorLines), false);
}

void MainWindow::on_LIBT_pressed()
{
    startImageTransfer(int(params.binnedLines), true);
}

void MainWindow::startImageTransfer(int lines, bool block)
{
    // Any device state other than 1 returns silently, without a popup.
    if (deviceState != 1)
        return;
    // Each refusal reason gets its own message; Started needs none.
    switch (session->startSensorImage(lines, block)) {
    case DeviceSession::ImageStart::Started:
        break;
    case DeviceSession::ImageStart::CapturesOwed:
        popupNotifier->popup(tr("Capture in progress, please try again"));
        break;
    case DeviceSession::ImageStart::LinkNotInStep:
        popupNotifier->popup(tr("Image not started: the board has not answered since the failed request"));
        break;
    case DeviceSession::ImageStart::NotSent:
        // IMAG is the command named in the not-sent message.
        showDeviceError(AcquisitionSettings::notSentMessage({QStringLiteral("IMAG")}));
        break;
    }
}

void MainWindow::on_CALRB4_clicked()
{
    ui->CALSW->setCurrentWidget(ui->page_flash);
}

void MainWindow::on_CALRB5_clicked()
{
    ui->CALSW->setCurrentWidget(ui->page_selectivewavelength);
}

void MainWindow::on_CALRB6_clicked()
{
    ui->CALSW->setCurrentWidget(ui->page_secondorder);
}

void MainWindow::redrawCalibFrame()
{
    const int width = int(params.imageWidth);
    const int lines = int(params.sensorLines);
    const bool resized = ui->SW_CALGV_RESIZE->isChecked();
    const QSize size = SensorImageView::pictureSize(resized, ui->CALGV->size(), width, lines);
    const Qt::ScrollBarPolicy bars = resized ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn;
    // A fitted picture has no scroll bars, and the horizontal bar is first set back to 0 so a view
    // fitted after scrolling does not stay shifted; an unfitted picture always shows both bars.
    if (resized)
        ui->CALGV->horizontalScrollBar()->setValue(0);
    ui->CALGV->setHorizontalScrollBarPolicy(bars);
    ui->CALGV->setVerticalScrollBarPolicy(bars);

    // Every movable line is hidden first. Only drawWavelengthProfile shows lines again, and only
    // the set of the current table page, so changing mode leaves no old lines on screen.
    for (mobileLine *line : polyTableLines)
        line->setVisible(false);
    for (mobileLine *line : lambdaLines)
        if (line)
            line->setVisible(false);

    const bool angular = ui->CALRB1->isChecked();
    const bool wavelength = ui->CALRB2->isChecked();
    const bool intensity = ui->CALRB3->isChecked();
    for (QWidget *w :
         {static_cast<QWidget *>(ui->CALSL), static_cast<QWidget *>(ui->CALSB), static_cast<QWidget *>(ui->PBCALLOAF),
          static_cast<QWidget *>(ui->PBCALLOAM), static_cast<QWidget *>(ui->SBCALXMIN),
          static_cast<QWidget *>(ui->SBCALXMAX), static_cast<QWidget *>(ui->LBCAL1), static_cast<QWidget *>(ui->LBCAL2),
          static_cast<QWidget *>(ui->PBCALRFLASH), static_cast<QWidget *>(ui->PBCALCPI)})
        w->setVisible(intensity);
    // With none of the three modes checked, this second group keeps whatever visibility it had.
    if (angular || wavelength || intensity)
        for (QWidget *w : {static_cast<QWidget *>(ui->SBINTCALXMIN), static_cast<QWidget *>(ui->SBINTCALXMAX),
                           static_cast<QWidget *>(ui->LBCAL3), static_cast<QWidget *>(ui->LBCAL4)})
            w->setVisible(intensity);
    ui->WCALGB->setVisible(wavelength);
    // Angular and wavelength share the image page; intensity gets its own page and draws nothing
    // here.
    if (angular || wavelength)
        ui->CALSW->setCurrentWidget(ui->page_image);
    else if (intensity)
        ui->CALSW->setCurrentWidget(ui->page_ical);
    if (angular)
        drawAngularImage(size);
    else if (wavelength)
        drawWavelengthProfile(size);
}

void MainWindow::drawAngularImage(const QSize &size)
{
    ui->CALGV->setImageScene(imageScene);
    const int width = int(params.imageWidth);
    const int lines = int(params.sensorLines);
    // Kept in imagePixmap, where onImageCursorMoved reads the intensity under the cursor.
    imagePixmap = QPixmap::fromImage(SensorImageView::scaledGrey(rawImage, width, lines, size));
    ui->CALGV->clearScene();
    QGraphicsPixmapItem *item = imageScene->addPixmap(imagePixmap);
    const int u = size.width();
    const int v = size.height();
    // Crosshair through the centre and a box over the middle fifth of each side: for a 400 x 300
    // picture, the box spans 160 to 240 by 120 to 180.
    imageScene->addLine(u / 2, 1, u / 2, v - 1, redPen());
    imageScene->addLine(1, v / 2, u - 1, v / 2, redPen());
    imageScene->addRect(0.4 * u, 0.4 * v, 0.2 * u, 0.2 * v, redPen());
    // Marks every binnedLines sensor lines, skipped when either count is zero. Example: v 300,
    // binnedLines 8 and sensorLines 64 give a step of 37.5 and int(300 / 37.5) = 8 marks.
    if (lines > 0 && params.binnedLines > 0) {
        const float step = float(v) * float(params.binnedLines) / float(lines);
        QFont font;
        font.setPixelSize(std::max(1, int(step)));
        for (int j = 0; j < int(float(v) / step); ++j) {
            imageScene->addLine(0.45 * u, j * step, 0.55 * u, j * step, redPen());
            // The label is (lineStep + 1) * binnedLines * j; with lineStep 0 and binnedLines 8 the
            // marks read 0, 8, 16 and so on.
            auto *label =
                imageScene->addText(QString::number((params.lineStep + 1) * params.binnedLines * quint32(j)), font);
            label->setDefaultTextColor(Qt::red);
            // Labels alternate sides so that neighbours do not overlap: odd marks are labelled on
            // the left, even ones on the right.
            const double left = (j % 2) ? 0.45 * u - 3 - label->boundingRect().width() : 0.55 * u + 3;
            label->setPos(left, j * step - 0.25 * step);
        }
    }
    // onImageCursorMoved divides by this rect to map cursor positions to sensor pixels.
    imageScene->setSceneRect(QRectF(item->pos(), QSizeF(u, v)));
}

void MainWindow::drawWavelengthProfile(const QSize &size)
{
    ui->CALGV->setImageScene(lineScene);
    const int width = int(params.imageWidth);
    const int lines = int(params.sensorLines);
    // The processed image stays in spareImage; the profile is made from its scaled grey copy.
    spareImage = SensorImageView::processedImage(rawImage, width, lines);
    const QImage picture = SensorImageView::scaledGrey(spareImage, width, lines, size);
    // The peaks go in and are copied back, so whatever profilePicture leaves in the list becomes
    // the anchors the lines snap to.
    QList<QPointF> peaks(snapAnchors.begin(), snapAnchors.end());
    const QImage profile =
        SensorImageView::profilePicture(SensorImageView::columnProfile(picture), size.height(), peaks);
    snapAnchors = QVector<QPointF>(peaks.begin(), peaks.end());
    // Only pixmap items are removed, so the movable lines stay in lineScene between redraws.
    for (QGraphicsItem *item : lineScene->items())
        if (item->type() == QGraphicsPixmapItem::Type) {
            lineScene->removeItem(item);
            delete item;
        }
    linePixmap = QPixmap::fromImage(profile);
    // Z value -1 keeps the profile behind the lines.
    lineScene->addPixmap(linePixmap)->setZValue(-1);
    ui->CALGV->show();

    auto showLine = [this](mobileLine *line) {
        line->setSnapPoints(snapAnchors);
        line->adjustToPixmap(linePixmap.width(), linePixmap.height());
        line->setVisible(true);
    };
    // Page 0 of WVCALSW uses the four lambda lines. Any other page uses the polynomial table's
    // lines, and WVCALTB2's columns share its width less 20.
    if (ui->WVCALSW->currentIndex() != 0) {
        QTableWidget *table = ui->WVCALTB2;
        for (int c = 0; c < table->columnCount(); ++c)
            table->setColumnWidth(c, (table->width() - 20) / table->columnCount());
        for (mobileLine *line : polyTableLines)
            showLine(line);
    } else {
        redrawLambdaLines(snapAnchors);
        for (mobileLine *line : lambdaLines)
            if (line)
                showLine(line);
    }
}

// The parameter is not used: positions come from the spin boxes. Without a drawn profile there is
// no pixmap width to scale to.
void MainWindow::redrawLambdaLines(QVector<QPointF>)
{
    if (linePixmap.width() <= 0)
        return;
    const std::array<QSpinBox *, 4> boxes{ui->SPL1, ui->SPL2, ui->SPL3, ui->SPL4};
    for (int i = 0; i < 4; ++i)
        if (lambdaLines[i])
            lambdaLines[i]->setX(
                SensorImageView::fixedLineX(boxes[i]->value(), float(params.imageWidth), linePixmap.width()));
}

void MainWindow::onlineLambdaChanged()
{
    if (linePixmap.width() < 1)
        return;
    const std::array<QSpinBox *, 4> boxes{ui->SPL1, ui->SPL2, ui->SPL3, ui->SPL4};
    const float sensorWidth = float(params.imageWidth);
    for (int i = 0; i < 4; ++i) {
        // Whichever side the signal came from drives the other: a dragged line sets its box's
        // pixel, and an edited box moves its line.
        if (sender() == lambdaLines[i])
            boxes[i]->setValue(
                SensorImageView::fixedLinePixel(lambdaLines[i]->getPosition(), sensorWidth, linePixmap.width()));
        else if (sender() == boxes[i] && lambdaLines[i])
            lambdaLines[i]->setX(SensorImageView::fixedLineX(boxes[i]->value(), sensorWidth, linePixmap.width()));
    }
    redrawCalibFrame();
}

void MainWindow::onImageCursorMoved(float x, float y)
{
    const QRectF scene = ui->CALGV->scene() ? ui->CALGV->scene()->sceneRect() : QRectF();
    if (scene.width() <= 0 || scene.height() <= 0)
        return;
    // Scene coordinates to sensor pixels: x scales by imageWidth / scene width, y by (lineStep +
    // 1) * sensorLines / scene height. Example: imageWidth 1280 on a 640-wide scene gives factor
    // 2, so x 100 reads 200.0 px.
    const double px = double(params.imageWidth) / scene.width() * double(x);
    const double py = double(params.lineStep + 1) * double(params.sensorLines) / scene.height() * double(y);
    ui->LE_CALGV_X->setText(QString::number(px, 'f', 1) + QStringLiteral(" px"));
    ui->LE_CALGV_Y->setText(QString::number(py, 'f', 1) + QStringLiteral(" px"));
    const QImage image = imagePixmap.toImage();
    const int ix = int(px);
    const int iy = int(py);
    // The red channel of imagePixmap at that position; 0 where the position lies outside the
    // image.
    const double intensity = image.valid(ix, iy) ? qRed(image.pixel(ix, iy)) : 0;
    ui->LE_CALGV_I->setText(QString::number(intensity, 'f', 1));
}
