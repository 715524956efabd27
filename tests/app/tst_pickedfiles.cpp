// Whatever a user picks in a file dialog, and whatever stands at the names
// the program reads at start-up, every reader answers at once: a named pipe,
// a folder or a device file is refused with the reason, and no reader waits
// in open() for a writer that never comes; a reader with a size bound
// refuses a larger file unread. A file cut while it was written loses its
// unfinished last line, and says so, in every reader.

#include "BeerLambertFile.h"
#include "ColorimetryFile.h"
#include "FirmwareUpdater.h"
#include "JsonSettings.h"
#include "LaserPanelConfig.h"
#include "MathGen.h"
#include "MemoryFiles.h"
#include "ModBeerLambert.h"
#include "Notifier.h"
#include "PipeRelease.h"
#include "SettingsGuard.h"
#include "SpcFile.h"
#include "SpectralAxis.h"
#include "SpectrumImporter.h"
#include "SpectrumTextFile.h"
#include "TimelapseFile.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <sys/stat.h>

namespace
{

// What a reader tells the user of the file at path; "read" for a reader that
// only says whether it read something.
using Reader = std::function<QString(const QString &path)>;

// The kind of odd file made at the picked path; Oversized is used only with readers that have a
// size bound.
enum class Kind { NamedPipe, Folder, Device, Oversized };

// Above the size bound of every reader that has one.
constexpr qint64 oversizedBytes = 64 * 1024 * 1024;

// The warnings logged while it lives: what a reader of a file nobody picked
// (read at start-up) tells.
class LoggedWarnings
{
public:
    // Installs keep and saves the handler it replaces, to be put back by the destructor; copying
    // is deleted so that it is put back only once. The static list is cleared here, so text()
    // holds only the warnings logged since this object was made.
    LoggedWarnings() : previous(qInstallMessageHandler(keep)) { caught().clear(); }
    ~LoggedWarnings() { qInstallMessageHandler(previous); }
    LoggedWarnings(const LoggedWarnings &) = delete;
    LoggedWarnings &operator=(const LoggedWarnings &) = delete;
    QString text() const { return caught().join(QLatin1Char('\n')); }

private:
    static QStringList &caught()
    {
        static QStringList messages;
        return messages;
    }
    // Only warnings are kept; every other message type is dropped rather than passed on to the
    // saved handler.
    static void keep(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            caught() << message;
    }
    QtMessageHandler previous;
};

QString spectrumFile(const QString &path)
{
    const SpectrumFileRead read = readSpectrumFile(path, true);
    // The text is what the user is shown: the import result joined with its notes.
    return importNotesText(read.result, read.notes);
}

QString spcFile(const QString &path)
{
    return readSpcSpectrumFile(path).error;
}

QString timelapseFile(const QString &path)
{
    return readTimelapseCsv(path).refusal;
}

QString colorimetryFile(const QString &path)
{
    ColorimetryFileData data;
    importColorimetryFile(path, data);
    return data.refusal;
}

QString memoryFile(const QString &path)
{
    return MemoryFiles::loadMemoryFile(path).whyNot;
}

QString beerLambertFile(const QString &path)
{
    ModBeerLambert module;
    module.openFile(path);
    // The module reports through a notifier, so the refusal is read back from that notifier's
    // label; this relies on the module having a notifier child that holds a QLabel.
    return module.findChild<notifier *>()->findChild<QLabel *>()->text();
}

QString configurationFile(const QString &path)
{
    // Reports only success or nothing. The rows for this reader have saysWhy false, so every odd
    // file must yield an empty string.
    return JsonSettings::readFile(path) ? QStringLiteral("read") : QString();
}

QString writtenTxtCheck(const QString &path)
{
    return SpectrumTextFile::isWrittenTxtFile(path) ? QStringLiteral("read") : QString();
}

QString firmwareFile(const QString &path)
{
    return FirmwareUpdater::checkFirmwareFile(path).refusal;
}

QString mathPipelinesFile(const QString &path)
{
    // The log must outlive the load so that the warnings it logs are caught; they are what the
    // user would get at start-up.
    const LoggedWarnings log;
    loadJsonDocument(path);
    return log.text();
}

QString laserPanelConfiguration(const QString &path)
{
    const LoggedWarnings log;
    LaserPanelConfig::read(path);
    return log.text();
}

QString reflectanceCoefficients(const QString &path)
{
    QStringList problems;
    SpectralAxis::curveFromFile(path, 400, 402, 3, &problems);
    // Every problem the curve reader records is joined, one per line.
    return problems.join(QLatin1Char('\n'));
}

QString settingsFile(const QString &path)
{
    return SettingsGuard::refusal(path);
}

// What a reader made of a file: the rows (points, standards, samples) it
// read and whether it said the last one was cut.
struct RowsRead {
    // -1 means nothing was read, which is kept apart from a file read with zero rows.
    int rows = -1;
    bool cutSaid = false;
};
using RowReader = std::function<RowsRead(const QString &path)>;

// A spectrum file of one capture, three points.
QByteArray spectrumText()
{
    // Dropping the last 4 bytes ("001\n") leaves "402.00,10020." with no line end, so the third
    // point is cut.
    return "Exposure (ms),100\n\nx,Capture\n400.00,1000.125\n401.00,1500.250\n402.00,10020.001\n";
}

RowsRead spectrumRows(const QString &path)
{
    const SpectrumFileRead read = readSpectrumFile(path, true);
    // Rows are the x points of the first record; no record gives -1.
    return {read.records.isEmpty() ? -1 : read.records.first().x.size(), read.notes.lastRowCut};
}

QByteArray timelapseText()
{
    return "Excitation mode,Halogen\nExposure (ms),100\nGain,1\nX unit,nm\nY unit,Absolute (a.u.)\n"
           "Normalisation,none\n\nx,capture 1,capture 2\n400.00,1.500,2.500\n401.00,3.250,10020.001\n";
}

RowsRead timelapseRows(const QString &path)
{
    const TimelapseReadResult read = readTimelapseCsv(path);
    // Rows are the x values of the first column, which is a pair whose first member is x; no
    // column gives -1.
    return {read.columns.isEmpty() ? -1 : read.columns.first().first.size(), read.lastRowCut};
}

QByteArray beerLambertText()
{
    BeerLambertFile::Document document;
    document.sourceName = QStringLiteral("Halogen");
    document.unit = QStringLiteral("mg/L");
    document.concentrationTitle = QStringLiteral("Concentration mg/L");
    document.absorbanceTitle = QStringLiteral("Absorbance");
    // Three standards, so the whole file gives 3 rows and a cut one should give 2.
    document.standards = {{2.5f, 0.1543f}, {5.0f, 0.3086f}, {10.0f, 0.6173f}};
    return BeerLambertFile::compose(document);
}

RowsRead beerLambertRows(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const BeerLambertFile::ReadResult read = BeerLambertFile::parse(file.readAll());
    // Any status other than Ok reports -1, so a refused file never passes as a short one.
    return {read.status == BeerLambertFile::ReadStatus::Ok ? read.document.standards.size() : -1, read.lastLineCut};
}

QByteArray colorimetryText()
{
    ColorimetryFileContent content;
    content.names = QStringList{QStringLiteral("white"), QStringLiteral("red")};
    // Two samples, so the whole file reads 2 records.
    content.records = QList<ColorimetryRecord>{ColorimetryRecord(), ColorimetryRecord()};
    content.records[1].cct = 6500;
    return colorimetryFileText(content);
}

RowsRead colorimetryRows(const QString &path)
{
    ColorimetryFileData data;
    if (importColorimetryFile(path, data) != COLORIMETRY_READ_OK)
        return {};
    return {data.records.size(), data.lastLineCut};
}

} // namespace

Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(RowReader)

class TstPickedFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oddFilesAreRefusedAtOnce_data();
    void oddFilesAreRefusedAtOnce();
    void aCutLastLineIsLeftOutAndSaid_data();
    void aCutLastLineIsLeftOutAndSaid();
};

// One row for each reader and kind: 14 readers times 3 kinds makes 42 rows, plus an oversized row
// for each of the 7 bounded readers, 49 in all.
void TstPickedFiles::oddFilesAreRefusedAtOnce_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("saysWhy");
    QTest::addColumn<Kind>("kind");

    struct Row {
        const char *name;
        Reader reader;
        const char *suffix;
        bool saysWhy;
        bool bounded; // refuses a file larger than it reads
    };
    const Row readers[] = {
        {"spectrum file", spectrumFile, "csv", true, false},
        {"SPC file", spcFile, "spc", true, false},
        {"timelapse file", timelapseFile, "csv", true, false},
        {"Beer-Lambert calibration", beerLambertFile, "csv", true, false},
        {"colorimetry data", colorimetryFile, "csv", true, true},
        {"module memory image", memoryFile, "bin", true, false},
        {"module memory document", memoryFile, "txt", true, false},
        {"configuration file", configurationFile, "json", false, true},
        {"written TXT check", writtenTxtCheck, "txt", false, false},
        {"firmware file", firmwareFile, "dfu", true, true},
        {"math pipelines file, at start-up", mathPipelinesFile, "json", true, true},
        {"laser panel configuration, at start-up", laserPanelConfiguration, "cfg", true, true},
        {"reflectance coefficients, at start-up", reflectanceCoefficients, "txt", true, true},
        {"settings file, at start-up", settingsFile, "conf", true, true},
    };
    const std::pair<const char *, Kind> kinds[] = {{"named pipe", Kind::NamedPipe},
                                                   {"folder", Kind::Folder},
                                                   {"link to a device", Kind::Device},
                                                   {"larger than its bound", Kind::Oversized}};
    for (const Row &row : readers) {
        for (const auto &kind : kinds) {
            // Readers with no bound read a large file whole, so they get no oversized row.
            if (kind.second == Kind::Oversized && !row.bounded)
                continue;
            QTest::addRow("%s, %s", row.name, kind.first)
                << row.reader << QString::fromLatin1(row.suffix) << row.saysWhy << kind.second;
        }
    }
}

