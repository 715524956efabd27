#pragma once

#include <QByteArray>
#include <QSvgRenderer>
#include <QWidget>

// An SVG drawing whose ink (lines and text in one colour of the file) takes
// the palette's text colour, so that it reads on the dark and on the light
// theme alike. Drawn scaled to the widget, keeping its proportions.
class ThemedSvgPicture : public QWidget
{
    Q_OBJECT

public:
    // resource: the SVG file; ink: the colour of its lines and text as written
    // in the file ("#2e3440").
    ThemedSvgPicture(const QString &resource, const QString &ink, QWidget *parent = nullptr);

    bool isValid() const { return renderer.isValid(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void inkWithPalette();

    QByteArray source;
    QByteArray ink;
    QSvgRenderer renderer;
};
