/*
 * Drives the main window's open, save, export and drag-and-drop paths through a scripted
 * FileDialogs. It returns preset answers and records each dialog's title, starting folder, filters
 * and proposed name. One MainWindow lives for the whole run; init() gives every test a fresh
 * temporary folder, fresh dialogs, an empty chart, reset axis buttons, the Spectrum tab, no names
 * to save, an empty popup and no stored open or save folder, so the tests do not depend on their
 * order. Results are read back from the chart's spectra, the popup label, the status bar, the
 * Save_Import_Export settings and the files written. Large-file tests hold the file work with
 * HeldFileWork and watch fileOpenEnded to see work done away from the GUI thread.
 */
#include "DeviceSessionTestAccess.h"
#include "FileDialogs.h"
#include "GraphPoints.h"
#include "IoTestSupport.h"
#include "MainWindow.h"
#include "ManualAnimationClock.h"
#include "ModExport.h"
#include "Notifier.h"
#include "OrlaChart.h"
#include "SensorImageFile.h"
#include "SettingsNames.h"
#include "SpcFile.h"
#include "SpectroTabWidget.h"
#include "SpectrumObjects.h"
#include "HeldFileWork.h"
#include "TestWaits.h"
#include "XlsxReadBack.h"
#include "XlsxSaveBox.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMutex>
#include <QProgressDialog>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{

// Answers the window's dialogs as a user would, and records what was asked.
class ScriptedDialogs : public FileDialogs
{
public:
    // Records the title, the folder the dialog starts in and the filters, then returns fileAnswer.
    // An empty fileAnswer acts as a cancelled dialog, as the second open in
    // openUpperCaseCsvStoresDirectory relies on.
    QString openFileName(QWidget *, const QString &title, const QString &directory, const QString &filters) override
    {
        asked << title;
        shownDirectory = directory;
        shownFilters = filters;
        return fileAnswer;
    }

    // Records the request, then runs onSaveFileName, so a test can change the chart while the save
    // dialog is notionally open. selectedFilter must point to a string. It receives filterAnswer,
    // or when that is empty the first ";;"-separated entry: with "CSV (*.csv);;Text (*.txt)" it is
    // "CSV (*.csv)".
    QString saveFileName(QWidget *, const QString &title, const QString &proposed, const QString &filters,
                         QString *selectedFilter) override
    {
        asked << title;
        proposedName = proposed;
        shownFilters = filters;
        if (onSaveFileName)
            onSaveFileName();
        *selectedFilter = filterAnswer.isEmpty() ? filters.section(QStringLiteral(";;"), 0, 0) : filterAnswer;
        return fileAnswer;
    }

    // Records the dialog's window title and lets onExec read or change the dialog, for example
    // tick rows of the save box, before returning execAnswer, which is Accepted unless a test sets
    // Rejected.
    int exec(QDialog &dialog) override
    {
        asked << dialog.windowTitle();
        if (onExec)
            onExec(dialog);
        return execAnswer;
    }

    QString fileAnswer;
    QString filterAnswer; // empty: the first filter
    int execAnswer = QDialog::Accepted;
    std::function<void(QDialog &)> onExec;
    std::function<void()> onSaveFileName; // while the file is being chosen
    // Every dialog title in the order shown; tests compare the whole list, so an extra or missing
    // dialog fails.
    QStringList asked;
    QString shownDirectory;
    QString shownFilters;
    QString proposedName;
};

// Rows enough that the file is read on a worker (well over a megabyte):
// x from 400 nm by 0.001, a common reference, A and B.
constexpr int largeRows = 60000;
// x for row i, for example row 12345 gives 412.345; it is written with three decimals.
double largeX(int i)
{
    return 400 + i * 0.001;
}
// The shared reference cycles through 1000 to 1049.
double largeReference(int i)
{
    return 1000 + i % 50;
}
// Column A cycles through 0 to 96; column B is written as -i.
double largeA(int i)
{
    return i % 97;
}
// Appends largeRows lines of x, reference, A and B after the given header. For example, row 1 is
// "400.001,1001,1,-1".
QByteArray largeRowsCsv(const QByteArray &header)
{
    QByteArray text = header;
    for (int i = 0; i < largeRows; ++i)
        text += QByteArray::number(largeX(i), 'f', 3) + ',' + QByteArray::number(largeReference(i)) + ',' +
                QByteArray::number(largeA(i)) + ',' + QByteArray::number(-i) + '\n';
    return text;
}
// Header lines, an empty line, then the column line. Without the empty line the file is refused,
// as the "no column line" row of largeFileRefusalsAndNotes shows. The 785 on the first line is the
// laser wavelength the chart takes on after the open.
const QByteArray largeHeader("Raman Wavelength (nm),785\nX unit,nm\nY unit,Absolute (a.u.)\n\n"
                             "x,GlobalReference,A,B\n");

// Reads a key from the Save_Import_Export group, where the window stores LastOpenDir and
// LastSaveDir.
QString settingsValue(const char *key)
{
    QSettings settings;
    return settings.value(QStringLiteral("Save_Import_Export/") + QLatin1String(key)).toString();
}

} // namespace

class TstFileDialogsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void openUpperCaseCsvStoresDirectory();
    void openOnOtherTabs();
    void unreadSuffixIsTold();
    void saveBoxChoosesGraphs();
    void saveBoxCancelledOrEmpty();
    void graphRemovedWhileTheSaveIsChosen_data();
    void graphRemovedWhileTheSaveIsChosen();
    void typedNameGetsFilterSuffix_data();
    void typedNameGetsFilterSuffix();
    void globalReferenceAlwaysSavedFirst();
    void sameFileOpenedTwiceSavesEachGraphOnce();
    void emptyLastSaveDirProposesHome();
    void spcWritesTheFirstChosenGraph_data();
    void spcWritesTheFirstChosenGraph();
    void dialogsStartInTheLastFolder_data();
    void dialogsStartInTheLastFolder();
    void xlsxFromTheForm();
    void xlsxWriteFailure();
    void xlsxSettingsSheetInEveryLanguage_data();
    void xlsxSettingsSheetInEveryLanguage();
    void dropWithoutUrlsDoesNothing();
    void droppedFilesOpenInOrder();
    void largeFileIsReadBesideTheEventLoop();
    void cancelledOpenKeepsTheChart();
    void largeFileRefusalsAndNotes_data();
    void largeFileRefusalsAndNotes();
    void exportExpertLaunch();
    void sensorImageExport_data();
    void sensorImageExport();
    void sensorImageBeforeAnyFrame();

