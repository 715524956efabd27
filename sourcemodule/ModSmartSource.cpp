/*
 * Implements the tab that edits a module's memory. It owns the image and its KnownBytes map, binds
 * both to the eeprom access functions, and gives them to a ModuleMemoryTransfer, which reaches the
 * board only through this tab's signals. Each view is refreshed from the JSON document decoded
 * from the image. Each user edit builds a changed document and stores back only the bytes it
 * changes. Every module write goes through writeToModule. A save or reference import that needs
 * bytes not yet read waits in a pending member until a read of the unknown bytes finishes. A
 * failed read, a timeout or a departed board drops it, with a message.
 */
#include "ModSmartSource.h"

#include "LanguageFollower.h"

#include "EepromImage.h"
#include "MemoryDocument.h"
#include "MemoryEdits.h"
#include "MultiExposureZones.h"
#include "Notifier.h"
#include "SaveNames.h"
#include "WriteFailure.h"
#include "ui_ModSmartSource.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace
{

// This is the key of a source's array of multi-exposure blocks. The array is indexed by the camera
// entry chosen in the multi-exposure tab.
const QLatin1String multiExposureKey("multiExposureParametersArray");

// Quiet setting: a widget is written only when its value differs, with its
// signals blocked, so that a refresh never starts an update.
void setQuietly(QSpinBox *box, int value)
{
    // Integer boxes compare against the clamped value, so a stored value past the box's range does
    // not trigger a write while being shown clamped.
    value = std::clamp(value, box->minimum(), box->maximum());
    if (box->value() != value) {
        const QSignalBlocker blocker(box);
        box->setValue(value);
    }
}

void setQuietly(QDoubleSpinBox *box, double value)
{
    if (box->value() != value) {
        const QSignalBlocker blocker(box);
        box->setValue(value);
    }
}

void setQuietly(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text) {
        const QSignalBlocker blocker(edit);
        edit->setText(text);
    }
}

void setQuietly(QAbstractButton *box, bool checked)
{
    if (box->isChecked() != checked) {
        const QSignalBlocker blocker(box);
        box->setChecked(checked);
    }
}

// "Source 0" to "Source n-1".
void setSourceEntries(QComboBox *combo, int count)
{
    // Signals are blocked so that growing or shrinking the list does not trigger a view refresh
    // halfway through. Entries are added or removed only at the end, and a negative count empties
    // the list.
    const QSignalBlocker blocker(combo);
    for (int i = combo->count(); i < count; ++i)
        combo->addItem(ModSmartSource::tr("Source ") + QString::number(i));
    while (combo->count() > std::max(count, 0))
        combo->removeItem(combo->count() - 1);
}

int whole(const QJsonObject &o, const char *key)
{
    // A missing or non-numeric key reads as 0.
    return o.value(QLatin1String(key)).toInt();
}

int decimalOrZero(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

QString memoryFileFilter()
{
    return ModSmartSource::tr("Text document") + QStringLiteral(" (*.txt);;") + ModSmartSource::tr("Raw binary") +
           QStringLiteral(" (*.bin)");
}

} // namespace

// The transfer's board side: the tab has no device access of its own, so each
// request goes out as one of its signals, which the main window serves.
class ModSmartSource::SignalLink : public ModuleMemoryLink
{
public:
    // Each request is sent as a signal of the tab. Afterwards the outcome callback reports how it
    // went, and when no callback is set the request counts as sent.
    explicit SignalLink(ModSmartSource &tab) : tab(tab) {}
    bool requestModuleRead() override
    {
        emit tab.requestModuleRead();
        return sent();
    }
    bool requestModuleBlockRead(uint32_t address, uint32_t length) override
    {
        emit tab.requestModuleBlockRead(address, length);
        return sent();
    }
    bool requestModuleWrite() override
    {
        emit tab.requestModuleWrite();
        return sent();
    }
    bool writePacket(const QByteArray &packet) override
    {
        // The signal takes a mutable pointer, so it is given a copy's data rather than the
        // caller's packet.
        QByteArray bytes = packet;
        emit tab.requestModulePacketWrite(reinterpret_cast<uint8_t *>(bytes.data()), uint32_t(bytes.size()));
        return sent();
    }
    bool refusalShown() const override { return refusedAndSaid; }

private:
    bool sent()
    {
        const RequestOutcome outcome = tab.requestOutcome ? tab.requestOutcome() : RequestOutcome::Sent;
        // This records whether the refusal was already shown to the user, so the transfer can
        // avoid reporting it a second time.
        refusedAndSaid = outcome == RequestOutcome::RefusedAndSaid;
        return outcome == RequestOutcome::Sent;
    }

    bool refusedAndSaid = false;

    ModSmartSource &tab;
};

