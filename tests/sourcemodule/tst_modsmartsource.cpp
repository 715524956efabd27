// The "Smart Source" tab, offscreen: views filled quietly from the image,
// edits stored through the document, the published source table, the
// multi-exposure table, memory files and the reference import. A recorder
// stands in for the main window's module-memory slots and the file dialogs.

#include "EepromImage.h"
#include "KnownBytes.h"
#include "MemoryDocument.h"
#include "MemoryEdits.h"
#include "ModSmartSource.h"
#include "ModuleImages.h"
#include "ModuleMemoryPacket.h"
#include "Notifier.h"
#include "SaveFailures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <cstddef>

using namespace ModuleImages;
using MemoryFiles::SpectrumColumn;
using MemoryFiles::SpectrumFileContent;

namespace
{

// Drives ModSmartSource with no window. Each test builds a Tab, which turns every request the tab
// emits into an entry in `wire` and answers its file dialogs with `answer`. The test then plays
// the module, either by pushing packets into onRawXferPktAvailable itself or through serve(),
// which replays `wire` against a QByteArray holding the module's memory. Results are checked on
// the memory image, its JSON from memoryToJson, widgets found by object name, the notifier's popup
// text and signal spies. A request must be recorded before it is answered, and a read takes effect
// only at its end packet. These three strings are the first lines of the open, save and
// reference-import failure popups, and tests compare them verbatim.
const QString openFailed = "An error occured while opening the file. Please try again";
const QString saveFailed = "An error occured while opening file. Please try again";
const QString referenceFailed = "Unable to open the reference spectrum file";

// A received packet as the receive queue hands it over: address bytes most
// significant first.
QByteArray received(uint8_t type, uint32_t address, const QByteArray &data = {})
{
    // A seven-byte header: the type, the data length in two bytes (high byte first), then the four
    // address bytes. For example, received(2, 0) gives 02 00 00 00 00 00 00, the same bytes as the
    // end packet that closes every write.
    QByteArray p;
    p.append(char(type));
    p.append(char(data.size() >> 8));
    p.append(char(data.size() & 0xFF));
    for (int shift = 24; shift >= 0; shift -= 8)
        p.append(char((address >> shift) & 0xFF));
    return p + data;
}

// The first three bytes and the address of a sent packet.
QByteArray headerOf(const QByteArray &packet)
{
    // The header is returned as spaced hex so tests can compare it with strings such as "01 00 80
    // 00 01 00 00". That one reads as type 1 and length 0x0080. Its address bytes, taken least
    // significant first as the write tests decode them, give 0x100.
    return packet.left(7).toHex(' ');
}

template <typename Field> void putField(QByteArray &image, int address, Field value)
{
    std::memcpy(image.data() + address, &value, sizeof value);
}

// Tests put a whole record here with put(), or patch one field at an offset into it.
constexpr int record0 = EepromMap::firstSourceAddress;

// The tab with a recorder for its requests and scripted file dialogs.
class Tab
{
public:
    // The Tab is wired before any action. The pacer calls `next` at once, so all of a write's
    // packets are emitted inside the call that starts it. The file asker logs each question and
    // returns `answer`; an empty answer acts as a cancel. Each request signal appends to `wire` as
    // "read", "block <address> <count>", "write" or the raw packet bytes.
    Tab()
    {
        tab.setPacketPacer([](int, const std::function<void()> &next) { next(); });
        tab.setFileNameAsker([this](const ModSmartSource::FileQuestion &q) {
            questions.append(q);
            return answer;
        });
        QObject::connect(&tab, &ModSmartSource::requestModuleRead, &tab, [this] { wire << "read"; });
        QObject::connect(&tab, &ModSmartSource::requestModuleBlockRead, &tab, [this](uint32_t a, uint32_t n) {
            wire << "block " + QByteArray::number(a) + ' ' + QByteArray::number(n);
        });
        QObject::connect(&tab, &ModSmartSource::requestModuleWrite, &tab, [this] { wire << "write"; });
        // The bytes are copied into the list while the signal runs, so the list keeps them after
        // the tab's buffer changes.
        QObject::connect(&tab, &ModSmartSource::requestModulePacketWrite, &tab, [this](uint8_t *bytes, uint32_t n) {
            wire << QByteArray(reinterpret_cast<char *>(bytes), int(n));
        });
        // The popup starts empty, so any popup text a test sees comes from its own actions.
        clearPopup();
    }

    // A wrong name or type aborts the whole run through qFatal rather than failing one test,
    // because every caller dereferences the result.
    template <typename W> W *w(const char *name)
    {
        W *widget = tab.findChild<W *>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    // This reaches private slots such as loadFile and writeModule by name. If the slot does not
    // exist, QVERIFY fails and returns from invoke only; the caller carries on.
    void invoke(const char *slot) { QVERIFY(QMetaObject::invokeMethod(&tab, slot)); }

    // The image through the tab's own file load.
    void load(const QByteArray &image)
    {
        // The image goes through a real file in the temporary folder, so the load is the same path
        // the user's dialog takes.
        const QString file = dir.filePath("loaded.bin");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(image) == image.size());
        out.close();
        // `answer` is set only for this dialog and cleared afterwards, so any later dialog the
        // test did not plan for gets an empty name.
        answer = file;
        invoke("loadFile");
        answer.clear();
        // A file of the full image size must load byte for byte.
        QCOMPARE(tab.memoryImage(), image);
    }

    // A whole read answered with the image's 512 blocks and the end packet.
    void readWhole(const QByteArray &image)
    {
        invoke("readModule");
        // 512 packets of 128 bytes cover the 65536-byte image in address order.
        for (int b = 0; b < 512; ++b) {
            QByteArray p = received(1, uint32_t(b * 128), image.mid(b * 128, 128));
            tab.onRawXferPktAvailable(reinterpret_cast<uint8_t *>(p.data()), uint32_t(p.size()));
        }
        // The type-2 packet ends the read; the tab acts on what it received only after this.
        endTransfer();
    }
    // The connection's block reads (descriptor, sources, references), each
    // answered with the image's bytes of its range and the end packet, and
    // the reads they lead to. A lamp module's connection leaves out the
    // reference area.
    void readBlocks(const QByteArray &image, bool lamp = false)
    {
        // Serving a copy leaves the caller's image untouched. Block reads change nothing anyway,
        // but serve takes a modifiable board.
        QByteArray module = image;
        // `wire` is cleared first, so serve sees only these requests and whatever they lead to.
        wire.clear();
        tab.requestModuleDescriptor();
        tab.requestModuleSources();
        if (!lamp)
            tab.requestModuleReferences();
        serve(module);
    }
    // Plays the module for what the tab asked since the last call: reads are
    // answered from its memory; the data packets of a write change it, all
    // but those after the first `cutAfter` of its first write (-1: none cut),
    // as when the module loses power or is unplugged.
    void serve(QByteArray &module, int cutAfter = -1)
    {
        // Every type-1 packet of the first write counts, the one-byte flag packets included. With
        // cutAfter 1, only the packet that clears the descriptor flag reaches the board.
        int dataPackets = 0;
        // The index and size are re-read on every pass. Answering a request can make the tab emit
        // more, such as the read-back after an import or the "read" for a long reference, and
        // those are served in the same call.
        for (int i = 0; i < wire.size(); ++i) {
            const QByteArray request = wire.at(i);
            const QList<QByteArray> fields = request.split(' ');
            if (request == "read" || fields.first() == "block") {
                // A block request such as "block 32768 8192" is answered from 0x8000 up to 0xA000
                // in 64 packets. A "read" covers the whole image.
                const int from = request == "read" ? 0 : fields.value(1).toInt();
                const int to = request == "read" ? EepromMap::imageSize : from + fields.value(2).toInt();
                for (int a = from; a < to; a += 128) {
                    QByteArray p = received(1, uint32_t(a), module.mid(a, 128));
                    tab.onRawXferPktAvailable(reinterpret_cast<uint8_t *>(p.data()), uint32_t(p.size()));
                }
                endTransfer();
            } else if (request.size() > 7 && request.at(0) == 1) {
                // The length is taken high byte first, as received() builds it.
                const int length = uint8_t(request.at(1)) << 8 | uint8_t(request.at(2));
                int address = 0;
                std::memcpy(&address, request.constData() + 3, 4);
                // A dropped packet leaves the board's old bytes in place, as if the module never
                // got it.
                if (cutAfter < 0 || dataPackets++ < cutAfter)
                    module.replace(address, length, request.mid(7, length));
            } else if (request == ModuleMemoryPacket::endPacket()) {
                // The end packet closes the first write, so a later write in the same call goes
                // through whole.
                cutAfter = -1;
            }
        }
        // The list is emptied so the next step's requests are served on their own.
        wire.clear();
    }
    void endTransfer()
    {
        // An empty type-2 packet at address 0 ends the transfer in progress.
        QByteArray end = received(2, 0);
        tab.onRawXferPktAvailable(reinterpret_cast<uint8_t *>(end.data()), uint32_t(end.size()));
    }

    // The JSON is rebuilt from the current memory image on every call, so checks see stored bytes,
    // not widget contents.
    QJsonObject document() const { return memoryToJson(tab.memoryImage()); }
    QJsonObject source(int i) const
    {
        // A source that is not in the table gives an empty object, so its fields compare as 0.
        return document().value("Sources").toObject().value(QStringLiteral("Source_%1").arg(i)).toObject();
    }
    QJsonObject block(int source, int camera) const
    {
        // `camera` indexes multiExposureParametersArray; index 1 is the IMX334 block in
        // imageWithZones.
        return this->source(source).value("multiExposureParametersArray").toArray().at(camera).toObject();
    }

    // Reads the text of the first QLabel inside the tab's notifier, which is where popups are
    // shown.
    QString popupText() { return tab.findChild<notifier *>()->findChild<QLabel *>()->text(); }
    void clearPopup() { tab.findChild<notifier *>()->setPopupText(QString()); }