private:
    // Takes the first QLabel under the popup notifier as the popup's text; it assumes such a label
    // exists.
    QString popupText() const { return window->popupNotifier->findChild<QLabel *>()->text(); }
    // Finds the chart by its object name as a child of the window.
    OrlaChart *chart() const { return window->findChild<OrlaChart *>(QStringLiteral("GV")); }
    SpectroTabWidget *tabs() const { return window->findChild<SpectroTabWidget *>(QStringLiteral("tabWidget")); }
    template <typename T> T *child(const char *name) const { return window->findChild<T *>(QLatin1String(name)); }
    QStringList spectrumNames() const;
    void showTab(const QString &name);
    QString writeSpectrumCsv(const QString &fileName, const QString &column);
    void drop(QMimeData *data);

    // Created once in initTestCase and shared by every test, so init() must undo what each test
    // leaves behind.
    std::unique_ptr<MainWindow> window;
    // Shared with the window through window->fileDialogs, which init() replaces with a new
    // instance for each test.
    std::shared_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<QTemporaryDir> dir;
    // Created before the window and finished after the window is destroyed in cleanupTestCase.
    std::unique_ptr<ManualAnimationClock> animations;
};

void TstFileDialogsWindow::initTestCase()
{
    // Clears every stored setting once, so folders or other values from earlier runs cannot change
    // what the dialogs show.
    QSettings().clear();
    animations = std::make_unique<ManualAnimationClock>();
    window = std::make_unique<MainWindow>();
}

void TstFileDialogsWindow::cleanupTestCase()
{
    window.reset();
    animations->finishAll();
}

// Only the Save_Import_Export group is removed per test; other settings written by the window stay
// for the whole run.
void TstFileDialogsWindow::init()
{
    QSettings().remove(QStringLiteral("Save_Import_Export"));
    dir = std::make_unique<QTemporaryDir>();
    dialogs = std::make_shared<ScriptedDialogs>();
    window->fileDialogs = dialogs;
    chart()->clearAll(true);
    // XNCB and YRAWCB are clicked back on before each test, since tests that change the axis
    // buttons would otherwise leak into later ones.
    child<QRadioButton>("XNCB")->click();
    child<QRadioButton>("YRAWCB")->click();
    showTab(QStringLiteral("Spectrum"));
    window->namesToSave.clear();
    window->popupNotifier->setPopupText(QString());
}

QStringList TstFileDialogsWindow::spectrumNames() const
{
    QStringList names;
    for (const Spectrum::SpectrumBaseObject *spectrum : chart()->spectrumObjects.spectra)
        names << spectrum->name;
    return names;
}

// A tab must be shown before it can be selected. Tests that show an optional tab such as Python,
// Calibration or Timelapse hide it again, so later tests see the usual set of tabs.
void TstFileDialogsWindow::showTab(const QString &name)
{
    tabs()->showTab(name);
    tabs()->selectTab(name);
    QCOMPARE(tabs()->currentTabName(), name);
}

// Writes the smallest CSV the window opens: an X unit line, an empty line, the column line and two
// rows. The opened spectrum takes the column's name, for example "Lamp".
QString TstFileDialogsWindow::writeSpectrumCsv(const QString &fileName, const QString &column)
{
    const QString path = dir->filePath(fileName);
    writeBytes(path, "X unit,nm\n\nx," + column.toUtf8() + "\n400,1\n401,2\n");
    return path;
}

// Sends a drag-enter and then the drop with the same data. The enter must be accepted before the
// drop is sent.
void TstFileDialogsWindow::drop(QMimeData *data)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &dropped);
}

// The file sits in a subfolder with an upper-case suffix. This checks that the suffix is matched
// in any case and that LastOpenDir is the file's folder, not the temporary root.
void TstFileDialogsWindow::openUpperCaseCsvStoresDirectory()
{
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("in")));
    dialogs->fileAnswer = writeSpectrumCsv(QStringLiteral("in/LAMP.CSV"), QStringLiteral("Lamp"));
    window->prepareOpen();
    QCOMPARE(dialogs->asked, QStringList{"Open spectral file"});
    // The first filter gathers all three readable suffixes; .xlsx is not among them.
    QCOMPARE(dialogs->shownFilters, QStringLiteral("All supported formats (*.csv *.txt *.spc);;"
                                                   "Comma-separated values (*.csv);;Text spectral file (*.txt);;"
                                                   "Spectroscopic file format (*.spc)"));
    QCOMPARE(spectrumNames(), QStringList{"Lamp"});
    QCOMPARE(settingsValue("LastOpenDir"), dir->filePath(QStringLiteral("in")));

    // The next dialog starts there; a cancelled one changes nothing.
    dialogs->fileAnswer.clear();
    window->prepareOpen();
    QCOMPARE(dialogs->shownDirectory, dir->filePath(QStringLiteral("in")));
    QCOMPARE(spectrumNames(), QStringList{"Lamp"});
}

// A tab without files of its own says so rather than doing nothing.
void TstFileDialogsWindow::openOnOtherTabs()
{
    dialogs->fileAnswer = writeSpectrumCsv(QStringLiteral("a.csv"), QStringLiteral("A"));
    // For each tab listed, the window answers open and save with a status bar message instead of
    // showing a dialog. The tab is then hidden again.
    for (const char *tab : {"Python"}) {
        showTab(QLatin1String(tab));
        window->statusBar()->clearMessage();
        window->prepareOpen();
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("This tab has nothing to open"));
        window->setupSaveUI();
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("This tab has nothing to save"));
        QVERIFY2(dialogs->asked.isEmpty(), tab);
        tabs()->hideTab(QLatin1String(tab));
    }
    QVERIFY(spectrumNames().isEmpty());
}

// A file of a kind the program does not read is refused with the kinds it reads.
void TstFileDialogsWindow::unreadSuffixIsTold()
{
    // The file holds valid CSV text under an .xlsx name. The refusal therefore comes from the
    // suffix alone, and the dialog path and the drop path give the same message.
    const QString book = writeSpectrumCsv(QStringLiteral("book.xlsx"), QStringLiteral("A"));
    const QString expected = QStringLiteral("Nothing opened: only .csv, .txt and .spc files can be opened.");
    dialogs->fileAnswer = book;
    window->prepareOpen();
    QCOMPARE(popupText(), expected);
    window->popupNotifier->setPopupText(QString());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(book)});
    drop(&files);
    QCOMPARE(popupText(), expected);
    QVERIFY(spectrumNames().isEmpty());
}

