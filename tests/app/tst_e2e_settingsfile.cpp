// The settings file is read at start-up like every other file then: a named
// pipe or a link to a device at its name does not hold the start. The
// program says so, runs on its defaults and leaves the file where it was.

#include "ProgramUnderTest.h"
#include "SimulatedBoard.h"
#include "TestWaits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <sys/stat.h>

class TstE2eSettingsFile : public QObject
{
    Q_OBJECT

    static constexpr qint64 hugeBytes = qint64(64) << 20;

private Q_SLOTS:
    void oddSettingsFileDoesNotHoldTheStart_data()
    {
        QTest::addColumn<QString>("name"); // in the settings folder
        QTest::addColumn<bool>("pipe");    // else a link to a file past the bound
        QTest::addColumn<QString>("said");
        QTest::newRow("the program's file, a named pipe") << "Brevant/Veltranova.conf" << true << "named pipe";
        QTest::newRow("the program's file, a link to a huge file") << "Brevant/Veltranova.conf" << false << "larger than";
        QTest::newRow("the maker's file, a named pipe") << "Brevant.conf" << true << "named pipe";
    }

    void oddSettingsFileDoesNotHoldTheStart()
    {
        QFETCH(QString, name);
        QFETCH(bool, pipe);
        QFETCH(QString, said);

        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Brevant")));
        const QString settings = home.filePath(name);
        if (pipe) {
            QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
        } else {
            // A link to a device would do the same, but a fault here would
            // then replace the machine's device; a sparse file costs no disk.
            QFile huge(home.filePath(QStringLiteral("huge.conf")));
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(hugeBytes));
            huge.close();
            QVERIFY(QFile::link(huge.fileName(), settings));
        }

        SimulatedBoard board;
        QVERIFY2(board.start(), qPrintable(board.errorString()));
        QProcessEnvironment env = ProgramUnderTest::environment(home, board.portPath(), ProgramUnderTest::freePort());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess app;
        QVERIFY(ProgramUnderTest::start(app, env, QStringLiteral(VN_APP_BINARY), {QStringLiteral("--nogui")}));

        // The handshake reaches the board only once the start has gone past the settings.
        const bool started = board.waitForCommand(QStringLiteral("GADV"), 2 * TestWaits::endToEndMs);
        ProgramUnderTest::stop(app);
        const QByteArray output = app.readAll();
        QVERIFY2(started, output.right(2000).constData());
        const QList<QByteArray> lines = output.split('\n');
        const auto refusal = std::find_if(lines.cbegin(), lines.cend(), [](const QByteArray &line) {
            return line.startsWith("warning: [SETTINGS]");
        });
        QVERIFY2(refusal != lines.cend(), output.right(2000).constData());
        QVERIFY2(refusal->contains(QFile::encodeName(settings)) && refusal->contains(said.toUtf8()),
                 refusal->constData());

        // Left as it was, and not written through on the way out.
        const QFileInfo left(settings);
        QCOMPARE(left.isSymLink(), !pipe);
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(settings).constData(), &info), 0);
        QCOMPARE(S_ISFIFO(info.st_mode), pipe);
        if (!pipe)
            QCOMPARE(QFileInfo(home.filePath(QStringLiteral("huge.conf"))).size(), hugeBytes);
    }
};

QTEST_GUILESS_MAIN(TstE2eSettingsFile)
#include "tst_e2e_settingsfile.moc"