ModSmartSource::ModSmartSource(QWidget *parent)
    : QWidget(parent), ui(new Ui_ModSmartSource), notif(nullptr), link(std::make_unique<SignalLink>(*this)),
      transfer(nullptr)
{
    // These registrations let the record types travel through queued signal connections.
    qRegisterMetaType<EEPROM_DEFINITION_STRUCT_V1>();
    qRegisterMetaType<EEPROM_SOURCE_STRUCT_V4>();
    qRegisterMetaType<QList<EEPROM_SOURCE_STRUCT_V4>>();
    qRegisterMetaType<EEPROM_REF_STRUCT_V1>();
    IModuleGui::parent = parent;
    page = this;

    ui->setupUi(this);
    followLanguage(this, {ui->DESC_LB_ISVALID, ui->DESC_LB_VER, ui->SRC_LB_USED_TIME},
                   [this] { ui->retranslateUi(this); });
    followLanguage(ui->DESC_LE_MOD_NAME, [this] { showDescriptorPlaceholders(); });
    ui->SRC_LB_PHT_MAX->hide();
    ui->SRC_SP_PHT_MAX->hide();
    // The raw view stays alive out of sight: writes and saves start from its text.
    ui->tabWidget->removeTab(ui->tabWidget->indexOf(ui->tab_raw));
    ui->tab_raw->hide();

    notif = new notifier(this);
    // The image starts as erased memory, all 0xFF, with no byte known. Writes send only known
    // bytes, so nothing from this filler reaches the module.
    memory = QByteArray(EepromMap::imageSize, char(0xFF));
    eepromInit();
    // The eeprom functions read and write this image and map from now on. The destructor unbinds
    // them only while they are still bound to this tab.
    eepromBindImage(&memory);
    eepromBindKnownBytes(&known);

    // The transfer keeps references to the image, the map and the link, all members of this tab
    // that outlive it as its child.
    transfer = new ModuleMemoryTransfer(memory, known, *link, this);
    connect(transfer, &ModuleMemoryTransfer::readFinished, this, &ModSmartSource::onReadFinished);
    connect(transfer, &ModuleMemoryTransfer::message, this, &ModSmartSource::popup);
    connect(transfer, &ModuleMemoryTransfer::readTimedOut, this, &ModSmartSource::moduleReadTimedOut);
    connect(transfer, &ModuleMemoryTransfer::transferProgress, this, &ModSmartSource::showProgress);
    // Both slots run in connection order: the outward signal first, then the tab's own handling.
    connect(transfer, &ModuleMemoryTransfer::writeFinished, this, &ModSmartSource::moduleWriteFinished);
    connect(transfer, &ModuleMemoryTransfer::writeFinished, this, &ModSmartSource::onWriteFinished);
    connect(transfer, &ModuleMemoryTransfer::cutWriteMended, this, [this] {
        refreshDescriptorInterface();
        refreshReferenceMaterialInterface();
        refreshRawDataInterface();
    });
    connect(transfer, &ModuleMemoryTransfer::readFinished, this, [this] { emit statusMessage(QString()); });
    connect(transfer, &ModuleMemoryTransfer::readTimedOut, this, [this] { emit statusMessage(QString()); });
    // A read that will not finish drops any waiting save, reference import or recovery write, each
    // with the reason.
    connect(transfer, &ModuleMemoryTransfer::readTimedOut, this, [this] {
        dropPendingSave(tr("the module memory read timed out"));
        dropPendingImport(tr("the module memory read timed out"));
    });
    connect(transfer, &ModuleMemoryTransfer::readFailed, this, [this] {
        emit statusMessage(QString());
        dropPendingSave(tr("the module memory read failed"));
        dropPendingImport(tr("the module memory read failed"));
    });

    connect(ui->PBLOADFILE, &QPushButton::pressed, this, &ModSmartSource::loadFile);
    connect(ui->PBREADMODULE, &QPushButton::pressed, this, &ModSmartSource::readModule);
    connect(ui->PBWRITEMODULE, &QPushButton::pressed, this, &ModSmartSource::writeModule);
    connect(ui->PBSAVEFILE, &QPushButton::pressed, this, &ModSmartSource::saveFile);
    connect(ui->RAW_BT_UPDATE, &QPushButton::pressed, this, &ModSmartSource::refreshRawDataInterface);
    connect(ui->PB_SAVE_DESC, &QPushButton::pressed, this, &ModSmartSource::writeDescriptorToModule);
    connect(ui->PB_SAVE_SOURCES, &QPushButton::pressed, this, &ModSmartSource::writeSourcesStructToModule);
    // Multi-exposure blocks live inside the source records, so this tab's save button writes the
    // same source blocks.
    connect(ui->PB_SAVE_MULTI, &QPushButton::pressed, this, &ModSmartSource::writeSourcesStructToModule);
    connect(ui->REF_WRITE_PB, &QPushButton::pressed, this, &ModSmartSource::writeFileDataToReference);
    connect(ui->REF_READ_PB, &QPushButton::pressed, this, &ModSmartSource::requestModuleReferences);

    QTableWidget *zones = ui->MULTI_TW_ZONES;
    zones->setRowCount(MultiExposureZones::rowCount);
    zones->setColumnCount(3);
    followLanguage(zones, [this, zones] {
        zones->setHorizontalHeaderLabels({gainHeading(), tr("Exposure (µs)"), tr("Start (nm)")});
        QStringList zoneNames;
        for (int r = 0; r < MultiExposureZones::rowCount; ++r)
            zoneNames.append(tr("Zone %1").arg(r));
        zones->setVerticalHeaderLabels(zoneNames);
    });
    zones->horizontalHeader()->setStretchLastSection(true);
    zones->verticalHeader()->setStretchLastSection(true);
    zones->horizontalHeader()->setSortIndicatorShown(false);
    for (int r = 0; r < MultiExposureZones::rowCount; ++r) {
        for (int c = 0; c < 3; ++c)
            zones->setItem(r, c, new QTableWidgetItem(QString()));
    }
    // Zone 0 starts at the beginning of the spectrum.
    QTableWidgetItem *firstStart = zones->item(0, startColumn);
    firstStart->setText(QStringLiteral("0"));
    firstStart->setFlags(firstStart->flags() & ~Qt::ItemIsEditable);

    connect(ui->SRC_CB_SRCID, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ModSmartSource::refreshSourcesInterface);
    connect(ui->MULTI_CB_SRCID, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ModSmartSource::refreshMultiExpoInterface);
    connect(ui->MULTI_CB_CAM, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ModSmartSource::refreshMultiExpoInterface);
    // Each of these edits rewrites the whole descriptor from every field. The source count has a
    // handler of its own because it may be refused.
    for (QLineEdit *edit : {ui->DESC_LE_MOD_NAME, ui->DESC_LE_MOD_COMMENT})
        connect(edit, &QLineEdit::textChanged, this, &ModSmartSource::updateMemoryFromDescriptorView);
    for (QSpinBox *box : {ui->DESC_SP_SN, ui->DESC_SP_MOD_ID})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &ModSmartSource::updateMemoryFromDescriptorView);
    connect(ui->DESC_SP_NBSRC, QOverload<int>::of(&QSpinBox::valueChanged), this, &ModSmartSource::onSourceCountEdited);
    // Each field of the sources tab stores its own key when the user edits it,
    // so that a field which cannot show its stored value (a -1 "not set", a
    // value past the box) is written back only when the user changes it.
    const std::pair<QLineEdit *, const char *> sourceTexts[] = {{ui->SRC_LE_NAME, "name"},
                                                                {ui->SRC_LE_COMMENT, "Commentary"}};
    // The key is a string literal, so the QLatin1String captured by each lambda stays valid for
    // the life of the connection.
    for (const auto &[edit, key] : sourceTexts)
        connect(edit, &QLineEdit::textChanged, this,
                [this, key = QLatin1String(key)](const QString &text) { storeSourceField(key, text); });
    const std::pair<QSpinBox *, const char *> sourceNumbers[] = {{ui->SRC_SP_NBLED, "nbLEDs"},
                                                                 {ui->SRC_LE_CHANNEL, "channelId"},
                                                                 {ui->SRC_SP_PHT_MIN, "minPreheatTimeMs"},
                                                                 {ui->SRC_SP_PHT_MAX, "maxPreheatTimeMs"},
                                                                 {ui->SRC_SP_PHT_TIMEOUT, "preheatInactivityTimeMs"},
                                                                 {ui->SRC_SP_PWM_MIN, "minPWMValuePercent"},
                                                                 {ui->SRC_SP_PWM_MAX, "maxPWMValuePercent"},
                                                                 {ui->SRC_SP_PWM_DEF, "defaultPWMValuePercent"},
                                                                 {ui->SRC_SP_PWM_PER_MIN, "minPWMPeriodUs"},
                                                                 {ui->SRC_SP_PWM_PER_MAX, "maxPWMPeriodUs"},
                                                                 {ui->SRC_SP_PWM_PER_DEF, "defaultPWMPeriodUs"},
                                                                 {ui->SRC_SP_DAC_MIN, "minDACValuePercent"},
                                                                 {ui->SRC_SP_DAC_MAX, "maxDACValuePercent"},
                                                                 {ui->SRC_SP_DAC_DEF, "defaultDACValuePercent"}};
    for (const auto &[box, key] : sourceNumbers)
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this,
                [this, key = QLatin1String(key)](int v) { storeSourceField(key, v); });
    const std::pair<QCheckBox *, const char *> sourceFlags[] = {{ui->SRC_CB_PWM_FORCE, "isPWMForced"},
                                                                {ui->SRC_CB_DAC_FORCE, "isDACForced"}};
    for (const auto &[box, key] : sourceFlags)
        connect(box, &QCheckBox::toggled, this,
                [this, key = QLatin1String(key)](bool on) { storeSourceField(key, on ? 1 : 0); });
    // Each check box carries the bit it sets in the source's trigger button field.
    const std::pair<QCheckBox *, int> triggerButtons[] = {{ui->SRC_CB_TRIG_BT1, 1}, {ui->SRC_CB_TRIG_BT2, 2}};
    for (const auto &[box, bit] : triggerButtons)
        connect(box, &QCheckBox::toggled, this, [this, bit = bit](bool on) { storeTriggerButton(bit, on); });
    const std::pair<QDoubleSpinBox *, const char *> sourceCoefficients[] = {
        {ui->SRC_SP_DAC_COEF_0, "DACEquationCoeff0"}, {ui->SRC_SP_DAC_COEF_1, "DACEquationCoeff1"}};
    for (const auto &[box, key] : sourceCoefficients)
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [this, key = QLatin1String(key)](double v) { storeSourceField(key, v); });
    for (QSpinBox *box : {ui->MULTI_SP_NBZONES, ui->MULTI_SP_NBREPET})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &ModSmartSource::updateMemoryFromMultiExpoView);
    connect(ui->MULTI_CB_FORCE, &QCheckBox::toggled, this, &ModSmartSource::updateMemoryFromMultiExpoView);
    connect(zones, &QTableWidget::itemChanged, this, &ModSmartSource::updateMemoryFromMultiExpoView);

    // This is the default way of asking for a file name. It starts in the last folder used for
    // saving or for opening, and remembers the new folder only when the user picks a file.
    fileNameAsker = [this](const FileQuestion &q) {
        const char *key = q.save ? lastSaveFolderKey : lastOpenFolderKey;
        const QString proposed = QDir(startFolder(key)).filePath(q.proposedName);
        const QString chosen = q.save ? QFileDialog::getSaveFileName(this, q.title, proposed, q.filter)
                                      : QFileDialog::getOpenFileName(this, q.title, proposed, q.filter);
        if (!chosen.isEmpty())
            rememberFolder(key, chosen);
        return chosen;
    };
}

