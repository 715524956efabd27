// Why a file cannot be written at a path, as every failed save says it after
// its own lead: each situation named, and nothing added when none holds.

#include "WriteFailure.h"

#include "SaveFailures.h"

#include <QFile>
#include <QtTest>

#include <sys/stat.h>

class TstWriteFailure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reasons_data();
    void reasons();
};

void TstWriteFailure::reasons_data()
{
    // The rows here add to the shared ones. Each gives a target name, the expected reason (empty
    // when none should be given) and which saver can see the case.
    SaveFailures::addRows();
    using SaveFailures::Saver;
    QTest::newRow("a named pipe of the file's name") << "pipe" << "%1/pipe.%2 is not a regular file." << int(Saver::Anyone);
    QTest::newRow("my link to another user's link in a shared folder")
        << "chain" << "%1/shared/report.%2 is a link another user made in a shared folder; it was not followed."
        << int(Saver::Root);
    QTest::newRow("my own link in a shared folder") << "shared/mine" << "" << int(Saver::Anyone);
    QTest::newRow("a new file in a folder open to me") << "new" << "" << int(Saver::Anyone);
}

void TstWriteFailure::reasons()
{
    const SaveFailures::Folder folder(QStringLiteral("csv"));
    if (const char *unseen = folder.unseenBecause())
        QSKIP(unseen);
    QVERIFY(folder.isReady());
    // Creates a named pipe with owner read and write; the pipe row expects it to be refused as not
    // a regular file.
    QCOMPARE(::mkfifo(QFile::encodeName(folder.path(QStringLiteral("pipe"))).constData(), 0600), 0);
    // Points chain at shared/report, which is another user's link in the shared folder, so the
    // chain row expects a reason saying it was not followed.
    QVERIFY(QFile::link(folder.path(QStringLiteral("shared/report")), folder.path(QStringLiteral("chain"))));
    // shared/mine is the user's own link in the shared folder, and its row expects no reason.
    QVERIFY(QFile::link(folder.path(QStringLiteral("thesis")), folder.path(QStringLiteral("shared/mine"))));

    QCOMPARE(WriteFailure::reason(folder.target()), folder.why());
    const QString lead = QStringLiteral("Not saved.");
    // With no reason, withReason must return the lead unchanged; otherwise it must match the
    // folder's combined form.
    QCOMPARE(WriteFailure::withReason(lead, folder.target()), folder.why().isEmpty() ? lead : folder.said(lead));
}

QTEST_GUILESS_MAIN(TstWriteFailure)
#include "tst_writefailure.moc"
