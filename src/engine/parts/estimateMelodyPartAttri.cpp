// Attribute estimation of the melody estimation: from the note counts of the
// analysed image and the note distribution of the song.
#include "engine/parts/estimateMelodyPart.h"

#include "document/CDistributeInfo.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace tess {

namespace {

// The highest note that stepSets marks, so higher cells count neither as attacks nor as sounding
// in the tests below.
constexpr uint8_t kTopNote = 94;     // the distribution tests look at notes up to here
constexpr int32_t kBarSteps = 32;    // steps are numbered bar * 32 + step
constexpr double kChordBarRatio = 0.6;
constexpr double kPolyStepRatio = 0.3;
constexpr uint8_t kProgSfxAbove = 94;
constexpr uint8_t kProgSynthDrum = 117;

// A set of note numbers 0..127 in two words: the tests below build two per
// distribution step of the whole song.
struct tNoteSet {
    std::array<uint64_t, 2> words{};

    void reset() { words = {}; }
    void set(unsigned n) { words[n >> 6] |= uint64_t{1} << (n & 63); }
    bool none() const { return (words[0] | words[1]) == 0; }
    bool any() const { return !none(); }
    // Three or more notes, without counting them all.
    bool atLeastThree() const
    {
        // low &= low - 1 clears the lowest set bit, so each round takes one note away, from the
        // low word first. Running out before the third round means fewer than three notes.
        uint64_t low = words[0], high = words[1];
        for (int n = 0; n < 3; ++n) {
            if (low != 0)
                low &= low - 1;
            else if (high != 0)
                high &= high - 1;
            else
                return false;
        }
        return true;
    }
    bool operator!=(const tNoteSet& other) const { return words != other.words; }
};

bool isDrumKitVoice(uint8_t msb, uint8_t lsb, uint8_t program)
{
    return (msb == 54 || msb == 62 || msb == 120 || msb == 127) && lsb < 128 && program < 128;
}

// Attack and sounding sets of one distribution step over [from, 94].
void stepSets(const CDistributeInfo::tStepRow& row, uint8_t from, tNoteSet& attack, tNoteSet& sounding)
{
    // Both sets are emptied before the range test, so a start note above 94 gives two empty sets,
    // not those of the previous step.
    attack.reset();
    sounding.reset();
    const auto mark = [&](unsigned n) {
        const uint8_t c = row[n];
        if (CDistributeInfo::isAttack(c))
            attack.set(n);
        if (c >= 1 && c <= 9)
            sounding.set(n);
    };
    if (from > kTopNote)
        return;
    // The word path numbers bytes from the least significant end, which matches the note order on
    // little-endian machines only; others visit the cells one at a time.
    if constexpr (std::endian::native != std::endian::little) {
        for (unsigned n = from; n <= kTopNote; ++n)
            mark(n);
        return;
    }
    // Most rows are empty: the cells from..94 as words of eight (byte k of
    // word i is note 8i + k), tested all at once; then in a word with cells
    // set only its non-zero bytes.
    constexpr unsigned kWords = (kTopNote + 8) / 8;
    // kWords is (94 + 8) / 8 = 12, so 96 cells are copied and the row must hold at least that
    // many.
    std::array<uint64_t, kWords> words;
    std::memcpy(words.data(), row.data(), sizeof words);
    const unsigned first = from / 8;
    // Blanks the cells below the start note in its word: for from = 60, first is 7 and the shift
    // is 32, which clears notes 56..59.
    words[first] &= ~uint64_t{0} << (8 * (from % 8));
    // The last word covers notes 88..95; the shift is 8 * (96 - 1 - 94) = 8, which clears note 95.
    words[kWords - 1] &= ~uint64_t{0} >> (8 * (kWords * 8 - 1 - kTopNote));
    uint64_t any = 0;
    for (unsigned i = first; i < kWords; ++i)
        any |= words[i];
    if (any == 0)
        return;
    for (unsigned i = first; i < kWords; ++i) {
        uint64_t word = words[i];
        while (word != 0) {
            const auto byte = static_cast<unsigned>(std::countr_zero(word)) / 8;
            mark(8 * i + byte);
            // Clears the whole byte, not just the bit found, so a cell with several bits set is
            // marked once.
            word &= ~(uint64_t{0xFF} << (8 * byte));
        }
    }
}

// Tallies of one channel from a given note upwards, which the arpeggio and melody tests turn into
// ratios. gaps[d] counts neighbouring attacks d steps apart; gapSum is how many gaps were counted,
// not their total length, and gapLargest is how often the commonest gap occurs.
struct tSequenceCounts {
    int32_t attacks = 0;  // A: steps with an attack
    int32_t changes = 0;  // C: attack sets that differ from the previous one
    std::array<int32_t, kBarSteps> gaps{};
    int32_t gapSum = 0;
    int32_t gapLargest = 0;
    int32_t sounding = 0; // S
    int32_t poly = 0;     // P: steps with three or more sounding notes
};

tSequenceCounts countSequence(const CTrkInfo& song, uint8_t from)
{
    tSequenceCounts k;
    tNoteSet previous;
    int64_t previousStep = -1;
    tNoteSet attack, sounding;
    const auto& bars = song.distribute.bars;
    for (size_t b = 0; b < bars.size(); ++b) {
        const int32_t steps = song.getDistributeStepCount(static_cast<int32_t>(b));
        for (int32_t s = 0; s < steps && static_cast<size_t>(s) < bars[b].size(); ++s) {
            stepSets(bars[b][static_cast<size_t>(s)], from, attack, sounding);
            if (sounding.any()) {
                ++k.sounding;
                if (sounding.atLeastThree())
                    ++k.poly;
            }
            if (attack.none())
                continue;
            ++k.attacks;
            // This number keeps rising only while no bar has more than 32 steps, which the gap
            // index relies on. A shorter bar leaves a jump: step 0 after step 23 of a 24-step bar
            // is 9 further on.
            const int64_t at = static_cast<int64_t>(b) * kBarSteps + s;
            if (previousStep >= 0) {
                if (attack != previous)
                    ++k.changes;
                const int64_t gap = at - previousStep;
                // A gap of 32 steps or more has no slot in gaps and stays out of gapSum too, so a
                // long rest does not dilute the share of the commonest gap.
                if (gap < kBarSteps) {
                    ++k.gaps[static_cast<size_t>(gap)];
                    ++k.gapSum;
                }
            } else {
                // The first attack counts as a change, so four identical strikes give 1 change in
                // 4 attacks, a ratio of 0.25.
                ++k.changes;
            }
            previous = attack;
            previousStep = at;
        }
    }
    for (int32_t g : k.gaps)
        k.gapLargest = std::max(k.gapLargest, g);
    return k;
}

} // namespace