// "Capture" is offered unchecked: OK saves only "Sample".
void TstFileDialogsWindow::saveBoxChoosesGraphs()
{
    // A graph added with addCapture starts unchecked in the save box. The graph with no points
    // gets no row at all, which is why two row states are recorded for three graphs.
    chart()->addCapture(QStringLiteral("Capture"), ramp(3, 400, 1), ramp(3, 1, 1));
    chart()->addSpectrum(QStringLiteral("Sample"), ramp(3, 400, 1), ramp(3, 5, 1));
    chart()->addSpectrum(QStringLiteral("empty"), {}, {});
    QStringList rowsShown;
    dialogs->onExec = [&rowsShown](QDialog &dialog) {
        for (const QCheckBox *row : static_cast<XlsxSaveBox &>(dialog).rowBoxes())
            rowsShown << (row->isChecked() ? "checked" : "unchecked");
    };
    dialogs->fileAnswer = dir->filePath(QStringLiteral("out/two.csv"));
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("out")));
    window->setupSaveUI();
    // The box comes first, then the file dialog. The save filters drop the "All supported" entry
    // the open dialog has.
    QCOMPARE(dialogs->asked, (QStringList{"Save graphs", "Save graph as..."}));
    QCOMPARE(rowsShown, (QStringList{"unchecked", "checked"}));
    QCOMPARE(dialogs->shownFilters, QStringLiteral("Comma-separated values (*.csv);;Text spectral file (*.txt);;"
                                                   "Spectroscopic file format (*.spc)"));
    QCOMPARE(popupText(), QStringLiteral("Saved"));
    // x is written with two decimals and y with three.
    QVERIFY2(readAll(dialogs->fileAnswer).contains("\n\nx,Sample\n400.00,5.000\n"), readAll(dialogs->fileAnswer));
    QCOMPARE(settingsValue("LastSaveDir"), dir->filePath(QStringLiteral("out")));
}

void TstFileDialogsWindow::saveBoxCancelledOrEmpty()
{
    // With no graph, neither dialog appears. With only an unchecked capture, the box appears but
    // OK saves nothing and no file dialog follows.
    window->setupSaveUI();
    QCOMPARE(popupText(), QStringLiteral("No graph to save"));
    QVERIFY(dialogs->asked.isEmpty());

    chart()->addCapture(QStringLiteral("Capture"), ramp(3, 400, 1), ramp(3, 1, 1));
    dialogs->fileAnswer = dir->filePath(QStringLiteral("a.csv"));
    window->setupSaveUI(); // only "Capture", unchecked
    QCOMPARE(popupText(), QStringLiteral("Nothing to save"));
    QCOMPARE(dialogs->asked, QStringList{"Save graphs"});

    dialogs->asked.clear();
    // Ticking every row but rejecting the box writes no file and stores no folder.
    dialogs->onExec = [](QDialog &dialog) { static_cast<XlsxSaveBox &>(dialog).allBox()->click(); };
    dialogs->execAnswer = QDialog::Rejected;
    window->setupSaveUI();
    QCOMPARE(dialogs->asked, QStringList{"Save graphs"});
    QVERIFY(!QFileInfo::exists(dialogs->fileAnswer));
    QVERIFY(settingsValue("LastSaveDir").isEmpty());
}

void TstFileDialogsWindow::graphRemovedWhileTheSaveIsChosen_data()
{
    QTest::addColumn<bool>("inTheFileDialog"); // else in the graph box
    QTest::addColumn<bool>("another");         // a graph that stays is chosen too
    QTest::newRow("the only graph, in the graph box") << false << false;
    QTest::newRow("one of two, in the graph box") << false << true;
    QTest::newRow("the only graph, in the file dialog") << true << false;
    QTest::newRow("one of two, in the file dialog") << true << true;
}

// A graph removed while the save is chosen (by a script, a series: the
// dialogs hold the user only) is not saved in part nor taken for a missing
// file name: nothing is written, and the user is told which went.
void TstFileDialogsWindow::graphRemovedWhileTheSaveIsChosen()
{
    QFETCH(bool, inTheFileDialog);
    QFETCH(bool, another);
    chart()->addSpectrum(QStringLiteral("Sample"), ramp(3, 400, 1), ramp(3, 5, 1));
    if (another)
        chart()->addSpectrum(QStringLiteral("Other"), ramp(3, 400, 1), ramp(3, 7, 1));
    // The removal runs either inside the graph box, through onExec, or inside the file dialog,
    // through onSaveFileName, as the data row chooses.
    const auto remove = [this] {
        chart()->removeGraph(chart()->spectrumObjects.findSpectrumByName(QStringLiteral("Sample"))->graph);
    };
    if (inTheFileDialog)
        dialogs->onSaveFileName = remove;
    else
        dialogs->onExec = [remove](QDialog &) { remove(); };
    dialogs->fileAnswer = dir->filePath(QStringLiteral("chosen.csv"));
    window->setupSaveUI();
    // The same message is expected when another chosen graph is still on the chart: nothing at all
    // is written, not just the graphs that remain.
    QCOMPARE(popupText(), QStringLiteral("Nothing saved: removed while the save was chosen: Sample. Save again."));
    QVERIFY(!QFileInfo::exists(dialogs->fileAnswer));
}

void TstFileDialogsWindow::typedNameGetsFilterSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix, csv filter") << "run"
                                           << "Comma-separated values (*.csv)"
                                           << "run.csv";
    QTest::newRow("no suffix, txt filter") << "run"
                                           << "Text spectral file (*.txt)"
                                           << "run.txt";
    QTest::newRow("no suffix, spc filter") << "run"
                                           << "Spectroscopic file format (*.spc)"
                                           << "run.spc";
    QTest::newRow("xlsx typed") << "run.xlsx"
                                << "Comma-separated values (*.csv)"
                                << "run.xlsx";
    QTest::newRow("upper-case CSV") << "UP.CSV"
                                    << "Text spectral file (*.txt)"
                                    << "UP.CSV";
    QTest::newRow("unknown suffix saves nothing") << "run 3.v2"
                                                  << "Comma-separated values (*.csv)"
                                                  << "";
}

void TstFileDialogsWindow::typedNameGetsFilterSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    // namesToSave is set directly and prepareSave called, skipping the graph box; only the file
    // dialog's answer and the filter chosen in it vary.
    chart()->addSpectrum(QStringLiteral("A"), ramp(3, 400, 1), ramp(3, 1, 1));
    window->namesToSave = QStringList{QStringLiteral("A")};
    dialogs->fileAnswer = dir->filePath(typed);
    dialogs->filterAnswer = filter;
    window->prepareSave();
    const QStringList files = QDir(dir->path()).entryList(QDir::Files);
    // Only a known suffix, or a missing one filled in from the filter, leads to a file. "run 3.v2"
    // writes nothing at all.
    QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
    // Nothing written is said, never left to look like a save.
    QCOMPARE(popupText(), written.isEmpty()
                              ? QStringLiteral("Nothing saved: the file name must end in .csv, .txt, .spc or .xlsx.")
                              : QStringLiteral("Saved"));
    // The directory is stored whatever was saved.
    QCOMPARE(settingsValue("LastSaveDir"), dir->path());
}

