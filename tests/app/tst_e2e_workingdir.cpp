// The program started from a foreign current directory reads its run-time
// files from its own folder. A copy of the program sits in a folder with a
// reflectance file; the current directory holds another. Each file has one
// bad line, so the warning names the file that was read.

#include "SimulatedBoard.h"
#include "TestWaits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TstE2eWorkingDir : public QObject
{
    Q_OBJECT

    static bool writeCoefficients(const QString &folder)
    {
        if (!QDir().mkpath(folder + QStringLiteral("/utils")))
            return false;
        QFile file(folder + QStringLiteral("/utils/reflectiveCoefficients.txt"));
        return file.open(QIODevice::WriteOnly) && file.write("400 1.0\nnot-a-number\n900 1.0\n") > 0;
    }

private Q_SLOTS:
    void runtimeFilesComeFromTheProgramFolder()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString programFolder = root.filePath(QStringLiteral("program"));
        const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
        QVERIFY(writeCoefficients(programFolder));
        QVERIFY(writeCoefficients(elsewhere));
        const QString program = programFolder + QStringLiteral("/veltranova");
        QVERIFY(QFile::copy(QStringLiteral(VN_APP_BINARY), program));

        SimulatedBoard board;
        QVERIFY2(board.start(), qPrintable(board.errorString()));

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELTRANOVA_PORT"), board.portPath());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), root.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.path());
        env.insert(QStringLiteral("TMPDIR"), root.path()); // its own instance locks
        app.setProcessEnvironment(env);
        app.setWorkingDirectory(elsewhere);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(program, {QStringLiteral("--nogui")});
        QVERIFY(app.waitForStarted());

        // The handshake ends with the spectral axis, which reads the file.
        QByteArray output;
        const QByteArray expected =
            QFile::encodeName(programFolder + QStringLiteral("/utils/reflectiveCoefficients.txt"));
        QDeadlineTimer deadline(TestWaits::endToEndMs);
        while (!output.contains(expected) && !deadline.hasExpired() && app.state() == QProcess::Running) {
            app.waitForReadyRead(200);
            output += app.readAll();
        }
        app.terminate();
        if (!app.waitForFinished(3000)) {
            app.kill();
            app.waitForFinished(3000);
        }
        output += app.readAll();
        QVERIFY2(output.contains(expected), output.right(2000).constData());
        QVERIFY(!output.contains(QFile::encodeName(elsewhere + QStringLiteral("/utils"))));
    }
};

QTEST_GUILESS_MAIN(TstE2eWorkingDir)
#include "tst_e2e_workingdir.moc"
