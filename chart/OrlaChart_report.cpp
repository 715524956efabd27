// The one-page PDF analysis report of the chart.

#include "OrlaChart.h"

#include "ParallelGraphs.h"
#include "PdfReport.h"
#include "SaveNames.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSet>
#include <QSignalBlocker>
#include <QTimer>

namespace
{

const char logoResource[] = ":/img/img/logo_full.jpg";

// Paper has no zoom to tell a curve from the frame it lies along: each axis
// of the report reaches this share of its span beyond the screen's range.
constexpr double reportMargin = 0.02;

QCPRange withMargin(const QCPRange &range)
{
    const double margin = range.size() * reportMargin;
    return QCPRange(range.lower - margin, range.upper + margin);
}

} // namespace

QThreadPool &OrlaChart::reportPool()
{
    if (!reportWorkers)
        reportWorkers = makeBackgroundPool();
    return *reportWorkers;
}

QPicture OrlaChart::reportDrawing()
{
    // The paper always gets the light look and no pointer cursor.
    const THEME_T shown = theme;
    setLightTheme();
    theme = THEME_LIGHT;
    QCPAbstractItem *const cursorItems[] = {crossCursor->horizontal, crossCursor->vertical, crossCursor->label};
    QList<bool> cursorShown;
    for (QCPAbstractItem *item : cursorItems) {
        cursorShown << item->visible();
        item->setVisible(false);
    }
    const QCPRange xShown = xAxis->range();
    const QCPRange yShown = yAxis->range();
    const auto setRanges = [this](const QCPRange &x, const QCPRange &y) {
        // Nobody follows the axes for a picture the screen does not show.
        const QSignalBlocker quietX(xAxis);
        const QSignalBlocker quietY(yAxis);
        xAxis->setRange(x);
        yAxis->setRange(y);
    };
    setRanges(withMargin(xShown), withMargin(yShown));
    const QFont legendFont = legend->font();
    listEveryGraphInLegend();

    // Drawn straight into the recording, not into the screen's buffers: a
    // PDF keeps lines and text as such, sharp at any size.
    QPicture drawing;
    {
        QCPPainter painter(&drawing);
        painter.setMode(QCPPainter::pmVectorized);
        // A cosmetic pen is a hairline on a printer: graphs keep their width.
        painter.setMode(QCPPainter::pmNonCosmetic);
        toPainter(&painter, width(), height());
    }
    drawing.setBoundingRect(QRect(0, 0, width(), height()));

    if (shown == THEME_DARK)
        setDarkTheme();
    else if (shown == THEME_LIGHT)
        setLightTheme();
    theme = shown;
    for (int i = 0; i < cursorShown.size(); ++i)
        cursorItems[i]->setVisible(cursorShown.at(i));
    setRanges(xShown, yShown);
    legend->setFont(legendFont);
    legendRefresh();
    // Clicks and the next partial replot find the screen's layout again.
    updateLayout();
    return drawing;
}

PdfReport *OrlaChart::savePlot(QStringList headers, QStringList values)
{
    // One dialog serves every export: deleting one waits for its folder
    // model's thread, which on a loaded machine held the window after Return.
    if (!reportDialog) {
        reportDialog = new QFileDialog(this);
        reportDialog->setAcceptMode(QFileDialog::AcceptSave);
        reportDialog->setDefaultSuffix(QStringLiteral("pdf"));
    }
    QFileDialog *dialog = reportDialog;
    dialog->setWindowTitle(tr("Save pdf"));
    dialog->setNameFilter(tr("pdf file (*.pdf)"));
    dialog->setDirectory(startFolder(lastSaveFolderKey));
    // Each export starts without a name, as a new dialog would.
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->clear();
    const bool accepted = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    const QString chosen = accepted ? dialog->selectedFiles().first() : QString();
    if (!accepted)
        return nullptr;
    // A desktop's own dialog may leave a typed name without its suffix.
    const QString fileName = QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".pdf") : chosen;

    auto *report = new PdfReport(reportPool(), this);
    PdfReport::Page page;
    page.title = tr("Analysis Report");
    page.labels = QStringList{tr("Operator"), tr("Sample")} + headers;
    page.texts = QStringList{QString(), QString()} + values;
    page.logoFile = QString::fromLatin1(logoResource);
    // Each step from the event loop, so that the window answers between
    // them: the settings written to disk, then the chart recorded as it is
    // now; a worker paints and writes the page.
    QTimer::singleShot(0, report, [chosen] { rememberFolder(lastSaveFolderKey, chosen); });
    QTimer::singleShot(0, report, [this, report, page, fileName]() mutable {
        page.chart = reportDrawing();
        report->write(std::move(page), fileName);
    });
    return report;
}
