#include "PdfReport.h"
#include "RequiredInput.h"
#include "TestWaits.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <cmath>

// The report page painted and written on worker threads, read back with
// poppler's tools.
namespace
{

// A chart no part of the page has otherwise: pure red, named in its
// corner; a grey logo.
PdfReport::Page redPage(const QTemporaryDir &folder)
{
    PdfReport::Page page;
    QImage logo(300, 100, QImage::Format_RGB32);
    logo.fill(Qt::gray);
    page.logoFile = folder.filePath(QStringLiteral("logo.png"));
    logo.save(page.logoFile);
    page.title = QStringLiteral("Analysis Report");
    page.labels = QStringList{"Operator", "Sample", "Exposure (ms)"};
    page.texts = QStringList{QString(), QString(), "137"};
    QPainter chart(&page.chart);
    chart.fillRect(0, 0, 640, 400, Qt::red);
    chart.setPen(Qt::white);
    chart.drawText(QRect(10, 10, 300, 30), Qt::AlignLeft, QStringLiteral("Standard 12"));
    chart.end();
    page.chart.setBoundingRect(QRect(0, 0, 640, 400));
    return page;
}

// Passes of the event loop, counted by a zero timer.
class LoopPasses : public QObject
{
public:
    LoopPasses()
    {
        connect(&timer, &QTimer::timeout, this, [this] { ++count; });
        timer.start(0);
    }
    int count = 0;

private:
    QTimer timer;
};

} // namespace

class TstPdfReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writtenOnWorkersWhileTheLoopTurns();
    void failedWriteIsAFailure_data();
    void failedWriteIsAFailure();

private:
    // Output of a poppler tool; empty when it failed.
    static QByteArray run(const QString &tool, const QStringList &arguments);
    QTemporaryDir folder;
};

QByteArray TstPdfReport::run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(tool), arguments);
    if (!process.waitForFinished(TestWaits::endToEndMs) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

void TstPdfReport::initTestCase()
{
    VN_REQUIRE_INPUT(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
                         !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty() &&
                         !QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty(),
                     "poppler-utils (pdftotext, pdftoppm, pdfimages) is not installed");
    QVERIFY(folder.isValid());
}

// With its workers held back, nothing is written and the event loop goes on
// turning; once they run, the file holds the page and its picture.
void TstPdfReport::writtenOnWorkersWhileTheLoopTurns()
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QSemaphore held;
    pool.start([&held] { held.acquire(); });
    const QString path = folder.filePath(QStringLiteral("held.pdf"));
    QObject owner;
    auto *report = new PdfReport(pool, &owner);
    QSignalSpy finished(report, &PdfReport::finished);

    report->write(redPage(folder), path);
    LoopPasses passes;
    QTRY_VERIFY_WITH_TIMEOUT(passes.count >= 20, TestWaits::conditionMs);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!QFile::exists(path));

    held.release();
    QVERIFY(finished.wait(TestWaits::endToEndMs));
    QCOMPARE(finished.first().first().toBool(), true);
    const QString text = QString::fromUtf8(run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}));
    for (const QString &expected : QStringList{"Analysis Report", "Exposure (ms)", "137", "Standard 12"})
        QVERIFY2(text.contains(expected), qPrintable(expected + QLatin1String(" not in:\n") + text));
    // The logo is the page's one picture: the chart is drawn as lines and text.
    const QStringList images = QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                   .mid(2); // the heading and its rule
    QCOMPARE(images.size(), 1);
    const QStringList logoColumns = images.first().simplified().split(QLatin1Char(' '));
    QCOMPARE(logoColumns.mid(3, 2), (QStringList{"300", "100"}));
    const QString prefix = folder.filePath(QStringLiteral("held"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), path, prefix});
    const QImage page(prefix + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    // The chart keeps its proportions across the page's width.
    QRect red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                red |= QRect(x, y, 1, 1);
        }
    QVERIFY2(red.width() > page.width() * 9 / 10, qPrintable(QString::number(red.width())));
    QVERIFY2(std::abs(qreal(red.width()) / red.height() - 1.6) < 0.05,
             qPrintable(QStringLiteral("%1 x %2").arg(red.width()).arg(red.height())));
    QTRY_VERIFY_WITH_TIMEOUT(owner.children().isEmpty(), TestWaits::conditionMs); // it went once finished
}

void TstPdfReport::failedWriteIsAFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("folder that does not exist") << "no such folder/report.pdf";
    QTest::newRow("name of a folder") << "a folder";
}

// Running as root, a read-only folder would take the file: these fail for anyone.
void TstPdfReport::failedWriteIsAFailure()
{
    QFETCH(QString, name);
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("a folder")));
    QThreadPool pool;
    auto *report = new PdfReport(pool, nullptr);
    QSignalSpy finished(report, &PdfReport::finished);
    report->write(redPage(folder), folder.filePath(name));
    QVERIFY(finished.wait(TestWaits::endToEndMs));
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!QFileInfo(folder.filePath(name)).isFile());
}

QTEST_MAIN(TstPdfReport)
#include "tst_pdfreport.moc"
