/*
 * Decides what a write that finishes a cut one does with the reference area, by comparing its
 * image with the one the cut write sent. writeStarts keeps a copy of a full image and its
 * known-byte mask. prepare later checks that the area is cut, that a write is held and that it
 * went to the same module. It then either lets the flag be set again, puts the held bytes back for
 * a whole-memory write, or leaves the area invalid.
 */
#include "CutReferenceRecovery.h"

#include "EepromImage.h"

#include <cstddef>

namespace
{

// Offsets into the descriptor at address 0, used by sameModule to tell whether two images come
// from one module.
constexpr int identityFrom = int(offsetof(EEPROM_DEFINITION_STRUCT_V1, module_ID));
constexpr int serialFrom = int(offsetof(EEPROM_DEFINITION_STRUCT_V1, moduleSerialNumber));
constexpr int serialSize = int(sizeof(EEPROM_DEFINITION_STRUCT_V1::moduleSerialNumber));

bool sameModule(const QByteArray &a, const QByteArray &b)
{
    // Both images are at least imageSize long here: writeStarts keeps only such images, and
    // referenceAreaWasCut checks the other one, so at() and mid() stay in range.
    return a.at(identityFrom) == b.at(identityFrom) && a.mid(serialFrom, serialSize) == b.mid(serialFrom, serialSize);
}

// Every byte of the area but its flag: the count and the records.
bool inArea(int address)
{
    // Addresses 0x8000 and 0x8002 to 0xFFFF.
    return address >= EepromMap::referenceCountAddress && address != EepromMap::referenceFlagAddress;
}

} // namespace

void CutReferenceRecovery::writeStarts(const QByteArray &image, const KnownBytes &known)
{
    // A shorter image is ignored, and any write held before stays held.
    if (image.size() >= EepromMap::imageSize)
        sent = Sent{image, known};
}

CutReferenceRecovery::Action CutReferenceRecovery::prepare(QByteArray &image, KnownBytes &known,
                                                           bool wholeWrite) const
{
    if (!referenceAreaWasCut(image))
        return Action::NotCut;
    if (!sent || !known.allKnown(serialFrom, serialSize) || !sameModule(sent->image, image))
        return Action::LeaveInvalid;
    bool whole = true;
    // A byte unknown to either side counts as agreeing, so only a byte both know and that differs
    // makes the records not whole.
    for (int a = EepromMap::referenceCountAddress; a < EepromMap::imageSize && whole; ++a)
        whole = !inArea(a) || !sent->known.isKnown(a) || !known.isKnown(a) || sent->image.at(a) == image.at(a);
    if (whole)
        return Action::MarkValid;
    if (!wholeWrite)
        return Action::LeaveInvalid;
    for (int a = EepromMap::referenceCountAddress; a < EepromMap::imageSize; ++a) {
        // Only bytes the cut write knew are copied back, and each becomes known in the new image.
        if (inArea(a) && sent->known.isKnown(a)) {
            image[a] = sent->image.at(a);
            known.mark(a, 1);
        }
    }
    return Action::Rewrite;
}
