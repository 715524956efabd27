#include "AdminPassword.h"
#include "SettingsNames.h"

#include <QtTest>

// Few iterations keep the table fast; the rules do not depend on the count.
namespace
{
const QByteArray salt = QByteArrayLiteral("0123456789abcdef");
QString checkOf(const QString &password)
{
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
};

// RFC 7914 section 11: PBKDF2-HMAC-SHA256, "passwd", salt "salt", 1 iteration.
void TstAdminPassword::knownVector()
{
    const QString value = AdminPassword::make(QStringLiteral("passwd"), 1, QByteArrayLiteral("salt"));
    const std::optional<AdminPassword::CheckValue> parsed = AdminPassword::parse(value);
    QVERIFY(parsed);
    QCOMPARE(parsed->iterations, 1);
    QCOMPARE(parsed->salt, QByteArrayLiteral("salt"));
    QCOMPARE(parsed->digest.toHex(), QByteArrayLiteral("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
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
    QTest::newRow("same look, other code point") << QString::fromUtf8("Grüße") << QString::fromUtf8("Gru\u0308ße")
                                                 << false;
}

void TstAdminPassword::matches()
{
    QFETCH(QString, password);
    QFETCH(QString, entry);
    QFETCH(bool, match);
    QCOMPARE(AdminPassword::matches(checkOf(password), entry), match);
}

void TstAdminPassword::unreadableCheckValues_data()
{
    const QStringList parts = checkOf(QStringLiteral("pw")).split(QLatin1Char('$'));
    QTest::addColumn<QString>("checkValue");
    QTest::newRow("absent") << QString();
    QTest::newRow("the password in clear") << "pw";
    QTest::newRow("other scheme") << QStringList{"pbkdf2-sha1", parts[1], parts[2], parts[3]}.join('$');
    QTest::newRow("iterations 0") << QStringList{parts[0], "0", parts[2], parts[3]}.join('$');
    QTest::newRow("iterations beyond the cap") << QStringList{parts[0], "2000000000", parts[2], parts[3]}.join('$');
    QTest::newRow("iterations not a number") << QStringList{parts[0], "1e3", parts[2], parts[3]}.join('$');
    QTest::newRow("empty salt") << QStringList{parts[0], parts[1], "", parts[3]}.join('$');
    QTest::newRow("digest not base64") << QStringList{parts[0], parts[1], parts[2], "@@@@"}.join('$');
    QTest::newRow("digest cut short") << QStringList{parts[0], parts[1], parts[2], parts[3].left(20)}.join('$');
    QTest::newRow("a fifth field") << QStringList{parts[0], parts[1], parts[2], parts[3], "x"}.join('$');
}

void TstAdminPassword::unreadableCheckValues()
{
    QFETCH(QString, checkValue);
    QVERIFY(!AdminPassword::parse(checkValue));
    QVERIFY(!AdminPassword::matches(checkValue, QStringLiteral("pw")));
    QVERIFY(!AdminPassword::matches(checkValue, checkValue));
    QVERIFY(!AdminPassword::matches(checkValue, QString()));
}

void TstAdminPassword::freshSaltsDiffer()
{
    const QString first = AdminPassword::create(QStringLiteral("pw"), 1000);
    const QString second = AdminPassword::create(QStringLiteral("pw"), 1000);
    QVERIFY(first != second);
    QVERIFY(AdminPassword::matches(first, QStringLiteral("pw")));
    QVERIFY(AdminPassword::matches(second, QStringLiteral("pw")));
}

QTEST_GUILESS_MAIN(TstAdminPassword)
#include "tst_adminpassword.moc"
