#include "ModTimelapse.h"
#include "HeldDerivation.h"
#include "HeldFileWork.h"
#include "ModalResponder.h"
#include "Notifier.h"
#include "PipeRelease.h"
#include "SaveFailures.h"
#include "SettingsNames.h"
#include "Switch.h"
#include "TestWaits.h"
#include "TimelapseChart.h"
#include "TimelapseFile.h"
#include "TimelapseFileTask.h"
#include "TimelapseViewSampling.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QSurface3DSeries>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <array>
#include <cmath>
#include <memory>
#include <sys/stat.h>

using namespace QtDataVisualization;

namespace
{

template <typename T> T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// A module whose capture requests are answered by a stand-in board: every
// request brings back one capture on the next turn of the event loop.
struct AnsweredModule {
    ModTimelapse module;
    int requests = 0;

    AnsweredModule()
    {
        QObject::connect(&module, &ModTimelapse::requestCapture, &module, [this] {
            ++requests;
            QTimer::singleShot(0, &module, [this] { module.onNewCapture({400, 500, 600}, {1, 2, double(requests)}); });
        });
    }

    QPushButton *startStop() { return child<QPushButton>(&module, "PBST"); }
    void press() { QTest::mouseClick(startStop(), Qt::LeftButton); }
    bool idle() { return startStop()->text() == QLatin1String("Start"); }
};

QStringList namesOf(const TimelapseChart *chart)
{
    QStringList names;
    for (const TimelapseCapture *c : chart->captures())
        names << c->name;
    return names;
}

// The proxy's rows as positions, to compare with the model's rows.
QVector<QVector<QVector3D>> proxyRows(const TimelapseChart &chart)
{
    QVector<QVector<QVector3D>> rows;
    const QSurfaceDataArray *array = chart.series()->dataProxy()->array();
    for (const QSurfaceDataRow *row : *array) {
        QVector<QVector3D> positions;
        for (const QSurfaceDataItem &item : *row)
            positions << item.position();
        rows << positions;
    }
    return rows;
}

QString popupText(ModTimelapse &module)
{
    return module.findChild<notifier *>()->findChild<QLabel *>()->text();
}

// Answers the autosave switch's two dialogs: the folder, then the prefix.
void chooseFolderAndPrefix(ModalResponder &user, const QString &folder, const QString &prefix)
{
    user.then(ModalResponder::inspect(
                  [folder](QWidget *w) {
                      auto *dialog = qobject_cast<QFileDialog *>(w);
                      QVERIFY(dialog);
                      // The name field holds the start folder's name; type the folder instead.
                      auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
                      QVERIFY(name);
                      name->setText(folder);
                  },
                  ModalResponder::accept()))
        .then(ModalResponder::enterText(prefix));
}

// Opens the file and waits until the module is done with it.
bool openAndWait(ModTimelapse &module, const QString &path, int timeoutMs = TestWaits::conditionMs)
{
    QSignalSpy ended(&module, &ModTimelapse::openEnded);
    module.open(path);
    return ended.wait(timeoutMs);
}

// Saves and waits until the module is done with it (and has said so).
bool saveAndWait(ModTimelapse &module, const QString &path, int timeoutMs = TestWaits::conditionMs)
{
    QSignalSpy ended(&module, &ModTimelapse::saveEnded);
    module.save(path);
    return !ended.isEmpty() || ended.wait(timeoutMs);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A module with a reference in force, whose series is re-derived on a
// worker that waits until released.
struct HeldModule {
    HeldDerivation held;
    ModTimelapse module;
    QComboBox *yMode = child<QComboBox>(&module, "CBYMODE");
    const QVector<double> x{400, 500, 600};
    HeldModule() { module.onNewReference(x, {1000, 2000, 4000}); }
};

QString firstLineAfterBlank(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    return lines.value(lines.indexOf(QString()) + 1);
}

} // namespace

class TstModTimelapse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileStatesHowTheCapturesWereTaken();
    void reopenedSeriesStatesWhatItsFileStated_data();
    void reopenedSeriesStatesWhatItsFileStated();
    void headerStatesHowTheSeriesWasTimed_data();
    void headerStatesHowTheSeriesWasTimed();
    void seriesKeepsTheXOfItsFirstCapture_data();
    void seriesKeepsTheXOfItsFirstCapture();
    void aNamedPipeIsRefusedAndHoldsNothing();
    void emptyViewUntilTheFirstCapture();
    void seriesRunsOnShortIntervals();
    void seriesWaitsTheIntervalAfterEachArrival();
    void stopLeavesTimerNothingToDo();
    void captureInAFreshModuleIsNumberedFromOne();
    void burstsAutosaveOneFilePerPacket();
    void refusedPrefix_data();
    void refusedPrefix();
    void rangeBoxesKeepStartBelowStop();
    void yModeWaitsForReference();
    void outdatedReferenceServesNoCapture_data();
    void outdatedReferenceServesNoCapture();
    void pointSelection();
    void capturePickerKeepsItsSize();
    void fileMessages();
    void saveFailuresSayWhy_data();
    void saveFailuresSayWhy();
    void cancelledSaveSaysNothing();
    void openReplacesCapturesAndNamesAfresh();
    void cancelledOpenKeepsTheSeries();
    void openJoinsColumnsInBoundedTurns();
    void saveRunsBesideTheEventLoop();
    void saveTakesTheValuesOnItsWorker();
    void cancelledSaveKeepsTheOldFile();
    void fullLiveSeriesSavedAndReopened();
    void liveSeriesStopsWhenFull();
    void largeSeriesIsDrawnThinned();
    void thinnedNoteFollowsTheChartsWidth();
    void trashedAndReopenedSeriesAsSaved_data();
    void trashedAndReopenedSeriesAsSaved();
    void viewBuiltWhenFirstShown();
    void everyCaptureReachesTheSeries_data();
    void everyCaptureReachesTheSeries();
    void savedFileTellsTheModeOfItsValues_data();
    void savedFileTellsTheModeOfItsValues();
    void seriesReplacedWhileDerived_data();
    void seriesReplacedWhileDerived();
    void hiddenViewShowsDerivedValuesWhenShown_data();
    void hiddenViewShowsDerivedValuesWhenShown();

private:
    QTemporaryDir dir;
};

// Before a capture and after Clear the tab shows its own empty page, never
// the 3D graph's window with nothing drawn in it.
void TstModTimelapse::emptyViewUntilTheFirstCapture()
{
    ModTimelapse module;
    module.resize(900, 600);
    module.show();
    auto *empty = child<QLabel>(&module, "EMPTYVIEW");
    QVERIFY(empty->isVisible());
    QVERIFY(!module.chart()->isVisible());

    module.onNewCapture({400, 500, 600}, {1, 2, 3});
    QVERIFY(module.chart()->isVisible());
    QVERIFY(!empty->isVisible());

    module.onClearTimelapse();
    QVERIFY(empty->isVisible());
    QVERIFY(!module.chart()->isVisible());
}

void TstModTimelapse::seriesRunsOnShortIntervals()
{
    AnsweredModule m;
    child<QSpinBox>(&m.module, "SBNB")->setValue(3);
    child<QSpinBox>(&m.module, "SBTC")->setValue(20);
    m.press();
    QCOMPARE(m.startStop()->text(), QString("Stop"));
    QVERIFY(!child<QSpinBox>(&m.module, "SBNB")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(m.idle(), TestWaits::conditionMs);
    QCOMPARE(m.requests, 3);
    QCOMPARE(namesOf(m.module.chart()), (QStringList{"capture 1", "capture 2", "capture 3"}));
    QVERIFY(child<QSpinBox>(&m.module, "SBNB")->isEnabled());
}

void TstModTimelapse::seriesWaitsTheIntervalAfterEachArrival()
{
    ModTimelapse module;
    QSignalSpy requests(&module, &ModTimelapse::requestCapture);
    auto *timer = child<QTimer>(&module, "recaptureTimer");
    child<QSpinBox>(&module, "SBNB")->setValue(3);
    child<QSpinBox>(&module, "SBTC")->setValue(2);
    child<QComboBox>(&module, "CBTU")->setCurrentText("s");
    QTest::mouseClick(child<QPushButton>(&module, "PBST"), Qt::LeftButton);
    QCOMPARE(requests.count(), 1);
    for (int arrived = 1; arrived < 3; ++arrived) {
        QVERIFY(!timer->isActive());
        module.onNewCapture({400}, {1});
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 2000);
        QCOMPARE(requests.count(), arrived);
        // The two seconds pass.
        timer->stop();
        QMetaObject::invokeMethod(&module, "recaptureTimeout");
        QCOMPARE(requests.count(), arrived + 1);
    }
    module.onNewCapture({400}, {1});
    QVERIFY(!timer->isActive());
    QCOMPARE(child<QPushButton>(&module, "PBST")->text(), QString("Start"));
}

