// The one way readers open a file a user picked: a regular file opens as
// QFile would open it; anything else is refused at once, saying why.

#include "PipeRelease.h"
#include "ReadableFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TstReadableFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aRegularFileReadsAsWritten();
    void refusals_data();
    void refusals();
    void readAllStopsAtItsBound_data();
    void readAllStopsAtItsBound();
};

// Through a link and in text mode: CR LF reads as LF, the size is the file's.
void TstReadableFile::aRegularFileReadsAsWritten()
{
    QTemporaryDir dir;
    QFile written(dir.filePath(QStringLiteral("a.csv")));
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write("x,A\r\n1,2\r\n");
    written.close();
    QVERIFY(QFile::link(written.fileName(), dir.filePath(QStringLiteral("link.csv"))));

    QFile file(dir.filePath(QStringLiteral("link.csv")));
    QVERIFY(!ReadableFile::open(file, QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(file.size(), qint64(10));
    QCOMPARE(file.readAll(), QByteArray("x,A\n1,2\n"));
}

void TstReadableFile::refusals_data()
{
    QTest::addColumn<QString>("name"); // in a folder holding "pipe" (a FIFO) and "folder"
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.csv" << "No such file or directory";
    QTest::newRow("named pipe") << "pipe" << "it is a named pipe (FIFO), not a file.";
    QTest::newRow("link to a named pipe") << "link" << "it is a named pipe (FIFO), not a file.";
    QTest::newRow("folder") << "folder" << "it is a folder, not a file.";
    QTest::newRow("device") << "/dev/zero" << "it is a device, not a file.";
    QTest::newRow("no name") << "" << "No such file or directory";
}

void TstReadableFile::refusals()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("pipe")), dir.filePath(QStringLiteral("link"))));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));

    QFile file(name.isEmpty() || name.startsWith(QLatin1Char('/')) ? name : dir.filePath(name));
    // An open that blocks on the pipe is released after a while, and fails
    // here instead of holding the test until it is killed.
    PipeRelease release(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))));
    const ReadableFile::Refusal refused = ReadableFile::open(file);
    QVERIFY2(!release.hadToRelease(), "the open waited for a writer");
    QCOMPARE(refused.why, reason);
    QCOMPARE(refused.notAFile, reason.endsWith(QStringLiteral("not a file.")));
    QVERIFY(!file.isOpen());
}

void TstReadableFile::readAllStopsAtItsBound_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("bound");
    QTest::newRow("below the bound") << qint64(9) << qint64(10);
    QTest::newRow("at the bound") << qint64(10) << qint64(10);
    QTest::newRow("one byte past it") << qint64(11) << qint64(10);
    // More than a QByteArray holds: refused before anything is read.
    QTest::newRow("sparse, past 4 GiB") << (qint64(4) << 30) + 1 << (qint64(1) << 20);
}

void TstReadableFile::readAllStopsAtItsBound()
{
    QFETCH(qint64, size);
    QFETCH(qint64, bound);
    QTemporaryDir dir;
    QFile written(dir.filePath(QStringLiteral("a.bin")));
    QVERIFY(written.open(QIODevice::WriteOnly) && written.resize(size));
    written.close();

    const ReadableFile::Contents read = ReadableFile::readAll(written.fileName(), bound);
    if (size <= bound) {
        QVERIFY2(!read.refusal, qPrintable(read.refusal.why));
        QCOMPARE(read.bytes, QByteArray(int(size), '\0'));
    } else {
        QVERIFY(read.refusal.tooLarge);
        QVERIFY(read.refusal.isOdd());
        QVERIFY2(read.refusal.why.startsWith(QStringLiteral("it is larger than")), qPrintable(read.refusal.why));
        QVERIFY(read.bytes.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TstReadableFile)
#include "tst_readablefile.moc"