namespace {

// Zero denominators make the tests false, never a division by zero.
bool arpeggioLike(const tSequenceCounts& k, const OrvathConfig& config)
{
    if (k.attacks <= 2 || k.gapSum == 0)
        return false;
    // An arpeggio keeps changing notes at an even pace: attacks at steps 0, 4, 8, 12 and 18 have
    // three gaps of 4 among four, a share of 0.75 to compare with meloRatio7.
    return static_cast<double>(k.changes) / k.attacks > config.meloRatio6 &&
           static_cast<double>(k.gapLargest) / k.gapSum > config.meloRatio7;
}

bool melodyLike(const tSequenceCounts& k, bool monoMelo, const OrvathConfig& config)
{
    if (k.sounding > 0 && monoMelo)
        return true;
    const bool changing = k.attacks > 2 && static_cast<double>(k.changes) / k.attacks > config.meloRatio6;
    const bool irregular = k.gapSum > 0 && static_cast<double>(k.gapLargest) / k.gapSum < config.meloRatio7;
    // Changing notes or an uneven pace is enough, but the share of sounding steps with three or
    // more notes must stay below 0.3.
    return (changing || irregular) && k.sounding > 0 && static_cast<double>(k.poly) / k.sounding < kPolyStepRatio;
}

} // namespace

bool estimateMelodyPart::isArpeggioLike(const CTrkInfo& song, uint8_t fromNote) const
{
    return fromNote <= kTopNote && arpeggioLike(countSequence(song, fromNote), *m_config);
}