void TstFileDialogsWindow::globalReferenceAlwaysSavedFirst()
{
    chart()->addSpectrum(QStringLiteral("Sample"), ramp(3, 400, 1), ramp(3, 5, 1));
    chart()->addSpectrum(QStringLiteral("Ref"), ramp(3, 400, 1), ramp(3, 9, 1));
    // Setting "Ref" as the global reference turns it into the GlobalReference graph, which the box
    // never offers.
    chart()->setSpectrumAsGlobalReference(chart()->spectrumObjects.findSpectrumByName(QStringLiteral("Ref")));
    QVERIFY(chart()->hasGlobalReference());
    QStringList offered;
    dialogs->onExec = [&offered, this](QDialog &) { offered = window->namesToSave; };
    dialogs->fileAnswer = dir->filePath(QStringLiteral("ref.csv"));
    window->setupSaveUI();
    QVERIFY(!offered.contains(QStringLiteral("GlobalReference")));
    // namesToSave stays as the box left it, yet the written header starts with the GlobalReference
    // column.
    QCOMPARE(window->namesToSave, offered);
    QVERIFY2(readAll(dialogs->fileAnswer).contains("\n\nx,GlobalReference,"), readAll(dialogs->fileAnswer));
}

// A second graph of a name gets a suffix, its reference too; a save with
// every row ticked writes each graph once, under a name that reopens it
// with its own reference.
void TstFileDialogsWindow::sameFileOpenedTwiceSavesEachGraphOnce()
{
    const QString path = dir->filePath(QStringLiteral("c2.csv"));
    // A %T file whose column line holds GlobalReference and A; each open makes an A graph with its
    // own reference built from the 10 and 20 column.
    QVERIFY(writeBytes(path, "X unit,nm\nY unit,%T\n\nx,GlobalReference,A\n400,10,5\n401,20,5\n"));
    window->openFile(path);
    window->openFile(path);
    // The second open of the same file gets " (2)" so the two names differ.
    QCOMPARE(spectrumNames(), (QStringList{"A", "A (2)"}));

    dialogs->fileAnswer = dir->filePath(QStringLiteral("both.csv"));
    window->setupSaveUI();
    QCOMPARE(popupText(), QStringLiteral("Saved"));
    const QByteArray saved = readAll(dialogs->fileAnswer);
    // Each graph is followed by its own Reference_<name> column, so the reference of "A (2)" is
    // written once, under a name that follows its graph.
    QVERIFY2(saved.contains("\n\nx,A,Reference_A,A (2),Reference_A (2)\n400.00,5.000,10.000,5.000,10.000\n"),
             saved.constData());

    chart()->clearAll(true);
    // Reopening the saved file must pair each graph with its Reference_ column again, with y
    // values 10 and 20.
    window->openFile(dialogs->fileAnswer);
    QCOMPARE(spectrumNames(), (QStringList{"A", "A (2)"}));
    for (const char *name : {"A", "A (2)"}) {
        const auto *spectrum = static_cast<const Spectrum::SpectrumObject *>(
            chart()->spectrumObjects.findSpectrumByName(QLatin1String(name)));
        QVERIFY(spectrum && spectrum->reference);
        QCOMPARE(spectrum->reference->sourceY, (QVector<double>{10, 20}));
    }
}

void TstFileDialogsWindow::emptyLastSaveDirProposesHome()
{
    // init() removed LastSaveDir, so the proposed name starts in the home folder with the "save_"
    // prefix.
    window->namesToSave = QStringList{QStringLiteral("A")};
    window->prepareSave();
    QVERIFY2(dialogs->proposedName.startsWith(QDir::homePath() + QStringLiteral("/save_")),
             qPrintable(dialogs->proposedName));
}

void TstFileDialogsWindow::spcWritesTheFirstChosenGraph_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("popup");
    QTest::newRow("one ticked") << QStringList{"Other"} << "Saved";
    QTest::newRow("two ticked: the first is written, and said")
        << QStringList{"Sample", "Other"}
        << "Saved \"Sample\" only: an SPC file holds one spectrum, the other graphs chosen were not written";
}

// With a global reference on the chart, the SPC file holds the graph ticked
// first, never the reference that CSV files carry as their first column.
void TstFileDialogsWindow::spcWritesTheFirstChosenGraph()
{
    QFETCH(QStringList, ticked);
    chart()->addSpectrum(QStringLiteral("Sample"), ramp(3, 400, 1), ramp(3, 5, 1));
    // Ref is added between the two others. The chart order is then Sample, Ref, Other, and
    // "Sample" comes before "Other" in the two-ticked row.
    chart()->addSpectrum(QStringLiteral("Ref"), ramp(3, 400, 1), ramp(3, 90, 1));
    chart()->addSpectrum(QStringLiteral("Other"), ramp(3, 400, 1), ramp(3, 20, 1));
    chart()->setSpectrumAsGlobalReference(chart()->spectrumObjects.findSpectrumByName(QStringLiteral("Ref")));
    QVERIFY(chart()->hasGlobalReference());
    dialogs->onExec = [&ticked](QDialog &dialog) {
        // Each row's checkbox is matched by the text of the QLabel in the same parent widget.
        for (QCheckBox *row : static_cast<XlsxSaveBox &>(dialog).rowBoxes())
            row->setChecked(ticked.contains(row->parentWidget()->findChild<QLabel *>()->text()));
    };
    dialogs->fileAnswer = dir->filePath(QStringLiteral("one.spc"));
    dialogs->filterAnswer = QStringLiteral("Spectroscopic file format (*.spc)");
    window->setupSaveUI();
    QTEST(popupText(), "popup");
    const SpcSpectrum read = readSpcSpectrum(readAll(dialogs->fileAnswer), dialogs->fileAnswer);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    // The SPC file holds the first ticked graph's displayed y values, not the reference's and not
    // the second ticked graph's.
    QCOMPARE(read.y, chart()->spectrumObjects.findSpectrumByName(ticked.first())->displayY);
}

