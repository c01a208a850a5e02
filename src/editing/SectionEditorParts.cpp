// The section editor's operations on what lies inside the sections: part
// assignments, keys, meters and style volumes.
#include "editing/SectionEditor.h"

#include <QUndoStack>

#include "document/timeSigMngr.h"
#include "editing/SectionEditCommands.h"
#include "engine/VelbrookCore.h"
#include "viewmodels/AppSeams.h"

namespace tess {

// Channels are counted from 0 in the code and from 1 in the text: holder 9 and asker 3 read as
// Channel10 and Channel4. The holder's number fills both places marked %2.
QString SectionEditor::partTakeoverQuestion(int part, int holder, int asker)
{
    return QStringLiteral("The %1 part already has Channel%2 assigned. Do you want to unassign Channel%2 and "
                          "assign Channel%3 instead?")
        .arg(usageStylePartName(part))
        .arg(holder + 1)
        .arg(asker + 1);
}

namespace {
// The reason value with which the core's part calls report a clash between Main and Fill parts on
// one channel.
constexpr uint8_t kCrossAssignReason = 1;

bool isChannel(int ch)
{
    return ch >= 0 && ch < 16;
}

// kNoPart (16) lies just outside this range, so methods that also accept it test for it
// separately.
bool isStylePart(int part)
{
    return part >= 8 && part <= 15;
}

QString crossAssignNotice()
{
    return QStringLiteral("This Part cannot be assigned. \nFor this selected format mode, Rhythm Parts of Fill "
                          "Sections and non-Rhythm Parts of Main Sections cannot be assigned to the same Channel.");
}

void logMethod(const char* event, const char* method)
{
    logUsageEventKeyValue(QString::fromLatin1(event), QStringLiteral("Method"), QString::fromLatin1(method));
}
} // namespace

// Shows the numbers exactly as passed, so the channel here counts from 0, unlike in the takeover
// question.
QString SectionEditor::partAssignErrorText(int inSectionID, int trkNo, int partID)
{
    return QStringLiteral("error in changePartAssign( sec=%1, trk=%2, part=%3 )").arg(inSectionID).arg(trkNo).arg(partID);
}

namespace {
// A refused assignment: the cross-assign notice, or the error text.
EditOutcome refusedAssignment(uint8_t reason, const QString& error)
{
    // The notice is shown here and the outcome stays without text; other reasons leave the text to
    // the failed outcome.
    if (reason == kCrossAssignReason) {
        showWaitingNotice(crossAssignNotice());
        return EditOutcome::failed();
    }
    return EditOutcome::failed(error);
}
} // namespace

// Gives a channel a style part, or none when partID is kNoPart. If another channel of the section
// holds the part, the user is asked, that channel is emptied and only then is the part assigned.
// Both assignments lie in one change and so make one undo step.
void SectionEditor::assignPart(int inSectionID, int trkNo, int partID)
{
    if (!isChannel(trkNo) || !(isStylePart(partID) || partID == kNoPart) || inSectionID < 0)
        return;
    const auto slot = static_cast<uint32_t>(inSectionID);
    const QString error = partAssignErrorText(inSectionID, trkNo, partID);
    const auto change = [&] {
        // Not a valid channel, so the takeover is skipped unless the lookup finds a holder.
        int32_t other = -1;
        // A failed lookup shows its error here and ends as unchanged, since nothing has been
        // edited yet.
        if (m_core->findChannelWithPart(slot, static_cast<uint8_t>(trkNo), static_cast<uint8_t>(partID), other)) {
            showErrorMessage(error);
            return EditOutcome::unchanged();
        }
        uint8_t reason = 0;
        if (isChannel(other)) {
            if (!askYesNo(partTakeoverQuestion(partID, other, trkNo)))
                return EditOutcome::unchanged();
            // The holder is emptied before the part goes to the new channel, so the two do not
            // hold it together. If channel 4 holds part 10 and channel 2 asks for it, channel 4
            // first gets 16 and then channel 2 gets 10.
            if (m_core->assignPart(slot, static_cast<uint8_t>(other), kNoPart, 1, reason))
                return refusedAssignment(reason, error);
        }
        // A refusal takes the other channel's unassignment back too.
        if (m_core->assignPart(slot, static_cast<uint8_t>(trkNo), static_cast<uint8_t>(partID), 1, reason))
            return refusedAssignment(reason, error);
        return EditOutcome::done();
    };
    if (!record(change, [&](Packed b, Packed a) {
            return new EditPartCommand(inSectionID, trkNo, std::move(b), std::move(a), this);
        }))
        return;
    logUsageEvent(QStringLiteral("edit_part_assign"),
                  {QStringLiteral("Method"), QStringLiteral("Section"), QStringLiteral("Part")},
                  {QStringLiteral("SectionEditor::assignPart"), usageSectionName(inSectionID),
                   usageStylePartName(partID)});
}

void SectionEditor::removePart(int inSectionID, int trkNo)
{
    if (!isChannel(trkNo) || inSectionID < 0)
        return;
    const auto change = [&] {
        uint8_t reason = 0;
        // Removing is an assignment of kNoPart. No other channel can be affected, so there is
        // neither a lookup nor a question.
        if (m_core->assignPart(static_cast<uint32_t>(inSectionID), static_cast<uint8_t>(trkNo), kNoPart, 1, reason))
            return refusedAssignment(reason, partAssignErrorText(inSectionID, trkNo, kNoPart));
        return EditOutcome::done();
    };
    if (record(change, [&](Packed b, Packed a) {
            return new EditPartCommand(inSectionID, trkNo, std::move(b), std::move(a), this);
        }))
        logMethod("edit_part_remove", "SectionEditor::removePart");
}

void SectionEditor::swapPart(int inSectionID, int srcTrkNo, int dstTrkNo)
{
    if (!isChannel(srcTrkNo) || !isChannel(dstTrkNo) || inSectionID < 0)
        return;
    // The core would choose the channel's table parameters afresh, a change
    // with no undo step: a channel dropped on itself changes nothing.
    if (srcTrkNo == dstTrkNo) {
        // The drop still counts as a use of the function, though no undo step is made.
        logMethod("edit_part_swap", "SectionEditor::swapPart");
        return;
    }
    const auto change = [&] {
        uint8_t reason = 0;
        if (m_core->swapParts(static_cast<uint32_t>(inSectionID), static_cast<uint8_t>(srcTrkNo),
                              static_cast<uint8_t>(dstTrkNo), reason))
            return refusedAssignment(reason, QStringLiteral("error in swapPartAssign( sec=%1, trk1=%2, trk2=%3 )")
                                                 .arg(inSectionID)
                                                 .arg(srcTrkNo)
                                                 .arg(dstTrkNo));
        return EditOutcome::done();
    };
    if (record(change, [&](Packed b, Packed a) {
            return new SwapPartCommand(inSectionID, std::move(b), std::move(a), this);
        }))
        logMethod("edit_part_swap", "SectionEditor::swapPart");
}

// Sets the key of one section. Keys outside 0 to 11 are refused before the offset for minor is
// added, because the core takes both modes in a single number.
void SectionEditor::editSetctionKeySignature(int inSectionID, int inKey, bool inIsMajor)
{
    if (inSectionID < 0 || inSectionID >= SectionChecker::kKindCount || inKey < 0 || inKey > 11)
        return;
    const auto change = [&] {
        // Major keys keep 0 to 11 and minor keys take 12 to 23: key 9 is stored as 9 in major and
        // as 21 in minor.
        m_core->setSectionKey(static_cast<uint32_t>(inSectionID),
                              static_cast<uint8_t>(inIsMajor ? inKey : inKey + 12));
        return EditOutcome::done();
    };
    if (record(change, [&](Packed b, Packed a) {
            return new EditSectionKeySigCommand(inSectionID, std::move(b), std::move(a), this);
        }))
        logMethod("edit_key_signature", "SectionEditor::editSetctionKeySignature");
}

// Hands one meter to the core without naming a section; inSectionID only goes to the undo command.
// The validity check comes first because the numbers are then narrowed to eight bits.
void SectionEditor::editAllBeat(int inSectionID, int inNumerator, int inDenominator)
{
    if (!isValidMeter(inNumerator, inDenominator))
        return;
    const auto change = [&] {
        tTimeSig ts;
        ts.time = 0;
        ts.numerator = static_cast<uint8_t>(inNumerator);
        ts.denominator = static_cast<uint8_t>(inDenominator);
        discard(m_core->editAllBeat(ts), "unused");
        // Set by hand, as is done after the song meter change in editSectionBeat; the edits here
        // that go through the other core setters do not set it themselves.
        m_core->styleDirty = true;
        return EditOutcome::done();
    };
    if (!record(change, [&](Packed b, Packed a) {
            return new EditSectionTimeSigCommand(inSectionID, std::move(b), std::move(a), this);
        }))
        return;
    logUsageEvent(QStringLiteral("edit_time_signature"),
                  {QStringLiteral("Method"), QStringLiteral("Beat Top"), QStringLiteral("Beat Bottom")},
                  {QStringLiteral("SectionEditor::editSetctionTimeSignature"), QString::number(inNumerator),
                   QString::number(inDenominator)});
}

// Applies a list of meters as one undo step, in two passes: first the entries in list order, then
// the missing Mains of any Fills among them. sectionToSelect plays no part in the change and goes
// only to the command.
void SectionEditor::editSectionBeat(const std::vector<SectionTimeSigEntry>& entries, int sectionToSelect)
{
    const auto meterOf = [](const SectionTimeSigEntry& e) {
        tTimeSig ts;
        ts.numerator = static_cast<uint8_t>(e.numerator);
        ts.denominator = static_cast<uint8_t>(e.denominator);
        return ts;
    };
    // Unset (0) and impossible meters take no part.
    const auto takesPart = [](const SectionTimeSigEntry& e) { return isValidMeter(e.numerator, e.denominator); };
    const auto change = [&] {
        bool allDone = true;
        for (const SectionTimeSigEntry& e : entries) {
            if (!takesPart(e))
                continue;
            if (e.sectionKind >= 0 && e.sectionKind < SectionChecker::kKindCount) {
                // The first failure ends the pass, and the entries after it are not applied. A
                // kind that is neither a section nor kWholeStyle ends it in the same way.
                if (m_checker.applySectionTimeSignature(e.sectionKind, meterOf(e)) != 0) {
                    allDone = false;
                    break;
                }
            } else if (e.sectionKind == kWholeStyle) {
                // Kind 20 stands for the song's own meter, which is set directly on the core's
                // data instead of through the checker, so the dirty flag has to be raised here.
                timeSigMngr(&m_core->getAnadInfo()->fabriSec, &m_core->getMixer()->getSetup())
                    .setSongTimeSignature(meterOf(e));
                m_core->styleDirty = true;
            } else {
                allDone = false;
                break;
            }
        }
        // Runs only when the first pass got through the whole list. Waiting until then lets a Main
        // that comes after its Fill in the list be made with its own meter; only a Main still
        // absent takes the Fill's. A lone Fill entry in 3/4 thus gives its Main 3/4 as well.
        if (allDone) {
            // A Fill In made here gets its Main, one bar long, in the same meter.
            for (const SectionTimeSigEntry& e : entries) {
                if (!takesPart(e) || !m_checker.isFillWithoutMain(e.sectionKind))
                    continue;
                if (m_checker.applySectionTimeSignature(SectionChecker::getMainOfFill(e.sectionKind), meterOf(e)) != 0)
                    break;
            }
        }
        // What the passes did before one ended early is kept, as one step.
        return EditOutcome::done();
    };
    if (record(change, [&](Packed b, Packed a) {
            return new EditSectionTimeSigCommand(sectionToSelect, std::move(b), std::move(a), this);
        }))
        logMethod("edit_time_signature_section", "SectionEditor::editSectionBeat");
}

// Sets the volume of one style part, within 0 to 127. It relies on beginEdit having been called
// with kEditVolume when the dial was pressed; without a valid snapshot the edit still goes ahead,
// with no earlier state supplied. The result of record() is not needed, as no usage is logged
// here.
void SectionEditor::editStyleVolume(int inStylePart, int inVolume)
{
    if (!isStylePart(inStylePart) || inVolume < 0 || inVolume > 127)
        return;
    // At the stack's start the document as it was when the dial was pressed,
    // before the live values reached the core.
    Packed start = m_volumeSnapshotValid ? VelbrookUndoCommandZlib::pack(m_volumeSnapshot) : nullptr;
    record(
        [&] {
            m_core->setStylePartVolume(static_cast<uint8_t>(inStylePart), static_cast<uint8_t>(inVolume));
            return EditOutcome::done();
        },
        [&](Packed b, Packed a) { return new EditStyleVolumeCommand(std::move(b), std::move(a), inStylePart, this); },
        m_stack->index() == 0 ? std::move(start) : nullptr);
}

// Puts a part's volume back through the core. Besides parts 8 to 15 it accepts kNoPart, which is
// handed to the core unchanged.
void SectionEditor::resetStyleVolume(int inStylePart)
{
    if (!(isStylePart(inStylePart) || inStylePart == kNoPart))
        return;
    // With no edited volume there is nothing to reset, and leaving here avoids an undo step that
    // would change nothing.
    if (!m_core->isStylePartVolumeEdited(static_cast<uint8_t>(inStylePart)))
        return;
    const auto change = [&] {
        m_core->resetStylePartVolume(static_cast<uint8_t>(inStylePart));
        return EditOutcome::done();
    };
    if (record(change, [&](Packed b, Packed a) {
            return new ResetStyleVolumeCommand(std::move(b), std::move(a), inStylePart, this);
        }))
        logMethod("edit_volume_reset", "SectionEditor::resetStyleVolume");
}

} // namespace tess
