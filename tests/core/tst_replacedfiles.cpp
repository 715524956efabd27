// A save replaces the file a user means and keeps it as its owner had it: a
// name as long as a folder takes is saved, another user's link in a shared
// folder is not followed, and root's save leaves the file its owner's.

#include "FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The two ways a row saves: calling write directly, or filling a Sibling's path and then writing
// its content.
enum class Saver { Write, Sibling };

// Returns an empty array when the file cannot be opened, so a missing file and an empty file
// compare alike.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the open succeeds and every byte is written.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Users no test runs as.
constexpr uint someUser = 65534;
// Only tests that skip unless run as root pass these to chown or lchown; otherUser serves as a
// group id.
constexpr uint otherUser = 65533;

} // namespace

// Registers Saver so it can fill a QTest data column.
Q_DECLARE_METATYPE(Saver)

class TstReplacedFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void longNamesAreSaved_data();
    void longNamesAreSaved();
    void linkRule_data();
    void linkRule();
    void linksInASharedFolder_data();
    void linksInASharedFolder();
    void ownerAndGroupAreKept();
};

void TstReplacedFiles::longNamesAreSaved_data()
{
    QTest::addColumn<Saver>("saver");
    QTest::addColumn<QString>("name");

    const QString eAcute = QString(QChar(0xe9));    // two bytes in UTF-8
    const QString euro = QString(QChar(0x20ac));    // three bytes
    const QString clef = QString::fromUcs4(U"\U0001D11E"); // four bytes, a surrogate pair
    // Each name encodes to at most 255 bytes in UTF-8: 127 × 2 + 1 = 255, 85 × 3 = 255, and 63 × 4
    // + 3 = 255; each clef is also two UTF-16 units.
    const std::pair<const char *, QString> names[] = {
        {"236 bytes", QString(236, QLatin1Char('a'))},
        {"237 bytes", QString(237, QLatin1Char('a'))},
        {"255 bytes", QString(255, QLatin1Char('a'))},
        {"255 bytes of two-byte letters and one", eAcute.repeated(127) + QLatin1Char('a')},
        {"255 bytes of three-byte signs", euro.repeated(85)},
        {"255 bytes of four-byte signs and three", clef.repeated(63) + QStringLiteral("abc")},
    };
    // Every name is tried with both savers, giving twelve rows.
    for (const auto &saver : {std::make_pair("write", Saver::Write), std::make_pair("sibling", Saver::Sibling)}) {
        for (const auto &name : names)
            QTest::addRow("%s, %s", saver.first, name.first) << saver.second << name.second;
    }
}

void TstReplacedFiles::longNamesAreSaved()
{
    QFETCH(Saver, saver);
    QFETCH(QString, name);
    // Guards the data itself: a name past NAME_MAX could not be created, so the test would fail
    // for the wrong reason.
    QVERIFY(QFile::encodeName(name).size() <= NAME_MAX);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    QVERIFY(writeBytes(path, "old\n"));

    // Twice: the second save finds the first one's scratch name free again.
    for (int round = 0; round < 2; ++round) {
        // Each round writes different bytes ("new 0\n", then "new 1\n"), so the second save is
        // seen to replace the first.
        const QByteArray bytes = "new " + QByteArray::number(round) + '\n';
        if (saver == Saver::Write) {
            QCOMPARE(FileReplacement::write(path, bytes, false), FileReplacement::Result::Written);
        } else {
            // An empty path means Sibling refused; a path it gives must also have a name that fits
            // within NAME_MAX.
            FileReplacement::Sibling sibling(path);
            QVERIFY(!sibling.path().isEmpty());
            QVERIFY(QFile::encodeName(QFileInfo(sibling.path()).fileName()).size() <= NAME_MAX);
            QVERIFY(writeBytes(sibling.path(), bytes));
            // The sibling's bytes are then saved over path through write, so both savers end in
            // the same call.
            QCOMPARE(FileReplacement::write(path, contentOf(sibling.path()), false), FileReplacement::Result::Written);
        }
        QCOMPARE(contentOf(path), bytes);
        // Only the saved name may remain after each round, so neither a scratch file nor the
        // sibling may be left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{name});
    }
}

