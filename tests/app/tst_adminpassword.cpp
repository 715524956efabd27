/*
 * Checks the admin password's check values and the tool that stores them. A check value is
 * PBKDF2-HMAC-SHA256 of a password, written as four '$'-separated fields (scheme, iterations,
 * salt, digest), parsed back and compared with an entry. Any value that does not parse matches
 * nothing. The tests also pin which settings file supplies the stored value, and run the
 * set-admin-password tool as a child process to check that it writes, refuses or removes the
 * value. Each test that calls setSystemSettingsFile with a file of its own sets it back to an
 * empty string afterwards, so later tests get the default path.
 */
#include "AdminPassword.h"
#include "RequiredInput.h"
#include "SettingsNames.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Few iterations keep the table fast; the rules do not depend on the count.
namespace
{
// A fixed salt makes checkOf give the same value for the same password within a run;
// freshSaltsDiffer covers the random salt that create draws instead.
const QByteArray salt = QByteArrayLiteral("0123456789abcdef");
QString checkOf(const QString &password)
{
    // At 1000 iterations the value still parses as usable, which the match rows depend on, and
    // each row stays quick.
    return AdminPassword::make(password, 1000, salt);
}
} // namespace

class TstAdminPassword : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownVector();
    void matches_data();
    void matches();
    void unreadableCheckValues_data();
    void unreadableCheckValues();
    void freshSaltsDiffer();
    void onlyTheSystemFileCounts_data();
    void onlyTheSystemFileCounts();
    void toolWritesTheSystemFile_data();
    void toolWritesTheSystemFile();
    void toolRemovesThePassword_data();
    void toolRemovesThePassword();

private:
    // One temporary folder for the whole test object; it holds the system file and the tool's
    // output files and is deleted with the object.
    QTemporaryDir folder;
};

// RFC 7914 section 11: PBKDF2-HMAC-SHA256, "passwd", salt "salt", 1 iteration.
void TstAdminPassword::knownVector()
{
    // One iteration with the salt "salt" gives a published vector, so make must use the salt
    // exactly as given.
    const QString value = AdminPassword::make(QStringLiteral("passwd"), 1, QByteArrayLiteral("salt"));
    const std::optional<AdminPassword::CheckValue> parsed = AdminPassword::parse(value);
    QVERIFY(parsed);
    QCOMPARE(parsed->iterations, 1);
    QCOMPARE(parsed->salt, QByteArrayLiteral("salt"));
    // Comparing the hex of the parsed digest checks the derivation and also that parse decodes the
    // digest field back to its 32 raw bytes.
    QCOMPARE(parsed->digest.toHex(), QByteArrayLiteral("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
    // The scheme and the iteration count lead the text, so the stored form can be read without
    // parsing it.
    QVERIFY(value.startsWith(QLatin1String("pbkdf2-sha256$1$")));
}

void TstAdminPassword::matches_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("match");
    QTest::newRow("same") << "Secret-42" << "Secret-42" << true;
    QTest::newRow("letter case differs") << "Secret-42" << "secret-42" << false;
    QTest::newRow("one character short") << "Secret-42" << "Secret-4" << false;
    QTest::newRow("empty entry") << "Secret-42" << "" << false;
    QTest::newRow("non-ASCII, UTF-8 bytes") << QString::fromUtf8("Grüße-€") << QString::fromUtf8("Grüße-€") << true;
    // The second string writes u followed by a combining diaeresis, so its UTF-8 bytes differ; no
    // Unicode normalisation happens before hashing, and the two do not match.
    QTest::newRow("same look, other code point") << QString::fromUtf8("Grüße") << QString::fromUtf8("Gru\u0308ße")
                                                 << false;
}

void TstAdminPassword::matches()
{
    QFETCH(QString, password);
    QFETCH(QString, entry);
    QFETCH(bool, match);
    // matches must rehash the entry with the stored value's own salt and count, so only the exact
    // same text succeeds.
    QCOMPARE(AdminPassword::matches(checkOf(password), entry), match);
}

void TstAdminPassword::unreadableCheckValues_data()
{
    // A real check value split at '$' gives its four fields; each row changes one field and keeps
    // the others valid, so a rejection points to that field.
    const QStringList parts = checkOf(QStringLiteral("pw")).split(QLatin1Char('$'));
    QTest::addColumn<QString>("checkValue");
    QTest::newRow("absent") << QString();
    QTest::newRow("the password in clear") << "pw";
    QTest::newRow("other scheme") << QStringList{"pbkdf2-sha1", parts[1], parts[2], parts[3]}.join('$');
    QTest::newRow("iterations 0") << QStringList{parts[0], "0", parts[2], parts[3]}.join('$');
    QTest::newRow("iterations beyond the cap") << QStringList{parts[0], "2000000000", parts[2], parts[3]}.join('$');
    // Rejected even though in floating-point notation it reads as 1000.
    QTest::newRow("iterations not a number") << QStringList{parts[0], "1e3", parts[2], parts[3]}.join('$');
    QTest::newRow("empty salt") << QStringList{parts[0], parts[1], "", parts[3]}.join('$');
    QTest::newRow("digest not base64") << QStringList{parts[0], parts[1], parts[2], "@@@@"}.join('$');
    // Twenty base64 characters decode to 15 bytes, fewer than the 32 of a SHA-256 digest.
    QTest::newRow("digest cut short") << QStringList{parts[0], parts[1], parts[2], parts[3].left(20)}.join('$');
    QTest::newRow("a fifth field") << QStringList{parts[0], parts[1], parts[2], parts[3], "x"}.join('$');
}

void TstAdminPassword::unreadableCheckValues()
{
    QFETCH(QString, checkValue);
    QVERIFY(!AdminPassword::parse(checkValue));
    // An unreadable value matches no entry: not the password it came from, not its own text typed
    // as the entry, and not an empty entry. A password stored in clear or an absent value
    // therefore never matches.
    QVERIFY(!AdminPassword::matches(checkValue, QStringLiteral("pw")));
    QVERIFY(!AdminPassword::matches(checkValue, checkValue));
    QVERIFY(!AdminPassword::matches(checkValue, QString()));
}

void TstAdminPassword::freshSaltsDiffer()
{
    // create draws a salt of its own on each call, so two values of the same password differ and
    // both still verify.
    const QString first = AdminPassword::create(QStringLiteral("pw"), 1000);
    const QString second = AdminPassword::create(QStringLiteral("pw"), 1000);
    QVERIFY(first != second);
    QVERIFY(AdminPassword::matches(first, QStringLiteral("pw")));
    QVERIFY(AdminPassword::matches(second, QStringLiteral("pw")));
}

// Where a user could put a check value of their own: their settings file, or
// Qt's system scope, which follows the user's XDG_CONFIG_DIRS. Only the fixed
// system file (here the test's own) counts.
void TstAdminPassword::onlyTheSystemFileCounts_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("counts");
    QTest::newRow("user's own file") << "user" << false;
    QTest::newRow("Qt's system scope") << "xdg" << false;
    QTest::newRow("the system file") << "system" << true;
}

