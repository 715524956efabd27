/*
 * Tests FirmwareUpdater in two layers: pure checks driven by data tables (firmware file name, DFU
 * CRC, DFU image and file checks, progress filtering, and the success judgement with its failure
 * reason), then real runs of the tool. The tool is picked by toolProgram from
 * FirmwareUpdater::toolEnvironmentVariable or from a PATH search. ScopedEnvironment sets either
 * variable for one test and restores it when it leaves scope. The run tests point that variable at
 * shell stubs and check the RunResult, the progress lines shown and the reason text, so they
 * depend on each stub's exit code, output and timing.
 */
#include "DfuFiles.h"
#include "FirmwareUpdater.h"
#include "TestWaits.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The DFU tool's run against stub tools (tests/app/data/dfu_*.sh).

namespace
{

// VN_TEST_DATA_DIR is a string literal, so the trailing slash is joined to it at compile time; the
// result is an absolute path to a stub script.
QString stub(const char *name)
{
    return QStringLiteral(VN_TEST_DATA_DIR "/") + QLatin1String(name);
}

// Sets an environment variable for the scope of a test, then restores it.
class ScopedEnvironment
{
public:
    // The old value and whether the variable was set at all are read before qputenv, so the
    // destructor can tell an unset variable from one set to an empty value.
    ScopedEnvironment(const char *name, const QByteArray &value)
        : variable(name), previous(qgetenv(name)), wasSet(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    // Locals are destroyed in reverse order, so nested guards on one variable unwind correctly: in
    // toolOnThePath, chosen restores the empty value first, then noOverride restores the original.
    ~ScopedEnvironment()
    {
        if (wasSet)
            qputenv(variable, previous);
        else
            qunsetenv(variable);
    }

private:
    // Only the pointer is kept, so the name passed in must outlive the object, as a string literal
    // or toolEnvironmentVariable does.
    const char *variable;
    QByteArray previous;
    bool wasSet;
};

} // namespace

// Registers DfuCheck with the meta-type system so addColumn and QFETCH can carry it through the
// data rows.
Q_DECLARE_METATYPE(FirmwareUpdater::DfuCheck)

class TstFirmwareUpdater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firmwareFileName_data();
    void firmwareFileName();
    void dfuCrcIsTheToolsCrc();
    void dfuFileContent_data();
    void dfuFileContent();
    void progressFromTheSixthChunk_data();
    void progressFromTheSixthChunk();
    void judgement_data();
    void judgement();
    void toolOnThePath();
    void toolNeverFromTheCurrentDirectory();
    void argumentsReachTheToolUnsplit();
    void stubTools_data();
    void stubTools();
};

void TstFirmwareUpdater::firmwareFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");

    // A space in the path is fine; only the ending counts, and the upper case row shows the suffix
    // match ignores case.
    QTest::newRow("lower case") << "/home/u/fw v2.dfu" << true;
    QTest::newRow("upper case") << "x.DFU" << true;
    QTest::newRow("suffix after .dfu") << "x.dfu.txt" << false;
    QTest::newRow("no dot") << "xdfu" << false;
    // The placeholder contains "*.dfu" but ends in ")...", so it is rejected.
    QTest::newRow("placeholder text") << "Please select a firmware update file (*.dfu)..." << false;
    QTest::newRow("empty") << "" << false;
}

void TstFirmwareUpdater::firmwareFileName()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(FirmwareUpdater::isFirmwareFileName(name), accepted);
}

// dfu-util keeps the CRC-32 without its final inversion: the standard check
// value of "123456789" is 0xCBF43926.
void TstFirmwareUpdater::dfuCrcIsTheToolsCrc()
{
    // Worked out, ~0xCBF43926 is 0x340BC6D9, the register value before the final XOR.
    QCOMPARE(FirmwareUpdater::dfuCrc("123456789"), ~0xCBF43926u);
}

