// The session's services for scripts and the module editor: keyed device
// values, and module memory requests: reads wait for a capture in flight,
// writes are refused during captures.

#include "DeviceCommandSet.h"
#include "DeviceSession.h"
#include "DeviceSessionTestAccess.h"
#include "FakeByteLink.h"
#include "ModuleMemoryWrite.h"
#include "ReceiveQueue.h"

#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(DeviceSession::MemoryRequest)

class TstDeviceServices : public QObject
{
    Q_OBJECT

    FakeByteLink *link = nullptr; // owned by the session
    std::unique_ptr<DeviceSession> session;
    std::unique_ptr<ModuleMemoryWrite> write; // the module editor's
    AcquisitionForm panel;
    QList<int> rawModeAtWrite;

    enum Request { Read, BlockRead, WriteStart, Packet };

    DeviceSession::MemoryRequest run(Request request)
    {
        switch (request) {
        case Read:
            return session->readModuleMemory();
        case BlockRead:
            return session->readModuleMemoryBlock(256, 16384);
        case WriteStart:
            return write->begin();
        case Packet:
            // A packet goes out only inside its write.
            if (write->begin() == DeviceSession::MemoryRequest::Sent) {
                link->clearWrites();
                rawModeAtWrite.clear();
            }
            break;
        }
        const QByteArray packet = QByteArray::fromHex("0200000000000000").left(7);
        return write->packet(packet.constData(), int(packet.size()));
    }

private Q_SLOTS:
    void init()
    {
        auto fake = std::make_unique<FakeByteLink>();
        link = fake.get();
        session = std::make_unique<DeviceSession>(std::move(fake));
        DeviceSessionTestAccess::checkTurns(*session, *link);
        write = std::make_unique<ModuleMemoryWrite>(*session);
        panel = AcquisitionForm();
        rawModeAtWrite.clear();
        session->setFormReader([this] { return panel; });
        link->setResponder(
            [this](const QByteArray &, FakeByteLink &) { rawModeAtWrite << ReceiveQueue::rawTransferMode; });
        session->supervise();
        ReceiveQueue::rawTransferMode = 0;
    }

    void cleanup()
    {
        // Only the turn holding the board's link writes to it.
        QCOMPARE(DeviceSessionTestAccess::writtenOutsideTurn(*link), QByteArray());
        write.reset();
        session.reset();
        ReceiveQueue::rawTransferMode = 0;
    }

