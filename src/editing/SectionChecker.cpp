/*
 * Decides which sections may be played, and gives a section a meter while fitting its range to
 * whole bars. Each answer is read afresh from the core, so results follow every change to the
 * document. Setting a meter runs through most of the routines: a missing section is created, the
 * meter stored, the range read back, snapped in that meter and written again.
 */
#include "editing/SectionChecker.h"

#include "document/timeSigMngr.h"
#include "engine/VelbrookCore.h"
#include "model/CSmfUtilTimePos.h"
#include "viewmodels/AppSeams.h"

namespace tess {

namespace {
constexpr int kMainCount = 4;

uint16_t divisionOf(VelbrookCore& core)
{
    return static_cast<uint16_t>(core.getSmfInfo()->division);
}

timeSigMngr meters(VelbrookCore& core)
{
    return timeSigMngr(&core.getAnadInfo()->fabriSec, &core.getMixer()->getSetup());
}
} // namespace

bool SectionChecker::isSectionPresent(int kind) const
{
    // A negative kind would turn into a huge unsigned number in the cast below.
    if (kind < 0)
        return false;
    uint32_t s = 0, e = 0;
    return m_core->getSectionRange(static_cast<uint32_t>(kind), s, e);
}

// A fill belongs to the main four kinds below it: fill 6 needs main 2.
bool SectionChecker::isFillWithoutMain(int kind) const
{
    return isFillSection(kind) && !isSectionPresent(kind - kFirstFill);
}

bool SectionChecker::isMainWithFill(int kind) const
{
    return kind >= 0 && kind < kMainCount && isSectionPresent(kind + kFirstFill);
}

bool SectionChecker::hasMainSection() const
{
    bool any = false;
    for (int k = 0; k < kMainCount; ++k)
        any = isSectionPresent(k) || any;
    return any;
}

bool SectionChecker::hasFillRhythmConflict() const
{
    return m_core->hasFillRhythmConflict();
}

bool SectionChecker::hasTrackAttribute(int kind, int channel) const
{
    if (kind < 0 || channel < 0 || channel > 15)
        return false;
    const uint8_t atri = m_core->getSectionTrackAtri(static_cast<uint32_t>(kind), static_cast<uint8_t>(channel));
    return atri >= 1 && atri <= 11;
}

// The order of the tests matters: an ending passes at once during playback, but from standstill it
// needs a main section, as intros and cross fills do. A fill needs its own main, not just any.
bool SectionChecker::canPlaySection(int kind, bool isPlaying) const
{
    if (isFillSection(kind))
        return isSectionPresent(kind - kFirstFill);
    if (isEndingSection(kind) && isPlaying)
        return true;
    if (isIntroSection(kind) || isCrossFillSection(kind) || isEndingSection(kind))
        return hasMainSection();
    if (kind >= 0 && kind < kMainCount)
        return isSectionPresent(kind);
    return false;
}

uint32_t SectionChecker::barLength(tTimeSig ts) const
{
    if (ts.denominator == 0)
        return 0;
    // Length of one beat times the number of beats. With a division of 480, 6/8 gives 480 * 4 / 8
    // = 240 and then 240 * 6 = 1440.
    return static_cast<uint32_t>(divisionOf(*m_core) * 4u / ts.denominator) * ts.numerator;
}

uint32_t SectionChecker::snapNear(int kind, uint32_t position, uint32_t origin, uint32_t bars) const
{
    const tTimeSig ts = meters(*m_core).getSecTimeSignature(static_cast<uint32_t>(kind));
    return CSmfUtilTimePos::snapToBar(divisionOf(*m_core), ts, position, origin, bars);
}

int32_t SectionChecker::createOneBarSection(int kind, tTimeSig ts)
{
    uint32_t position = 0, songEnd = 0;
    appSeams().smfGetPlayPosition(&position);
    appSeams().smfGetEndTime(&songEnd);
    const uint32_t bar = barLength(ts);
    uint32_t start = position;
    uint32_t end = CSmfUtilTimePos::snapToBar(divisionOf(*m_core), ts, position, position, 1);
    // The section is moved back to end with the song. With a bar of 1920 and a song end of 10000
    // it becomes 8080..10000.
    if (end > songEnd) {
        end = songEnd;
        // A song shorter than a bar: the section starts at 0 instead of
        // wrapping below it.
        start = songEnd >= bar ? songEnd - bar : 0;
    }
    discard(m_core->updateSection(static_cast<uint32_t>(kind), start, end), "best-effort");
    return 0;
}

int32_t SectionChecker::snapSectionRange(int kind, uint32_t& begin, uint32_t& end)
{
    if (!isSectionPresent(kind))
        return 0;
    const uint32_t bar = barLength(meters(*m_core).getSecTimeSignature(static_cast<uint32_t>(kind)));
    // These kinds keep their end and move their begin; mains and endings keep their begin and move
    // their end.
    if (isFillSection(kind) || isIntroSection(kind) || isCrossFillSection(kind)) {
        begin = snapNear(kind, begin, end, isLengthLimited(kind) ? 1 : 0);
        // The snapped begin must stay before the end; otherwise the section becomes one bar long,
        // cut off at 0 if the end lies within the first bar.
        if (begin >= end)
            begin = end >= bar ? end - bar : 0;
    } else {
        end = snapNear(kind, end, begin, 0);
        if (end <= begin)
            end = begin + bar;
    }
    return 0;
}

int32_t SectionChecker::applySectionTimeSignature(int kind, tTimeSig ts)
{
    const auto slot = static_cast<uint32_t>(kind);
    if (isSectionPresent(kind)) {
        const tTimeSig now = meters(*m_core).getSecTimeSignature(slot);
        // The same meter again changes nothing and does not mark the style dirty.
        if (now.numerator == ts.numerator && now.denominator == ts.denominator)
            return 0;
    } else {
        createOneBarSection(kind, ts);
    }
    timeSigMngr m = meters(*m_core);
    m.setSecTimeSignature(ts, slot); // a missing section shows in the range read below
    uint32_t begin = 0, end = 0;
    if (!m_core->getSectionRange(slot, begin, end))
        return kNoSection;
    // Must follow the storing of the meter, because the snapping reads the meter from the section
    // itself.
    snapSectionRange(kind, begin, end);
    discard(m_core->updateSection(slot, begin, end), "best-effort");
    m_core->styleDirty = true;
    return 0;
}

} // namespace tess