void TstFileDialogsWindow::dialogsStartInTheLastFolder_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("stored"); // "used": a folder that exists; "gone": one that does not
    QTest::addColumn<bool>("startsThere");
    // Three cases for each of the three dialogs, nine rows in all.
    for (const char *dialog : {"open", "save", "sensor image"}) {
        QTest::addRow("%s, no folder yet: home", dialog) << dialog << QString() << false;
        QTest::addRow("%s, last folder", dialog) << dialog << "used" << true;
        QTest::addRow("%s, last folder removed: home", dialog) << dialog << "gone" << false;
    }
}

// Every file dialog starts in the last folder used, else in the home folder
// (never in the program's or the current folder).
void TstFileDialogsWindow::dialogsStartInTheLastFolder()
{
    QFETCH(QString, dialog);
    QFETCH(QString, stored);
    QFETCH(bool, startsThere);
    // "gone" names a folder under the temporary directory that is never created.
    const QString folder = stored == QLatin1String("gone") ? dir->filePath(QStringLiteral("gone")) : dir->path();
    // The sensor image dialog reads LastSaveDir, as the save dialog does.
    const char *key = dialog == QLatin1String("open") ? "LastOpenDir" : "LastSaveDir";
    if (!stored.isEmpty())
        QSettings().setValue(QStringLiteral("Save_Import_Export/") + QLatin1String(key), folder);
    const QString start = startsThere ? folder : QDir::homePath();
    if (dialog == QLatin1String("open")) {
        window->prepareOpen();
        QCOMPARE(dialogs->shownDirectory, start);
    } else if (dialog == QLatin1String("save")) {
        window->namesToSave = QStringList{QStringLiteral("A")};
        window->prepareSave();
        QVERIFY2(dialogs->proposedName.startsWith(start + QStringLiteral("/save_")), qPrintable(dialogs->proposedName));
    } else {
        // The sensor image is only saved from the Calibration tab, which is hidden again at once
        // so the next row starts on the usual tabs.
        showTab(QStringLiteral("Calibration"));
        window->prepareSavePlot();
        tabs()->hideTab(QStringLiteral("Calibration"));
        QCOMPARE(dialogs->proposedName, start + QStringLiteral("/img"));
    }
}

// The settings sheet states the exposure the capture was taken with (not
// the edit's, which may never have been sent, nor the board's since) and
// the source and series of its request, not the form's at save time.
void TstFileDialogsWindow::xlsxFromTheForm()
{
    CaptureRequest request = cyclicRequest(3, 100, 3, 0, QStringLiteral("Lamp"));
    // The capture was taken with exposure 10 and gain 2. The integration time, the edit fields and
    // the checkbox set below all differ, so the sheet must show 10 to pass.
    request.takenWith = {10, 2};
    chart()->addLiveSpectrum(QStringLiteral("settings"), ramp(4, 400, 1), ramp(4, 1, 1), false, request);
    window->params.firmwareVersion = 118;
    window->params.integrationTime = 20;
    child<QLineEdit>("ETEB")->setText(QStringLiteral("200"));
    child<QLineEdit>("NCEB")->setText(QStringLiteral("5"));
    child<QLineEdit>("DCEB")->setText(QStringLiteral("700"));
    child<QAbstractButton>("CCCB")->setChecked(false);
    window->namesToSave = QStringList{QStringLiteral("settings")};
    const QString path = dir->filePath(QStringLiteral("book.xlsx"));
    QVERIFY(window->saveXLSX(path));
    QCOMPARE(popupText(), QStringLiteral("Saved"));
    READ_XLSX_OR_SKIP(read, path);
    // The graph named "settings" gets the sheet "settings (2)", as the settings sheet already has
    // that name.
    QCOMPARE(read.value("sheets").toArray(), (QJsonArray{"settings", "settings (2)"}));
    QCOMPARE(read.value("active").toString(), QStringLiteral("settings"));
    QCOMPARE(sheetRows(read, "settings").size(), 10);
    QCOMPARE(cellValue(read, "settings", 10, 1).toString(), QStringLiteral("Processing"));
    QCOMPARE(cellValue(read, "settings", 2, 2).toDouble(), 10.0);
    QCOMPARE(cellValue(read, "settings", 4, 2).toString(), QStringLiteral("nm"));
    QCOMPARE(cellValue(read, "settings", 5, 2).toString(), QStringLiteral("Absolute (a.u.)"));
    QCOMPARE(cellValue(read, "settings", 1, 2).toString(), QStringLiteral("Lamp"));
    QCOMPARE(cellValue(read, "settings", 6, 2).toString(), QStringLiteral("cyclic"));
    QCOMPARE(cellValue(read, "settings", 7, 2).toDouble(), 3.0);
    QCOMPARE(cellValue(read, "settings", 8, 2).toDouble(), 100.0);
    QCOMPARE(sheetRows(read, "settings (2)").size(), 5);

    // A spectrum read from a file: nothing says what it was taken with.
    chart()->clearAll(true);
    // An imported spectrum carries no record of how it was taken, so exposure and gain read
    // "unknown".
    chart()->importSpectrum(QStringLiteral("opened"), ramp(4, 400, 1), ramp(4, 1, 1), 0, 0, {}, {});
    window->namesToSave = QStringList{QStringLiteral("opened")};
    QVERIFY(window->saveXLSX(path));
    READ_XLSX_OR_SKIP(opened, path);
    QCOMPARE(cellValue(opened, "settings", 2, 2).toString(), QStringLiteral("unknown"));
    QCOMPARE(cellValue(opened, "settings", 3, 2).toString(), QStringLiteral("unknown"));
}

void TstFileDialogsWindow::xlsxWriteFailure()
{
    chart()->addSpectrum(QStringLiteral("A"), ramp(4, 400, 1), ramp(4, 1, 1));
    // A name that is not on the chart makes saveXLSX fail without a popup and without a file.
    window->namesToSave = QStringList{QStringLiteral("missing")};
    QVERIFY(!window->saveXLSX(dir->filePath(QStringLiteral("none.xlsx"))));
    QVERIFY(popupText().isEmpty());
    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("none.xlsx"))));
    window->namesToSave = QStringList{QStringLiteral("A")};
    // A missing folder also fails, and the popup names the folder as an absolute path.
    QVERIFY(!window->saveXLSX(dir->filePath(QStringLiteral("no/such/folder/a.xlsx"))));
    QCOMPARE(popupText(), QStringLiteral("An error occured while saving. Please try again\n"
                                         "The folder %1/no/such/folder does not exist.")
                              .arg(QDir(dir->path()).absolutePath()));
}

