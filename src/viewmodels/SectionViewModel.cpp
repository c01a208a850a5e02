/*
 * Copies the state of the twenty section slots, the selected section's key and meter and the
 * song's tempo out of the core and republishes them as properties. A refresh runs
 * updateSectionValidity first, which fills the slots and flags, then selectSection, which settles
 * on a section and derives key and meter from it. The property setters write only the view-model's
 * own copy, so nothing set through them reaches the core.
 */
#include "viewmodels/SectionViewModel.h"

#include "document/timeSigMngr.h"
#include "engine/VelbrookCore.h"

namespace tess {

SectionViewModel::SectionViewModel(VelbrookCore* core, QObject* parent) : QObject(parent), m_core(core)
{
    // Numbers the slots up front, so an absent slot still reports its own id.
    for (int i = 0; i < kSlotCount; ++i)
        m_slots[static_cast<size_t>(i)].id = i;
}

// These setters touch one field each. setSelectedSectionId moves the number alone; selectSection
// also brings key and meter along.
#define TESS_PLAIN_SETTER(Name, Type, member, signal) \
    void SectionViewModel::Name(Type v)               \
    {                                                 \
        if (member == v)                              \
            return;                                   \
        member = v;                                   \
        emit signal();                                \
    }
TESS_PLAIN_SETTER(setSelectedSectionId, int, m_selectedSectionId, selectedSectionIdChanged)
TESS_PLAIN_SETTER(setTempo, int, m_tempo, tempoChanged)
TESS_PLAIN_SETTER(setAreAllBeatsEqual, bool, m_areAllBeatsEqual, areAllBeatsEqualChanged)
TESS_PLAIN_SETTER(setTimeSigNumerator, int, m_timeSigNumerator, timeSigNumeratorChanged)
TESS_PLAIN_SETTER(setTimeSigDenominator, int, m_timeSigDenominator, timeSigDenominatorChanged)
TESS_PLAIN_SETTER(setKeySigID, int, m_keySigID, keySigIDChanged)
#undef TESS_PLAIN_SETTER

QVariantList SectionViewModel::sectionValidity() const
{
    QVariantList out;
    out.reserve(kSlotCount);
    for (bool b : m_sectionValidity)
        out.append(b);
    return out;
}

// A short list counts as false at its end and extra entries are ignored: three entries clear flags
// 3 to 19. The slots keep their `present` marks, so isPresent does not follow this write.
void SectionViewModel::setSectionValidity(const QVariantList& v)
{
    std::array<bool, kSlotCount> next{};
    for (int i = 0; i < kSlotCount && i < v.size(); ++i)
        next[static_cast<size_t>(i)] = v[i].toBool();
    if (next == m_sectionValidity)
        return;
    m_sectionValidity = next;
    emit sectionValidityChanged();
}

const SectionViewModel::Slot* SectionViewModel::slot(int id) const
{
    if (id < 0 || id >= kSlotCount)
        return nullptr;
    return &m_slots[static_cast<size_t>(id)];
}

bool SectionViewModel::isPresent(int id) const
{
    const Slot* s = slot(id);
    return s && s->present;
}

void SectionViewModel::selectSection(int inSectionID)
{
    int id = inSectionID;
    uint32_t start = 0, end = 0;
    // Slots outside 0..19 come only from a stale page: take the first section.
    if (id < 0 || id >= kSlotCount || !m_core->getSectionRange(static_cast<uint32_t>(id), start, end))
        id = m_core->findFirstSection();
    // May still be negative after the fallback; that is kept as "nothing selected" and shows
    // kNoKey. Id and key are both stored before the first signal, so a listener reads a matching
    // pair.
    m_selectedSectionId = id;
    m_keySigID = id < 0 ? kNoKey : m_core->getSectionKey(static_cast<uint32_t>(id));
    updateTimeSignature();
    emit selectedSectionIdChanged();
    emit keySigIDChanged();
}

void SectionViewModel::updateForSmf(int firstSection)
{
    // This may move the selection itself when the old section is gone, so the caller's section is
    // selected after it and wins.
    updateSectionValidity();
    selectSection(firstSection);
    m_tempo = static_cast<int16_t>(m_core->getTempoMainA());
    emit tempoChanged();
    updateTimeSignature();
}

void SectionViewModel::updateAndSelectSection(int id)
{
    updateSectionValidity();
    selectSection(id);
}

void SectionViewModel::updateAndSelectFirstSection()
{
    updateSectionValidity();
    selectSection(m_core->findFirstSection());
}

// Depends on m_selectedSectionId being current; with a negative one the song's own meter is shown.
void SectionViewModel::updateTimeSignature()
{
    mixerMngr* mixer = m_core->getMixer();
    const timeSigMngr sigs(mixer->getSections(), &mixer->getSetup());
    const tTimeSig ts = m_selectedSectionId < 0 ? sigs.getSongTimeSignature()
                                                : sigs.getSecTimeSignature(static_cast<uint32_t>(m_selectedSectionId));
    m_timeSigNumerator = ts.numerator;
    m_timeSigDenominator = ts.denominator;
    m_areAllBeatsEqual = sigs.isUniform();
    emit timeSigNumeratorChanged();
    emit timeSigDenominatorChanged();
    emit areAllBeatsEqualChanged();
}

void SectionViewModel::updateSectionValidity()
{
    for (int i = 0; i < kSlotCount; ++i) {
        Slot& s = m_slots[static_cast<size_t>(i)];
        s.present = false;
        uint32_t start = 0, end = 0;
        const bool exists = m_core->getSectionRange(static_cast<uint32_t>(i), start, end);
        m_sectionValidity[static_cast<size_t>(i)] = exists;
        emit sectionValidityChanged();
        if (exists) {
            s.start = static_cast<int>(start);
            s.end = static_cast<int>(end);
            s.present = true;
            s.id = i;
        }
        // A selection of -1 matches no slot, so it stays until selectSection is called again.
        if (i == m_selectedSectionId && !exists)
            selectSection(m_core->findFirstSection());
    }
}

} // namespace tess