ModSmartSource::~ModSmartSource()
{
    // Another tab may have bound its own image since, so the binding is cleared only when it still
    // points here.
    if (eepromBoundImage() == &memory) {
        eepromBindImage(nullptr);
        eepromBindKnownBytes(nullptr);
    }
    delete ui;
}

QJsonObject ModSmartSource::memoryToJson(const QByteArray &image)
{
    return ::memoryToJson(image);
}

QByteArray ModSmartSource::jsonToMemory(const QString &text)
{
    return ::jsonToMemory(text);
}

void ModSmartSource::setSpectrumFileReader(MemoryFiles::SpectrumFileReader reader)
{
    readSpectrumFile = std::move(reader);
}

void ModSmartSource::setFileNameAsker(FileNameAsker asker)
{
    fileNameAsker = std::move(asker);
}

void ModSmartSource::setPacketPacer(ModuleMemoryTransfer::Pacer pacer)
{
    transfer->setPacer(std::move(pacer));
}

void ModSmartSource::setRequestOutcome(std::function<RequestOutcome()> lastRequest)
{
    requestOutcome = std::move(lastRequest);
}

void ModSmartSource::popup(const QString &text)
{
    notif->popup(text);
}

QString ModSmartSource::askFileName(const FileQuestion &question)
{
    // With no asker set, the name is empty, and every caller treats an empty name as cancelled.
    return fileNameAsker ? fileNameAsker(question) : QString();
}

// ---- Transfers ------------------------------------------------------------

void ModSmartSource::onRawXferPktAvailable(uint8_t *buf, uint32_t len)
{
    transfer->onRawXferPktAvailable(buf, len);
}

void ModSmartSource::readModule()
{
    // Only an idle transfer gets the image resized and the views refreshed before the read. A busy
    // one is given the request unchanged.
    if (transfer->pendingRead() == PendingRead::None && !transfer->writing()) {
        MemoryFiles::sizeToImage(memory);
        refreshInterface();
    }
    transfer->readModule();
}

void ModSmartSource::requestModuleDescriptor()
{
    transfer->requestModuleDescriptor();
}

void ModSmartSource::requestModuleSources()
{
    transfer->requestModuleSources();
}

void ModSmartSource::requestModuleReferences()
{
    transfer->requestModuleReferences();
}

void ModSmartSource::abandonModuleReads()
{
    transfer->abandonReads();
    dropPendingSave(tr("the board went away"));
    dropPendingImport(tr("the board went away"));
    // The image held that board's memory; the next module may be another
    // one, and a write to it sends only what is read from it or edited.
    known.clear();
}

void ModSmartSource::onReadFinished(PendingRead kind)
{
    switch (kind) {
    case PendingRead::WholeModule:
        sayWhenSourceTableUnreadable();
        sayWhenWriteWasCut();
        emitDescriptor();
        emitSourceArray();
        refreshDescriptorInterface();
        refreshSourcesInterface();
        refreshMultiExpoInterface();
        refreshReferenceMaterialInterface();
        refreshRawDataInterface();
        break;
    case PendingRead::Descriptor:
        sayWhenWriteWasCut();
        emitDescriptor();
        refreshDescriptorInterface();
        break;
    case PendingRead::UnknownBytes:
        refreshInterface();
        if (pendingReference)
            importReference(*std::exchange(pendingReference, std::nullopt));
        if (pendingRecovery)
            writeToModule(std::exchange(pendingRecovery, nullptr), false);
        if (!pendingSaveName.isEmpty()) {
            // This is checked again, because the module may not have sent every unknown byte. If
            // bytes are still missing, no backup is written.
            if (MemoryFiles::holdsOnlyKnownBytes(pendingSaveName, memory, known))
                saveMemoryFile(std::exchange(pendingSaveName, QString()));
            else
                dropPendingSave(tr("the module did not send all of its memory"));
        }
        break;
    case PendingRead::Sources:
        sayWhenSourceTableUnreadable();
        emitSourceArray();
        refreshDescriptorInterface();
        refreshSourcesInterface();
        refreshMultiExpoInterface();
        break;
    case PendingRead::ReferenceMaterial:
        refreshReferenceMaterialInterface();
        // A record whose last values lie past the block read is read whole
        // before it is shown or used.
        if (referenceReadInPart())
            transfer->readUnknownBytes();
        break;
    case PendingRead::None:
        break;
    }
    // The raw view follows every read, whatever kind it was.
    refreshRawDataInterface();
}

