// A save removes only the scratch files that a killed save of the same file
// left: never a file a user or another program made, whatever its name, nor
// one another save is still writing.

#include "FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// How the entry with the row's name is made: a plain file, a FIFO, a file held under an exclusive
// flock, or a symbolic link to another file.
enum class Kind { Regular, NamedPipe, Locked, Link };
enum class Saver { Write, Sibling };

// Sorted so that lists built in different orders compare equal.
QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A Sibling is only constructed and its path checked; nothing is written through it.
void save(Saver saver, const QString &path)
{
    if (saver == Saver::Write)
        QCOMPARE(FileReplacement::write(path, QByteArray("new\n"), false), FileReplacement::Result::Written);
    else
        QVERIFY(!FileReplacement::Sibling(path).path().isEmpty());
}

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Saver)

class TstScratchFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyAbandonedScratchFilesGo_data();
    void onlyAbandonedScratchFilesGo();
    void aKilledSaveLeavesNothingBehind();
};

void TstScratchFiles::onlyAbandonedScratchFilesGo_data()
{
    QTest::addColumn<Saver>("saver");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("removed");

    struct Row {
        const char *what;
        const char *name;
        Kind kind;
        bool removed;
    };
    // Only a regular, unlocked file named ".a.xlsx.vn-unsaved-" plus a suffix is expected to go
    // when a.xlsx is saved; the same name as a FIFO, a link or a locked file stays, as do other
    // names and other files' scratch names.
    const Row rows[] = {
        {"another program's temporary file", ".a.xlsx.Ab12Cd", Kind::Regular, false},
        {"a user's hidden copy", ".a.xlsx.backup", Kind::Regular, false},
        {"a named pipe of a like name", ".a.xlsx.pipe01", Kind::NamedPipe, false},
        {"a killed save's scratch file", ".a.xlsx.vn-unsaved-Ab12Cd", Kind::Regular, true},
        {"a scratch file still being written", ".a.xlsx.vn-unsaved-Ab12Cd", Kind::Locked, false},
        {"a named pipe of a scratch file's name", ".a.xlsx.vn-unsaved-Ab12Cd", Kind::NamedPipe, false},
        {"a link of a scratch file's name", ".a.xlsx.vn-unsaved-Ab12Cd", Kind::Link, false},
        {"a scratch file of another file", ".b.xlsx.vn-unsaved-Ab12Cd", Kind::Regular, false},
    };
    for (const auto &saver : {std::make_pair("write", Saver::Write), std::make_pair("sibling", Saver::Sibling)}) {
        for (const Row &row : rows) {
            QTest::addRow("%s: %s", saver.first, row.what)
                << saver.second << QString::fromLatin1(row.name) << row.kind << row.removed;
        }
    }
}

void TstScratchFiles::onlyAbandonedScratchFilesGo()
{
    QFETCH(Saver, saver);
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    QFETCH(bool, removed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    const QString linked = dir.filePath(QStringLiteral("linked"));
    int lockHolder = -1;
    switch (kind) {
    case Kind::Regular:
        QVERIFY(writeBytes(path, "someone's data\n"));
        break;
    case Kind::NamedPipe:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Kind::Locked:
        QVERIFY(writeBytes(path, "half a workbook"));
        // A second descriptor holds the lock for the whole save, like a save still writing, and is
        // closed only afterwards.
        lockHolder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(lockHolder >= 0);
        QCOMPARE(::flock(lockHolder, LOCK_EX), 0);
        break;
    case Kind::Link:
        QVERIFY(writeBytes(linked, "someone's data\n"));
        // The link's target is read back after the save to show it kept its data.
        QVERIFY(QFile::link(linked, path));
        break;
    }
    const QStringList before = entries(dir.path());

    // Every row saves a.xlsx, so only entries named after it can be scratch files of this save.
    save(saver, dir.filePath(QStringLiteral("a.xlsx")));
    if (lockHolder >= 0)
        ::close(lockHolder);

    QStringList expected = before;
    if (removed)
        expected.removeOne(name);
    // Only Write creates a.xlsx; a Sibling by itself leaves the folder without it.
    if (saver == Saver::Write)
        expected << QStringLiteral("a.xlsx");
    expected.sort();
    QCOMPARE(entries(dir.path()), expected);
    if (kind == Kind::Link) {
        QFile target(linked);
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("someone's data\n"));
    }
}

// A save killed in the middle of its write leaves the file as it was, no
// copy a user could take for a file of theirs, and nothing that the next save
// of that file does not clear.
void TstScratchFiles::aKilledSaveLeavesNothingBehind()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    QVERIFY(writeBytes(path, "old\n"));

    // The save runs in a child process, so it can die mid-write without ending the test.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The callback writes part of the data, flushes it and exits with status 0, so write never
        // returns; the outer _exit(1) runs only if the callback did not reach its own exit.
        FileReplacement::write(path, false, [](QIODevice &file) {
            file.write("half of it");
            static_cast<QFileDevice &>(file).flush();
            ::_exit(0);
            return true;
        });
        ::_exit(1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Status 0 shows that the child died inside the callback, not after write returned.
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Hidden entries are not listed here, so a dot-named scratch file may still exist; the final
    // check shows that the next save clears it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("a.csv")});
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old\n"));

    // The next save of the same file must remove what the killed save left, leaving only a.csv
    // even with hidden entries counted.
    save(Saver::Write, path);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("a.csv")});
}

QTEST_GUILESS_MAIN(TstScratchFiles)
#include "tst_scratchfiles.moc"