    // The widget under test; every Tab owns a fresh one, so no state passes between tests.
    ModSmartSource tab;
    // The folder and its files are removed when the Tab is destroyed.
    QTemporaryDir dir;
    // Requests in the order they were emitted. serve() and the tests read it, and serve empties
    // it.
    QList<QByteArray> wire;
    // Returned by every file dialog until it is changed; empty means cancel.
    QString answer;
    // Every file dialog question the tab asked, oldest first.
    QList<ModSmartSource::FileQuestion> questions;
};

// Only these four fields are set; the rest keep OrlaParams' defaults. In these tests sensor type 2
// selects the IMX334 entry and 3 selects IMX464. Start, stop and point count form the grid a
// reference is resampled to.
OrlaParams deviceWith(int sensorType, quint32 start = 0, quint32 stop = 0, quint32 points = 0)
{
    OrlaParams p;
    p.sensorType = sensorType;
    p.startWavelength = start;
    p.stopWavelength = stop;
    p.pointCount = points;
    return p;
}

// Source 0, block 1 (IMX334): zones 0 and 1 use settings 3 and 5, gains 2000
// and 6000 mdB, exposures 100 and 400 us, zone 1 from 520 nm. Block 0
// (MT9M001): one zone on setting 0, 1000 mdB.
QByteArray imageWithZones(int documentZones = 2)
{
    // The base image has version-4 source records; record 0 is rebuilt below.
    QByteArray image = withSources(4);
    EEPROM_SOURCE_STRUCT_V4 s = sourceV4(0);
    EEPROM_MULTI_EXPOSURE_STRUCT &b = s.multiExposureParametersArray[1];
    // Zeroing block 1 first means only the fields set below carry values.
    std::memset(&b, 0, sizeof b);
    b.targetCamera = 2;
    b.multiExpoNbZones = documentZones;
    b.multiExpoNbRepetitions = 4;
    // Every zone first points at setting 3, then zone 1 is moved to 5. Zones past the count, which
    // show when documentZones is larger, therefore show setting 3's 2 dB and 100 us.
    for (int z = 0; z < 16; ++z)
        b.zoneId[z] = 3;
    b.zoneId[1] = 5;
    // Zone z's start lies at lowerBoundaryNm[z - 1]: this 520 shows on row 1, and row 0 shows 0.
    b.lowerBoundaryNm[0] = 520;
    b.gainmdB[3] = 2000;
    b.expoTimeUs[3] = 100;
    b.gainmdB[5] = 6000;
    b.expoTimeUs[5] = 400;
    // Block 0 is not zeroed, so the rest of sourceV4(0)'s values stay in it.
    EEPROM_MULTI_EXPOSURE_STRUCT &m = s.multiExposureParametersArray[0];
    m.multiExpoNbZones = 1;
    m.zoneId[0] = 0;
    m.gainmdB[0] = 1000;
    m.expoTimeUs[0] = 250;
    // The record is copied over the image at record 0's address.
    put(image, record0, s);
    return image;
}

QStringList rowTexts(QTableWidget *table, int row)
{
    // The cells are, in order: gain, exposure in us, and start in nm.
    return {table->item(row, 0)->text(), table->item(row, 1)->text(), table->item(row, 2)->text()};
}

QPair<int, int> settingOf(const QJsonObject &block, int s)
{
    // Returns (gain in mdB, exposure in us) of setting s; a setting absent from the JSON gives (0,
    // 0).
    const QJsonObject o = block.value(QStringLiteral("multiExpoZoneSetting_%1").arg(s)).toObject();
    return {o.value("gainmdB").toInt(), o.value("expoTimeUs").toInt()};
}

int zoneIdOf(const QJsonObject &block, int z)
{
    return block.value(QStringLiteral("multiExpoZone_%1").arg(z)).toObject().value("zoneId").toInt();
}

// This gives 601 samples from 300 to 900 nm in 1 nm steps, with y = scale × x. The "Reference"
// ramp at scale 1 holds 640 at 640 nm; "Capture" at scale 0 is all zeros.
SpectrumColumn column(const QString &name, double scale)
{
    SpectrumColumn c{name, {}, {}};
    for (int x = 300; x <= 900; ++x) {
        c.x.append(x);
        c.y.append(scale * x);
    }
    return c;
}

// ---- The module's whole memory before and after an action -----------------

// A module memory of random bytes whose source records carry a version no
// reader knows.
QByteArray randomModule()
{
    QByteArray image(EepromMap::imageSize, 0);
    // The fixed seed gives the same bytes on every call, so a row can expect randomModule() back
    // unchanged. image.size() / 4 words fill the whole buffer.
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(image.data()), image.size() / 4);
    // The source count and version bytes are overwritten after the fill so that the source table
    // cannot be read.
    image[EepromMap::sourceCountAddress] = char(0x37);
    image[EepromMap::sourceVersionAddress] = char(204);
    return image;
}

// The marked module whose reference record 0 holds 2048 points: its last
// values lie past the block read of the reference area.
QByteArray moduleWithLongReference()
{
    QByteArray image = markedModule();
    // Only reference record 0 is placed; the rest of the marked module stays as it was.
    put(image, EepromMap::referenceRecordAddress(0), reference(0));
    return image;
}

// A 400 to 800 nm grid of 400 points gives a 1 nm step: the ramp resamples to values 400 to 799.
const OrlaParams importGrid = deviceWith(1, 400, 800, 400);

// The module after the import of the "Reference" ramp as record 0.
QByteArray imported(const QByteArray &module)
{
    // Builds the expected board independently of the tab. The ramp is resampled to importGrid and
    // made into record 0 with flag 1. eepromWriteReference then writes it through a BoundImage
    // over a copy of module, and the bytes left there are returned.
    const auto reference = MemoryFiles::resampledReference(column("Reference", 1.0), importGrid.startWavelength,
                                                           importGrid.stopWavelength, importGrid.pointCount, nullptr);
    const auto record = MemoryFiles::referenceRecord(0, 1, reference->nbPoints, reference->startNm, reference->stepNm,
                                                     reference->values);
    BoundImage bound(module);
    eepromWriteReference(&*record);
    return bound.image;
}

QByteArray withText(QByteArray image, int field, int size, const QByteArray &text)
{
    // The text is padded with zeros to exactly `size` bytes. The text must fit, or the count of
    // padding would be negative.
    image.replace(field, size, text + QByteArray(size - text.size(), '\0'));
    return image;
}

// These are taken from the struct layout, so they follow the descriptor definition if it changes.
constexpr int moduleNameField = int(offsetof(EEPROM_DEFINITION_STRUCT_V1, moduleName));
constexpr int moduleNameSize = int(sizeof(EEPROM_DEFINITION_STRUCT_V1::moduleName));

