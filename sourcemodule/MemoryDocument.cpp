/*
 * Converts between a module memory image and its JSON document, and checks documents read from
 * outside before they are decoded. Reading binds a copy of the image to the image access
 * operations for the life of one ImageReading, so eepromReadDescriptor and eepromReadSourceTable
 * decode it as they would the bound memory and yield version-4 records. Writing builds a fresh
 * zero-filled image and copies the descriptor, the count and version bytes and a version-4 record
 * for each counted source straight to their map addresses. applyDecodedImage takes over only the
 * part below the reference area. checkDocument runs the decoder's own text and byte conversions to
 * report what decoding would refuse or cut.
 */
#include "MemoryDocument.h"

#include "EepromImage.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cstring>

namespace
{

// zoneId holds 16 entries, so zone counts are held to 0..16 both when shown and when decoded.
constexpr int maxZones = 16;

// Reads one image through the image operations, whatever is bound, and puts
// the previous table and binding back afterwards.
class ImageReading
{
public:
    // The previous table and binding are saved in the initialiser list before anything is rebound,
    // and the cache is emptied so that no record of the formerly bound image is served for this
    // one.
    explicit ImageReading(const QByteArray &image)
        : image(image), previousOps(eepromAccessOps()), previousImage(eepromBoundImage())
    {
        eepromUseImageAccess();
        // The member copy is bound, not the caller's array, so the binding points at storage this
        // object owns for as long as it lives.
        eepromBindImage(&this->image);
        eepromClearSourceCache();
    }
    ~ImageReading()
    {
        // The cache now holds records of this image, not of the bound one.
        eepromClearSourceCache();
        // Restoring runs in the reverse order of the constructor: binding first, then the
        // operations table.
        eepromBindImage(previousImage);
        eepromSetAccessOps(previousOps);
    }
    // Each reading restores the previous state once; a copy would restore it twice and could leave
    // the binding on an array already destroyed.
    ImageReading(const ImageReading &) = delete;
    ImageReading &operator=(const ImageReading &) = delete;

private:
    QByteArray image;
    EepromAccessOps previousOps;
    QByteArray *previousImage;
};

// A text field up to its NUL, or its whole width when it has none.
template <size_t N> QString fieldText(const char (&field)[N])
{
    // qstrnlen stops at N, so a 14-byte name with no NUL reads as all 14 bytes.
    return QString::fromUtf8(field, int(qstrnlen(field, N)));
}

// The text in the local 8-bit encoding, cut to whole characters so that it
// fits the field with its NUL.
template <size_t N> void putText(char (&field)[N], const QString &text)
{
    // Starts from at most N - 1 characters and drops one character at a time, both halves of a
    // surrogate pair together, until the bytes fit with room for the NUL: for moduleName (N = 16),
    // 15 characters of two bytes each make 30 bytes, and the loop chops to 7 characters, 14 bytes.
    QString kept = text.left(int(N - 1));
    QByteArray bytes = kept.toLocal8Bit();
    while (bytes.size() > int(N - 1)) {
        kept.chop(kept.size() >= 2 && kept.at(kept.size() - 1).isLowSurrogate() ? 2 : 1);
        bytes = kept.toLocal8Bit();
    }
    // Zeroing first leaves every byte after the text 0, so the field is terminated and padded.
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

int whole(const QJsonObject &o, const char *key)
{
    // A missing or non-number key reads as 0.
    return o.value(QLatin1String(key)).toInt();
}

uint8_t lowByte(const QJsonObject &o, const char *key)
{
    // Keeps the low eight bits: 300 stores 44 and -1 stores 255; checkByte reports such values.
    return uint8_t(whole(o, key));
}

uint8_t flag(const QJsonObject &o, const char *key)
{
    // Any non-zero number stores 1, so 2 and -1 both become 1.
    return whole(o, key) != 0 ? 1 : 0;
}

QString zoneKey(int z)
{
    return QStringLiteral("multiExpoZone_%1").arg(z);
}

QString settingKey(int s)
{
    return QStringLiteral("multiExpoZoneSetting_%1").arg(s);
}

QString sourceKey(int i)
{
    return QStringLiteral("Source_%1").arg(i);
}

// The reserved byte gets no key; decodeDescriptor writes it as 0.
QJsonObject descriptorObject(const EEPROM_DEFINITION_STRUCT_V1 &d)
{
    QJsonObject o;
    o.insert(QStringLiteral("isValid"), d.isValid);
    o.insert(QStringLiteral("module_ID"), d.module_ID);
    o.insert(QStringLiteral("EEPROMVersion"), d.EEPROMVersion);
    o.insert(QStringLiteral("moduleSerialNumber"), d.moduleSerialNumber);
    o.insert(QStringLiteral("moduleName"), fieldText(d.moduleName));
    o.insert(QStringLiteral("moduleComment"), fieldText(d.moduleComment));
    return o;
}

// targetCamera gets no key, since decodeBlock derives it from the block's position.
QJsonObject blockObject(const EEPROM_MULTI_EXPOSURE_STRUCT &b)
{
    QJsonObject o;
    o.insert(QStringLiteral("multiExpoNbZones"), b.multiExpoNbZones);
    o.insert(QStringLiteral("multiExpoNbRepetitions"), b.multiExpoNbRepetitions);
    o.insert(QStringLiteral("forceMultiExposure"), b.forceMultiExposure);
    // Sixteen zone identifiers and fifteen lower bounds: larger counts have no meaning.
    const int zones = std::clamp(b.multiExpoNbZones, 0, maxZones);
    for (int z = 0; z < zones; ++z) {
        QJsonObject zone;
        zone.insert(QStringLiteral("zoneId"), b.zoneId[z]);
        // Zone 0 has no stored bound, so zone z shows lowerBoundaryNm[z - 1]: with 3 zones, zones
        // 1 and 2 show entries 0 and 1.
        zone.insert(QStringLiteral("lowerBoundaryNm"), z == 0 ? 0 : b.lowerBoundaryNm[z - 1]);
        o.insert(zoneKey(z), zone);
    }
    // All sixteen exposure settings are shown whatever the zone count.
    for (int s = 0; s < 16; ++s) {
        QJsonObject setting;
        setting.insert(QStringLiteral("expoTimeUs"), b.expoTimeUs[s]);
        setting.insert(QStringLiteral("gainmdB"), b.gainmdB[s]);
        o.insert(settingKey(s), setting);
    }
    return o;
}

QJsonObject sourceObject(const EEPROM_SOURCE_STRUCT_V4 &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), fieldText(r.name));
    o.insert(QStringLiteral("Commentary"), fieldText(r.Commentary));
    // Availability flags become JSON booleans while the forced flags stay numbers; decodeSource
    // reads them back the same way, with toBool and flag.
    o.insert(QStringLiteral("isPWMAvailable"), r.isPWMAvailable != 0);
    o.insert(QStringLiteral("isDACAvailable"), r.isDACAvailable != 0);
    o.insert(QStringLiteral("DACEquationCoeff0"), double(r.DACEquationCoeff0));
    o.insert(QStringLiteral("DACEquationCoeff1"), double(r.DACEquationCoeff1));
    o.insert(QStringLiteral("nbLEDs"), r.nbLEDs);
    o.insert(QStringLiteral("triggerButtonBitfield"), r.triggerButtonBitfield);
    o.insert(QStringLiteral("channelId"), r.channelId);
    o.insert(QStringLiteral("isPWMForced"), r.isPWMForced);
    o.insert(QStringLiteral("minPWMValuePercent"), r.minPWMValuePercent);
    o.insert(QStringLiteral("maxPWMValuePercent"), r.maxPWMValuePercent);
    o.insert(QStringLiteral("defaultPWMValuePercent"), r.defaultPWMValuePercent);
    o.insert(QStringLiteral("minPWMPeriodUs"), r.minPWMPeriodUs);
    o.insert(QStringLiteral("maxPWMPeriodUs"), r.maxPWMPeriodUs);
    o.insert(QStringLiteral("defaultPWMPeriodUs"), r.defaultPWMPeriodUs);
    o.insert(QStringLiteral("cumulatedUsedTimeMs"), r.cumulatedUsedTimeMs);
    o.insert(QStringLiteral("minPreheatTimeMs"), r.minPreheatTimeMs);
    o.insert(QStringLiteral("maxPreheatTimeMs"), r.maxPreheatTimeMs);
    o.insert(QStringLiteral("preheatInactivityTimeMs"), r.preheatInactivityTimeMs);
    o.insert(QStringLiteral("isDACForced"), r.isDACForced);
    o.insert(QStringLiteral("minDACValuePercent"), r.minDACValuePercent);
    o.insert(QStringLiteral("maxDACValuePercent"), r.maxDACValuePercent);
    o.insert(QStringLiteral("defaultDACValuePercent"), r.defaultDACValuePercent);
    QJsonArray blocks;
    for (const EEPROM_MULTI_EXPOSURE_STRUCT &b : r.multiExposureParametersArray)
        blocks.append(blockObject(b));
    o.insert(QStringLiteral("multiExposureParametersArray"), blocks);
    return o;
}