void TstFileDialogsWindow::xlsxSettingsSheetInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : {"en", "fr", "de"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

// A workbook means the same to every reader: its settings sheet is the CSV
// header's English whatever language the window speaks.
void TstFileDialogsWindow::xlsxSettingsSheetInEveryLanguage()
{
    QFETCH(QString, language);
    const QDir languages(QCoreApplication::applicationDirPath() + QStringLiteral("/languages"));
    // The translation files must be present, or the French and German rows would not actually
    // switch the window's language.
    for (const char *file : {"kestra_fr.qm", "kestra_de.qm"})
        QVERIFY2(languages.exists(QLatin1String(file)), file);
    CaptureRequest request = cyclicRequest(3, 100, 3, 0, QStringLiteral("Lamp"));
    request.takenWith = {10, 2};
    chart()->addLiveSpectrum(QStringLiteral("Capture"), ramp(4, 400, 1), ramp(4, 1, 1), false, request);
    window->namesToSave = QStringList{QStringLiteral("Capture")};
    const QString path = dir->filePath(QStringLiteral("book.xlsx"));
    window->loadLanguage(language);
    const bool saved = window->saveXLSX(path);
    // English is restored before the result is checked, so a failed save cannot leave the window
    // in another language for later tests.
    window->loadLanguage(QStringLiteral("en"));
    QVERIFY(saved);

    READ_XLSX_OR_SKIP(read, path);
    QCOMPARE(read.value("sheets").toArray(), (QJsonArray{"settings", "Capture"}));
    // Every label is the English CSV header wording. Method is an empty cell, read back as a null
    // value.
    QCOMPARE(sheetRows(read, "settings"),
             (QJsonArray{QJsonArray{"Excitation mode", "Lamp"}, QJsonArray{"Exposure (ms)", 10},
                         QJsonArray{"Gain", 2}, QJsonArray{"X unit", "nm"}, QJsonArray{"Y unit", "Absolute (a.u.)"},
                         QJsonArray{"Capture mode", "cyclic"}, QJsonArray{"Number of cycles", 3},
                         QJsonArray{"Rest time (ms)", 100}, QJsonArray{"Method", QJsonValue()},
                         QJsonArray{"Processing", "none"}}));
}

void TstFileDialogsWindow::dropWithoutUrlsDoesNothing()
{
    QMimeData text;
    // The mime data holds a real CSV path as plain text but no URLs; nothing opens and no popup
    // appears.
    text.setText(writeSpectrumCsv(QStringLiteral("a.csv"), QStringLiteral("A")));
    drop(&text);
    QVERIFY(spectrumNames().isEmpty());
    QVERIFY(popupText().isEmpty());
}

// Files open one after the other, each by its suffix; other suffixes are ignored.
void TstFileDialogsWindow::droppedFilesOpenInOrder()
{
    const QString first = writeSpectrumCsv(QStringLiteral("first.csv"), QStringLiteral("First"));
    const QString other = writeSpectrumCsv(QStringLiteral("other.dat"), QStringLiteral("Other"));
    const QString second = writeSpectrumCsv(QStringLiteral("second.Csv"), QStringLiteral("Second"));
    QMimeData files;
    // The .dat file and the remote URL are skipped, and "second.Csv" opens despite its mixed-case
    // suffix. The spectra follow the drop order.
    files.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(other), QUrl::fromLocalFile(second),
                   QUrl(QStringLiteral("https://example.invalid/remote.csv"))});
    drop(&files);
    QCOMPARE(spectrumNames(), (QStringList{"First", "Second"}));
}

// A large file is read away from the window: the event loop keeps turning
// and the chart stays as it is until the file is read; then its graphs are
// those an open on the spot gives, and a file asked for meanwhile follows.
// The points its graphs draw are built with the read, off the GUI thread.
void TstFileDialogsWindow::largeFileIsReadBesideTheEventLoop()
{
    QMutex buildersMutex;
    QList<QThread *> builders; // of each set of the large file's points
    // The hook runs on whichever thread builds a set of points, so the list is guarded by a mutex.
    // Only builds of exactly largeRows points are counted, which leaves out the small lamp file.
    GraphPoints::setBuiltHookForTests([&](int count) {
        const QMutexLocker locker(&buildersMutex);
        if (count == largeRows)
            builders << QThread::currentThread();
    });
    // The scope guard removes the hook even when a check fails, so later tests build points
    // without it.
    const auto unhook = qScopeGuard([] { GraphPoints::setBuiltHookForTests({}); });
    // The wavelength starts at 0 so that the 785 from the large file's header shows up only once
    // the read is applied.
    chart()->setLaserWavelength(0);
    const QString lamp = writeSpectrumCsv(QStringLiteral("lamp.csv"), QStringLiteral("Lamp"));
    window->openFile(lamp);
    const QString path = dir->filePath(QStringLiteral("large.csv"));
    QVERIFY(writeBytes(path, largeRowsCsv(largeHeader)));

    // The file work waits until release(). A zero-interval timer counts turns of the event loop:
    // 20 turns while the read waits show the window is not blocked.
    HeldFileWork held;
    QSignalSpy ended(window.get(), &MainWindow::fileOpenEnded);
    int turns = 0;
    QTimer turn;
    connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
    turn.start(0);
    window->openFile(path);
    // The lamp open asked for while the large file waits is queued behind it. fileOpenEnded
    // reports the large file first, and the second lamp becomes "Lamp (2)".
    window->openFile(lamp);
    QVERIFY(child<QProgressDialog>("OPENPROGRESS"));
    QTRY_VERIFY_WITH_TIMEOUT(turns >= 20, TestWaits::conditionMs);
    QVERIFY(ended.isEmpty());
    QCOMPARE(spectrumNames(), QStringList{"Lamp"});
    QCOMPARE(chart()->getLaserWavelength(), 0.0f);
    held.release();
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, TestWaits::conditionMs);
    QCOMPARE(ended[0][0].toString(), path);
    QCOMPARE(ended[1][0].toString(), lamp);
    QCOMPARE(spectrumNames(), (QStringList{"Lamp", "A", "B", "Lamp (2)"}));
    QTRY_VERIFY_WITH_TIMEOUT(!child<QProgressDialog>("OPENPROGRESS"), TestWaits::conditionMs);

    // The file's values, each at its own x, with the file's reference.
    QCOMPARE(chart()->getLaserWavelength(), 785.0f);
    const auto *a = static_cast<const Spectrum::SpectrumObject *>(
        chart()->spectrumObjects.findSpectrumByName(QStringLiteral("A")));
    QVERIFY(a && a->reference);
    QCOMPARE(a->sourceX.size(), largeRows);
    for (int i : {0, 1, 12345, largeRows - 1}) {
        QCOMPARE(a->sourceX[i], largeX(i));
        QCOMPARE(a->sourceY[i], largeA(i));
        QCOMPARE(a->reference->sourceY[i], largeReference(i));
    }
    QCOMPARE(a->graph->dataCount(), largeRows);
    {
        // A, B and their common reference: none built on the GUI thread.
        const QMutexLocker locker(&buildersMutex);
        QVERIFY(!builders.contains(QThread::currentThread()));
        // Three builds for A, B and their shared reference, all on threads other than this one.
        QCOMPARE(builders.size(), 3);
    }

    // The same as the file opened on the spot, to the points drawn.
    using Points = QVector<QPointF>;
    const auto pointsOf = [](const QCPGraph *graph) {
        Points points;
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
            points << QPointF(it->key, it->value);
        return points;
    };
    struct Opened {
        QString name;
        QVector<double> x, y, referenceY;
        int xUnit, yUnit;
        Points points, referencePoints;
    };
    const auto opened = [this, &pointsOf] {
        QList<Opened> all;
        for (const Spectrum::SpectrumBaseObject *object : chart()->spectrumObjects.spectra) {
            const auto *spectrum = static_cast<const Spectrum::SpectrumObject *>(object);
            const Spectrum::SpectrumBaseObject *reference = spectrum->reference;
            all.append({spectrum->name, spectrum->sourceX, spectrum->sourceY,
                        reference ? reference->sourceY : QVector<double>(), spectrum->xUnit, spectrum->yUnit,
                        pointsOf(spectrum->graph), reference ? pointsOf(reference->graph) : Points()});
        }
        return all;
    };
    const QList<Opened> read = opened();
    chart()->clearAll(true);
    // The same three files opened with openCSV in the same order, with their names, values, units
    // and drawn points compared field by field.
    QVERIFY(window->openCSV(lamp));
    QVERIFY(window->openCSV(path));
    QVERIFY(window->openCSV(lamp));
    const QList<Opened> onTheSpot = opened();
    QCOMPARE(read.size(), onTheSpot.size());
    for (int k = 0; k < read.size(); ++k) {
        QCOMPARE(read[k].name, onTheSpot[k].name);
        QCOMPARE(read[k].x, onTheSpot[k].x);
        QCOMPARE(read[k].y, onTheSpot[k].y);
        QCOMPARE(read[k].referenceY, onTheSpot[k].referenceY);
        QCOMPARE(read[k].xUnit, onTheSpot[k].xUnit);
        QCOMPARE(read[k].yUnit, onTheSpot[k].yUnit);
        QCOMPARE(read[k].points, onTheSpot[k].points);
        QCOMPARE(read[k].referencePoints, onTheSpot[k].referencePoints);
    }
}