void TstAdminPassword::onlyTheSystemFileCounts()
{
    QFETCH(QString, place);
    QFETCH(bool, counts);
    // Qt's system scope would otherwise be /etc/xdg.
    VN_REQUIRE_INPUT(!qEnvironmentVariableIsEmpty("XDG_CONFIG_DIRS"), "needs the private folders of tests/isolated.sh");
    // Placed inside the test's folder, so the machine's real system file is never touched.
    const QString systemFile = folder.filePath(QStringLiteral("etc/Veltranova.conf"));
    AdminPassword::setSystemSettingsFile(systemFile);
    const QString key = QStringLiteral("MainWindow/") + QLatin1String(AdminPassword::settingsKey);
    QSettings user;
    // The same organisation and application under SystemScope is the file Qt would find through
    // XDG_CONFIG_DIRS.
    QSettings xdg(QSettings::SystemScope, QStringLiteral("Brevant"), QStringLiteral("Veltranova"));
    QSettings system(systemFile, QSettings::NativeFormat);
    // Clearing the key in all three places first means only the row's chosen place holds a value,
    // whatever earlier rows left.
    for (QSettings *settings : {&user, &xdg, &system})
        settings->remove(key);
    QSettings &chosen = place == QLatin1String("user") ? user : place == QLatin1String("xdg") ? xdg : system;
    chosen.setValue(key, checkOf(QStringLiteral("Secret-42")));
    // sync writes the file now, so AdminPassword sees the value when it reads the file itself; the
    // status check confirms the write.
    chosen.sync();
    QCOMPARE(chosen.status(), QSettings::NoError);

    // In the user and xdg rows both the check and the lookup must come up empty, because only the
    // configured system file is read.
    QCOMPARE(AdminPassword::hasUsableCheckValue(), counts);
    QCOMPARE(AdminPassword::matches(AdminPassword::storedCheckValue(), QStringLiteral("Secret-42")), counts);
    AdminPassword::setSystemSettingsFile(QString());
    // The empty string restores the fixed default path, whatever XDG_CONFIG_DIRS says.
    QCOMPARE(AdminPassword::systemSettingsFile(), QStringLiteral("/etc/xdg/Brevant/Veltranova.conf"));
}

void TstAdminPassword::toolWritesTheSystemFile_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("written");
    // The tool takes eight characters or more and refuses 100. The UTF-8 row has eight characters
    // but more bytes, so length is counted in characters.
    QTest::newRow("seven characters") << "Short-7" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("eight characters") << "Eight-88" << true;
    QTest::newRow("eight characters, more bytes") << QString::fromUtf8("Grüße-€1") << true;
    QTest::newRow("more than the dialog takes") << QString(100, QLatin1Char('x')) << false;
}