EEPROM_DEFINITION_STRUCT_V1 decodeDescriptor(const QJsonObject &o)
{
    // Zeroing first makes the reserved byte and every absent key 0.
    EEPROM_DEFINITION_STRUCT_V1 d;
    std::memset(&d, 0, sizeof d);
    d.isValid = lowByte(o, "isValid");
    d.module_ID = lowByte(o, "module_ID");
    d.EEPROMVersion = lowByte(o, "EEPROMVersion");
    d.moduleSerialNumber = whole(o, "moduleSerialNumber");
    putText(d.moduleName, o.value(QLatin1String("moduleName")).toString());
    putText(d.moduleComment, o.value(QLatin1String("moduleComment")).toString());
    return d;
}

// b indexes cameraOfBlock, so it must lie in 0..7; block should arrive zeroed, since absent keys
// leave its bytes as they were.
void decodeBlock(const QJsonObject &o, int b, EEPROM_MULTI_EXPOSURE_STRUCT &block)
{
    // The camera follows from the block's place, whatever the document says.
    static const uint8_t cameraOfBlock[8] = {1, 2, 3, 0, 0, 0, 0, 0};
    block.targetCamera = cameraOfBlock[b];
    // The count is clamped before the zone loop, so zone writes stay inside zoneId and
    // lowerBoundaryNm: 20 becomes 16 and -3 becomes 0.
    block.multiExpoNbZones = std::clamp(whole(o, "multiExpoNbZones"), 0, maxZones);
    block.multiExpoNbRepetitions = whole(o, "multiExpoNbRepetitions");
    block.forceMultiExposure = flag(o, "forceMultiExposure");
    for (int z = 0; z < block.multiExpoNbZones; ++z) {
        const QString key = zoneKey(z);
        // A missing zone keeps what block held, 0 when it comes from decodeSource.
        if (!o.contains(key))
            continue;
        const QJsonObject zone = o.value(key).toObject();
        block.zoneId[z] = lowByte(zone, "zoneId");
        if (z >= 1)
            block.lowerBoundaryNm[z - 1] = whole(zone, "lowerBoundaryNm");
    }
    for (int s = 0; s < 16; ++s) {
        const QString key = settingKey(s);
        if (!o.contains(key))
            continue;
        const QJsonObject setting = o.value(key).toObject();
        block.expoTimeUs[s] = whole(setting, "expoTimeUs");
        block.gainmdB[s] = whole(setting, "gainmdB");
    }
}

