/*
 * Loads the meters of the section kinds and of the song into three lists that share one index, and
 * passes them to the section editor when applied. Both loadStateFor and loadStateOn go through
 * loadState and then adjust the chosen section. Until applyToSection runs, changes stay in these
 * lists and the editor sees none of them.
 */
#include "viewmodels/StyleBeatEditorViewModel.h"

#include <vector>

#include "document/timeSigMngr.h"
#include "editing/SectionEditor.h"
#include "engine/VelbrookCore.h"

namespace tess {

StyleBeatEditorViewModel::StyleBeatEditorViewModel(VelbrookCore* core, SectionEditor* editor, QObject* parent)
    : QObject(parent), core_(core), editor_(editor)
{
}

void StyleBeatEditorViewModel::setIsAllSection(bool v)
{
    if (isAllSection_ == v)
        return;
    isAllSection_ = v;
    emit isAllSectionChanged();
}

void StyleBeatEditorViewModel::setSelectedSectionId(int v)
{
    if (selectedSectionId_ == v)
        return;
    selectedSectionId_ = v;
    emit selectedSectionIdChanged();
}

// The three list setters signal on every write, even when the new list equals the old one.
void StyleBeatEditorViewModel::setTimeSigNumerList(const QList<int>& v)
{
    timeSigNumerList_ = v;
    emit timeSigNumerListChanged();
}

void StyleBeatEditorViewModel::setTimeSigDenomList(const QList<int>& v)
{
    timeSigDenomList_ = v;
    emit timeSigDenomListChanged();
}

void StyleBeatEditorViewModel::setSectionValidity(const QList<bool>& v)
{
    sectionValidity_ = v;
    emit sectionValidityChanged();
}

void StyleBeatEditorViewModel::loadState()
{
    timeSigNumerList_.clear();
    timeSigDenomList_.clear();
    sectionValidity_.clear();
    const timeSigMngr meters(&core_->getAnadInfo()->fabriSec, &core_->getMixer()->getSetup());
    for (uint32_t kind = 0; kind < kSongEntry; ++kind) {
        uint32_t s = 0, e = 0;
        const bool present = core_->getSectionRange(kind, s, e);
        // An absent kind still gets an entry, with the meter 0/0, so that the index in each list
        // remains the kind number.
        sectionValidity_.append(present);
        const tTimeSig ts = meters.getSecTimeSignature(kind);
        timeSigNumerList_.append(present ? ts.numerator : 0);
        timeSigDenomList_.append(present ? ts.denominator : 0);
    }
    const tTimeSig song = meters.getSongTimeSignature();
    // The song's entry lands at index 20, which is kSongEntry. Being marked valid, it is also sent
    // along when sections are applied one by one.
    sectionValidity_.append(true);
    timeSigNumerList_.append(song.numerator);
    timeSigDenomList_.append(song.denominator);
    emit timeSigNumerListChanged();
    emit timeSigDenomListChanged();
    emit sectionValidityChanged();
    isAllSection_ = meters.isUniform();
    emit isAllSectionChanged();
}

void StyleBeatEditorViewModel::loadStateFor(int kind)
{
    loadState();
    if (kind < 0 || kind >= kSongEntry)
        return;
    // Has to follow loadState, which sets this flag from the style's meters. An out-of-range kind
    // returns earlier and keeps the loaded flag and the former selection.
    setIsAllSection(false);
    setSelectedSectionId(kind);
}

void StyleBeatEditorViewModel::loadStateOn(int kind)
{
    loadState();
    // The chooser and "One section" show the section the user has selected
    // (the song's entry when there is none), not the one an earlier OK chose.
    setSelectedSectionId(kind >= 0 && kind < kSongEntry ? kind : kSongEntry);
}

void StyleBeatEditorViewModel::applyToSection()
{
    // The page edits the lists in place; a list it cut short is not applied.
    if (timeSigNumerList_.size() != kEntries || timeSigDenomList_.size() != kEntries ||
        sectionValidity_.size() != kEntries)
        return;
    // Here only the song's entry counts; edits to the other twenty are not sent.
    if (isAllSection_) {
        editor_->editAllBeat(kSongEntry, timeSigNumerList_[kSongEntry], timeSigDenomList_[kSongEntry]);
        return;
    }
    // Absent kinds are skipped, so each entry carries its own index: with only kinds 0 and 8
    // present, the entries are for 0, 8 and 20.
    std::vector<SectionTimeSigEntry> entries;
    for (int i = 0; i < kEntries; ++i) {
        if (sectionValidity_[i])
            entries.push_back({timeSigNumerList_[i], timeSigDenomList_[i], i});
    }
    editor_->editSectionBeat(entries, selectedSectionId_);
}

} // namespace tess
