// The "Smart Source" tab of the whole application against the simulated
// board reporting a light-source module: an edited source goes to the
// module's memory, comes back on a read and is published to the source panels.

#include "AppUnderTest.h"
#include "ExtendedSourceController.h"
#include "ModSmartSource.h"
#include "ModuleImages.h"
#include "ModuleReads.h"
#include "SpectroTabWidget.h"
#include "TestWaits.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryFile>
#include <QStatusBar>
#include <QtTest>

#include <cstring>
#include <memory>

using Sources = QList<EEPROM_SOURCE_STRUCT_V4>;
Q_DECLARE_METATYPE(Sources)

class TestE2eSmartSource : public QObject
{
    Q_OBJECT

    QTemporaryFile memoryFile;
    std::unique_ptr<AppUnderTest> app;

    ModSmartSource &tab() { return *app->window().modSmartSource; }
    template <typename T> T *field(const char *name) { return tab().findChild<T *>(QLatin1String(name)); }

    static QString nameOf(const EEPROM_SOURCE_STRUCT_V4 &source)
    {
        return QString::fromLatin1(source.name, int(strnlen(source.name, sizeof source.name)));
    }

    // The record of source `index` in the board's own memory.
    EEPROM_SOURCE_STRUCT_V4 boardRecord(int index)
    {
        const int size = int(sizeof(EEPROM_SOURCE_STRUCT_V4));
        const int at = EepromMap::firstSourceAddress + index * EepromMap::sourceRecordSize(4);
        const QByteArray bytes =
            QByteArray::fromHex(app->board().control(QStringLiteral("memory %1 %2").arg(at).arg(size)).toLatin1());
        auto record = ModuleImages::zeroed<EEPROM_SOURCE_STRUCT_V4>();
        if (bytes.size() == size)
            std::memcpy(&record, bytes.constData(), size_t(size));
        return record;
    }

    QByteArray boardMemory(int address, int length)
    {
        return QByteArray::fromHex(
            app->board().control(QStringLiteral("memory %1 %2").arg(address).arg(length)).toLatin1());
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QByteArray memory = ModuleImages::withSources(4, 2);
        QVERIFY(memoryFile.open());
        QCOMPARE(memoryFile.write(memory), qint64(memory.size()));
        QVERIFY(memoryFile.flush());
        app = std::make_unique<AppUnderTest>(QStringList{"--module-type", "3", "--memory-file", memoryFile.fileName()});
        QVERIFY2(app->start(), qPrintable(app->errorString()));
        QCOMPARE(app->window().params.moduleType, 3);
        QVERIFY(waitModuleReadsDone(app->window()));
    }

    // First, while the module holds the image it started with: a rename
    // changes the name's bytes on the module and nothing else, erased memory
    // and the other record included.
    void renameWritesTheNameBytesAlone()
    {
        const QByteArray original = boardMemory(0, EepromMap::referenceCountAddress);
        QCOMPARE(original.size(), int(EepromMap::referenceCountAddress));
        QSignalSpy published(&tab(), &ModSmartSource::newSourceArray);
        QTest::mouseClick(field<QPushButton>("PBREADMODULE"), Qt::LeftButton);
        QVERIFY(AppUnderTest::waitFor([&] { return published.count() >= 1; }, TestWaits::endToEndMs));

        field<QComboBox>("SRC_CB_SRCID")->setCurrentIndex(1);
        field<QLineEdit>("SRC_LE_NAME")->setText(QStringLiteral("UV405"));
        QSignalSpy written(&tab(), &ModSmartSource::moduleWriteFinished);
        QTest::mouseClick(field<QPushButton>("PB_SAVE_SOURCES"), Qt::LeftButton);
        QVERIFY(AppUnderTest::waitFor([&] { return written.count() == 1; }, TestWaits::endToEndMs));
        QCOMPARE(written.first().at(0).toBool(), true);

        QByteArray expected = original;
        const char name[14] = "UV405";
        const int record1 = EepromMap::firstSourceAddress + EepromMap::sourceRecordSize(4);
        expected.replace(record1, int(sizeof name), QByteArray(name, int(sizeof name)));
        QCOMPARE(boardMemory(0, EepromMap::referenceCountAddress).toHex(), expected.toHex());

        // Named back, the module holds the image it started with.
        field<QLineEdit>("SRC_LE_NAME")->setText(QStringLiteral("LED405"));
        QTest::mouseClick(field<QPushButton>("PB_SAVE_SOURCES"), Qt::LeftButton);
        QVERIFY(AppUnderTest::waitFor([&] { return written.count() == 2; }, TestWaits::endToEndMs));
        QCOMPARE(boardMemory(0, EepromMap::referenceCountAddress).toHex(), original.toHex());
        field<QComboBox>("SRC_CB_SRCID")->setCurrentIndex(0);
    }