void ModSmartSource::sayWhenSourceTableUnreadable()
{
    if (!eepromSourceTableReadable())
        popup(tr("The source table of the module memory cannot be read (record version %1): no source is shown.")
                  .arg(eepromReadSourceVersion()));
}

void ModSmartSource::sayWhenWriteWasCut()
{
    // A write clears the descriptor's flag first and sets it last: a
    // descriptor left with its flag clear is one whose write was cut.
    if (writeWasCut(memory))
        popup(tr("The module memory is not valid: a write to it did not finish. Write it again."));
}

void ModSmartSource::showProgress(qint64 bytesDone, qint64 bytesTotal)
{
    // The same progress signal serves reads and writes, so the text is chosen from the transfer's
    // state.
    const QString text =
        transfer->writing() ? tr("Writing module memory: %1 of %2 bytes") : tr("Reading module memory: %1 of %2 bytes");
    emit statusMessage(text.arg(bytesDone).arg(bytesTotal));
}

void ModSmartSource::onWriteFinished(bool written, qint64 bytesSent)
{
    emit statusMessage(QString());
    // A failed write drops both the reference read-back and the recovery note meant for this
    // write.
    if (!written) {
        referencesAfterWrite = false;
        recoveryNote.clear();
        return;
    }
    const QString done = tr("The module memory was written: %1 bytes sent.").arg(bytesSent);
    // The recovery note set by planCutRecovery is shown once, after the success message, and then
    // cleared.
    const QString note = std::exchange(recoveryNote, QString());
    popup(note.isEmpty() ? done : done + QLatin1Char('\n') + note);
    // The source panels and the selector show what the module now holds.
    emitSourceArray();
    // The flag is cleared as it is read, so the reference area is read back once per import.
    if (std::exchange(referencesAfterWrite, false))
        transfer->requestModuleReferences();
}

void ModSmartSource::writeToModule(const std::function<BlockPlan()> &plan, bool readFirst)
{
    // Edits typed into the raw view are stored first, so they go out with the write.
    applyRawViewToMemory();
    // Whether the cut left reference records to restore is read, not guessed:
    // a lamp module's connection does not read the reference area.
    if (readFirst && writeWasCut(memory) && !known.allKnown(EepromMap::referenceCountAddress, 2) &&
        transfer->pendingRead() == PendingRead::None && !transfer->writing()) {
        // The plan is a function so that it is evaluated after the read. For example,
        // sourceWriteBlocks depends on the source count that the read brings in.
        pendingRecovery = plan;
        if (!transfer->readUnknownBytes())
            pendingRecovery = nullptr;
        return;
    }
    const BlockPlan blocks = plan();
    const CutWrite cutWrite = planCutRecovery(blocks);
    // A write that did not start must leave no note for the next one.
    if (!transfer->writeBinaryToModule(memory, known, blocks, cutWrite))
        recoveryNote.clear();
}

CutWrite ModSmartSource::planCutRecovery(BlockPlan blocks)
{
    // The note is rebuilt for each write, so one left from an earlier write is never shown.
    recoveryNote.clear();
    const bool finishesCut = writeWasCut(memory);
    // The recovery is told whether this write sends the whole module, by comparing it with the
    // whole-module plan.
    const bool whole = blocks.firstBlock == BlockPlans::wholeModule.firstBlock &&
                       blocks.blockCount == BlockPlans::wholeModule.blockCount;
    // Without a known reference count and flag, the cut write cannot be judged, and it is handled
    // as not cut.
    const CutReferenceRecovery::Action action = finishesCut && known.allKnown(EepromMap::referenceCountAddress, 2)
                                                    ? cutRecovery.prepare(memory, known, whole)
                                                    : CutReferenceRecovery::Action::NotCut;
    // The block that holds the reference area's flag is found by dividing the flag's address by
    // the block size.
    constexpr uint32_t flagBlock = EepromMap::referenceFlagAddress / ModuleMemoryTransfer::blockSize;
    // The write clears the reference flag only when its blocks cover the flag's block and the flag
    // byte itself is known.
    const bool clearsReferenceFlag = blocks.firstBlock <= flagBlock &&
                                     flagBlock < blocks.firstBlock + blocks.blockCount &&
                                     known.isKnown(EepromMap::referenceFlagAddress);
    // A write that leaves mixed records invalid does not stand for what the
    // cut one was sending: that stays the bytes a later whole write restores.
    if (clearsReferenceFlag && action != CutReferenceRecovery::Action::LeaveInvalid)
        cutRecovery.writeStarts(memory, known);
    switch (action) {
    case CutReferenceRecovery::Action::NotCut:
        if (finishesCut)
            recoveryNote = tr("The write that did not finish before is complete: the module memory is valid again.");
        break;
    case CutReferenceRecovery::Action::MarkValid:
        recoveryNote = tr("The write that did not finish before is complete: the module memory and its reference "
                          "material are valid again.");
        break;
    case CutReferenceRecovery::Action::Rewrite:
        recoveryNote = tr("The write that did not finish before is complete: the reference material it was writing "
                          "was sent again whole and is valid again.");
        break;
    case CutReferenceRecovery::Action::LeaveInvalid:
        // Marking the memory valid would publish a reference that may mix old
        // and new values; its other records stay for the import that finishes it.
        recoveryNote = tr("The module memory stays marked unfinished: the write that did not finish before may have "
                          "left its reference material partly written.") +
                       QLatin1Char(' ') +
                       (cutRecovery.holdsWrite()
                            ? tr("Write the whole module memory (Write module EEPROM), or import the reference "
                                 "material again, to finish it.")
                            : tr("Import the reference material again to finish it."));
        // This is the only case that keeps the descriptor marked unfinished; every other case
        // finishes the cut.
        return CutWrite::LeaveUnfinished;
    }
    return CutWrite::Finish;
}

void ModSmartSource::writeModule()
{
    writeToModule([] { return BlockPlans::wholeModule; });
}

