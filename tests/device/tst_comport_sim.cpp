// The board port against the simulated board: the port found through
// VELTRANOVA_PORT, commands and answers, the board unplugged and back.

#include "ComPort.h"
#include "SimulatedBoard.h"
#include "TestWaits.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

namespace
{

// Reads through the port until done(data) holds or the time runs out.
QByteArray readUntil(const std::function<bool(const QByteArray &)> &done, int timeoutMs = TestWaits::conditionMs)
{
    // Buffer is one larger than each read, which leaves room for the 0 that ComPort::read writes
    // after the data.
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    char buf[8192];
    while (!done(data) && clock.elapsed() < timeoutMs) {
        const int n = ComPort::read(buf, 8191);
        if (n > 0)
            data.append(buf, n);
        else
            QTest::qWait(5);
    }
    return data;
}

QByteArray readLine()
{
    return readUntil([](const QByteArray &d) { return d.endsWith("\r\n"); });
}

bool waitUntilLost(int timeoutMs = TestWaits::conditionMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!ComPort::isLost()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        char buf[64];
        // Keeps reading while waiting, and the result is dropped; only the change to lost matters.
        ComPort::read(buf, 63);
        QTest::qWait(10);
    }
    return true;
}

} // namespace

class TstComPortSim : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimulatedBoard> board;

private slots:
    void init()
    {
        // Each test gets a fresh simulated board, and the environment variable points the port at
        // its path.
        board = std::make_unique<SimulatedBoard>();
        QVERIFY2(board->start(), qPrintable(board->errorString()));
        qputenv(ComPort::portEnvironmentVariable, board->portPath().toLocal8Bit());
    }
    void cleanup()
    {
        board.reset();
        // Unsetting stops a later test from opening this board's vanished path.
        qunsetenv(ComPort::portEnvironmentVariable);
    }

    void commandAndAnswer()
    {
        QVERIFY(!ComPort::open());
        QVERIFY(!ComPort::isLost());
        ComPort::writeString(QStringLiteral("GINF\r\n"));
        const QByteArray record = readLine();
        // A GINF record is 44 characters before the closing CR LF.
        QCOMPARE(record.size(), 44 + 2);
        QVERIFY(record.startsWith("76")); // firmware 118
        ComPort::write(QByteArray("GADV\r\n"));
        QCOMPARE(readLine(), QByteArray("GADV 3 0 0 340 1040 1400 0.0000\r\n"));
        // The board logs each command without its line ending, in the order received.
        QCOMPARE(board->commandLog(), (QStringList{"GINF", "GADV"}));
    }

    void captureArrivesWhole()
    {
        QVERIFY(!ComPort::open());
        const QVector<qint64> expected = board->nextSpectrum();
        ComPort::write(QByteArray("CPI0\r\n"));
        // Each spectrum value comes as two bytes, high byte first, and the answer ends in CR LF:
        // 1024 values give 2050 bytes.
        const int size = expected.size() * 2 + 2;
        const QByteArray data = readUntil([size](const QByteArray &d) { return d.size() >= size; });
        QCOMPARE(data.size(), size);
        QVERIFY(data.endsWith("\r\n"));
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(qint64(quint8(data[2 * i]) << 8 | quint8(data[2 * i + 1])), expected.at(i));
    }

    void unplugIsLostAndReplugReopens()
    {
        QVERIFY(!ComPort::open());
        QVERIFY(board->unplug());
        QVERIFY(waitUntilLost());

        // Writes to the vanished board fail instead of hanging.
        QElapsedTimer clock;
        clock.start();
        // Zero bytes written, and the timer check below shows the call did not block.
        QCOMPARE(ComPort::write(QByteArray("GINF\r\n")), 0);
        QVERIFY2(clock.elapsed() < TestWaits::conditionMs, qPrintable(QString::number(clock.elapsed())));
        // Nothing to open while it is away.
        QVERIFY(ComPort::open());
        QVERIFY(ComPort::isLost());

        // A non-empty return is the board's sign that it is plugged in again, and the next open
        // should find it.
        QVERIFY(!board->replug().isEmpty());
        QVERIFY(!ComPort::open());
        QVERIFY(!ComPort::isLost());
        ComPort::write(QByteArray("GINF\r\n"));
        QCOMPARE(readLine().size(), 44 + 2);
        QVERIFY(board->waitForCommand(QStringLiteral("GINF")));
    }
};

QTEST_GUILESS_MAIN(TstComPortSim)
#include "tst_comport_sim.moc"