namespace
{

// The file with its suffix's CRC made right again after a change.
QByteArray withCrc(QByteArray bytes)
{
    // The CRC covers everything but the last four bytes and is stored least significant byte
    // first, so 0x340BC6D9 becomes D9 C6 0B 34. The input needs at least four bytes.
    const quint32 crc = FirmwareUpdater::dfuCrc(bytes.left(bytes.size() - 4));
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - 4 + i] = char((crc >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace

void TstFirmwareUpdater::dfuFileContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<FirmwareUpdater::DfuCheck>("check");

    using Check = FirmwareUpdater::DfuCheck;
    const QByteArray valid = validDfuFile();
    QByteArray flipped = valid;
    // Flipping one payload bit leaves the suffix intact but makes the stored CRC stale.
    flipped[3] = char(flipped[3] ^ 0x01);
    QByteArray shortSuffix = valid;
    // size()-5 is the byte just before the four CRC bytes, which holds the suffix length.
    shortSuffix[shortSuffix.size() - 5] = char(15);
    QByteArray longSuffix = valid;
    // One more than the whole file, so the suffix would start before the first byte.
    longSuffix[longSuffix.size() - 5] = char(valid.size() + 1);
    QByteArray wideSuffix = valid;
    // A length of 20 is above the 16-byte minimum and still fits in the file, so it stays valid.
    wideSuffix[wideSuffix.size() - 5] = char(20);
    QByteArray noSignature = valid;
    // size()-8 is the first byte of the three-byte signature inside the suffix.
    noSignature[noSignature.size() - 8] = 'X';

    QTest::newRow("valid") << valid << Check::Valid;
    // Each changed byte lies inside the CRC-covered region, so withCrc is applied; otherwise every
    // row would report CrcMismatch before reaching the fault it tests.
    QTest::newRow("a suffix longer than 16 bytes") << withCrc(wideSuffix) << Check::Valid;
    QTest::newRow("text file named .dfu") << QByteArray("this is not firmware\n") << Check::NoSignature;
    QTest::newRow("empty") << QByteArray() << Check::TooShort;
    // Fifteen bytes is one short of the 16-byte suffix.
    QTest::newRow("15 bytes") << valid.right(15) << Check::TooShort;
    // A bare 16-byte suffix whose CRC covers its own first 12 bytes is valid, so no payload is
    // needed.
    QTest::newRow("suffix alone, CRC of itself") << withCrc(valid.right(16)) << Check::Valid;
    QTest::newRow("one payload bit flipped") << flipped << Check::CrcMismatch;
    QTest::newRow("CRC of the standard form (inverted)")
        << valid.left(valid.size() - 4) + QByteArray::fromHex("aa7533d2") << Check::CrcMismatch;
    QTest::newRow("suffix length 15") << withCrc(shortSuffix) << Check::BadSuffixLength;
    QTest::newRow("suffix longer than the file") << withCrc(longSuffix) << Check::BadSuffixLength;
    QTest::newRow("no UFD signature") << withCrc(noSignature) << Check::NoSignature;
}

void TstFirmwareUpdater::dfuFileContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(FirmwareUpdater::DfuCheck, check);
    // The in-memory check and the file check must agree on every row.
    QCOMPARE(FirmwareUpdater::checkDfuImage(bytes), check);

    // The same through a file, as the window reads it.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("board.dfu"));
    QVERIFY(writeDfuFile(path, bytes));
    QCOMPARE(FirmwareUpdater::checkDfuFile(path).check, check);
    // A missing file gives Unreadable, kept apart from the empty file's TooShort.
    QCOMPARE(FirmwareUpdater::checkDfuFile(folder.filePath(QStringLiteral("missing.dfu"))).check,
             FirmwareUpdater::DfuCheck::Unreadable);
}

void TstFirmwareUpdater::progressFromTheSixthChunk_data()
{
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QStringList>("shown");

    // The filter holds back the first five counted chunks and returns a null string when there is
    // nothing to show.
    QTest::newRow("five chunks show nothing") << QStringList{"\ra1", "\ra2", "\ra3", "\ra4", "\ra5"} << QStringList{};
    QTest::newRow("sixth and later without their first character")
        << QStringList{"\ra1", "\ra2", "\ra3", "\ra4", "\ra5", "\rDownload 60%", "\nDone!"}
        << QStringList{"Download 60%", "Done!"};
    // Chunks of length zero or one ("", "\r", "x") are not counted, so a1 to a5 are the five held
    // back and a6 is the sixth, shown without its leading "\r".
    QTest::newRow("empty and one-character chunks do not count")
        << QStringList{"", "\r", "\ra1", "\ra2", "x", "\ra3", "\ra4", "\ra5", "\ra6"} << QStringList{"a6"};
}

void TstFirmwareUpdater::progressFromTheSixthChunk()
{
    QFETCH(QStringList, chunks);
    QFETCH(QStringList, shown);

    FirmwareUpdater::ProgressFilter filter;
    QStringList actual;
    for (const QString &chunk : chunks) {
        const QString text = filter.show(chunk);
        // isNull rather than isEmpty separates "show nothing" from an empty line that should be
        // shown.
        if (!text.isNull())
            actual << text;
    }
    QCOMPARE(actual, shown);
}

// The tool's exit decides, however long it ran; the reason says how it ended.
void TstFirmwareUpdater::judgement_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("lastErrorLine");
    QTest::addColumn<QString>("reason"); // empty: success

