#pragma once

// The situations in which a save cannot write its file, laid out in a
// folder, with the reason a failed save gives for each: shared by the tests
// of every save, so that each says the same why after its own lead.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace SaveFailures
{

// Who sees the failure: permissions do not hold for the superuser, and only
// the superuser can give a link to another user.
enum class Saver { Anyone, NotRoot, Root };

struct Situation {
    const char *name;
    QString fileName; // in the folder, without the suffix
    QString why;      // %1: the folder, %2: the suffix
    Saver saver;
};

// A user no test runs as.
constexpr uint anotherUser = 65534;

inline QList<Situation> situations()
{
    return {
        {"missing folder", "no/such/a", "The folder %1/no/such does not exist.", Saver::Anyone},
        {"a file where the folder is", "plain/a", "%1/plain is a file, not a folder.", Saver::Anyone},
        {"a folder of the file's name", "taken", "%1/taken.%2 is a folder, not a file.", Saver::Anyone},
        {"read-only file", "locked", "The file %1/locked.%2 is read-only.", Saver::NotRoot},
        {"read-only folder", "closed/a", "No permission to write in the folder %1/closed.", Saver::NotRoot},
        {"another user's link in a shared folder", "shared/report",
         "%1/shared/report.%2 is a link another user made in a shared folder; it was not followed.", Saver::Root},
    };
}

// The columns of a situation: "fileName", "why" and "saver".
inline void addColumns()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("why");
    QTest::addColumn<int>("saver");
}

// The columns and a row per situation.
inline void addRows()
{
    addColumns();
    for (const Situation &situation : situations())
        QTest::newRow(situation.name) << situation.fileName << situation.why << int(situation.saver);
}

// Every situation laid out in a folder of its own for files of one suffix,
// for the current row of a test; the folder closed to this user is opened
// again when it goes.
class Folder
{
public:
    explicit Folder(const QString &suffix) : suffix(suffix)
    {
        QFETCH(QString, fileName);
        QFETCH(QString, why);
        QFETCH(int, saver);
        rowFile = fileName;
        rowWhy = why;
        rowSaver = Saver(saver);
        const QDir folder(dir.path());
        const QString shared = dir.filePath(QStringLiteral("shared"));
        const QString link = path(QStringLiteral("shared/report"));
        ready = dir.isValid() && write(dir.filePath(QStringLiteral("plain")), "a file") &&
                folder.mkdir(QStringLiteral("taken.") + suffix) && write(path(QStringLiteral("locked")), "kept") &&
                QFile::setPermissions(path(QStringLiteral("locked")), QFileDevice::ReadOwner) &&
                folder.mkdir(QStringLiteral("closed")) &&
                QFile::setPermissions(dir.filePath(QStringLiteral("closed")),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner) &&
                folder.mkdir(QStringLiteral("shared")) &&
                ::chmod(QFile::encodeName(shared).constData(), S_ISVTX | 0777) == 0 &&
                write(path(QStringLiteral("thesis")), "my thesis") && QFile::link(path(QStringLiteral("thesis")), link);
        // Another user's link only where this user may give it away.
        if (ready && ::geteuid() == 0)
            ready = ::lchown(QFile::encodeName(link).constData(), anotherUser, anotherUser) == 0;
    }
    ~Folder()
    {
        QFile::setPermissions(dir.filePath(QStringLiteral("closed")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    bool isReady() const { return ready; }
    // Why this process cannot see the row's failure (QSKIP it); null when it can.
    const char *unseenBecause() const
    {
        if (rowSaver == Saver::NotRoot && ::geteuid() == 0)
            return "the superuser writes whatever the permissions say";
        if (rowSaver == Saver::Root && ::geteuid() != 0)
            return "only the superuser can give a link to another user";
        return nullptr;
    }
    QString path(const QString &fileName) const { return dir.filePath(fileName + QLatin1Char('.') + suffix); }
    // The file the row saves, and the reason its failed save gives (empty: none).
    QString target() const { return path(rowFile); }
    QString why() const { return rowWhy.isEmpty() ? QString() : rowWhy.arg(QDir(dir.path()).absolutePath(), suffix); }
    // What a failed save of the row says after lead.
    QString said(const QString &lead) const { return lead + QLatin1Char('\n') + why(); }

    // Whether the save left every file there as it was and made none.
    bool untouched() const
    {
        return contentOf(path(QStringLiteral("locked"))) == "kept" &&
               contentOf(path(QStringLiteral("thesis"))) == "my thesis" &&
               QFileInfo(path(QStringLiteral("shared/report"))).isSymLink() &&
               QDir(dir.filePath(QStringLiteral("closed")))
                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                   .isEmpty() &&
               QDir(dir.filePath(QStringLiteral("shared")))
                       .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) ==
                   QStringList{QStringLiteral("report.") + suffix};
    }

private:
    static bool write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString suffix;
    QString rowFile;
    QString rowWhy;
    Saver rowSaver = Saver::Anyone;
    bool ready = false;
};

} // namespace SaveFailures