void ModSmartSource::writeDescriptorToModule()
{
    writeToModule([] { return BlockPlans::descriptor; });
}

void ModSmartSource::writeSourcesStructToModule()
{
    // Records 8 and beyond do not fit the usual plan; a cut record would corrupt the module's table.
    writeToModule([this] { return MemoryFiles::sourceWriteBlocks(memory); });
}

void ModSmartSource::applyRawViewToMemory()
{
    // The raw view holds the image's own text unless someone changed it: only
    // what changed is stored, the rest of the image goes out as read.
    const QJsonDocument raw = QJsonDocument::fromJson(ui->TEMEMORY->toPlainText().toUtf8());
    if (raw.isObject())
        MemoryEdits::applyDocument(memory, raw.object(), &known);
    // The cache is cleared on every call, because the raw text may have changed source records.
    eepromClearSourceCache();
}

void ModSmartSource::emitDescriptor()
{
    emit newDescriptor(eepromReadDescriptor());
}

void ModSmartSource::emitSourceArray()
{
    // The table is read fresh. An unreadable table emits nothing, so listeners keep the last table
    // they had.
    eepromClearSourceCache();
    const std::optional<QList<EEPROM_SOURCE_STRUCT_V4>> sources = eepromReadSourceTable();
    if (sources)
        emit newSourceArray(*sources);
}

// ---- Views from the image -------------------------------------------------

void ModSmartSource::refreshInterface()
{
    refreshDescriptorInterface();
    refreshSourcesInterface();
    refreshMultiExpoInterface();
    refreshReferenceMaterialInterface();
    refreshRawDataInterface();
}

void ModSmartSource::refreshDescriptorInterface()
{
    const QJsonObject document = memoryToJson(memory);
    const QJsonObject d = document.value(QLatin1String("definitionStructure")).toObject();
    setQuietly(ui->DESC_LE_MOD_NAME, d.value(QLatin1String("moduleName")).toString());
    setQuietly(ui->DESC_LE_MOD_COMMENT, d.value(QLatin1String("moduleComment")).toString());
    setQuietly(ui->DESC_SP_SN, whole(d, "moduleSerialNumber"));
    setQuietly(ui->DESC_SP_MOD_ID, whole(d, "module_ID"));
    // The count comes from the document's source table. A document without one shows 0.
    setQuietly(ui->DESC_SP_NBSRC, MemoryEdits::sourceCount(document));
    ui->DESC_LB_VER->setText(QString::number(whole(d, "EEPROMVersion")));
    ui->DESC_LB_ISVALID->setText(QString::number(whole(d, "isValid")));
    // The placeholders depend on the validity label set just above, so they come last.
    showDescriptorPlaceholders();
}

void ModSmartSource::showDescriptorPlaceholders()
{
    // Said, not stored: a memory without a descriptor holds no name.
    const bool valid = decimalOrZero(ui->DESC_LB_ISVALID->text()) != 0;
    ui->DESC_LE_MOD_NAME->setPlaceholderText(valid ? QString() : tr("uninitialized"));
    ui->DESC_LE_MOD_COMMENT->setPlaceholderText(valid ? QString() : tr("uninitialized module"));
}

void ModSmartSource::refreshSourcesInterface()
{
    const QJsonObject document = memoryToJson(memory);
    const int n = MemoryEdits::sourceCount(document);
    // The list is first adjusted to the image's count. When the current entry is outside that
    // count, the fields are left as they were.
    setSourceEntries(ui->SRC_CB_SRCID, n);
    const QString unreadable = eepromSourceTableReadable() ? QString() : tr("Source table unreadable");
    ui->SRC_CB_SRCID->setPlaceholderText(unreadable);
    ui->MULTI_CB_SRCID->setPlaceholderText(unreadable);
    const int i = ui->SRC_CB_SRCID->currentIndex();
    if (i < 0 || i >= n)
        return;
    const QJsonObject s = MemoryEdits::sourceObject(document, i);
    setQuietly(ui->SRC_LE_CHANNEL, whole(s, "channelId"));
    setQuietly(ui->SRC_LE_NAME, s.value(QLatin1String("name")).toString());
    ui->SRC_LB_USED_TIME->setText(QString::number(whole(s, "cumulatedUsedTimeMs")));
    setQuietly(ui->SRC_LE_COMMENT, s.value(QLatin1String("Commentary")).toString());
    setQuietly(ui->SRC_SP_NBLED, whole(s, "nbLEDs"));
    setQuietly(ui->SRC_SP_CURRENT, whole(s, "currentMA"));
    // Only bits 1 and 2 are shown. storeTriggerButton keeps the other bits as stored.
    const int buttons = whole(s, "triggerButtonBitfield");
    setQuietly(ui->SRC_CB_TRIG_BT1, (buttons & 1) != 0);
    setQuietly(ui->SRC_CB_TRIG_BT2, (buttons & 2) != 0);
    setQuietly(ui->SRC_SP_PHT_MIN, whole(s, "minPreheatTimeMs"));
    setQuietly(ui->SRC_SP_PHT_MAX, whole(s, "maxPreheatTimeMs"));
    setQuietly(ui->SRC_SP_PHT_TIMEOUT, whole(s, "preheatInactivityTimeMs"));
    setQuietly(ui->SRC_CB_PWM_FORCE, whole(s, "isPWMForced") == 1);
    setQuietly(ui->SRC_SP_PWM_MIN, whole(s, "minPWMValuePercent"));
    setQuietly(ui->SRC_SP_PWM_MAX, whole(s, "maxPWMValuePercent"));
    setQuietly(ui->SRC_SP_PWM_DEF, whole(s, "defaultPWMValuePercent"));
    setQuietly(ui->SRC_SP_PWM_PER_MIN, whole(s, "minPWMPeriodUs"));
    setQuietly(ui->SRC_SP_PWM_PER_MAX, whole(s, "maxPWMPeriodUs"));
    setQuietly(ui->SRC_SP_PWM_PER_DEF, whole(s, "defaultPWMPeriodUs"));
    setQuietly(ui->SRC_CB_DAC_FORCE, whole(s, "isDACForced") == 1);
    setQuietly(ui->SRC_SP_DAC_MIN, whole(s, "minDACValuePercent"));
    setQuietly(ui->SRC_SP_DAC_MAX, whole(s, "maxDACValuePercent"));
    setQuietly(ui->SRC_SP_DAC_DEF, whole(s, "defaultDACValuePercent"));
    setQuietly(ui->SRC_SP_DAC_COEF_0, s.value(QLatin1String("DACEquationCoeff0")).toDouble());
    setQuietly(ui->SRC_SP_DAC_COEF_1, s.value(QLatin1String("DACEquationCoeff1")).toDouble());
}

