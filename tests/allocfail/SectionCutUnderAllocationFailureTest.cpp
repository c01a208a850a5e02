// Every allocation of a section cut is failed in turn: the cut returns a code
// (never throws), and the code names the path of steps down to the failing
// allocation. The sanitizer build checks that nothing leaks on these paths.
#include "FailingAllocator.h"

#include "engine/parseSMF.h"
#include "model/CTrk.h"
#include "support/EventBuilders.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace tess {
namespace {

using test::armAllocationFailure;
using test::disarmAllocationFailure;
using test::newEvent;

constexpr uint16_t kDivision = 480;
constexpr uint32_t kBar = 1920;
constexpr uint32_t kStart = 2 * kBar;

constexpr uint8_t kTracks = 10;
constexpr uint8_t kDrum = 9;

// An XG multi-part parameter change: volume (0B) travels through the pending
// list, dry level (11) through the chase into the channel setup.
CEvnt* xgPart(uint32_t t, uint8_t part, uint8_t address, uint8_t value)
{
    const uint8_t bytes[] = {0x43, 0x10, 0x4C, 0x08, part, address, value, 0xF7};
    auto* e = newEvent(t, 0xF0);
    discard(e->setData(bytes, uint32_t(sizeof bytes)), "fixture");
    return e;
}

// (track, time, status, data1, data2) of an event cut.
using CutEvent = std::tuple<uint32_t, uint32_t, uint8_t, uint8_t, uint8_t>;

class SectionCutUnderAllocationFailure : public ::testing::Test {
protected:
    SectionCutUnderAllocationFailure() : parser(&config, &env)
    {
        config.qntData = tQntData{1, 2, 1, 0};
        discard(source.setHead(CHead(1, kTracks, kDivision)), "fixture");
        for (int n = 0; n < kTracks; ++n)
            discard(source.push(new CTrk), "fixture");
        info.division = kDivision;
        info.trkInfo.resize(16);
        info.setTrkAtri(kDrum, 1);
        mixer.getChConv().partAssgn[0] = {0};
        for (uint32_t b = 0; b <= 8; ++b)
            info.BarLine.push_back(b * kBar);
        sec.name = "Main A";
        sec.timeS = int32_t(kStart);
        sec.timeE = int32_t(4 * kBar);

        // Track 0: a voice and a part volume before the start (the channel
        // setup), a pedal held across the start over a note struck and let go
        // before it (struck again, its note-off written at the release, which
        // also writes the header and the channel start), a part volume inside.
        add(0, newEvent(0, 0xC0, 0, 5));
        add(0, xgPart(kBar, 0, 0x0B, 50));
        add(0, xgPart(kBar, 0, 0x11, 40));
        add(0, newEvent(kBar + 100, 0xB0, 0, 64, 127));
        add(0, newEvent(kBar + 200, 0x90, 0, 60, 90));
        add(0, newEvent(kBar + 400, 0x80, 0, 60, 0));
        add(0, newEvent(kStart + 240, 0xB0, 0, 64, 0));
        add(0, xgPart(kStart + 600, 0, 0x0B, 70));
        // Track 1: a note held across the start whose note-off writes the
        // channel start, and a note still sounding at the end.
        add(1, newEvent(kBar, 0x90, 1, 62, 80));
        add(1, newEvent(3 * kBar, 0x80, 1, 62, 0));
        add(1, newEvent(3 * kBar + 100, 0x90, 1, 64, 70));
        add(1, newEvent(5 * kBar, 0x80, 1, 64, 0));
        // Track 2: a note-on writes the channel start.
        add(2, newEvent(kStart + 100, 0x90, 2, 67, 100));
        add(2, newEvent(kStart + 200, 0x80, 2, 67, 0));
        // Track 3: a controller writes it.
        add(3, newEvent(kStart + 50, 0xB0, 3, 7, 90));
        // The drums: a crash held across the start (carried off, not struck
        // again) and a crash hit at the start (removed).
        add(kDrum, newEvent(kBar + 100, 0x90, kDrum, 49, 100));
        add(kDrum, newEvent(kStart, 0x90, kDrum, 57, 100));
        add(kDrum, newEvent(kStart + 300, 0x80, kDrum, 57, 0));
        add(kDrum, newEvent(kStart + 500, 0x80, kDrum, 49, 0));
    }