// Cancel leaves the chart as it was, the Raman wavelength of the file's
// header included, and says so; the next open goes through.
void TstFileDialogsWindow::cancelledOpenKeepsTheChart()
{
    chart()->setLaserWavelength(0);
    window->openFile(writeSpectrumCsv(QStringLiteral("lamp.csv"), QStringLiteral("Lamp")));
    const QString path = dir->filePath(QStringLiteral("large.csv"));
    QVERIFY(writeBytes(path, largeRowsCsv(largeHeader)));
    HeldFileWork held;
    QSignalSpy ended(window.get(), &MainWindow::fileOpenEnded);
    window->openFile(path);
    // Cancel is pressed while the work is held. After release the read still ends with
    // fileOpenEnded, but nothing reaches the chart and the wavelength stays 0.
    QVERIFY(clickCancel(*window, "OPENPROGRESS"));
    held.release();
    QVERIFY(ended.wait(TestWaits::conditionMs));
    QCOMPARE(spectrumNames(), QStringList{"Lamp"});
    QCOMPARE(chart()->getLaserWavelength(), 0.0f);
    QCOMPARE(popupText(), QStringLiteral("Opening cancelled: the chart is unchanged."));
    QTRY_VERIFY_WITH_TIMEOUT(!child<QProgressDialog>("OPENPROGRESS"), TestWaits::conditionMs);

    // The cancel does not block the next open of the same file.
    window->openFile(path);
    QVERIFY(ended.wait(TestWaits::conditionMs));
    QCOMPARE(spectrumNames(), (QStringList{"Lamp", "A", "B"}));
}

void TstFileDialogsWindow::largeFileRefusalsAndNotes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("popup");
    const QString noColumns = QStringLiteral("An error occured while opening the file\nNo column line was found: a "
                                             "title line, an empty line, then the column line \"x,\" followed by "
                                             "the column names.");
    QTest::newRow("no column line") << largeRowsCsv("X unit,nm\nx,GlobalReference,A,B\n") << QStringList()
                                    << noColumns;
    // A column line of 5000 names, above the 4096 the message names.
    QByteArray wide("X unit,nm\n\nx");
    for (int k = 0; k < 5000; ++k)
        wide += ",C" + QByteArray::number(k);
    wide += '\n';
    QTest::newRow("too many columns") << largeRowsCsv(wide) << QStringList()
                                      << "The file has 5000 columns; at most 4096 can be opened.";
    // One row whose x is "none" is skipped and counted, and the graphs still open. A last row
    // without a newline is left out with its own note.
    QTest::newRow("a row without x") << largeRowsCsv(largeHeader) + "none,1,2,3\n" << QStringList{"A", "B"}
                                     << "Rows skipped because their x is not a number: 1";
    QTest::newRow("last row cut") << largeRowsCsv(largeHeader) + "401.5,1,2" << QStringList{"A", "B"}
                                  << "The last row is cut short (the file may be incomplete): it was not read.";
}

// A large file read on a worker is refused, or told about, in the words an
// open on the spot uses.
void TstFileDialogsWindow::largeFileRefusalsAndNotes()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, names);
    QFETCH(QString, popup);
    const QString path = dir->filePath(QStringLiteral("large.csv"));
    QVERIFY(writeBytes(path, content));
    QSignalSpy ended(window.get(), &MainWindow::fileOpenEnded);
    window->openFile(path);
    // Even a refusal is reported later, through fileOpenEnded, not during openFile.
    QVERIFY(ended.isEmpty());
    QVERIFY(ended.wait(TestWaits::conditionMs));
    QCOMPARE(spectrumNames(), names);
    QCOMPARE(popupText(), popup);

    chart()->clearAll(true);
    window->popupNotifier->setPopupText(QString());
    // openCSV reads on the spot. It returns false exactly when no graph opens and shows the same
    // popup as the worker path.
    QCOMPARE(window->openCSV(path), !names.isEmpty());
    QCOMPARE(spectrumNames(), names);
    QCOMPARE(popupText(), popup);
}

