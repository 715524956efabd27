/*
 * Exercises the helper functions declared in AppHelpers.h with Qt Test. Most checks are
 * table-driven: each *_data slot declares typed columns and adds rows, and QTest runs the paired
 * slot once per row, where QFETCH reads each column by the same name and type. The save-path test
 * first writes or removes a QSettings value and then checks the path the helper builds from it.
 * The waitMs tests post one event to an EventCounter, then read its count to tell whether the wait
 * ran the event loop.
 */
#include "AppHelpers.h"

#include <QtTest>

namespace
{

// Counts the events that reach it, to see whether an event loop ran.
class EventCounter : public QObject
{
public:
    int count = 0;

protected:
    // Qt hands events whose type is QEvent::User or above to customEvent, so the QEvent::User
    // posted by postOne ends up here.
    void customEvent(QEvent *) override { ++count; }
};

void postOne(EventCounter *target)
{
    // postEvent only queues the heap-allocated event and takes ownership of it. The event is
    // delivered later, when an event loop runs or sendPostedEvents flushes the queue.
    QCoreApplication::postEvent(target, new QEvent(QEvent::User));
}

} // namespace

class TstAppHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows expect input shorter than the width to read as 0 rather than as a partial value,
    // and bytes past the width to be ignored. For example, ff01 gives 0xff + 0x01 * 256 = 511, and
    // 7856341299 gives 0x12345678 with the trailing 0x99 dropped.
    void readLittleEndian_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<uint>("u16");
        QTest::addColumn<uint>("u32");
        QTest::newRow("empty") << QByteArray() << 0u << 0u;
        QTest::newRow("one byte") << QByteArray::fromHex("ff") << 0u << 0u;
        QTest::newRow("two bytes") << QByteArray::fromHex("ff01") << 511u << 0u;
        QTest::newRow("three bytes") << QByteArray::fromHex("010203") << 0x0201u << 0u;
        // The bytes 01 00 00 80 must read as 0x80000001 = 2147483649, so the last byte has to land
        // in bit 31 without sign extension.
        QTest::newRow("top bit") << QByteArray::fromHex("01000080") << 1u << 2147483649u;
        QTest::newRow("all ones") << QByteArray::fromHex("ffffffff") << 0xffffu << 0xffffffffu;
        QTest::newRow("longer") << QByteArray::fromHex("7856341299") << 0x5678u << 0x12345678u;
    }
    void readLittleEndian()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(uint, u16);
        QFETCH(uint, u32);
        QCOMPARE(uint(readU16LE(bytes)), u16);
        QCOMPARE(uint(readU32LE(bytes)), u32);
    }

    // The rows expect the length of the leading run of ASCII letters and digits, capped at n. A
    // dash, a blank, CR or a byte such as 0xe9 ends the run, and an n of 0 or below gives 0.
    void alnumPrefix_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("length");
        QTest::newRow("stops at dash") << QByteArray("AB12-3") << 10 << 4;
        QTest::newRow("capped by n") << QByteArray("AB12-3") << 3 << 3;
        QTest::newRow("whole text") << QByteArray("az09AZ") << 32 << 6;
        QTest::newRow("serial line") << QByteArray("SN0042\r\n") << 32 << 6;
        QTest::newRow("leading blank") << QByteArray(" AB") << 10 << 0;
        QTest::newRow("non-ascii byte") << QByteArray("ab\xe9z") << 10 << 2;
        QTest::newRow("empty") << QByteArray() << 10 << 0;
        QTest::newRow("n zero") << QByteArray("AB") << 0 << 0;
        QTest::newRow("n negative") << QByteArray("AB") << -1 << 0;
    }
    void alnumPrefix()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, n);
        QFETCH(int, length);
        QCOMPARE(alnumPrefixLength(bytes, n), length);
    }

    // The rows expect "save_" followed by the text, with every slash, colon, blank and dash
    // replaced by one underscore. Dots stay as they are, and empty text gives just the prefix.
    void saveFileStem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stem");
        QTest::newRow("timestamp") << "2024/12/13 23:21:05"
                                   << "save_2024_12_13_23_21_05";
        QTest::newRow("dashes") << "a-b c"
                                << "save_a_b_c";
        QTest::newRow("empty") << ""
                               << "save_";
        QTest::newRow("untouched") << "sample.1"
                                   << "save_sample.1";
    }
    void saveFileStem()
    {
        QFETCH(QString, text);
        QFETCH(QString, stem);
        QCOMPARE(::saveFileStem(text), stem);
    }

    void timestampFormat()
    {
        const QString stamp = timestampNow();
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$")).match(stamp).hasMatch(),
            qPrintable(stamp));
        // Each replacement swaps one character for one, so the 19-character stamp plus the
        // 5-character prefix gives a length of 24.
        QCOMPARE(::saveFileStem(stamp).size(), 5 + 19);
    }

    void defaultSavePath_data()
    {
        QTest::addColumn<QString>("lastSaveDir");
        QTest::addColumn<QString>("expectedStart");
        // The no-setting row uses a null QString, not an empty one, because the test tells the two
        // cases apart with isNull.
        QTest::newRow("no setting: home") << QString() << QDir::homePath() + "/save_";
        QTest::newRow("with setting") << "/data/spectra"
                                      << "/data/spectra/save_";
    }
    void defaultSavePath()
    {
        QFETCH(QString, lastSaveDir);
        QFETCH(QString, expectedStart);
        {
            // The surrounding scope destroys this QSettings object, which writes the change out
            // before defaultSavePath reads the settings.
            QSettings settings(QStringLiteral("Brevant"), QStringLiteral("Veltranova"));
            settings.beginGroup(QStringLiteral("Save_Import_Export"));
            if (lastSaveDir.isNull())
                settings.remove(QStringLiteral("LastSaveDir"));
            else
                settings.setValue(QStringLiteral("LastSaveDir"), lastSaveDir);
        }
        const QString path = ::defaultSavePath(QStringLiteral("save_"));
        QVERIFY2(path.startsWith(expectedStart), qPrintable(path));
        // After the prefix there must be six underscore-separated numeric fields with the
        // four-digit field third. timestampNow, by contrast, puts its four-digit field first.
        const QString stamp = path.mid(expectedStart.size());
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d{2}_\\d{2}_\\d{4}_\\d{2}_\\d{2}_\\d{2}$")).match(stamp).hasMatch(),
            qPrintable(path));
        // Day first: the first field of today's stamp is today's day of month.
        const int day = stamp.leftRef(2).toInt();
        const int today = QDate::currentDate().day();
        // Yesterday's day is accepted too, because midnight can pass between building the path and
        // reading the current date.
        QVERIFY(day == today || day == QDate::currentDate().addDays(-1).day());
    }

    // The expected values agree with adding 0.5 and truncating toward zero. So 2.5 gives 3, -2.5 +
    // 0.5 = -2 stays -2, and -0.7 + 0.5 = -0.2 truncates to 0.
    void roundHalfUp_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<int>("rounded");
        QTest::newRow("2.5") << 2.5f << 3;
        QTest::newRow("2.4") << 2.4f << 2;
        QTest::newRow("-0.7") << -0.7f << 0;
        QTest::newRow("-2.5") << -2.5f << -2;
        QTest::newRow("0") << 0.0f << 0;
        QTest::newRow("999.5") << 999.5f << 1000;
    }
    void roundHalfUp()
    {
        QFETCH(float, x);
        QFETCH(int, rounded);
        QCOMPARE(::roundHalfUp(x), rounded);
    }

    // The rows expect 1000 * log10(linear): 10 gives 1000, 0.1 gives -1000, 2 gives about 301.03,
    // and 15.85 gives about 1200.03.
    void logScale_data()
    {
        QTest::addColumn<float>("linear");
        QTest::addColumn<float>("log");
        QTest::newRow("1") << 1.0f << 0.0f;
        QTest::newRow("10") << 10.0f << 1000.0f;
        QTest::newRow("100") << 100.0f << 2000.0f;
        QTest::newRow("0.1") << 0.1f << -1000.0f;
        QTest::newRow("2") << 2.0f << 301.02999f;
        QTest::newRow("15.85") << 15.85f << 1200.0294f;
    }
    void logScale()
    {
        QFETCH(float, linear);
        QFETCH(float, log);
        // QCOMPARE on floats is fuzzy, so a value such as 301.02999 only has to agree to float
        // precision. The third check requires a round trip to return the input.
        QCOMPARE(toLogScale(linear), log);
        QCOMPARE(fromLogScale(log), linear);
        QCOMPARE(fromLogScale(toLogScale(linear)), linear);
    }

    // In these rows, theme 0 is dark and theme 1 is light. The colour group travels as an int and
    // is cast back to QPalette::ColorGroup in the test. Only the Disabled group changes the text
    // colour, and in the light theme it also changes the highlight.
    void themePalette_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("groupCode");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("highlight");
        const QColor darkBg(53, 53, 53), darkBase(96, 103, 111), purple(142, 45, 197);
        const QColor lightBg("#F5F5F5"), white("#FFFFFF");
        QTest::newRow("dark active") << 0 << int(QPalette::Active) << darkBg << QColor(217, 225, 229) << darkBase
                                     << purple;
        QTest::newRow("dark inactive") << 0 << int(QPalette::Inactive) << darkBg << QColor(217, 225, 229) << darkBase
                                       << purple;
        QTest::newRow("dark disabled") << 0 << int(QPalette::Disabled) << darkBg << QColor(150, 155, 160) << darkBase
                                       << purple;
        QTest::newRow("light active") << 1 << int(QPalette::Active) << lightBg << QColor("#2E3440") << white
                                      << QColor("#4E97D1");
        QTest::newRow("light inactive") << 1 << int(QPalette::Inactive) << lightBg << QColor("#2E3440") << white
                                        << QColor("#4E97D1");
        QTest::newRow("light disabled") << 1 << int(QPalette::Disabled) << lightBg << QColor(120, 125, 130) << white
                                        << QColor("#009DCF");
    }
    void themePalette()
    {
        QFETCH(int, theme);
        QFETCH(int, groupCode);
        const auto group = QPalette::ColorGroup(groupCode);
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        QFETCH(QColor, base);
        QFETCH(QColor, highlight);

        const QPalette p = ::themePalette(THEME_T(theme));
        QCOMPARE(p.color(group, QPalette::Window), window);
        QCOMPARE(p.color(group, QPalette::Button), window);
        QCOMPARE(p.color(group, QPalette::WindowText), text);
        QCOMPARE(p.color(group, QPalette::Text), text);
        QCOMPARE(p.color(group, QPalette::ButtonText), text);
        QCOMPARE(p.color(group, QPalette::Base), base);
        QCOMPARE(p.color(group, QPalette::Highlight), highlight);
        QCOMPARE(p.brush(group, QPalette::Window).style(), Qt::SolidPattern);
        // Roles the themes do not name keep the default palette's colours.
        const QPalette defaults;
        QCOMPARE(p.color(group, QPalette::Link), defaults.color(group, QPalette::Link));
        QCOMPARE(p.color(group, QPalette::ToolTipBase), defaults.color(group, QPalette::ToolTipBase));
    }

    // Theme value 5 is neither of the two themes above, and the result must equal a
    // default-constructed QPalette.
    void unknownThemeGivesDefaultPalette() { QCOMPARE(::themePalette(THEME_T(5)), QPalette()); }

    // One row starts from an object that is already blocked, to check that restoring puts that
    // earlier state back instead of unblocking it.
    void blockAndRestore_data()
    {
        QTest::addColumn<bool>("blockedBefore");
        QTest::newRow("free object") << false;
        QTest::newRow("blocked by someone else") << true;
    }
    void blockAndRestore()
    {
        QFETCH(bool, blockedBefore);
        QObject o;
        o.blockSignals(blockedBefore);
        int emitted = 0;
        connect(&o, &QObject::objectNameChanged, [&emitted] { ++emitted; });

        // blockSignalsOnce must report the state from before the call and leave the object
        // blocked, so renaming it to "a" emits nothing.
        const bool was = blockSignalsOnce(&o);
        QCOMPARE(was, blockedBefore);
        QVERIFY(o.signalsBlocked());
        o.setObjectName(QStringLiteral("a"));
        QCOMPARE(emitted, 0);

        // Passing the saved flag back restores the earlier state. The rename to "b" then reaches
        // the lambda only if the object started out unblocked.
        restoreSignals(&o, was);
        QCOMPARE(o.signalsBlocked(), blockedBefore);
        o.setObjectName(QStringLiteral("b"));
        QCOMPARE(emitted, blockedBefore ? 0 : 1);
    }

    // waitMs(0) must return within 50 ms without running the event loop. The posted event is still
    // queued afterwards, and only sendPostedEvents delivers it.
    void waitMsZeroProcessesNothing()
    {
        EventCounter counter;
        postOne(&counter);
        QElapsedTimer clock;
        clock.start();
        waitMs(0);
        QVERIFY(clock.elapsed() < 50);
        QCOMPARE(counter.count, 0);
        QCoreApplication::sendPostedEvents(&counter);
        QCOMPARE(counter.count, 1);
    }

    // A 30 ms wait must last at least 30 ms and deliver the event posted before it, so it has to
    // spin the event loop while it waits.
    void waitMsSpinsTheEventLoop()
    {
        EventCounter counter;
        postOne(&counter);
        QElapsedTimer clock;
        clock.start();
        waitMs(30);
        QVERIFY(clock.elapsed() >= 30);
        QCOMPARE(counter.count, 1);
    }

    void randomColorIsOpaqueAndBelow255()
    {
        for (int i = 0; i < 200; ++i) {
            const QColor c = randomColor();
            QVERIFY(c.isValid());
            QCOMPARE(c.alpha(), 255);
            QVERIFY(c.red() < 255 && c.green() < 255 && c.blue() < 255);
        }
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which the posted events and the event loop in the
// waitMs tests need.
QTEST_GUILESS_MAIN(TstAppHelpers)
#include "tst_apphelpers.moc"
