#include "ExportExpertFile.h"

#include <QtTest>

namespace
{

ExportExpertFields fields(const QString &code, const QString &batch, const QString &name)
{
    ExportExpertFields typed;
    typed.productCode = code;
    typed.batch = batch;
    typed.productName = name;
    return typed;
}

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
};

void TstExportExpertFile::fileName_data()
{
    QTest::addColumn<ExportExpertFields>("typed");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first of a batch") << fields("P1", "B7", "Oil") << 0 << "P1_B7_Oil_2025_03_05_09_04_07";
    QTest::newRow("third of a batch") << fields("P1", "B7", "Oil") << 2 << "P1_B7_2_Oil_2025_03_05_09_04_07";
    QTest::newRow("path characters stay in the folder")
        << fields("../P/1", "B\\7", QStringLiteral("O") + QChar(0) + "il") << 0
        << ".._P_1_B_7_O_il_2025_03_05_09_04_07";
    QTest::newRow("semicolon kept") << fields("P;1", "B7", "Oil") << 0 << "P;1_B7_Oil_2025_03_05_09_04_07";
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
    QTest::newRow("any extension or code counts") << QStringList{"X_B7_other.txt"} << "B7" << 1;
    QTest::newRow("batch as first part does not") << QStringList{"B7_X.csv"} << "B7" << 0;
    QTest::newRow("two parts do not") << QStringList{"P1_B7"} << "B7" << 0;
    QTest::newRow("exact batch only") << QStringList{"P1_B77_Oil.csv", "P1_b7_Oil.csv"} << "B7" << 0;
    QTest::newRow("empty parts kept") << QStringList{"_B7_.csv"} << "B7" << 1;
    QTest::newRow("batch with a slash as written") << QStringList{"P1_B_7_Oil.csv", "P1_B_x.csv"} << "B/7" << 0;
}

void TstExportExpertFile::countBatchFiles()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, batch);
    QFETCH(int, expected);
    QCOMPARE(ExportExpertFile::countBatchFiles(entries, batch), expected);
}

// Header from the first graph's x; one row per graph of its own length.
void TstExportExpertFile::content()
{
    ExportExpertData data;
    data.graphs << SpectrumColumn{"my sample", {400.126, 401}, {1, 2.0006}} << SpectrumColumn{"B", {400}, {-0.25}};
    data.names << "my sample"
               << "B";
    data.timestamp = fifthOfMarch;
    ExportExpertFields typed = fields("P 1", "B7", "Oil");
    typed.instrumentSerialNumber = "SN 42";
    typed.note = "first run";
    QCOMPARE(ExportExpertFile::fileContent(data, typed),
             QByteArray("spectra_id;product_code;batch;400.13;401.00;Instrument Serial Number;Temperature;Notes;"
                        "Timestamp\n"
                        "my_sample;P 1;B7;1.000;2.001;SN_42;zero;first_run;05/03/2025 09:04\n"
                        "B;P 1;B7;-0.250;SN_42;zero;first_run;05/03/2025 09:04\n"));
    typed.note.clear();
    QVERIFY(ExportExpertFile::fileContent(data, typed).endsWith("B;P 1;B7;-0.250;SN_42;zero;zero;05/03/2025 09:04\n"));
}

QTEST_GUILESS_MAIN(TstExportExpertFile)
#include "tst_exportexpertfile.moc"