    void editedSourceIsWrittenReadBackAndPublished()
    {
        MainWindow &window = app->window();
        window.userMode = 1;
        window.applyUserMode();
        auto *tabs = window.findChild<SpectroTabWidget *>(QStringLiteral("tabWidget"));
        QVERIFY(tabs->indexOf(&tab()) >= 0);
        tabs->setCurrentWidget(&tab());
        QCOMPARE(tabs->currentTabName(), QStringLiteral("Smart Source"));

        // A module of type 3 has its memory read at connection; reading it
        // again by hand publishes the same sources.
        QSignalSpy published(&tab(), &ModSmartSource::newSourceArray);
        QTest::mouseClick(field<QPushButton>("PBREADMODULE"), Qt::LeftButton);
        QVERIFY(AppUnderTest::waitFor([&] { return published.count() >= 1; }, TestWaits::endToEndMs));
        Sources sources = published.last().at(0).value<Sources>();
        QCOMPARE(sources.size(), 2);
        QCOMPARE(nameOf(sources[0]), QStringLiteral("LED365"));
        QCOMPARE(field<QLineEdit>("SRC_LE_NAME")->text(), QStringLiteral("LED365"));

        // Edit the first source and save it to the module.
        field<QLineEdit>("SRC_LE_NAME")->setText(QStringLiteral("UV365"));
        field<QSpinBox>("SRC_SP_PWM_DEF")->setValue(40);
        const int before = app->board().commandLog().size();
        // The packets go out while the window runs, which shows how far they are.
        QStringList progress;
        QObject listening;
        connect(window.statusBar(), &QStatusBar::messageChanged, &listening, [&progress](const QString &text) {
            if (text.startsWith(QLatin1String("Writing module memory")))
                progress << text;
        });
        QTest::mouseClick(field<QPushButton>("PB_SAVE_SOURCES"), Qt::LeftButton);
        const QString endPacket = SimulatedBoard::escape(QByteArray::fromHex("02000000000000"));
        QVERIFY(AppUnderTest::waitFor([&] { return app->board().commandLog().mid(before).contains(endPacket); },
                                      TestWaits::endToEndMs));
        QCOMPARE(progress.size(), 128);
        QCOMPARE(progress.last(), QStringLiteral("Writing module memory: 16384 of 16384 bytes"));
        QStringList wire = app->board().commandLog().mid(before);
        wire.removeAll(QStringLiteral("TEST"));
        QCOMPARE(wire.size(), 1 + 128 + 1);
        QCOMPARE(wire.first(), QStringLiteral("WMMEM"));
        QCOMPARE(nameOf(boardRecord(0)), QStringLiteral("UV365"));
        QCOMPARE(int(boardRecord(0).defaultPWMValuePercent), 40);
        QCOMPARE(nameOf(boardRecord(1)), QStringLiteral("LED405"));

        // An unsaved local edit is replaced by what the module holds.
        field<QLineEdit>("SRC_LE_NAME")->setText(QStringLiteral("LOCAL"));
        published.clear();
        tab().requestModuleSources();
        QVERIFY(AppUnderTest::waitFor([&] { return published.count() == 1; }, TestWaits::endToEndMs));
        sources = published.last().at(0).value<Sources>();
        QCOMPARE(sources.size(), 2);
        QCOMPARE(nameOf(sources[0]), QStringLiteral("UV365"));
        QCOMPARE(int(sources[0].defaultPWMValuePercent), 40);
        QCOMPARE(nameOf(sources[1]), QStringLiteral("LED405"));
        QCOMPARE(field<QLineEdit>("SRC_LE_NAME")->text(), QStringLiteral("UV365"));

        // The source panel follows the module's records.
        const auto &channels = ExtendedSourceController::instance()->sourceChannels();
        QVERIFY(channels.size() >= 2);
        QCOMPARE(channels[0]->name(), QStringLiteral("UV365"));
        QCOMPARE(channels[1]->name(), QStringLiteral("LED405"));
        QCOMPARE(app->user().unexpected(), 0);
    }
};

QTEST_MAIN(TestE2eSmartSource)
#include "tst_e2e_smartsource.moc"