void TstReplacedFiles::linkRule_data()
{
    // The link rule is checked on raw owner ids and folder mode bits, so no files are needed and
    // every row runs as any user.
    QTest::addColumn<uint>("linkOwner");
    QTest::addColumn<uint>("folderOwner");
    QTest::addColumn<uint>("folderMode");
    QTest::addColumn<uint>("follower");
    QTest::addColumn<bool>("followed");

    const uint me = 1000;
    const uint other = 2000;
    const uint third = 3000;
    const uint root = 0;
    const uint shared = S_IFDIR | S_ISVTX | 0777;   // /tmp
    const uint sticky = S_IFDIR | S_ISVTX | 0775;   // others may not write
    const uint open = S_IFDIR | 0777;               // not sticky
    const uint own = S_IFDIR | 0755;
    struct Row {
        const char *what;
        uint linkOwner, folderOwner, folderMode, follower;
        bool followed;
    };
    // In these rows a link is refused only in a folder that is both sticky and writable by all,
    // and only when the link's owner is neither the saver nor the folder's owner; being root or
    // owning the folder does not lift this.
    const Row rows[] = {
        {"shared: my link in root's folder", me, root, shared, me, true},
        {"shared: root's link in root's folder", root, root, shared, me, true},
        {"shared: another's link in root's folder", other, root, shared, me, false},
        {"shared: another's link in my folder", other, me, shared, me, false},
        {"shared: another's link in that user's folder", other, other, shared, me, true},
        {"shared: another's link in a third user's folder", other, third, shared, me, false},
        {"shared: a user's link in root's folder, root saving", other, root, shared, root, false},
        {"shared: root's own link, root saving", root, root, shared, root, true},
        {"sticky, not writable by all: another's link", other, root, sticky, me, true},
        {"writable by all, not sticky: another's link", other, root, open, me, true},
        {"own folder: another's link", other, me, own, me, true},
    };
    for (const Row &row : rows)
        QTest::newRow(row.what) << row.linkOwner << row.folderOwner << row.folderMode << row.follower << row.followed;
}

void TstReplacedFiles::linkRule()
{
    QFETCH(uint, linkOwner);
    QFETCH(uint, folderOwner);
    QFETCH(uint, folderMode);
    QFETCH(uint, follower);
    QFETCH(bool, followed);
    QCOMPARE(FileReplacement::mayFollowLink(linkOwner, folderOwner, folderMode, follower), followed);
}

void TstReplacedFiles::linksInASharedFolder_data()
{
    QTest::addColumn<Saver>("saver");
    QTest::addColumn<bool>("mine"); // the link is this user's, else another user's
    for (const auto &saver : {std::make_pair("write", Saver::Write), std::make_pair("sibling", Saver::Sibling)}) {
        QTest::addRow("%s, my own link", saver.first) << saver.second << true;
        QTest::addRow("%s, another user's link", saver.first) << saver.second << false;
    }
}

// A link "report.csv" in a shared folder to a file elsewhere: followed when it
// is the saver's, refused (and the file it names untouched) when another
// user made it.
void TstReplacedFiles::linksInASharedFolder()
{
    QFETCH(Saver, saver);
    QFETCH(bool, mine);
    if (!mine && ::geteuid() != 0)
        QSKIP("only root can give a link to another user");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
    // Sticky and writable by all, like the shared rows of linkRule, so the owner of the link
    // decides the outcome.
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), S_ISVTX | 0777), 0);
    const QString target = dir.filePath(QStringLiteral("thesis.csv"));
    QVERIFY(writeBytes(target, "my thesis\n"));
    const QString link = shared + QStringLiteral("/report.csv");
    QVERIFY(QFile::link(target, link));
    if (!mine)
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), someUser, someUser), 0);

    if (saver == Saver::Write)
        QCOMPARE(FileReplacement::write(link, QByteArray("report\n"), false),
                 mine ? FileReplacement::Result::Written : FileReplacement::Result::LinkRefused);
    else
        QCOMPARE(FileReplacement::Sibling(link).path().isEmpty(), !mine);

    // In every case the link survives as a link rather than being replaced by a regular file.
    QVERIFY(QFileInfo(link).isSymLink());
    // Only a write through one's own link reaches the target; a Sibling by itself writes nothing,
    // and a refused write leaves the thesis as it was.
    QCOMPARE(contentOf(target),
             QByteArray(mine && saver == Saver::Write ? "report\n" : "my thesis\n"));
    // Nothing but the link may be left in the shared folder, hidden and system entries included.
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("report.csv")});
}

// Root saving over another user's file (through a link too): the file stays
// that user's and group's, with its mode.
void TstReplacedFiles::ownerAndGroupAreKept()
{
    if (::geteuid() != 0)
        QSKIP("only root can save over another user's file");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    QVERIFY(writeBytes(path, "old\n"));
    const QByteArray name = QFile::encodeName(path);
    // Owner and group are set to two different ids, so a save that swapped or reset either one
    // fails a check below.
    QCOMPARE(::chown(name.constData(), someUser, otherUser), 0);
    QCOMPARE(::chmod(name.constData(), 0640), 0);
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    QVERIFY(QFile::link(path, link));

    // The file is saved by its path first, then through the link; each time, owner, group, mode
    // and content are checked on the path.
    for (const QString &saved : {path, link}) {
        QCOMPARE(FileReplacement::write(saved, QByteArray("new\n"), false), FileReplacement::Result::Written);
        struct stat info {};
        QCOMPARE(::stat(name.constData(), &info), 0);
        QCOMPARE(uint(info.st_uid), someUser);
        QCOMPARE(uint(info.st_gid), otherUser);
        // Only the permission bits are compared; the file-type bits of st_mode are masked off.
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
        QCOMPARE(contentOf(path), QByteArray("new\n"));
    }
}

QTEST_GUILESS_MAIN(TstReplacedFiles)
#include "tst_replacedfiles.moc"
