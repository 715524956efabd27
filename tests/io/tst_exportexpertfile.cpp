/*
 * Tests ExportExpertFile: the export file name built from typed fields, a count and a time stamp;
 * the number of earlier exports of a batch in a folder listing; the semicolon-separated content;
 * and the message refusing fields that would shift its columns. The rows show fileName giving an
 * empty name whenever the product code, batch or product name is blank. They also show
 * countBatchFiles counting entries whose second underscore-separated part equals the batch
 * exactly. Content puts the first graph's x in the header and resamples every other graph under
 * them.
 */
#include "ExportExpertFile.h"
#include "IoTestSupport.h"

#include <QtTest>

namespace
{

// Fills only the three fields the file name needs; each test adds the others it checks.
ExportExpertFields fields(const QString &code, const QString &batch, const QString &name)
{
    ExportExpertFields typed;
    typed.productCode = code;
    typed.batch = batch;
    typed.productName = name;
    return typed;
}

// A fixed time, so every expected name ends in the same time suffix and every content row has the
// same Timestamp cell.
const QDateTime fifthOfMarch(QDate(2025, 3, 5), QTime(9, 4, 7));

} // namespace

Q_DECLARE_METATYPE(ExportExpertFields)

class TstExportExpertFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileName_data();
    void fileName();
    void countBatchFiles_data();
    void countBatchFiles();
    void content();
    void otherGridIsResampled();
    void refusal_data();
    void refusal();
};

void TstExportExpertFile::fileName_data()
{
    QTest::addColumn<ExportExpertFields>("typed");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first of a batch") << fields("P1", "B7", "Oil") << 0 << "P1_B7_Oil_2025_03_05_09_04_07";
    // A count of 0 leaves the count out; a count of 2 puts "_2" right after the batch.
    QTest::newRow("third of a batch") << fields("P1", "B7", "Oil") << 2 << "P1_B7_2_Oil_2025_03_05_09_04_07";
    // Slashes, backslashes and the NUL character each become "_", so the name cannot leave the
    // chosen folder; the dots themselves stay.
    QTest::newRow("path characters stay in the folder")
        << fields("../P/1", "B\\7", QStringLiteral("O") + QChar(0) + "il") << 0
        << ".._P_1_B_7_O_il_2025_03_05_09_04_07";
    QTest::newRow("semicolon kept") << fields("P;1", "B7", "Oil") << 0 << "P;1_B7_Oil_2025_03_05_09_04_07";
    // A blank product code, batch or product name makes the name empty, whatever the count.
    QTest::newRow("no product code") << fields("", "B7", "Oil") << 0 << "";
    QTest::newRow("no batch") << fields("P1", "", "Oil") << 1 << "";
    QTest::newRow("no product name") << fields("P1", "B7", "") << 1 << "";
}

void TstExportExpertFile::fileName()
{
    QFETCH(ExportExpertFields, typed);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(ExportExpertFile::fileName(typed, count, fifthOfMarch), expected);
}

void TstExportExpertFile::countBatchFiles_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("batch");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty folder") << QStringList() << "B7" << 0;
    QTest::newRow("two earlier exports") << QStringList{"P1_B7_Oil_2025_03_05_09_04_07.csv",
                                                        "P1_B7_1_Oil_2025_03_05_09_05_00.csv"}
                                         << "B7" << 2;
    // Only the second part has to match the batch; the first part and the extension may be
    // anything.
    QTest::newRow("any extension or code counts") << QStringList{"X_B7_other.txt"} << "B7" << 1;
    QTest::newRow("batch as first part does not") << QStringList{"B7_X.csv"} << "B7" << 0;
    // A name needs more than two parts to count, but "_B7_.csv" counts, so empty parts are still
    // parts.
    QTest::newRow("two parts do not") << QStringList{"P1_B7"} << "B7" << 0;
    QTest::newRow("exact batch only") << QStringList{"P1_B77_Oil.csv", "P1_b7_Oil.csv"} << "B7" << 0;
    QTest::newRow("empty parts kept") << QStringList{"_B7_.csv"} << "B7" << 1;
    // The batch is compared as typed, not with its slash turned into "_", so neither entry counts.
    QTest::newRow("batch with a slash as written") << QStringList{"P1_B_7_Oil.csv", "P1_B_x.csv"} << "B/7" << 0;
}

void TstExportExpertFile::countBatchFiles()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, batch);
    QFETCH(int, expected);
    QCOMPARE(ExportExpertFile::countBatchFiles(entries, batch), expected);
}