    void add(uint8_t track, CEvnt* e) { discard(source.getTrack(track)->insertEvent(e), "fixture"); }

    // Fails the cut's allocation `n` (none when negative); sets `reached`
    // when the cut made that many.
    Result cut(long n = -1, bool* threw = nullptr, bool* reached = nullptr)
    {
        discard(out.clear(), "fixture");
        discard(out.setHead(CHead(1, kTracks, kDivision)), "fixture");
        CSetupData chase(true);
        tStyleBuildPrm prm;
        prm.exportMode = 1;
        tTempoPrm tempo;
        Result r = kOk;
        armAllocationFailure(n);
        try {
            r = parser.cutSection(1, sec, source, info, mixer, out, chase, prm, tempo);
        } catch (...) {
            if (threw)
                *threw = true;
        }
        disarmAllocationFailure(reached);
        return r;
    }

    std::vector<CutEvent> rows() const
    {
        std::vector<CutEvent> list;
        for (uint32_t n = 0; n < out.getTrackCount(); ++n)
            for (const CEvnt* e : out.getTrack(n)->getEvents())
                list.emplace_back(n, e->time(), e->status(), e->data1(), e->data2());
        return list;
    }

    OrvathConfig config;
    StyleEnvPrm env;
    parseSMF parser;
    CSmf source;
    CSmf out;
    CInfoSmf info;
    CFabricateSec sections;
    mixerMngr mixer{&sections};
    CSecInfo sec;
};

// The code of a failure along `steps`, read from the outside in like the
// code's hex digits: the cut's own step first, the failing step last. Steps
// deeper than the code's eight digits fall off its top.
uint32_t path(std::initializer_list<uint32_t> steps)
{
    std::vector<uint32_t> list(steps);
    Result r = fail(list.back());
    for (size_t i = list.size() - 1; i-- > 0;)
        r = nest(r, list[i]);
    return r;
}

// Each allocation the cut of the fixture makes, failed, returns one of these;
// each of these is returned by some allocation. Inner paths that recur: an
// event writer fails on its event (2, or 1 for channel events and SysEx), its
// data (5 3, or 3 3 for SysEx), its insertion (7 5, 6 5, 5 5) or applying a
// meta or SysEx event to the setup (8 .., 6 ..: 2 2 2, no memory for the data).
TEST_F(SectionCutUnderAllocationFailure, EachFailingAllocationReturnsTheCodeOfItsStep)
{
    struct Row {
        uint32_t code;
        const char* where;
    };
    const Row table[] = {
        {path({0xA, 2}), "collecting the pending part parameters"},
        {path({1}), "a new track"},
        {path({2, 1, 2}), "marker: event"},
        {path({2, 1, 5, 3}), "marker: data"},
        {path({2, 1, 7, 5}), "marker: insertion"},
        {path({7, 1, 1}), "note-off at the end: event"},
        {path({7, 1, 6, 5}), "note-off at the end: insertion"},
        {path({8, 1, 2}), "end-of-track: event"},
        {path({8, 1, 7, 5}), "end-of-track: insertion"},
        {path({9, 2}), "removing zero-length notes"},
        // The track's walk (5).
        {path({5, 2, 2, 2, 2}), "a SysEx before the start applied to the chase"},
        {path({5, 6}), "a note-off deferred under the pedal"},
        {path({5, 3, 4}), "the crash at the start put on the crash list"},
        {path({5, 0xE, 0xE, 2, 2, 2}), "a pending part parameter before the start applied to the chase"},
        {path({5, 0xE, 0xE, 1}), "a pending part parameter inside: its copy"},
        {path({5, 0xE, 0xE, 0xC, 2, 2, 2}), "a pending part parameter inside: applied to the chase"},
        {path({5, 0xE, 0xE, 0xB, 2, 2, 2}), "a pending part parameter inside: applied to the style setup"},
        {path({5, 0xE, 0xE, 9, 3, 5}), "a pending part parameter inside: insertion"},
        {path({5, 0xA, 1}), "a note or controller inside: its copy"},
        {path({5, 0xA, 9, 3, 5}), "a note inside: insertion"},
        {path({5, 0xA, 9, 1, 5}), "a controller inside: insertion"},
        // The pedal release inside (8): the header (8) and the channel start
        // (9) it writes, then the deferred note-off (A).
        {path({5, 8, 8, 1, 1, 2}), "header: time signature event"},
        {path({5, 8, 8, 1, 1, 5, 3}), "header: time signature data"},
        {path({5, 8, 8, 1, 1, 7, 5}), "header: time signature insertion"},
        {path({5, 8, 8, 1, 1, 8, 4, 2}), "header: time signature applied to the style setup"},
        {path({5, 8, 8, 3, 4, 2}), "header: key signature event"},
        {path({5, 8, 8, 3, 4, 5, 3}), "header: key signature data"},
        {path({5, 8, 8, 3, 4, 7, 5}), "header: key signature insertion"},
        {path({5, 8, 8, 3, 4, 8, 5, 2}), "header: key signature applied to the style setup"},
        {path({5, 8, 8, 4, 1, 2}), "header: tempo event"},
        {path({5, 8, 8, 4, 1, 5, 3}), "header: tempo data"},
        {path({5, 8, 8, 4, 1, 7, 5}), "header: tempo insertion"},
        {path({5, 8, 8, 4, 1, 8, 6, 2}), "header: tempo applied to the style setup"},
        {path({5, 8, 9, 1, 1, 1, 1, 1}), "channel setup: bank select MSB event"},
        {path({5, 8, 9, 1, 1, 1, 1, 6, 5}), "channel setup: bank select MSB insertion"},
        {path({5, 8, 9, 1, 1, 2, 1, 1}), "channel setup: bank select LSB event"},
        {path({5, 8, 9, 1, 1, 2, 1, 6, 5}), "channel setup: bank select LSB insertion"},
        {path({5, 8, 9, 1, 1, 3, 1, 1}), "channel setup: program change event"},
        {path({5, 8, 9, 1, 1, 3, 1, 6, 5}), "channel setup: program change insertion"},
        {path({5, 8, 9, 1, 4, 1, 1, 1}), "channel setup: XG multi-part parameter event"},
        {path({5, 8, 9, 1, 4, 1, 1, 3, 3}), "channel setup: XG multi-part parameter data"},
        {path({5, 8, 9, 1, 4, 1, 1, 5, 5}), "channel setup: XG multi-part parameter insertion"},
        {path({5, 8, 9, 1, 4, 1, 1, 6, 2, 2, 2}), "channel setup: XG multi-part parameter applied to the setup"},
        {path({5, 8, 9, 1, 5, 4, 1, 1}), "channel setup: a controller event"},
        {path({5, 8, 9, 1, 5, 4, 1, 6, 5}), "channel setup: a controller insertion"},
        {path({5, 8, 9, 2, 4, 1, 1}), "held note struck again: event"},
        {path({5, 8, 9, 2, 4, 1, 6, 5}), "held note struck again: insertion"},
        {path({5, 8, 0xA, 1}), "deferred note-off: its copy"},
        {path({5, 8, 0xA, 9, 3, 5}), "deferred note-off: insertion"},
        // The channel start written by a note-off (9 at the track's walk)
        // and by a note-on (9 too).
        {path({5, 9, 2, 4, 1, 1}), "note-off's channel start: held note struck again, event"},
        {path({5, 9, 2, 4, 1, 6, 5}), "note-off's channel start: held note struck again, insertion"},
        {path({5, 9, 2, 1}), "note-on's channel start: held crash put on the crash list"},
    };
    std::map<uint32_t, const char*> expected;
    for (const Row& row : table)
        EXPECT_TRUE(expected.emplace(row.code, row.where).second) << "twice in the table: " << row.where;

    ASSERT_EQ(kOk, cut());
    const auto complete = rows();
    std::set<uint32_t> seen;
    for (long n = 0;; ++n) {
        bool threw = false;
        bool reached = false;
        const Result r = cut(n, &threw, &reached);
        EXPECT_FALSE(threw) << "allocation " << n;
        if (!reached)
            break; // the cut needed fewer allocations than n + 1
        if (!failed(r)) {
            // A failure absorbed on the way must not cost any content.
            EXPECT_EQ(complete, rows()) << "allocation " << n;
            continue;
        }
        seen.insert(r);
        EXPECT_TRUE(expected.count(r)) << "allocation " << n << " returned " << std::hex << r.code;
    }
    for (const auto& [code, where] : expected)
        EXPECT_TRUE(seen.count(code)) << "no allocation returned " << std::hex << code << " (" << where << ")";
}

} // namespace
} // namespace tess