    // The exit status travels as an int column and is cast back to QProcess::ExitStatus in
    // judgement.
    const int normal = int(QProcess::NormalExit);
    const QString none;
    QTest::newRow("exit 0 after 5 ms") << true << false << normal << 0 << qint64(5) << none << none;
    QTest::newRow("exit 0 after 1000 ms") << true << false << normal << 0 << qint64(1000) << none << none;
    // A warning line does not turn exit 0 into a failure, even after a minute.
    QTest::newRow("exit 0 after a minute, with warnings")
        << true << false << normal << 0 << qint64(60000) << "dfu-util: Warning: Invalid DFU suffix signature" << none;
    // The reason is the exit-code sentence, a newline, then the last error line.
    QTest::newRow("exit 1 after 5 s") << true << false << normal << 1 << qint64(5000)
                                      << "dfu-util: Error during download"
                                      << "The DFU tool ended with exit code 1.\ndfu-util: Error during download";
    // With an empty last error line, nothing is added after the sentence.
    QTest::newRow("exit 74 at once, silent") << true << false << normal << 74 << qint64(5) << ""
                                             << "The DFU tool ended with exit code 74.";
    // CrashExit gives the crash sentence whatever the exit code field holds.
    QTest::newRow("crashed") << true << false << int(QProcess::CrashExit) << 0 << qint64(5000) << ""
                             << "The DFU tool crashed or was killed.";
    // The time-out wins over CrashExit; 600000 ms is written as "600 s".
    QTest::newRow("stopped after the time-out") << true << true << int(QProcess::CrashExit) << 9 << qint64(600000)
                                                << none << "The DFU tool did not end within 600 s and was stopped.";
    // A tool that never started reports the start failure followed by the last error line.
    QTest::newRow("never started") << false << false << normal << 0 << qint64(0)
                                   << "The DFU tool dfu-util was not found"
                                   << "The DFU tool could not be started.\nThe DFU tool dfu-util was not found";
}

