#pragma once

#include "ByteLink.h"

#include <QByteArray>
#include <QList>

#include <functional>

// An in-memory link for tests: records every write, hands out the bytes fed
// to it, and can play a board through a responder that answers each write.
class FakeByteLink : public ByteLink
{
public:
    // Called with each write's bytes (as far as they were taken); may feed answers.
    using Responder = std::function<void(const QByteArray &written, FakeByteLink &link)>;

    FakeByteLink() = default;
    ~FakeByteLink() override;
    FakeByteLink(const FakeByteLink &) = delete;
    FakeByteLink &operator=(const FakeByteLink &) = delete;

    bool open() override;
    bool isLost() override { return !opened || lost; }
    int read(char *buf, int n) override;
    int write(const char *data, int n) override;
    // -1 unless watchable: then readable exactly while fed bytes wait or the
    // line is hung up, as a serial port's descriptor is.
    int descriptor() const override;
    QStringList portFolders() const override { return folders; }
    bool portAbsent() const override { return !present; }
    QString openError() const override { return opened || !present ? QString() : refusal; }

    // Bytes the next reads hand out.
    void feed(const QByteArray &bytes);
    // Gives the link a descriptor to watch (a pipe); false when none could be made.
    bool setWatchable();
    void setResponder(Responder r) { responder = std::move(r); }
    // Bytes one write takes at most; -1 takes everything, 0 refuses all.
    void setWriteLimit(int bytes) { writeLimit = bytes; }
    // Bytes one read hands out at most (a tty gives 4095).
    void setReadChunk(int bytes) { readChunk = bytes; }
    void setOpenSucceeds(bool succeeds) { openSucceeds = succeeds; }
    // What a refused open says is wrong with the port.
    void setRefusal(const QString &why) { refusal = why; }
    // Absent, the port does not open and portAbsent() says so.
    void setPortPresent(bool isPresent) { present = isPresent; }
    void setPortFolders(const QStringList &watched) { folders = watched; }
    int openCalls() const { return opens; }
    // The line hangs up (true) until the next successful open; a watched
    // descriptor turns readable, as a hung-up tty's does.
    void setLost(bool isLost);

    // Asked at each write, taken or not: false means no turn holds the
    // board's link, and the write is kept among writesOutsideTurn().
    void setTurnCheck(std::function<bool()> held) { linkHeld = std::move(held); }
    const QList<QByteArray> &writesOutsideTurn() const { return outsideTurn; }

    // Every write as it went out, in order.
    const QList<QByteArray> &writes() const { return sent; }
    // The writes, each without a trailing CR LF, as text lines.
    QStringList writtenLines() const;
    void clearWrites() { sent.clear(); }
    int pendingBytes() const { return int(incoming.size()); }
    int readCalls() const { return reads; }

private:
    Responder responder;
    std::function<bool()> linkHeld;
    QList<QByteArray> outsideTurn;
    QByteArray incoming;
    QList<QByteArray> sent;
    int writeLimit = -1;
    int readChunk = 4095;
    int reads = 0;
    bool openSucceeds = true;
    QString refusal;
    bool present = true;
    QStringList folders;
    int opens = 0;
    bool opened = false;
    bool lost = false;
    int wakePipe[2] = {-1, -1}; // pipe holding one byte while bytes wait
    void updateSignal();
};
