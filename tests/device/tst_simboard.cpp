// The simulated board as a real peer: a plain POSIX descriptor on its pty
// slave, no application code in between.

#include "SimulatedBoard.h"
#include "TestWaits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace
{

// The application's side of the line, reduced to open, write, read.
class Peer
{
public:
    // Opens the path given, which in these tests is the board's port link, and puts the line in
    // raw mode. A failed open leaves fd at -1; the raw setup is skipped then, and isOpen reports
    // it.
    explicit Peer(const QString &path)
    {
        // O_NONBLOCK makes read return EAGAIN at once on an empty line, which readUntil relies on
        // to keep its timeout. O_NOCTTY keeps the pty from becoming the test's controlling
        // terminal.
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        // Raw mode turns off echo and any CR/LF translation, so binary samples, lone LFs and CR LF
        // inside values reach the test as the board sent them.
        termios tio{};
        if (fd >= 0 && ::tcgetattr(fd, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(fd, TCSANOW, &tio);
        }
    }
    ~Peer()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool isOpen() const { return fd >= 0; }

    // True only when one write call takes the whole buffer. On the non-blocking descriptor a full
    // line can take fewer bytes, and that counts as a failure.
    bool write(const QByteArray &bytes) { return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size(); }

    // Reads until done(data) holds or the time runs out. Counts the reads
    // that returned data and remembers how the line ended.
    QByteArray readUntil(const std::function<bool(const QByteArray &)> &done, int timeoutMs = TestWaits::conditionMs)
    {
        // Each call starts with an empty buffer and a read count of zero. hungUp and readFailed
        // are never reset here, so they keep what any earlier call saw.
        QByteArray data;
        reads = 0;
        QElapsedTimer clock;
        clock.start();
        // The predicate is checked before every poll, so a condition that already holds on empty
        // data returns at once without reading.
        while (!done(data) && clock.elapsed() < timeoutMs) {
            // Waits up to 10 ms for input, so an idle loop wakes about a hundred times a second
            // and the deadline is missed by at most one poll.
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 10);
            // A hang-up is only recorded here. The read below still runs and is what ends the
            // loop.
            if (p.revents & POLLHUP)
                hungUp = true;
            char buf[65536];
            // Reads whatever is there, up to 64 KiB. When a capture is split across reads, reads
            // counts the pieces.
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                data.append(buf, int(n));
                ++reads;
            } else if (n == 0 || errno != EAGAIN) {
                // A zero return (end of file) or any error other than EAGAIN ends the loop at
                // once. The data read so far is still returned.
                readFailed = true;
                // Zero stands for end of file and errno for a real error. unplugAndReplug accepts
                // either after a hang-up.
                readErrno = n == 0 ? 0 : errno;
                break;
            }
        }
        return data;
    }
    QByteArray readFor(int ms)
    {
        // The predicate never holds, so this collects everything that arrives for the whole
        // period, for example to prove that nothing came (empty result) or that nothing extra
        // followed.
        return readUntil([](const QByteArray &) { return false; }, ms);
    }
    QByteArray readLines(int lines, int timeoutMs = 3000)
    {
        // Counts every CR LF in the data, including any inside binary sample bytes. A capture with
        // separators inside therefore needs more lines than the answers it holds.
        return readUntil([lines](const QByteArray &d) { return d.count("\r\n") >= lines; }, timeoutMs);
    }
    QByteArray readBytes(int count, int timeoutMs = 3000)
    {
        // Stops at the first read that reaches the count and can overshoot it within that read.
        // Callers that must see the exact size add a readFor afterwards.
        return readUntil([count](const QByteArray &d) { return d.size() >= count; }, timeoutMs);
    }
    // Ignores whether the write succeeded. A lost command simply shows up as a short or empty
    // answer.
    QByteArray request(const QByteArray &command, int lines = 1)
    {
        write(command);
        return readLines(lines);
    }

    // The raw descriptor. Tests use it directly for isatty.
    int fd = -1;
    // Number of reads that returned data in the last readUntil call only.
    int reads = 0;
    // Sticky: set once POLLHUP is seen, kept until the Peer is replaced.
    bool hungUp = false;
    bool readFailed = false;
    int readErrno = 0;
};

// Builds a four-letter command with raw binary fields and a CR LF ending. For example,
// command("SINT", {0x2C, 0x01}) gives "SINT", 0x2C, 0x01, CR, LF. The fields may themselves be CR
// or LF.
QByteArray command(const char *word, std::initializer_list<unsigned char> fields = {})
{
    QByteArray bytes(word);
    for (unsigned char b : fields)
        bytes += char(b);
    return bytes + "\r\n";
}

// Splits the data into whole samples and drops any trailing partial one; five bytes at width 2
// give two samples. Width 2 is read as unsigned big-endian, so 01 02 gives 258. Width 4 is read as
// signed little-endian, so FF FF FF FF gives -1.
QVector<qint64> decode(const QByteArray &data, int width)
{
    QVector<qint64> samples;
    for (int i = 0; i + width <= data.size(); i += width) {
        const auto *b = reinterpret_cast<const unsigned char *>(data.constData() + i);
        samples.append(width == 2 ? qint64(b[0] << 8 | b[1])
                                  : qint64(qint32(b[0] | b[1] << 8 | b[2] << 16 | quint32(b[3]) << 24)));
    }
    return samples;
}

// Lines cut at CR LF; sample and image bytes may hold a lone LF.
QList<QByteArray> splitLines(QByteArray data)
{
    // Only CR LF ends a line, and a trailing piece without one is kept. For example,
    // "A\r\nB\nC\r\nD" gives "A", "B\nC" and "D".
    QList<QByteArray> lines;
    for (int end = data.indexOf("\r\n"); end >= 0; end = data.indexOf("\r\n")) {
        lines << data.left(end);
        data.remove(0, end + 2);
    }
    if (!data.isEmpty())
        lines << data;
    return lines;
}

