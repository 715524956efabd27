// The Raman laser's USB-serial adapter on a pseudo-terminal, as a program:
// point VELTRANOVA_LASER_PORT at the path it prints (or at --link) to try the
// laser panel without the adapter. It echoes every frame, as the laser
// acknowledges one, and prints what each frame asks for.
//
//     vn_laser_peer [--link PATH]
//
// The first line on standard output is the pseudo-terminal's path; then one
// line per frame ("laser on", "laser off", "power 42 %", or the bytes of a
// frame it does not know). Ends on TERM or INT, removing the link; the laser
// panel then sees the adapter gone.

#include "LaserEchoPeer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <unistd.h>

namespace
{

// Frames as the laser reads them: 55 AA, L, L - 1 more bytes.
class FrameReader
{
public:
    // Every complete frame of what arrived so far, described.
    QStringList take(const QByteArray &chunk)
    {
        pending += chunk;
        QStringList frames;
        for (;;) {
            const int start = pending.indexOf("\x55\xAA");
            if (start < 0) {
                // A lone 55 at the end may be the start of the next frame.
                pending = pending.endsWith('\x55') ? QByteArray(1, '\x55') : QByteArray();
                return frames;
            }
            pending.remove(0, start);
            if (pending.size() < 3 || pending.size() < 2 + quint8(pending.at(2)))
                return frames;
            const int size = 2 + quint8(pending.at(2));
            frames << describe(pending.left(size));
            pending.remove(0, size);
        }
    }

private:
    static QString describe(const QByteArray &frame)
    {
        const QByteArray command = frame.mid(3, frame.size() - 4);
        if (command == QByteArray(1, '\x01'))
            return QStringLiteral("laser on");
        if (command == QByteArray(1, '\x00'))
            return QStringLiteral("laser off");
        if (command.size() == 3 && command.startsWith(QByteArray("\x04\x00", 2)))
            return QStringLiteral("power %1 %").arg(quint8(command.at(2)));
        return QStringLiteral("frame %1").arg(QString::fromLatin1(frame.toHex(' ')));
    }

    QByteArray pending;
};

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // TERM and INT arrive as readable bytes, handled in the event loop.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &endSignals, nullptr);
    const int signalFd = signalfd(-1, &endSignals, SFD_CLOEXEC);

    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Stands in for the Raman laser's USB-serial adapter."));
    options.addHelpOption();
    const QCommandLineOption linkOption(QStringLiteral("link"),
                                        QStringLiteral("A symbolic link to the pseudo-terminal, made at start."),
                                        QStringLiteral("path"));
    options.addOption(linkOption);
    options.process(app);

    LaserEchoPeer peer;
    if (signalFd < 0 || !peer.open()) {
        std::fprintf(stderr, "vn_laser_peer: %s\n", signalFd < 0 ? "no signal descriptor" : qPrintable(peer.errorString()));
        return 1;
    }
    const QString link = options.value(linkOption);
    if (!link.isEmpty()) {
        // Made again over the link of an earlier run; anything else is kept.
        if (QFileInfo(link).isSymLink())
            QFile::remove(link);
        if (!QFile::link(peer.slavePath(), link)) {
            std::fprintf(stderr, "vn_laser_peer: cannot make the link %s\n", qPrintable(link));
            return 1;
        }
    }
    FrameReader frames;
    peer.setOnReceived([&frames](const QByteArray &chunk) {
        for (const QString &frame : frames.take(chunk))
            say(frame);
    });
    QSocketNotifier ending(signalFd, QSocketNotifier::Read);
    QObject::connect(&ending, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    say(peer.slavePath());
    const int result = app.exec();
    if (!link.isEmpty())
        QFile::remove(link);
    ::close(signalFd);
    return result;
}