EEPROM_SOURCE_STRUCT_V4 decodeSource(const QJsonObject &o)
{
    EEPROM_SOURCE_STRUCT_V4 r;
    // Zeroing first makes reserved bytes and absent keys 0 and hands decodeBlock zeroed blocks.
    std::memset(&r, 0, sizeof r);
    putText(r.name, o.value(QLatin1String("name")).toString());
    putText(r.Commentary, o.value(QLatin1String("Commentary")).toString());
    r.isPWMAvailable = o.value(QLatin1String("isPWMAvailable")).toBool() ? 1 : 0;
    r.isDACAvailable = o.value(QLatin1String("isDACAvailable")).toBool() ? 1 : 0;
    r.isPWMForced = flag(o, "isPWMForced");
    r.isDACForced = flag(o, "isDACForced");
    r.nbLEDs = lowByte(o, "nbLEDs");
    r.triggerButtonBitfield = lowByte(o, "triggerButtonBitfield");
    r.channelId = lowByte(o, "channelId");
    r.minPWMValuePercent = lowByte(o, "minPWMValuePercent");
    r.maxPWMValuePercent = lowByte(o, "maxPWMValuePercent");
    r.defaultPWMValuePercent = lowByte(o, "defaultPWMValuePercent");
    r.minDACValuePercent = lowByte(o, "minDACValuePercent");
    r.maxDACValuePercent = lowByte(o, "maxDACValuePercent");
    r.defaultDACValuePercent = lowByte(o, "defaultDACValuePercent");
    r.minPWMPeriodUs = whole(o, "minPWMPeriodUs");
    r.maxPWMPeriodUs = whole(o, "maxPWMPeriodUs");
    r.defaultPWMPeriodUs = whole(o, "defaultPWMPeriodUs");
    r.cumulatedUsedTimeMs = whole(o, "cumulatedUsedTimeMs");
    r.minPreheatTimeMs = whole(o, "minPreheatTimeMs");
    r.maxPreheatTimeMs = whole(o, "maxPreheatTimeMs");
    r.preheatInactivityTimeMs = whole(o, "preheatInactivityTimeMs");
    r.DACEquationCoeff0 = float(o.value(QLatin1String("DACEquationCoeff0")).toDouble());
    r.DACEquationCoeff1 = float(o.value(QLatin1String("DACEquationCoeff1")).toDouble());
    const QJsonArray blocks = o.value(QLatin1String("multiExposureParametersArray")).toArray();
    // QJsonArray::at gives an undefined value past the end, whose object is empty, so a short or
    // missing array leaves those blocks with only their camera set.
    for (int b = 0; b < 8; ++b)
        decodeBlock(blocks.at(b).toObject(), b, r.multiExposureParametersArray[b]);
    return r;
}

} // namespace

