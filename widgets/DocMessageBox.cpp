#include "DocMessageBox.h"

#include <QGridLayout>
#include <QImage>
#include <QTextBrowser>
#include <QTextDocument>

namespace
{

// A document that never fetches what its text refers to. Images get a blank
// stand-in: an image without data would make Qt load the path directly.
class InertTextDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &) override
    {
        if (type != QTextDocument::ImageResource)
            return QVariant();
        static const QImage blank = [] {
            QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            return image;
        }();
        return blank;
    }
};

} // namespace

DocMessageBox::DocMessageBox(const QString &text, QWidget *parent) : QDialog(parent), browser(new QTextBrowser(this))
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(browser);
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    browser->setDocument(new InertTextDocument(browser));
    browser->setText(text);
}

DocMessageBox::~DocMessageBox() = default;
