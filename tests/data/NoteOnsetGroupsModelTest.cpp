// Checks the onset grouping against a plain model that keeps every note list
// as an ordered list, on random but ordered note streams.
#include "model/CNoteOnsetGroups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Notes = std::vector<uint8_t>;

// Each event updates open first, then decides whether the running group has ended, and only then
// enters the current group's lists. A group that ends goes through evaluate before start, because
// evaluate reads the lists that start clears.
class ListModel {
public:
    int32_t window = 80;
    int32_t noteOns = 0, multiMelo = 0, mono = 0, meloSeq = 0;
    Notes held, struck, released, prevReleased;

    void noteOn(uint8_t n, uint32_t t)
    {
        // Pushed before any call to start, which reads open to decide whether a group is open at
        // all.
        open[n].push_back(t);
        if (!groupOpen) {
            start(t);
        } else if (t > uint64_t(groupStart) + uint64_t(window)) {
            // The limit is inclusive: with a window of 80 and a start at 0, a note at 80 joins the
            // group and one at 81 ends it.
            evaluate();
            start(t);
        }
        ++noteOns;
        struck.push_back(n);
    }

    void noteOff(uint8_t n, uint32_t t)
    {
        if (!open[n].empty()) {
            open[n].pop_back();
        }
        eraseFirst(held, n);
        // Silence ends the group whatever the window says. start then leaves groupOpen false, so
        // the check below calls start a second time and prevReleased ends up empty. n itself lands
        // in released and moves to prevReleased if a note-on comes next.
        if (sounding() == 0) {
            evaluate();
            start(t);
        }
        if (!groupOpen) {
            start(t);
        } else if (t > uint64_t(groupStart) + uint64_t(window)) {
            evaluate();
            start(t);
        }
        // Runs after regrouping, so a note-off that ended a group counts in the new one. A note
        // struck and released within one group stays in neither list.
        if (!eraseFirst(struck, n)) {
            released.push_back(n);
        }
    }

    size_t sounding() const
    {
        size_t total = 0;
        for (const auto& o : open) {
            total += o.size();
        }
        return total;
    }

private:
    std::array<std::vector<uint32_t>, 128> open;
    uint32_t groupStart = 0;
    bool groupOpen = false;

    static bool eraseFirst(Notes& list, uint8_t n)
    {
        const auto it = std::find(list.begin(), list.end(), n);
        if (it == list.end()) {
            return false;
        }
        list.erase(it);
        return true;
    }

    static void eraseLast(Notes& list, uint8_t n, size_t k)
    {
        for (size_t i = list.size(); i-- > 0 && k > 0;) {
            if (list[i] == n) {
                list.erase(list.begin() + long(i));
                --k;
            }
        }
    }

    void start(uint32_t t)
    {
        groupOpen = sounding() > 0;
        groupStart = t;
        // Copied before the clear below and after evaluate has cancelled re-strikes, so the
        // cancelled releases are not carried over.
        prevReleased = released;
        held.clear();
        struck.clear();
        released.clear();
        for (unsigned n = 0; n < 128; ++n) {
            for (const uint32_t x : open[n]) {
                // The strict comparison leaves out the note-on at t that opened this group. A
                // number struck twice earlier and still open is listed twice.
                if (groupOpen && x < groupStart) {
                    held.push_back(uint8_t(n));
                }
            }
        }
    }