void ModSmartSource::refreshMultiExpoInterface()
{
    const QJsonObject document = memoryToJson(memory);
    const int n = MemoryEdits::sourceCount(document);
    setSourceEntries(ui->MULTI_CB_SRCID, n);

    QComboBox *cameras = ui->MULTI_CB_CAM;
    const QStringList names = MultiExposureZones::cameraEntryNames();
    // The camera entries are added once. The first fill selects the entry for the connected sensor
    // type.
    if (cameras->count() < names.size()) {
        const QSignalBlocker blocker(cameras);
        for (int i = cameras->count(); i < names.size(); ++i)
            cameras->addItem(names.at(i));
        cameras->setCurrentIndex(MultiExposureZones::cameraEntryForSensor(params.sensorType));
    }

    // The unit the cells take, whether or not a zone shows a setting.
    ui->MULTI_TW_ZONES->horizontalHeaderItem(gainColumn)->setText(gainHeading());
    const int c = cameras->currentIndex();
    const int s = ui->MULTI_CB_SRCID->currentIndex();
    if (s < 0 || s >= n)
        return;
    // A camera entry past the source's blocks gives an empty object, so the controls show 0.
    const QJsonObject block = MemoryEdits::sourceObject(document, s).value(multiExposureKey).toArray().at(c).toObject();
    setQuietly(ui->MULTI_CB_FORCE, whole(block, "forceMultiExposure") == 1);
    setQuietly(ui->MULTI_SP_NBZONES, whole(block, "multiExpoNbZones"));
    setQuietly(ui->MULTI_SP_NBREPET, whole(block, "multiExpoNbRepetitions"));

    QTableWidget *zones = ui->MULTI_TW_ZONES;
    QVector<MultiExposureZones::ZoneRow> shown;
    // The cells' current texts are passed in with the block and used to build the table shown.
    for (int r = 0; r < MultiExposureZones::rowCount; ++r)
        shown.append({zones->item(r, gainColumn)->text(), zones->item(r, exposureColumn)->text(),
                      zones->item(r, startColumn)->text()});
    const MultiExposureZones::ZoneTable table = MultiExposureZones::zoneTableOf(block, c, shown);
    showZoneRows(table.rows);
}

QString ModSmartSource::gainHeading() const
{
    // Before the camera list is filled, the heading follows the connected sensor type.
    const int entry = ui->MULTI_CB_CAM->count() > 0 ? ui->MULTI_CB_CAM->currentIndex()
                                                    : MultiExposureZones::cameraEntryForSensor(params.sensorType);
    return tr(MultiExposureZones::gainHeader(entry));
}

void ModSmartSource::showZoneRows(const QVector<MultiExposureZones::ZoneRow> &rows)
{
    QTableWidget *zones = ui->MULTI_TW_ZONES;
    // Signals are blocked so that showing rows does not store them back through itemChanged.
    const QSignalBlocker blocker(zones);
    // The rows shown are remembered, and updateMemoryFromMultiExpoView passes them on when storing
    // the table.
    zoneRowsShown = rows;
    for (int r = 0; r < MultiExposureZones::rowCount && r < rows.size(); ++r) {
        const MultiExposureZones::ZoneRow &row = rows.at(r);
        zones->item(r, gainColumn)->setText(row.gain);
        zones->item(r, exposureColumn)->setText(row.exposure);
        zones->item(r, startColumn)->setText(row.start);
    }
}

bool ModSmartSource::referenceReadInPart()
{
    EEPROM_REF_STRUCT_V1 record;
    // This is true when record 0 decodes but not all of its bytes, up to its last value, are
    // known. In that case its values past the part read would be filler.
    return eepromReadNbReferences() > 0 && eepromReadReference(0, &record) &&
           !MemoryFiles::referenceRecordKnown(memory, known, 0);
}

void ModSmartSource::refreshReferenceMaterialInterface()
{
    EEPROM_REF_STRUCT_V1 record;
    if (referenceReadInPart())
        ui->REF_TE->setPlainText(tr("The reference material runs past the part of the module memory read."));
    if (!getReferenceMaterial(record))
        return;
    ui->REF_TE->setPlainText(MemoryFiles::referenceListing(record));
    emit newReferenceMaterial(record);
}

void ModSmartSource::refreshRawDataInterface()
{
    if (memory.isEmpty())
        ui->TEMEMORY->clear();
    else
        ui->TEMEMORY->setPlainText(memoryToJsonText(memory));
}

bool ModSmartSource::getReferenceMaterial(EEPROM_REF_STRUCT_V1 &out)
{
    // With no counted record there is nothing to show, and the view keeps its text.
    if (eepromReadNbReferences() == 0)
        return false;
    EEPROM_REF_STRUCT_V1 record;
    // Values from bytes never read are the image's filler, not the module's.
    if (!eepromReadReference(0, &record) || !MemoryFiles::referenceRecordKnown(memory, known, 0))
        return false;
    out = record;
    return true;
}

// ---- Edits to the image ---------------------------------------------------

void ModSmartSource::applyEditedDocument(const QJsonObject &document)
{
    // Only the bytes that differ from the image's own encoding are stored and marked known. The
    // source cache is cleared because those bytes may be source records.
    MemoryEdits::applyDocument(memory, document, &known);
    eepromClearSourceCache();
}

void ModSmartSource::updateMemoryFromDescriptorView()
{
    QJsonObject document = memoryToJson(memory);
    QJsonObject d = document.value(QLatin1String("definitionStructure")).toObject();
    d.insert(QStringLiteral("moduleName"), ui->DESC_LE_MOD_NAME->text());
    d.insert(QStringLiteral("moduleComment"), ui->DESC_LE_MOD_COMMENT->text());
    d.insert(QStringLiteral("moduleSerialNumber"), ui->DESC_SP_SN->value());
    d.insert(QStringLiteral("module_ID"), ui->DESC_SP_MOD_ID->value());
    // The version is stored back as the label shows it, so a descriptor edit never changes it.
    d.insert(QStringLiteral("EEPROMVersion"), decimalOrZero(ui->DESC_LB_VER->text()));
    // A descriptor the user fills in is one: it must read back as valid. One
    // a cut write left clear stays so in the image, so the write that sends
    // the edit still knows it finishes that cut.
    d.insert(QStringLiteral("isValid"),
             writeWasCut(memory) ? 0 : std::max(1, decimalOrZero(ui->DESC_LB_ISVALID->text())));
    document.insert(QStringLiteral("definitionStructure"), d);
    applyEditedDocument(document);
    refreshRawDataInterface();
}