QJsonObject memoryToJson(const QByteArray &image)
{
    // The binding stays in place until the function returns, so both reads below decode this
    // image; an empty optional leaves out "Sources".
    const ImageReading reading(image);
    QJsonObject document;
    document.insert(QStringLiteral("definitionStructure"), descriptorObject(eepromReadDescriptor()));
    const std::optional<QList<EEPROM_SOURCE_STRUCT_V4>> sources = eepromReadSourceTable();
    if (!sources)
        return document;
    QJsonObject table;
    // nbSources is the number of records returned, and record i goes under Source_i, counting from
    // 0.
    table.insert(QStringLiteral("nbSources"), sources->size());
    for (int i = 0; i < sources->size(); ++i)
        table.insert(sourceKey(i), sourceObject(sources->at(i)));
    document.insert(QStringLiteral("Sources"), table);
    return document;
}

QString memoryToJsonText(const QByteArray &image)
{
    return QString::fromUtf8(QJsonDocument(memoryToJson(image)).toJson(QJsonDocument::Indented));
}

QByteArray jsonToMemory(const QString &text)
{
    // Unlike memoryToJson, this does not go through the image operations: every field is copied
    // straight to its map address.
    QByteArray image(EepromMap::imageSize, 0);
    const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject document = parsed.isObject() ? parsed.object() : QJsonObject();

    const EEPROM_DEFINITION_STRUCT_V1 descriptor =
        decodeDescriptor(document.value(QLatin1String("definitionStructure")).toObject());
    std::memcpy(image.data() + EepromMap::descriptorAddress, &descriptor, sizeof descriptor);

    const QJsonObject table = document.value(QLatin1String("Sources")).toObject();
    // The count is taken as a byte, so 255 and -1 both read as 0xFF; the image then has no table
    // and its count and version bytes stay 0.
    const uint8_t stored = lowByte(table, "nbSources");
    if (stored == 0xFF)
        return image;
    // More records would run into the reference area and past the image.
    const int count = std::min<int>(stored, EepromMap::maxSourceRecords);
    image[EepromMap::sourceCountAddress] = char(count);
    // Version 4 is written because every record below is encoded as EEPROM_SOURCE_STRUCT_V4.
    image[EepromMap::sourceVersionAddress] = char(4);
    for (int j = 0; j < count; ++j) {
        const QString key = sourceKey(j);
        // A counted source without its key leaves its record all zero.
        if (!table.contains(key))
            continue;
        const EEPROM_SOURCE_STRUCT_V4 record = decodeSource(table.value(key).toObject());
        std::memcpy(image.data() + EepromMap::sourceRecordAddress(j, int(sizeof record)), &record, sizeof record);
    }
    return image;
}

bool applyDecodedImage(QByteArray &image, const QByteArray &decoded)
{
    // Only bytes below referenceCountAddress are replaced, so the reference area, which the
    // document does not describe, keeps the image's values, and decoded bytes past that point are
    // ignored.
    constexpr int kept = EepromMap::referenceCountAddress;
    if (image.size() < kept || decoded.size() < kept)
        return false;
    std::memcpy(image.data(), decoded.constData(), kept);
    return true;
}

