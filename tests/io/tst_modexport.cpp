/*
 * Tests the Export Expert window by driving its fields and Save button and then checking the popup
 * text, the files in a temporary folder and the saved settings. init gives each test cleared
 * settings, a fresh folder, a fresh window and one sample column. setExportData puts the data's
 * serial number into the serial field, so fill and any field edits come after it. The refusal
 * tests expect a message and an empty folder. The success tests check the file name pattern, the
 * exact file contents, the batch numbering and the settings that a new window reads back.
 */
#include "IoTestSupport.h"
#include "ManualAnimationClock.h"
#include "ModExport.h"
#include "Notifier.h"
#include "SettingsNames.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TstModExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The clock lasts for the whole run; cleanupTestCase finishes its animations only after the
    // window is destroyed.
    void initTestCase() { animations = std::make_unique<ManualAnimationClock>(); }
    void cleanupTestCase();
    void init();
    void incompleteFieldsWriteNothing_data();
    void incompleteFieldsWriteNothing();
    void separatorInAFieldWritesNothing();
    void savesIntoTheFolderAndNumbersTheBatch();
    void slashInProductCodeStaysInTheFolder();
    void unwritableFolder();
    void settingsReloaded();
    void openWindowDoesNotKeepTheProgramAlive();

private:
    QLineEdit *edit(const char *name) const { return window->findChild<QLineEdit *>(QLatin1String(name)); }
    QPushButton *button(const char *name) const { return window->findChild<QPushButton *>(QLatin1String(name)); }
    QString popupText() const { return window->findChild<notifier *>()->findChild<QLabel *>()->text(); }
    void fill(const QString &code, const QString &batch, const QString &name);
    QStringList folderEntries() const { return QDir(dir->path()).entryList(QDir::Files); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ModExport> window;
    // Rebuilt by init before every test, so a test that swaps in empty data does not affect the
    // next one.
    ExportExpertData data;
    std::unique_ptr<ManualAnimationClock> animations;
};

void TstModExport::cleanupTestCase()
{
    window.reset();
    animations->finishAll();
}

void TstModExport::init()
{
    // Without this, a folder or fields saved by an earlier test would be filled in again, and the
    // check on ExportExpert/1 would see stale values.
    QSettings().clear();
    dir = std::make_unique<QTemporaryDir>();
    window = std::make_unique<ModExport>();
    data = ExportExpertData();
    // The x value 400.126 comes out as 400.13 in the file header, and the y values come out with
    // three decimals, as the expected file contents show.
    data.graphs << SpectrumColumn{"my sample", {400.126, 401}, {1, 2}};
    data.names << "my sample";
    data.serialNumber = QStringLiteral("SN42");
    // A fixed time makes the Timestamp column predictable; the file shows it to the minute.
    data.timestamp = QDateTime(QDate(2025, 3, 5), QTime(9, 4, 7));
}

void TstModExport::fill(const QString &code, const QString &batch, const QString &name)
{
    // line_path is read-only for the user, but setText still sets it.
    edit("line_path")->setText(dir->path());
    edit("input_ProductCode")->setText(code);
    edit("input_Batch")->setText(batch);
    edit("input_ProductName")->setText(name);
}

void TstModExport::incompleteFieldsWriteNothing_data()
{
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<QString>("message");
    const QString incomplete = QStringLiteral("Please complete all fields !");
    QTest::newRow("product code") << "input_ProductCode" << incomplete;
    QTest::newRow("batch") << "input_Batch" << incomplete;
    QTest::newRow("product name") << "input_ProductName" << incomplete;
    QTest::newRow("serial number") << "input_ISN" << incomplete;
    QTest::newRow("folder") << "line_path"
                            << "Choose the folder to save in first (the \"...\" button): nothing was written.";
}

void TstModExport::incompleteFieldsWriteNothing()
{
    QFETCH(QString, emptied);
    window->setExportData(data);
    fill("P1", "B7", "Oil");
    edit(qPrintable(emptied))->clear();
    button("btn_save")->click();
    QTEST(popupText(), "message");
    QVERIFY(folderEntries().isEmpty());
    // Key 1 holds the product code, so its absence shows that the refused save stored nothing.
    QVERIFY(!QSettings().contains("ExportExpert/1"));
}

// A field that would shift the file's columns is refused by name; nothing
// is written, and the window stays open to mend it.
void TstModExport::separatorInAFieldWritesNothing()
{
    window->refreshAndShow();
    window->setExportData(data);
    fill("A;B", "B7", "Oil");
    button("btn_save")->click();
    QCOMPARE(popupText(), QStringLiteral("Product Code holds a semicolon (;), which would shift the columns of the "
                                         "file: nothing was written."));
    QVERIFY(folderEntries().isEmpty());
    QVERIFY(window->isVisible());
}

