#include "MainWindow.h"
#include "ModalResponder.h"
#include "Notifier.h"
#include "OrlaChart.h"
#include "ReportOutcome.h"
#include "RequiredInput.h"
#include "SpectroTabWidget.h"
#include "SettingsNames.h"
#include "TestWaits.h"

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

// The PDF analysis report exported from the Spectrum tab, read back with
// poppler's tools.

namespace
{

// Output of a poppler tool; empty when it failed.
QString runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Types the whole path into the file dialog and presses its Save button.
ModalResponder::Step saveAs(const QString &path)
{
    return ModalResponder::inspect(
        [path](QWidget *window) {
            auto *dialog = qobject_cast<QFileDialog *>(window);
            QVERIFY(dialog);
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(path);
        },
        ModalResponder::accept());
}

// The panel as it is when the report is made: another source, no series.
const QStringList labels{"LB_SOURCE", "LB_MODE", "LB_CYCLES", "LB_REST"};
const QStringList labelTexts{"Laser", "single shot", "3", "100"};
// How the capture was taken is its request's record (source, series,
// exposure and gain), not the edits' nor the board's since.
const QStringList reportTexts{"UV lamp", "137", "2.5", "cyclic", "12", "4000"};
const QStringList headers{"Source", "Exposure (ms)", "Gain", "Capture mode", "Cycles", "Rest time (ms)"};

} // namespace

class TstReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void exportWritesOneA4Page();
    void pictureIsLightWhileTheScreenStaysDark();
    void cancelWritesNothing();
    void unwritablePathIsAnError();
    void chartIsDrawnNamingEveryGraph();

private:
    OrlaChart *chart() { return window->findChild<OrlaChart *>(QStringLiteral("GV")); }
    QString popupText() { return window->findChild<notifier *>()->findChild<QLabel *>()->text(); }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ModalResponder> user;
    QTemporaryDir folder;
    QString pdftotext;
    QString pdfinfo;
    QString pdftoppm;
    QString pdfimages;
    QString report; // written by the first test, read by the second
};

void TstReport::initTestCase()
{
    pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    pdfimages = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
    VN_REQUIRE_INPUT(!pdftotext.isEmpty() && !pdfinfo.isEmpty() && !pdftoppm.isEmpty() && !pdfimages.isEmpty(),
                     "poppler-utils (pdftotext, pdfinfo, pdftoppm, pdfimages) is not installed");
    QVERIFY(folder.isValid());
    QSettings().clear();
    window = std::make_unique<MainWindow>();
    window->setModeGUI(MODE_WITH_GUI);
    window->show();
    QVector<double> x, y;
    for (int i = 0; i < 200; ++i) {
        x << 400 + i;
        y << 1000 + 800 * std::sin(i / 20.0);
    }
    CaptureRequest request;
    request.sourceId = 1;
    request.sourceName = QStringLiteral("UV lamp");
    request.seriesMode = SeriesMode::Cyclic;
    request.seriesLength = 12;
    request.seriesHeld = 12;
    request.restMs = 4000;
    request.takenWith = {137, 2.5f};
    chart()->addLiveSpectrum(QStringLiteral("Capture"), x, y, false, request);
    QCOMPARE(chart()->theme, THEME_DARK);
}

void TstReport::cleanupTestCase()
{
    if (user)
        QCOMPARE(user->unexpected(), 0);
    user.reset();
    window.reset();
}

void TstReport::init()
{
    user = std::make_unique<ModalResponder>();
    QVERIFY(window->findChild<SpectroTabWidget *>()->currentTabName() == QLatin1String("Spectrum"));
}

void TstReport::exportWritesOneA4Page()
{
    report = folder.filePath(QStringLiteral("report.pdf"));
    // Typed without its suffix, as the save dialogs allow: the file still ends in .pdf.
    user->then(saveAs(folder.filePath(QStringLiteral("report"))));
    // The slow device timer rewrites these labels; the export reads them at once.
    for (int i = 0; i < labels.size(); ++i)
        window->findChild<QLabel *>(labels[i])->setText(labelTexts[i]);
    window->params.firmwareVersion = 118;
    window->params.integrationTime = 150;
    window->params.gain = 3;
    window->findChild<QLineEdit *>(QStringLiteral("ETEB"))->setText(QStringLiteral("200"));
    window->findChild<QLineEdit *>(QStringLiteral("GGEB"))->setText(QStringLiteral("4"));

    window->findChild<notifier *>()->setPopupText(QString());

    window->prepareSavePlot();

    QCOMPARE(user->seen().size(), 1);
    QCOMPARE(user->seen().first().title, QStringLiteral("Save pdf"));
    // The window is not held until the file is written: the outcome follows,
    // the pointer busy meanwhile.
    QCOMPARE(popupText(), QString());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QTRY_COMPARE_WITH_TIMEOUT(popupText(), QStringLiteral("Exported"), TestWaits::endToEndMs);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"report.pdf"});
    const QString info = runTool(pdfinfo, {report});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Pages:\\s+1$"), QRegularExpression::MultilineOption)),
             qPrintable(info));
    QVERIFY2(info.contains(QLatin1String("(A4)")), qPrintable(info));

    const QString text = runTool(pdftotext, {QStringLiteral("-layout"), report, QStringLiteral("-")});
    for (const QString &expected : QStringList{"Analysis Report", "Operator", "Sample"})
        QVERIFY2(text.contains(expected), qPrintable(expected + QLatin1String(" not in:\n") + text));
    // Each label sits on the line of its value: two pairs per table row.
    for (int i = 0; i < headers.size(); ++i) {
        const QRegularExpression pair(QRegularExpression::escape(headers[i]) + QStringLiteral("\\s+") +
                                      QRegularExpression::escape(reportTexts[i]) + QStringLiteral("(\\s|$)"));
        QVERIFY2(text.contains(pair), qPrintable(headers[i] + QLatin1String(" not beside its value in:\n") + text));
    }
}

