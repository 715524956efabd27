// Module memory files (raw image or JSON text, chosen by the name), the
// reference material built from a spectrum column, its listing and the
// blocks a reference write sends.

#include "EepromImage.h"
#include "KnownBytes.h"
#include "MemoryDocument.h"
#include "MemoryFiles.h"
#include "ModuleImages.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

using namespace ModuleImages;
using MemoryFiles::SpectrumColumn;

namespace
{

// Exercises the MemoryFiles functions through Qt data-driven tests: each *_data slot lays out
// rows, and QtTest feeds them one by one to the slot of the same name, which fetches them and
// checks what MemoryFiles returns. Images come from the ModuleImages helpers. They are written to
// and read back from one QTemporaryDir shared by every slot, so a file name reused across rows is
// overwritten in place. The cases cover choosing raw image or JSON text by file name, and loads
// that cut, pad, refuse or note what they changed. They also cover which bytes must be known,
// picking and resampling a reference spectrum, building and listing a reference record, and the
// block ranges a reference or source write spans.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array, which no 64 KiB image equals.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only if the open succeeds and the write returns the full size; WriteOnly on a QFile
    // also truncates, so an older file of the same name is replaced whole.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// y = x, so a resampled value names its own wavelength.
SpectrumColumn ramp(const QString &name)
{
    // 301 points, 300 to 900 nm in steps of 2: point n, counted from 1, sits at 300 + 2(n - 1) nm,
    // so point 2 is 302 nm, point 171 is 640 nm and point 301 is 900 nm, the wavelengths the
    // refusal messages below quote.
    SpectrumColumn c{name, {}, {}};
    for (int x = 300; x <= 900; x += 2) {
        c.x.append(x);
        c.y.append(x);
    }
    return c;
}

} // namespace