// Header from the first graph's x; one row per graph, a value or a blank
// under each of those x.
void TstExportExpertFile::content()
{
    ExportExpertData data;
    // The second graph has no value at 401, which leaves its cell under that header column empty.
    data.graphs << SpectrumColumn{"my sample", {400.126, 401}, {1, 2.0006}} << SpectrumColumn{"B", {400.126}, {-0.25}};
    data.names << "my sample"
               << "B";
    data.timestamp = fifthOfMarch;
    ExportExpertFields typed = fields("P 1", "B7", "Oil");
    typed.instrumentSerialNumber = "SN 42";
    typed.note = "first run";
    // Header x keep two decimals (400.126 gives 400.13) and values keep three (2.0006 gives
    // 2.001); spaces in the graph name, serial number and note become "_", but the product code
    // keeps its space. Temperature is always written as "zero".
    QCOMPARE(ExportExpertFile::fileContent(data, typed),
             QByteArray("spectra_id;product_code;batch;400.13;401.00;Instrument Serial Number;Temperature;Notes;"
                        "Timestamp\n"
                        "my_sample;P 1;B7;1.000;2.001;SN_42;zero;first_run;05/03/2025 09:04\n"
                        "B;P 1;B7;-0.250;;SN_42;zero;first_run;05/03/2025 09:04\n"));
    // An empty note is written as "zero", like the temperature.
    typed.note.clear();
    QVERIFY(ExportExpertFile::fileContent(data, typed).endsWith("B;P 1;B7;-0.250;;SN_42;zero;zero;05/03/2025 09:04\n"));
}

// A pipeline graph cropped to 401-403 nm stands under the header's
// wavelengths with its own values there, blank elsewhere: every row has the
// header's columns, so serial number, note and time stamp stay in theirs.
void TstExportExpertFile::otherGridIsResampled()
{
    ExportExpertData data;
    // Cropped has points at 401 to 403 in steps of 0.5 with y from 1 to 3, so at the header's 401,
    // 402 and 403 it gives 1, 2 and 3, and blanks at 400, 404 and 405.
    data.graphs << SpectrumColumn{"Capture", ramp(6, 400, 1), ramp(6, 10, 1)}
                << SpectrumColumn{"Cropped", ramp(5, 401, 0.5), ramp(5, 1, 0.5)};
    data.names << "Capture"
               << "Cropped";
    data.timestamp = fifthOfMarch;
    ExportExpertFields typed = fields("P1", "B7", "Oil");
    typed.instrumentSerialNumber = "SN42";
    const QList<QByteArray> lines = ExportExpertFile::fileContent(data, typed).split('\n');
    // The content ends with a line feed, so the header, two rows and an empty last piece make
    // four.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QByteArray("spectra_id;product_code;batch;400.00;401.00;402.00;403.00;404.00;405.00;"
                                  "Instrument Serial Number;Temperature;Notes;Timestamp"));
    QCOMPARE(lines[2], QByteArray("Cropped;P1;B7;;1.000;2.000;3.000;;;SN42;zero;zero;05/03/2025 09:04"));
    QCOMPARE(lines[2].count(';'), lines[0].count(';'));
}

// Fields that would shift the columns are refused, naming the field and the
// character; blanks are not (they become "_").
void TstExportExpertFile::refusal_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("expected");
    // The label order matches typedField in refusal(), index 0 being the graph name, which is
    // quoted in full.
    const QStringList labels{"The graph name \"%1\"", "Product Code", "Batch", "Instrument Serial Number", "Note"};
    const QList<QPair<QString, QString>> characters{
        {";", "a semicolon (;)"}, {"\"", "a double quote (\")"}, {"\r", "a line break"}, {"\n", "a line break"}};
    for (int field = 0; field < labels.size(); ++field) {
        for (const auto &[character, named] : characters) {
            const QString label = field == 0 ? labels[0].arg("A" + character + "B") : labels[field];
            // Each row is named by the label's first two words and the character's description.
            QTest::addRow("%s %s", qPrintable(labels[field].section(' ', 0, 1)), qPrintable(named))
                << field << character
                << label + " holds " + named + ", which would shift the columns of the file: nothing was written.";
        }
    }
    // A space in the product code gives an empty refusal, meaning the file may be written.
    QTest::newRow("blanks are fine") << 1 << " " << QString();
}

void TstExportExpertFile::refusal()
{
    QFETCH(int, field);
    QFETCH(QString, character);
    QFETCH(QString, expected);
    ExportExpertData data;
    data.graphs << SpectrumColumn{"A", {400}, {1}};
    data.names << (field == 0 ? "A" + character + "B" : "A");
    ExportExpertFields typed = fields("P1", "B7", "Oil");
    typed.instrumentSerialNumber = "SN42";
    typed.note = "run";
    // The graph name has no typed field (it lives in data.names), hence the null entry; any other
    // field gets the character inserted after its first letter.
    QString *typedField[] = {nullptr, &typed.productCode, &typed.batch, &typed.instrumentSerialNumber, &typed.note};
    if (typedField[field])
        typedField[field]->insert(1, character);
    QCOMPARE(ExportExpertFile::refusal(data, typed), expected);
}

QTEST_GUILESS_MAIN(TstExportExpertFile)
#include "tst_exportexpertfile.moc"
