#include "IoTestSupport.h"
#include "MainWindow.h"
#include "MathGen.h"
#include "MemoryFiles.h"
#include "ModBeerLambert.h"
#include "ModLighting.h"
#include "ModTimelapse.h"
#include "ModalResponder.h"
#include "Notifier.h"
#include "OrlaChart.h"
#include "ReportOutcome.h"
#include "SpectrumTextFile.h"
#include "TestWaits.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>

// Every writer of the program replaces a file only with a complete one: a
// write that fails half way (the disk fills up) leaves the file that was
// there byte for byte, says so, and leaves nothing beside it.

namespace
{

// The files of this process may grow to this size and no further, as on a
// disk that fills up: the write past it fails (EFBIG) and the program goes on.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        applied = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
    bool isApplied() const { return applied; }

private:
    rlimit saved{};
    bool applied = false;
};

const QByteArray oldContent("the file that was there\n");
// Above the old content, below what every writer writes.
constexpr rlim_t fullDiskAt = 64;

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString popupOf(const QWidget &owner)
{
    const auto *popups = owner.findChild<notifier *>();
    return popups ? popups->findChild<QLabel *>()->text() : QString();
}

Spectrum::SpectrumObject flatSpectrum(const QString &name, double percent)
{
    Spectrum::SpectrumObject s;
    s.name = name;
    for (double nm = 380; nm <= 780; nm += 1) {
        s.processedX << nm;
        s.processedY << percent;
    }
    return s;
}

} // namespace

class TstFileReplacement : public QObject
{
    Q_OBJECT

public:
    // Writes the file at path as its owner does; true when the owner says it saved.
    using Writer = std::function<bool(TstFileReplacement &, const QString &path)>;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void aFailedWriteLeavesTheOldFile_data();
    void aFailedWriteLeavesTheOldFile();

private:
    OrlaChart *chart() const { return window->findChild<OrlaChart *>(QStringLiteral("GV")); }
    QString windowPopup() const { return window->popupNotifier->findChild<QLabel *>()->text(); }
    bool saveThroughTheWindow(const std::function<bool()> &save);
    bool saveReport(const QString &path);

    std::unique_ptr<MainWindow> window;
};

Q_DECLARE_METATYPE(TstFileReplacement::Writer)

void TstFileReplacement::initTestCase()
{
    // The signal a process gets when a file outgrows its limit ends it by default.
    std::signal(SIGXFSZ, SIG_IGN);
    QSettings().clear();
    window = std::make_unique<MainWindow>();
    window->setModeGUI(MODE_WITH_GUI);
    window->show();
    chart()->addCapture(QStringLiteral("Capture"), ramp(40, 400, 1), ramp(40, 1000, 1), true,
                        CaptureConditions{100, 2});
    window->namesToSave = QStringList{QStringLiteral("Capture")};
    window->modTimelapse->onNewCapture(ramp(40, 400, 1), ramp(40, 1000, 1));
    window->modLighting->importSpectrum(flatSpectrum(QStringLiteral("white"), 100), true);
}

void TstFileReplacement::cleanupTestCase()
{
    window.reset();
}

bool TstFileReplacement::saveThroughTheWindow(const std::function<bool()> &save)
{
    window->popupNotifier->setPopupText(QString());
    return save() && windowPopup() == QLatin1String("Saved");
}

// Through the report's own file dialog, replacing the file when it asks.
bool TstFileReplacement::saveReport(const QString &path)
{
    ModalResponder user;
    user.then(ModalResponder::inspect(
                  [path](QWidget *dialog) {
                      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                      QVERIFY(name);
                      name->setText(path);
                  },
                  ModalResponder::accept()))
        .then([](QWidget *question) {
            auto *box = qobject_cast<QMessageBox *>(question);
            QVERIFY(box && box->button(QMessageBox::Yes));
            box->button(QMessageBox::Yes)->click();
        });
    const bool saved = reportWritten(chart()->savePlot({QStringLiteral("Exposure (ms)")}, {QStringLiteral("100")}));
    return saved && user.unexpected() == 0;
}

