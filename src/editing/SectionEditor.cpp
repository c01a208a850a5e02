/*
 * Turns requests from the edit page into undoable changes of whole sections. A method first
 * rejects bad kinds and times, then puts the core calls in a lambda and hands it to record() with
 * a factory for the matching undo command; performEdit runs the change and decides from its
 * outcome whether a step results. Questions to the user are asked inside the lambda, so declining
 * ends as an unchanged edit. The core's editing calls used here report failure with a nonzero
 * result. beginEdit comes before an edit: it stops playback, or for volumes takes the snapshot
 * that editStyleVolume uses later.
 */
#include "editing/SectionEditor.h"

#include <QDebug>
#include <QUndoStack>

#include "document/timeSigMngr.h"
#include "editing/DetailEditProtocol.h"
#include "editing/SectionEditCommands.h"
#include "editing/SectionEditViews.h"
#include "engine/VelbrookCore.h"
#include "model/NameTables.h"
#include "viewmodels/AppSeams.h"
#include "viewmodels/PlayerController.h"

namespace tess {

namespace {
constexpr int kKinds = SectionChecker::kKindCount;

bool isKind(int kind)
{
    return kind >= 0 && kind < kKinds;
}

QChar letterOf(int mainOrFill)
{
    // The remainder by four picks the letter: 0 gives A, 3 gives D and 6 gives C. A Main and its
    // Fill lie kFirstFill apart, so they share a letter only while that distance is a multiple of
    // four.
    return QChar(u'A' + mainOrFill % 4);
}

QString fillWithoutMainText(int fillKind)
{
    return QStringLiteral("Fill%1 cannot be assigned. Assign Main%1 first.").arg(letterOf(fillKind));
}

QString mainWithFillQuestion(int mainKind)
{
    return QStringLiteral("Deleting Main%1 will also delete Fill%1 at the same time. Are you sure you want to continue?")
        .arg(letterOf(mainKind));
}

timeSigMngr metersOf(VelbrookCore& core)
{
    // Built anew for each use over pointers into the core's own section info and setup, so setting
    // a meter through it changes the document itself.
    return timeSigMngr(&core.getAnadInfo()->fabriSec, &core.getMixer()->getSetup());
}

QString updateSectionErrorText()
{
    return QStringLiteral("error in update section process");
}

void logSection(const char* event, const char* method, int kind)
{
    logUsageEvent(QString::fromLatin1(event), {QStringLiteral("Method"), QStringLiteral("Section")},
                  {QString::fromLatin1(method), usageSectionName(kind)});
}
} // namespace

SectionEditor::SectionEditor(VelbrookCore* core, QUndoStack* stack, SectionEditViews* views,
                             PlayerController* player, QObject* parent)
    : QObject(parent), m_core(core), m_stack(stack), m_views(views), m_player(player), m_checker(core)
{
}

bool SectionEditor::isValidMeter(int numerator, int denominator)
{
    return numerator >= 1 && numerator <= 32 &&
           (denominator == 2 || denominator == 4 || denominator == 8 || denominator == 16);
}

// The common way into performEdit. Only a recorded step gives true; an unchanged or failed edit
// gives false, which is why callers log usage after a true result. A caller passes before only
// when the undo state must be older than the moment of this call.
bool SectionEditor::record(const std::function<EditOutcome()>& change, const Make& make, Packed before)
{
    EditRequest request;
    request.change = change;
    request.record = make;
    request.before = std::move(before);
    return performEdit(*m_stack, *m_core, std::move(request)) == EditResult::Recorded;
}

void SectionEditor::refreshDetailEditWindow()
{
    m_views->refreshDetailEditWindow();
}

void SectionEditor::closeDetailParameterWindow()
{
    m_views->closeDetailParameterWindow();
}

void SectionEditor::beginEdit(int editType, int inSectionID)
{
    qDebug() << "beginEdit" << editType << inSectionID;
    // A volume edit leaves the style playing and only keeps the document as it is now. A nonzero
    // result from saveSnapshot marks the snapshot invalid, and editStyleVolume then does without
    // it.
    if (editType == kEditVolume) {
        m_volumeSnapshot.clear();
        m_volumeSnapshotValid = !m_core->saveSnapshot(m_volumeSnapshot);
        return;
    }
    if (m_player)
        m_player->stylePlayStop();
    appSeams().smfStop();
}

void SectionEditor::selectSection(int inSectionID)
{
    m_views->selectSection(inSectionID);
}

void SectionEditor::updateSectionArea(int inSectionID, int begTime, int endTime)
{
    // Negative times are refused here because the casts below would turn them into huge unsigned
    // positions.
    if (!isKind(inSectionID) || begTime < 0 || endTime < 0)
        return;
    const bool recorded = record(
        [&] {
            return m_core->updateSection(static_cast<uint32_t>(inSectionID), static_cast<uint32_t>(begTime),
                                         static_cast<uint32_t>(endTime))
                       ? EditOutcome::failed(updateSectionErrorText())
                       : EditOutcome::done();
        },
        [&](Packed b, Packed a) { return new UpdateSectionAreaCommand(inSectionID, std::move(b), std::move(a), this); });
    if (recorded)
        logSection("edit_section_update_area", "SectionEditor::updateSectionArea", inSectionID);
}

void SectionEditor::assignSection(int inSectionID, int currentSectionID, int begTime, int endTime)
{
    if (!isKind(inSectionID) || begTime < 0 || endTime < 0)
        return;
    if (m_checker.isFillWithoutMain(inSectionID)) {
        showErrorMessage(fillWithoutMainText(inSectionID));
        return;
    }
    // Taken before the change runs, since the change may create the section. It decides both
    // whether a one-bar section must be made first and what undo selects.
    const bool existed = m_checker.isSectionPresent(inSectionID);
    const auto change = [&] {
        const auto slot = static_cast<uint32_t>(inSectionID);
        auto beg = static_cast<uint32_t>(begTime);
        auto end = static_cast<uint32_t>(endTime);
        if (!metersOf(*m_core).isUniform()) {
            // Mixed meters: the new kind takes the selected section's meter.
            const tTimeSig ts = isKind(currentSectionID)
                                    ? metersOf(*m_core).getSecTimeSignature(static_cast<uint32_t>(currentSectionID))
                                    : metersOf(*m_core).getSongTimeSignature();
            // An absent kind gets a one-bar section first, then the meter is set, and last the
            // requested range is snapped. The snap changes beg and end in place, so the length
            // limit below works on the snapped values.
            if (!existed)
                m_checker.createOneBarSection(inSectionID, ts);
            metersOf(*m_core).setSecTimeSignature(ts, slot);
            m_checker.snapSectionRange(inSectionID, beg, end);
        }
        if (SectionChecker::isLengthLimited(inSectionID)) {
            // One bar of the section's meter (the song's while it is absent),
            // ending at the area's end; an area from 0 keeps its start.
            const uint32_t bar = limitedBar(inSectionID, currentSectionID);
            // With a bar of 1920, an area from 3840 to 9600 becomes 7680 to 9600, while 0 to 9600
            // becomes 0 to 1920. If a later start is given but the end lies before one full bar,
            // the start falls to 0 so the unsigned subtraction cannot wrap. An area from 0 that is
            // shorter than a bar keeps its end.
            if (beg != 0)
                beg = end >= bar ? end - bar : 0;
            else
                end = std::min(end, bar);
        }
        // A refusal here takes the meter steps above back with the rest.
        return m_core->updateSection(slot, beg, end) ? EditOutcome::failed(updateSectionErrorText())
                                                     : EditOutcome::done();
    };
    const int selectOnUndo = existed ? inSectionID : -1;
    if (record(change, [&](Packed b, Packed a) {
            return new AssignSectionCommand(inSectionID, selectOnUndo, std::move(b), std::move(a), this);
        }))
        logSection("edit_section_assign", "SectionEditor::assignSection", inSectionID);
}

// Used both by the change in assignSection and by assignNote, so the note shown before OK is
// worked out by the same rule as the cut. With uniform meters the kind's own meter counts;
// otherwise the selected section's does, or the song's when no valid section is selected.
uint32_t SectionEditor::limitedBar(int inSectionID, int currentSectionID) const
{
    // Mixed meters give the new kind the selected section's meter.
    const timeSigMngr meters = metersOf(*m_core);
    if (!meters.isUniform())
        return m_checker.barLength(isKind(currentSectionID)
                                       ? meters.getSecTimeSignature(static_cast<uint32_t>(currentSectionID))
                                       : meters.getSongTimeSignature());
    return m_checker.barLength(meters.getSecTimeSignature(static_cast<uint32_t>(inSectionID)));
}

QString SectionEditor::assignNote(int inSectionID, int currentSectionID, int begTime, int endTime) const
{
    // Kinds without a length limit need no note. Requiring the end to lie after the start also
    // keeps the unsigned length comparison below from wrapping.
    if (!isKind(inSectionID) || !SectionChecker::isLengthLimited(inSectionID) || begTime < 0 || endTime <= begTime)
        return {};
    // The area is exactly one bar already. With a bar of 1920, 1920 to 3840 gives no note, 0 to
    // 3840 gives the first-bar text and 1920 to 5760 the text about the closing bar.
    if (static_cast<uint32_t>(endTime - begTime) == limitedBar(inSectionID, currentSectionID))
        return {};
    // The bounds check keeps a kind beyond the name table from reading past it; such a kind, or
    // one with an empty name, is called "This section".
    const std::string_view name =
        static_cast<size_t>(inSectionID) < kSecSlotNames.size() ? kSecSlotNames[static_cast<size_t>(inSectionID)] : "";
    const QString kind = name.empty() ? QStringLiteral("This section")
                                      : QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    return kind + (begTime == 0 ? QStringLiteral(" is one bar long: OK keeps the first bar of the selection.")
                                : QStringLiteral(" is one bar long: OK makes it the bar that ends with the selection."));
}

QVariantList SectionEditor::sectionSpan(int inSectionID) const
{
    uint32_t beg = 0, end = 0;
    // Here true means success, the reverse of updateSection, and beg and end are used only then.
    if (!isKind(inSectionID) || !m_core->getSectionRange(static_cast<uint32_t>(inSectionID), beg, end))
        return {};
    return {static_cast<int>(beg), static_cast<int>(end)};
}

void SectionEditor::swapSection(int srcSectionID, int dstSectionID)
{
    if (!isKind(srcSectionID) || !isKind(dstSectionID))
        return;
    if (m_checker.isFillWithoutMain(srcSectionID)) {
        showErrorMessage(fillWithoutMainText(srcSectionID));
        return;
    }
    // Both kinds must be limited to one bar or both be free of that limit, otherwise a long
    // section could land in a one-bar slot.
    if (SectionChecker::isLengthLimited(srcSectionID) != SectionChecker::isLengthLimited(dstSectionID)) {
        showErrorMessage(QStringLiteral("It is not possible to interchange between Fill/Break (having a length "
                                        "limit) and Main/Intro/Ending (not having that limit)."));
        return;
    }
    // Set only once the core has swapped. record() returns false both for a refused swap and for a
    // self-swap without a step, and this flag tells the two apart.
    bool swapped = false;
    const auto change = [&] {
        bool fillRemoved = false;
        // An absent source would leave the destination Main empty after the swap and its Fill
        // without a Main, so the user must first agree to lose the Fill.
        if (!m_checker.isSectionPresent(srcSectionID) && m_checker.isMainWithFill(dstSectionID)) {
            if (!askYesNo(mainWithFillQuestion(dstSectionID)))
                return EditOutcome::unchanged();
            discard(m_core->clearSection(static_cast<uint32_t>(dstSectionID + SectionChecker::kFirstFill)),
                    "checked");
            fillRemoved = true;
        }
        uint8_t reason = 0;
        if (m_core->swapSections(static_cast<uint32_t>(srcSectionID), static_cast<uint32_t>(dstSectionID), reason)) {
            // The Fill removed above comes back with the rest.
            if (reason == 1) {
                // Reason 1 gets its own notice, so the outcome carries no error text; other
                // refusals pass a text along.
                showWaitingNotice(QStringLiteral("There are cross part assigning between Main and Fill sections."));
                return EditOutcome::failed();
            }
            return EditOutcome::failed(QStringLiteral("error in swap section process"));
        }
        swapped = true;
        // A self-swap changes nothing and leaves no step, unless a Fill went.
        return srcSectionID != dstSectionID || fillRemoved ? EditOutcome::done() : EditOutcome::unchanged();
    };
    const bool recorded = record(change, [&](Packed b, Packed a) {
        return new SwapSectionCommand(srcSectionID, dstSectionID, std::move(b), std::move(a), this);
    });
    // A swap of two different kinds is logged only when it became a step; a completed self-swap is
    // logged even without one.
    if (!swapped || !(recorded || srcSectionID == dstSectionID))
        return;
    logUsageEvent(QStringLiteral("edit_section_swap"),
                  {QStringLiteral("Method"), QStringLiteral("Source Section"), QStringLiteral("Destination Section")},
                  {QStringLiteral("SectionEditor::swapSection"), usageSectionName(srcSectionID),
                   usageSectionName(dstSectionID)});
}

void SectionEditor::removeSection(int inSectionID)
{
    if (!isKind(inSectionID))
        return;
    const auto change = [&] {
        // The Fill cannot stay without its Main, so it is cleared first, within the same edit. One
        // undo therefore brings back both, and answering no leaves both in place.
        if (m_checker.isMainWithFill(inSectionID)) {
            if (!askYesNo(mainWithFillQuestion(inSectionID)))
                return EditOutcome::unchanged();
            discard(m_core->clearSection(static_cast<uint32_t>(inSectionID + SectionChecker::kFirstFill)),
                    "checked");
        }
        return m_core->clearSection(static_cast<uint32_t>(inSectionID))
                   ? EditOutcome::failed(QStringLiteral("error in clear section process"))
                   : EditOutcome::done();
    };
    if (record(change, [&](Packed b, Packed a) {
            return new RemoveSectionCommand(inSectionID, std::move(b), std::move(a), this);
        }))
        logSection("edit_section_remove", "SectionEditor::removeSection", inSectionID);
}

} // namespace tess
