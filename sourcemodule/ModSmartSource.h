#pragma once

#include "CutReferenceRecovery.h"
#include "EepromRecords.h"
#include "IModule.h"
#include "MemoryFiles.h"
#include "ModuleMemoryTransfer.h"
#include "MultiExposureZones.h"
#include "OrlaParams.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Ui_ModSmartSource;
class notifier;

// The "Smart Source" tab: shows and edits the memory image of the plugged
// light-source module (descriptor, sources, multi-exposure blocks, reference
// material), reads and writes it through the main window's module-memory
// requests, saves and loads it as files, and publishes the source table.
//
// Every view is filled from the image's JSON document and every edit is made
// on that document; only the bytes it changes are stored back over the image
// as read. The hidden raw view holds the document's text as last refreshed;
// writes and saves apply what differs in it first.
class ModSmartSource : public QWidget, public IModuleGui
{
    Q_OBJECT

public:
    // What a file dialog is asked; the answer is a file name, empty when cancelled.
    struct FileQuestion {
        bool save = false;
        QString title;
        QString proposedName;
        QString filter;
    };
    using FileNameAsker = std::function<QString(const FileQuestion &question)>;

    explicit ModSmartSource(QWidget *parent = nullptr);
    ~ModSmartSource() override;

    // Reference material 0 of the image, when the image holds a valid
    // reference area with that record; false leaves out unchanged.
    bool getReferenceMaterial(EEPROM_REF_STRUCT_V1 &out);

    static QJsonObject memoryToJson(const QByteArray &image);
    static QByteArray jsonToMemory(const QString &text);

    // Builds reference record `spectrumId` and stores it in the image; false,
    // with a message shown, when it does not fit.
    bool writeReferenceRecord(uint8_t spectrumId, uint8_t recordFlag, uint32_t nbPoints, float startNm, float stepNm,
                              const QVector<double> &values);

    // The spectrum importer that reads reference files; none refuses every file.
    void setSpectrumFileReader(MemoryFiles::SpectrumFileReader reader);
    // Replaces the file dialogs (tests, scripted runs).
    void setFileNameAsker(FileNameAsker asker);
    // The pause after each packet sent (20 ms on a timer by default).
    void setPacketPacer(ModuleMemoryTransfer::Pacer pacer);
    // What became of the request last emitted (the receiver may refuse it,
    // and say why itself); without one every request counts as sent.
    enum class RequestOutcome { Sent, NotSent, RefusedAndSaid };
    void setRequestOutcome(std::function<RequestOutcome()> lastRequest);

    const QByteArray &memoryImage() const { return memory; }
    // The bytes of the image read from the module, loaded or edited.
    const KnownBytes &knownBytes() const { return known; }

public Q_SLOTS:
    // One received transfer packet; the bytes are valid only during the call.
    void onRawXferPktAvailable(uint8_t *buf, uint32_t len);
    void writeModule();
    void writeDescriptorToModule();
    void writeSourcesStructToModule();
    void onDevParamsChanged(OrlaParams newParams);
    // Copies the keys the source record already has, then refreshes every view
    // and republishes the source table.
    void setSourceStruct(int sourceId, QJsonObject partialSourceStructObject);
    void requestModuleDescriptor();
    void requestModuleSources();
    void requestModuleReferences();
    // The board went away: its reads in progress and waiting are dropped,
    // with what was known of its memory.
    void abandonModuleReads();

Q_SIGNALS:
    void requestModuleRead();
    void requestModuleBlockRead(uint32_t address, uint32_t length);
    void requestModuleWrite();
    // The buffer is valid only during the emission.
    void requestModulePacketWrite(uint8_t *tab, uint32_t length);
    void newDescriptor(EEPROM_DEFINITION_STRUCT_V1 descriptor);
    void newSourceArray(QList<EEPROM_SOURCE_STRUCT_V4> sources);
    void newReferenceMaterial(EEPROM_REF_STRUCT_V1 materialData);
    // A read saw no packet in time and was given up.
    void moduleReadTimedOut();
    // The end packet of a write went out (or failed) and its pause is over.
    void moduleWriteFinished(bool written);
    // How far the running transfer is, for the status bar; empty once it ended.
    void statusMessage(const QString &text);

private Q_SLOTS:
    void loadFile();
    void saveFile();
    void writeFileDataToReference();
    void readModule();
    void updateMemoryFromDescriptorView();
    void updateMemoryFromSourcesView();
    void updateMemoryFromMultiExpoView();
    void refreshRawDataInterface();
    void refreshInterface();
    void refreshDescriptorInterface();
    void refreshSourcesInterface();
    void refreshMultiExpoInterface();
    void refreshReferenceMaterialInterface();

private:
    class SignalLink;