class TstMemoryFiles : public QObject
{
    Q_OBJECT

private:
    // One temporary directory for the whole object: every slot and row writes into it, and it is
    // removed with the object.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private Q_SLOTS:
    void formFollowsTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("text");
        // Only a lower-case txt ending picks the JSON text form; the rows expect the check to look
        // at the name's last characters, so mtxt with no dot counts and m.TXT does not.
        QTest::newRow("txt") << "/tmp/m.txt" << true;
        QTest::newRow("upper-case TXT is raw") << "/tmp/m.TXT" << false;
        QTest::newRow("bin") << "/tmp/m.bin" << false;
        QTest::newRow("no suffix") << "/tmp/membkup" << false;
        QTest::newRow("ends in txt without a dot") << "/tmp/mtxt" << true;
    }
    void formFollowsTheName()
    {
        QFETCH(QString, name);
        QTEST(MemoryFiles::isTextDocumentName(name), "text");
    }

    void rawImageRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bin") << "image.bin";
        // An upper-case TXT name must still save and load as a raw image, byte for byte.
        QTest::newRow("upper-case TXT") << "x.TXT";
    }
    void rawImageRoundTrip()
    {
        QFETCH(QString, name);
        QByteArray image = withSources(3);
        // One reference record is put in so the raw form is shown to keep the reference area as
        // well.
        putReferences(image, {reference(0)});
        QVERIFY(MemoryFiles::saveMemoryFile(path(name), image));
        // The raw form writes the image unchanged, so the file equals it exactly.
        QCOMPARE(bytesOf(path(name)), image);
        const MemoryFiles::LoadedMemory loaded = MemoryFiles::loadMemoryFile(path(name));
        QCOMPARE(loaded.image, std::optional<QByteArray>(image));
        // The image is already 64 KiB, so nothing was cut or padded and the note stays empty.
        QCOMPARE(loaded.note, QString());
    }

    // Records come back in version 4, the reference area as zeros.
    void textDocumentRoundTrip()
    {
        QByteArray image = withSources(2);
        putReferences(image, {reference(0)});
        QVERIFY(MemoryFiles::saveMemoryFile(path("doc.txt"), image));
        // A document is JSON object text, so it begins with a brace.
        QVERIFY(bytesOf(path("doc.txt")).startsWith("{"));
        const std::optional<QByteArray> loaded = MemoryFiles::loadMemoryFile(path("doc.txt")).image;
        QVERIFY(loaded);
        QCOMPARE(loaded->size(), EepromMap::imageSize);
        // Compared through memoryToJson, not byte for byte: the document holds only decoded
        // fields, and the reference put in above is dropped.
        QCOMPARE(memoryToJson(*loaded), memoryToJson(image));
        QCOMPARE(loaded->at(EepromMap::sourceVersionAddress), char(4));
        // From the reference count address to the end of the image, 0x8000 bytes, all are zero
        // after the load.
        QCOMPARE(loaded->mid(EepromMap::referenceCountAddress), QByteArray(0x8000, 0));
    }

    // Cut or padded to 64 KiB, and the note says which, with the file's size.
    void rawImageOfAnotherSize_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("note");
        const QByteArray sources = withSources(4);
        // Longer files keep their first 65536 bytes: 70000 - 65536 = 4464 are cut, and 200000000 -
        // 65536 = 199934464 are cut; the expected image is the sample one because the bytes past
        // it are zeros that are dropped.
        QTest::newRow("70000 bytes: cut") << qint64(70000) << sources
                                          << "m.bin holds 70000 bytes: only its first 65536 were loaded, "
                                             "4464 bytes were cut.";
        QTest::newRow("200 MB: cut") << qint64(200) * 1000 * 1000 << sources
                                     << "m.bin holds 200000000 bytes: only its first 65536 were loaded, "
                                        "199934464 bytes were cut.";
        // Shorter files are filled with 0xFF up to 65536: 65535 needs 1 byte, 100 needs 65436, and
        // an empty file becomes wholly erased memory.
        QTest::newRow("one byte short: padded")
            << qint64(65535) << sources.left(65535) + char(0xFF)
            << "m.bin holds 65535 bytes: padded with 1 bytes of 0xFF (erased memory) to 65536.";
        QTest::newRow("100 bytes: padded")
            << qint64(100) << sources.left(100) + QByteArray(65436, char(0xFF))
            << "m.bin holds 100 bytes: padded with 65436 bytes of 0xFF (erased memory) to 65536.";
        QTest::newRow("empty: erased memory")
            << qint64(0) << erased()
            << "m.bin holds 0 bytes: padded with 65536 bytes of 0xFF (erased memory) to 65536.";
    }
    void rawImageOfAnotherSize()
    {
        QFETCH(qint64, size);
        QFETCH(QByteArray, image);
        // The file holds the image and then, when longer, zeros (sparse on disk).
        QFile file(path("m.bin"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Writes the sample image's first min(size, 65536) bytes: all of it for the longer rows,
        // only 100 bytes for the 100-byte row.
        QVERIFY(file.write(withSources(4).left(int(std::min<qint64>(size, 65536)))) >= 0);
        // resize then sets the exact length: it appends zeros past 65536 for the long rows and
        // leaves shorter files at what was written.
        QVERIFY(file.resize(size));
        file.close();
        const MemoryFiles::LoadedMemory loaded = MemoryFiles::loadMemoryFile(path("m.bin"));
        QVERIFY(loaded.image);
        QCOMPARE(*loaded.image, image);
        QTEST(loaded.note, "note");
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // not written when empty
        QTest::addColumn<QString>("whyNot");
        // Each refusal reads "Cannot load", the bare file name, then a reason; for a missing file
        // the reason is the system's open error.
        QTest::newRow("missing raw image")
            << "missing.bin" << QByteArray() << "Cannot load missing.bin: No such file or directory";
        QTest::newRow("missing document")
            << "missing.txt" << QByteArray() << "Cannot load missing.txt: No such file or directory";
        // Text that does not parse, parses to an array, or is blank all get this same reason.
        const QString notDocument = "it is not a memory document (JSON object).";
        QTest::newRow("document not JSON")
            << "broken.txt" << QByteArray("{\"definitionStructure\": ") << "Cannot load broken.txt: " + notDocument;
        QTest::newRow("document not an object")
            << "array.txt" << QByteArray("[1, 2]") << "Cannot load array.txt: " + notDocument;
        QTest::newRow("empty document") << "empty.txt" << QByteArray(" ") << "Cannot load empty.txt: " + notDocument;
        // A document that does not hold what it says it holds.
        const QByteArray descriptor = R"("definitionStructure": {"isValid": 1, "EEPROMVersion": 1})";
        // nbSources must be a whole JSON number from 0 to 17: 18, 255 and 300 are too many, 1.5 is
        // not whole, and "2" is a string, so all five rows share one reason.
        const QString count = "Cannot load m.txt: \"Sources\" needs a \"nbSources\" from 0 to 17.";
        QTest::newRow("300 sources, none there") << "m.txt"
                                                 << "{" + descriptor + R"(, "Sources": {"nbSources": 300}})" << count;
        QTest::newRow("18 sources") << "m.txt"
                                    << "{" + descriptor + R"(, "Sources": {"nbSources": 18}})" << count;
        QTest::newRow("255 sources") << "m.txt"
                                     << "{" + descriptor + R"(, "Sources": {"nbSources": 255}})" << count;
        QTest::newRow("1.5 sources") << "m.txt"
                                     << "{" + descriptor + R"(, "Sources": {"nbSources": 1.5}})" << count;
        QTest::newRow("count as text") << "m.txt"
                                       << "{" + descriptor + R"(, "Sources": {"nbSources": "2"}})" << count;
        // Source_0 is present, though empty, and the refusal names Source_1, the first key that
        // nbSources asks for and the table lacks.
        QTest::newRow("second source missing")
            << "m.txt"
            << "{" + descriptor + R"(, "Sources": {"nbSources": 2, "Source_0": {}}})"
            << "Cannot load m.txt: \"nbSources\" is 2 but there is no \"Source_1\" object.";
        // Without the descriptor object the load is refused even though the source table is valid.
        QTest::newRow("no descriptor") << "m.txt" << QByteArray(R"({"Sources": {"nbSources": 0}})")
                                       << "Cannot load m.txt: it has no \"definitionStructure\" object.";
    }
    void refusedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        // Empty content leaves the file unwritten, so the missing rows see no file; the
        // empty-document row writes one space so that its file exists.
        if (!content.isEmpty())
            QVERIFY(writeBytes(path(name), content));
        const MemoryFiles::LoadedMemory loaded = MemoryFiles::loadMemoryFile(path(name));
        QVERIFY(!loaded.image);
        QTEST(loaded.whyNot, "whyNot");
    }

    // Decoding cuts what does not fit its field; the load says so.
    void documentCutsAreSaid_data()
    {
        QTest::addColumn<QString>("object"); // "definitionStructure" or a source key
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("note");
        const QString name40 = QString(40, 'n');
        // A 40-character module name is cut to its first 15 bytes, and the note quotes what was
        // kept; a 15-character name fits and leaves no note.
        QTest::newRow("module name of 40")
            << "definitionStructure"
            << "moduleName" << QJsonValue(name40)
            << "m.txt: definitionStructure \"moduleName\" is cut to 15 bytes: \"" + QString(15, 'n') + "\".";
        QTest::newRow("module name of 15") << "definitionStructure"
                                           << "moduleName" << QJsonValue(QString(15, 'n')) << QString();
        // Source names keep 13 bytes, so a 14-character name loses one.
        QTest::newRow("source name of 14")
            << "Source_0"
            << "name" << QJsonValue(QString(14, 's'))
            << "m.txt: Source_0 \"name\" is cut to 13 bytes: \"" + QString(13, 's') + "\".";
        // Numbers keep their low byte: 300 - 256 = 44, and -1 becomes 255.
        QTest::newRow("300 LEDs") << "Source_0"
                                  << "nbLEDs" << QJsonValue(300)
                                  << "m.txt: Source_0 \"nbLEDs\" 300 does not fit a byte: 44 is stored.";
        QTest::newRow("module id -1") << "definitionStructure"
                                      << "module_ID" << QJsonValue(-1)
                                      << "m.txt: definitionStructure \"module_ID\" -1 does not fit a byte: 255 is "
                                         "stored.";
    }
    void documentCutsAreSaid()
    {
        QFETCH(QString, object);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        // The sample image is turned into a document so that only the one key under test differs
        // from a valid file.
        QJsonObject document = memoryToJson(withSources(4, 1));
        if (object == "definitionStructure") {
            // QJsonObject values are copies: the edited descriptor must be inserted back, or the
            // document would keep the old value.
            QJsonObject d = document.value(object).toObject();
            d.insert(key, value);
            document.insert(object, d);
        } else {
            // Source objects sit under Sources, so both levels are copied, the inner one edited
            // and inserted first, then the table put back into the document.
            QJsonObject table = document.value("Sources").toObject();
            QJsonObject source = table.value(object).toObject();
            source.insert(key, value);
            table.insert(object, source);
            document.insert("Sources", table);
        }
        QVERIFY(writeBytes(path("m.txt"), QJsonDocument(document).toJson()));
        const MemoryFiles::LoadedMemory loaded = MemoryFiles::loadMemoryFile(path("m.txt"));
        // Cuts do not refuse the load; they only fill the note.
        QVERIFY(loaded.image);
        QTEST(loaded.note, "note");
    }

    // After the connection's block read of 0x8000 to 0x9FFF, record 0 is
    // read whole up to 2043 points; one whose values run on, or a record in
    // a later slot, is not, nor is anything when the area's count is unknown.
    void referenceKnownAfterTheBlockRead_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("slot"); // of the record with id 0
        QTest::addColumn<bool>("countRead");
        QTest::addColumn<bool>("known");
        QTest::newRow("1000 points") << 1000 << 0 << true << true;
        // The marked window ends at 0x9FFF; with 2043 points every value lies below 0xA000, while
        // index 2043, the 2044th value, straddles 0xA000, so 2044 or more points leave the record
        // partly unknown.
        QTest::newRow("2043 points, the last value before 0xA000") << 2043 << 0 << true << true;
        QTest::newRow("2044 points") << 2044 << 0 << true << false;
        QTest::newRow("2048 points") << 2048 << 0 << true << false;
        // Record 0 placed after another record starts beyond the window, so it is not known
        // however few its points.
        QTest::newRow("in slot 1") << 10 << 1 << true << false;
        // Leaving 0x8000 unmarked hides the area's count, so no record is known.
        QTest::newRow("count not read") << 1000 << 0 << false << false;
    }
    void referenceKnownAfterTheBlockRead()
    {
        QFETCH(int, points);
        QFETCH(int, slot);
        QFETCH(bool, countRead);
        // Erased memory as the base, so only the records put in and their count are set.
        QByteArray image = erased();
        EEPROM_REF_STRUCT_V1 record = reference(0);
        record.nbPoints = uint32_t(points);
        EEPROM_REF_STRUCT_V1 other = reference(7);
        putReferences(image,
                      slot == 0 ? QList<EEPROM_REF_STRUCT_V1>{record} : QList<EEPROM_REF_STRUCT_V1>{other, record});
        KnownBytes known;
        known.mark(0, 0x4100);
        // The reference window is marked from 0x8000, or from 0x8001 when the count byte is to
        // stay unknown; both end at 0x9FFF.
        known.mark(countRead ? 0x8000 : 0x8001, countRead ? 0x2000 : 0x1FFF);
        QTEST(MemoryFiles::referenceRecordKnown(image, known, 0), "known");
        // A write needs every record's identifier besides.
        QCOMPARE(MemoryFiles::referenceAreaKnown(image, known), countRead && slot == 0);
    }

    void folderIsRefused()
    {
        // A directory named like a raw image must be refused with the load prefix, whatever reason
        // the system gives.
        QVERIFY(QDir(dir.path()).mkpath("folder.bin"));
        const MemoryFiles::LoadedMemory loaded = MemoryFiles::loadMemoryFile(path("folder.bin"));
        QVERIFY(!loaded.image);
        QVERIFY2(loaded.whyNot.startsWith("Cannot load folder.bin: "), qPrintable(loaded.whyNot));
    }

    void saveFailureIsReported()
    {
        // The parent folder does not exist, so both the raw and the text save must return false.
        QVERIFY(!MemoryFiles::saveMemoryFile(path("no/such/folder/m.bin"), withSources(4)));
        QVERIFY(!MemoryFiles::saveMemoryFile(path("no/such/folder/m.txt"), withSources(4)));
    }

    // A raw image holds every byte; a document only the fields it decodes,
    // so bytes that no field reads may be unknown.
    void holdsOnlyKnownBytes_data()
    {
        using Ranges = QList<QPair<int, int>>; // unknown bytes: address, length
        QTest::addColumn<QString>("file");
        QTest::addColumn<Ranges>("unknown");
        QTest::addColumn<bool>("holds");
        // Address of source record 1, and the offsets of its reserved bytes and of the byte just
        // after its name, which these rows take to be LED405, six characters long.
        const int record1 = EepromMap::sourceRecordAddress(1, int(sizeof(EEPROM_SOURCE_STRUCT_V4)));
        const int reserved = int(offsetof(EEPROM_SOURCE_STRUCT_V4, reserved1));
        const int nameEnd = int(strlen("LED405"));
        QTest::newRow("raw image, all known") << "m.bin" << Ranges{} << true;
        // A raw image holds all 65536 bytes, so even the last one, 0xFFFF, must be known.
        QTest::newRow("raw image, one byte unknown") << "m.bin" << Ranges{{0xFFFF, 1}} << false;
        // A document tolerates unknown bytes that no field reads: the whole reference area,
        // reserved bytes, and the name bytes after the terminator, here 7 bytes from offset 7 of a
        // 14-byte field.
        QTest::newRow("document, reference area unknown") << "m.txt" << Ranges{{0x8000, 0x8000}} << true;
        QTest::newRow("document, reserved bytes unknown") << "m.txt" << Ranges{{record1 + reserved, 2}} << true;
        QTest::newRow("document, bytes after a name's end unknown")
            << "m.txt" << Ranges{{record1 + nameEnd + 1, 14 - nameEnd - 1}} << true;
        // The terminator itself, a percentage, the source count and the descriptor flag at address
        // 0 are decoded fields, so none may be unknown.
        QTest::newRow("document, a name's end unknown") << "m.txt" << Ranges{{record1 + nameEnd, 1}} << false;
        QTest::newRow("document, a percentage unknown")
            << "m.txt" << Ranges{{record1 + int(offsetof(EEPROM_SOURCE_STRUCT_V4, defaultPWMValuePercent)), 1}}
            << false;
        QTest::newRow("document, the source count unknown")
            << "m.txt" << Ranges{{EepromMap::sourceCountAddress, 1}} << false;
        QTest::newRow("document, the descriptor's flag unknown") << "m.txt" << Ranges{{0, 1}} << false;
    }
    void holdsOnlyKnownBytes()
    {
        using Ranges = QList<QPair<int, int>>;
        QFETCH(QString, file);
        QFETCH(Ranges, unknown);
        KnownBytes unknownBytes;
        for (const auto &range : unknown)
            unknownBytes.mark(range.first, range.second);
        KnownBytes mask;
        // The mask is the complement of the listed ranges, marked one byte at a time over the
        // whole image.
        for (int i = 0; i < EepromMap::imageSize; ++i) {
            if (!unknownBytes.isKnown(i))
                mask.mark(i, 1);
        }
        QTEST(MemoryFiles::holdsOnlyKnownBytes(file, withSources(4), mask), "holds");
    }

    void sizeToImage_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QByteArray>("sized");
        // Same rule as a load: an empty image becomes all erased, a short one is padded with 0xFF
        // (10 + 65526 = 65536), and a long one is cut at 65536.
        QTest::newRow("empty: erased memory") << QByteArray() << erased();
        QTest::newRow("short: padded as erased")
            << QByteArray(10, 0) << QByteArray(10, 0) + QByteArray(65526, char(0xFF));
        QTest::newRow("long: cut") << QByteArray(70000, 1) << QByteArray(65536, 1);
    }
    void sizeToImage()
    {
        QFETCH(QByteArray, image);
        MemoryFiles::sizeToImage(image);
        QTEST(image, "sized");
    }

    void referenceColumn_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("chosen");
        // Only the exact name Reference is chosen; quoted or lower-case variants do not count, the
        // first column is the fallback, and an empty list gives none.
        QTest::newRow("named Reference") << QStringList{"Capture", "Reference"} << 1;
        QTest::newRow("no Reference: the first") << QStringList{"Capture", "Dark"} << 0;
        QTest::newRow("exact name only") << QStringList{"Capture", "\"Reference\"", "reference"} << 0;
        QTest::newRow("none") << QStringList{} << -1;
    }
    void referenceColumn()
    {
        QFETCH(QStringList, names);
        QFETCH(int, chosen);
        QList<SpectrumColumn> columns;
        for (const QString &name : names)
            columns.append(ramp(name));
        const SpectrumColumn *column = MemoryFiles::referenceColumn(columns);
        int index = -1;
        // The result is matched by address, so referenceColumn must point into the list it was
        // given; a null result leaves index at -1.
        for (int i = 0; i < columns.size(); ++i) {
            if (column == &columns.at(i))
                index = i;
        }
        QCOMPARE(index, chosen);
    }

    // Value i belongs to s + i * step: the last one lies one step below e.
    void resampledOntoTheDeviceGrid()
    {
        QString whyNot;
        // Grid from 400 to 800 nm with 400 points: step (800 - 400) / 400 = 1 nm, so value i lies
        // at 400 + i nm and the last, i = 399, at 799 nm; since the ramp has y = x, the values
        // equal these wavelengths.
        const auto reference = MemoryFiles::resampledReference(ramp("Reference"), 400, 800, 400, &whyNot);
        QVERIFY2(reference, qPrintable(whyNot));
        QCOMPARE(reference->nbPoints, 400u);
        QCOMPARE(reference->startNm, 400.0f);
        QCOMPARE(reference->stepNm, 1.0f);
        QCOMPARE(reference->values.size(), 400);
        QCOMPARE(reference->values.first(), 400.0);
        QCOMPARE(reference->values.last(), 799.0);
    }

    // Every grid point gets a value of the file's own: a column that stops
    // short of the grid, or runs in no order, is refused and names why.
    void referenceMustCoverTheGrid_data()
    {
        QTest::addColumn<QVector<double>>("x");
        QTest::addColumn<int>("yCount"); // -1: as many as x
        QTest::addColumn<uint>("start");
        QTest::addColumn<uint>("stop");
        QTest::addColumn<uint>("points");
        QTest::addColumn<QString>("whyNot"); // empty: resampled
        QVector<double> wide;
        for (int nm = 400; nm <= 900; nm += 2)
            wide << nm;
        QVector<double> falling = ramp("Reference").x;
        std::reverse(falling.begin(), falling.end());
        const QString orderText =
            QStringLiteral("Point %1 of the reference gives %2 nm after %3 nm: its wavelengths "
                           "must rise (or fall) from one point to the next. Nothing was written.");
        // 340 to 1040 nm with 1400 points gives a 0.5 nm step and a last point at 340 + 1399 * 0.5
        // = 1039.5 nm, beyond the column's 400 to 900 nm.
        QTest::newRow("400 to 900 nm on a grid from 340 nm")
            << wide << -1 << 340u << 1040u << 1400u
            << QStringLiteral("The reference covers 400 to 900 nm, but the device range needs 340 to 1039.5 nm. "
                              "Nothing was written.");
        // Coverage is needed only up to the last grid point, 799 nm, not up to the stop value of
        // 800.
        QTest::newRow("the grid's last point exactly")
            << QVector<double>{400, 799} << -1 << 400u << 800u << 400u << QString();
        QTest::newRow("short of the last point")
            << QVector<double>{400, 798} << -1 << 400u << 800u << 400u
            << QStringLiteral("The reference covers 400 to 798 nm, but the device range needs 400 to 799 nm. "
                              "Nothing was written.");
        // With only two values, the covered range ends at the second wavelength, 402 nm, whatever
        // the x column holds beyond it.
        QTest::newRow("values end before the wavelengths")
            << wide << 2 << 400u << 800u << 400u
            << QStringLiteral("The reference covers 400 to 402 nm, but the device range needs 400 to 799 nm. "
                              "Nothing was written.");
        // A column running from 900 down to 300 nm is accepted like a rising one.
        QTest::newRow("high to low") << falling << -1 << 400u << 800u << 400u << QString();
        // Equal neighbours break the order too: point 2 repeats 300 nm; in the unsorted row point
        // 3, at 500, comes after 600.
        QTest::newRow("first wavelength twice")
            << QVector<double>{300, 300, 900} << -1 << 400u << 800u << 400u << orderText.arg(2).arg(300).arg(300);
        QTest::newRow("unsorted") << QVector<double>{300, 600, 500, 900} << -1 << 400u << 800u << 400u
                                  << orderText.arg(3).arg(500).arg(600);
    }
    void referenceMustCoverTheGrid()
    {
        QFETCH(QVector<double>, x);
        QFETCH(int, yCount);
        QFETCH(uint, start);
        QFETCH(uint, stop);
        QFETCH(uint, points);
        QFETCH(QString, whyNot);
        const SpectrumColumn column{QStringLiteral("Reference"), x,
                                    QVector<double>(yCount < 0 ? x.size() : yCount, 1.0)};
        QString said;
        const auto reference = MemoryFiles::resampledReference(column, start, stop, points, &said);
        QCOMPARE(said, whyNot);
        // In every row a result and an empty message go together: a refusal says why, and a
        // success says nothing.
        QCOMPARE(bool(reference), whyNot.isEmpty());
        if (reference)
            QCOMPARE(reference->values, QVector<double>(int(points), 1.0));
    }

    // What the record's floats cannot hold, and reference values below 0,
    // are refused naming the first such point; nothing is resampled.
    void unstorableReferenceValuesAreRefused_data()
    {
        QTest::addColumn<int>("point"); // from 1
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("whyNot");
        const QString text = QStringLiteral("Point %1 of the reference (%2 nm) holds %3: a reference value must be at "
                                            "least 0 and at most 3.40282e+38 (1 point(s) in all). Nothing was "
                                            "written.");
        // Point 171 of the ramp is 640 nm; values above the float maximum, below 0, or NaN are
        // refused, and the message counts 1 point since only one was changed.
        QTest::newRow("1e39 at 640 nm") << 171 << 1e39 << text.arg(171).arg(640).arg("1e+39");
        QTest::newRow("-1e39") << 171 << -1e39 << text.arg(171).arg(640).arg("-1e+39");
        QTest::newRow("below 0") << 1 << -0.5 << text.arg(1).arg(300).arg("-0.5");
        QTest::newRow("not a number") << 301 << std::nan("") << text.arg(301).arg(900).arg("nan");
        // Point 2, at 302 nm, lies outside the 400 to 800 nm grid yet is still checked, so the
        // whole column is screened, not only the resampled part.
        QTest::newRow("outside the grid too") << 2 << 1e39 << text.arg(2).arg(302).arg("1e+39");
        // The float maximum itself and 0 are accepted as the bounds.
        QTest::newRow("the largest float") << 171 << double(std::numeric_limits<float>::max()) << QString();
        QTest::newRow("0") << 171 << 0.0 << QString();
    }
    void unstorableReferenceValuesAreRefused()
    {
        QFETCH(int, point);
        QFETCH(double, value);
        QFETCH(QString, whyNot);
        SpectrumColumn column = ramp("Reference");
        // point counts from 1, so it indexes y at point - 1.
        column.y[point - 1] = value;
        QString said;
        const auto reference = MemoryFiles::resampledReference(column, 400, 800, 400, &said);
        QCOMPARE(said, whyNot);
        QCOMPARE(bool(reference), whyNot.isEmpty());
    }

    void noUsableGrid_data()
    {
        QTest::addColumn<uint>("start");
        QTest::addColumn<uint>("stop");
        QTest::addColumn<uint>("points");
        // No range or points, a stop below the start, or more than 2048 points, the most a record
        // holds, each leave no grid and must name a reason.
        QTest::newRow("no device yet") << 0u << 0u << 0u;
        QTest::newRow("stop below start") << 800u << 400u << 400u;
        QTest::newRow("more than the record holds") << 400u << 800u << 2049u;
    }
    void noUsableGrid()
    {
        QFETCH(uint, start);
        QFETCH(uint, stop);
        QFETCH(uint, points);
        QString whyNot;
        QVERIFY(!MemoryFiles::resampledReference(ramp("Reference"), start, stop, points, &whyNot));
        QVERIFY(!whyNot.isEmpty());
    }

    void referenceRecordIsBuiltWhole()
    {
        // Four values for three points: only the first three are stored.
        const auto record = MemoryFiles::referenceRecord(0, 1, 3, 400.0f, 1.0f, {0.1, 2.5, 1e300, 7.0});
        QVERIFY(record);
        QCOMPARE(record->spectrumId, uint8_t(0));
        QCOMPARE(record->recordFlag, uint8_t(1));
        // Both reserved bytes must come out zero.
        QCOMPARE(record->reserved[0] | record->reserved[1], 0);
        QCOMPARE(record->values[0], 0.1f);
        QVERIFY(qIsInf(record->values[2])); // narrowed to single precision
        QCOMPARE(record->values[3], 0.0f);  // past nbPoints
        QCOMPARE(record->values[2047], 0.0f);
        // 2049 points exceed the record's 2048 values, so no record is built.
        QVERIFY(!MemoryFiles::referenceRecord(0, 1, 2049, 400.0f, 1.0f, {}));
    }

    void listing()
    {
        auto record = zeroed<EEPROM_REF_STRUCT_V1>();
        record.spectrumId = 2;
        record.nbPoints = 3;
        record.startNm = 400.0f;
        record.stepNm = 0.5f;
        record.values[0] = 1.234f;
        record.values[1] = 2.0f;
        record.values[2] = -0.006f;
        // Each line after the header is start + i * step and the value, both to two decimals:
        // 1.234 shows as 1.23, and -0.006 rounds to -0.01.
        QCOMPARE(MemoryFiles::referenceListing(record),
                 QString("Spectrum ID 2\n400.00, 1.23\n400.50, 2.00\n401.00, -0.01\n"));
        // An nbPoints past capacity is capped at the 2048 stored values: one header line plus
        // 2048.
        record.nbPoints = 100000;
        QCOMPARE(MemoryFiles::referenceListing(record).count('\n'), 1 + 2048);
    }

    void referenceWriteBlocks_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<uint>("points");
        QTest::addColumn<uint>("blockCount"); // from block 256; 0 for no write
        // These counts match 128-byte blocks with block 256 at 0x8000: 64 blocks end at 0x9FFF, 65
        // reach 0xA07F for the value straddling 0xA000, and 77 reach past 0xA662.
        QTest::newRow("400 points: the area") << QList<int>{0} << 400u << 64u;
        // The value at index 2043 straddles 0xA000.
        QTest::newRow("2043 points: the area") << QList<int>{0} << 2043u << 64u;
        QTest::newRow("2044 points: one block more") << QList<int>{0} << 2044u << 65u;
        // Slot 1 starts at 0xA012; its 400th value ends at 0xA662.
        QTest::newRow("after another record") << QList<int>{5, 0} << 400u << 77u;
        // With two records of id 0 the plan runs to the end of the second one, 129 blocks for 2048
        // points.
        QTest::newRow("the last of two with id 0") << QList<int>{0, 0} << 2048u << 129u;
        // No record with id 0, or no records at all, gives no plan.
        QTest::newRow("no record 0") << QList<int>{5} << 400u << 0u;
        QTest::newRow("no reference area") << QList<int>{} << 400u << 0u;
    }
    void referenceWriteBlocks()
    {
        QFETCH(QList<int>, ids);
        QFETCH(uint, points);
        QFETCH(uint, blockCount);
        QByteArray image = erased();
        QList<EEPROM_REF_STRUCT_V1> records;
        for (int id : ids) {
            records.append(reference(uint8_t(id)));
            // Every record gets the row's point count, which sets how far the write must reach.
            records.last().nbPoints = points;
        }
        if (!records.isEmpty())
            putReferences(image, records);
        // Plans the write of the record with id 0.
        const std::optional<BlockPlan> plan = MemoryFiles::referenceWriteBlocks(image, 0);
        QCOMPARE(plan.has_value(), blockCount != 0);
        if (plan) {
            QCOMPARE(uint(plan->firstBlock), 256u);
            QCOMPARE(uint(plan->blockCount), blockCount);
        }
    }

    void sourceWriteBlocks_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<uint>("blockCount"); // from block 2
        // An erased count byte, 0xFF, is taken as no table; up to eight records the plan stays at
        // 128 blocks from block 2.
        QTest::newRow("no source table") << 0xFF << 128u;
        QTest::newRow("two records") << 2 << 128u;
        // Record 7 ends at 0x3B22.
        QTest::newRow("eight records") << 8 << 128u;
        // Record 8 ends at 0x4266.
        QTest::newRow("nine records") << 9 << 131u;
        // With 128-byte blocks from 0x100, nine records need 131 blocks (0x100 + 131 * 128 =
        // 0x4280, past 0x4266); counts above 17 are capped, so 40 plans the same 248 blocks as 17.
        QTest::newRow("the most the memory holds") << 17 << 248u;
        QTest::newRow("a count beyond it") << 40 << 248u;
    }
    void sourceWriteBlocks()
    {
        QFETCH(int, count);
        QByteArray image = erased();
        // Only the source count byte is set; the rest stays erased.
        image[EepromMap::sourceCountAddress] = char(count);
        const BlockPlan plan = MemoryFiles::sourceWriteBlocks(image);
        QCOMPARE(uint(plan.firstBlock), 2u);
        QTEST(uint(plan.blockCount), "blockCount");
    }
};

QTEST_GUILESS_MAIN(TstMemoryFiles)
#include "tst_memoryfiles.moc"