void TstModTimelapse::stopLeavesTimerNothingToDo()
{
    ModTimelapse module;
    QSignalSpy requests(&module, &ModTimelapse::requestCapture);
    auto *startStop = child<QPushButton>(&module, "PBST");
    child<QSpinBox>(&module, "SBNB")->setValue(3);
    QTest::mouseClick(startStop, Qt::LeftButton);
    module.onNewCapture({400}, {1});
    QTest::mouseClick(startStop, Qt::LeftButton);
    QCOMPARE(startStop->text(), QString("Start"));
    QMetaObject::invokeMethod(&module, "recaptureTimeout");
    QCOMPARE(requests.count(), 1);
}

// The first captures of a fresh module count from 1, as after a clear,
// whatever the series size set.
void TstModTimelapse::captureInAFreshModuleIsNumberedFromOne()
{
    ModTimelapse module;
    QSignalSpy requests(&module, &ModTimelapse::requestCapture);
    child<QSpinBox>(&module, "SBNB")->setValue(5);
    module.onNewCapture({400}, {1});
    module.onNewCapture({400}, {2});
    QCOMPARE(namesOf(module.chart()), (QStringList{"capture 1", "capture 2"}));
    QVERIFY(requests.isEmpty());
    QCOMPARE(child<QPushButton>(&module, "PBST")->text(), QString("Start"));
}

void TstModTimelapse::burstsAutosaveOneFilePerPacket()
{
    AnsweredModule m;
    child<QSpinBox>(&m.module, "SBNB")->setValue(2);
    child<QSpinBox>(&m.module, "SBNBP")->setValue(2);
    child<Switch>(&m.module, "CBBURST")->setChecked(true);
    QVERIFY(!child<Switch>(&m.module, "CBAUTOSAVE")->isHidden());

    ModalResponder user;
    chooseFolderAndPrefix(user, dir.path(), "run");
    child<Switch>(&m.module, "CBAUTOSAVE")->setChecked(true);
    QCOMPARE(user.seen().size(), 2);
    QCOMPARE(user.seen()[0].title, QString("Open Directory"));
    QCOMPARE(user.seen()[1].text, QString("prefix :"));
    QVERIFY(child<Switch>(&m.module, "CBAUTOSAVE")->isChecked());

    QSignalSpy saved(&m.module, &ModTimelapse::saveEnded);
    m.press();
    QTRY_VERIFY_WITH_TIMEOUT(m.idle(), TestWaits::conditionMs);
    QCOMPARE(m.requests, 4);
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, TestWaits::conditionMs);
    QCOMPARE(firstLineAfterBlank(dir.filePath("run_1.csv")), QString("x,capture 1.1,capture 1.2"));
    QCOMPARE(firstLineAfterBlank(dir.filePath("run_2.csv")), QString("x,capture 2.1,capture 2.2"));
    QVERIFY(!QFile::exists(dir.filePath("run_3.csv")));
    // The chart was cleared after the first packet; the second stays.
    QCOMPARE(namesOf(m.module.chart()), (QStringList{"capture 2.1", "capture 2.2"}));
    QCOMPARE(popupText(m.module), QString("Saved"));
    QCOMPARE(user.unexpected(), 0);
}

void TstModTimelapse::refusedPrefix_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("a:b") << "a:b";
    QTest::newRow("x*") << "x*";
    QTest::newRow("empty") << "";
}

void TstModTimelapse::refusedPrefix()
{
    QFETCH(QString, prefix);
    ModTimelapse module;
    auto *autosave = child<Switch>(&module, "CBAUTOSAVE");
    ModalResponder user;
    chooseFolderAndPrefix(user, dir.path(), prefix);
    autosave->setChecked(true);
    QCOMPARE(user.seen().size(), 2);
    QVERIFY(!autosave->isChecked());
    QCOMPARE(popupText(module), QString("Invalid prefix. The prefix cannot contain any of the following characters:\n"
                                        "< > : \" \\ / | ? * "));
}

void TstModTimelapse::rangeBoxesKeepStartBelowStop()
{
    ModTimelapse module;
    auto *start = child<QDoubleSpinBox>(&module, "SBRX1");
    auto *stop = child<QDoubleSpinBox>(&module, "SBRX2");
    module.onNewCapture({400, 1000}, {1, 2});
    child<QRadioButton>(&module, "RBWLH")->setChecked(true);
    start->setValue(950);
    QCOMPARE(stop->value(), 951.0);
    QCOMPARE(module.chart()->axisRanges()[0], 950.0f);
    QCOMPARE(module.chart()->axisRanges()[3], 951.0f);
    stop->setValue(100);
    QCOMPARE(start->value(), 99.0);
    start->setValue(2500);
    QVERIFY(start->value() < stop->value());
    QCOMPARE(stop->value(), 2500.0);
}

void TstModTimelapse::yModeWaitsForReference()
{
    ModTimelapse module;
    auto *mode = child<QComboBox>(&module, "CBYMODE");
    QVERIFY(!mode->isEnabled());
    module.onNewReference({400, 500}, {10, 20});
    QVERIFY(mode->isEnabled());
    module.onNewCapture({400, 500}, {5, 5});
    mode->setCurrentIndex(1);
    QCOMPARE(module.chart()->captures().first()->shownValues(), (QVector<double>{50, 25}));
}

void TstModTimelapse::outdatedReferenceServesNoCapture_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("%R") << 1;
    QTest::newRow("%T") << 2;
    QTest::newRow("absorbance") << 3;
}