    void evaluate()
    {
        for (unsigned v = 0; v < 128; ++v) {
            const auto p = size_t(std::count(struck.begin(), struck.end(), v));
            const auto q = size_t(std::count(released.begin(), released.end(), v));
            if (p >= 1 && q >= 1) {
                // Equal counts keep one of each, unequal counts cancel fully: 2 and 2 leave 1 and
                // 1, while 3 and 1 leave 2 and 0.
                const size_t k = p == q ? p - 1 : std::min(p, q);
                eraseLast(struck, uint8_t(v), k);
                eraseLast(released, uint8_t(v), k);
            }
        }
        const size_t s = struck.size();
        const size_t r = released.size();
        if (!held.empty()) {
            multiMelo += int32_t(s);
        } else if (s == 1) {
            (r <= 1 ? mono : multiMelo) += 1;
        } else if (s == 2) {
            // Two struck notes against no release or two add to no counter here; against one, or
            // three and more, both count.
            if (r != 0 && r != 2) {
                multiMelo += 2;
            }
        } else if (s >= 3) {
            multiMelo += int32_t(s);
        }
        // steps works on copies, so one struck note can score once against each list.
        steps(released);
        steps(prevReleased);
    }

    void steps(const Notes& other)
    {
        Notes x = struck;
        Notes y = other;
        std::sort(x.begin(), x.end());
        std::sort(y.begin(), y.end());
        // Each struck note, lowest first, takes the lowest unused partner: {60, 62} against {58,
        // 61} pairs 60 with 58 and 62 with 61, adding 2.
        for (const uint8_t xv : x) {
            for (auto it = y.begin(); it != y.end(); ++it) {
                if (*it >= 3 && *it <= 124 && *it + 2 >= xv && *it <= xv + 2) {
                    ++meloSeq;
                    y.erase(it);
                    break;
                }
            }
        }
    }
};

Notes sorted(Notes n)
{
    std::sort(n.begin(), n.end());
    return n;
}

TEST(NoteOnsetGroupsModel, AgreesWithPlainListsOnRandomStreams)
{
    // The standard fixes this engine's sequence for a given seed, so the run and event numbers in
    // a failure message lead back to the same stream.
    std::mt19937 engine(12345);
    auto rng = [&engine]() { return uint32_t(engine()); };
    for (int run = 0; run < 300; ++run) {
        tess::CNoteOnsetGroups g;
        ListModel m;
        const int32_t window = int32_t(rng() % 160);
        g.setWindow(window);
        m.window = window;
        // Narrow note ranges make re-strikes and near steps common.
        const unsigned lowNote = rng() % 124;
        const unsigned span = 1 + rng() % 12;
        uint32_t t = 0;
        std::vector<uint8_t> sounding;
        for (int i = 0; i < 200; ++i) {
            t += rng() % 3 == 0 ? 0 : rng() % 120;
            const auto n = uint8_t(std::min(127u, lowNote + rng() % span));
            const bool on = sounding.empty() || rng() % 2 == 0;
            if (on) {
                g.noteOn(n, t);
                m.noteOn(n, t);
                sounding.push_back(n);
            } else {
                // Mostly release a sounding note, sometimes a stray one.
                const uint8_t off = rng() % 8 == 0 ? n : sounding[rng() % sounding.size()];
                const auto it = std::find(sounding.begin(), sounding.end(), off);
                if (it != sounding.end()) {
                    sounding.erase(it);
                }
                g.noteOff(off, t);
                m.noteOff(off, t);
            }
            int32_t a, b, c, d;
            g.getStats(a, b, c, d);
            ASSERT_EQ(a, m.noteOns) << "run " << run << " event " << i;
            ASSERT_EQ(b, m.multiMelo) << "run " << run << " event " << i;
            ASSERT_EQ(c, m.mono) << "run " << run << " event " << i;
            ASSERT_EQ(d, m.meloSeq) << "run " << run << " event " << i;
            ASSERT_EQ(size_t(g.countSounding()), m.sounding());
            // The model keeps its own list order while the class is expected to report ascending
            // notes, so only the model's side is sorted.
            ASSERT_EQ(g.getHeldNotes(), sorted(m.held));
            ASSERT_EQ(g.getStruckNotes(), sorted(m.struck));
            ASSERT_EQ(g.getReleasedNotes(), sorted(m.released));
            ASSERT_EQ(g.getPrevReleasedNotes(), sorted(m.prevReleased));
        }
    }
}

} // namespace
