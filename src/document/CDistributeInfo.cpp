/*
 * Turns note-ons and note-offs into a grid of one-byte states, indexed by bar, step and note
 * number, and answers questions about that grid. addNote converts a tick into a bar and a step,
 * and setCell advances the state stored there, so the events of one note have to arrive in time
 * order. fillHeldCells comes after the last note: it marks the empty cells between a start and its
 * release, and hasSoundIn and scanSingleAttack read those marks. All of this works on the one
 * public vector `bars`, whose bars may differ in row count or have no rows.
 */
#include "document/CDistributeInfo.h"

#include "document/CTrkInfo.h"
#include "model/CNoteOnsetGroups.h"

#include <algorithm>
#include <cstring>
#include <cmath>

namespace tess {

CDistributeInfo::~CDistributeInfo() = default;

// Gives null for an index outside the list, which the queries turn into 0 or false. The pointer
// leads into `bars` and dangles once that vector is resized.
const CDistributeInfo::tBar* CDistributeInfo::barAt(int32_t bar) const
{
    if (bar < 0 || bar >= getBarCount())
        return nullptr;
    return &bars[static_cast<size_t>(bar)];
}

// The cap applies to the answer only: a bar of 48 rows reports 32, so a loop over all rows has to
// use the size of the bar itself.
int32_t CDistributeInfo::getStepCount(int32_t bar) const
{
    const tBar* b = barAt(bar);
    if (b == nullptr)
        return 0;
    return std::min(static_cast<int32_t>(b->size()), kStepCountCap);
}

// Checks the step against the real row count, not the capped one, so cells beyond step 31 can be
// read too.
uint8_t CDistributeInfo::getCell(int32_t bar, int32_t step, int32_t note) const
{
    const tBar* b = barAt(bar);
    if (b == nullptr || step < 0 || step >= static_cast<int32_t>(b->size()) || note < 0 || note > 127)
        return 0;
    return (*b)[static_cast<size_t>(step)][static_cast<size_t>(note)];
}

// The cell is written first and the track statistics second, so an event that setCell rejects is
// not counted. An event that finds no closing bar line is dropped with kOk.
Result CDistributeInfo::addNote(uint32_t time, const std::vector<uint32_t>& barLines, bool noteOn,
                                uint8_t note, const CNoteOnsetGroups& sounding, uint32_t stepTicks,
                                CTrkInfo* trk)
{
    // The bar that holds the time (a release on a bar line closes the bar
    // before it): a binary search, as songs have thousands of bars.
    const auto from = barLines.size() > 1 ? barLines.begin() + 1 : barLines.end();
    const auto at = noteOn ? std::upper_bound(from, barLines.end(), time)
                           : std::lower_bound(from, barLines.end(), time);
    const size_t i = static_cast<size_t>(at - barLines.begin());
    if (i >= barLines.size() || stepTicks == 0)
        return kOk;
    // The search began at the second bar line, so i is at least 1 here and the subtraction cannot
    // wrap.
    const size_t b = i - 1;
    const auto barLen = static_cast<int32_t>(barLines[i] - barLines[b]);
    // Rounded up so that a partial last step gets a row: 1000 ticks at 120 per step give 8.33,
    // hence 9 steps.
    const double steps = std::ceil(static_cast<double>(barLen) / stepTicks);
    // A bar of no length (equal bar lines) has no step to go to, and a bar
    // of absurdly many steps is not laid out at all.
    if (!(steps >= 1.0) || steps > kMaxSteps)
        return kOk;
    const auto n = static_cast<int32_t>(steps);
    const auto o = static_cast<int32_t>(time - barLines[b]);
    // At 120 ticks per step, a note-on at offset 480 lands on step 4; a release there divides
    // evenly and moves down to step 3.
    auto s = static_cast<int32_t>(std::trunc(static_cast<double>(o) / stepTicks));
    // A release exactly on a step boundary belongs to the step before.
    if (!noteOn && int64_t{s} * stepTicks == o)
        --s;
    // A release on the first line of bar 0 has no earlier bar to go to and arrives here as step
    // -1; it wraps to the last step.
    if (s < 0)
        s = n - 1;
    else if (s >= n)
        s %= n;

    // setCell wants the bar index plus one, which is i, while updateCountNote below wants the
    // plain index b.
    const Result e = setCell(static_cast<int32_t>(i), s, noteOn, note, n);
    if (failed(e))
        return nest8(e, 0x11);
    if (trk != nullptr) {
        const Result r = trk->updateCountNote(static_cast<int32_t>(b), s, n, time, note, noteOn,
                                              barLines, sounding);
        if (failed(r))
            return nest8(r, 0x21);
    }
    return kOk;
}

Result CDistributeInfo::setCell(int32_t barPlusOne, int32_t step, bool noteOn, uint8_t note,
                                int32_t steps)
{
    // The list grows on demand up to kMaxBars; a bar beyond that stays out of range and fails in
    // the check below.
    if (barPlusOne <= kMaxBars && getBarCount() < barPlusOne)
        bars.resize(static_cast<size_t>(barPlusOne));
    const int32_t k = barPlusOne - 1;
    if (k < 0 || k >= getBarCount())
        return fail(0x11);
    tBar& bar = bars[static_cast<size_t>(k)];
    // Rows only grow: a caller's smaller count must not drop cells.
    if (step >= static_cast<int32_t>(bar.size()) && steps <= kMaxSteps &&
        steps > static_cast<int32_t>(bar.size()))
        bar.resize(static_cast<size_t>(steps), tStepRow{});
    // Still out of range here means that the step is negative, or that `steps` was too small or
    // above kMaxSteps and the bar was not extended.
    if (step < 0 || step >= static_cast<int32_t>(bar.size()))
        return fail(0x21);
    if (note >= 128)
        return fail(0x31);

    uint8_t& c = bar[static_cast<size_t>(step)][note];
    // The first half of a code name tells the first event in the cell, the second half the last
    // one; an underscore means that more events lie between. On, off, on, off runs through
    // kOnOnly, kOnOff, kOn_On and kOn_Off.
    if (noteOn) {
        switch (c) {
        case kNone: c = kOnOnly; break;
        case kOnOff: c = kOn_On; break;
        case kOn_Off: c = kOn_On; break;
        case kOffOnly: c = kOffOn; break;
        case kOff_Off: c = kOff_On; break;
        // A second note-on without a release between, or one into a cell already filled with kDur,
        // ends here and leaves the cell as it was.
        default: return fail(c > kDur ? 0x51 : 0x41);
        }
    } else {
        switch (c) {
        case kNone: c = kOffOnly; break;
        // A release may still cut into a held cell, although a note-on may not.
        case kDur: c = kOffOnly; break;
        case kOnOnly: c = kOnOff; break;
        case kOn_On: c = kOn_Off; break;
        case kOffOn: c = kOff_Off; break;
        case kOff_On: c = kOff_Off; break;
        default: return fail(c > kDur ? 0x71 : 0x61);
        }
    }
    return kOk;
}

namespace {

// One cell of the held-cell filling: an empty cell of a held note sounds on;
// the codes that start or end a note open or close it.
void fillCell(uint8_t& cell, bool& open, int32_t& attacks)
{
    switch (cell) {
    case CDistributeInfo::kNone:
        if (open)
            cell = CDistributeInfo::kDur;
        break;
    case CDistributeInfo::kOnOnly:
    case CDistributeInfo::kOn_On:
    case CDistributeInfo::kOffOn:
    case CDistributeInfo::kOff_On:
        // Counts cells, not note-ons: a cell with several starts adds one.
        ++attacks;
        open = true;
        break;
    case CDistributeInfo::kOnOff:
    case CDistributeInfo::kOn_Off:
        ++attacks;
        open = false;
        break;
    case CDistributeInfo::kOffOnly:
    case CDistributeInfo::kOff_Off: open = false; break;
    // kDur leaves `open` alone, so a second run over a filled grid changes nothing and gives the
    // same count.
    default: break;
    }
}

} // namespace

// Walks the steps in time order with one open flag per note, which lives across bar lines, so a
// note held over several bars fills them all. Bars without a closing entry in barLines are not
// visited.
Result CDistributeInfo::fillHeldCells(uint32_t stepTicks, const std::vector<uint32_t>& barLines, int32_t& attacks,
                                      uint8_t lowNote, uint8_t highNote)
{
    constexpr size_t kNotes = 95; // notes 95..127 are never visited
    const size_t first = lowNote;
    // A lowNote at or above this end makes both note loops below empty.
    const size_t end = std::min<size_t>(size_t{highNote} + 1, kNotes);
    attacks = 0;
    std::array<bool, kNotes> open{};
    if (stepTicks == 0)
        return kOk;
    for (size_t b = 0; b < bars.size() && b + 1 < barLines.size(); ++b) {
        // Counts whole steps only: 1000 ticks at 120 give 8. A bar shorter than one step is
        // skipped, with the open flags kept for the next bar.
        uint32_t m = (barLines[b + 1] - barLines[b]) / stepTicks;
        if (m < 1)
            continue;
        m = std::min<uint32_t>(m, kMaxSteps);
        tBar& bar = bars[b];
        if (bar.size() < m)
            bar.resize(m, tStepRow{});
        for (uint32_t s = 0; s < m; ++s) {
            tStepRow& row = bar[s];
            size_t x = first;
            // Whole songs are mostly empty cells with nothing held: pass
            // eight such notes at once, and in a word with something in it
            // visit only the notes with a cell set or held on.
            for (; x + 8 <= end; x += 8) {
                uint64_t word = 0;
                uint64_t held = 0; // eight bools, each byte 0 or 1
                std::memcpy(&word, row.data() + x, sizeof word);
                std::memcpy(&held, open.data() + x, sizeof held);
                if ((word | held) == 0)
                    continue;
                // Eight empty cells: the held ones sound on, in one write
                // (each held byte is 1, times kDur).
                if (word == 0) {
                    // The product cannot carry from one byte into the next, as each is at most 1
                    // times 9; byte order does not matter for the same reason.
                    const uint64_t filled = held * uint64_t{kDur};
                    std::memcpy(row.data() + x, &filled, sizeof filled);
                    continue;
                }
                for (size_t n = x; n < x + 8; ++n)
                    if (row[n] != kNone || open[n])
                        fillCell(row[n], open[n], attacks);
            }
            // Takes the notes that do not fill a word: with the default range, eleven words cover
            // notes 0 to 87 and this loop 88 to 94.
            for (; x < end; ++x)
                fillCell(row[x], open[x], attacks);
        }
    }
    return kOk;
}

// Moves a short note from the first step of a bar to the last step of the bar before. Each hit
// moves by one step only, since the loop goes forward and does not return to the earlier bar; a
// note listed twice finds its cell already emptied.
Result CDistributeInfo::shiftEarlyNotesBack(const std::vector<uint8_t>& notes, int32_t count)
{
    const size_t k = std::min(notes.size(), static_cast<size_t>(std::max(count, 0)));
    for (size_t b = 1; b < bars.size(); ++b) {
        tBar& prev = bars[b - 1];
        tBar& cur = bars[b];
        if (prev.empty() || cur.empty())
            continue;
        for (size_t j = 0; j < k; ++j) {
            const uint8_t x = notes[j];
            if (x >= 128)
                continue;
            // Only kOnOff qualifies, as it starts and ends inside the one step; a longer note
            // would leave its held cells or release behind.
            if (prev.back()[x] == kNone && cur.front()[x] == kOnOff) {
                prev.back()[x] = kOnOff;
                cur.front()[x] = kNone;
            }
        }
    }
    return kOk;
}

// Looks for notes struck on more than half of the beats in at least two bars in a row, and appends
// one pair per such bar. `pairs` is not cleared first.
Result CDistributeInfo::findRepeatedNoteBars(const std::vector<uint8_t>& notes, int32_t count,
                                             const std::vector<int32_t>& beatsPerBar,
                                             std::vector<tNoteBar>& pairs) const
{
    const size_t k = std::min(notes.size(), static_cast<size_t>(std::max(count, 0)));
    int32_t run = -1; // first bar of the current run; deliberately not reset per note
    for (size_t j = 0; j < k; ++j) {
        const uint8_t x = notes[j];
        for (size_t i = 0; i < bars.size(); ++i) {
            const tBar& bar = bars[i];
            const size_t rows = bar.size();
            if (rows == 0) {
                run = -1;
                continue;
            }
            // The stride is one beat in rows: 16 rows and 4 beats visit steps 0, 4, 8 and 12. The
            // minimum of 1 keeps the loop moving where a bar has fewer rows than beats.
            size_t c = 4;
            if (i < beatsPerBar.size() && beatsPerBar[i] > 0)
                c = std::max<size_t>(rows / static_cast<size_t>(beatsPerBar[i]), 1);
            size_t hits = 0, visited = 0;
            for (size_t s = 0; s < rows; s += c) {
                ++visited;
                const uint8_t code = x < 128 ? bar[s][x] : 0;
                if (code == kOnOnly || code == kOnOff)
                    ++hits;
            }
            const auto ib = static_cast<int32_t>(i);
            // More than half, rounded down: 4 visited steps need 3 hits, 3 visited steps need 2.
            if (hits > visited / 2) {
                if (run == -1) {
                    run = ib;
                } else {
                    // The first bar of a run is reported only once a second one follows. For bars
                    // 5, 6 and 7, bar 6 adds the pairs for 5 and 6, and bar 7 adds its own.
                    if (ib == run + 1)
                        pairs.push_back({x, run});
                    pairs.push_back({x, ib});
                }
            } else {
                run = -1;
            }
        }
    }
    return kOk;
}

// `last` is included, and the bars keep their index: copying from bar 4 on leaves bars 0 to 3 of
// `dest` empty.
Result CDistributeInfo::copyBars(int32_t first, int32_t last, CDistributeInfo& dest) const
{
    if (&dest == this) {
        // Clearing `dest` would wipe the source when both are one object, so the bars are read
        // from a copy.
        const CDistributeInfo source = *this;
        return source.copyBars(first, last, dest);
    }
    dest.clear();
    if (first < 0)
        return kOk;
    for (int64_t b = first; b <= last && b < getBarCount(); ++b) {
        const auto ub = static_cast<size_t>(b);
        if (dest.bars.size() < ub + 1)
            dest.bars.resize(ub + 1);
        dest.bars[ub] = bars[ub];
    }
    return kOk;
}

// Counts cells with a start in steps from..to-1 and notes noteFrom..noteTo-1. The steps are
// clamped to the bar, so INT32_MAX means up to its end; the notes are not, and callers must keep
// them within 0..128.
int32_t CDistributeInfo::countAttacks(int32_t bar, int32_t from, int32_t to, int32_t noteFrom,
                                      int32_t noteTo) const
{
    const tBar* b = barAt(bar);
    if (b == nullptr)
        return 0;
    to = std::min(to, static_cast<int32_t>(b->size()));
    int32_t n = 0;
    for (int32_t s = std::max(from, 0); s < to; ++s) {
        const tStepRow& row = (*b)[static_cast<size_t>(s)];
        for (int32_t x = noteFrom; x < noteTo; ++x)
            n += isAttack(row[static_cast<size_t>(x)]) ? 1 : 0;
    }
    return n;
}

int32_t CDistributeInfo::countCellsInFirstSteps(int32_t bar, int32_t n) const
{
    if (n <= 0)
        return 0;
    return countAttacks(bar, 0, n, 0, 128);
}

int32_t CDistributeInfo::countCellsFromStep(int32_t bar, int32_t s) const
{
    if (s < 0)
        return 0;
    return countAttacks(bar, s, INT32_MAX, 0, 128);
}

int32_t CDistributeInfo::countCellsInBar(int32_t bar) const
{
    return countAttacks(bar, 0, INT32_MAX, 0, 128);
}

int32_t CDistributeInfo::countNoteCellsInBar(int32_t note, int32_t bar) const
{
    if (note < 0 || note > 127)
        return 0;
    return countAttacks(bar, 0, INT32_MAX, note, note + 1);
}

bool CDistributeInfo::hasAttackInBar(int32_t bar) const
{
    return countCellsInBar(bar) > 0;
}

// Scans note by note, and within a note step by step. An attack that comes after any other attack
// or held cell in that order makes the result 0.
uint8_t CDistributeInfo::scanSingleAttack(int32_t bar) const
{
    const tBar* b = barAt(bar);
    if (b == nullptr)
        return 0;
    bool attack = false, held = false;
    for (size_t x = 0; x < 128; ++x) {
        for (size_t s = 0; s < b->size(); ++s) {
            const uint8_t c = (*b)[s][x];
            // kOffOn in step 0 is the release of a note from the bar before, followed by this
            // bar's own start, so it passes as an attack; at a later step it fails the scan.
            if (c == kOnOnly || c == kOnOff || (c == kOffOn && s == 0)) {
                if (attack || held)
                    return 0;
                attack = true;
            } else if (c == kOffOn || c == kOn_On || c == kOn_Off || c == kOff_On || c == kOff_Off) {
                return 0;
            } else if (c == kOffOnly || c == kDur) {
                held = true;
            }
        }
    }
    // Bit 2 keeps a bar with nothing in it, which gives 4, apart from a failed scan. One note
    // struck at step 0 and held gives 4 + 1 + 2 = 7.
    return static_cast<uint8_t>(4 | (attack ? 1 : 0) | (held ? 2 : 0));
}

// Also true for a single attack that sounds on beyond its step, so this and isBarSingleAttack do
// not exclude each other.
bool CDistributeInfo::isBarSustained(int32_t bar) const
{
    return (scanSingleAttack(bar) & 2) != 0;
}

bool CDistributeInfo::isBarSingleAttack(int32_t bar) const
{
    return (scanSingleAttack(bar) & 1) != 0;
}

bool CDistributeInfo::hasSoundIn(int32_t bar, bool firstHalf) const
{
    const tBar* b = barAt(bar);
    if (b == nullptr)
        return false;
    // With an odd row count the middle row belongs to the second half: 9 rows split into 0..3 and
    // 4..8, and a single row leaves the first half empty.
    const size_t h = b->size() / 2;
    const size_t from = firstHalf ? 0 : h;
    const size_t to = firstHalf ? h : b->size();
    for (size_t s = from; s < to; ++s) {
        for (size_t x = 0; x < 95; ++x) {
            if (isSounding((*b)[s][x]))
                return true;
        }
    }
    return false;
}

bool CDistributeInfo::hasSoundInFirstHalf(int32_t bar) const
{
    return hasSoundIn(bar, true);
}

bool CDistributeInfo::hasSoundInSecondHalf(int32_t bar) const
{
    return hasSoundIn(bar, false);
}

// A lone release counts here, unlike in isSounding, because it is written to the document as well.
bool CDistributeInfo::hasAnyCell() const
{
    for (const tBar& bar : bars) {
        for (const tStepRow& row : bar) {
            for (uint8_t c : row) {
                if (c >= 1 && c <= 9)
                    return true;
            }
        }
    }
    return false;
}

} // namespace tess