// The reference taken at 100 ms no longer holds after a change of exposure:
// the series is shown in counts, as the main chart is, and the capture taken
// at 200 ms is never computed against the old reference, nor saved so.
void TstModTimelapse::outdatedReferenceServesNoCapture()
{
    QFETCH(int, mode);
    ModTimelapse module;
    auto *yMode = child<QComboBox>(&module, "CBYMODE");
    const QVector<double> x{400, 500, 600};
    module.onNewReference(x, {1000, 2000, 4000});
    module.onNewCapture(x, {500, 500, 1000});
    yMode->setCurrentIndex(mode);

    module.onReferenceValid(false);
    QCOMPARE(yMode->currentIndex(), 0);
    QVERIFY(!yMode->isEnabled());
    module.onNewCapture(x, {1000, 1000, 2000});
    QCOMPARE(module.chart()->captures().at(0)->shownValues(), (QVector<double>{500, 500, 1000}));
    QCOMPARE(module.chart()->captures().at(1)->shownValues(), (QVector<double>{1000, 1000, 2000}));
    const QString path = dir.filePath(QStringLiteral("outdated%1.csv").arg(mode));
    QVERIFY(saveAndWait(module, path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QVERIFY2(saved.contains("\nY unit,Absolute (a.u.)\n"), saved.constData());
    QVERIFY2(saved.contains("\n400.00,500.000,1000.000\n"), saved.constData());

    // A new reference is in force: %T of the 200 ms capture against it.
    module.onNewReference(x, {2000, 4000, 8000});
    QVERIFY(yMode->isEnabled());
    yMode->setCurrentIndex(2);
    QCOMPARE(module.chart()->captures().at(1)->shownValues(), (QVector<double>{50, 25, 25}));
}

void TstModTimelapse::pointSelection()
{
    ModTimelapse module;
    auto *slider = child<QSlider>(&module, "SLIDE_CS");
    auto *time = child<QSpinBox>(&module, "SBTIME");
    auto *wavelength = child<QLabel>(&module, "LABEL_NM");
    QSurface3DSeries *series = module.chart()->series();
    // The empty chart holds one empty row while the box still allows 0 to 9.
    time->setValue(3);
    QCOMPARE(wavelength->text(), QString("0"));

    for (int i = 0; i < 3; ++i)
        module.onNewCapture({400, 500, 612.5}, {1, 2, 3});
    // The last row reaches the view with its next redraw.
    QTRY_COMPARE_WITH_TIMEOUT(series->dataProxy()->rowCount(), 3, TestWaits::conditionMs);
    QCOMPARE(time->maximum(), 2);
    QCOMPARE(slider->maximum(), 2);
    slider->setValue(2);
    time->setValue(1);
    QCOMPARE(wavelength->text(), QString("612.5"));
    QCOMPARE(series->selectedPoint(), QPoint(1, 2));

    // A point picked in the 3D view (row 2, column 0) fills the boxes.
    series->setSelectedPoint(QPoint(2, 0));
    QCOMPARE(slider->value(), 0);
    QCOMPARE(time->value(), 2);
    QCOMPARE(wavelength->text(), QString("400"));
}

// Cancelling the dialog, or declining to replace a file there, saves
// nothing: no "No filename" to try again.
void TstModTimelapse::saveFailuresSayWhy_data()
{
    SaveFailures::addRows();
}

// A failed save says why, after the usual lead, and leaves what was there.
void TstModTimelapse::saveFailuresSayWhy()
{
    const SaveFailures::Folder folder(QStringLiteral("csv"));
    if (const char *unseen = folder.unseenBecause())
        QSKIP(unseen);
    QVERIFY(folder.isReady());
    ModTimelapse module;
    module.onNewCapture({400, 401}, {1, 2});
    QVERIFY(saveAndWait(module, folder.target()));
    QCOMPARE(popupText(module), folder.said(QStringLiteral("An error occured while opening file. Please try again")));
    QVERIFY(folder.untouched());
}

void TstModTimelapse::cancelledSaveSaysNothing()
{
    ModTimelapse module;
    module.onNewCapture({400}, {1});
    ModalResponder user;
    user.then(ModalResponder::reject());
    module.onUISave();
    QCOMPARE(user.seen().size(), 1);
    QCOMPARE(user.unexpected(), 0);
    QCOMPARE(popupText(module), QString());
}

// The capture picker's range follows the series; its size must not, or each
// capture lays the whole window out and repaints it. Fixed, its text fits.
void TstModTimelapse::capturePickerKeepsItsSize()
{
    ModTimelapse module;
    auto *picker = module.findChild<QSpinBox *>(QStringLiteral("SBTIME"));
    QVERIFY(picker);
    const QSize fixed = picker->minimumSize();
    for (int last : {0, 9, 99, 999, 9999, TimelapseLimits::maxCaptures - 1}) {
        picker->setRange(0, last);
        QCOMPARE(picker->minimumSize(), fixed);
        QCOMPARE(picker->maximumSize(), fixed);
        QVERIFY2(fixed.width() >= picker->sizeHint().width(), qPrintable(QString::number(last)));
    }
}

void TstModTimelapse::fileMessages()
{
    ModTimelapse module;
    QVERIFY(saveAndWait(module, dir.filePath("nothing.csv")));
    QCOMPARE(popupText(module), QString("No filename. Please try again"));
    module.onNewCapture({400}, {1});
    QVERIFY(saveAndWait(module, QString()));
    QCOMPARE(popupText(module), QString("No filename. Please try again"));
    QVERIFY(saveAndWait(module, dir.filePath("no/such/folder/t.csv")));
    QCOMPARE(popupText(module), QString("An error occured while opening file. Please try again\n"
                                        "The folder %1 does not exist.")
                                    .arg(dir.filePath("no/such/folder")));
    QVERIFY(saveAndWait(module, dir.path()));
    QCOMPARE(popupText(module), QString("An error occured while opening file. Please try again\n"
                                        "%1 is a folder, not a file.")
                                    .arg(dir.path()));
    QVERIFY(saveAndWait(module, dir.filePath("t.csv")));
    QCOMPARE(popupText(module), QString("Saved"));

    QVERIFY(openAndWait(module, QString()));
    QCOMPARE(popupText(module), QString("An error occured while opening file. Please try again"));
    QFile empty(dir.filePath("empty.csv"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(openAndWait(module, empty.fileName()));
    QCOMPARE(popupText(module), QString("This file is empty or invalid"));
    QCOMPARE(module.chart()->captures().size(), 1);
}

void TstModTimelapse::openReplacesCapturesAndNamesAfresh()
{
    ModTimelapse writer;
    writer.onNewCapture({400, 401}, {1.5, 2});
    writer.onNewCapture({400, 401}, {3, 4.25});
    QVERIFY(saveAndWait(writer, dir.filePath("two.csv")));

    ModTimelapse reader;
    reader.onNewCapture({300}, {9});
    reader.onNewCapture({300}, {9});
    reader.onNewCapture({300}, {9});
    QVERIFY(openAndWait(reader, dir.filePath("two.csv")));
    // Outside a series the file's captures are numbered from 1.
    QCOMPARE(namesOf(reader.chart()), (QStringList{"capture 1", "capture 2"}));
    QCOMPARE(reader.chart()->captures()[1]->y, (QVector<double>{3, 4.25}));
    QCOMPARE(reader.chart()->captures()[1]->x, (QVector<double>{400, 401}));
}

// The file is read behind a progress dialog; cancelled, the series shown
// stays as it was and the user is told.
void TstModTimelapse::cancelledOpenKeepsTheSeries()
{
    ModTimelapse writer;
    for (int i = 0; i < 3; ++i)
        writer.onNewCapture({400, 401}, {1.5, 2});
    QVERIFY(saveAndWait(writer, dir.filePath("three.csv")));

    ModTimelapse module;
    module.onNewCapture({300}, {9});
    QSignalSpy ended(&module, &ModTimelapse::openEnded);
    module.open(dir.filePath("three.csv"));
    auto *progress = module.findChild<QProgressDialog *>("OPENPROGRESS");
    QVERIFY(progress);
    auto *cancel = progress->findChild<QPushButton *>();
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(ended.wait(TestWaits::conditionMs));
    QCOMPARE(module.chart()->captures().size(), 1);
    QCOMPARE(module.chart()->captures().first()->y, QVector<double>{9});
    QCOMPARE(popupText(module), QString("Opening cancelled: the series shown is unchanged."));
    QTRY_VERIFY_WITH_TIMEOUT(!module.findChild<QProgressDialog *>(), TestWaits::conditionMs);

    // The next open goes through.
    QVERIFY(openAndWait(module, dir.filePath("three.csv")));
    QCOMPARE(module.chart()->captures().size(), 3);
}

// A large file joins the series a bounded number of columns at a time, the
// event loop turning in between; the series it replaces is gone in a turn of
// its own, before any column joins, and the first column (which shows the
// chart) joins alone.
void TstModTimelapse::openJoinsColumnsInBoundedTurns()
{
    const int columns = 3 * ModTimelapse::openStepColumns + 7;
    QByteArray text("Excitation mode,Halogen\nExposure (ms),100\nGain,1\nX unit,nm\nY unit,Absolute (a.u.)\n"
                    "Dynamics,12bit\nTimestamp,2026/12/14 10:20:30\nCapture mode,Timelapse\n\nx");
    QByteArray row("400.00");
    for (int c = 1; c <= columns; ++c) {
        text += ",capture " + QByteArray::number(c);
        row += ',' + QByteArray::number(c);
    }
    text += '\n' + row + '\n';
    const QString path = dir.filePath("many.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    file.close();

    ModTimelapse module;
    for (int i = 0; i < 3; ++i)
        module.onNewCapture({300}, {9});
    // The series' size at every turn of the event loop.
    QVector<int> sizes;
    QTimer turn;
    connect(&turn, &QTimer::timeout, [&] {
        const int size = module.chart()->captures().size();
        if (sizes.isEmpty() || sizes.last() != size)
            sizes << size;
    });
    turn.start(0);
    QVERIFY(openAndWait(module, path));
    turn.stop();
    QCOMPARE(module.chart()->captures().size(), columns);
    QCOMPARE(module.chart()->captures().last()->y, QVector<double>{double(columns)});
    sizes << columns;
    QCOMPARE(sizes.mid(0, 3), (QVector<int>{3, 0, 1}));
    for (int i = 3; i < sizes.size(); ++i)
        QVERIFY2(sizes[i] - sizes[i - 1] <= ModTimelapse::openStepColumns,
                 qPrintable(QString("%1 columns in one turn").arg(sizes[i] - sizes[i - 1])));
}

// The file is written away from the window: the event loop keeps turning
// while the save is under way, and the file is in place only at its end.
void TstModTimelapse::saveRunsBesideTheEventLoop()
{
    ModTimelapse module;
    for (int i = 0; i < 3; ++i)
        module.onNewCapture({400, 401}, {1.5, 2});
    const QString path = dir.filePath("beside.csv");
    HeldFileWork held;
    QSignalSpy ended(&module, &ModTimelapse::saveEnded);
    int turns = 0;
    QTimer turn;
    connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
    turn.start(0);
    module.save(path);
    QVERIFY(module.findChild<QProgressDialog *>("SAVEPROGRESS"));
    // The series may change meanwhile: the file holds it as it was.
    module.onClearTimelapse();
    QTRY_VERIFY_WITH_TIMEOUT(turns >= 20, TestWaits::conditionMs);
    QVERIFY(ended.isEmpty());
    QVERIFY(!QFile::exists(path));
    held.release();
    QVERIFY(ended.wait(TestWaits::conditionMs));
    QCOMPARE(popupText(module), QString("Saved"));
    QCOMPARE(firstLineAfterBlank(path), QString("x,capture 1,capture 2,capture 3"));
    QVERIFY(fileBytes(path).endsWith("\n401.00,2.000,2.000,2.000\n"));
    QTRY_VERIFY_WITH_TIMEOUT(!module.findChild<QProgressDialog *>(), TestWaits::conditionMs);
}

// A long series has thousands of arrays: the window's thread hands the
// series to the save without copying their handles, which the worker takes.
void TstModTimelapse::saveTakesTheValuesOnItsWorker()
{
    ModTimelapse module;
    // Normalised: the values have arrays of their own.
    module.chart()->setNormalize(true, true);
    for (int i = 0; i < 3; ++i)
        module.onNewCapture({400, 401}, {1, 2.0 + i});
    const QVector<float> &shown = module.chart()->captures().last()->processedY;
    QVERIFY(shown.isDetached());
    const QString path = dir.filePath("taken.csv");
    HeldFileWork held;
    QSignalSpy ended(&module, &ModTimelapse::saveEnded);
    module.save(path);
    QVERIFY(shown.isDetached());
    held.release();
    QVERIFY(ended.wait(TestWaits::conditionMs));
    QCOMPARE(popupText(module), QString("Saved"));
    QVERIFY2(fileBytes(path).endsWith("\n401.00,1.000000,1.000000,1.000000\n"), fileBytes(path).constData());
}

// Cancel leaves the file that was there as it was, and says nothing was saved.
void TstModTimelapse::cancelledSaveKeepsTheOldFile()
{
    ModTimelapse module;
    module.onNewCapture({400, 401}, {1.5, 2});
    const QString path = dir.filePath("kept.csv");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    HeldFileWork held;
    QSignalSpy ended(&module, &ModTimelapse::saveEnded);
    module.save(path);
    auto *progress = module.findChild<QProgressDialog *>("SAVEPROGRESS");
    QVERIFY(progress);
    auto *cancel = progress->findChild<QPushButton *>();
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    held.release();
    QVERIFY(ended.wait(TestWaits::conditionMs));
    QCOMPARE(popupText(module), QString("Saving cancelled: nothing was saved, the file there is as it was."));
    QCOMPARE(fileBytes(path), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList({"*kept*"}, QDir::Files | QDir::Hidden), QStringList{"kept.csv"});

    // The next save goes through.
    QVERIFY(saveAndWait(module, path));
    QCOMPARE(popupText(module), QString("Saved"));
    QCOMPARE(firstLineAfterBlank(path), QString("x,capture 1"));
}

// What the program saves, it opens: a live series stopped at its limit
// (lowered here, still beyond what files could hold before) is saved and
// opened again with the same values.
void TstModTimelapse::fullLiveSeriesSavedAndReopened()
{
    constexpr int points = 2048;
    constexpr int captures = 520;
    ModTimelapse module;
    module.setValueLimit(qint64(captures) * points);
    QVector<double> x(points);
    for (int i = 0; i < points; ++i)
        x[i] = 340 + 0.25 * i;
    const auto valuesOf = [](int capture) {
        QVector<double> y(points);
        for (int i = 0; i < points; ++i)
            y[i] = (capture * 37 + i * 11) % 65536 + 0.5; // exact in single precision
        return y;
    };
    for (int c = 0; c <= captures; ++c)
        module.onNewCapture(x, valuesOf(c));
    QCOMPARE(module.chart()->captures().size(), captures);
    QVERIFY(popupText(module).startsWith("The timelapse series is full"));

    // A million values under the sanitizers on a busy machine: only a hang
    // may end the wait.
    constexpr int hangMs = 30 * TestWaits::conditionMs;
    const QString path = dir.filePath("full.csv");
    QVERIFY(saveAndWait(module, path, hangMs));
    QCOMPARE(popupText(module), QString("Saved"));
    module.onClearTimelapse();
    QVERIFY(openAndWait(module, path, hangMs));
    const QList<TimelapseCapture *> reopened = module.chart()->captures();
    QCOMPARE(reopened.size(), captures);
    for (int c = 0; c < captures; c += 37) {
        QCOMPARE(reopened[c]->y, valuesOf(c));
        QCOMPARE(reopened[c]->x, x);
    }
    QCOMPARE(reopened.last()->y, valuesOf(captures - 1));
}

// A series that reaches its memory budget stops and keeps every capture it
// holds; later captures (live view) are turned away until it is cleared.
void TstModTimelapse::liveSeriesStopsWhenFull()
{
    AnsweredModule m;
    m.module.setValueLimit(7);
    child<QSpinBox>(&m.module, "SBNB")->setValue(10);
    child<QSpinBox>(&m.module, "SBTC")->setValue(1);
    m.press();
    QTRY_VERIFY_WITH_TIMEOUT(m.idle(), TestWaits::conditionMs);
    QCOMPARE(m.requests, 3);
    QCOMPARE(namesOf(m.module.chart()), (QStringList{"capture 1", "capture 2"}));
    QCOMPARE(popupText(m.module), QString("The timelapse series is full (6 values, about 102 bytes): no further "
                                          "capture joins it. Save it, then clear it to go on."));

    m.module.onNewCapture({400, 500}, {1, 2});
    QCOMPARE(m.module.chart()->captures().size(), 2);
    QCOMPARE(m.requests, 3);

    m.module.onClearTimelapse();
    m.module.onNewCapture({400, 500, 600}, {1, 2, 3});
    QCOMPARE(m.module.chart()->captures().size(), 1);
}

// A series larger than the view can show is drawn thinned, the newest
// capture always in it, and says so; the series keeps every value. Settings
// change between captures: the rows shown equal a fresh build's sample.
// The note under a thinned view lies along the chart's bottom at the
// chart's width, whatever that becomes: it never keeps the chart wide.
void TstModTimelapse::thinnedNoteFollowsTheChartsWidth()
{
    TimelapseChart chart;
    chart.resize(1200, 400);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    const int points = 2 * TimelapseView::maxColumns;
    auto *capture = new TimelapseCapture;
    for (int i = 0; i < points; ++i)
        capture->x << 400.0 + i;
    capture->y = QVector<double>(points, 1.0);
    chart.addCapture(capture);
    const auto *note = child<QLabel>(&chart, "THINNEDNOTE");
    QVERIFY(note->isVisible());
    // The view, or the note saying it needs OpenGL, as narrow as it may be.
    const auto viewOf = [&] {
        for (QWidget *widget : chart.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (widget != note)
                return widget;
        return static_cast<QWidget *>(nullptr);
    };
    QTRY_VERIFY_WITH_TIMEOUT(viewOf(), TestWaits::conditionMs);
    const QWidget *view = viewOf();
    const int narrow = view->minimumSizeHint().width() + 20;
    QVERIFY(narrow < 1000);
    for (int width : {narrow, 1300}) {
        chart.resize(width, 400);
        // The window's new size comes back from the window system.
        QTRY_COMPARE_WITH_TIMEOUT(
            note->geometry(),
            QRect(0, chart.height() - note->heightForWidth(width), width, note->heightForWidth(width)),
            TestWaits::conditionMs);
        QCOMPARE(chart.width(), width);
    }
}

void TstModTimelapse::largeSeriesIsDrawnThinned()
{
    ModTimelapse module;
    TimelapseChart *chart = module.chart();
    const int count = 300;
    const int points = 600;
    QVector<double> x(points);
    for (int i = 0; i < points; ++i)
        x[i] = 400.0 + 0.5 * i;
    module.onNewReference(x, QVector<double>(points, 1000.0));
    for (int k = 0; k < count; ++k) {
        if (k == 150)
            child<QComboBox>(&module, "CBYMODE")->setCurrentIndex(2);
        if (k == 200)
            chart->setNormalize(true, true);
        QVector<double> y(points);
        for (int i = 0; i < points; ++i)
            y[i] = 100.0 + k + (i % 7);
        module.onNewCapture(x, y);
    }
    QCOMPARE(chart->captures().size(), count);
    QCOMPARE(chart->captures().last()->y.size(), points);
    QSurfaceDataProxy *proxy = chart->series()->dataProxy();
    QTRY_COMPARE_WITH_TIMEOUT(proxy->array()->last()->first().z(), float(count - 1), TestWaits::conditionMs);
    QVERIFY(proxy->rowCount() <= TimelapseView::maxRows);
    QVERIFY(proxy->columnCount() <= TimelapseView::maxColumns);

    TimelapseSurfaceModel fresh;
    fresh.setReference(chart->surfaceModel().reference());
    fresh.setYMode(2);
    fresh.setNormalize(true);
    for (const TimelapseCapture *capture : chart->captures()) {
        auto *copy = new TimelapseCapture;
        copy->x = capture->x;
        copy->y = capture->y;
        fresh.addCapture(copy);
    }
    QVector<QVector<QVector3D>> sampled;
    for (int row : timelapseViewSample(fresh.rowCount(), TimelapseView::maxRows)) {
        QVector<QVector3D> positions;
        for (int column : timelapseViewSample(fresh.columnCount(), TimelapseView::maxColumns))
            positions << fresh.point(row, column);
        sampled << positions;
    }
    QCOMPARE(proxyRows(*chart), sampled);

    auto *note = child<QLabel>(chart, "THINNEDNOTE");
    QVERIFY(!note->isHidden());
    QCOMPARE(note->text(), QStringLiteral("Drawn at the resolution of the view: %1 of 300 captures, %2 of 600 points "
                                          "each. The series and its files keep every value.")
                               .arg(proxy->rowCount())
                               .arg(proxy->columnCount()));

    // The point boxes name a capture: the view's row nearest before it is selected.
    child<QSpinBox>(&module, "SBTIME")->setValue(count - 1);
    QCOMPARE(chart->series()->selectedPoint().x(), proxy->rowCount() - 1);
    child<QSpinBox>(&module, "SBTIME")->setValue(count - 2);
    QVERIFY(proxy->itemAt(chart->series()->selectedPoint())->z() <= float(count - 2));

    module.onClearTimelapse();
    QVERIFY(note->isHidden());
}

// How a series is shown when saved, and where its file is reopened.
struct RoundTrip {
    int mode = TIMELAPSE_ABSOLUTE;
    bool normalise = false;
    bool window = false;   // the maximum searched in 550-750 nm only
    bool material = false; // the board told the reference material's coefficients
    bool fresh = false;    // reopened in a program started anew, without a board
    bool noLight = false;  // the reference holds no light at 600 nm
};
Q_DECLARE_METATYPE(RoundTrip)

// Save, trash, open, in each Y mode, normalised or not, %R with and without
// the material's coefficients, reopened beside the board or in a program
// without one (no reference, no material): the series reads as it was shown
// when saved, in its unit, and its captures are numbered from 1 again. Where
// the reference holds no light, %R, %T and absorbance have no value: a gap
// in the view, an empty cell in the file, a gap again once reopened; the
// normalisation divides the other points as without it. The timelapse view
// applies no smoothing: none to vary.
void TstModTimelapse::trashedAndReopenedSeriesAsSaved_data()
{
    QTest::addColumn<RoundTrip>("trip");
    const char *const modeNames[] = {"Absolute", "%R", "%T", "Absorbance"};
    for (int mode = TIMELAPSE_ABSOLUTE; mode <= TIMELAPSE_ABSORBANCE; ++mode) {
        for (bool normalise : {false, true}) {
            for (bool material : {false, true}) {
                // Only %R reads the material.
                if (material && mode != TIMELAPSE_REFLECTANCE)
                    continue;
                for (bool fresh : {false, true}) {
                    QTest::addRow("%s%s%s, reopened %s", modeNames[mode], normalise ? " normalised" : "",
                                  material ? " with material" : "", fresh ? "without board" : "beside the board")
                        << RoundTrip{mode, normalise, false, material, fresh, false};
                }
            }
        }
    }
    for (int mode = TIMELAPSE_REFLECTANCE; mode <= TIMELAPSE_ABSORBANCE; ++mode) {
        for (bool fresh : {false, true}) {
            // Normalised within a window, with the material.
            QTest::addRow("%s, no light at 600 nm, reopened %s", modeNames[mode],
                          fresh ? "without board" : "beside the board")
                << RoundTrip{mode, true, true, true, fresh, true};
        }
    }
}

void TstModTimelapse::trashedAndReopenedSeriesAsSaved()
{
    QFETCH(RoundTrip, trip);
    const QVector<double> x{500, 600, 700, 800};
    const auto showAs = [&trip](ModTimelapse &module) {
        TimelapseChart *chart = module.chart();
        chart->setNormalizationRange(550, 750);
        chart->setNormalizationRangeEnabled(trip.window);
        chart->setNormalize(trip.normalise, true);
    };
    ModTimelapse module;
    auto *yMode = child<QComboBox>(&module, "CBYMODE");
    if (trip.material)
        module.setReferenceMaterial({400, 900}, {0.5, 0.9});
    module.onNewReference(x, {1000, trip.noLight ? 0.0 : 2500, 4000, 800});
    showAs(module);
    for (int i = 1; i <= 4; ++i)
        module.onNewCapture(x, {500.67 * i, 500, 1600, 320.0 * i});
    yMode->setCurrentIndex(trip.mode);
    QVector<QVector<double>> saved;
    for (const TimelapseCapture *c : module.chart()->captures())
        saved << c->shownValues();
    const bool gap = trip.noLight && trip.mode != TIMELAPSE_ABSOLUTE;
    for (const QVector<double> &values : qAsConst(saved)) {
        QCOMPARE(std::isnan(values[1]), gap);
        // Only that point: the others are divided by their own maximum.
        QVERIFY(std::isfinite(values[0]) && std::isfinite(values[2]) && std::isfinite(values[3]));
    }
    const QString path = dir.filePath(QStringLiteral("%1.csv").arg(QTest::currentDataTag()).replace('%', 'p'));
    QVERIFY(saveAndWait(module, path));
    QCOMPARE(popupText(module), QString("Saved"));
    if (gap)
        QVERIFY2(fileBytes(path).contains("\n600.00,,,,\n"), fileBytes(path).constData());

    std::unique_ptr<ModTimelapse> restarted;
    ModTimelapse *reopening = &module;
    if (trip.fresh) {
        restarted = std::make_unique<ModTimelapse>();
        reopening = restarted.get();
        showAs(*reopening);
    } else {
        QTest::mouseClick(child<QPushButton>(&module, "PBCLEAR"), Qt::LeftButton);
        yMode->setCurrentIndex(0);
    }
    QVERIFY(openAndWait(*reopening, path));
    QCOMPARE(child<QComboBox>(reopening, "CBYMODE")->currentIndex(), trip.mode);
    TimelapseChart *chart = reopening->chart();
    QCOMPARE(namesOf(chart), (QStringList{"capture 1", "capture 2", "capture 3", "capture 4"}));
    for (int c = 0; c < saved.size(); ++c) {
        const QVector<double> reopened = chart->captures().at(c)->shownValues();
        QCOMPARE(reopened.size(), saved[c].size());
        for (int i = 0; i < reopened.size(); ++i)
            QVERIFY2(std::isnan(saved[c][i]) ? std::isnan(reopened[i])
                                             : qAbs(reopened[i] - saved[c][i]) <= 5e-4 * qMax(1.0, qAbs(saved[c][i])),
                     qPrintable(QStringLiteral("capture %1 [%2]: %3, saved %4")
                                    .arg(c + 1)
                                    .arg(i)
                                    .arg(reopened[i])
                                    .arg(saved[c][i])));
    }
    // The view draws the gap, in 3D and in its slices alike.
    QTRY_COMPARE_WITH_TIMEOUT(chart->series()->dataProxy()->rowCount(), 4, TestWaits::conditionMs);
    QCOMPARE(std::isnan(chart->series()->dataProxy()->itemAt(2, 1)->y()), gap);

    // The trash button restarts the numbering of captures taken afterwards too.
    QTest::mouseClick(child<QPushButton>(reopening, "PBCLEAR"), Qt::LeftButton);
    reopening->onNewCapture(x, {1, 2, 3, 4});
    QCOMPARE(namesOf(chart), QStringList{"capture 1"});
}

// The 3D view costs much to build: nothing of it exists before the tab is
// shown. Offscreen no usable OpenGL is found, with or without a display (with
// one the context lacks the 2.1 functions the graph's renderer needs, and the
// graph would abort the program): the note shows, the data goes on as before.
void TstModTimelapse::viewBuiltWhenFirstShown()
{
    TimelapseChart chart;
    auto *capture = new TimelapseCapture;
    capture->x = {400, 500, 600};
    capture->y = {1, 2, 3};
    chart.addCapture(capture);
    QVERIFY(chart.findChildren<QWidget *>().isEmpty());
    chart.resize(400, 300);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QTRY_VERIFY_WITH_TIMEOUT(chart.findChild<QLabel *>(), TestWaits::conditionMs);
    QVERIFY(!chart.graph());
    QCOMPARE(chart.series()->dataProxy()->rowCount(), 2);
}

// Captures faster than the view redraws: each one is in the series at once,
// and the proxy, once redrawn, holds every row as the model has it, also when
// the normalisation changed between captures without a redraw (the tab not
// shown) or with one, and when a shorter capture cuts every row (those still
// waiting for the redraw too) and the longer ones after it are cut as well.
void TstModTimelapse::everyCaptureReachesTheSeries_data()
{
    QTest::addColumn<int>("normaliseAfter"); // captures before the switch, -1 for none
    QTest::addColumn<bool>("redrawAtSwitch");
    QTest::addColumn<int>("shorterAt"); // the capture one point shorter than the others, -1 for none
    QTest::newRow("plain series") << -1 << false << -1;
    QTest::newRow("normalised while the tab is not shown") << 3 << false << -1;
    QTest::newRow("normalised while shown") << 3 << true << -1;
    QTest::newRow("normalised before the first") << 0 << false << -1;
    QTest::newRow("a shorter capture amid the series") << -1 << false << 20;
    QTest::newRow("a shorter capture, then normalised") << 25 << false << 20;
}

void TstModTimelapse::everyCaptureReachesTheSeries()
{
    QFETCH(int, normaliseAfter);
    QFETCH(bool, redrawAtSwitch);
    QFETCH(int, shorterAt);
    const int count = 40;
    TimelapseChart chart;
    for (int k = 0; k < count; ++k) {
        if (k == normaliseAfter)
            chart.setNormalize(true, redrawAtSwitch);
        auto *capture = new TimelapseCapture;
        capture->x = {400, 500, 600, 700};
        capture->y = {1.0 + k, 120.0, 0.4 * (k + 1), 60.0};
        if (k == shorterAt) {
            capture->x.removeLast();
            capture->y.removeLast();
        }
        chart.addCapture(capture);
        QCOMPARE(chart.captures().size(), k + 1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(chart.series()->dataProxy()->rowCount(), count, TestWaits::conditionMs);
    for (const TimelapseCapture *capture : chart.captures())
        QCOMPARE(capture->normalize, normaliseAfter >= 0);
    TimelapseSurfaceModel fresh;
    fresh.setNormalize(normaliseAfter >= 0);
    for (const TimelapseCapture *capture : chart.captures()) {
        auto *copy = new TimelapseCapture;
        copy->x = capture->x;
        copy->y = capture->y;
        fresh.addCapture(copy);
    }
    QCOMPARE(proxyRows(chart), fresh.rows());
    QCOMPARE(fresh.columnCount(), shorterAt >= 0 ? 3 : 4);
    const std::array<float, 6> axes = chart.axisRanges();
    QCOMPARE(axes[1], fresh.yRange().min);
    QCOMPARE(axes[4], fresh.yRange().max);
}

// While a new Y mode's values are derived, the combo shows it, the view the
// values before it (a busy pointer over it), and a file saved meanwhile holds
// the values shown and says their mode, never the combo's over them; once
// derived, the view and the next file have the new mode's values.
void TstModTimelapse::savedFileTellsTheModeOfItsValues_data()
{
    QTest::addColumn<bool>("derivedBeforeSave");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<QByteArray>("lastRow");
    // %T: 100 y / r.
    QTest::newRow("saved while the values are derived") << false << QByteArray("Absolute (a.u.)")
                                                        << QByteArray("600.00,1000.000,1500.000");
    QTest::newRow("saved once derived") << true << QByteArray("%T") << QByteArray("600.00,25.000,37.500");
}

void TstModTimelapse::savedFileTellsTheModeOfItsValues()
{
    QFETCH(bool, derivedBeforeSave);
    QFETCH(QByteArray, unit);
    QFETCH(QByteArray, lastRow);
    HeldModule m;
    ModTimelapse &module = m.module;
    TimelapseChart *chart = module.chart();
    QComboBox *yMode = m.yMode;
    const QVector<double> &x = m.x;
    module.onNewCapture(x, {500, 500, 1000});
    module.onNewCapture(x, {250, 750, 1500});
    QTRY_COMPARE_WITH_TIMEOUT(proxyRows(*chart), chart->surfaceModel().rows(), TestWaits::conditionMs);
    const QVector<QVector<QVector3D>> counts = chart->surfaceModel().rows();

    yMode->setCurrentIndex(TIMELAPSE_TRANSMITTANCE);
    QVERIFY(chart->surfaceModel().derivationPending());
    QCOMPARE(yMode->currentIndex(), int(TIMELAPSE_TRANSMITTANCE));
    QCOMPARE(chart->cursor().shape(), Qt::BusyCursor);
    QCOMPARE(proxyRows(*chart), counts);
    if (derivedBeforeSave) {
        m.held.release();
        QTRY_VERIFY_WITH_TIMEOUT(!chart->surfaceModel().derivationPending(), TestWaits::conditionMs);
    }
    const QString path = dir.filePath(QStringLiteral("derived%1.csv").arg(derivedBeforeSave));
    QVERIFY(saveAndWait(module, path));
    QCOMPARE(popupText(module), QString("Saved"));
    const QByteArray saved = fileBytes(path);
    QVERIFY2(saved.contains("\nY unit," + unit + "\n"), saved.constData());
    QVERIFY2(saved.endsWith("\n" + lastRow + "\n"), saved.constData());

    m.held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!chart->surfaceModel().derivationPending(), TestWaits::conditionMs);
    QCOMPARE(chart->captures().last()->shownValues(), (QVector<double>{25, 37.5, 37.5}));
    QCOMPARE(proxyRows(*chart), chart->surfaceModel().rows());
    QVERIFY(proxyRows(*chart) != counts);
    QCOMPARE(chart->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(yMode->currentIndex(), int(TIMELAPSE_TRANSMITTANCE));
}

// Clear, or a file opened, while a Y mode's values are derived: the series
// there afterwards is shown with its own values in the mode asked for last,
// and nothing is left waiting (no busy pointer).
void TstModTimelapse::seriesReplacedWhileDerived_data()
{
    QTest::addColumn<bool>("openFile");
    QTest::newRow("cleared") << false;
    QTest::newRow("a file opened") << true;
}

void TstModTimelapse::seriesReplacedWhileDerived()
{
    QFETCH(bool, openFile);
    const QString path = dir.filePath("replacing.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("Exposure (ms),100\nGain,1\nX unit,nm\nY unit,%T\nDynamics,12bit\n\n"
                       "x,a,b\n400,50,20\n500,25,40\n") > 0);
    file.close();
    HeldModule m;
    ModTimelapse &module = m.module;
    TimelapseChart *chart = module.chart();
    QComboBox *yMode = m.yMode;
    const QVector<double> &x = m.x;
    for (int c = 0; c < 5; ++c)
        module.onNewCapture(x, {500.0 + c, 500, 1000});
    yMode->setCurrentIndex(TIMELAPSE_ABSORBANCE);
    QVERIFY(chart->surfaceModel().derivationPending());

    if (openFile) {
        QVERIFY(openAndWait(module, path));
        QCOMPARE(popupText(module), QString());
    } else
        module.onClearTimelapse();
    QVERIFY(!chart->surfaceModel().derivationPending());
    QCOMPARE(chart->cursor().shape(), Qt::ArrowCursor);
    m.held.release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    const int mode = openFile ? int(TIMELAPSE_TRANSMITTANCE) : int(TIMELAPSE_ABSORBANCE);
    QCOMPARE(yMode->currentIndex(), mode);
    QCOMPARE(chart->surfaceModel().yMode(), mode);
    QCOMPARE(chart->captures().size(), openFile ? 2 : 0);
    if (openFile) {
        QCOMPARE(chart->captures().at(0)->shownValues(), (QVector<double>{50, 25}));
        QCOMPARE(chart->captures().at(1)->shownValues(), (QVector<double>{20, 40}));
    }
    QTRY_COMPARE_WITH_TIMEOUT(proxyRows(*chart), chart->surfaceModel().rows(), TestWaits::conditionMs);
}

// Normalisation switched while the tab is not shown derives the values but
// leaves the view until it is shown: then it draws the values there are,
// and, if they are still being derived, the new ones once ready.
void TstModTimelapse::hiddenViewShowsDerivedValuesWhenShown_data()
{
    QTest::addColumn<bool>("shownBeforeDerived");
    QTest::newRow("shown once derived") << false;
    QTest::newRow("shown while derived") << true;
}

void TstModTimelapse::hiddenViewShowsDerivedValuesWhenShown()
{
    QFETCH(bool, shownBeforeDerived);
    HeldDerivation held;
    TimelapseChart chart;
    for (int k = 0; k < 4; ++k) {
        auto *capture = new TimelapseCapture;
        capture->x = {400, 500, 600};
        capture->y = {1.0 + k, 8, 2};
        chart.addCapture(capture);
    }
    QTRY_COMPARE_WITH_TIMEOUT(proxyRows(chart), chart.surfaceModel().rows(), TestWaits::conditionMs);
    const QVector<QVector<QVector3D>> before = proxyRows(chart);

    chart.setNormalize(true, false);
    QVERIFY(chart.surfaceModel().derivationPending());
    if (!shownBeforeDerived) {
        held.release();
        QTRY_VERIFY_WITH_TIMEOUT(!chart.surfaceModel().derivationPending(), TestWaits::conditionMs);
        QCOMPARE(proxyRows(chart), before);
    }
    chart.resize(400, 300);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QCOMPARE(proxyRows(chart), chart.surfaceModel().rows());
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!chart.surfaceModel().derivationPending(), TestWaits::conditionMs);
    QCOMPARE(proxyRows(chart), chart.surfaceModel().rows());
    QVERIFY(proxyRows(chart) != before);
    QVERIFY(chart.surfaceModel().normalizeEnabled());
}

// The header states the source, exposure and gain each capture was taken
// with, not what the panels show when the file is saved.
void TstModTimelapse::fileStatesHowTheCapturesWereTaken()
{
    ModTimelapse module;
    OrlaParams panel;
    panel.integrationTime = 100;
    panel.gain = 1;
    panel.sourceName = QStringLiteral("Deuterium");
    module.onDevParamsChanged(panel);
    CaptureRequest request;
    request.owner = CaptureOwner::Timelapse;
    request.sourceId = 0;
    request.sourceName = QStringLiteral("Halogen");
    request.takenWith = CaptureConditions{200, 2};
    module.onNewCapture({400, 401}, {1, 2}, request);
    request.takenWith.exposureMs = 300;
    module.onNewCapture({400, 401}, {3, 4}, request);

    const QString path = dir.filePath("conditions.csv");
    QVERIFY(saveAndWait(module, path));
    const QList<QByteArray> lines = fileBytes(path).split('\n');
    QCOMPARE(lines.value(0), QByteArray("Excitation mode,Halogen"));
    QCOMPARE(lines.value(1), QByteArray("Exposure (ms),per graph in order: 200; 300"));
    QCOMPARE(lines.value(2), QByteArray("Gain,2"));
}

void TstModTimelapse::reopenedSeriesStatesWhatItsFileStated_data()
{
    QTest::addColumn<bool>("smartSource"); // a light-source module channel lit the first capture
    QTest::addColumn<int>("statementLines");
    QTest::newRow("a board source") << false << 3;
    QTest::newRow("a Smart Source channel for one") << true << 6;
}

// A series reopened and saved again states how its captures were taken as
// its file did, not "unknown".
void TstModTimelapse::reopenedSeriesStatesWhatItsFileStated()
{
    QFETCH(bool, smartSource);
    QFETCH(int, statementLines);
    ModTimelapse module;
    CaptureRequest request;
    request.owner = CaptureOwner::Timelapse;
    request.sourceId = 0;
    request.sourceName = QStringLiteral("Halogen");
    request.takenWith = CaptureConditions{12.3457f, 2};
    CaptureRequest first = request;
    if (smartSource)
        first.smartSource = SmartSourceSetting{0, QStringLiteral("UV LED"), 40, 1000};
    module.onNewCapture({400, 401}, {1, 2}, first);
    request.takenWith.exposureMs = 300;
    module.onNewCapture({400, 401}, {3, 4}, request);
    const QString path = dir.filePath("first.csv");
    QVERIFY(saveAndWait(module, path));

    ModTimelapse reopened;
    QVERIFY(openAndWait(reopened, path));
    const QString again = dir.filePath("again.csv");
    QVERIFY(saveAndWait(reopened, again));
    const QList<QByteArray> stated = fileBytes(path).split('\n').mid(0, statementLines);
    QVERIFY2(stated.value(0).contains(smartSource ? "Smart Source; Halogen" : "Halogen"), stated.value(0).constData());
    QCOMPARE(fileBytes(again).split('\n').mid(0, statementLines), stated);
}

// The header's lines from "Captures per packet" to the blank line.
QList<QByteArray> timingLines(const QByteArray &file)
{
    const QList<QByteArray> lines = file.split('\n');
    int first = 0;
    while (first < lines.size() && !lines.at(first).startsWith("Captures per packet"))
        ++first;
    int end = first;
    while (end < lines.size() && !lines.at(end).isEmpty())
        ++end;
    return lines.mid(first, end - first);
}

// The timing lines state how the captures were timed: the series' settings
// when Start was pressed, not the form's at save time, and "unknown" for a
// capture CAPTURE took outside the series. Reopened and saved again, the
// file states the same.
void TstModTimelapse::headerStatesHowTheSeriesWasTimed_data()
{
    QTest::addColumn<bool>("burst");
    QTest::addColumn<QString>("captures"); // s: the series' own, c: CAPTURE pressed, /: Stop
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::newRow("a series of three, 2 s apart")
        << false << "sss"
        << QList<QByteArray>{"Captures per packet,3", "Capture interval (s),2", "Number of packets,1"};
    QTest::newRow("bursts") << true << "ss"
                            << QList<QByteArray>{"Captures per packet,3", "Capture interval (s),2",
                                                 "Number of packets,2", "Packet interval (mn),1"};
    QTest::newRow("CAPTURE pressed, no series")
        << false << "cc"
        << QList<QByteArray>{"Captures per packet,unknown", "Capture interval,unknown", "Number of packets,unknown",
                             "Packet interval,unknown"};
    QTest::newRow("a series stopped, then CAPTURE")
        << false << "s/c"
        << QList<QByteArray>{"Captures per packet,per graph in order: 3; unknown",
                             "Capture interval,per graph in order: 2 s; unknown",
                             "Number of packets,per graph in order: 1; unknown",
                             "Packet interval,per graph in order: none; unknown"};
}

void TstModTimelapse::headerStatesHowTheSeriesWasTimed()
{
    QFETCH(bool, burst);
    QFETCH(QString, captures);
    QFETCH(QList<QByteArray>, lines);
    ModTimelapse module;
    child<QSpinBox>(&module, "SBNB")->setValue(3);
    child<QSpinBox>(&module, "SBTC")->setValue(2);
    child<QComboBox>(&module, "CBTU")->setCurrentText("s");
    child<Switch>(&module, "CBBURST")->setChecked(burst);
    child<QSpinBox>(&module, "SBNBP")->setValue(2);
    child<QSpinBox>(&module, "SBTCP")->setValue(1);
    child<QComboBox>(&module, "CBTUP")->setCurrentText("mn");
    CaptureRequest request;
    request.takenWith = CaptureConditions{100, 1};
    for (const QChar step : captures) {
        if (step == QLatin1Char('/')) {
            QTest::mouseClick(child<QPushButton>(&module, "PBST"), Qt::LeftButton);
            continue;
        }
        const bool ofTheSeries = step == QLatin1Char('s');
        if (ofTheSeries && !module.seriesRunning())
            QTest::mouseClick(child<QPushButton>(&module, "PBST"), Qt::LeftButton);
        request.owner = ofTheSeries ? CaptureOwner::Timelapse : CaptureOwner::UserCapture;
        module.onNewCapture({400, 401}, {1, 2}, request);
    }
    if (module.seriesRunning())
        QTest::mouseClick(child<QPushButton>(&module, "PBST"), Qt::LeftButton);
    // The form changed since: the file does not take it.
    child<QSpinBox>(&module, "SBNB")->setValue(7);
    child<QSpinBox>(&module, "SBTC")->setValue(9);
    child<QComboBox>(&module, "CBTU")->setCurrentText("h");
    child<Switch>(&module, "CBBURST")->setChecked(!burst);

    const QString path = dir.filePath("timed.csv");
    QVERIFY(saveAndWait(module, path));
    QCOMPARE(timingLines(fileBytes(path)), lines);

    ModTimelapse reopened;
    QVERIFY(openAndWait(reopened, path));
    const QString again = dir.filePath("again.csv");
    QVERIFY(saveAndWait(reopened, again));
    QCOMPARE(timingLines(fileBytes(again)), lines);
}

// One series, one x: a capture on the other axis (pixel or wavelength
// mode, or another point count) does not join it; the file states the
// series' axis and reopens on it, and the 3D view labels it.
void TstModTimelapse::seriesKeepsTheXOfItsFirstCapture_data()
{
    QTest::addColumn<bool>("pixels");
    QTest::newRow("wavelengths; pixel captures left out") << false;
    QTest::newRow("pixels; wavelength captures left out") << true;
}

void TstModTimelapse::seriesKeepsTheXOfItsFirstCapture()
{
    QFETCH(bool, pixels);
    ModTimelapse module;
    CaptureRequest own;
    own.owner = CaptureOwner::Timelapse;
    own.pixelMode = pixels;
    CaptureRequest other = own;
    other.pixelMode = !pixels;
    const QVector<double> x = pixels ? QVector<double>{0, 1, 2} : QVector<double>{340, 340.5, 341};
    QCOMPARE(module.seriesPixelMode(), std::optional<bool>());
    module.onNewCapture(x, {1, 2, 3}, own);
    QCOMPARE(module.seriesPixelMode(), std::optional<bool>(pixels));
    module.onNewCapture({0, 1, 2, 3}, {4, 5, 6, 7}, other);
    QVERIFY2(popupText(module).contains("does not join"), qPrintable(popupText(module)));
    module.onNewCapture(x, {4, 5, 6}, other);
    module.onNewCapture({0, 1}, {4, 5}, own);
    module.onNewCapture(x, {7, 8, 9}, own);
    QCOMPARE(namesOf(module.chart()), (QStringList{"capture 1", "capture 2"}));
    QCOMPARE(module.chart()->captures().last()->y, (QVector<double>{7, 8, 9}));
    QCOMPARE(module.chart()->xInPixels(), pixels);
    QCOMPARE(module.chart()->xAxisLabelFormat(), pixels ? QStringLiteral("%.0f") : QStringLiteral("%.1f nm"));

    const QString path = dir.filePath(QStringLiteral("axis.csv"));
    QVERIFY(saveAndWait(module, path));
    QCOMPARE(fileBytes(path).split('\n').value(3), pixels ? QByteArray("X unit,pixel") : QByteArray("X unit,nm"));
    ModTimelapse reader;
    QVERIFY(openAndWait(reader, path));
    QCOMPARE(reader.seriesPixelMode(), std::optional<bool>(pixels));
    QCOMPARE(reader.chart()->xInPixels(), pixels);
    QCOMPARE(reader.chart()->captures().size(), 2);

    // Cleared, the next series takes the axis of its own first capture.
    module.onClearTimelapse();
    QCOMPARE(module.seriesPixelMode(), std::optional<bool>());
    module.onNewCapture({0, 1}, {4, 5}, other);
    QCOMPARE(module.seriesPixelMode(), std::optional<bool>(!pixels));
    QCOMPARE(module.chart()->xInPixels(), !pixels);
}

// A named pipe picked to open is refused with its reason, and its worker
// holds nothing: the module (the program, at SIGTERM) ends at once.
void TstModTimelapse::aNamedPipeIsRefusedAndHoldsNothing()
{
    const QString path = dir.filePath("pipe.csv");
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    bool waited = false;
    {
        PipeRelease release(QFile::encodeName(path));
        auto module = std::make_unique<ModTimelapse>();
        QSignalSpy ended(module.get(), &ModTimelapse::openEnded);
        module->open(path);
        QVERIFY(!ended.isEmpty() || ended.wait(TestWaits::conditionMs));
        QVERIFY2(popupText(*module).contains("named pipe"), qPrintable(popupText(*module)));
        module->open(path);
        module.reset(); // with its second open under way
        waited = release.hadToRelease();
    }
    QVERIFY2(!waited, "the open waited for a writer to the pipe");
}

QTEST_MAIN(TstModTimelapse)
#include "tst_modtimelapse.moc"