void TstFirmwareUpdater::judgement()
{
    QFETCH(bool, started);
    QFETCH(bool, timedOut);
    QFETCH(int, exitStatus);
    QFETCH(int, exitCode);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, lastErrorLine);
    QFETCH(QString, reason);

    FirmwareUpdater::RunResult run;
    run.started = started;
    run.timedOut = timedOut;
    run.exitStatus = QProcess::ExitStatus(exitStatus);
    run.exitCode = exitCode;
    run.elapsedMs = elapsedMs;
    run.lastErrorLine = lastErrorLine;
    // The limit is only read when timedOut is set; 600000 matches the "600 s" in that row.
    run.timeoutMs = timedOut ? 600000 : 0;
    // Success and an empty reason must always go together.
    QCOMPARE(FirmwareUpdater::succeeded(run), reason.isEmpty());
    QCOMPARE(FirmwareUpdater::failureReason(run), reason);
}

void TstFirmwareUpdater::toolOnThePath()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A link named dfu-util in a fresh folder placed first on PATH, so the search finds it before
    // any installed tool.
    QVERIFY(QFile::link(stub("dfu_twelve_chunks_then_exit_0.sh"), folder.filePath(QStringLiteral("dfu-util"))));
    // An empty override is treated as absent, which lets the PATH search run.
    ScopedEnvironment noOverride(FirmwareUpdater::toolEnvironmentVariable, QByteArray());
    ScopedEnvironment path("PATH", QFile::encodeName(folder.path()) + ':' + qgetenv("PATH"));

    // The search returns the full path of the link, not the stub it points to.
    QCOMPARE(FirmwareUpdater::toolProgram(), folder.filePath(QStringLiteral("dfu-util")));

    // The variable wins over the search.
    ScopedEnvironment chosen(FirmwareUpdater::toolEnvironmentVariable,
                             QFile::encodeName(stub("dfu_exit_74_at_once.sh")));
    // A set variable is returned as it stands, with no search.
    QCOMPARE(FirmwareUpdater::toolProgram(), stub("dfu_exit_74_at_once.sh"));
}

void TstFirmwareUpdater::toolNeverFromTheCurrentDirectory()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QFile::link(stub("dfu_twelve_chunks_then_exit_0.sh"), folder.filePath(QStringLiteral("dfu-util"))));
    const QString previousDirectory = QDir::currentPath();
    // The current directory now holds a dfu-util that must never be picked.
    QVERIFY(QDir::setCurrent(folder.path()));
    ScopedEnvironment noOverride(FirmwareUpdater::toolEnvironmentVariable, QByteArray());

    // The three forms are an explicit ".", a leading empty entry that shells read as the current
    // directory, and an empty PATH; each must give an empty result.
    for (const QByteArray &path : {QByteArray(".:/nonexistent"), QByteArray(":/nonexistent"), QByteArray("")}) {
        ScopedEnvironment searchPath("PATH", path);
        QVERIFY2(FirmwareUpdater::toolProgram().isEmpty(), path.constData());
    }
    QVERIFY(QDir::setCurrent(previousDirectory));
}

void TstFirmwareUpdater::argumentsReachTheToolUnsplit()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The stub writes each argument it got on its own line into this file.
    const QString recorded = folder.filePath(QStringLiteral("arguments.txt"));
    ScopedEnvironment tool(FirmwareUpdater::toolEnvironmentVariable,
                           QFile::encodeName(stub("dfu_records_arguments.sh")));
    ScopedEnvironment record("DFU_STUB_ARGUMENTS", QFile::encodeName(recorded));
    // Shell metacharacters in the name; the tool must get it as one argument, unexpanded.
    const QString firmware = folder.filePath(QStringLiteral("fw v2; touch pwned $(id).dfu"));

    FirmwareUpdater::run(firmware, {});

    QFile file(recorded);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Four lines means four separate arguments, the firmware path intact as the last.
    QCOMPARE(QString::fromLocal8Bit(file.readAll()),
             QStringLiteral("-a 0\n-s 0x0:leave\n-D\n") + firmware + QLatin1Char('\n'));
    // No file named pwned exists in the current directory, so nothing ran the name through a
    // shell.
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
}