    void onReadFinished(PendingRead kind);
    void showProgress(qint64 bytesDone, qint64 bytesTotal);
    void onWriteFinished(bool written, qint64 bytesSent);
    void sayWhenWriteWasCut();
    // Stores the reference as record 0 and writes it; the area must be known.
    void importReference(const MemoryFiles::ResampledReference &reference);
    void dropPendingImport(const QString &why);
    // Reference record 0 is in the image but not all of it was read.
    bool referenceReadInPart();
    void sayWhenSourceTableUnreadable();
    // True, with the user told why, when the source table cannot be read.
    bool refuseSourceEdit();
    // Applies the raw view, then writes the plan it gives for the image. A
    // write that finishes a cut one reads the reference area's count and
    // flag first when they are not known (readFirst).
    void writeToModule(const std::function<BlockPlan()> &plan, bool readFirst = true);
    // Whether a write finishes a cut one, given the reference records the cut
    // left, and what the user is told of it once written.
    CutWrite planCutRecovery(BlockPlan blocks);
    void saveMemoryFile(const QString &fileName);
    // A save that waited for the rest of the memory ends unsaved, saying why.
    void dropPendingSave(const QString &why);
    void onSourceCountEdited();
    void showDescriptorPlaceholders();
    // The gain column's header for the camera entry shown.
    QString gainHeading() const;
    void showZoneRows(const QVector<MultiExposureZones::ZoneRow> &rows);
    QVector<MultiExposureZones::ZoneRow> zoneRowsShown; // as the tab last filled the table
    // Tells the user when a count of the block lies beyond its box, so that
    // the edit stores the box's bound instead.
    // The block's counts and force flag as the edit stores them: a control the
    // user changed gives its value, the others keep what the block held (also
    // beyond the control's range). The user is told what is kept that the tab
    // cannot show.
    QJsonObject blockWithControls(QJsonObject block, int cameraEntry);
    // One field of the current source, as the user set it.
    void storeSourceField(QLatin1String key, const QJsonValue &value);
    void storeTriggerButton(int bit, bool on);
    void applyRawViewToMemory();
    void applyEditedDocument(const QJsonObject &document);
    void emitDescriptor();
    void emitSourceArray();
    QString askFileName(const FileQuestion &question);
    void popup(const QString &text);

    Ui_ModSmartSource *ui;
    QByteArray memory;
    KnownBytes known;
    notifier *notif; // child
    static constexpr int gainColumn = 0;
    static constexpr int exposureColumn = 1;
    static constexpr int startColumn = 2;
    OrlaParams params;
    std::unique_ptr<SignalLink> link;
    ModuleMemoryTransfer *transfer; // child
    MemoryFiles::SpectrumFileReader readSpectrumFile;
    FileNameAsker fileNameAsker;
    std::function<RequestOutcome()> requestOutcome;
    bool referencesAfterWrite = false;
    // The file a save writes once the rest of the memory is read.
    QString pendingSaveName;
    // The reference an import writes once the rest of the memory is read.
    std::optional<MemoryFiles::ResampledReference> pendingReference;
    // The write that finishes a cut one once the reference area's count and flag are read.
    std::function<BlockPlan()> pendingRecovery;
    CutReferenceRecovery cutRecovery;
    // Said with the written popup of the write under way.
    QString recoveryNote;
};