// Counts differing bytes over the shorter length only, so a size difference by itself adds
// nothing. The message shows up to 8 bytes of each side from the first difference, with that
// offset in at least 4 hex digits.
QString firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    int first = -1;
    int count = 0;
    for (int i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        if (actual.at(i) != expected.at(i)) {
            first = first < 0 ? i : first;
            ++count;
        }
    }
    return QStringLiteral("%1 bytes differ, the first at 0x%2: %3 instead of %4")
        .arg(count)
        .arg(first, 4, 16, QLatin1Char('0'))
        .arg(actual.mid(first, 8).toHex(' '), expected.mid(first, 8).toHex(' '));
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows its namesake
// fetches with QFETCH and QTEST.
class TstModSmartSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { notifier::setMuted(0); }

    // ---- Views and the published table ------------------------------------

    // A refresh runs no update: a version-3 image keeps its bytes.
    void wholeReadFillsTheViewsQuietlyAndPublishes()
    {
        Tab t;
        QByteArray image = withSources(3);
        putReferences(image, {reference(0)});
        QSignalSpy published(&t.tab, &ModSmartSource::newSourceArray);
        QSignalSpy material(&t.tab, &ModSmartSource::newReferenceMaterial);
        // After a whole read, `wire` holds nothing but "read": filling the views sends nothing. A
        // version-3 image also stays version 3 in memory.
        t.readWhole(image);
        QCOMPARE(t.wire, QList<QByteArray>{"read"});
        QCOMPARE(t.tab.memoryImage(), image);
        QCOMPARE(t.w<QLineEdit>("DESC_LE_MOD_NAME")->text(), QString("LS-4 module"));
        QCOMPARE(t.w<QSpinBox>("DESC_SP_NBSRC")->value(), 2);
        QCOMPARE(t.w<QLabel>("DESC_LB_VER")->text(), QString("1"));
        QCOMPARE(t.w<QLineEdit>("SRC_LE_NAME")->text(), QString("LED365"));
        QCOMPARE(t.w<QLabel>("SRC_LB_USED_TIME")->text(), QString("123456"));
        QVERIFY(t.w<QCheckBox>("SRC_CB_TRIG_BT2")->isChecked());
        QVERIFY(!t.w<QCheckBox>("SRC_CB_TRIG_BT1")->isChecked());
        // The listing starts with the record's id, then one "nm, value" line per point to two
        // decimals. Here the points start at 380 nm and step by 0.5.
        QVERIFY(t.w<QTextEdit>("REF_TE")->toPlainText().startsWith("Spectrum ID 0\n380.00, 0.25\n380.50, 0.25\n"));
        QVERIFY(t.w<QPlainTextEdit>("TEMEMORY")->toPlainText().contains("\"LED405\""));
        QCOMPARE(published.count(), 1);
        // The published table is a list of version-4 records even though this image holds
        // version-3 ones.
        const auto sources = published.first().first().value<QList<EEPROM_SOURCE_STRUCT_V4>>();
        QCOMPARE(sources.size(), 2);
        QCOMPARE(QByteArray(sources.at(1).name), QByteArray("LED405"));
        QCOMPARE(material.count(), 1);
        EEPROM_REF_STRUCT_V1 out;
        QVERIFY(t.tab.getReferenceMaterial(out));
        QCOMPARE(out.startNm, 380.0f);
    }

    void noReferenceLeavesTheListing()
    {
        Tab t;
        // This text shows whether the read overwrote the listing or left it alone.
        t.w<QTextEdit>("REF_TE")->setPlainText("earlier");
        QSignalSpy material(&t.tab, &ModSmartSource::newReferenceMaterial);
        t.readWhole(withSources(4));
        QCOMPARE(t.w<QTextEdit>("REF_TE")->toPlainText(), QString("earlier"));
        QCOMPARE(material.count(), 0);
        EEPROM_REF_STRUCT_V1 out;
        QVERIFY(!t.tab.getReferenceMaterial(out));
    }

    void buttonTwoAloneStoresTwo()
    {
        Tab t;
        QByteArray image = withSources(4);
        // The trigger byte is cleared so the check boxes' bits can be read alone: button 2 adds 2,
        // button 1 adds 1.
        image[record0 + int(offsetof(EEPROM_SOURCE_STRUCT_V4, triggerButtonBitfield))] = 0;
        t.load(image);
        t.w<QCheckBox>("SRC_CB_TRIG_BT2")->setChecked(true);
        QCOMPARE(t.source(0).value("triggerButtonBitfield").toInt(), 2);
        t.w<QCheckBox>("SRC_CB_TRIG_BT1")->setChecked(true);
        QCOMPARE(t.source(0).value("triggerButtonBitfield").toInt(), 3);
    }

    // A field that cannot show its stored value shows what it means, and an
    // edit of another field leaves it as stored: after a rename the image
    // differs from the loaded one in the name alone.
    void renameChangesTheNameAlone()
    {
        Tab t;
        QByteArray image = withSources(4);
        EEPROM_SOURCE_STRUCT_V4 s = sourceV4(0);
        s.preheatInactivityTimeMs = -1;
        s.minPWMPeriodUs = 0;
        s.maxPWMPeriodUs = 0;
        s.defaultPWMPeriodUs = 0;
        s.maxPreheatTimeMs = 100000000;  // past what the box showed before
        s.triggerButtonBitfield = 2 | 4; // a bit no check box shows
        s.DACEquationCoeff0 = 1.0375f;   // more digits than the box shows
        put(image, record0, s);
        t.load(image);
        // Both -1 and 0 show as "not set".
        QCOMPARE(t.w<QSpinBox>("SRC_SP_PHT_TIMEOUT")->text(), QString("not set"));
        QCOMPARE(t.w<QSpinBox>("SRC_SP_PWM_PER_DEF")->text(), QString("not set"));
        QCOMPARE(t.w<QSpinBox>("SRC_SP_PHT_MAX")->value(), 100000000);

        // The erased gaps, the second record and every other field keep
        // their bytes: the name's are the only ones that change.
        char name[14] = "UV";
        // char name[14] = "UV" zero-fills the rest of the array, so the expected record changes
        // only those 14 bytes.
        put(image, record0, name);
        t.w<QLineEdit>("SRC_LE_NAME")->setText("UV");
        // Comparing as hex makes a failure show which bytes moved.
        QCOMPARE(t.tab.memoryImage().toHex(), image.toHex());

        // "Save to file" writes those bytes, raw.
        t.answer = t.dir.filePath("renamed.bin");
        t.invoke("saveFile");
        QFile saved(t.answer);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll().toHex(), image.toHex());

        // Edited, a field stores what it shows; its neighbours stay as stored.
        t.w<QSpinBox>("SRC_SP_PHT_TIMEOUT")->setValue(2500);
        QCOMPARE(t.source(0).value("preheatInactivityTimeMs").toInt(), 2500);
        QCOMPARE(t.source(0).value("defaultPWMPeriodUs").toInt(), 0);
        t.w<QCheckBox>("SRC_CB_TRIG_BT1")->setChecked(true);
        // The stored 2 | 4 = 6 gains bit 1, giving 7. Bit 4, which no check box shows, stays set.
        QCOMPARE(t.source(0).value("triggerButtonBitfield").toInt(), 7);
    }

    // The default DAC value is a byte percentage: 300 must not store 44.
    void defaultDacPercentStaysAPercentage()
    {
        Tab t;
        t.load(withSources(4));
        t.w<QSpinBox>("SRC_SP_DAC_DEF")->setValue(300);
        // The value is clamped to 100. A plain byte cast would keep 300 − 256 = 44.
        QCOMPARE(t.source(0).value("defaultDACValuePercent").toInt(), 100);
        t.w<QSpinBox>("SRC_SP_DAC_DEF")->setValue(0);
        QCOMPARE(t.source(0).value("defaultDACValuePercent").toInt(), 0);
    }

    void raisingAndLoweringTheSourceCount()
    {
        Tab t;
        t.load(withSources(4));
        // Raising the count from 2 to 3 creates record 2 as all zero bytes.
        t.w<QSpinBox>("DESC_SP_NBSRC")->setValue(3);
        QCOMPARE(int(t.tab.memoryImage().at(EepromMap::sourceCountAddress)), 3);
        const int record2 = EepromMap::sourceRecordAddress(2, int(sizeof(EEPROM_SOURCE_STRUCT_V4)));
        QCOMPARE(t.tab.memoryImage().mid(record2, int(sizeof(EEPROM_SOURCE_STRUCT_V4))),
                 QByteArray(int(sizeof(EEPROM_SOURCE_STRUCT_V4)), 0));
        QCOMPARE(t.w<QComboBox>("SRC_CB_SRCID")->itemText(2), QString("Source 2"));
        QCOMPARE(t.w<QComboBox>("MULTI_CB_SRCID")->count(), 3);

        t.w<QComboBox>("SRC_CB_SRCID")->setCurrentIndex(1);
        // Source 1 is selected when the count drops to 1, so the selector falls back to source 0
        // and shows its name.
        t.w<QSpinBox>("DESC_SP_NBSRC")->setValue(1);
        QCOMPARE(t.w<QComboBox>("SRC_CB_SRCID")->count(), 1);
        QCOMPARE(t.w<QLineEdit>("SRC_LE_NAME")->text(), QString("LED365"));
        QCOMPARE(t.document().value("Sources").toObject().value("nbSources").toInt(), 1);
        // The JSON drops the record past the count; its bytes may remain in the image.
        QVERIFY(!t.document().value("Sources").toObject().contains("Source_1"));
    }

    void sourceCountBeyondTheMemoryIsRefused()
    {
        Tab t;
        t.load(withSources(4));
        const QByteArray before = t.tab.memoryImage();
        // One more than the maximum is refused with a popup. The box goes back to the stored 2 and
        // memory is unchanged. The maximum itself is accepted below.
        t.w<QSpinBox>("DESC_SP_NBSRC")->setValue(EepromMap::maxSourceRecords + 1);
        QVERIFY2(t.popupText().contains("17"), qPrintable(t.popupText()));
        QCOMPARE(t.w<QSpinBox>("DESC_SP_NBSRC")->value(), 2);
        QCOMPARE(t.tab.memoryImage(), before);
        t.w<QSpinBox>("DESC_SP_NBSRC")->setValue(EepromMap::maxSourceRecords);
        QCOMPARE(int(t.tab.memoryImage().at(EepromMap::sourceCountAddress)), EepromMap::maxSourceRecords);
    }

    void setSourceStructChangesOnlyKnownKeys_data()
    {
        QTest::addColumn<int>("sourceId");
        QTest::addColumn<int>("source1Percent");
        // "source 1" changes source 1 to 40. There is no source 7 among the two in the image, so
        // that row expects source 1's 33 to stay and the document to be unchanged.
        QTest::newRow("source 1") << 1 << 40;
        QTest::newRow("no source 7") << 7 << 33;
    }
    void setSourceStructChangesOnlyKnownKeys()
    {
        QFETCH(int, sourceId);
        QFETCH(int, source1Percent);
        Tab t;
        t.load(withSources(4));
        // The expected document is the current one with only Source_1's defaultPWMValuePercent
        // replaced by the row's value.
        QJsonObject expected = t.document();
        QJsonObject table = expected.value("Sources").toObject();
        QJsonObject s1 = table.value("Source_1").toObject();
        s1.insert("defaultPWMValuePercent", source1Percent);
        table.insert("Source_1", s1);
        expected.insert("Sources", table);
        // The raw view is emptied so the test can see that setSourceStruct fills it again.
        t.w<QPlainTextEdit>("TEMEMORY")->clear();
        QSignalSpy published(&t.tab, &ModSmartSource::newSourceArray);

        // "x" is not a source field and must leave no trace.
        t.tab.setSourceStruct(sourceId, QJsonObject{{"defaultPWMValuePercent", 40}, {"x", 1}});

        QCOMPARE(t.document(), expected);
        QCOMPARE(published.count(), 1);
        const auto sources = published.first().first().value<QList<EEPROM_SOURCE_STRUCT_V4>>();
        QCOMPARE(sources.size(), 2);
        QCOMPARE(int(sources.at(1).defaultPWMValuePercent), source1Percent);
        // Source 0 keeps its 33 in both rows.
        QCOMPARE(int(sources.at(0).defaultPWMValuePercent), 33);
        QVERIFY(!t.w<QPlainTextEdit>("TEMEMORY")->toPlainText().isEmpty());
    }

    void descriptorEditKeepsTheSources()
    {
        Tab t;
        t.load(withSources(4));
        const QJsonObject sources = t.document().value("Sources").toObject();
        // Both descriptor edits must reach the document, and the EEPROM version and the source
        // table must stay as they were.
        t.w<QSpinBox>("DESC_SP_SN")->setValue(99);
        t.w<QLineEdit>("DESC_LE_MOD_NAME")->setText("Renamed");
        const QJsonObject d = t.document().value("definitionStructure").toObject();
        QCOMPARE(d.value("moduleSerialNumber").toInt(), 99);
        QCOMPARE(d.value("moduleName").toString(), QString("Renamed"));
        QCOMPARE(d.value("EEPROMVersion").toInt(), 1);
        QCOMPARE(t.document().value("Sources").toObject(), sources);
    }

    // ---- Multi-exposure ----------------------------------------------------

    void cameraEntryFollowsTheSensor()
    {
        Tab t;
        // The sensor is set before the load, so the camera selector opens on the IMX334 block.
        t.tab.onDevParamsChanged(deviceWith(2));
        t.load(imageWithZones());
        QTableWidget *zones = t.w<QTableWidget>("MULTI_TW_ZONES");
        QCOMPARE(t.w<QComboBox>("MULTI_CB_CAM")->currentText(), QString("IMX334"));
        QCOMPARE(zones->horizontalHeaderItem(0)->text(), QString("Gain (dB)"));
        // 2000 mdB shows as "2" under the dB header; zone 0's start shows 0.
        QCOMPARE(rowTexts(zones, 0), (QStringList{"2", "100", "0"}));
        QCOMPARE(rowTexts(zones, 1), (QStringList{"6", "400", "520"}));
        QCOMPARE(rowTexts(zones, 2), (QStringList{"", "", ""}));

        // A new sensor moves the selector again, here to IMX464.
        t.tab.onDevParamsChanged(deviceWith(3));
        QCOMPARE(t.w<QComboBox>("MULTI_CB_CAM")->currentText(), QString("IMX464"));
        t.w<QComboBox>("MULTI_CB_CAM")->setCurrentIndex(0);
        // Block 0 (MT9M001) shows gain as a linear factor: 1000 mdB shows as 10, with its 250 us
        // exposure.
        QCOMPARE(zones->horizontalHeaderItem(0)->text(), QString("Gain (lin)"));
        QCOMPARE(rowTexts(zones, 0), (QStringList{"10", "250", "0"}));
        // Switching cameras and views writes nothing into memory.
        QCOMPARE(t.tab.memoryImage(), imageWithZones());
    }

    void cellEditsConvertAndKeepTheOtherZones_data()
    {
        QTest::addColumn<int>("camera");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        // These rows fit stored = round(1000 × log10(gain)) and shown = 10^(stored / 1000). So 10
        // gives 1000, and 2 gives 301.03, rounded to 301, which shows as 1.99986.
        QTest::newRow("MT9M001 x10") << 0 << "10" << 1000 << "10";
        QTest::newRow("MT9M001 x2") << 0 << "2" << 301 << "1.99986";
        // dB cells store whole mdB: 2.0004 dB rounds to 2000 and shows as "2", while 1.005 keeps
        // its three decimals as 1005.
        QTest::newRow("IMX334 1.5 dB") << 1 << "1.5" << 1500 << "1.5";
        QTest::newRow("IMX334 2.0004 dB") << 1 << "2.0004" << 2000 << "2";
        QTest::newRow("IMX334 1.005 dB") << 1 << "1.005" << 1005 << "1.005";
    }
    void cellEditsConvertAndKeepTheOtherZones()
    {
        QFETCH(int, camera);
        QFETCH(QString, cell);
        Tab t;
        t.load(imageWithZones());
        // The camera index picks the block: 0 edits block 0's setting 0, and 1 edits block 1's
        // setting 3.
        t.w<QComboBox>("MULTI_CB_CAM")->setCurrentIndex(camera);
        // Row 0, column 0 is zone 0's gain cell.
        t.w<QTableWidget>("MULTI_TW_ZONES")->item(0, 0)->setText(cell);
        const QJsonObject block = t.block(0, camera);
        // The setting is found through zone 0's zoneId, as the tab resolves it.
        QTEST(settingOf(block, zoneIdOf(block, 0)).first, "stored");
        // The cell shows what was stored, not digits the memory did not keep.
        QTEST(t.w<QTableWidget>("MULTI_TW_ZONES")->item(0, 0)->text(), "shown");
        if (camera == 1) {
            // The other zone, and the setting it uses, stay as they were.
            QCOMPARE(zoneIdOf(block, 1), 5);
            QCOMPARE(settingOf(block, 5), qMakePair(6000, 400));
            QCOMPARE(block.value("multiExpoZone_1").toObject().value("lowerBoundaryNm").toInt(), 520);
        }
        // Block 2 of the same source must match the freshly built image exactly.
        QCOMPARE(t.block(0, 2), memoryToJson(imageWithZones())
                                    .value("Sources")
                                    .toObject()
                                    .value("Source_0")
                                    .toObject()
                                    .value("multiExposureParametersArray")
                                    .toArray()
                                    .at(2)
                                    .toObject());
    }

    // Without a zone to show, the header still names the unit the cells take.
    void gainHeaderFollowsTheCameraWithoutZones()
    {
        Tab t;
        QByteArray image = withSources(4);
        EEPROM_SOURCE_STRUCT_V4 s = sourceV4(0);
        // With no zones in any block, the gain header must come from the camera alone.
        for (EEPROM_MULTI_EXPOSURE_STRUCT &b : s.multiExposureParametersArray)
            b.multiExpoNbZones = 0;
        put(image, record0, s);
        t.load(image);
        QTableWidget *zones = t.w<QTableWidget>("MULTI_TW_ZONES");
        QCOMPARE(zones->horizontalHeaderItem(0)->text(), QString("Gain (lin)"));
        t.w<QComboBox>("MULTI_CB_CAM")->setCurrentIndex(1);
        QCOMPARE(zones->horizontalHeaderItem(0)->text(), QString("Gain (dB)"));
        // Editing row 0 with no zones still stores 1.5 dB as 1500 mdB on zone 0's setting.
        zones->item(0, 0)->setText("1.5");
        QCOMPARE(settingOf(t.block(0, 1), zoneIdOf(t.block(0, 1), 0)).first, 1500);
        // The block at index 4 takes gain in mdB.
        t.w<QComboBox>("MULTI_CB_CAM")->setCurrentIndex(4);
        QCOMPARE(zones->horizontalHeaderItem(0)->text(), QString("Gain (mdB)"));
    }

    void documentZoneCountBeyondTheBox()
    {
        Tab t;
        t.tab.onDevParamsChanged(deviceWith(2));
        t.load(imageWithZones(12));
        // The box tops out at 8, yet the table lists all 12 zones.
        QCOMPARE(t.w<QSpinBox>("MULTI_SP_NBZONES")->value(), 8);
        // Row 11 shows setting 3 (2 dB, 100 us) and lowerBoundaryNm[10], which is 0.
        QCOMPARE(rowTexts(t.w<QTableWidget>("MULTI_TW_ZONES"), 11), (QStringList{"2", "100", "0"}));
        QCOMPARE(rowTexts(t.w<QTableWidget>("MULTI_TW_ZONES"), 12), (QStringList{"", "", ""}));
        // Checking the force flag stores the block, which must keep the count of 12 the box could
        // not show.
        t.w<QCheckBox>("MULTI_CB_FORCE")->setChecked(true);
        // The count the box cannot show stays, and the user is told.
        QCOMPARE(t.block(0, 1).value("multiExpoNbZones").toInt(), 12);
        QCOMPARE(t.block(0, 1).value("forceMultiExposure").toInt(), 1);
        QCOMPARE(t.popupText(), QString("This multi-exposure block holds values beyond what the tab takes, kept as "
                                        "they are: the zone count 12."));
        // Set in the box, it is the user's.
        t.w<QSpinBox>("MULTI_SP_NBZONES")->setValue(5);
        QCOMPARE(t.block(0, 1).value("multiExpoNbZones").toInt(), 5);
    }

    // A cell edited on a block holding values the tab cannot show changes
    // the bytes of that cell's zone and setting alone; the rest stays as the
    // module held it, and the user is told what the tab left alone.
    void oneCellEditChangesOnlyItsZone_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        // bytesChanged counts bytes across the whole image. Gain 2000 = 0x07D0 to 2500 = 0x09C4
        // differs in two bytes; 520 = 0x208 to 530 = 0x212 and 400 = 0x190 to 401 = 0x191 differ
        // in one byte each.
        QTest::addColumn<int>("bytesChanged");
        // The zone's own slot: its 4 gain bytes (2000 to 2500 mdB).
        QTest::newRow("gain") << 0 << 0 << "2.5" << 2;
        // Zone 1's 4 bound bytes (520 to 530 nm).
        QTest::newRow("start") << 1 << 2 << "530" << 1;
        QTest::newRow("exposure") << 1 << 1 << "401" << 1;
    }
    void oneCellEditChangesOnlyItsZone()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(int, bytesChanged);
        QByteArray image = imageWithZones(3);
        EEPROM_SOURCE_STRUCT_V4 s = sourceV4(0);
        // The record is read back from the image, so the zone changes imageWithZones made are kept
        // under the edits below.
        std::memcpy(&s, image.constData() + record0, sizeof s);
        EEPROM_MULTI_EXPOSURE_STRUCT &b = s.multiExposureParametersArray[1];
        b.multiExpoNbRepetitions = 0;
        b.forceMultiExposure = 7;
        b.zoneId[2] = 20;
        b.lowerBoundaryNm[1] = 610;   // zone 2
        b.lowerBoundaryNm[6] = 777;   // zone 7, beyond the count
        // Zone 7 lies beyond the count of 3, so its setting 9 must not be named in the popup.
        b.zoneId[7] = 9;
        b.gainmdB[9] = 1234;
        b.expoTimeUs[9] = 55;
        put(image, record0, s);

        Tab t;
        t.tab.onDevParamsChanged(deviceWith(2));
        t.load(image);
        // The load's own popup is cleared, so the check sees the popup from the cell edit.
        t.clearPopup();
        t.w<QTableWidget>("MULTI_TW_ZONES")->item(row, column)->setText(text);
        const QByteArray after = t.tab.memoryImage();
        int changed = 0;
        for (int i = 0; i < image.size(); ++i)
            changed += image.at(i) != after.at(i) ? 1 : 0;
        QCOMPARE(changed, bytesChanged);
        // Only the out-of-range values within the count are listed. Zone 7's start and setting lie
        // past it and are left out.
        QCOMPARE(t.popupText(), QString("This multi-exposure block holds values beyond what the tab takes, kept as "
                                        "they are: the repetition count 0, the force flag 7, zone 2's setting "
                                        "number 20."));
    }

    void noSourceStoresNothing()
    {
        Tab t;
        // With no sources there is no record to store into, so the image must stay as built.
        t.load(withSources(4, 0));
        t.w<QSpinBox>("MULTI_SP_NBZONES")->setValue(3);
        QCOMPARE(t.tab.memoryImage(), withSources(4, 0));
    }

    // ---- Transfers through the tab's signals -------------------------------

    void descriptorWriteStartsFromTheRawView()
    {
        Tab t;
        t.readWhole(withSources(3));
        t.wire.clear();
        // The pressed signal is emitted directly, as a click would.
        t.w<QPushButton>("PB_SAVE_DESC")->pressed();
        // The descriptor's flag cleared first and set last.
        QCOMPARE(t.wire.size(), 6);
        QCOMPARE(t.wire.at(0), QByteArray("write"));
        // Type 1, length 1, address 0, value 0: the descriptor's flag is cleared before any data.
        QCOMPARE(t.wire.at(1).toHex(' '), QByteArray("01 00 01 00 00 00 00 00"));
        // Two 128-byte packets at 0 and 0x80 carry the 256-byte descriptor.
        QCOMPARE(headerOf(t.wire.at(2)), QByteArray("01 00 80 00 00 00 00"));
        QCOMPARE(headerOf(t.wire.at(3)), QByteArray("01 00 80 80 00 00 00"));
        // The same byte set to 1 after the data, then the end packet.
        QCOMPARE(t.wire.at(4).toHex(' '), QByteArray("01 00 01 00 00 00 00 01"));
        QCOMPARE(t.wire.at(5), QByteArray::fromHex("02000000000000"));
        // Nothing was edited: the image goes out as read, its records in version 3.
        QCOMPARE(t.tab.memoryImage(), withSources(3));
    }

    void sourcesWriteCarriesEveryRecordWhole_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("packets");
        // 128 packets carry 16384 bytes from 0x100. Nine sources need 3 more packets (384 bytes)
        // so that record 8 goes out whole.
        QTest::newRow("two sources: records 0 to 7") << 2 << 128;
        QTest::newRow("nine sources: through record 8") << 9 << 131;
    }
    void sourcesWriteCarriesEveryRecordWhole()
    {
        QFETCH(int, count);
        QFETCH(int, packets);
        Tab t;
        t.load(withSources(4));
        t.w<QSpinBox>("DESC_SP_NBSRC")->setValue(count);
        t.w<QPushButton>("PB_SAVE_SOURCES")->pressed();
        // The count is: "write", flag clear, the data packets, flag set, end packet.
        QCOMPARE(t.wire.size(), 1 + 1 + packets + 1 + 1);
        // The first data packet starts at 0x100, right after the descriptor.
        QCOMPARE(headerOf(t.wire.at(2)), QByteArray("01 00 80 00 01 00 00"));
        // The last data packet sits at index packets + 1. With 128 packets its address is 0x100 +
        // 127 × 128 = 16512 = 129 × 128.
        QCOMPARE(t.wire.at(packets + 1).mid(7), t.tab.memoryImage().mid((packets + 1) * 128, 128));
        QCOMPARE(t.wire.last(), QByteArray::fromHex("02000000000000"));
    }

    // A write that went through says so, and the source panels and selector
    // get the table as written.
    void writtenMemoryIsSaidAndPublished()
    {
        Tab t;
        t.load(withSources(4));
        t.w<QComboBox>("SRC_CB_SRCID")->setCurrentIndex(1);
        t.w<QLineEdit>("SRC_LE_NAME")->setText("UV405");
        QSignalSpy published(&t.tab, &ModSmartSource::newSourceArray);
        t.w<QPushButton>("PB_SAVE_SOURCES")->pressed();
        // The count is 128 data packets of 128 bytes plus the two one-byte flag packets.
        QCOMPARE(t.popupText(), QString("The module memory was written: %1 bytes sent.").arg(128 * 128 + 2));
        QCOMPARE(published.count(), 1);
        const auto sources = published.first().first().value<QList<EEPROM_SOURCE_STRUCT_V4>>();
        QCOMPARE(QByteArray(sources.at(1).name), QByteArray("UV405"));
    }

    // A refused write is said once: by the window when it says why, else by
    // the tab; nothing is published.
    void refusedWriteIsSaidOnce_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("popup");
        QTest::newRow("refused and said by the window")
            << int(ModSmartSource::RequestOutcome::RefusedAndSaid) << QString();
        QTest::newRow("not sent") << int(ModSmartSource::RequestOutcome::NotSent)
                                  << QString("Unable to start the module memory write.");
    }
    void refusedWriteIsSaidOnce()
    {
        QFETCH(int, outcome);
        Tab t;
        t.load(withSources(4));
        t.clearPopup();
        // The function decides what the window reports for each request the tab makes.
        t.tab.setRequestOutcome([outcome] { return ModSmartSource::RequestOutcome(outcome); });
        QSignalSpy published(&t.tab, &ModSmartSource::newSourceArray);
        QSignalSpy finished(&t.tab, &ModSmartSource::moduleWriteFinished);
        t.invoke("writeModule");
        // The refused start leaves "write" as the only entry: no flag or data packet follows.
        QCOMPARE(t.wire, QList<QByteArray>{"write"});
        QTEST(t.popupText(), "popup");
        QCOMPARE(published.count(), 0);
        QCOMPARE(finished.count(), 0);
    }

    // After the connection's reads alone, a write sends the bytes read and
    // those edited, never a filler for memory the tab did not read, nor what
    // it read of a board that went away.
    void writeAfterTheConnectionSendsOnlyWhatWasRead()
    {
        Tab t;
        // The first board is read whole, then abandoned as if unplugged. The reconnection reads
        // only the marked module's blocks, so the earlier whole read must not count as known.
        t.readWhole(withSources(4));
        t.tab.abandonModuleReads();
        t.readBlocks(markedModule());
        t.w<QLineEdit>("DESC_LE_MOD_COMMENT")->setText("edited");
        t.invoke("writeModule");
        KnownBytes sent;
        for (const QByteArray &packet : t.wire) {
            if (packet.size() <= 7 || packet.at(0) != 1)
                continue;
            // The address is taken from bytes 3 and 4, least significant first; 16 bits span the
            // 65536-byte image.
            const int address = uint8_t(packet.at(3)) | uint8_t(packet.at(4)) << 8;
            sent.mark(address, packet.size() - 7);
        }
        // 0x4100 is the descriptor's 0x100 bytes plus the 16384-byte source block from 256; 0x8000
        // to 0xA000 is the reference block. Nothing else is sent.
        QCOMPARE(sent.knownRuns(0, EepromMap::imageSize, EepromMap::imageSize),
                 (QVector<KnownBytes::Run>{{0, 0x4100}, {0x8000, 0x2000}}));
    }

    // A write cut half way leaves the descriptor's flag clear: a read says so.
    void cutWriteIsSaidOnRead_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("said");
        // Only flag 0 with version 1 means a write was cut. All zeros is blank memory and all 0xFF
        // is erased; neither warns.
        QTest::newRow("flag cleared by a cut write") << 0 << 1 << true;
        QTest::newRow("valid") << 1 << 1 << false;
        QTest::newRow("blank memory") << 0 << 0 << false;
        QTest::newRow("erased memory") << 0xFF << 0xFF << false;
    }
    void cutWriteIsSaidOnRead()
    {
        QFETCH(int, flag);
        QFETCH(int, version);
        QFETCH(bool, said);
        QByteArray image = withSources(4);
        // Byte 0 holds the descriptor's flag and byte 2 its version, as these rows set them.
        image[0] = char(flag);
        image[2] = char(version);
        // The same image is tried through a whole read and through the connection's block reads.
        for (const bool whole : {true, false}) {
            Tab t;
            if (whole)
                t.readWhole(image);
            else
                t.readBlocks(image);
            QCOMPARE(t.popupText(),
                     said ? QString("The module memory is not valid: a write to it did not finish. Write it again.")
                          : QString(whole ? "Reading module memory. This might take a few seconds..." : ""));
            QCOMPARE(t.w<QLabel>("DESC_LB_ISVALID")->text(), QString(flag == 1 ? "1" : "0"));
        }
    }

    // The main window refuses requests while a capture runs and says whether
    // each went out: a refused read is not left pending, a refused write start
    // sends no packet, and a read given up is announced.
    void refusedRequestsAreNotLeftPending()
    {
        Tab t;
        t.load(withSources(4));
        bool accepted = false;
        t.tab.setRequestOutcome(
            [&] { return accepted ? ModSmartSource::RequestOutcome::Sent : ModSmartSource::RequestOutcome::NotSent; });
        // The refused read is not kept pending, so the descriptor's block request still goes out
        // right after it.
        t.invoke("readModule");
        t.tab.requestModuleDescriptor();
        QCOMPARE(t.wire, QList<QByteArray>({"read", "block 0 256"}));
        t.wire.clear();
        // A refused write start sends no packet after "write".
        t.w<QPushButton>("PB_SAVE_DESC")->pressed();
        QCOMPARE(t.wire, QList<QByteArray>{"write"});

        // Once requests are accepted, the source block read goes out as asked.
        accepted = true;
        t.wire.clear();
        t.tab.requestModuleSources();
        QCOMPARE(t.wire, QList<QByteArray>{"block 256 16384"});
    }

    // ---- Memory files -------------------------------------------------------

    void savingProposesMembkupAndUpperCaseTxtIsRaw()
    {
        Tab t;
        t.load(withSources(4));
        // An upper-case .TXT name still saves the raw bytes, as the saved file shows.
        t.answer = t.dir.filePath("x.TXT");
        t.invoke("saveFile");
        // Two questions were asked: the load's open dialog and this save.
        QCOMPARE(t.questions.size(), 2);
        const ModSmartSource::FileQuestion q = t.questions.last();
        QVERIFY(q.save);
        QCOMPARE(q.title, QString("Save memory as..."));
        QCOMPARE(q.proposedName, QString("membkup"));
        QCOMPARE(q.filter, QString("Text document (*.txt);;Raw binary (*.bin)"));
        QFile saved(t.answer);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), t.tab.memoryImage());
        // A successful save leaves the popup empty.
        QCOMPARE(t.popupText(), QString());
    }

    // A backup holds what the module holds: what the tab did not read is read
    // first, into those bytes alone (an edit not yet written is saved as
    // edited); a document needs only the bytes its fields come from.
    void backupReadsWhatWasNotReadFirst_data()
    {
        QTest::addColumn<int>("sources");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("readFirst");
        // A raw image needs every byte, so it reads first. A document of two records needs only
        // what was read. Ten sources put record 9 past the source block, so that document reads
        // first too.
        QTest::newRow("raw image") << 2 << "m.bin" << true;
        QTest::newRow("document of records read") << 2 << "m.txt" << false;
        QTest::newRow("document with record 9 beyond the read") << 10 << "m.txt" << true;
    }
    void backupReadsWhatWasNotReadFirst()
    {
        QFETCH(int, sources);
        QFETCH(QString, file);
        QFETCH(bool, readFirst);
        Tab t;
        QByteArray module = withSources(4, sources);
        EEPROM_REF_STRUCT_V1 first = reference(0);
        first.nbPoints = 1000; // read whole by the connection
        putReferences(module, {first, reference(1)});
        // 0x5000 lies between the source block's end at 0x4100 and the reference block at 0x8000,
        // and 0xC000 lies past 0xA000. The connection never reads either, so they appear only if
        // the full read happens.
        module.replace(0x5000, 4, "mark");
        module.replace(0xC000, 4, "mark");
        t.readBlocks(module);
        // The edit is not written to the module; the backup must hold it anyway.
        t.w<QLineEdit>("SRC_LE_NAME")->setText("UV1");
        QByteArray expected = module;
        // "LED365" is six bytes, so "UV1" and three zeros replace exactly those bytes.
        expected.replace(record0, 6, QByteArray("UV1\0\0\0", 6));
        t.answer = t.dir.filePath(file);
        t.invoke("saveFile");
        QFile saved(t.answer);
        // The save waits for the read: no file exists until the read's packets and end packet come
        // in.
        if (readFirst) {
            QCOMPARE(t.wire, QList<QByteArray>{"read"});
            QVERIFY(!saved.exists());
            for (int a = 0; a < EepromMap::imageSize; a += 128) {
                QByteArray p = received(1, uint32_t(a), module.mid(a, 128));
                t.tab.onRawXferPktAvailable(reinterpret_cast<uint8_t *>(p.data()), uint32_t(p.size()));
            }
            t.endTransfer();
        } else {
            QCOMPARE(t.wire, QList<QByteArray>{});
        }
        // After the read, memory holds the module's bytes with the unwritten edit kept.
        QCOMPARE(t.tab.memoryImage().toHex(), (readFirst ? expected : t.tab.memoryImage()).toHex());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // .bin files hold the raw bytes; .txt files hold the JSON of the same image.
        if (file.endsWith("bin"))
            QCOMPARE(saved.readAll().toHex(), expected.toHex());
        else
            QCOMPARE(QJsonDocument::fromJson(saved.readAll()).object(), memoryToJson(expected));
    }

    // When the rest of the memory cannot be read, nothing is saved and the
    // popup says why.
    void backupNotSavedWhenTheReadFails()
    {
        Tab t;
        t.readBlocks(withSources(4));
        // The read needed first cannot start, so nothing may be saved.
        t.tab.setRequestOutcome([] { return ModSmartSource::RequestOutcome::NotSent; });
        t.answer = t.dir.filePath("m.bin");
        t.invoke("saveFile");
        QVERIFY(!QFile::exists(t.answer));
        QVERIFY2(t.popupText().startsWith(QDir::toNativeSeparators(t.answer) + " was not saved: "),
                 qPrintable(t.popupText()));

        // A read that begins and is then lost with the board saves nothing either.
        t.tab.setRequestOutcome({});
        t.invoke("saveFile");
        QCOMPARE(t.wire.last(), QByteArray("read"));
        // The board goes away before the read is answered, and the popup says the file was not
        // saved.
        t.tab.abandonModuleReads();
        QVERIFY(t.popupText().contains("was not saved"));
        // A late end packet must not complete the abandoned save.
        t.endTransfer();
        QVERIFY(!QFile::exists(t.answer));
    }

    void savingFailureIsShown_data() { SaveFailures::addRows(); }

    // A failed backup says why, after the usual lead, and leaves what was there.
    void savingFailureIsShown()
    {
        const SaveFailures::Folder folder(QStringLiteral("txt"));
        // When unseenBecause gives a reason, this platform cannot produce the failure and the row
        // is skipped.
        if (const char *unseen = folder.unseenBecause())
            QSKIP(unseen);
        QVERIFY(folder.isReady());
        Tab t;
        t.load(withSources(4));
        t.answer = folder.target();
        t.invoke("saveFile");
        // folder.said builds the expected popup from the save-failure line.
        QCOMPARE(t.popupText(), folder.said(saveFailed));
        QVERIFY(folder.untouched());
    }

    void textDocumentRoundTrip()
    {
        Tab t;
        QByteArray image = withSources(4);
        putReferences(image, {reference(0)});
        t.load(image);
        t.answer = t.dir.filePath("doc.txt");
        // The document is saved by one tab and loaded by a fresh one; the two documents must be
        // equal.
        t.invoke("saveFile");
        Tab other;
        other.answer = t.answer;
        other.invoke("loadFile");
        QCOMPARE(other.document(), t.document());
        // The document holds no reference material: the image's stays as it was.
        QCOMPARE(other.tab.memoryImage().mid(EepromMap::referenceCountAddress),
                 erased().mid(EepromMap::referenceCountAddress));
        QCOMPARE(other.w<QLineEdit>("SRC_LE_NAME")->text(), QString("LED365"));
    }

    // A configuration loaded over the module's memory keeps its reference:
    // the whole write that follows carries the reference as read.
    void configurationLoadKeepsTheReference()
    {
        Tab t;
        QByteArray image = withSources(4);
        putReferences(image, {reference(0, 0.75f)});
        t.readWhole(image);
        t.answer = t.dir.filePath("config.txt");
        t.invoke("saveFile");
        EEPROM_SOURCE_STRUCT_V4 s = sourceV4(1);
        std::strncpy(s.name, "Changed", sizeof s.name - 1);
        // The module changes after the file was saved: source 1 is renamed and read again.
        put(image, EepromMap::sourceRecordAddress(1, sizeof s), s);
        t.readWhole(image); // the module changed since the file was saved

        // `answer` still names config.txt, so this reloads the saved configuration.
        t.invoke("loadFile");
        // The file's name for source 1 replaces the module's "Changed".
        QCOMPARE(t.source(1).value("name").toString(), QString("LED405"));
        EEPROM_REF_STRUCT_V1 record;
        QVERIFY(t.tab.getReferenceMaterial(record));
        // The reference comes from the memory that was read, not from the file.
        QCOMPARE(record.values[0], 0.75f);

        t.wire.clear();
        t.invoke("writeModule");
        QByteArray written(EepromMap::imageSize, 0);
        for (const QByteArray &packet : t.wire) {
            if (packet.size() <= 7 || packet.at(0) != 1)
                continue;
            const int address = uint8_t(packet.at(3)) | uint8_t(packet.at(4)) << 8; // least significant first
            // The written image is rebuilt from the data packets' payloads placed at their
            // addresses.
            written.replace(address, packet.size() - 7, packet.mid(7));
        }
        // From the reference count on, the bytes written must equal the module's as read.
        QCOMPARE(written.mid(EepromMap::referenceCountAddress).toHex(),
                 image.mid(EepromMap::referenceCountAddress).toHex());
    }

    // A memory of zeros holds no descriptor: it reads as not valid, and
    // naming the module makes one that reads back.
    void memoryOfZerosIsNotValid()
    {
        Tab t;
        t.load(QByteArray(EepromMap::imageSize, 0));
        QCOMPARE(t.w<QLabel>("DESC_LB_ISVALID")->text(), QString("0"));
        // All-zero memory shows empty fields, with placeholder text naming the module
        // uninitialized.
        QCOMPARE(t.w<QSpinBox>("DESC_SP_MOD_ID")->value(), 0);
        QCOMPARE(t.w<QLineEdit>("DESC_LE_MOD_NAME")->text(), QString());
        QCOMPARE(t.w<QLineEdit>("DESC_LE_MOD_NAME")->placeholderText(), QString("uninitialized"));
        QCOMPARE(t.w<QLineEdit>("DESC_LE_MOD_COMMENT")->placeholderText(), QString("uninitialized module"));

        // Naming the module builds a descriptor marked valid in the document.
        t.w<QLineEdit>("DESC_LE_MOD_NAME")->setText("Bench");
        const QJsonObject d = t.document().value("definitionStructure").toObject();
        QCOMPARE(d.value("moduleName").toString(), QString("Bench"));
        QCOMPARE(d.value("isValid").toInt(), 1);
        // Only the 256-byte descriptor changes; every byte after it stays zero.
        QCOMPARE(t.tab.memoryImage().mid(0x100), QByteArray(EepromMap::imageSize - 0x100, 0));
        // A refresh from memory shows the descriptor as valid and drops the placeholder.
        t.invoke("refreshDescriptorInterface");
        QCOMPARE(t.w<QLabel>("DESC_LB_ISVALID")->text(), QString("1"));
        QCOMPARE(t.w<QLineEdit>("DESC_LE_MOD_NAME")->placeholderText(), QString());
    }

    // A raw image of another size loads cut or padded, and the popup says so.
    void rawImageOfAnotherSizeLoads_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("note");
        // 70000 − 65536 = 4464 bytes are cut.
        QTest::newRow("70000 bytes")
            << withSources(4) + QByteArray(70000 - 65536, 1) << withSources(4)
            << "m.bin holds 70000 bytes: only its first 65536 were loaded, 4464 bytes were cut.";
        // 0x4000 = 16384 bytes are padded with 0xC000 = 49152 bytes of 0xFF.
        QTest::newRow("16 KiB") << withSources(4).left(0x4000)
                                << withSources(4).left(0x4000) + QByteArray(0xC000, char(0xFF))
                                << "m.bin holds 16384 bytes: padded with 49152 bytes of 0xFF (erased memory) to 65536.";
    }
    void rawImageOfAnotherSizeLoads()
    {
        QFETCH(QByteArray, content);
        Tab t;
        const QString file = t.dir.filePath("m.bin");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(content), qint64(content.size()));
        out.close();
        t.answer = file;
        t.invoke("loadFile");
        QTEST(t.tab.memoryImage(), "image");
        QTEST(t.popupText(), "note");
        QCOMPARE(t.w<QLineEdit>("DESC_LE_MOD_NAME")->text(), QString("LS-4 module"));
        // The padding is not known: a write leaves those bytes of the module as they are.
        const int held = std::min(int(content.size()), EepromMap::imageSize);
        QCOMPARE(t.tab.knownBytes().knownCount(), held);
        QVERIFY(t.tab.knownBytes().allKnown(0, held));
    }

    void refusedFileChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        // Each row's reason follows openFailed on a new line.
        QTest::newRow("document not JSON") << "broken.txt" << QByteArray("{\"Sources\": {")
                                           << "Cannot load broken.txt: it is not a memory document (JSON object).";
        QTest::newRow("missing") << "missing.bin" << QByteArray()
                                 << "Cannot load missing.bin: No such file or directory";
        QTest::newRow("300 sources, none there")
            << "absurd.txt" << QByteArray(R"({"definitionStructure": {}, "Sources": {"nbSources": 300}})")
            << "Cannot load absurd.txt: \"Sources\" needs a \"nbSources\" from 0 to 17.";
    }
    void refusedFileChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        Tab t;
        t.load(withSources(4));
        // For the "missing" row no file is written, so opening fails with the system's reason.
        if (!content.isEmpty()) {
            QFile out(t.dir.filePath(name));
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
        }
        t.answer = t.dir.filePath(name);
        t.invoke("loadFile");
        QCOMPARE(t.popupText(), openFailed + "\n" + why);
        // A refused file leaves the loaded image and the views as they were.
        QCOMPARE(t.tab.memoryImage(), withSources(4));
        QCOMPARE(t.w<QLineEdit>("DESC_LE_MOD_NAME")->text(), QString("LS-4 module"));
    }

    void cancelledLoadStillRefreshes()
    {
        Tab t;
        // An empty answer cancels the dialog; the views are still refreshed from the erased image.
        t.answer.clear();
        t.invoke("loadFile");
        QCOMPARE(t.questions.last().title, QString("Open memory file"));
        QCOMPARE(t.popupText(), QString());
        // The erased image: no descriptor, no source table.
        QCOMPARE(t.w<QLineEdit>("DESC_LE_MOD_NAME")->text(), QString());
        QCOMPARE(t.w<QLineEdit>("DESC_LE_MOD_NAME")->placeholderText(), QString("uninitialized"));
        QCOMPARE(t.tab.memoryImage(), erased());
    }

    // ---- Reference import ---------------------------------------------------

    void referenceImportWritesRecordZeroAndReadsBack_data()
    {
        QTest::addColumn<bool>("readPending");
        // With a read pending, the read-back after the import waits for that read to end.
        QTest::newRow("no read pending") << false;
        QTest::newRow("behind a pending read") << true;
    }
    void referenceImportWritesRecordZeroAndReadsBack()
    {
        QFETCH(bool, readPending);
        Tab t;
        t.load(withSources(4));
        // A grid of 400 to 800 nm with 400 points gives a 1 nm step.
        t.tab.onDevParamsChanged(deviceWith(1, 400, 800, 400));
        QString asked;
        // The reader records the path it was given instead of opening a file.
        t.tab.setSpectrumFileReader([&asked](const QString &path) {
            asked = path;
            // The record's values follow the ramp, so the column named "Reference" is used, not
            // the first one.
            return SpectrumFileContent{QList<SpectrumColumn>{column("Capture", 0.0), column("Reference", 1.0)}, {}};
        });
        if (readPending)
            t.invoke("readModule");
        t.wire.clear();
        t.answer = "/data/white.csv";
        t.invoke("writeFileDataToReference");

        QCOMPARE(t.questions.last().title, QString("Open reference file"));
        QCOMPARE(t.questions.last().filter, QString("Veltranova file (*.csv)"));
        QCOMPARE(asked, t.answer);
        EEPROM_REF_STRUCT_V1 record;
        QVERIFY(t.tab.getReferenceMaterial(record));
        QCOMPARE(int(record.spectrumId), 0);
        QCOMPARE(int(record.recordFlag), 1);
        // 400 points from 400 nm in 1 nm steps, so values[399] = 400 + 399 = 799, taken from the
        // ramp's y = x.
        QCOMPARE(record.nbPoints, 400u);
        QCOMPARE(record.startNm, 400.0f);
        QCOMPARE(record.stepNm, 1.0f);
        QCOMPARE(record.values[0], 400.0f);
        QCOMPARE(record.values[399], 799.0f);

        // The descriptor's and the area's flags cleared first, set last.
        QCOMPARE(t.wire.size(), 1 + 2 + 64 + 2 + 1 + (readPending ? 0 : 1));
        QCOMPARE(t.wire.at(0), QByteArray("write"));
        QCOMPARE(headerOf(t.wire.at(1)), QByteArray("01 00 01 00 00 00 00"));
        // One byte at 0x8001, the reference area's flag, cleared after the descriptor's flag.
        QCOMPARE(headerOf(t.wire.at(2)), QByteArray("01 00 01 01 80 00 00"));
        QCOMPARE(headerOf(t.wire.at(3)), QByteArray("01 00 80 00 80 00 00"));
        // The last data packet's address is 0x9F80 = 0x8000 + 63 × 128.
        QCOMPARE(headerOf(t.wire.at(66)), QByteArray("01 00 80 80 9f 00 00"));
        // The flags are set again in reverse order: the area's first, then the descriptor's.
        QCOMPARE(t.wire.at(67).toHex(' '), QByteArray("01 00 01 01 80 00 00 01"));
        QCOMPARE(t.wire.at(68).toHex(' '), QByteArray("01 00 01 00 00 00 00 01"));
        QCOMPARE(t.wire.at(69), QByteArray::fromHex("02000000000000"));
        if (readPending) {
            // Ending the pending read releases the queued read-back.
            t.endTransfer();
            QCOMPARE(t.wire.last(), QByteArray("block 32768 8192"));
        } else {
            QCOMPARE(t.wire.at(70), QByteArray("block 32768 8192"));
        }
        QSignalSpy material(&t.tab, &ModSmartSource::newReferenceMaterial);
        // Ending the read-back publishes the new reference once and lists it.
        t.endTransfer();
        QCOMPARE(material.count(), 1);
        QVERIFY(t.w<QTextEdit>("REF_TE")->toPlainText().endsWith("799.00, 799.00\n"));
    }

    // ---- What an action may change in the module ----------------------------

    // The module's whole memory after a script of actions against what they
    // may change: reads change nothing; a write sends what was read or
    // edited; a cut write is finished by writing again, after an unplug too,
    // its reference records kept; bytes never read, a file's padding, made-up
    // sources and refused documents never reach the module.
    void moduleChangesOnlyWhatTheActionsMay_data()
    {
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray marked = markedModule();
        // Expected result for a rename followed by a descriptor save.
        const QByteArray renamed = withText(marked, moduleNameField, moduleNameSize, "Renamed");
        QTest::newRow("marked: connect") << marked << QStringList{"connect"} << marked;
        QTest::newRow("marked: read") << marked << QStringList{"connect", "read"} << marked;
        QTest::newRow("marked: write") << marked << QStringList{"connect", "write"} << marked;
        // A cut of 1 lets only the first flag-clear packet through; larger cuts stop partway
        // through the data.
        for (const int cut : {1, 2, 60, 129}) {
            QTest::addRow("marked: write cut after %d, again after unplug", cut)
                << marked << QStringList{"connect", "write cut " + QString::number(cut), "unplug", "connect", "write"}
                << marked;
        }
        QTest::newRow("marked: write cut, again without unplug")
            << marked << QStringList{"connect", "write cut 60", "read", "write"} << marked;
        QTest::newRow("marked: write cut, rename and save the descriptor")
            << marked << QStringList{"connect", "write cut 60", "unplug", "connect", "rename module", "save descriptor"}
            << renamed;
        QTest::newRow("marked: import") << marked << QStringList{"connect", "import"} << imported(marked);
        QTest::newRow("marked: import cut, again after unplug")
            << marked << QStringList{"connect", "import cut 2", "unplug", "connect", "import"} << imported(marked);
        QTest::newRow("marked: import cut, save the descriptor, import")
            << marked << QStringList{"connect", "import cut 30", "unplug", "connect", "save descriptor", "import"}
            << imported(marked);
        // A file cut at 30000 bytes: its bytes reach the board, and beyond 30000 the board keeps
        // its own.
        QByteArray fromFile = withText(marked, EepromMap::firstSourceAddress, 14, "FROMFILE");
        fromFile = fromFile.left(30000) + marked.mid(30000);
        QTest::newRow("marked: truncated file written")
            << marked << QStringList{"connect", "load truncated", "write"} << fromFile;
        QTest::newRow("marked: absurd document refused")
            << marked << QStringList{"connect", "load absurd document", "write"} << marked;

        // A count of 99 exceeds what a table may hold, yet renaming source 0 and saving changes
        // its name bytes alone.
        QByteArray absurd = marked;
        absurd[EepromMap::sourceCountAddress] = char(99);
        QTest::newRow("99 sources: rename one, save")
            << absurd << QStringList{"connect", "rename source", "save sources"}
            << withText(absurd, EepromMap::firstSourceAddress, 14, "UV");

        // A random module's table cannot be read, so neither a rename nor a write may change a
        // byte.
        const QByteArray random = randomModule();
        QTest::newRow("random: rename a source, save")
            << random << QStringList{"connect", "rename source", "save sources"} << random;
        QTest::newRow("random: write") << random << QStringList{"connect", "write"} << random;

        QTest::newRow("lamp: import") << marked << QStringList{"connect lamp", "import"} << imported(marked);
        QTest::newRow("lamp: import cut, again after unplug")
            << marked << QStringList{"connect lamp", "import cut 2", "unplug", "connect lamp", "import"}
            << imported(marked);
        QTest::newRow("lamp: write") << marked << QStringList{"connect lamp", "write"} << marked;
        // A lamp module's connection does not read the reference area: the
        // write that finishes a cut one reads the area's flag before it
        // restores it.
        QTest::newRow("lamp: read, write cut, again after unplug")
            << marked << QStringList{"connect lamp", "read", "write cut 60", "unplug", "connect lamp", "write"}
            << marked;
        QTest::newRow("lamp: read, write cut, save the descriptor after unplug")
            << marked
            << QStringList{"connect lamp", "read", "write cut 60", "unplug", "connect lamp", "save descriptor"}
            << marked;
        // A cut import leaves a record of new values followed by old ones:
        // the write that finishes it sends the whole new record, never marks
        // the mixture valid.
        for (const QString &connect : {QStringLiteral("connect"), QStringLiteral("connect lamp")}) {
            QTest::addRow("%s: import cut, write after unplug", qPrintable(connect))
                << marked << QStringList{connect, "import cut 8", "unplug", connect, "write"} << imported(marked);
        }
        // A count byte above three reads as three records; they stay valid.
        QByteArray countFour = marked;
        countFour[EepromMap::referenceCountAddress] = 4;
        QTest::newRow("count byte 4: write cut, read, write")
            << countFour << QStringList{"connect", "write cut 60", "read", "write"} << countFour;
        QTest::newRow("count byte 4: write cut, again after unplug")
            << countFour << QStringList{"connect", "write cut 60", "unplug", "connect", "write"} << countFour;

        const QByteArray longReference = moduleWithLongReference();
        QTest::newRow("2048 points: write") << longReference << QStringList{"connect", "write"} << longReference;
        QTest::newRow("2048 points: import")
            << longReference << QStringList{"connect", "import"} << imported(longReference);
    }
    void moduleChangesOnlyWhatTheActionsMay()
    {
        QFETCH(QByteArray, module);
        QFETCH(QStringList, script);
        QFETCH(QByteArray, expected);
        Tab t;
        // Every import in the script resamples onto importGrid.
        t.tab.onDevParamsChanged(importGrid);
        t.tab.setSpectrumFileReader([](const QString &) {
            return SpectrumFileContent{QList<SpectrumColumn>{column("Capture", 0.0), column("Reference", 1.0)}, {}};
        });
        // `board` carries the module's memory through all steps; serve changes it.
        QByteArray board = module;
        for (const QString &step : script) {
            const QStringList words = step.split(' ');
            // The third word of "write cut 60" or "import cut 2" is the cut; other steps give -1.
            const int cut = words.size() > 2 && words.at(1) == "cut" ? words.at(2).toInt() : -1;
            if (step == "connect" || step == "connect lamp") {
                // A connection serves its own reads through readBlocks, so it skips the serve
                // below.
                t.readBlocks(board, step == "connect lamp");
                continue;
            }
            if (step == "read") {
                t.invoke("readModule");
            } else if (step == "unplug") {
                t.tab.abandonModuleReads();
            } else if (words.first() == "write") {
                t.invoke("writeModule");
            } else if (words.first() == "import") {
                t.answer = "/data/white.csv";
                t.invoke("writeFileDataToReference");
            } else if (step == "save descriptor") {
                t.invoke("writeDescriptorToModule");
            } else if (step == "save sources") {
                t.invoke("writeSourcesStructToModule");
            } else if (step == "rename module") {
                t.w<QLineEdit>("DESC_LE_MOD_NAME")->setText("Renamed");
            } else if (step == "rename source") {
                t.w<QLineEdit>("SRC_LE_NAME")->setText("UV");
            } else if (step == "load truncated") {
                const QString file = t.dir.filePath("short.bin");
                QFile out(file);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(withText(board, EepromMap::firstSourceAddress, 14, "FROMFILE").left(30000));
                out.close();
                t.answer = file;
                t.invoke("loadFile");
            } else if (step == "load absurd document") {
                const QString file = t.dir.filePath("absurd.txt");
                QFile out(file);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(R"({"definitionStructure": {}, "Sources": {"nbSources": 300}})");
                out.close();
                t.answer = file;
                t.invoke("loadFile");
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
            // Each step's requests are answered before the next step, with the cut applied to this
            // step's first write.
            t.serve(board, cut);
        }
        QVERIFY2(board == expected, qPrintable(firstDifference(board, expected)));
    }

    // After a restart the program no longer holds what a cut import was
    // sending: a write leaves the memory marked unfinished, its reference
    // not valid, and asks for the import again, which then writes the whole
    // record beside the others.
    void cutImportFinishedAfterARestartAsksForTheImportAgain()
    {
        const QByteArray marked = markedModule();
        QByteArray board = marked;
        const auto reader = [](const QString &) {
            return SpectrumFileContent{QList<SpectrumColumn>{column("Capture", 0.0), column("Reference", 1.0)}, {}};
        };
        {
            Tab before;
            before.tab.onDevParamsChanged(importGrid);
            before.tab.setSpectrumFileReader(reader);
            before.readBlocks(board);
            before.answer = "/data/white.csv";
            before.invoke("writeFileDataToReference");
            // The import is cut after 8 data packets.
            before.serve(board, 8);
        }
        // The cut leaves the reference area's flag cleared on the board.
        QCOMPARE(int(board.at(EepromMap::referenceFlagAddress)), 0);
        Tab t;
        t.tab.onDevParamsChanged(importGrid);
        t.tab.setSpectrumFileReader(reader);
        t.readBlocks(board);
        t.invoke("writeModule");
        t.serve(board);
        // With nothing to write the record from, the write leaves both flags cleared and says the
        // import must be repeated.
        QCOMPARE(int(board.at(EepromMap::descriptorAddress)), 0);
        QCOMPARE(int(board.at(EepromMap::referenceFlagAddress)), 0);
        QVERIFY2(t.popupText().contains("Import the reference material again to finish it."),
                 qPrintable(t.popupText()));
        EEPROM_REF_STRUCT_V1 record;
        // No reference is offered while the record is unfinished.
        QVERIFY(!t.tab.getReferenceMaterial(record));
        t.answer = "/data/white.csv";
        t.invoke("writeFileDataToReference");
        t.serve(board);
        // The repeated import makes the board match the expected result of a clean import.
        QVERIFY2(board == imported(marked), qPrintable(firstDifference(board, imported(marked))));
    }

    // A reference record whose last values lie past the connection's block
    // read is read whole before it is shown or handed on.
    void longReferenceIsReadWholeFirst()
    {
        Tab t;
        QSignalSpy material(&t.tab, &ModSmartSource::newReferenceMaterial);
        const QByteArray module = moduleWithLongReference();
        t.wire.clear();
        t.tab.requestModuleDescriptor();
        t.tab.requestModuleSources();
        t.tab.requestModuleReferences();
        QByteArray board = module;
        // Only the block reads are answered: the record is not used.
        for (int k = 0; k < 3; ++k) {
            const QList<QByteArray> fields = t.wire.takeFirst().split(' ');
            const int from = fields.value(1).toInt();
            for (int a = from; a < from + fields.value(2).toInt(); a += 128) {
                QByteArray p = received(1, uint32_t(a), board.mid(a, 128));
                t.tab.onRawXferPktAvailable(reinterpret_cast<uint8_t *>(p.data()), uint32_t(p.size()));
            }
            t.endTransfer();
        }
        EEPROM_REF_STRUCT_V1 record;
        QVERIFY(!t.tab.getReferenceMaterial(record));
        QCOMPARE(material.count(), 0);
        // No half-read values appear in the listing.
        QVERIFY(!t.w<QTextEdit>("REF_TE")->toPlainText().contains("nan"));
        // The rest of the memory is asked for; once it is in, the record is whole.
        QCOMPARE(t.wire, QList<QByteArray>{"read"});
        // Answering the full read completes the record, which is then published once.
        t.serve(board);
        QVERIFY(t.tab.getReferenceMaterial(record));
        QCOMPARE(material.count(), 1);
        const EEPROM_REF_STRUCT_V1 sent = material.first().first().value<EEPROM_REF_STRUCT_V1>();
        // The published record must hold the module's bytes exactly.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&sent), sizeof sent).toHex(),
                 module.mid(EepromMap::referenceRecordAddress(0), int(sizeof sent)).toHex());
        QVERIFY(!t.w<QTextEdit>("REF_TE")->toPlainText().contains("nan"));
    }

    // An unreadable source table is shown as such and its sources are not
    // published nor made up.
    void unreadableSourceTableIsNotMadeUp()
    {
        Tab t;
        QSignalSpy published(&t.tab, &ModSmartSource::newSourceArray);
        // Record version 204 is no version the tab can read.
        t.readBlocks(randomModule());
        QCOMPARE(published.count(), 0);
        QCOMPARE(t.w<QComboBox>("SRC_CB_SRCID")->count(), 0);
        QCOMPARE(t.w<QComboBox>("SRC_CB_SRCID")->placeholderText(), QString("Source table unreadable"));
        QVERIFY2(t.popupText().contains("record version 204"), qPrintable(t.popupText()));
        QVERIFY(!t.document().contains("Sources"));
        // Editing a source name in an unreadable table is refused with a popup.
        t.w<QLineEdit>("SRC_LE_NAME")->setText("U");
        QVERIFY2(t.popupText().contains("cannot be edited"), qPrintable(t.popupText()));
        // The descriptor and the source block, up to 0x4100, keep the module's bytes.
        QCOMPARE(t.tab.memoryImage().left(0x4100), randomModule().left(0x4100));
    }

    // After a cut write the descriptor tab shows what the memory holds,
    // marked not valid.
    void descriptorOfACutWriteIsShown()
    {
        Tab t;
        QByteArray module = markedModule();
        // A cleared flag at the descriptor's address is what a cut write leaves behind.
        module[EepromMap::descriptorAddress] = 0;
        t.readBlocks(module);
        QCOMPARE(t.w<QLineEdit>("DESC_LE_MOD_NAME")->text(), QString("LS-4 module"));
        QCOMPARE(t.w<QLineEdit>("DESC_LE_MOD_COMMENT")->text(), QString("four channels"));
        QCOMPARE(t.w<QSpinBox>("DESC_SP_SN")->value(), 4711);
        QCOMPARE(t.w<QSpinBox>("DESC_SP_MOD_ID")->value(), 7);
        QCOMPARE(t.w<QLabel>("DESC_LB_ISVALID")->text(), QString("0"));
    }

    void referenceImportFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("columns"); // -1: the reader refuses the file
        QTest::addColumn<bool>("withX");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("message");
        const QString tooWide = "The file has 4097 columns; at most 4096 can be opened.";
        // A cancelled dialog gives an empty name. A column count of -1 makes the reader return no
        // columns. Notes are added after the generic line only when the reader gives some.
        QTest::newRow("cancelled") << "" << 1 << true << QString() << referenceFailed;
        QTest::newRow("refused by the importer") << "a.csv" << -1 << true << QString() << referenceFailed;
        QTest::newRow("refused, with the reason")
            << "a.csv" << -1 << true << tooWide << referenceFailed + "\n" + tooWide;
        QTest::newRow("no column") << "a.csv" << 0 << true << QString() << referenceFailed;
        QTest::newRow("first column without values") << "a.csv" << 2 << false << QString() << referenceFailed;
    }
    void referenceImportFailures()
    {
        QFETCH(QString, file);
        QFETCH(int, columns);
        QFETCH(bool, withX);
        QFETCH(QString, notes);
        Tab t;
        t.load(withSources(4));
        t.tab.onDevParamsChanged(deviceWith(1, 400, 800, 400));
        t.tab.setSpectrumFileReader([=](const QString &) {
            // Columns start as std::nullopt, meaning the reader refused the file; notes go with it
            // either way.
            SpectrumFileContent content{std::nullopt, notes};
            if (columns < 0)
                return content;
            // An empty column list: the file was read but holds no column.
            content.columns.emplace();
            for (int i = 0; i < columns; ++i)
                content.columns->append(withX ? column("Reference", 1.0) : SpectrumColumn{"Reference", {}, {}});
            return content;
        });
        t.answer = file;
        t.invoke("writeFileDataToReference");
        QTEST(t.popupText(), "message");
        // A failed import sends nothing and leaves memory unchanged.
        QVERIFY(t.wire.isEmpty());
        QCOMPARE(t.tab.memoryImage(), withSources(4));
    }

    // Values the importer skipped are said before anything goes to the module.
    void referenceImportTellsWhatWasSkippedBeforeWriting()
    {
        Tab t;
        t.load(withSources(4));
        t.tab.onDevParamsChanged(deviceWith(1, 400, 800, 400));
        const QString skipped = "Values skipped because they are not numbers: 3";
        t.tab.setSpectrumFileReader([&skipped](const QString &) {
            return SpectrumFileContent{QList<SpectrumColumn>{column("Reference", 1.0)}, skipped};
        });
        QString shownAtWrite;
        // This slot is connected after the Tab's own, so it runs when the write starts and
        // captures the popup shown at that moment.
        QObject::connect(&t.tab, &ModSmartSource::requestModuleWrite, &t.tab, [&] { shownAtWrite = t.popupText(); });
        t.answer = "white.csv";
        t.invoke("writeFileDataToReference");
        QCOMPARE(t.wire.value(0), QByteArray("write"));
        QCOMPARE(shownAtWrite, skipped);
    }

    void referenceImportRefusals_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<uint>("stop");
        QTest::addColumn<uint>("points");
        QTest::addColumn<double>("at640"); // the file's value at 640 nm
        // With records 1 to 3 already present, there is no room for a fourth.
        QTest::newRow("a fourth reference") << QList<int>{1, 2, 3} << 800u << 400u << 640.0;
        // A point count of 0 means no device grid yet.
        QTest::newRow("no device grid yet") << QList<int>{} << 800u << 0u << 640.0;
        QTest::newRow("more points than a record holds") << QList<int>{} << 800u << 4096u << 640.0;
        // The file ends at 900 nm: the grid's points above would be invented.
        QTest::newRow("a file short of the grid") << QList<int>{} << 1040u << 640u << 640.0;
        // 1e39 exceeds the largest float, about 3.4e38.
        QTest::newRow("a value beyond a float") << QList<int>{} << 800u << 400u << 1e39;
        QTest::newRow("a value below 0") << QList<int>{} << 800u << 400u << -2.0;
    }
    void referenceImportRefusals()
    {
        QFETCH(QList<int>, ids);
        QFETCH(uint, stop);
        QFETCH(uint, points);
        QFETCH(double, at640);
        Tab t;
        QByteArray image = withSources(4);
        QList<EEPROM_REF_STRUCT_V1> records;
        for (int id : ids)
            records.append(reference(uint8_t(id)));
        // The image gets a reference area only when the row lists records.
        if (!records.isEmpty())
            putReferences(image, records);
        t.load(image);
        t.tab.onDevParamsChanged(deviceWith(1, 400, stop, points));
        t.tab.setSpectrumFileReader([at640](const QString &) {
            SpectrumColumn reference = column("Reference", 1.0);
            // The column starts at 300 nm in 1 nm steps, so index 340 is the 640 nm sample.
            reference.y[640 - 300] = at640;
            return SpectrumFileContent{QList<SpectrumColumn>{reference}, {}};
        });
        t.answer = "white.csv";
        t.invoke("writeFileDataToReference");
        QVERIFY(!t.popupText().isEmpty());
        // Each refusal must give its own reason, not the generic reference failure line.
        QVERIFY(t.popupText() != referenceFailed);
        QVERIFY(t.wire.isEmpty());
        QCOMPARE(t.tab.memoryImage(), image);
    }
};

// QTEST_MAIN creates the application the widgets need, then runs every test slot, each with its
// data rows.
QTEST_MAIN(TstModSmartSource)
#include "tst_modsmartsource.moc"