void TstFileDialogsWindow::exportExpertLaunch()
{
    // Without data the export window is not shown. modExport may still be null, which the check
    // allows.
    window->launchSaveExpert();
    QCOMPARE(popupText(), QStringLiteral("No data to save."));
    QVERIFY(!window->modExport || !window->modExport->isVisible());

    // Of the three graphs only "Capture" is put in namesToSave: the Reference_ graph and the empty
    // graph are left out.
    chart()->addCapture(QStringLiteral("Capture"), ramp(3, 400, 1), ramp(3, 1, 1));
    chart()->addSpectrum(QStringLiteral("Reference_Capture"), ramp(3, 400, 1), ramp(3, 1, 1));
    chart()->addSpectrum(QStringLiteral("empty"), {}, {});
    window->launchSaveExpert();
    QVERIFY(window->modExport);
    QVERIFY(window->modExport->isVisible());
    // The export window has no parent, yet opens centred on the main window to within 2 pixels.
    QVERIFY(!window->modExport->parent());
    // It opens over the main window, not at the screen's corner.
    const QPoint offCentre = window->modExport->frameGeometry().center() - window->frameGeometry().center();
    QVERIFY2(qAbs(offCentre.x()) <= 2 && qAbs(offCentre.y()) <= 2,
             qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
    QCOMPARE(window->namesToSave, QStringList{"Capture"});
    // input_ISN is filled from the LB_SN label.
    QCOMPARE(window->modExport->findChild<QLineEdit *>(QStringLiteral("input_ISN"))->text(),
             child<QLabel>("LB_SN")->text());

    // One window per process; its fields persist between launches.
    ModExport *first = window->modExport.get();
    window->modExport->findChild<QLineEdit *>(QStringLiteral("input_note"))->setText(QStringLiteral("kept"));
    window->modExport->hide();
    window->launchSaveExpert();
    QCOMPARE(window->modExport.get(), first);
    QCOMPARE(first->findChild<QLineEdit *>(QStringLiteral("input_note"))->text(), QStringLiteral("kept"));
    first->hide();
}

void TstFileDialogsWindow::sensorImageExport_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("csv") << "a.csv"
                         << ""
                         << "a.csv";
    QTest::newRow("png") << "a.png"
                         << ""
                         << "a.png";
    QTest::newRow("no suffix, png filter") << "a"
                                           << "image (*.png)"
                                           << "a.png";
    QTest::newRow("upper-case CSV") << "a.CSV"
                                    << ""
                                    << "a.CSV";
    QTest::newRow("unknown suffix writes nothing") << "a.jpg"
                                                   << ""
                                                   << "";
}

// The 2 x 2 frame with rows 0, 255 and 16, 32.
void TstFileDialogsWindow::sensorImageExport()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    // The image width, raw image and line count are saved here and put back right after
    // prepareSavePlot, before any check, so a failing compare cannot leave this frame in the
    // shared window.
    const quint32 width = window->params.imageWidth;
    const QByteArray image = window->rawImage;
    const int line = window->imageLine;
    window->params.imageWidth = 2;
    window->rawImage = QByteArray::fromHex("00ff1020");
    // imageLine is set through DeviceSessionTestAccess on the session's flags, while the window's
    // own imageLine is read to restore it afterwards.
    DeviceSessionTestAccess::flags(*window->session).imageLine = 2;
    showTab(QStringLiteral("Calibration"));
    dialogs->fileAnswer = dir->filePath(typed);
    dialogs->filterAnswer = filter;
    window->prepareSavePlot();
    window->params.imageWidth = width;
    window->rawImage = image;
    DeviceSessionTestAccess::flags(*window->session).imageLine = line;
    tabs()->hideTab(QStringLiteral("Calibration"));

    QCOMPARE(dialogs->asked, QStringList{"Save image as..."});
    // LastSaveDir was cleared by init(), so the proposed name is "img" in the home folder.
    QCOMPARE(dialogs->proposedName, QDir::homePath() + QStringLiteral("/img"));
    QCOMPARE(dialogs->shownFilters, QStringLiteral("Comma-separated values (*.csv);;image (*.png)"));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), written.isEmpty() ? QStringList() : QStringList{written});
    // A written image shows no popup at all, unlike the "Saved" of graph saves. A refused suffix
    // names the two that work.
    QCOMPARE(popupText(),
             written.isEmpty() ? QStringLiteral("Nothing saved: the file name must end in .csv or .png.") : QString());
    if (written.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        QCOMPARE(readAll(dir->filePath(written)), QByteArray("0,255\n16,32\n"));
    } else if (!written.isEmpty()) {
        // The picture read back holds the pixels of the frame's grey image.
        const QImage png(dir->filePath(written));
        // The PNG is converted to RGB32 before comparing, so only the pixels matter, not the
        // format it is read back in.
        QCOMPARE(png.convertToFormat(QImage::Format_RGB32),
                 SensorImageFile::greyImage(SensorFrame{2, 2, QByteArray::fromHex("00ff1020")}));
    }
}

void TstFileDialogsWindow::sensorImageBeforeAnyFrame()
{
    // imageLine is 0 when no frame has arrived. A CSV is then written empty, while a PNG is not
    // written and an error is shown.
    QCOMPARE(window->imageLine, 0);
    showTab(QStringLiteral("Calibration"));
    dialogs->fileAnswer = dir->filePath(QStringLiteral("none.csv"));
    window->prepareSavePlot();
    QCOMPARE(readAll(dialogs->fileAnswer), QByteArray());
    QVERIFY(QFileInfo::exists(dialogs->fileAnswer));
    dialogs->fileAnswer = dir->filePath(QStringLiteral("none.png"));
    window->prepareSavePlot();
    QVERIFY(!QFileInfo::exists(dialogs->fileAnswer));
    QCOMPARE(popupText(), QStringLiteral("An error occured while saving. Please try again"));
    tabs()->hideTab(QStringLiteral("Calibration"));

    // Any other tab: nothing.
    dialogs->asked.clear();
    window->popupNotifier->setPopupText(QString());
    // On the Timelapse tab prepareSavePlot shows no dialog and no popup.
    showTab(QStringLiteral("Timelapse"));
    window->prepareSavePlot();
    QVERIFY(dialogs->asked.isEmpty());
    QVERIFY(popupText().isEmpty());
    tabs()->hideTab(QStringLiteral("Timelapse"));
}

QTEST_MAIN(TstFileDialogsWindow)
#include "tst_filedialogs_window.moc"