// User and system time of a process, -1 when it cannot be read.
double cpuSecondsOf(qint64 pid)
{
    // Reads the process's proc stat record. A pid of zero or below, or a stat file that won't
    // open, yields -1.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command name, which may hold spaces.
    const QByteArray text = stat.readAll();
    // Cuts at the last ')' plus the space after it, so a command name holding spaces or
    // parentheses cannot shift the fields. The list then starts at the state field, so indexes 11
    // and 12 are the user and system tick counts.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // Converts ticks to seconds; 250 + 50 ticks at 100 ticks per second give 3.0 s.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Parses digits hex digits at position as one number; "012C" at the position gives 300. Text that
// doesn't parse gives 0.
int hexField(const QByteArray &record, int position, int digits)
{
    return record.mid(position, digits).toInt(nullptr, 16);
}

} // namespace

// Each test starts its own simulated board through open(), talks to it through a Peer on the
// board's port link, and drives faults and settings through the board's control calls. cleanup
// tears both down after every test.
class TstSimBoard : public QObject
{
    Q_OBJECT

private:
    // Replaces any earlier board and peer. It returns false when the board fails to start, or when
    // the port link cannot be opened after a successful start.
    bool open(const QStringList &options = {})
    {
        board = std::make_unique<SimulatedBoard>(options);
        if (!board->start())
            return false;
        peer = std::make_unique<Peer>(board->portPath());
        return peer->isOpen();
    }
    // The expected size must be read from nextSpectrum before CPI0 is sent, since that spectrum is
    // the one the capture will return. For example, 1400 samples at width 2 give 1400 * 2 + 2 =
    // 2802 bytes, CR LF included.
    QByteArray capture(int width)
    {
        const int expected = board->nextSpectrum().size() * width + 2;
        peer->write(command("CPI0"));
        return peer->readBytes(expected);
    }

    // Created per test by open(). The peer holds a descriptor on this board's pty slave.
    std::unique_ptr<SimulatedBoard> board;
    std::unique_ptr<Peer> peer;

private slots:
    // Closes the peer's descriptor before the board is destroyed. Both are reset to null, so the
    // next test's open() starts from scratch.
    void cleanup()
    {
        peer.reset();
        board.reset();
    }

    void startsOnAPty()
    {
        QVERIFY2(open(), qPrintable(board->errorString()));
        QVERIFY(board->slavePath().startsWith("/dev/pts/"));
        // The port path is a symbolic link to the pty slave, not the slave itself, so clients can
        // keep one name across replugs.
        QCOMPARE(QFile::symLinkTarget(board->portPath()), board->slavePath());
        QVERIFY(::isatty(peer->fd));
    }

