/*
 * Checks the message dialog: rich text is shown formatted, plain text keeps its spacing and line
 * breaks, long text scrolls, pictures are not loaded, links are not followed, and Escape ends a
 * modal run. initTestCase writes a red picture and a target page into a temporary directory that
 * lives as long as the test object. The picture and link tests each run twice, once on the dialog
 * and once on a bare QTextBrowser as a control. The control shows the fixture really would load
 * the picture or follow the link, so the dialog's result means the guard prevented it.
 */
#include "DocMessageBox.h"
#include "TestWaits.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace
{

QTextBrowser *browserOf(QWidget &box)
{
    // Returns the first QTextBrowser below the widget, or null if there is none; rendersTextByKind
    // checks that case before using it.
    return box.findChild<QTextBrowser *>();
}

int redPixels(QWidget *widget)
{
    // Counts near-pure red pixels. The fixture picture is filled with Qt::red, so a drawn 60x60
    // picture gives up to 3600 of them, and the control asserts more than 1000.
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ++count;
        }
    return count;
}

// The dialog under test, or a bare browser as the control that shows the
// fixture does what the guard must prevent.
std::unique_ptr<QWidget> showText(const QString &text, bool guarded)
{
    std::unique_ptr<QWidget> widget;
    if (guarded) {
        // Made with no parent, so the dialog is its own top-level window, as the bare control
        // widget is.
        widget = std::make_unique<DocMessageBox>(text, nullptr);
    } else {
        widget = std::make_unique<QWidget>();
        auto *browser = new QTextBrowser(widget.get());
        browser->setText(text);
    }
    widget->resize(500, 300);
    // The control's browser sits in no layout and would keep its default size, so both browsers
    // get the same size and their grabbed viewports compare.
    browserOf(*widget)->resize(480, 280);
    widget->show();
    return widget;
}

} // namespace

class TstDocMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void rendersTextByKind_data();
    void rendersTextByKind();
    void longTextScrolls();
    void imagesAreNotLoaded_data();
    void imagesAreNotLoaded();
    void linksAreNotFollowed_data();
    void linksAreNotFollowed();
    void escapeEndsTheModalRun();

private:
    QTemporaryDir dir;
};

void TstDocMessageBox::initTestCase()
{
    QVERIFY(dir.isValid());
    QImage red(60, 60, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(dir.filePath("red.png")));
    QFile target(dir.filePath("target.html"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    // The page is flushed and closed when target goes out of scope at the end of this method,
    // before any test reads it.
    target.write("<p>TARGET</p>");
}

void TstDocMessageBox::rendersTextByKind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("bold");
    QTest::newRow("rich text") << "<b>bold</b> words"
                               << "bold words" << true;
    QTest::newRow("paragraphs") << "<p>one</p><p>two</p>"
                                << "one\ntwo" << false;
    // The less-than sign must not make the text read as markup, and the two leading spaces and
    // each line break must survive as written.
    QTest::newRow("plain text keeps line breaks") << "a < b\n  indented\nlast"
                                                  << "a < b\n  indented\nlast" << false;
}

void TstDocMessageBox::rendersTextByKind()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QFETCH(bool, bold);
    DocMessageBox box(text);
    QTextBrowser *browser = browserOf(box);
    QVERIFY(browser);
    QVERIFY(browser->isReadOnly());
    QCOMPARE(browser->toPlainText(), plain);
    QTextCursor cursor(browser->document());
    // A cursor's charFormat is that of the character before it, so position 1 reads the format of
    // the first character, the b of "bold".
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().fontWeight() == QFont::Bold, bold);
}

void TstDocMessageBox::longTextScrolls()
{
    QStringList lines;
    for (int i = 1; i <= 400; ++i)
        lines << QString("line %1").arg(i);
    DocMessageBox box(lines.join('\n'));
    box.resize(500, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTextBrowser *browser = browserOf(box);
    // 400 blocks show that every line break became its own block rather than being folded into one
    // paragraph.
    QCOMPARE(browser->document()->blockCount(), 400);
    QCOMPARE(browser->document()->lastBlock().text(), QString("line 400"));
    // Retried because the scroll range is set only once the shown box has been laid out.
    QTRY_VERIFY_WITH_TIMEOUT(browser->verticalScrollBar()->maximum() > 0, TestWaits::conditionMs);
}

void TstDocMessageBox::imagesAreNotLoaded_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("guarded");
    QTest::newRow("file URL, control") << "url" << false;
    QTest::newRow("file URL") << "url" << true;
    QTest::newRow("plain path, control") << "path" << false;
    QTest::newRow("plain path") << "path" << true;
}

void TstDocMessageBox::imagesAreNotLoaded()
{
    QFETCH(QString, source);
    QFETCH(bool, guarded);
    const QString file = dir.filePath("red.png");
    // The picture is named once as a file URL and once as a bare local path; both forms must stay
    // unloaded.
    const QString src = source == "url" ? QUrl::fromLocalFile(file).toString() : file;
    auto widget = showText(QString("<p>picture:</p><img src=\"%1\">").arg(src), guarded);
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));

    const int red = redPixels(browserOf(*widget)->viewport());
    if (guarded)
        QCOMPARE(red, 0);
    else
        QVERIFY(red > 1000);
}

void TstDocMessageBox::linksAreNotFollowed_data()
{
    QTest::addColumn<bool>("guarded");
    QTest::newRow("control") << false;
    QTest::newRow("message box") << true;
}

void TstDocMessageBox::linksAreNotFollowed()
{
    QFETCH(bool, guarded);
    const QString href = QUrl::fromLocalFile(dir.filePath("target.html")).toString();
    auto widget = showText(QString("<a href=\"%1\">follow me, follow me</a>").arg(href), guarded);
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    QTextBrowser *browser = browserOf(*widget);
    // The click reaches the link in both cases, so the signal fires once either way; the cases
    // differ only in whether the browser then navigates.
    QSignalSpy clicked(browser, &QTextBrowser::anchorClicked);

    QTextCursor cursor(browser->document());
    // Position 3 lies inside the link text, and the centre of its cursor rectangle is a point on
    // the link.
    cursor.setPosition(3);
    const QPoint onLink = browser->cursorRect(cursor).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, onLink);

    QCOMPARE(clicked.count(), 1);
    if (guarded) {
        // An empty source and unchanged text show the dialog stayed on its own text, while the
        // control loads target.html and shows TARGET.
        QVERIFY(browser->source().isEmpty());
        QCOMPARE(browser->toPlainText(), QString("follow me, follow me"));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(browser->toPlainText(), QString("TARGET"), TestWaits::conditionMs);
    }
}

void TstDocMessageBox::escapeEndsTheModalRun()
{
    DocMessageBox box("output");
    // Sent with a zero delay, so the key arrives once exec's loop is running.
    QTimer::singleShot(0, &box, [&box] { QTest::keyClick(&box, Qt::Key_Escape); });
    // A dialog that ignored Escape returns 99 here, so the comparison fails instead of the test
    // hanging.
    QTimer::singleShot(5000, &box, [&box] { box.done(99); }); // guard against a hang
    QCOMPARE(box.exec(), int(QDialog::Rejected));
}

QTEST_MAIN(TstDocMessageBox)
#include "tst_docmessagebox.moc"