void TstFirmwareUpdater::stubTools_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("showsProgress");
    QTest::addColumn<QString>("reason"); // "?" ends with any text (the system's words)

    // Ten times the end-to-end wait, so only the row with its own 1500 ms limit reaches a
    // time-out.
    const int long_ = 10 * TestWaits::endToEndMs;
    QTest::newRow("exit 0 at once") << stub("dfu_success_at_once.sh") << long_ << true << false << QString();
    QTest::newRow("3 s, twelve chunks, exit 0")
        << stub("dfu_twelve_chunks_then_exit_0.sh") << long_ << true << true << QString();
    QTest::newRow("exit 74 at once")
        << stub("dfu_exit_74_at_once.sh") << long_ << false << false
        << "The DFU tool ended with exit code 74.\ndfu-util: No DFU capable USB device available";
    QTest::newRow("1.5 s, exit 1") << stub("dfu_1500ms_then_exit_1.sh") << long_ << false << false
                                   << "The DFU tool ended with exit code 1.\ndfu-util: Error during download";
    QTest::newRow("1.5 s, killed") << stub("dfu_killed_after_1500ms.sh") << long_ << false << false
                                   << "The DFU tool crashed or was killed.";
    // 1500 ms is written as "1.5 s" in the reason.
    QTest::newRow("never ends, stopped after 1.5 s") << stub("dfu_never_ends.sh") << 1500 << false << false
                                                     << "The DFU tool did not end within 1.5 s and was stopped.";
    // The "?" at the end means the text after the prefix comes from the system and is not
    // compared.
    QTest::newRow("missing tool") << QStringLiteral("/nonexistent/dfu-util") << long_ << false << false
                                  << "The DFU tool could not be started.\n?";
    // A directory path exists but cannot be started as a program.
    QTest::newRow("not executable") << QStringLiteral(VN_TEST_DATA_DIR) << long_ << false << false
                                    << "The DFU tool could not be started.\n?";
}

void TstFirmwareUpdater::stubTools()
{
    QFETCH(QString, tool);
    QFETCH(int, timeoutMs);
    QFETCH(bool, success);
    QFETCH(bool, showsProgress);
    QFETCH(QString, reason);

    ScopedEnvironment chosen(FirmwareUpdater::toolEnvironmentVariable, QFile::encodeName(tool));
    // Events keep flowing while the tool runs.
    int ticks = 0;
    // Counts timer events during run, to show it keeps the event loop turning while it waits.
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    QStringList shown;
    QElapsedTimer clock;
    clock.start();

    // run blocks until the tool ends or the limit passes; each progress text the filter passes is
    // collected in shown.
    const FirmwareUpdater::RunResult run = FirmwareUpdater::run(
        QStringLiteral("x.dfu"), [&shown](const QString &text) { shown << text; }, timeoutMs);

    QCOMPARE(FirmwareUpdater::succeeded(run), success);
    if (showsProgress)
        QVERIFY2(chunkStubProgressMismatch(shown).isEmpty(), qPrintable(chunkStubProgressMismatch(shown)));
    else
        QCOMPARE(shown, QStringList());
    const QString said = FirmwareUpdater::failureReason(run);
    if (reason.endsWith(QLatin1Char('?')))
        QVERIFY2(said.startsWith(reason.chopped(1)) && said.size() > reason.size(), qPrintable(said));
    else
        QCOMPARE(said, reason);
    // The last turn of the loop comes after the ticker is due.
    if (run.elapsedMs > 1000)
        QVERIFY2(ticks >= 1, qPrintable(QString::number(ticks)));
    // A tool that never ran must not hold the window; only a hang takes this long.
    if (!run.started)
        QVERIFY2(clock.elapsed() < TestWaits::conditionMs, qPrintable(QString::number(clock.elapsed())));
}

// The GUI-less main creates a QCoreApplication, so timers and QProcess work without a display.
QTEST_GUILESS_MAIN(TstFirmwareUpdater)
#include "tst_firmwareupdater.moc"
