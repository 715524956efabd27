/*
 * Checks the functions that name saved files: saveFileStem prefixes "save_" and turns separators
 * into underscores, folderOf strips the file name, timestampNow has a fixed format, and
 * defaultSavePath reads LastSaveDir from the Save_Import_Export settings group. The settings test
 * writes the real QSettings store, so each row sets or removes the key before calling.
 */
#include "SaveNames.h"
#include "SettingsNames.h"

#include <QTemporaryDir>
#include <QtTest>

class TstSaveNames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void saveFileStem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stem");
        // Slashes, spaces and colons each become one underscore, so the 19-character stamp keeps
        // its length after "save_".
        QTest::newRow("timestamp") << "2024/12/13 23:21:05"
                                   << "save_2024_12_13_23_21_05";
        QTest::newRow("dashes") << "a-b c"
                                << "save_a_b_c";
        QTest::newRow("empty") << ""
                               << "save_";
        // Dots are kept.
        QTest::newRow("untouched") << "sample.1"
                                   << "save_sample.1";
    }
    void saveFileStem()
    {
        QFETCH(QString, text);
        QFETCH(QString, stem);
        QCOMPARE(::saveFileStem(text), stem);
    }

    void folderOf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("nested") << "/home/u/data/a.csv"
                                << "/home/u/data";
        // A file directly under / and a bare name both give an empty folder rather than "/" or
        // ".".
        QTest::newRow("at the root") << "/a.csv" << QString();
        QTest::newRow("no folder") << "a.csv" << QString();
    }
    void folderOf()
    {
        QFETCH(QString, path);
        QTEST(::folderOf(path), "folder");
    }

    void timestampFormat()
    {
        const QString stamp = timestampNow();
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$")).match(stamp).hasMatch(),
            qPrintable(stamp));
        // "save_" has 5 characters and the stamp has 19, and the stem keeps that length because
        // each separator becomes a single underscore.
        QCOMPARE(::saveFileStem(stamp).size(), 5 + 19);
    }

    void defaultSavePath_data()
    {
        QTest::addColumn<QString>("lastSaveDir");
        QTest::addColumn<QString>("expectedStart");
        // Static so that the folder outlives the data function and still exists while the rows
        // run.
        static QTemporaryDir used;
        QTest::newRow("no setting: home") << QString() << QDir::homePath() + "/save_";
        QTest::newRow("with setting") << used.path() << used.path() + "/save_";
        // A stored folder that no longer exists falls back to the home folder.
        QTest::newRow("folder gone: home") << used.path() + "/removed" << QDir::homePath() + "/save_";
    }
    void defaultSavePath()
    {
        QFETCH(QString, lastSaveDir);
        QFETCH(QString, expectedStart);
        {
            QSettings settings;
            settings.beginGroup(QStringLiteral("Save_Import_Export"));
            if (lastSaveDir.isNull())
                settings.remove(QStringLiteral("LastSaveDir"));
            else
                settings.setValue(QStringLiteral("LastSaveDir"), lastSaveDir);
        }
        const QString path = ::defaultSavePath(QStringLiteral("save_"));
        QVERIFY2(path.startsWith(expectedStart), qPrintable(path));
        const QString stamp = path.mid(expectedStart.size());
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d{2}_\\d{2}_\\d{4}_\\d{2}_\\d{2}_\\d{2}$")).match(stamp).hasMatch(),
            qPrintable(path));
        // Day first: the first field of today's stamp is today's day of month.
        const int day = stamp.leftRef(2).toInt();
        const int today = QDate::currentDate().day();
        // Yesterday is also accepted in case midnight passes between building the path and reading
        // the date.
        QVERIFY(day == today || day == QDate::currentDate().addDays(-1).day());
    }
};

QTEST_GUILESS_MAIN(TstSaveNames)
#include "tst_savenames.moc"
