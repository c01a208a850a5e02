/*
 * Keeps the record of one channel: sets its defaults, classifies its voice, updates its note
 * statistics from note events and answers questions about single bars. The bar queries go through
 * countNoteAt, which turns a bar out of range into a null pointer that each caller maps to its own
 * "nothing" value. updateCountNote grows the bar list as events arrive and relies on `sounding`
 * still showing the state before the event. updateAreaHalfFlags then replaces the half-bar flags
 * with what the distribution shows.
 */
#include "document/CTrkInfo.h"

#include "model/CNoteOnsetGroups.h"

#include <algorithm>

namespace tess {

// Construction goes through reset(), so a new record and a reset one cannot differ.
CTrkInfo::CTrkInfo()
{
    reset();
}

CTrkInfo::~CTrkInfo() = default;

void CTrkInfo::reset()
{
    enable = 1;
    melo = 0;
    role = 3;
    asgn.pro = {0, 0, 0};
    asgn.atri = 0;
    // Part 16 lies outside the ranges of isRhythmPart and isTonalPart, so a reset track is
    // neither.
    asgn.part = 16;
    asgn.prmMain.init();
    asgn.prmLo.init();
    asgn.prmHi.init();
    asgn.split = 0;
    asgn.qntData = tQntData{};
    distribute.clear();
    agregate.reset();
    labels.clear();
    mixerChMngr.clear();
}

void CTrkInfo::getSplitRange(uint8_t& split, uint8_t& upper) const
{
    split = asgn.split;
    upper = asgn.prmHi.ctab == 1 ? 95 : 127;
}

bool CTrkInfo::hasMixVolume() const
{
    uint8_t max = 0, min = 0;
    mixerChMngr.getMaxMin(7, max, min);
    return max > 0;
}

void CTrkInfo::copyMix(const CTrkInfo& other)
{
    mixerChMngr = other.mixerChMngr;
}

// Also disables the track and drops its melody flag; notes, assignment and role stay.
Result CTrkInfo::resetMix()
{
    enable = 0;
    melo = 0;
    mixerChMngr.clear();
    return kOk;
}

// Any one reason is enough: no notes, an `atri` of 0, 9 or 10, or a mixer maximum of 0. A track
// fresh from reset() is therefore ignored.
bool CTrkInfo::isIgnored() const
{
    if (agregate.existNote == 0 || asgn.atri == 0 || asgn.atri == 9 || asgn.atri == 10)
        return true;
    uint8_t max = 0, min = 0;
    mixerChMngr.getMaxMin(7, max, min);
    return max == 0;
}

// Program 117 counts whatever the bank. Otherwise the first byte must be one of the four banks and
// the other two must be below 128: {127, 0, 5} passes, {127, 200, 5} does not.
bool CTrkInfo::isDrumVoice() const
{
    const uint8_t msb = asgn.pro[0], lsb = asgn.pro[1], program = asgn.pro[2];
    const bool drumBank = msb == 127 || msb == 54 || msb == 62 || msb == 120;
    return (lsb < 128 && program < 128 && drumBank) || program == 117;
}

bool CTrkInfo::isDrumOrSfxVoice() const
{
    return isDrumVoice() || (asgn.pro[0] == 126 && asgn.pro[1] < 128 && asgn.pro[2] < 128);
}

// The pointer refers into the CountNote vector, so it is valid only until that list is resized, as
// updateCountNote may do.
const tCountNote* CTrkInfo::countNoteAt(int32_t bar) const
{
    if (bar < 0 || static_cast<size_t>(bar) >= agregate.CountNote.size())
        return nullptr;
    return &agregate.CountNote[static_cast<size_t>(bar)];
}

bool CTrkInfo::isNoteInFirstHalf(int32_t bar) const
{
    const tCountNote* c = countNoteAt(bar);
    return c != nullptr && (c->area & 1) != 0;
}

bool CTrkInfo::isNoteInSecondHalf(int32_t bar) const
{
    const tCountNote* c = countNoteAt(bar);
    return c != nullptr && (c->area & 2) != 0;
}

int32_t CTrkInfo::getNumNote(int32_t bar) const
{
    const tCountNote* c = countNoteAt(bar);
    return c != nullptr ? c->numNote : 0;
}

bool CTrkInfo::hasNoteAfterFirstStep(int32_t bar) const
{
    const tCountNote* c = countNoteAt(bar);
    // With fewer than two steps there is no later step, and begin() + 1 below needs at least one.
    if (c == nullptr || c->rhythm.size() < 2)
        return false;
    return std::any_of(c->rhythm.begin() + 1, c->rhythm.end(), [](uint16_t v) { return v != 0; });
}

bool CTrkInfo::hasTwoRhythmSteps(int32_t bar) const
{
    const tCountNote* c = countNoteAt(bar);
    if (c == nullptr)
        return false;
    return std::count_if(c->rhythm.begin(), c->rhythm.end(), [](uint16_t v) { return v != 0; }) >= 2;
}

// Steps {0, 5, 0} give 1 | 2 = 3, {1, 0} gives 0 and {0, 0} gives 1. The value 4 cannot arise from
// the two bits, so it is free to mean "no steps".
int32_t CTrkInfo::getFirstStepPattern(int32_t bar) const
{
    const tCountNote* c = countNoteAt(bar);
    if (c == nullptr || c->rhythm.empty())
        return 4;
    int32_t p = c->rhythm.front() == 0 ? 1 : 0;
    if (std::any_of(c->rhythm.begin() + 1, c->rhythm.end(), [](uint16_t v) { return v != 0; }))
        p |= 2;
    return p;
}

int32_t CTrkInfo::getDistributeStepCount(int32_t bar) const
{
    if (bar >= distribute.getBarCount())
        return 0;
    return distribute.getStepCount(bar);
}

Result CTrkInfo::addNoteToDistribute(uint32_t time, const std::vector<uint32_t>& barLines,
                                     bool noteOn, uint8_t note, const CNoteOnsetGroups& sounding,
                                     uint32_t stepTicks)
{
    return distribute.addNote(time, barLines, noteOn, note, sounding, stepTicks, this);
}

Result CTrkInfo::updateCountNote(int32_t bar, int32_t step, int32_t steps, uint32_t time,
                                 uint8_t note, bool noteOn, const std::vector<uint32_t>& barLines,
                                 const CNoteOnsetGroups& sounding)
{
    const auto b = static_cast<size_t>(bar);
    // The bar line after `bar` must exist too, since the middle of the bar is computed from both:
    // with three bar lines only bars 0 and 1 are accepted.
    if (bar < 0 || step < 0 || b + 1 >= barLines.size())
        return fail(1);
    auto& list = agregate.CountNote;
    const size_t before = list.size();
    // Note 60 sets bit 28 of word 1. The mask keeps the word index within the four words.
    const auto setBit = [](tCountNote& r, unsigned n) { r.NoteNo[(n / 32) & 3] |= 1u << (n % 32); };

    if (b >= before) {
        list.resize(b + 1);
        // First event in this bar. `sounding` does not include the new note yet, hence the + 1:
        // two held notes and a note-on give 3. A note-off counts the held notes only if it comes
        // after the bar line; exactly on it, nothing has sounded in this bar.
        if (noteOn) {
            list[b].numNote = sounding.countSounding() + 1;
            setBit(list[b], note);
        } else if (time > barLines[b]) {
            list[b].numNote = sounding.countSounding();
        }
    } else if (noteOn) {
        ++list[b].numNote;
        setBit(list[b], note);
    }
    tCountNote& rec = list[b];
    // 64-bit sum: bar lines near the top of the tick range must not wrap.
    const uint64_t mid = (uint64_t{barLines[b]} + barLines[b + 1]) / 2;
    // In a bar from 0 to 1920 the middle is 960: time 959 sets bit 0, time 960 sets bit 1.
    rec.area |= time < mid ? 1 : 2;
    if (noteOn) {
        // The step list is sized when a note first needs it. A step still beyond the end is
        // dropped, not written outside the vector.
        if (static_cast<size_t>(step) >= rec.rhythm.size() && steps > 0)
            rec.rhythm.resize(static_cast<size_t>(steps), 0);
        if (static_cast<size_t>(step) < rec.rhythm.size())
            rec.rhythm[static_cast<size_t>(step)] |= static_cast<uint16_t>(1u << (note % 12));
    }
    // Bars that this event skipped over: whatever sounds, sounds through them.
    for (size_t j = before; j < b; ++j) {
        // If the list had 2 bars and this event is in bar 5, bars 2, 3 and 4 are filled here.
        // `before` was taken ahead of the resize for this; when the bar already existed the loop
        // does not run.
        tCountNote& r = list[j];
        r.numNote = sounding.countSounding();
        for (unsigned n = 0; n < 128; ++n) {
            if (sounding.isSounding(static_cast<uint8_t>(n))) {
                setBit(r, n);
                r.area |= 3;
            }
        }
    }
    return kOk;
}

// Overrides the bits updateCountNote set from event times with the distribution as it stands at
// this call. Only bars present in both lists change, and other bits of `area` are kept.
Result CTrkInfo::updateAreaHalfFlags()
{
    const size_t n = std::min(distribute.bars.size(), agregate.CountNote.size());
    for (size_t b = 0; b < n; ++b) {
        uint8_t& area = agregate.CountNote[b].area;
        const auto bar = static_cast<int32_t>(b);
        area = static_cast<uint8_t>(distribute.hasSoundInFirstHalf(bar) ? area | 1 : area & ~1);
        area = static_cast<uint8_t>(distribute.hasSoundInSecondHalf(bar) ? area | 2 : area & ~2);
    }
    return kOk;
}

// Drops every DBC entry equal to one of `pairs` and keeps the order of the rest. CountNote is not
// touched, also when called through removeCountNotes.
void CTrkInfo::removeDbcPairs(const std::vector<tNoteBar>& pairs)
{
    auto& dbc = agregate.DBC;
    dbc.erase(std::remove_if(dbc.begin(), dbc.end(),
                             [&](const tNoteBar& e) {
                                 return std::find(pairs.begin(), pairs.end(), e) != pairs.end();
                             }),
              dbc.end());
}

} // namespace tess