// The tool writes a check value of the password into the given file,
// readable by every user, or refuses and leaves the file as it was.
void TstAdminPassword::toolWritesTheSystemFile()
{
    QFETCH(QString, password);
    QFETCH(bool, written);
    const QString file = folder.filePath(QStringLiteral("image/etc/xdg/Brevant/Veltranova.conf"));
    // Removing the file first lets the exists check tell a refusal apart from a file left by an
    // earlier row.
    QFile::remove(file);
    QProcess tool;
    tool.start(QStringLiteral(VN_SET_ADMIN_PASSWORD), {QStringLiteral("--file"), file, QStringLiteral("--stdin")});
    QVERIFY(tool.waitForStarted());
    // With --stdin the tool reads one newline-terminated line; closing the write channel ends its
    // input.
    tool.write(password.toUtf8() + '\n');
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode() == 0, written);
    QCOMPARE(QFile::exists(file), written);
    if (!written) {
        // A refusal must say so on standard error as well as through the exit code.
        QVERIFY(tool.readAllStandardError().contains("nothing written"));
        return;
    }
    AdminPassword::setSystemSettingsFile(file);
    QVERIFY(AdminPassword::matches(AdminPassword::storedCheckValue(), password));
    // The upper-case form must fail, so the tool hashed the text without changing its case.
    QVERIFY(!AdminPassword::matches(AdminPassword::storedCheckValue(), password.toUpper()));
    AdminPassword::setSystemSettingsFile(QString());
    // Every user can read the file, but other users cannot write it.
    QVERIFY(QFile::permissions(file) & QFile::ReadOther);
    QVERIFY(!(QFile::permissions(file) & QFile::WriteOther));
}

// --remove takes away what the tool added: the check value, the file when
// nothing else is left in it, and the folder the tool made once it is empty.
// Whatever else is there stays.
void TstAdminPassword::toolRemovesThePassword_data()
{
    QTest::addColumn<bool>("setByTool");     // else the folder and file exist before
    QTest::addColumn<QString>("otherKey");   // another key of the file
    QTest::addColumn<QString>("otherFile");  // another file in the folder
    QTest::addColumn<bool>("fileLeft");
    QTest::addColumn<bool>("folderLeft");
    QTest::newRow("the tool's file and folder") << true << QString() << QString() << false << false;
    QTest::newRow("another key in the file") << true << "MainWindow/theme" << QString() << true << true;
    QTest::newRow("another file in the tool's folder") << true << QString() << "other.conf" << false << true;
    QTest::newRow("a folder the tool did not make") << false << QString() << QString() << false << true;
}

void TstAdminPassword::toolRemovesThePassword()
{
    QFETCH(bool, setByTool);
    QFETCH(QString, otherKey);
    QFETCH(QString, otherFile);
    QFETCH(bool, fileLeft);
    QFETCH(bool, folderLeft);
    // The row's data tag gives each row a folder of its own, so rows never see each other's files.
    const QString dir = folder.filePath(QStringLiteral("remove/%1/Brevant").arg(QTest::currentDataTag()));
    const QString file = dir + QStringLiteral("/Veltranova.conf");
    const QString key = QStringLiteral("MainWindow/") + QLatin1String(AdminPassword::settingsKey);
    // Counts as success only when the tool exits normally with code 0 within 30 seconds.
    const auto runTool = [&](const QStringList &arguments, const QByteArray &input) {
        QProcess tool;
        tool.start(QStringLiteral(VN_SET_ADMIN_PASSWORD), QStringList{QStringLiteral("--file"), file} + arguments);
        tool.write(input);
        tool.closeWriteChannel();
        return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    };
    if (setByTool) {
        QVERIFY(runTool({QStringLiteral("--stdin")}, "Secret-42\n"));
    } else {
        // Here the folder and file are made by the test, so the tool must treat the folder as not
        // its own and leave it.
        QVERIFY(QDir().mkpath(dir));
        QSettings(file, QSettings::NativeFormat).setValue(key, checkOf(QStringLiteral("Secret-42")));
    }
    if (!otherKey.isEmpty())
        QSettings(file, QSettings::NativeFormat).setValue(otherKey, QStringLiteral("Light"));
    if (!otherFile.isEmpty())
        QVERIFY(QFile(dir + QLatin1Char('/') + otherFile).open(QIODevice::WriteOnly));

    QVERIFY(runTool({QStringLiteral("--remove")}, {}));
    QCOMPARE(QFileInfo::exists(file), fileLeft);
    QCOMPARE(QFileInfo::exists(dir), folderLeft);
    AdminPassword::setSystemSettingsFile(file);
    QVERIFY(!AdminPassword::hasUsableCheckValue());
    AdminPassword::setSystemSettingsFile(QString());
    if (fileLeft)
        QCOMPARE(QSettings(file, QSettings::NativeFormat).allKeys(), QStringList{otherKey});
    if (!otherFile.isEmpty())
        QVERIFY(QFileInfo::exists(dir + QLatin1Char('/') + otherFile));

    // Removing again, or where nothing was ever set, creates nothing.
    QVERIFY(runTool({QStringLiteral("--remove")}, {}));
    QCOMPARE(QFileInfo::exists(file), fileLeft);
    QCOMPARE(QFileInfo::exists(dir), folderLeft);
}

QTEST_GUILESS_MAIN(TstAdminPassword)
#include "tst_adminpassword.moc"