void TstFileReplacement::aFailedWriteLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Writer>("writer");
    QTest::newRow("spectrum CSV") << "a.csv" << Writer([](TstFileReplacement &t, const QString &path) {
        return t.saveThroughTheWindow([&] { return t.window->saveCSV(path, false); });
    });
    QTest::newRow("spectrum TXT") << "a.txt" << Writer([](TstFileReplacement &t, const QString &path) {
        return t.saveThroughTheWindow([&] { return t.window->saveCSV(path, true); });
    });
    QTest::newRow("spectrum SPC") << "a.spc" << Writer([](TstFileReplacement &t, const QString &path) {
        return t.saveThroughTheWindow([&] { return t.window->saveSPC(path); });
    });
    QTest::newRow("XLSX workbook") << "a.xlsx" << Writer([](TstFileReplacement &t, const QString &path) {
        return t.saveThroughTheWindow([&] { return t.window->saveXLSX(path); });
    });
    // The sensor image and Export Expert go through the spectrum files' writer.
    QTest::newRow("sensor image, Export Expert") << "a.csv" << Writer([](TstFileReplacement &, const QString &path) {
        return SpectrumTextFile::writeFile(path, QByteArray(4096, 'x'), true) == SpectrumTextFile::WriteResult::Written;
    });
    QTest::newRow("PDF report") << "a.pdf" << Writer([](TstFileReplacement &t, const QString &path) {
        return t.saveReport(path);
    });
    QTest::newRow("timelapse") << "a.csv" << Writer([](TstFileReplacement &t, const QString &path) {
        // Written on a worker: the limit stays until it is done.
        QSignalSpy ended(t.window->modTimelapse, &ModTimelapse::saveEnded);
        t.window->modTimelapse->save(path);
        return (!ended.isEmpty() || ended.wait(TestWaits::conditionMs)) &&
               popupOf(*t.window->modTimelapse) == QLatin1String("Saved");
    });
    QTest::newRow("Beer-Lambert") << "a.csv" << Writer([](TstFileReplacement &t, const QString &path) {
        return t.window->modBeerLambert->saveToFile(path);
    });
    QTest::newRow("colorimetry") << "a.csv" << Writer([](TstFileReplacement &t, const QString &path) {
        return t.window->modLighting->writeColorimetryData(path);
    });
    QTest::newRow("module memory image") << "a.bin" << Writer([](TstFileReplacement &, const QString &path) {
        return MemoryFiles::saveMemoryFile(path, QByteArray(65536, '\xff'));
    });
    QTest::newRow("module memory document") << "a.txt" << Writer([](TstFileReplacement &, const QString &path) {
        return MemoryFiles::saveMemoryFile(path, QByteArray(65536, '\xff'));
    });
    // The user's math pipelines, in the data folder (XDG_DATA_HOME here).
    const QString mathFile = QCoreApplication::applicationName() + QStringLiteral("/Math/math-gen.json");
    QTest::newRow("math pipelines") << mathFile << Writer([mathFile](TstFileReplacement &, const QString &path) {
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(path.chopped(mathFile.size() + 1)));
        const bool written = writeMathGen(
            QJsonObject{{"templateName", "math-template.tpt"},
                        {"generators", QJsonArray{QJsonObject{{"pipeName", "smoothed difference of two captures"}}}}});
        qputenv("XDG_DATA_HOME", dataHome);
        return written;
    });
}

void TstFileReplacement::aFailedWriteLeavesTheOldFile()
{
    QFETCH(QString, fileName);
    QFETCH(Writer, writer);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    const QDir folder = QFileInfo(path).dir();
    const QStringList alone{QFileInfo(path).fileName()};
    QVERIFY(QDir().mkpath(folder.path()));
    QVERIFY(writeBytes(path, oldContent));

    bool saved = true;
    {
        const FileSizeLimit fullDisk(fullDiskAt);
        QVERIFY(fullDisk.isApplied());
        saved = writer(*this, path);
    }
    QVERIFY2(!saved, "a failed write was reported as saved");
    QCOMPARE(readBytes(path), oldContent);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), alone);

    // With room on the disk the same write replaces the file.
    QVERIFY(writer(*this, path));
    QVERIFY(readBytes(path).size() > int(fullDiskAt));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), alone);
}

QTEST_MAIN(TstFileReplacement)
#include "tst_filereplacement.moc"