void ModSmartSource::onSourceCountEdited()
{
    // The box may go higher than the image can hold, so the count is checked here.
    const int wanted = ui->DESC_SP_NBSRC->value();
    if (wanted > EepromMap::maxSourceRecords) {
        // More records would run into the reference area: refuse rather than store a cut table.
        setQuietly(ui->DESC_SP_NBSRC, MemoryEdits::sourceCount(memoryToJson(memory)));
        popup(tr("A module memory holds at most %1 sources.").arg(EepromMap::maxSourceRecords));
        return;
    }
    // The count is stored, then both tabs are refreshed, since both list the sources.
    updateMemoryFromSourcesView();
    refreshSourcesInterface();
    refreshMultiExpoInterface();
}

bool ModSmartSource::refuseSourceEdit()
{
    // Its records cannot be told apart: an edit would write made-up records
    // over the module's.
    if (eepromSourceTableReadable())
        return false;
    popup(tr("The source table of the module memory cannot be read (record version %1): its sources cannot be "
             "edited.")
              .arg(eepromReadSourceVersion()));
    // Both views are refreshed to undo whatever the user just typed into them.
    refreshDescriptorInterface();
    refreshSourcesInterface();
    return true;
}

void ModSmartSource::updateMemoryFromSourcesView()
{
    if (refuseSourceEdit())
        return;
    // The source count alone: the fields store their own keys as they are edited.
    applyEditedDocument(MemoryEdits::withSourceCount(memoryToJson(memory), ui->DESC_SP_NBSRC->value()));
    refreshRawDataInterface();
}

void ModSmartSource::storeSourceField(QLatin1String key, const QJsonValue &value)
{
    if (refuseSourceEdit())
        return;
    // The count from the box is stored along with the field, so a field edited right after a count
    // change lands in a table of that size.
    QJsonObject document = MemoryEdits::withSourceCount(memoryToJson(memory), ui->DESC_SP_NBSRC->value());
    // No range check: with no current entry the object is Source_-1, which decoding ignores.
    const int i = ui->SRC_CB_SRCID->currentIndex();
    QJsonObject s = MemoryEdits::sourceObject(document, i);
    s.insert(key, value);
    applyEditedDocument(MemoryEdits::withSource(document, i, s));
    refreshRawDataInterface();
}

void ModSmartSource::storeTriggerButton(int bit, bool on)
{
    // The stored field keeps the bits no check box shows.
    const QJsonObject s = MemoryEdits::sourceObject(memoryToJson(memory), ui->SRC_CB_SRCID->currentIndex());
    // For example, a stored field of 5 with bit 2 turned on becomes 7, and with bit 1 turned off
    // becomes 4.
    const int buttons = s.value(QLatin1String("triggerButtonBitfield")).toInt();
    storeSourceField(QLatin1String("triggerButtonBitfield"), on ? (buttons | bit) : (buttons & ~bit));
}

QJsonObject ModSmartSource::blockWithControls(QJsonObject block, int cameraEntry)
{
    QStringList kept;
    // A box that differs from the stored value as clamped to its range was changed by the user, so
    // its value is stored. A stored value outside the range is kept and reported. For example, a
    // stored 40 shown in a box whose maximum is 16 stays 40 until the user changes the box.
    const auto count = [&](QSpinBox *box, const char *key, const QString &name) {
        const int held = whole(block, key);
        if (box->value() != qBound(box->minimum(), held, box->maximum()))
            block.insert(QLatin1String(key), box->value());
        else if (held != box->value())
            kept << name + QLatin1Char(' ') + QString::number(held);
    };
    count(ui->MULTI_SP_NBZONES, "multiExpoNbZones", tr("the zone count"));
    count(ui->MULTI_SP_NBREPET, "multiExpoNbRepetitions", tr("the repetition count"));
    const int force = whole(block, "forceMultiExposure");
    // A stored force value other than 0 or 1 shows unchecked. It is kept unless the user checks
    // the box, which stores 1.
    if (ui->MULTI_CB_FORCE->isChecked() != (force == 1))
        block.insert(QStringLiteral("forceMultiExposure"), ui->MULTI_CB_FORCE->isChecked() ? 1 : 0);
    else if (force != 0 && force != 1)
        kept << tr("the force flag %1").arg(force);
    kept << MultiExposureZones::zoneValuesBeyondTheTab(block, cameraEntry);
    if (!kept.isEmpty())
        popup(tr("This multi-exposure block holds values beyond what the tab takes, kept as they are: %1.")
                  .arg(kept.join(QStringLiteral(", "))));
    return block;
}

void ModSmartSource::updateMemoryFromMultiExpoView()
{
    const QJsonObject document = memoryToJson(memory);
    const int s = ui->MULTI_CB_SRCID->currentIndex();
    const int c = ui->MULTI_CB_CAM->currentIndex();
    // Without the selected source, or with no block for the selected camera entry, nothing is
    // stored.
    if (!MemoryEdits::hasSource(document, s))
        return;
    QJsonObject source = MemoryEdits::sourceObject(document, s);
    QJsonArray blocks = source.value(multiExposureKey).toArray();
    if (c < 0 || c >= blocks.size())
        return;
    const QJsonObject block = blockWithControls(blocks.at(c).toObject(), c);
    QVector<MultiExposureZones::ZoneRow> rows;
    const QTableWidget *zones = ui->MULTI_TW_ZONES;
    for (int r = 0; r < MultiExposureZones::rowCount; ++r)
        rows.append({zones->item(r, gainColumn)->text(), zones->item(r, exposureColumn)->text(),
                     zones->item(r, startColumn)->text()});
    // The table is stored against the rows last shown, so cells the user did not touch can be told
    // apart from edited ones.
    const QJsonObject stored = MultiExposureZones::blockWithZoneRows(block, rows, c, zoneRowsShown);
    blocks.replace(c, stored);
    source.insert(multiExposureKey, blocks);
    applyEditedDocument(MemoryEdits::withSource(document, s, source));
    // The cells show what was stored. This may differ from what was typed.
    showZoneRows(MultiExposureZones::rowsAsStored(stored, c, rows));
    refreshRawDataInterface();
}

void ModSmartSource::setSourceStruct(int sourceId, QJsonObject partialSourceStructObject)
{
    // Only keys the source object already has are replaced, and only for a source the table
    // counts. Any other call leaves the image unchanged, but the views are still refreshed and the
    // table emitted.
    applyEditedDocument(MemoryEdits::withSourceKeysReplaced(memoryToJson(memory), sourceId, partialSourceStructObject));
    refreshInterface();
    emitSourceArray();
}

void ModSmartSource::onDevParamsChanged(OrlaParams newParams)
{
    params = newParams;
    const int entry = MultiExposureZones::cameraEntryForSensor(params.sensorType);
    // The camera selection follows a new sensor only once the entries exist.
    if (ui->MULTI_CB_CAM->count() > entry)
        ui->MULTI_CB_CAM->setCurrentIndex(entry);
}