void TstModExport::savesIntoTheFolderAndNumbersTheBatch()
{
    // The folder field cannot be typed into; empty, it says how it is filled.
    QVERIFY(edit("line_path")->isReadOnly());
    QCOMPARE(edit("line_path")->placeholderText(), QStringLiteral("Press \"...\" to choose the folder"));
    window->refreshAndShow();
    window->setExportData(data);
    QCOMPARE(edit("input_ISN")->text(), QStringLiteral("SN42"));
    fill("P1", "B7", "Oil");
    // The first name for a batch is code_batch_name_ followed by six timestamp groups, with no
    // batch number.
    const QRegularExpression first(QStringLiteral("^P1_B7_Oil_\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}$"));
    QVERIFY2(first.match(edit("line_namefile")->text()).hasMatch(), qPrintable(edit("line_namefile")->text()));
    edit("input_note")->setText(QStringLiteral("first run"));
    button("btn_save")->click();
    QCOMPARE(popupText(), QStringLiteral("Save successful"));
    // Open for the next batch.
    QVERIFY(window->isVisible());
    QCOMPARE(folderEntries().size(), 1);
    // chopped(4) drops the ".csv" extension so the same pattern applies to the file on disk.
    QVERIFY(first.match(folderEntries().first().chopped(4)).hasMatch());
    // Spaces in the name and the note become underscores (my_sample, first_run) in the row.
    QCOMPARE(readAll(dir->filePath(folderEntries().first())),
             QByteArray("spectra_id;product_code;batch;400.13;401.00;Instrument Serial Number;Temperature;Notes;"
                        "Timestamp\nmy_sample;P1;B7;1.000;2.000;SN42;zero;first_run;05/03/2025 09:04\n"));

    // Every entry whose second part is the batch counts: the next names get 2 and 3.
    QVERIFY(writeBytes(dir->filePath(QStringLiteral("X_B7_other.txt")), "x"));
    // Here B7 is the first part of the name, not the second.
    QVERIFY(writeBytes(dir->filePath(QStringLiteral("B7_X.csv")), "x"));
    window->generateFileName();
    QVERIFY2(edit("line_namefile")->text().startsWith(QLatin1String("P1_B7_2_Oil_")),
             qPrintable(edit("line_namefile")->text()));
    QVERIFY(window->writeExportFile());
    QCOMPARE(folderEntries().filter(QRegularExpression("^P1_B7_2_Oil_.*\\.csv$")).size(), 1);

    // Keys 0 to 3 hold the folder, product code, product name and batch, in that order.
    QSettings settings;
    settings.beginGroup(QStringLiteral("ExportExpert"));
    QCOMPARE(settings.value("0").toString(), dir->path());
    QCOMPARE(settings.value("1").toString(), QStringLiteral("P1"));
    QCOMPARE(settings.value("2").toString(), QStringLiteral("Oil"));
    QCOMPARE(settings.value("3").toString(), QStringLiteral("B7"));
}

void TstModExport::slashInProductCodeStaysInTheFolder()
{
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("P")));
    window->setExportData(data);
    // The slashes become underscores in the file name, so nothing can be written inside the
    // subfolder P.
    fill("x/../P/1", "B7", "Oil");
    button("btn_save")->click();
    QCOMPARE(popupText(), QStringLiteral("Save successful"));
    const QStringList files = folderEntries();
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().startsWith(QLatin1String("x_.._P_1_B7_Oil_")), qPrintable(files.first()));
    // The subfolder made above must stay empty, which shows the path in the code did not lead
    // there.
    QVERIFY(QDir(dir->filePath(QStringLiteral("P"))).isEmpty());
    // The row keeps the code as typed.
    QVERIFY(readAll(dir->filePath(files.first())).contains("\nmy_sample;x/../P/1;B7;"));
}

void TstModExport::unwritableFolder()
{
    window->refreshAndShow();
    window->setExportData(data);
    fill("P1", "B7", "Oil");
    // A folder that does not exist; the message must name it, and the window stays open so it can
    // be changed.
    edit("line_path")->setText(dir->filePath(QStringLiteral("missing")));
    button("btn_save")->click();
    QCOMPARE(popupText(), QStringLiteral("An error occured while opening file. Please try again\n"
                                         "The folder %1 does not exist.")
                              .arg(dir->filePath(QStringLiteral("missing"))));
    QVERIFY(window->isVisible());

    // The serial number is typed back in after the data is emptied, so the only thing refused is
    // the missing data.
    window->setExportData(ExportExpertData());
    edit("input_ISN")->setText(QStringLiteral("SN42"));
    edit("line_path")->setText(dir->path());
    button("btn_save")->click();
    QCOMPARE(popupText(), QStringLiteral("EXPORT : No data to save."));
    QVERIFY(folderEntries().isEmpty());
}

void TstModExport::settingsReloaded()
{
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("ExportExpert"));
        settings.setValue("0", dir->path());
        settings.setValue("1", "P9");
        settings.setValue("2", "Water");
        settings.setValue("3", "B1");
    }
    // A new window reads the stored folder and fields when it is built; the serial number is not
    // among them and stays empty.
    ModExport again;
    QCOMPARE(again.outputFolder(), dir->path());
    QVERIFY2(again.currentFileName().startsWith(QLatin1String("P9_B1_Water_")), qPrintable(again.currentFileName()));
    QVERIFY(again.findChild<QLineEdit *>(QStringLiteral("input_ISN"))->text().isEmpty());
}

// Closing the main window ends the event loop although the export window is shown.
void TstModExport::openWindowDoesNotKeepTheProgramAlive()
{
    QWidget mainWindow;
    mainWindow.show();
    window->refreshAndShow();
    // The close runs on the first turn of the event loop, once exec has started.
    QTimer::singleShot(0, &mainWindow, &QWidget::close);
    bool stillRunning = false;
    // If the loop is still running after five seconds, this flags it and quits, so the test fails
    // instead of hanging.
    QTimer::singleShot(5000, qApp, [&stillRunning] {
        stillRunning = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    QVERIFY(!stillRunning);
}

QTEST_MAIN(TstModExport)
#include "tst_modexport.moc"
