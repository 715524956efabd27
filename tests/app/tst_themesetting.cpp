/*
 * Checks the conversion between a theme and its stored text: fromStoredValue must accept the
 * lowercase keys and the translated names in English, French and German, and storedValue must
 * write keys that read back to the same theme.
 */
#include "ThemeSetting.h"

#include <QtTest>

// The stored theme means the same in every interface language.
class TstThemeSetting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("theme");

        QTest::newRow("light") << "light" << int(THEME_LIGHT);
        QTest::newRow("dark") << "dark" << int(THEME_DARK);
        // What earlier versions wrote: the name shown in the interface language.
        QTest::newRow("English Light") << "Light" << int(THEME_LIGHT);
        QTest::newRow("English Dark") << "Dark" << int(THEME_DARK);
        QTest::newRow("French Clair") << "Clair" << int(THEME_LIGHT);
        QTest::newRow("French Sombre") << "Sombre" << int(THEME_DARK);
        QTest::newRow("German Hell") << "Hell" << int(THEME_LIGHT);
        QTest::newRow("German Dunkel") << "Dunkel" << int(THEME_DARK);
        // Any text that is not a known name, including an empty one, is expected to read as dark
        // rather than fail.
        QTest::newRow("unknown word") << "Blue" << int(THEME_DARK);
        QTest::newRow("empty") << "" << int(THEME_DARK);
    }

    void read()
    {
        QFETCH(QString, stored);
        QFETCH(int, theme);
        QCOMPARE(int(ThemeSetting::fromStoredValue(stored)), theme);
    }

    void writtenValueReadsBack()
    {
        // Both themes must survive a write followed by a read.
        for (THEME_T theme : {THEME_DARK, THEME_LIGHT})
            QCOMPARE(ThemeSetting::fromStoredValue(ThemeSetting::storedValue(theme)), theme);
        // The written keys are pinned to lowercase words, the same whatever the interface
        // language.
        QCOMPARE(ThemeSetting::storedValue(THEME_LIGHT), QStringLiteral("light"));
        QCOMPARE(ThemeSetting::storedValue(THEME_DARK), QStringLiteral("dark"));
    }
};

QTEST_APPLESS_MAIN(TstThemeSetting)
#include "tst_themesetting.moc"
