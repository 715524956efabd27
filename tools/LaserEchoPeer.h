#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

// Stands in for the Raman laser's USB-serial adapter on a pseudo-terminal,
// inside the test's own process: whatever arrives on the line is recorded
// and answered as the chosen behaviour says. The answers go out from the
// event loop, which the laser link keeps running while it waits.
//
//     LaserEchoPeer peer;
//     QVERIFY2(peer.open(), qPrintable(peer.errorString()));
//     laser.setPortLister(... peer.slavePath() with the adapter's USB ids ...);
//     peer.setAnswer(LaserEchoPeer::Answer::Silent);
class LaserEchoPeer : public QObject
{
public:
    enum class Answer {
        Echo,      // the bytes back at once
        Split,     // the bytes back in two pieces, 40 ms apart
        ExtraByte, // the bytes back followed by one more
        Silent,    // nothing
    };

    explicit LaserEchoPeer(QObject *parent = nullptr);
    ~LaserEchoPeer() override;

    // Creates the pseudo-terminal; false with errorString() set on failure.
    bool open();
    QString slavePath() const { return slave; }
    QString errorString() const { return error; }

    void setAnswer(Answer value) { answer = value; }
    // Everything received so far, in order.
    QByteArray received() const { return bytes; }
    void clearReceived() { bytes.clear(); }
    // Called with every chunk as it arrives, once it has been answered.
    void setOnReceived(std::function<void(const QByteArray &chunk)> hook) { onReceived = std::move(hook); }
    // Processes events until received() holds exactly these bytes.
    bool waitForReceived(const QByteArray &expected, int timeoutMs = 10000) const;

private:
    void readLine();
    void send(const QByteArray &data);

    int masterFd = -1;
    int slaveFd = -1; // held open so that the line survives the laser closing it
    QSocketNotifier *notifier = nullptr;
    QString slave;
    QString error;
    Answer answer = Answer::Echo;
    QByteArray bytes;
    std::function<void(const QByteArray &)> onReceived;
};
