// The "Smart Source" tab of the whole application against the simulated
// board reporting a light-source module: an edited source goes to the
// module's memory, comes back on a read and is published to the source panels.

#include "AppUnderTest.h"
#include "ExtendedSourceController.h"
#include "ModSmartSource.h"
#include "ModuleImages.h"
#include "ModuleReads.h"
#include "Notifier.h"
#include "SourcesBox.h"
#include "SpectroTabWidget.h"
#include "Switch.h"
#include "TestWaits.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <cstddef>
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

    // The module's memory replaced behind the application's back.
    bool pokeMemory(const QByteArray &memory)
    {
        for (int at = 0; at < memory.size(); at += 8192) {
            app->board().control(
                QStringLiteral("poke %1 %2").arg(at).arg(QString::fromLatin1(memory.mid(at, 8192).toHex())));
        }
        return boardMemory(0, int(memory.size())) == memory;
    }

    static QString popupOf(const QWidget &owner)
    {
        const auto *popup = owner.findChild<notifier *>(QString(), Qt::FindDirectChildrenOnly);
        return popup ? popup->findChild<QLabel *>()->text() : QStringLiteral("(no notifier)");
    }
    void clearPopups()
    {
        tab().findChild<notifier *>(QString(), Qt::FindDirectChildrenOnly)->setPopupText(QString());
        app->window().popupNotifier->setPopupText(QString());
    }

    // Presses a write button and waits for the write's end; true when it went through.
    bool pressWrite(const char *button)
    {
        QSignalSpy written(&tab(), &ModSmartSource::moduleWriteFinished);
        QTest::mouseClick(field<QPushButton>(button), Qt::LeftButton);
        return AppUnderTest::waitFor([&] { return written.count() == 1; }, TestWaits::endToEndMs) &&
               written.first().at(0).toBool();
    }

    // The whole memory read by hand, as "Read Module EEPROM" does.
    bool readWholeMemory()
    {
        QSignalSpy read(&tab(), &ModSmartSource::newSourceArray);
        QTest::mouseClick(field<QPushButton>("PBREADMODULE"), Qt::LeftButton);
        return AppUnderTest::waitFor([&] { return read.count() >= 1; }, TestWaits::endToEndMs) &&
               waitModuleReadsDone(app->window());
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
        QSignalSpy written(&tab(), &ModSmartSource::moduleWriteFinished);
        published.clear();
        QTest::mouseClick(field<QPushButton>("PB_SAVE_SOURCES"), Qt::LeftButton);
        const QString endPacket = SimulatedBoard::escape(QByteArray::fromHex("02000000000000"));
        QVERIFY(AppUnderTest::waitFor([&] { return app->board().commandLog().mid(before).contains(endPacket); },
                                      TestWaits::endToEndMs));
        // Written, the table goes to the source panels and the selector.
        QVERIFY(AppUnderTest::waitFor([&] { return written.count() == 1; }, TestWaits::endToEndMs));
        QCOMPARE(published.count(), 1);
        QCOMPARE(nameOf(published.first().at(0).value<Sources>().at(0)), QStringLiteral("UV365"));
        // The records' 128 blocks between the descriptor's flag cleared and set.
        QCOMPARE(progress.size(), 1 + 128 + 1);
        QCOMPARE(progress.last(), QStringLiteral("Writing module memory: 16386 of 16386 bytes"));
        QStringList wire = app->board().commandLog().mid(before);
        wire.removeAll(QStringLiteral("TEST"));
        QCOMPARE(wire.size(), 1 + 1 + 128 + 1 + 1);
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

    // A module with something in every part the connection's reads leave
    // out. Writes after the connection send what was read and edited, and
    // the module keeps everything else; a write that went through says so
    // and the source selector shows the names written.
    void writesAfterTheConnectionKeepWhatWasNotRead()
    {
        const QByteArray marked = ModuleImages::markedModule();
        QVERIFY(pokeMemory(marked));
        QVERIFY2(app->replugAndReconnect(), qPrintable(app->errorString()));
        QVERIFY(waitModuleReadsDone(app->window()));
        QCOMPARE(field<QSpinBox>("DESC_SP_NBSRC")->value(), 10);
        QByteArray expected = marked;

        clearPopups();
        field<QLineEdit>("DESC_LE_MOD_COMMENT")->setText(QStringLiteral("edited"));
        QVERIFY(pressWrite("PBWRITEMODULE"));
        QByteArray comment(64, 0);
        comment.replace(0, 6, "edited");
        expected.replace(int(offsetof(EEPROM_DEFINITION_STRUCT_V1, moduleComment)), 64, comment);
        QCOMPARE(boardMemory(0, EepromMap::imageSize).toHex(), expected.toHex());
        // 0x0000 to 0x40FF and 0x8000 to 0x9FFF, and the flag twice each for
        // the descriptor and the reference area.
        QCOMPARE(popupOf(tab()),
                 QStringLiteral("The module memory was written: %1 bytes sent.").arg(0x4100 + 0x2000 + 4));

        // Record 9 lies beyond what the connection reads: a one-byte rename
        // of source 0 leaves it as the module holds it.
        field<QComboBox>("SRC_CB_SRCID")->setCurrentIndex(0);
        field<QLineEdit>("SRC_LE_NAME")->setText(QStringLiteral("LED36"));
        QVERIFY(pressWrite("PB_SAVE_SOURCES"));
        expected[EepromMap::firstSourceAddress + 5] = 0;
        QCOMPARE(boardMemory(0, EepromMap::imageSize).toHex(), expected.toHex());
        auto *selector = app->window().findChild<SourcesBox *>(QStringLiteral("sourcesBox"));
        QVERIFY(selector);
        QCOMPARE(selector->sourceName(0), QStringLiteral("LED36"));
    }

    // Pixel mode switched while the write's packets go out: the switch goes
    // out after the write's end packet, never between two packets, and the
    // module holds the memory as edited.
    void pixelModeDuringAWriteWaitsForItsEnd()
    {
        MainWindow &window = app->window();
        QVERIFY(waitModuleReadsDone(window));
        QByteArray expected = boardMemory(0, EepromMap::imageSize);
        clearPopups();
        field<QLineEdit>("DESC_LE_MOD_COMMENT")->setText(QStringLiteral("switched"));
        QByteArray comment(64, 0);
        comment.replace(0, 8, "switched");
        expected.replace(int(offsetof(EEPROM_DEFINITION_STRUCT_V1, moduleComment)), 64, comment);
        auto *pixelMode = window.findChild<Switch *>(QStringLiteral("PMCB"));
        QVERIFY(pixelMode);
        const bool wasOn = pixelMode->isChecked();
        const int before = int(app->board().commandLog().size());
        bool switched = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, &window, [&] {
            if (!switched && app->board().commandLog().mid(before).contains(QStringLiteral("WMMEM"))) {
                switched = true;
                pixelMode->setChecked(!wasOn);
            }
        });
        watch.start(5);
        QVERIFY(pressWrite("PBWRITEMODULE"));
        QVERIFY(AppUnderTest::waitFor(
            [&] { return !app->board().commandLog().mid(before).filter(QStringLiteral("LBM")).isEmpty(); },
            TestWaits::endToEndMs));
        watch.stop();
        QVERIFY(switched);
        const QStringList wire = app->board().commandLog().mid(before);
        int endPacket = -1;
        for (int i = 0; i < wire.size(); ++i) {
            if (wire.at(i).startsWith(QLatin1String("\\x02")))
                endPacket = i;
        }
        const int lbm = int(wire.indexOf(QRegularExpression(QStringLiteral("^LBM.*"))));
        QVERIFY2(endPacket > 0 && lbm > endPacket, qPrintable(QStringLiteral("end packet %1, LBM %2").arg(endPacket).arg(lbm)));
        QCOMPARE(boardMemory(0, EepromMap::imageSize).toHex(), expected.toHex());
        QVERIFY2(popupOf(tab()).startsWith(QStringLiteral("The module memory was written")), qPrintable(popupOf(tab())));
        pixelMode->setChecked(wasOn);
        QVERIFY(AppUnderTest::waitFor([&] { return window.session->turnsWaiting() == 0; }, TestWaits::endToEndMs));
    }

    // "Save to file" reads what the tab never read before it writes the
    // backup: the file holds the module's memory, every mark included.
    void backupHoldsTheModulesWholeMemory()
    {
        // The module changed, and was read again at connection only.
        const QByteArray marked = ModuleImages::markedModule();
        QVERIFY(pokeMemory(marked));
        QVERIFY2(app->replugAndReconnect(), qPrintable(app->errorString()));
        QVERIFY(waitModuleReadsDone(app->window()));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("backup.bin"));
        tab().setFileNameAsker([&path](const ModSmartSource::FileQuestion &) { return path; });
        QTest::mouseClick(field<QPushButton>("PBSAVEFILE"), Qt::LeftButton);
        QVERIFY(AppUnderTest::waitFor([&] { return QFileInfo::exists(path); }, TestWaits::endToEndMs));
        tab().setFileNameAsker({});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().toHex(), marked.toHex());
    }

    // A write the module stops taking half way leaves it not valid, and a
    // read says so; the write done again makes it valid.
    void cutWriteReadsAsNotValid()
    {
        const QString notValid =
            QStringLiteral("The module memory is not valid: a write to it did not finish. Write it again.");
        for (const int cut : {1, 60, 129}) {
            QVERIFY(app->board().fault(QStringLiteral("cut_write"), QString::number(cut)));
            QVERIFY(pressWrite("PB_SAVE_SOURCES"));
            clearPopups();
            QVERIFY(readWholeMemory());
            QCOMPARE(field<QLabel>("DESC_LB_ISVALID")->text(), QStringLiteral("0"));
            QCOMPARE(popupOf(tab()), notValid);
        }
        QVERIFY(pressWrite("PB_SAVE_SOURCES"));
        clearPopups();
        QVERIFY(readWholeMemory());
        QCOMPARE(field<QLabel>("DESC_LB_ISVALID")->text(), QStringLiteral("1"));
        QCOMPARE(popupOf(tab()), QStringLiteral("Reading module memory. This might take a few seconds..."));
        QCOMPARE(field<QLineEdit>("DESC_LE_MOD_NAME")->text(), QStringLiteral("LS-4 module"));
    }

    // Refused while a capture is held: one message, the window's.
    void writeDuringAHeldCaptureIsRefusedOnce()
    {
        MainWindow &window = app->window();
        QVERIFY(waitModuleReadsDone(window));
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        const int before = app->board().commandLog().size();
        window.on_CSBT_pressed();
        QVERIFY(app->board().waitForLogSize(before + 1));
        clearPopups();
        QSignalSpy written(&tab(), &ModSmartSource::moduleWriteFinished);
        QTest::mouseClick(field<QPushButton>("PBWRITEMODULE"), Qt::LeftButton);
        QCOMPARE(popupOf(window), QStringLiteral("Unable to write to device memory : Ongoing capture"));
        QCOMPARE(popupOf(tab()), QString());
        QCOMPARE(written.count(), 0);
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY(waitModuleReadsDone(window));
        for (const QString &line : app->board().commandLog().mid(before))
            QVERIFY2(!line.startsWith(QLatin1String("WMMEM")), qPrintable(line));
    }

    // Last, with a module holding reference records: a whole write cut by
    // the module reads back not valid with the descriptor as it stands; after
    // a replug the same write finishes it, and the module holds what it held,
    // its reference records valid again.
    void cutWholeWriteIsFinishedAfterAReplug()
    {
        const QByteArray memory = ModuleImages::markedModule();
        QVERIFY(pokeMemory(memory));
        QVERIFY2(app->replugAndReconnect(), qPrintable(app->errorString()));
        QVERIFY(waitModuleReadsDone(app->window()));
        QVERIFY(app->board().fault(QStringLiteral("cut_write"), QStringLiteral("60")));
        QVERIFY(pressWrite("PBWRITEMODULE"));
        QVERIFY(writeWasCut(boardMemory(0, EepromMap::imageSize)));

        QVERIFY2(app->replugAndReconnect(), qPrintable(app->errorString()));
        QVERIFY(waitModuleReadsDone(app->window()));
        QCOMPARE(field<QLabel>("DESC_LB_ISVALID")->text(), QStringLiteral("0"));
        QCOMPARE(field<QLineEdit>("DESC_LE_MOD_NAME")->text(), QStringLiteral("LS-4 module"));
        QCOMPARE(field<QSpinBox>("DESC_SP_SN")->value(), 4711);
        QVERIFY(pressWrite("PBWRITEMODULE"));
        QCOMPARE(boardMemory(0, EepromMap::imageSize).toHex(), memory.toHex());
    }
};

QTEST_MAIN(TestE2eSmartSource)
#include "tst_e2e_smartsource.moc"