    void memoryRequests_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<int>("rawMode"); // during the write and after it
        QTest::newRow("whole read") << int(Read) << QByteArray("RMMEM\r\n") << 1;
        QTest::newRow("block read") << int(BlockRead) << QByteArray("RMMEMB 256 16384\r\n") << 1;
        QTest::newRow("write start") << int(WriteStart) << QByteArray("WMMEM\r\n") << 0;
        QTest::newRow("packet unchanged") << int(Packet) << QByteArray::fromHex("02000000000000") << 0;
    }

    void memoryRequests()
    {
        QFETCH(int, request);
        QFETCH(QByteArray, wire);
        QFETCH(int, rawMode);
        QCOMPARE(run(Request(request)), DeviceSession::MemoryRequest::Sent);
        QVERIFY(session->lastMemoryRequestSent());
        QCOMPARE(link->writes(), QList<QByteArray>{wire});
        // Frames may follow the command at once: the mode is set before it goes out.
        QCOMPARE(rawModeAtWrite, QList<int>{rawMode});
        QCOMPARE(ReceiveQueue::rawTransferMode, rawMode);
    }

    void writesRefusedDuringACapture_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<bool>("liveFeed");
        QTest::addColumn<int>("capturesRemaining");
        QTest::newRow("write start, series") << int(WriteStart) << false << 5;
        QTest::newRow("write start, single capture") << int(WriteStart) << false << 1;
        QTest::newRow("packet, live feed") << int(Packet) << true << 0;
    }

    void writesRefusedDuringACapture()
    {
        QFETCH(int, request);
        QFETCH(bool, liveFeed);
        QFETCH(int, capturesRemaining);
        panel.liveFeed = liveFeed;
        DeviceSessionTestAccess::flags(*session).capturesRemaining = capturesRemaining;
        QCOMPARE(run(Request(request)), DeviceSession::MemoryRequest::RefusedDuringCapture);
        QVERIFY(!session->lastMemoryRequestSent());
        QVERIFY(link->writes().isEmpty());
        QCOMPARE(ReceiveQueue::rawTransferMode, 0);
    }

    void readWaitsForTheCaptureInFlight_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("whole read") << int(Read) << QByteArray("RMMEM\r\n");
        QTest::newRow("block read") << int(BlockRead) << QByteArray("RMMEMB 256 16384\r\n");
    }

    // Live view pauses for a module read (the one at connection after a
    // replug): the read goes out once the capture in flight ends, no capture
    // starts until its transfer has ended, and live view then goes on.
    void readWaitsForTheCaptureInFlight()
    {
        QFETCH(int, request);
        QFETCH(QByteArray, wire);
        DeviceSession::LinkState &s = DeviceSessionTestAccess::flags(*session);
        s.deviceState = int(ConnectionState::Ready);
        s.captureAllowed = true;
        panel.liveFeed = true;
        session->tick();
        QCOMPARE(link->writtenLines(), QStringList{"CPI0"});
        QVERIFY(s.captureInFlight);

        QCOMPARE(run(Request(request)), DeviceSession::MemoryRequest::Waiting);
        QVERIFY(session->lastMemoryRequestSent());
        session->tick();
        QCOMPARE(link->writes().size(), 1);
        QCOMPARE(ReceiveQueue::rawTransferMode, 0);

        // The capture ends (as its last piece would end it).
        s.captureInFlight = false;
        session->tick();
        QCOMPARE(link->writes().mid(1), QList<QByteArray>{wire});
        QCOMPARE(rawModeAtWrite.last(), 1);
        session->tick();
        QCOMPARE(link->writes().size(), 2);

        // The editor giving up lets live view go on, once the board has
        // answered a TEST: the transfer may still be sending.
        session->endModuleMemoryRead();
        session->tick();
        QCOMPARE(link->writtenLines().mid(2), QStringList{"TEST"});
        link->feed("128-128\r\n");
        session->tick();
        QCOMPARE(link->writtenLines().mid(2), QStringList({"TEST", "CPI0"}));
    }

    // A read given up before its end frame came (the editor's time-out): its
    // frames may still come, and the next read waits until the board has
    // answered a TEST, so they are never taken for the next read's.
    void givenUpReadHoldsTheNextUntilTheLinkIsInStep()
    {
        DeviceSessionTestAccess::flags(*session).deviceState = int(ConnectionState::Ready);
        QSignalSpy frames(session.get(), &DeviceSession::rawTransferFrame);
        QCOMPARE(run(BlockRead), DeviceSession::MemoryRequest::Sent);
        session->endModuleMemoryRead();
        QCOMPARE(run(BlockRead), DeviceSession::MemoryRequest::Waiting);
        session->tick();
        QCOMPARE(link->writtenLines(), QStringList({"RMMEMB 256 16384", "TEST"}));
        QCOMPARE(ReceiveQueue::rawTransferMode, 0);
        // The late read's last data frame and end frame, then the TEST's answer.
        link->feed(QByteArray::fromHex("010004000001000041424344") + QByteArray::fromHex("02000000000000") +
                   "\r\n128-128\r\n");
        session->tick();
        QCOMPARE(link->writtenLines(), QStringList({"RMMEMB 256 16384", "TEST", "RMMEMB 256 16384"}));
        QCOMPARE(ReceiveQueue::rawTransferMode, 1);
        QCOMPARE(frames.count(), 0);
        session->endModuleMemoryRead();
    }

    // A read that ended with its end frame owes nothing: no TEST.
    void completedReadOwesNothing()
    {
        DeviceSessionTestAccess::flags(*session).deviceState = int(ConnectionState::Ready);
        QCOMPARE(run(BlockRead), DeviceSession::MemoryRequest::Sent);
        link->feed(QByteArray::fromHex("02000000000000"));
        session->tick();
        QCOMPARE(ReceiveQueue::rawTransferMode, 0);
        session->endModuleMemoryRead();
        QCOMPARE(run(BlockRead), DeviceSession::MemoryRequest::Sent);
        QCOMPARE(link->writtenLines(), QStringList({"RMMEMB 256 16384", "RMMEMB 256 16384"}));
        session->endModuleMemoryRead();
    }

    // Between two captures of live view nothing is in flight: the read goes at once.
    void readBetweenCapturesGoesAtOnce()
    {
        DeviceSession::LinkState &s = DeviceSessionTestAccess::flags(*session);
        s.deviceState = int(ConnectionState::Ready);
        s.captureAllowed = true;
        panel.liveFeed = true;
        QCOMPARE(run(BlockRead), DeviceSession::MemoryRequest::Sent);
        session->tick();
        QCOMPARE(link->writtenLines(), QStringList{"RMMEMB 256 16384"});
    }

    void abortDropsAWaitingRead()
    {
        DeviceSessionTestAccess::flags(*session).captureInFlight = true;
        QCOMPARE(run(Read), DeviceSession::MemoryRequest::Waiting);
        session->abort();
        DeviceSessionTestAccess::flags(*session).deviceState = int(ConnectionState::Ready);
        session->tick();
        QVERIFY(link->writes().isEmpty());
    }

    // A read whose command did not go out leaves the queue in text mode, and
    // the editor hears of it.
    void failedReadReturnsToTextMode()
    {
        link->setWriteLimit(0);
        QCOMPARE(run(Read), DeviceSession::MemoryRequest::NotSent);
        QVERIFY(!session->lastMemoryRequestSent());
        QCOMPARE(ReceiveQueue::rawTransferMode, 0);
        link->setWriteLimit(3);
        QCOMPARE(run(Packet), DeviceSession::MemoryRequest::NotSent);
    }

    void givenUpReadReturnsToTextMode()
    {
        run(BlockRead);
        QCOMPARE(ReceiveQueue::rawTransferMode, 1);
        session->endModuleMemoryRead();
        QCOMPARE(ReceiveQueue::rawTransferMode, 0);
        // Text answers are cut into lines again.
        session->queue().receive(QByteArray("GBTP 23.5\r\n"));
        QVERIFY(session->queue().firstRecord());
        QCOMPARE(session->queue().firstRecord()->type, AnswerType::ANSWER);
    }

    // A read holds the link until its answer has come, however long the
    // board takes within the wait: the next exchange never goes out between
    // the read and its answer, and goes once the answer is in.
    void readHoldsTheLinkUntilItsAnswer_data()
    {
        QTest::addColumn<int>("key"); // a device value; 0 the ADC readings
        QTest::addColumn<QString>("read");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("device value") << 1 << "GBTP" << QByteArray("GBTP 12.5\r\n");
        QTest::newRow("ADC readings") << 0 << "UV8R" << QByteArray("UV8R 1 2 3 4\r\n");
    }
    void readHoldsTheLinkUntilItsAnswer()
    {
        QFETCH(int, key);
        QFETCH(QString, read);
        QFETCH(QByteArray, answer);
        DeviceSessionTestAccess::flags(*session).deviceState = int(ConnectionState::Ready);
        qint64 nowMs = 0;
        session->setClock([&nowMs] { return nowMs; });
        QStringList answers;
        connect(session.get(), &DeviceSession::answerReceived, this,
                [&answers](AnswerDispatch::AnswerRoute, const QByteArray &line) { answers << QString::fromLatin1(line); });
        QVERIFY(key == 0 ? session->requestAdcReadings() : session->requestDeviceValue(quint32(key)));
        QVERIFY(session->writeDeviceValue(2, 7));
        nowMs += 999; // within the read's wait for its answer
        session->tick();
        QCOMPARE(link->writtenLines(), QStringList{read});

        link->feed(answer);
        session->tick();
        QCOMPARE(link->writtenLines(), QStringList({read, "SNBR 7"}));
        QCOMPARE(answers, QStringList{QString::fromLatin1(answer.chopped(2))});
    }

    void keyedValues()
    {
        QVERIFY(session->writeDeviceValue(2, 7));
        QVERIFY(session->writeDeviceValue(3, -2));
        QVERIFY(!session->writeDeviceValue(4, 1));
        QVERIFY(session->requestDeviceValue(1));
        QVERIFY(!session->requestDeviceValue(4));
        QCOMPARE(link->writtenLines(), QStringList({"SNBR 7", "SSTR -2", "GBTP"}));
    }
};

QTEST_GUILESS_MAIN(TstDeviceServices)
#include "tst_deviceservices.moc"
