// Part assignment: rhythm recommendations, recommendations from attributes,
// assignment from recommendations, markers and user edits.
#include "engine/parts/partAssigner.h"

#include "engine/parts/estimateMelodyPart.h"
#include "model/NameTables.h"

#include <algorithm>

namespace tess {

namespace {

constexpr uint8_t kChannels = 16;
constexpr uint8_t kCh9 = 8;  // MIDI channel 9
constexpr uint8_t kCh10 = 9; // MIDI channel 10
constexpr uint32_t kKinds = 20;
// Leftover channels are offered the parts in this order, and the first free one wins.
constexpr std::array<uint8_t, 7> kFallbackParts = {kPartC1, kPartC2, kPartPad, kPartP1, kPartP2, kPartBass, kPartR1};

bool startsWith(const std::string& s, std::string_view prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

uint8_t channelsOf(const CFabricateSec& list, int32_t sec)
{
    return static_cast<uint8_t>(std::clamp(list.getTrkInfoCount(sec), 0, int32_t{kChannels}));
}

// Gives two answers: the return value says whether the channel carries the kIndependent mark in
// the section, hasEntry whether cond covers the section at all. The callers differ in how they
// treat a section without an entry.
bool holdsMark(const partAssigner::tVecCondSec& cond, int32_t sec, uint8_t ch, bool& hasEntry)
{
    hasEntry = sec >= 0 && static_cast<size_t>(sec) < cond.size();
    if (!hasEntry || ch >= kChannels)
        return false;
    const auto& marks = cond[static_cast<size_t>(sec)][ch];
    return std::find(marks.begin(), marks.end(), partAssigner::kIndependent) != marks.end();
}

} // namespace

// config is kept as a pointer and read without a null test, so it must stay valid for as long as
// the assigner is used.
partAssigner::partAssigner(const OrvathConfig* config, bool olderFormat, bool fillAcmp)
    : m_config(config), m_olderFormat(olderFormat), m_fillAcmp(fillAcmp)
{
}

partAssigner::~partAssigner() = default;

bool partAssigner::isSongMelody(const CInfoSmf& info, uint8_t ch)
{
    return info.isTrkMelo(ch);
}

// Gathers the options and turns the list's answer around, since 0 means no objection. forceEnable
// passes over the song's enable flag, and allowMonoMelo replaces the configured asgnSoloMelody by
// 1.
bool partAssigner::inCondition(const CInfoSmf& info, const CFabricateSec& list, int32_t sec, uint8_t ch,
                               bool forceEnable, bool allowMonoMelo) const
{
    tCondOpt opt;
    opt.checkPb = m_config->inhibitHasPbForPart;
    opt.allowMonoMelo = allowMonoMelo ? 1 : m_config->asgnSoloMelody;
    const bool enable = forceEnable || info.isTrkEnable(ch);
    return list.isTrkOutOfCondition(sec, ch, enable, opt) == 0;
}

bool partAssigner::inConditionAnywhere(const CInfoSmf& info, const CFabricateSec& list, uint8_t ch) const
{
    for (int32_t s = 0; s < static_cast<int32_t>(list.sections.size()); ++s)
        if (ch < channelsOf(list, s) && inCondition(info, list, s, ch, false, false))
            return true;
    return false;
}

// Recommends kPartR2 for channel 10 as soon as one section accepts the channel. Only with a drum
// bank is the part also written at once into each accepting section.
void partAssigner::recommendRhythm2(const CInfoSmf& info, CFabricateSec& list, chConv& conv) const
{
    if (info.getTrkInfoCount() <= 9)
        return;
    const auto count = static_cast<int32_t>(list.sections.size());
    int32_t first = -1;
    for (int32_t s = 0; s < count && first < 0; ++s)
        if (kCh10 < channelsOf(list, s) && inCondition(info, list, s, kCh10, false, false))
            first = s;
    if (first < 0)
        return;
    conv.setRecommendPart(kCh10, kPartR2, true);
    if (!info.isTrkDrumBank(kCh10))
        return;
    for (int32_t s = 0; s < count; ++s)
        if (kCh10 < channelsOf(list, s) && inCondition(info, list, s, kCh10, false, false))
            list.setTrkPart(s, kCh10, kPartR2);
}

// Looks for one drum or sfx channel to recommend as kPartR1: channel 9 first, then the others from
// the lowest up, without channel 10, which recommendRhythm2 handles. The first hit ends the
// search, so a call makes at most one recommendation.
void partAssigner::recommendRhythm1(const CInfoSmf& info, const CFabricateSec& list, chConv& conv) const
{
    const auto count = static_cast<int32_t>(list.sections.size());
    auto drumIn = [&](uint8_t ch, int32_t s) {
        const CTrkInfo* t = list.getTrkInfo(s, ch);
        return t && ch < channelsOf(list, s) && inCondition(info, list, s, ch, false, false) && t->isDrumOrSfxVoice();
    };
    if (info.getTrkInfoCount() >= 9) {
        for (int32_t s = 0; s < count; ++s)
            if (drumIn(kCh9, s)) {
                conv.setRecommendPart(kCh9, kPartR1, m_fillAcmp);
                return;
            }
    }
    const auto songChannels = static_cast<uint8_t>(std::clamp(info.getTrkInfoCount(), 0, int32_t{kChannels}));
    for (uint8_t ch = 0; ch < songChannels; ++ch) {
        if (ch == kCh9 || ch == kCh10)
            continue;
        for (int32_t s = 0; s < count; ++s)
            if (drumIn(ch, s)) {
                conv.setRecommendPart(ch, kPartR1, m_fillAcmp);
                return;
            }
    }
}

// Hands out parts in four passes, each seeing what the earlier ones took: channels with exactly
// one attribute, the first attribute of the others, their further attributes, and last the
// fallback parts. Channels with a single attribute thus choose before more flexible ones. Once a
// channel has a part it is no longer eligible.
void partAssigner::recommendParts(const CInfoSmf& info, const CFabricateSec& list, chConv& conv, bool hard,
                                  const std::array<std::vector<std::pair<uint8_t, int32_t>>, 16>& atri) const
{
    auto eligible = [&](uint8_t ch) {
        // The hard round takes only channels that conv reports as insertion parts; the soft round
        // has no such limit.
        return ch != kCh10 && !isSongMelody(info, ch) && conv.getRecommendPart(ch, hard) == kPartNone &&
               (!hard || conv.isInsertionPart(ch));
    };
    auto isFree = [&](uint8_t part) { return conv.findChByRecommendPart(part, false) == chConv::kNone; };
    auto recommendFor = [&](uint8_t ch, uint8_t a) {
        uint8_t part = kPartNone;
        switch (a) {
        case kAtriPad: part = isFree(kPartPad) ? kPartPad : kPartNone; break;
        case kAtriBass: part = isFree(kPartBass) ? kPartBass : kPartNone; break;
        // Two Melody channels get kPartP1 and kPartP2; a third gets nothing here and has to wait
        // for a later pass.
        case kAtriMelody: part = isFree(kPartP1) ? kPartP1 : isFree(kPartP2) ? kPartP2 : kPartNone; break;
        case kAtriChord:
        case kAtriMeloChord:
        case kAtriArpeggio: part = isFree(kPartC1) ? kPartC1 : isFree(kPartC2) ? kPartC2 : kPartNone; break;
        default: break;
        }
        if (part == kPartNone)
            return false;
        conv.setRecommendPart(ch, part, hard);
        return true;
    };
    for (uint8_t ch = 0; ch < kChannels; ++ch)
        if (eligible(ch) && atri[ch].size() == 1)
            recommendFor(ch, atri[ch][0].first);
    for (uint8_t ch = 0; ch < kChannels; ++ch)
        if (eligible(ch) && !atri[ch].empty())
            recommendFor(ch, atri[ch][0].first);
    for (uint8_t ch = 0; ch < kChannels; ++ch)
        for (size_t k = 1; k < atri[ch].size() && eligible(ch); ++k)
            if (recommendFor(ch, atri[ch][k].first))
                break;
    for (uint8_t ch = 0; ch < kChannels; ++ch) {
        // Attributes no longer matter here, but a channel that no section accepts must not use up
        // a part.
        if (!eligible(ch) || !inConditionAnywhere(info, list, ch))
            continue;
        for (uint8_t part : kFallbackParts) {
            if (part == kPartR1 && m_fillAcmp)
                continue;
            if (isFree(part)) {
                conv.setRecommendPart(ch, part, hard);
                break;
            }
        }
    }
}

// Writes the recommendations into the sections. A channel without a recommendation keeps the part
// it already has there.
void partAssigner::assignStylePartByChConv(const CInfoSmf& info, CFabricateSec& list, const chConv& conv,
                                           const tVecCondSec& cond, bool unison) const
{
    for (int32_t s = 0; s < static_cast<int32_t>(list.sections.size()); ++s) {
        for (uint8_t ch = 0; ch < channelsOf(list, s); ++ch) {
            if (isSongMelody(info, ch) || ch >= info.getTrkInfoCount() || !inCondition(info, list, s, ch, false, false))
                continue;
            bool hasEntry = false;
            // holdsMark has to run before hasEntry is read, which the order of the && ensures. An
            // unmarked channel is skipped only when cond covers the section; without an entry the
            // section is assigned as if unison were off.
            if (unison && !holdsMark(cond, s, ch, hasEntry) && hasEntry)
                continue;
            const uint8_t part = m_fillAcmp ? conv.getRecommendPartSoftFirst(ch) : conv.getRecommendPart(ch, false);
            if (part < kPartNone)
                list.setTrkPart(s, ch, part);
        }
    }
}

// Gives each channel still without a part in this section the first fallback part that is not
// taken, from the highest channel down. If all are taken the channel stays without one, which is
// no error.
Result partAssigner::chooseAssignStylePartRemain(const CInfoSmf& info, CFabricateSec& list, const chConv& conv,
                                                 const tVecCondSec& cond, int32_t sec) const
{
    if (!list.getSecInfo(sec))
        return fail(1);
    const bool unison = m_config->allowSubMelody == 0;
    for (uint8_t ch = channelsOf(list, sec); ch-- > 0;) {
        // A channel without a song record has nothing to play.
        if (ch >= info.getTrkInfoCount() || !inCondition(info, list, sec, ch, false, false))
            continue;
        bool hasEntry = false;
        // Stricter than assignStylePartByChConv: a section without an entry is skipped as well,
        // because only a mark lets the channel through.
        if (unison && !holdsMark(cond, sec, ch, hasEntry))
            continue;
        if (list.getTrkPart(sec, ch) != kPartNone)
            continue;
        for (uint8_t part : kFallbackParts) {
            if (part == kPartR1 && m_fillAcmp)
                continue;
            // A part is taken if a channel has it as hard recommendation, or as soft one when it
            // has no hard one and is an insertion part, even if that channel has no part in this
            // section. Parts already used in the section are taken too.
            bool taken = false;
            for (uint8_t j = 0; j < kChannels && !taken; ++j) {
                const uint8_t hard = conv.getRecommendPart(j, true);
                taken = hard == part ||
                        (hard == kPartNone && conv.getRecommendPart(j, false) == part && conv.isInsertionPart(j));
            }
            for (uint8_t j = 0; j < channelsOf(list, sec) && !taken; ++j)
                taken = list.getTrkPart(sec, j) == part;
            if (!taken) {
                list.setTrkPart(sec, ch, part);
                break;
            }
        }
    }
    return kOk;
}

Result partAssigner::assignByRecommendation(const CInfoSmf& info, CFabricateSec& list, chConv& conv,
                                            const tVecCondSec& cond) const
{
    // Attributes per channel over the sections (Endings aside).
    std::array<std::vector<std::pair<uint8_t, int32_t>>, 16> atri;
    for (int32_t s = 0; s < static_cast<int32_t>(list.sections.size()); ++s) {
        // Endings only stay out of the tally; the assignment further down still covers them.
        if (startsWith(list.sections[static_cast<size_t>(s)].name, "Ending"))
            continue;
        for (uint8_t ch = 0; ch < channelsOf(list, s); ++ch) {
            if (isSongMelody(info, ch))
                continue;
            const uint8_t a = list.getTrkAtri(s, ch);
            if (a == kAtriNone)
                continue;
            auto it = std::find_if(atri[ch].begin(), atri[ch].end(), [&](const auto& p) { return p.first == a; });
            if (it == atri[ch].end())
                atri[ch].emplace_back(a, 1);
            else
                ++it->second;
        }
    }
    // Pairs compare by attribute first, and an attribute occurs once per channel, so the lists end
    // up in numeric order of the attributes. The section count does not decide what is tried
    // first: {2, 1} comes before {3, 6}.
    for (auto& l : atri)
        std::stable_sort(l.begin(), l.end());
    // The hard round goes first, so insertion channels choose their parts before the rest.
    recommendParts(info, list, conv, true, atri);
    recommendParts(info, list, conv, false, atri);
    assignStylePartByChConv(info, list, conv, cond, m_config->allowSubMelody == 0);
    // Has to follow the recommendations, since it fills only channels whose part is still
    // kPartNone.
    if (m_config->allowCrossAsgn) {
        for (int32_t s = 0; s < static_cast<int32_t>(list.sections.size()); ++s)
            if (const Result c = chooseAssignStylePartRemain(info, list, conv, cond, s))
                return nest8(c, 0x15);
    }
    return kOk;
}

// Derives the channel tables from the parts now in the list, so it must follow the last part
// change. The first failure ends the walk, with the earlier tables already written.
Result partAssigner::assignAllCtabParams(CFabricateSec& list) const
{
    for (int32_t s = 0; s < static_cast<int32_t>(list.sections.size()); ++s) {
        const CSecInfo* sec = list.getSecInfo(s);
        if (!sec)
            continue;
        const uint8_t channels = channelsOf(list, s);
        for (uint8_t ch = 0; ch < channels; ++ch) {
            const uint8_t part = list.getTrkPart(s, ch);
            if (part >= kPartNone)
                continue;
            if (const Result c = assignCtabParams(s, ch, part, m_config->defaultConvMode, m_config->introTest != 0,
                                                  m_config->estimateSplit, list))
                return nest(c, 1);
        }
        if (m_olderFormat || sec->isIntro() || sec->isEnding())
            continue;
        // One drum channel keeps the cymbals.
        uint8_t chosen = kCh10;
        // Channel 10 stays the choice if it has crash notes or if no drum channel has any;
        // otherwise the lowest drum channel with crash notes takes over.
        if (!list.hasTrkCrashNote(s, kCh10)) {
            for (uint8_t ch = 0; ch < channels; ++ch)
                if (list.hasTrkCrashNote(s, ch) && sec->isTrkCtabDrum(ch)) {
                    chosen = ch;
                    break;
                }
        }
        const uint32_t kind = list.getSecKind(s);
        // If the chosen channel has no drum table itself, none gets 6 and every drum channel gets
        // 7.
        for (uint8_t ch = 0; ch < channels; ++ch)
            if (list.getSecInfo(s)->isTrkCtabDrum(ch))
                list.setTrkCtab(kind, ch, 1, ch == chosen ? 6 : 7);
    }
    return kOk;
}

// Runs the whole automatic assignment. Rhythm recommendations come first so that recommendParts
// finds those channels and parts taken; the channel tables come last because they depend on the
// final parts. The nest code tells which step failed, and changes made before a failure stay in
// list.
Result partAssigner::assignStyleParts(const CInfoSmf& info, CFabricateSec& list, mixerMngr& mixer) const
{
    chConv& conv = mixer.getChConv();
    recommendRhythm2(info, list, conv);
    recommendRhythm1(info, list, conv);
    tVecCondSec cond;
    if (const Result c = buildVecCondSec(info, list, cond))
        return nest(c, 3);
    if (const Result c = assignByRecommendation(info, list, conv, cond))
        return nest(c, 4);
    if (const Result c = conv.updatePartAssgn(list))
        return nest(c, 5);
    if (const Result c = conv.buildEnableAndIns(mixer.getSetup(), list))
        return nest(c, 6);
    if (const Result c = assignAllCtabParams(list))
        return nest(c, 7);
    return kOk;
}

Result partAssigner::assignStylePartsByMarker(const CInfoSmf& info, CFabricateSec& list, mixerMngr& mixer) const
{
    for (int32_t s = 0; s < static_cast<int32_t>(list.sections.size()); ++s) {
        for (uint8_t ch = 0; ch < channelsOf(list, s); ++ch) {
            // The two true arguments pass over the enable flag and the solo melody setting, so a
            // marker can also reach a channel that is disabled in the song.
            if (!inCondition(info, list, s, ch, true, true))
                continue;
            const int32_t slot = info.partMarkers.getPartSlotOfChannel(ch);
            if (slot < kPartR1 || slot >= kPartNone)
                continue;
            const auto part = static_cast<uint8_t>(slot);
            // In fill sections of this mode parts from kPartBass upwards are not written, and the
            // channel keeps the part it had.
            if (m_fillAcmp && list.isSecFill(s) && part >= kPartBass)
                continue;
            list.setTrkPart(s, ch, part);
        }
    }
    chConv& conv = mixer.getChConv();
    if (const Result c = conv.updatePartAssgn(list))
        return nest(c, 5);
    if (const Result c = conv.buildEnableAndIns(mixer.getSetup(), list))
        return nest(c, 6);
    if (const Result c = assignAllCtabParams(list))
        return nest(c, 7);
    return kOk;
}

// Like assignStyleParts, but it respects a kPartR1 recommendation already held by an insertion
// channel and does not call updatePartAssgn. The nest codes 5 and 6 therefore stand for other
// steps than there.
Result partAssigner::assignSectionParts(const CInfoSmf& info, CFabricateSec& list, mixerMngr& mixer) const
{
    chConv& conv = mixer.getChConv();
    recommendRhythm2(info, list, conv);
    bool haveR1 = false;
    for (uint8_t ch = 0; ch < kChannels; ++ch)
        haveR1 = haveR1 || (conv.getRecommendPart(ch, false) == kPartR1 && conv.isInsertionPart(ch));
    if (!haveR1)
        recommendRhythm1(info, list, conv);
    tVecCondSec cond;
    if (const Result c = buildVecCondSec(info, list, cond))
        return nest(c, 3);
    if (const Result c = assignByRecommendation(info, list, conv, cond))
        return nest(c, 4);
    if (const Result c = conv.buildEnableAndIns(mixer.getSetup(), list))
        return nest(c, 5);
    if (const Result c = assignAllCtabParams(list))
        return nest(c, 6);
    return kOk;
}

// Writes one part, and the channel table if asked, into the section found for slot. A part at or
// above kPartNone is stored as kPartNone, and an unknown slot fails before anything changes.
Result partAssigner::assignPartInSlot(uint32_t slot, uint8_t channel, uint8_t part, bool withCtab,
                                      CFabricateSec& list) const
{
    if (slot >= kKinds)
        return fail(2);
    const int32_t sec = list.findSecIndex(slot);
    if (sec < 0)
        return fail(2);
    const uint8_t p = part >= kPartNone ? kPartNone : part;
    // A refused channel table leaves the section as it was, part included.
    const CSecInfo kept = list.sections[static_cast<size_t>(sec)];
    list.setTrkPart(sec, channel, p);
    if (withCtab) {
        if (const Result c = assignCtabParams(sec, channel, p, m_config->defaultConvMode, m_config->introTest != 0,
                                              m_config->estimateSplit, list)) {
            list.setSecInfo(sec, kept);
            return nest(c, 1);
        }
    }
    return kOk;
}

// With m_fillAcmp the edit is first tried on a copy, so a failure or a fill rhythm conflict is
// reported while list is still as it was; only then is it repeated on list. Without that mode no
// conflict test is made.
Result partAssigner::assignPart(uint32_t slot, uint8_t channel, uint8_t part, bool withCtab, CFabricateSec& list,
                                uint8_t& reason) const
{
    reason = kReasonNone;
    if (m_fillAcmp) {
        CFabricateSec copy(list);
        if (const Result c = assignPartInSlot(slot, channel, part, withCtab, copy)) {
            reason = kReasonOther;
            return nest(c, 1);
        }
        if (copy.hasFillRhythmConflict()) {
            reason = kReasonFillConflict;
            return fail(2);
        }
    }
    if (const Result c = assignPartInSlot(slot, channel, part, withCtab, list)) {
        reason = kReasonOther;
        return nest(c, 3);
    }
    return kOk;
}

// Works on a copy and writes it back only at the end, so a failed table or a conflict leaves list
// as it was. An unknown slot or a channel outside the section swaps nothing, yet returns kOk if no
// conflict is found.
Result partAssigner::swapParts(uint32_t slot, uint8_t channelA, uint8_t channelB, CFabricateSec& list,
                               uint8_t& reason) const
{
    reason = kReasonNone;
    CFabricateSec copy(list);
    const int32_t sec = slot < kKinds ? copy.findSecIndex(slot) : -1;
    if (sec >= 0 && channelA < channelsOf(copy, sec) && channelB < channelsOf(copy, sec)) {
        const uint8_t a = copy.getTrkPart(sec, channelA);
        const uint8_t b = copy.getTrkPart(sec, channelB);
        copy.setTrkPart(sec, channelA, b);
        copy.setTrkPart(sec, channelB, a);
        // Both parts are exchanged before either table is built, so each table sees the final
        // parts. The arguments are fixed here, not taken from the configuration.
        if (const Result c = assignCtabParams(sec, channelA, b, 0, false, 2, copy))
            return nest(c, 1);
        if (const Result c = assignCtabParams(sec, channelB, a, 0, false, 2, copy))
            return nest(c, 2);
    }
    if (m_fillAcmp && copy.hasFillRhythmConflict()) {
        reason = kReasonFillConflict;
        return fail(2);
    }
    list = copy;
    return kOk;
}

} // namespace tess