// Judges each bar by its first sounding step and asks whether more than 0.6 of the bars with sound
// begin on three or more notes. Four of six bars pass (0.67), three of five do not, and a range
// without sound fails.
bool estimateMelodyPart::isChordLike(const CTrkInfo& song, uint8_t fromNote) const
{
    if (fromNote > kTopNote)
        return false;
    int32_t counted = 0;
    int32_t chordBars = 0;
    tNoteSet attack, sounding;
    const auto& bars = song.distribute.bars;
    for (size_t b = 0; b < bars.size(); ++b) {
        const int32_t steps = song.getDistributeStepCount(static_cast<int32_t>(b));
        for (int32_t s = 0; s < steps && static_cast<size_t>(s) < bars[b].size(); ++s) {
            stepSets(bars[b][static_cast<size_t>(s)], fromNote, attack, sounding);
            if (sounding.none())
                continue;
            ++counted;
            if (sounding.atLeastThree())
                ++chordBars;
            break;
        }
    }
    return counted > 0 && static_cast<double>(chordBars) / counted > kChordBarRatio;
}

bool estimateMelodyPart::isMelodyLike(const CTrkInfo& song, uint8_t fromNote, bool monoMelo) const
{
    return fromNote <= kTopNote && melodyLike(countSequence(song, fromNote), monoMelo, *m_config);
}

// The first rule that fits settles the attribute, so the order is part of the result: setup roles,
// the voice, the note sums of rec, then the distribution of song. Moving a rule changes the
// outcome for channels that fit several.
uint8_t estimateMelodyPart::estimateAttribute(const CTrkInfo& rec, const CTrkInfo& song, bool vocalHarmony,
                                              bool score) const
{
    if (vocalHarmony)
        return kAtriVocalHarmony;
    if (score)
        return kAtriScore;
    if (!rec.existNote())
        return kAtriNone;
    if (!rec.hasMixVolume())
        return rec.asgn.atri;
    uint8_t atri = rec.asgn.atri;
    const auto& pro = rec.asgn.pro;
    if (isDrumKitVoice(pro[0], pro[1], pro[2]))
        atri = kAtriDrum;
    else if (pro[0] == 126 && pro[1] < 128 && pro[2] < 128)
        atri = kAtriSfx;
    // The two overrides depend on their order: with both switches on, program 117 first becomes
    // Sfx because it is above 94 and is then turned into Drum.
    if (m_config->progSfx && pro[2] > kProgSfxAbove)
        atri = kAtriSfx;
    if (m_config->progSynthDrum && pro[2] == kProgSynthDrum)
        atri = kAtriDrum;
    if (atri == kAtriDrum || atri == kAtriSfx)
        return atri;

    const CTrkAgregate& a = rec.agregate;
    const double total = a.sumUpperBass + a.sumLowerBass;
    const uint8_t split = rec.asgn.split;
    const bool monoMelo = a.monoMelo != 0;
    if (a.sumLowerBass > total * m_config->meloRatio1)
        return kAtriBass;
    if (a.sumLongNote > (a.sumLongNote + a.sumShortNote) * m_config->meloRatio5)
        return kAtriPad;
    if (a.sumChord > total * m_config->meloRatio3)
        return kAtriChord;
    // The counts over the notes from the split and over all notes (one walk
    // when the split is 0).
    const bool splitUsable = split <= kTopNote;
    const tSequenceCounts all = countSequence(song, 0);
    const tSequenceCounts fromSplit = split == 0 || !splitUsable ? all : countSequence(song, split);
    if ((splitUsable && arpeggioLike(fromSplit, *m_config)) || arpeggioLike(all, *m_config))
        return kAtriArpeggio;
    if (isChordLike(song, split) || isChordLike(song, 0))
        return kAtriChord;
    if ((splitUsable && melodyLike(fromSplit, monoMelo, *m_config)) || melodyLike(all, monoMelo, *m_config))
        return kAtriMelody;
    // The same sum was held against meloRatio3 above, so this test can only catch a channel when
    // meloRatio2 is the smaller ratio.
    if (a.sumChord > total * m_config->meloRatio2)
        return kAtriMeloChord;
    return kAtriOther;
}

void estimateMelodyPart::estimateAttributes(const CSetupData& setup, const std::vector<CTrkInfo>& songList,
                                            std::vector<CTrkInfo>& list, uint8_t flags,
                                            const std::array<bool, 16>& marked) const
{
    // The channel number indexes all three containers; the walk stops at the shortest and leaves
    // further entries of list untouched.
    for (size_t i = 0; i < list.size() && i < songList.size() && i < marked.size(); ++i) {
        if ((flags & kOnlyUnset) && !marked[i])
            continue;
        const auto ch = static_cast<uint8_t>(i);
        list[i].asgn.atri = estimateAttribute(list[i], songList[i], setup.isVocalHarmonyPart(ch), setup.isScorePart(ch));
    }
}

} // namespace tess