namespace
{

QString tr(const char *text)
{
    // Translation uses the "MemoryDocument" context, since no QObject here supplies one.
    return QCoreApplication::translate("MemoryDocument", text);
}

// A whole number that fits 32 bits, as the decoder reads it.
bool isWhole(const QJsonValue &value)
{
    // The double must equal its int reading: 3.0 passes, 3.5 and 1e10 fail, and strings or null
    // fail isDouble.
    return value.isDouble() && value.toDouble() == double(value.toInt());
}

// The unnamed array only supplies the field size N; the text goes through putText into a scratch
// field of that size, and any difference on reading it back is reported with what decoding would
// store. A missing or non-string value reads as empty and is never reported.
template <size_t N>
void checkText(const QJsonObject &o, const char *key, const char (&)[N], const QString &where, QStringList &cuts)
{
    const QString text = o.value(QLatin1String(key)).toString();
    char field[N];
    putText(field, text);
    if (QString::fromLocal8Bit(field) != text)
        cuts << tr("%1 \"%2\" is cut to %3 bytes: \"%4\".")
                    .arg(where, QLatin1String(key))
                    .arg(N - 1)
                    .arg(QString::fromLocal8Bit(field));
}

void checkByte(const QJsonObject &o, const char *key, const QString &where, QStringList &cuts)
{
    const QJsonValue value = o.value(QLatin1String(key));
    // Only whole numbers outside 0..255 are reported, with the byte lowByte keeps: 256 stores 0.
    if (isWhole(value) && (value.toInt() < 0 || value.toInt() > 255))
        cuts << tr("%1 \"%2\" %3 does not fit a byte: %4 is stored.")
                    .arg(where, QLatin1String(key))
                    .arg(value.toInt())
                    .arg(uint8_t(value.toInt()));
}

void checkSource(const QJsonObject &o, const QString &where, QStringList &cuts)
{
    // The value-initialised record only gives checkText the field sizes.
    const EEPROM_SOURCE_STRUCT_V4 r{};
    checkText(o, "name", r.name, where, cuts);
    checkText(o, "Commentary", r.Commentary, where, cuts);
    // Only these byte fields are range-checked; 32-bit fields are not, and neither are flags,
    // which flag() folds to 0 or 1.
    for (const char *key :
         {"nbLEDs", "triggerButtonBitfield", "channelId", "minPWMValuePercent", "maxPWMValuePercent",
          "defaultPWMValuePercent", "minDACValuePercent", "maxDACValuePercent", "defaultDACValuePercent"})
        checkByte(o, key, where, cuts);
    const QJsonArray blocks = o.value(QLatin1String("multiExposureParametersArray")).toArray();
    // decodeSource reads only the first eight blocks, so later ones are not checked.
    for (int b = 0; b < std::min(int(blocks.size()), 8); ++b) {
        const int zones = whole(blocks.at(b).toObject(), "multiExpoNbZones");
        // The same clamp as decodeBlock: 20 zones is reported as held to 16.
        if (zones < 0 || zones > maxZones)
            cuts << tr("%1 block %2: %3 zones are held to %4.")
                        .arg(where)
                        .arg(b)
                        .arg(zones)
                        .arg(std::clamp(zones, 0, maxZones));
    }
}

} // namespace

DocumentCheck checkDocument(const QJsonObject &document)
{
    // Refusals and cuts accumulate; a missing descriptor does not stop the source checks.
    DocumentCheck check;
    const QJsonValue descriptor = document.value(QLatin1String("definitionStructure"));
    if (!descriptor.isObject()) {
        check.refusals << tr("it has no \"definitionStructure\" object.");
    } else {
        const QJsonObject d = descriptor.toObject();
        const EEPROM_DEFINITION_STRUCT_V1 fields{};
        const QString where = QStringLiteral("definitionStructure");
        checkText(d, "moduleName", fields.moduleName, where, check.cuts);
        checkText(d, "moduleComment", fields.moduleComment, where, check.cuts);
        for (const char *key : {"isValid", "module_ID", "EEPROMVersion"})
            checkByte(d, key, where, check.cuts);
    }
    // A document without "Sources" is accepted; jsonToMemory then writes the descriptor with a
    // source count of 0.
    if (!document.contains(QLatin1String("Sources")))
        return check;
    const QJsonValue sources = document.value(QLatin1String("Sources"));
    const QJsonValue count = sources.toObject().value(QLatin1String("nbSources"));
    // A non-object "Sources" gives an empty object, so the count is undefined and the same refusal
    // follows.
    if (!sources.isObject() || !isWhole(count) || count.toInt() < 0 || count.toInt() > EepromMap::maxSourceRecords) {
        check.refusals << tr("\"Sources\" needs a \"nbSources\" from 0 to %1.").arg(EepromMap::maxSourceRecords);
        return check;
    }
    const QJsonObject table = sources.toObject();
    // Each missing Source_i adds its own refusal; keys past the count are not checked, as
    // jsonToMemory never writes them.
    for (int i = 0; i < count.toInt(); ++i) {
        const QJsonValue source = table.value(sourceKey(i));
        if (!source.isObject())
            check.refusals
                << tr("\"nbSources\" is %1 but there is no \"%2\" object.").arg(count.toInt()).arg(sourceKey(i));
        else
            checkSource(source.toObject(), sourceKey(i), check.cuts);
    }
    return check;
}