void TstPickedFiles::oddFilesAreRefusedAtOnce()
{
    QFETCH(Reader, reader);
    QFETCH(QString, suffix);
    QFETCH(bool, saysWhy);
    QFETCH(Kind, kind);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The suffix gives each reader the extension it expects, so it is the kind of file that is
    // refused and not the name.
    QString path = dir.filePath(QStringLiteral("picked.") + suffix);
    QString reason;
    switch (kind) {
    case Kind::NamedPipe:
        // Mode 0600; an open() for reading on a FIFO blocks until a writer appears, which is the
        // wait the test looks for.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        reason = QStringLiteral("named pipe");
        break;
    case Kind::Folder:
        QVERIFY(QDir(dir.path()).mkdir(QFileInfo(path).fileName()));
        reason = QStringLiteral("folder");
        break;
    case Kind::Device:
        // Read whole, it would never end.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        reason = QStringLiteral("device");
        break;
    case Kind::Oversized: {
        QFile file(path);
        // Sparse: no disk space taken.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(oversizedBytes));
        reason = QStringLiteral("larger than");
        break;
    }
    }

    QString told;
    bool waited = false;
    {
        // The reader runs while a PipeRelease for the path exists; hadToRelease() being true is
        // counted as the reader having waited. The inner scope ends it before any check runs.
        PipeRelease release(QFile::encodeName(path));
        told = reader(path);
        waited = release.hadToRelease();
    }
    QVERIFY2(!waited, "the reader waited for a writer to the pipe");
    // A reader that gives reasons must name the kind, such as "named pipe" or "larger than"; one
    // that does not must return an empty string.
    if (saysWhy)
        QVERIFY2(told.contains(reason), qPrintable(told));
    else
        QVERIFY2(told.isEmpty(), qPrintable(told));
}

void TstPickedFiles::aCutLastLineIsLeftOutAndSaid_data()
{
    QTest::addColumn<RowReader>("reader");
    QTest::addColumn<QByteArray>("whole");
    QTest::addColumn<int>("cutAt"); // bytes of the whole file kept, counted from its end when negative
    QTest::addColumn<int>("rows");  // rows the whole file gives

    QTest::newRow("spectrum file, cut in its last value") << RowReader(spectrumRows) << spectrumText() << -4 << 3;
    QTest::newRow("timelapse file, cut in its last value") << RowReader(timelapseRows) << timelapseText() << -4 << 2;
    QTest::newRow("Beer-Lambert calibration, cut in its last value")
        << RowReader(beerLambertRows) << beerLambertText() << -4 << 3;
    // The file's trailer follows its samples: cut inside the last sample's line.
    const QByteArray colorimetry = colorimetryText();
    QTest::newRow("colorimetry data, cut in its last sample")
        << RowReader(colorimetryRows) << colorimetry << colorimetry.indexOf("red") + 20 << 2;
}

void TstPickedFiles::aCutLastLineIsLeftOutAndSaid()
{
    QFETCH(RowReader, reader);
    QFETCH(QByteArray, whole);
    QFETCH(int, cutAt);
    QFETCH(int, rows);
    QTemporaryDir dir;
    // Each call rewrites the same file, and opening it WriteOnly truncates it; a failed open or
    // short write returns an empty path, which the reader then refuses.
    const auto written = [&dir](const QByteArray &bytes) {
        const QString path = dir.filePath(QStringLiteral("file.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    };

    const RowsRead all = reader(written(whole));
    QCOMPARE(all.rows, rows);
    QVERIFY(!all.cutSaid);

    // A negative cutAt counts from the end: for the spectrum row, -4 keeps whole.size() - 4 bytes.
    const RowsRead cut = reader(written(whole.left(cutAt < 0 ? whole.size() + cutAt : cutAt)));
    // The cut file must give exactly one row fewer and report the cut, not drop the row silently.
    QCOMPARE(cut.rows, rows - 1);
    QVERIFY(cut.cutSaid);
}

QTEST_MAIN(TstPickedFiles)
#include "tst_pickedfiles.moc"