// ---- Files and reference material ----------------------------------------

void ModSmartSource::saveFile()
{
    // Raw view edits are stored first so that the file holds them.
    applyRawViewToMemory();
    const QString fileName =
        askFileName({true, tr("Save memory as..."), QStringLiteral("membkup"), memoryFileFilter()});
    if (fileName.isEmpty())
        return;
    // When the file would hold only known bytes, it is written at once. Otherwise, the unknown
    // bytes are read first and onReadFinished writes it.
    if (MemoryFiles::holdsOnlyKnownBytes(fileName, memory, known)) {
        saveMemoryFile(fileName);
        return;
    }
    // A backup holds what the module holds: the part never read is read
    // first, into the unknown bytes alone, and the file written after.
    pendingSaveName = fileName;
    if (!transfer->readUnknownBytes())
        dropPendingSave(tr("the module memory could not be read"));
}

void ModSmartSource::saveMemoryFile(const QString &fileName)
{
    if (!MemoryFiles::saveMemoryFile(fileName, memory))
        popup(WriteFailure::withReason(tr("An error occured while opening file. Please try again"), fileName));
}

void ModSmartSource::dropPendingImport(const QString &why)
{
    // Each pending action that is dropped gets its own message. When nothing was pending, nothing
    // is shown.
    if (std::exchange(pendingReference, std::nullopt))
        popup(tr("The reference material was not written: %1.").arg(why));
    if (std::exchange(pendingRecovery, nullptr))
        popup(tr("The module memory was not written: %1.").arg(why));
}

void ModSmartSource::dropPendingSave(const QString &why)
{
    const QString fileName = std::exchange(pendingSaveName, QString());
    // The message is shown only when a save was actually pending.
    if (!fileName.isEmpty())
        popup(tr("%1 was not saved: %2. A backup holds only memory read from the module.")
                  .arg(QDir::toNativeSeparators(fileName), why));
}

void ModSmartSource::loadFile()
{
    const QString fileName = askFileName({false, tr("Open memory file"), QString(), memoryFileFilter()});
    if (!fileName.isEmpty()) {
        const MemoryFiles::LoadedMemory loaded = MemoryFiles::loadMemoryFile(fileName);
        if (!loaded.image) {
            popup(tr("An error occured while opening the file. Please try again") + QLatin1Char('\n') + loaded.whyNot);
            return;
        }
        if (loaded.document) {
            // A document holds no reference material: the image's, as read, is kept.
            MemoryFiles::sizeToImage(memory);
            MemoryEdits::applyDocument(memory, *loaded.document, &known);
        } else {
            memory = *loaded.image;
            // A short file pads the image: a write never sends the padding.
            known.clear();
            known.mark(0, loaded.heldBytes);
        }
        if (!loaded.note.isEmpty())
            popup(loaded.note);
    }
    // This runs even when no file was chosen, so the image is always full size and the views
    // redrawn after the dialog.
    MemoryFiles::sizeToImage(memory);
    eepromClearSourceCache();
    refreshDescriptorInterface();
    refreshSourcesInterface();
    refreshMultiExpoInterface();
    refreshReferenceMaterialInterface();
    refreshRawDataInterface();
}

bool ModSmartSource::writeReferenceRecord(uint8_t spectrumId, uint8_t recordFlag, uint32_t nbPoints, float startNm,
                                          float stepNm, const QVector<double> &values)
{
    const std::optional<EEPROM_REF_STRUCT_V1> record =
        MemoryFiles::referenceRecord(spectrumId, recordFlag, nbPoints, startNm, stepNm, values);
    if (!record) {
        popup(tr("A reference holds at most 2048 points."));
        return false;
    }
    QString whyNot;
    // The record is stored into the bound image. On refusal, the reason given is shown as it is.
    if (!eepromWriteReference(&*record, &whyNot)) {
        popup(whyNot);
        return false;
    }
    return true;
}

void ModSmartSource::writeFileDataToReference()
{
    const QString fileName = askFileName({false, tr("Open reference file"), QString(), tr("Veltranova file (*.csv)")});
    MemoryFiles::SpectrumFileContent content;
    // Without a reader set, the content stays empty and the failure message below is shown.
    if (!fileName.isEmpty() && readSpectrumFile)
        content = readSpectrumFile(fileName);
    const std::optional<QList<MemoryFiles::SpectrumColumn>> &columns = content.columns;
    if (!columns || columns->isEmpty() || columns->first().x.isEmpty()) {
        const QString failed = tr("Unable to open the reference spectrum file");
        popup(content.notes.isEmpty() ? failed : failed + QLatin1Char('\n') + content.notes);
        return;
    }
    // What was left out of the file is said before anything is written.
    if (!content.notes.isEmpty())
        popup(content.notes);
    QString whyNot;
    const std::optional<MemoryFiles::ResampledReference> reference =
        MemoryFiles::resampledReference(*MemoryFiles::referenceColumn(*columns), params.startWavelength,
                                        params.stopWavelength, params.pointCount, &whyNot);
    if (!reference) {
        popup(whyNot);
        return;
    }
    // When the bytes a reference write reads first are all known, the import runs now. Otherwise,
    // it waits for a read of the unknown bytes.
    if (MemoryFiles::referenceAreaKnown(memory, known)) {
        importReference(*reference);
        return;
    }
    // Where the record goes and what the area holds besides depend on bytes
    // not read yet: the rest of the memory is read first.
    pendingReference = reference;
    if (!transfer->readUnknownBytes())
        pendingReference.reset();
}

void ModSmartSource::importReference(const MemoryFiles::ResampledReference &reference)
{
    // This is checked again, because the read may not have delivered the whole area.
    if (!MemoryFiles::referenceAreaKnown(memory, known)) {
        popup(tr("The reference material was not written: the module did not send its reference area."));
        return;
    }
    // The import always writes record 0 with record flag 1.
    if (!writeReferenceRecord(0, 1, reference.nbPoints, reference.startNm, reference.stepNm, reference.values))
        return;
    // The area 0x8000 to 0x9FFF, and on to the end of record 0 when it lies beyond.
    const std::optional<BlockPlan> blocks = MemoryFiles::referenceWriteBlocks(memory, 0);
    // The area is read back once the write has gone through.
    referencesAfterWrite = true;
    // The recovery records the write before the transfer starts, so a cut in this write can be
    // recovered later.
    if (blocks)
        cutRecovery.writeStarts(memory, known);
    // Without a plan, or when the write does not start, there is nothing to read back.
    if (!blocks || !transfer->writeBinaryToModule(memory, known, *blocks))
        referencesAfterWrite = false;
}