void TstReport::pictureIsLightWhileTheScreenStaysDark()
{
    QVERIFY2(QFile::exists(report), "needs the report of exportWritesOneA4Page");
    const QString prefix = folder.filePath(QStringLiteral("page"));
    runTool(pdftoppm, {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), report, prefix});
    const QImage page(prefix + QStringLiteral(".png"));
    QVERIFY(!page.isNull());

    // A dark chart would fill a third of the page with greys of 30 to 80.
    int white = 0;
    int darkGrey = 0;
    for (int row = 0; row < page.height(); ++row) {
        for (int column = 0; column < page.width(); ++column) {
            const QColor c = page.pixelColor(column, row);
            if (c.red() > 245 && c.green() > 245 && c.blue() > 245)
                ++white;
            else if (c.red() >= 20 && c.red() <= 100 && c.red() == c.green() && c.green() == c.blue())
                ++darkGrey;
        }
    }
    const int pixels = page.width() * page.height();
    QVERIFY2(white > pixels * 8 / 10, qPrintable(QStringLiteral("%1 white of %2").arg(white).arg(pixels)));
    QVERIFY2(darkGrey < pixels / 50, qPrintable(QStringLiteral("%1 dark grey of %2").arg(darkGrey).arg(pixels)));

    // The screen kept its dark look.
    QCOMPARE(chart()->theme, THEME_DARK);
    QCOMPARE(chart()->xAxis->tickLabelColor(), QColor(Qt::white));
    const QImage screen = chart()->toPixmap().toImage();
    const QColor middle = screen.pixelColor(screen.width() / 2, screen.height() / 2);
    QVERIFY2(middle.lightness() < 100, qPrintable(middle.name()));
}

void TstReport::cancelWritesNothing()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(empty.path())); // where the dialog starts
    user->then(ModalResponder::reject()).then(ModalResponder::reject());
    window->findChild<notifier *>()->setPopupText(QString());

    QVERIFY(!chart()->savePlot(headers, reportTexts));
    window->prepareSavePlot();
    QTest::qWait(100); // an outcome would be announced from the event loop

    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(user->seen().size(), 2);
    QCOMPARE(QDir(empty.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
    // Nothing was asked to be saved: nothing is said, least of all an error.
    QCOMPARE(popupText(), QString());
    QCOMPARE(chart()->theme, THEME_DARK);
}

void TstReport::unwritablePathIsAnError()
{
    const QString path = folder.filePath(QStringLiteral("no such folder/report.pdf"));
    user->then(saveAs(path)).then(saveAs(path));
    window->findChild<notifier *>()->setPopupText(QString());

    QVERIFY(!reportWritten(chart()->savePlot(headers, reportTexts)));
    window->prepareSavePlot();

    QCOMPARE(user->seen().size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(popupText(),
                              QStringLiteral("An error occured. Please try again\nThe folder %1 does not exist.")
                                  .arg(QFileInfo(path).absolutePath()),
                              TestWaits::endToEndMs);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!QFileInfo(path).isFile());
}

// More graphs than the window's legend lists: the paper names every graph
// it draws, as text, beside lines rather than in a picture.
void TstReport::chartIsDrawnNamingEveryGraph()
{
    QStringList names;
    QVector<double> x;
    for (int i = 0; i < 200; ++i)
        x << 400 + i;
    for (int g = 1; g <= 2 * chart()->legendEntryLimit; ++g) {
        QVector<double> y;
        for (int i = 0; i < x.size(); ++i)
            y << 100 * g + 50 * std::sin(i / 10.0 + g);
        names << QStringLiteral("Standard %1").arg(g);
        chart()->addSpectrum(names.last(), x, y, false);
    }
    chart()->addSpectrum(QStringLiteral("Hidden one"), x, QVector<double>(x.size(), 500), false);
    chart()->setSpectrumVisible(QStringLiteral("Hidden one"), false);
    chart()->autoScaleXY();
    const QString path = folder.filePath(QStringLiteral("standards.pdf"));
    user->then(saveAs(path));
    window->findChild<notifier *>()->setPopupText(QString());

    window->prepareSavePlot();
    QTRY_COMPARE_WITH_TIMEOUT(popupText(), QStringLiteral("Exported"), TestWaits::endToEndMs);

    const QString text = runTool(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    for (const QString &name : qAsConst(names) + QStringList{"Capture"}) {
        const QRegularExpression entry(QRegularExpression::escape(name) + QStringLiteral("\\b"));
        QVERIFY2(text.contains(entry), qPrintable(name + QLatin1String(" not in:\n") + text));
    }
    QVERIFY2(!text.contains(QLatin1String("Hidden one")), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("more")), qPrintable(text));
    // The logo is the page's one picture.
    const QStringList images =
        runTool(pdfimages, {QStringLiteral("-list"), path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(images.size(), 3); // a heading, its rule and the logo
}

QTEST_MAIN(TstReport)
#include "tst_report.moc"