    void handshakeAnswers_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("pattern");
        // The record is 44 hex digits with no command echo, unlike the other answers, which start
        // with their command word.
        QTest::newRow("GINF") << QByteArray("GINF") << "^[0-9A-F]{44}$";
        QTest::newRow("GBLV") << QByteArray("GBLV") << "^GBLV -?\\d+$";
        QTest::newRow("GSWC") << QByteArray("GSWC") << "^GSWC 1 \\d+ 3 \\d+ \\d+( \\d+\\.\\d{6}){9} [01]$";
        QTest::newRow("GSOC") << QByteArray("GSOC") << "^GSOC 1 -?\\d+ -?\\d+( -?\\d+\\.\\d{6}){6} [01]$";
        QTest::newRow("GADE") << QByteArray("GADE") << "^GADE [01]$";
        QTest::newRow("GADV") << QByteArray("GADV") << "^GADV 3 0 0 340 1040 1400 0\\.0000$";
        QTest::newRow("GBTP") << QByteArray("GBTP") << "^GBTP 23\\.500000$";
        QTest::newRow("UV8R") << QByteArray("UV8R") << "^UV8R \\d+ \\d+ \\d+ \\d+$";
        QTest::newRow("TEST") << QByteArray("TEST") << "^\\d{3}-\\d{3}$";
        QTest::newRow("GPCC") << QByteArray("GPCC") << "^GPCC 1 2 \\S+ \\S+ 2 \\S+ \\S+ \\S+ \\S+$";
    }
    void handshakeAnswers()
    {
        QFETCH(QByteArray, command);
        QFETCH(QString, pattern);
        QVERIFY2(open(), qPrintable(board->errorString()));
        const QByteArray answer = peer->request(command + "\r\n");
        // Exactly one CR LF, at the end, so a handshake answer is a single line with nothing
        // trailing it.
        QVERIFY2(answer.endsWith("\r\n") && answer.count("\r\n") == 1, answer.constData());
        const QString line = QString::fromLatin1(answer.chopped(2));
        QVERIFY2(QRegularExpression(pattern).match(line).hasMatch(), qPrintable(line));
    }

    // A wrong device on the port: it takes the commands (logged) but answers
    // none, and sends a line of its own every chatter_ms.
    void wrongDeviceAnswersNothingAndKeepsTalking()
    {
        QVERIFY2(open({"--chatter-ms", "50"}), qPrintable(board->errorString()));
        QVERIFY(peer->write("RALL\r\n") && peer->write("GINF\r\n"));
        QVERIFY(board->waitForCommand(QStringLiteral("GINF")));
        // With chatter every 50 ms, more than three lines may arrive; only the first three are
        // checked.
        const QList<QByteArray> lines = splitLines(peer->readLines(3)).mid(0, 3);
        QCOMPARE(lines.size(), 3);
        // The counter of the first line seen is taken as the base, since chatter started before
        // this read. The next two lines must carry the next numbers in turn.
        const int first = lines.first().mid(lines.first().indexOf('#') + 1).toInt();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(lines[i], QByteArray("T=21.5C H=40% #") + QByteArray::number(first + i));
        // Lines first to first + 2 were sent, so the board's own count must be at least first + 3.
        QVERIFY(board->control(QStringLiteral("chattered")).toInt() >= first + 3);
        QCOMPARE(board->commandLog(), (QStringList{"RALL", "GINF"}));
    }

    void rallDump_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("20 lines") << 20;
        QTest::newRow("19 lines") << 19;
    }
    void rallDump()
    {
        QFETCH(int, lines);
        QVERIFY2(open({"--rall-lines", QString::number(lines), "--serial", "ABC123", "--start-row", "32",
                       "--cal-points", "705:400,550:500,676:600,816:700"}),
                 qPrintable(board->errorString()));
        // The dump is the requested number of lines plus the closing "OK", hence lines + 1.
        const QList<QByteArray> received = splitLines(peer->request("RALL\r\n", lines + 1));
        QCOMPARE(received.size(), lines + 1);
        QCOMPARE(received.at(lines), QByteArray("OK"));
        // Positions are counted from the end, so the same fixed lines are checked for both 20- and
        // 19-line dumps. Here "0020" matches the start row 32 given as an option.
        QCOMPARE(received.at(lines - 18).left(4), QByteArray("0020"));
        QVERIFY(received.at(lines - 5).startsWith("ABC123 "));
        // The four calibration points fill the last four lines before OK, each as four hex digits
        // of the wavelength then four of the pixel. The first point, 705:400, gives 0190 then
        // 02C1.
        QCOMPARE(received.at(lines - 4), QByteArray("019002C1"));
        QCOMPARE(received.at(lines - 1), QByteArray("02BC0330"));
    }

    void ginfFields_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<int>>("fields"); // firmware, module, exposure, gain x 100, width, binned, lines,
                                                // sensor type, line step, adc, sample, full range, apparent
        QTest::newRow("defaults") << QStringList()
                                  << QList<int>{118, 0, 100, 100, 1280, 100, 1024, 1, 0, 12, 16, 0, 16};
        QTest::newRow("full range") << QStringList{"--profile", "full-range"}
                                    << QList<int>{118, 0, 100, 100, 1280, 100, 1024, 1, 0, 12, 24, 1, 24};
        QTest::newRow("configured") << QStringList{"--firmware",     "41",   "--module-type",  "5",
                                                   "--exposure",     "2500", "--gain",         "2.5",
                                                   "--width",        "2048", "--binned-lines", "64",
                                                   "--sensor-lines", "1536", "--sensor-type",  "3",
                                                   "--line-step",    "1",    "--adc-bits",     "10"}
                                    << QList<int>{41, 5, 2500, 250, 2048, 64, 1536, 3, 1, 10, 16, 0, 16};
    }
    void ginfFields()
    {
        QFETCH(QStringList, options);
        QFETCH(QList<int>, fields);
        QVERIFY2(open(options), qPrintable(board->errorString()));
        const QByteArray record = peer->request("GINF\r\n").chopped(2);
        QCOMPARE(record.size(), 44);
        // Each pair is an offset and a digit count in the 44-digit record, in the same order as
        // the column comment above. The columns at 4 to 9 and 32 to 33 are not checked.
        const int positions[][2] = {{0, 2},  {2, 2},  {10, 4}, {14, 4}, {18, 4}, {22, 4}, {26, 4},
                                    {30, 2}, {34, 2}, {36, 2}, {38, 2}, {40, 2}, {42, 2}};
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(hexField(record, positions[i][0], positions[i][1]), fields.at(i));
    }

    void ginfLengthAndExposure()
    {
        QVERIFY2(open({"--ginf-length", "18"}), qPrintable(board->errorString()));
        // The option sets the record length; 18 digits plus CR LF give 20 bytes.
        QCOMPARE(peer->request("GINF\r\n").size(), 18 + 2);
        // The record reports the exposure and gain last set.
        peer->write(command("SINT", {0x2C, 0x01}) + command("SGDB", {0xC4, 0x09}));
        const QByteArray record = peer->request("GINF\r\n");
        // SINT 0x2C 0x01 is taken least significant byte first, 0x012C = 300. Both checked fields
        // end by digit 18, so they still fit the shortened record.
        QCOMPARE(hexField(record, 10, 4), 300);
        QCOMPARE(hexField(record, 14, 4), 250);
    }

    void captureBytes_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("separatorInside");
        QTest::newRow("16-bit, point count") << QStringList() << QByteArray() << 1400 << 2 << false;
        QTest::newRow("16-bit, other point count")
            << QStringList{"--point-count", "2048"} << QByteArray() << 2048 << 2 << false;
        QTest::newRow("pixel mode, sensor width") << QStringList() << command("LBM0") << 1280 << 2 << false;
        QTest::newRow("back to wavelength mode")
            << QStringList() << command("LBM0") + command("LBM1") << 1400 << 2 << false;
        QTest::newRow("32-bit full range")
            << QStringList{"--profile", "full-range"} << QByteArray() << 1400 << 4 << false;
        // "--crlf" makes the sample bytes contain CR LF. This is why captureBytes counts bytes
        // rather than lines.
        QTest::newRow("CR LF inside samples") << QStringList{"--crlf", "on"} << QByteArray() << 1400 << 2 << true;
        QTest::newRow("CR LF inside 32-bit samples")
            << QStringList{"--profile", "full-range", "--crlf", "0,700"} << QByteArray() << 1400 << 4 << true;
    }
    void captureBytes()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, setup);
        QFETCH(int, samples);
        QFETCH(int, width);
        QFETCH(bool, separatorInside);
        QVERIFY2(open(options), qPrintable(board->errorString()));
        peer->write(setup);
        // The count of setup commands, zero for an empty setup, must be logged before nextSpectrum
        // is asked. Otherwise LBM0 might not yet have switched the sample count to the sensor
        // width.
        QVERIFY(board->waitForLogSize(setup.count("\r\n")));
        const QVector<qint64> expected = board->nextSpectrum();
        QCOMPARE(expected.size(), samples);

        QByteArray data = capture(width);
        // Collects anything after the expected size, so a capture longer than announced fails the
        // size check instead of passing unseen.
        data += peer->readFor(100);
        QCOMPARE(data.size(), samples * width + 2);
        QVERIFY(data.endsWith("\r\n"));
        const QByteArray body = data.chopped(2);
        QCOMPARE(body.contains("\r\n"), separatorInside);
        QCOMPARE(decode(body, width), expected);
    }

    void spectrumFollowsExposure()
    {
        QVERIFY2(open({"--dark-level", "500"}), qPrintable(board->errorString()));
        const int peak = int(0.52 * 1399); // the tallest synthetic peak
        // The dark level of 500 is subtracted, so the result scales with exposure alone. The
        // default exposure is 100.
        const qint64 at100 = decode(capture(2).chopped(2), 2).at(peak) - 500;
        // 200, 0 sets exposure 200, double the default, so the peak above dark should double
        // within 3 counts.
        peer->write(command("SINT", {200, 0}));
        const qint64 at200 = decode(capture(2).chopped(2), 2).at(peak) - 500;
        QVERIFY2(qAbs(at200 - 2 * at100) <= 3, qPrintable(QString("%1 %2").arg(at100).arg(at200)));
        // Half the scale at exposure 200 should bring the peak back to its exposure-100 height
        // within 2 counts.
        QVERIFY(board->set("exposure_scale", "0.5"));
        const qint64 halved = decode(capture(2).chopped(2), 2).at(peak) - 500;
        QVERIFY(qAbs(halved - at100) <= 2);
    }

    // A sensor's noise: each capture differs from the one before, "spectrum"
    // still names the next, and the noise has the standard deviation asked.
    void noisyCaptures()
    {
        QVERIFY2(open({"--noise", "300"}), qPrintable(board->errorString()));
        const QVector<qint64> first = decode(capture(2).chopped(2), 2);
        const QVector<qint64> second = decode(capture(2).chopped(2), 2);
        QCOMPARE(first.size(), 1400);
        QVERIFY(first != second);
        // Asked before the capture, so it names the capture that follows, noise included.
        const QVector<qint64> announced = board->nextSpectrum();
        QCOMPARE(decode(capture(2).chopped(2), 2), announced);

        QVERIFY(board->set("noise", "0"));
        const QVector<qint64> clean = decode(capture(2).chopped(2), 2);
        double squares = 0;
        int counted = 0;
        for (int i = 0; i < clean.size(); ++i) {
            // The cut at 1200 is 4 sigma for a sigma of 300.
            if (clean[i] < 1200) // clipped at 0 below 4 sigma
                continue;
            squares += double(first[i] - clean[i]) * double(first[i] - clean[i]);
            ++counted;
        }
        QVERIFY(counted > 300);
        // The root mean square difference from the noiseless capture estimates sigma. A ±10% band
        // around 300 is accepted.
        const double sigma = std::sqrt(squares / counted);
        QVERIFY2(sigma > 270 && sigma < 330, qPrintable(QString::number(sigma)));
    }

    void flatCapturesComeFirst()
    {
        QVERIFY2(open({"--flat-captures", "2"}), qPrintable(board->errorString()));
        for (int i = 0; i < 3; ++i) {
            const QVector<qint64> samples = decode(capture(2).chopped(2), 2);
            QCOMPARE(samples.size(), 1400);
            const bool allEqual =
                std::all_of(samples.begin(), samples.end(), [&](qint64 v) { return v == samples.first(); });
            // Only the first two of the three captures are flat.
            QCOMPARE(allEqual, i < 2);
        }
    }

    void overloadLines()
    {
        QVERIFY2(open({"--overload", "1"}), qPrintable(board->errorString()));
        peer->write(command("CPI0"));
        QByteArray data = peer->readLines(2);
        QVERIFY(data.endsWith("\r\nOVERLOAD 0\r\n"));
        peer->write(command("SINT", {0xC0, 0x5D})); // 24000 ms saturates
        peer->write(command("CPI0"));
        data = peer->readLines(2);
        QVERIFY(data.endsWith("\r\nOVERLOAD 1\r\n"));
        // An OVERLOAD line can also be pushed unasked through the control side and arrives alone,
        // not tied to a capture.
        QVERIFY(board->sendLine("OVERLOAD 0"));
        QCOMPARE(peer->readLines(1), QByteArray("OVERLOAD 0\r\n"));
    }

    void splitWritesArriveInPieces()
    {
        QVERIFY2(open({"--split", "1", "--split-seed", "7", "--split-gap-ms", "20"}), qPrintable(board->errorString()));
        const QVector<qint64> expected = board->nextSpectrum();
        const QByteArray data = capture(2);
        // reads counts the reads of the last readUntil, the one inside capture. More than one
        // means the capture arrived in at least two pieces.
        QVERIFY2(peer->reads > 1, "the capture came in one read");
        QCOMPARE(decode(data.chopped(2), 2), expected);
        QVERIFY(board->fault("split", "off"));
        // With split off, a text answer arrives whole again.
        QCOMPARE(peer->request("GADE\r\n"), QByteArray("GADE 0\r\n"));
    }

    // A text answer cut in two: its rest comes in one write with the next
    // capture's answer.
    void textAnswerAcrossACapture()
    {
        QVERIFY2(open(), qPrintable(board->errorString()));
        const QVector<qint64> spectrum = board->nextSpectrum();
        QVERIFY(board->fault("text_across_capture", "on"));
        peer->write("GBTP\r\n");
        // Only the head of the answer comes now. It holds no LF, so it cannot yet be taken as a
        // line.
        const QByteArray head = peer->readFor(200);
        QVERIFY2(head.startsWith("GBTP") && !head.contains('\n'), head.constData());
        peer->write(command("CPI0"));
        const QByteArray rest = peer->readLines(2);
        const int lineEnd = int(rest.indexOf("\r\n"));
        QVERIFY(lineEnd > 0);
        QVERIFY(QByteArray(head + rest.left(lineEnd)).startsWith("GBTP "));
        // After the end of the GBTP line, the rest of this read is exactly one capture: 2 bytes
        // per sample plus CR LF.
        QCOMPARE(rest.size() - lineEnd - 2, 2 * int(spectrum.size()) + 2);
        // Once only.
        peer->write("GBTP\r\n");
        // The fault fires once, so this GBTP answer arrives as a whole line.
        QVERIFY(peer->readLines(1).startsWith("GBTP "));
    }

    // A held capture answer, and the answers behind it, come when released,
    // in order.
    void heldCaptureComesWhenReleased()
    {
        QVERIFY2(open(), qPrintable(board->errorString()));
        const QVector<qint64> spectrum = board->nextSpectrum();
        QVERIFY(board->fault("hold_capture", "on"));
        peer->write(command("CPI0") + "GADE\r\n");
        // While held, neither the capture nor the GADE answer queued behind it arrives.
        QCOMPARE(peer->readFor(250), QByteArray());
        QVERIFY(board->fault("hold_capture", "off"));
        const QByteArray data = peer->readLines(2);
        // The capture comes first and the GADE answer after it, in the order requested.
        QCOMPARE(decode(data.left(2 * int(spectrum.size())), 2), spectrum);
        QVERIFY(data.endsWith("\r\nGADE 0\r\n"));
    }

    // Answers that are not what their request announced: longer or shorter,
    // late (the answers behind it wait, in order), stray bytes, slow halves.
    void answerFaults_data()
    {
        QTest::addColumn<int>("extraSamples");
        QTest::newRow("400 samples more") << 400;
        QTest::newRow("300 samples fewer") << -300;
    }
    void answerFaults()
    {
        QFETCH(int, extraSamples);
        QVERIFY2(open(), qPrintable(board->errorString()));
        const QVector<qint64> spectrum = board->nextSpectrum();
        QVERIFY(board->fault("extra_samples", QString::number(extraSamples)));
        // 1400 + 400 give 1800 samples (3602 bytes); 1400 - 300 give 1100 samples (2202 bytes).
        const int samples = int(spectrum.size()) + extraSamples;
        peer->write(command("CPI0"));
        QByteArray data = peer->readBytes(2 * samples + 2);
        // Catches bytes beyond the altered size. Only the common leading samples are compared with
        // the announced spectrum.
        data += peer->readFor(100);
        QCOMPARE(data.size(), 2 * samples + 2);
        QCOMPARE(decode(data.chopped(2), 2).mid(0, qMin(samples, int(spectrum.size()))),
                 spectrum.mid(0, qMin(samples, int(spectrum.size()))));
        QVERIFY(board->fault("extra_samples", "0"));

        // Delays the capture 400 ms, so the 250 ms read below sees nothing. GADE waits behind the
        // capture and follows it.
        QVERIFY(board->fault("late_capture", "400"));
        peer->write(command("CPI0") + "GADE\r\n");
        QCOMPARE(peer->readFor(250), QByteArray());
        data = peer->readLines(2);
        // The capture, then "GADE 0\r\n", which is 8 bytes.
        QCOMPARE(data.size(), 2 * int(spectrum.size()) + 2 + 8);
        QVERIFY(data.endsWith("\r\nGADE 0\r\n"));

        // Five bytes arrive unasked, with no CR or LF among them, so they cannot end a line.
        QVERIFY(board->fault("stray", "5"));
        const QByteArray stray = peer->readBytes(5);
        QCOMPARE(stray.size(), 5);
        QVERIFY(!stray.contains('\r') && !stray.contains('\n'));

        // The answer is sent in two halves with a gap: nothing within 100 ms, then "GADE", then
        // the rest of the line.
        QVERIFY(board->fault("slow", "150"));
        peer->write("GADE\r\n");
        QCOMPARE(peer->readFor(100), QByteArray());
        QCOMPARE(peer->readBytes(4), QByteArray("GADE"));
        QCOMPARE(peer->readLines(1), QByteArray(" 0\r\n"));
    }

    void silence_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("ginfAnswered");
        QTest::newRow("GADV muted") << "mute GADV" << true;
        QTest::newRow("silent board") << "silent on" << false;
    }
    void silence()
    {
        QFETCH(QString, fault);
        QFETCH(bool, ginfAnswered);
        QVERIFY2(open(), qPrintable(board->errorString()));
        // The row text splits into a fault name and its value, such as "mute" and "GADV".
        QVERIFY(board->fault(fault.section(' ', 0, 0), fault.section(' ', 1)));
        peer->write("GADV\r\n");
        QCOMPARE(peer->readFor(200), QByteArray());
        peer->write("GINF\r\n");
        // 46 is the 44-digit record plus CR LF. When the board is silent, the 300 ms read returns
        // nothing.
        QCOMPARE(peer->readLines(1, 300).size() == 46, ginfAnswered);
        QVERIFY(board->waitForCommand("GINF"));
        QCOMPARE(board->commandLog(), (QStringList{"GADV", "GINF"}));
    }

    void oldFirmwareEndsHandshakeAnswersWithLineFeed()
    {
        QVERIFY2(open({"--profile", "old-firmware"}), qPrintable(board->errorString()));
        // Old firmware still ends the RALL dump with CR LF and OK.
        QVERIFY(peer->request("RALL\r\n", 21).endsWith("\r\nOK\r\n"));
        QVERIFY(peer->request("GINF\r\n").startsWith("32"));
        for (const QByteArray word : {"GBLV", "GSWC", "GSOC", "GADE", "GADV"}) {
            peer->write(word + "\r\n");
            // Each answer is read up to its first LF, which under this profile is a lone LF, not
            // CR LF.
            const QByteArray answer = peer->readUntil([](const QByteArray &d) { return d.endsWith('\n'); });
            QVERIFY2(answer.startsWith(word) && !answer.endsWith("\r\n"), answer.constData());
        }
        // The GADV answer ends the handshake.
        QVERIFY(peer->request("GADV\r\n").endsWith("\r\n"));
    }

    void acknowledgementsAndReadBack()
    {
        QVERIFY2(open(), qPrintable(board->errorString()));
        // Point 2: pixel 705, wavelength 650.
        QCOMPARE(peer->request(command("WLA2", {0xC1, 0x02, 0x8A, 0x02})), QByteArray("Lambda3: 028A02C1\r\n"));
        QVERIFY(peer->request("SAVC\r\n", 2).endsWith("\r\nOK\r\n"));
        QVERIFY(peer->request("RALL\r\n", 21).contains("\r\n028A02C1\r\n"));

        // A setting command alone gets no reply; the following read-back returns it unchanged.
        peer->write("SADV 3 3 0 500 900 800 785.0000\r\n");
        QCOMPARE(peer->request("GADV\r\n"), QByteArray("GADV 3 3 0 500 900 800 785.0000\r\n"));
        peer->write("SSOC 1 10 20 0.500000 1.000000 2.000000 3.000000 4.000000 5.000000 1\r\n");
        QCOMPARE(peer->request("GSOC\r\n"),
                 QByteArray("GSOC 1 10 20 0.500000 1.000000 2.000000 3.000000 4.000000 5.000000 1\r\n"));
        // The trailing space before CR LF is dropped in the GPCC read-back.
        peer->write("SPCC 1 2 3.500000E+02 2.500000E-01 2 100.0 900.0 375.0 575.0 \r\n");
        QCOMPARE(peer->request("GPCC\r\n"),
                 QByteArray("GPCC 1 2 3.500000E+02 2.500000E-01 2 100.0 900.0 375.0 575.0\r\n"));
        // With this setting, a six-field SADV is refused, whereas the seven-field form above was
        // accepted.
        QVERIFY(board->set("sadv_forms", "3"));
        QCOMPARE(peer->request("SADV 1 0 0 300 900 1200\r\n"), QByteArray("not supported\r\n"));
    }

    void flashSlotRoundTrip()
    {
        QVERIFY2(open({"--point-count", "100"}), qPrintable(board->errorString()));
        QByteArray table;
        // 400 bytes are 100 points of 4 bytes, matching the point count. Bytes 10 and 11 are CR
        // LF, so the board must count bytes, not lines.
        for (int i = 0; i < 400; ++i)
            table += char(i == 10 ? '\r' : i == 11 ? '\n' : i);
        peer->write("W323\r\n");
        peer->write(table.left(64));
        // After 64 of the 400 bytes the board waits for the rest; "done" comes only once all 400
        // bytes have arrived.
        QCOMPARE(peer->readFor(50), QByteArray());
        QCOMPARE(peer->request(table.mid(64)), QByteArray("done\r\n"));
        // The read-back is the exact table plus CR LF. Two lines are needed because the table
        // itself holds a CR LF.
        QCOMPARE(peer->request("R323\r\n", 2), table + "\r\n");
        // The whole binary table is one log entry, escaped, right after W323.
        QCOMPARE(board->commandLog().mid(0, 2), (QStringList{"W323", SimulatedBoard::escape(table)}));
    }

    void flashDoneDelayAndReadBackSeparators()
    {
        QVERIFY2(open({"--point-count", "4", "--w32-done-delay-ms", "300", "--r32-crlf", "1"}),
                 qPrintable(board->errorString()));
        // Four points of 4 bytes each.
        const QByteArray table(16, '\x01');
        peer->write("W323\r\n" + table);
        // With a done delay of 300 ms, nothing arrives in the first 150 ms.
        QCOMPARE(peer->readFor(150), QByteArray());
        QCOMPARE(peer->readLines(1), QByteArray("done\r\n"));
        // With "--r32-crlf 1", the second four-byte group is read back as the bytes shown instead
        // of the written ones.
        QCOMPARE(peer->request("R323\r\n", 2),
                 table.left(4) + QByteArray::fromHex("0d0a803f") + table.mid(8) + "\r\n");
        // With -1, no "done" is seen within the 200 ms checked below.
        QVERIFY(board->set("w32_done_delay_ms", "-1"));
        peer->write("W323\r\n" + table);
        QCOMPARE(peer->readFor(200), QByteArray());
    }

    void lampCapturesBySource()
    {
        QVERIFY2(open({"--point-count", "50", "--lamp", "1"}), qPrintable(board->errorString()));
        peer->write(command("CPI0"));
        // 50 samples of 2 bytes plus CR LF are 102 bytes; the first 100 are the samples.
        const QVector<qint64> dark = decode(peer->readBytes(102).left(100), 2);
        peer->write(command("CPI2"));
        const QVector<qint64> lamp = decode(peer->readBytes(102).left(100), 2);
        // CPI0 gives a flat dark level of 500. CPI2 gives the lamp, higher at sample 30 than at
        // either end and above 500 everywhere.
        QCOMPARE(dark, QVector<qint64>(50, 500));
        QVERIFY(lamp.at(30) > lamp.at(0) && lamp.at(30) > lamp.at(49));
        QVERIFY(std::all_of(lamp.begin(), lamp.end(), [](qint64 v) { return v > 500; }));
    }

    void sensorImage_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<int>("lines");
        QTest::newRow("IMAG, sensor lines") << QByteArray("IMAG") << 120;
        QTest::newRow("LINA, binned lines") << QByteArray("LINA") << 40;
    }
    void sensorImage()
    {
        QFETCH(QByteArray, command);
        QFETCH(int, lines);
        QVERIFY2(open({"--width", "300", "--sensor-lines", "120", "--binned-lines", "40"}),
                 qPrintable(board->errorString()));
        // Each row is checked for exactly 300 bytes, the width, and the last line must be "$$".
        // IMAG sends the 120 sensor lines and LINA the 40 binned ones.
        const QList<QByteArray> received = splitLines(peer->request(command + "\r\n", lines + 1));
        QCOMPARE(received.size(), lines + 1);
        for (int i = 0; i < lines; ++i)
            QCOMPARE(received.at(i).size(), 300);
        QCOMPARE(received.at(lines), QByteArray("$$"));
    }

    void moduleMemory()
    {
        QTemporaryDir dir;
        QFile image(dir.filePath("image.bin"));
        QVERIFY(image.open(QIODevice::WriteOnly));
        // 64 KiB with each byte i * 7 truncated to a char, so any offset's content can be checked
        // against this buffer.
        QByteArray initial(0x10000, '\0');
        for (int i = 0; i < initial.size(); ++i)
            initial[i] = char(i * 7);
        image.write(initial);
        image.close();
        QVERIFY2(open({"--memory-file", image.fileName()}), qPrintable(board->errorString()));

        // A block read: 200 bytes from 0x0110 as frames of at most 128 bytes, then the end frame.
        const QByteArray end = QByteArray::fromHex("02000000000000");
        peer->write("RMMEMB 272 200\r\n");
        QByteArray frames = peer->readUntil([&](const QByteArray &d) { return d.endsWith(end); });
        // 200 bytes split as 128 + 72, each chunk after a 7-byte header, then the 7-byte end
        // frame.
        QCOMPARE(frames.size(), 7 + 128 + 7 + 72 + 7);
        QCOMPARE(frames.left(7), QByteArray::fromHex("01008010010000"));
        QCOMPARE(frames.mid(7, 128), initial.mid(272, 128));
        QCOMPARE(frames.mid(135, 7), QByteArray::fromHex("01004890010000"));

        // A write: start command, packets, end packet.
        const QByteArray packet = QByteArray::fromHex("0100041000000001020d0a");
        peer->write("WMMEM\r\n" + packet + end);
        // Four log entries: RMMEMB, WMMEM, the packet and the end packet. mid(1) below drops
        // RMMEMB.
        QVERIFY(board->waitForLogSize(4));
        QCOMPARE(board->control("memory 0x10 4"), QString("01020d0a"));
        // The packet holds CR LF among its data bytes and is still logged as one entry.
        QCOMPARE(board->commandLog().mid(1),
                 (QStringList{"WMMEM", SimulatedBoard::escape(packet), SimulatedBoard::escape(end)}));
        // Commands follow the end packet as usual.
        QCOMPARE(peer->request("GADE\r\n"), QByteArray("GADE 0\r\n"));

        // The whole memory: 512 frames of 128 bytes.
        peer->write("RMMEM\r\n");
        // 512 frames of 7 + 128 = 135 bytes each, plus the end frame, is 69127 bytes. The deadline
        // is longer than the default.
        frames = peer->readUntil([&](const QByteArray &d) { return d.size() >= 512 * 135 + 7; }, 5000);
        QCOMPARE(frames.size(), 512 * 135 + 7);
        QVERIFY(frames.endsWith(end));
        QCOMPARE(frames.left(7), QByteArray::fromHex("01008000000000"));
        // Data offset 0x10 in the first frame shows the bytes just written.
        QCOMPARE(frames.mid(7 + 0x10, 4), QByteArray::fromHex("01020d0a"));
        QCOMPARE(frames.mid(135 * 511 + 3, 4), QByteArray::fromHex("80ff0000"));
    }

    void staysResponsiveWhileTheLineIsFull()
    {
        QVERIFY2(open(), qPrintable(board->errorString()));
        // A full sensor image (1280 x 1024) is far more than the pty holds.
        peer->write("IMAG\r\n");
        // Waits until the board has taken the command, so the image is already being sent when the
        // control request goes out.
        QVERIFY(board->waitForCommand("IMAG"));
        // A board stuck on the full line would not answer at all.
        const QString pong = board->control("ping", TestWaits::conditionMs);
        QVERIFY2(!pong.isNull(), qPrintable(board->errorString()));
        QCOMPARE(pong, QString(""));
        const QByteArray image = peer->readUntil([](const QByteArray &d) { return d.endsWith("$$\r\n"); }, 10000);
        // 1024 rows of 1280 bytes plus CR LF each, then "$$\r\n": 1024 * 1282 + 4 = 1312772 bytes.
        QCOMPARE(image.size(), 1024 * (1280 + 2) + 4);
    }

    // An answer the reader has not taken yet waits for room on the line
    // without spinning: the board is another process on the machine of the
    // program it serves, and a spinning one takes a core from it.
    void sleepsWhileTheLineIsFull()
    {
        QVERIFY2(open(), qPrintable(board->errorString()));
        peer->write("IMAG\r\n");
        QVERIFY(board->waitForCommand("IMAG"));
        const double cpuBefore = cpuSecondsOf(board->processId());
        QElapsedTimer waited;
        waited.start();
        QTest::qWait(1000); // the image stays unread meanwhile
        // CPU time the board used during the wait in which nothing was read.
        const double cpu = cpuSecondsOf(board->processId()) - cpuBefore;
        // A spinning board takes most of the wait even on a busy machine;
        // one asleep on its descriptors takes next to nothing.
        QVERIFY2(cpu >= 0 && cpu < 0.1 * double(waited.elapsed()) / 1000.0, qPrintable(QString::number(cpu)));
        // Reading after the wait proves the image was only held back, not lost.
        const QByteArray image = peer->readUntil([](const QByteArray &d) { return d.endsWith("$$\r\n"); }, 10000);
        QCOMPARE(image.size(), 1024 * (1280 + 2) + 4);
    }

    void commandLogKeepsTheWire()
    {
        QVERIFY2(open(), qPrintable(board->errorString()));
        // SINT 2573 carries CR LF in its value and is still one command.
        const QList<QByteArray> sent{command("SINT", {0x0D, 0x0A}),
                                     command("WVA7", {20, 0}),
                                     "UV8P 0 100\r\n",
                                     "XYZW 1\r\n",
                                     command("RIO3"),
                                     "C:\\x\r\n"};
        for (const QByteArray &c : sent)
            peer->write(c);
        // Waits for one log entry per command sent, six in all.
        QVERIFY(board->waitForLogSize(sent.size()));
        QStringList expected;
        for (const QByteArray &c : sent)
            expected << SimulatedBoard::logLine(c);
        QCOMPARE(board->commandLog(), expected);
        // CR and LF inside a value are logged as \x escapes.
        QCOMPARE(expected.first(), QString("SINT\\x0d\\x0a"));
        // The backslash in "C:\x" is escaped in the log, and unescape gives the original bytes
        // back.
        QCOMPARE(SimulatedBoard::unescape(expected.last()), QByteArray("C:\\x"));
        // The SINT value 0x0D 0x0A, low byte first, is 0x0A0D = 2573, and the record shows it as
        // the exposure.
        QCOMPARE(hexField(peer->request("GINF\r\n"), 10, 4), 2573);
    }

    void unplugAndReplug()
    {
        QVERIFY2(open(), qPrintable(board->errorString()));
        const QString first = board->slavePath();
        // Unplugging removes the slave and the port link, and leaves slavePath empty.
        QVERIFY(board->unplug());
        QVERIFY(board->slavePath().isEmpty());
        QVERIFY(!QFile::exists(board->portPath()));
        // The old peer sees the hang-up. Its read then fails with EIO or returns end of file.
        peer->readFor(100);
        QVERIFY(peer->hungUp);
        QVERIFY(peer->readFailed);
        QVERIFY(peer->readErrno == EIO || peer->readErrno == 0);

        // The old descriptor is still open, so the kernel cannot hand out its number again.
        const QString second = board->replug();
        QVERIFY(second.startsWith("/dev/pts/"));
        // The kernel cannot reuse the number while the old peer still holds its descriptor, so a
        // new slave name is proven.
        QVERIFY(second != first);
        QCOMPARE(QFile::symLinkTarget(board->portPath()), second);
        // A file named "path" next to the link holds the current slave path as text.
        QFile pathFile(QFileInfo(board->portPath()).dir().filePath("path"));
        QVERIFY(pathFile.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(pathFile.readAll()).trimmed(), second);

        // Replaces the peer on the hung-up descriptor with one opened through the refreshed link.
        peer = std::make_unique<Peer>(board->portPath());
        QVERIFY(peer->isOpen());
        QCOMPARE(peer->request("GINF\r\n").size(), 46);
    }

    void firmwareUpdateLeavesTheLine()
    {
        QVERIFY2(open(), qPrintable(board->errorString()));
        // Sent with no CR LF, yet the board still logs it and acts on it.
        peer->write("JDFU");
        QVERIFY(board->waitForCommand("JDFU"));
        peer->readFor(100);
        QVERIFY(peer->hungUp);
        // After the update command the board has left the line, so its current path reads empty.
        QCOMPARE(board->control("path"), QString(""));
    }

    void controlRejectsUnknownRequests()
    {
        QVERIFY2(open(), qPrintable(board->errorString()));
        // An unknown request gives a null string and an error text starting with "ERR". set
        // reports false for an unknown setting.
        QVERIFY(board->control("frobnicate").isNull());
        QVERIFY(board->errorString().startsWith("ERR"));
        QVERIFY(!board->set("no_such_setting", "1"));
        // A rejected request leaves the control link working; ping still answers with an empty
        // string.
        QCOMPARE(board->control("ping"), QString(""));
    }

    // The README's commands: the link and the control socket given as bare
    // names meet in one folder whether or not the runtime folder is set (a
    // root shell has none), and the control client reaches the board there.
    void bareNamesMeetTheControlClient_data()
    {
        QTest::addColumn<bool>("runtimeFolderSet");
        QTest::newRow("runtime folder set") << true;
        QTest::newRow("no runtime folder") << false;
    }
    void bareNamesMeetTheControlClient()
    {
        QFETCH(bool, runtimeFolderSet);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        // Removing the variable first makes the "no runtime folder" row independent of the
        // environment the test runs in.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (runtimeFolderSet)
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // Runs one of the Python tools and returns its exit code. It returns -1 if the tool
        // doesn't finish within 30 s, in which case out is left as it was.
        const auto tool = [&](const QString &script, const QStringList &arguments, QByteArray *out) {
            QProcess process;
            process.setProcessEnvironment(environment);
            process.start(QStringLiteral(VN_PYTHON3), QStringList{QStringLiteral(VN_TOOLS_DIR "/") + script} + arguments);
            if (!process.waitForFinished(30000))
                return -1;
            *out = process.readAllStandardOutput();
            return process.exitCode();
        };

        QByteArray folder;
        QCOMPARE(tool(QStringLiteral("simboard.py"), {QStringLiteral("--print-folder")}, &folder), 0);
        folder = folder.trimmed();
        // Without a runtime folder, the fallback is a folder under /tmp named with the user id.
        const QString expected = runtimeFolderSet ? runtime.path() : QStringLiteral("/tmp/vn-sim-%1").arg(::getuid());
        QCOMPARE(QString::fromLocal8Bit(folder), expected);
        const QFileInfo info(expected);
        // The folder must be a real directory, not a link, owned by the user, with every group and
        // other permission bit cleared.
        QVERIFY(info.isDir() && !info.isSymLink());
        QCOMPARE(info.ownerId(), ::getuid());
        QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                       QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());

        // Names of this run alone: the fallback folder is shared by every
        // simulator of the user.
        const QString name = QStringLiteral("tst-board-%1").arg(QCoreApplication::applicationPid());
        // "--exit-on-stdin-eof" lets the simulator stop when its input closes. The scope guard
        // below also terminates it on any exit from the test.
        QProcess simulator;
        simulator.setProcessEnvironment(environment);
        simulator.start(QStringLiteral(VN_PYTHON3),
                        {QStringLiteral(VN_TOOLS_DIR "/simboard.py"), QStringLiteral("--link"), name,
                         QStringLiteral("--control"), name + QStringLiteral(".ctl"),
                         QStringLiteral("--exit-on-stdin-eof")});
        const auto end = qScopeGuard([&] {
            simulator.terminate();
            simulator.waitForFinished(10000);
        });
        QVERIFY(simulator.waitForReadyRead(30000));
        // The simulator's first output line is its slave path. It is compared with the link target
        // once the control socket exists.
        const QString slave = QString::fromLocal8Bit(simulator.readLine().trimmed());
        const QString link = expected + QLatin1Char('/') + name;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(link + QStringLiteral(".ctl")), TestWaits::endToEndMs);
        QCOMPARE(QFile::symLinkTarget(link), slave);

        QByteArray replies;
        QCOMPARE(tool(QStringLiteral("simboard_control.py"),
                      {QStringLiteral("--control"), name + QStringLiteral(".ctl"), QStringLiteral("ping"),
                       QStringLiteral("get firmware")},
                      &replies),
                 0);
        // One reply line per request, in order. 118 matches the default firmware field of the GINF
        // record.
        QCOMPARE(replies, QByteArray("OK\nOK 118\n"));
        QCOMPARE(tool(QStringLiteral("simboard_control.py"),
                      {QStringLiteral("--control"), name + QStringLiteral(".ctl"), QStringLiteral("fault bogus on")},
                      &replies),
                 1);
        QVERIFY2(replies.startsWith("ERR "), replies.constData());
    }
};

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TstSimBoard)
#include "tst_simboard.moc"
