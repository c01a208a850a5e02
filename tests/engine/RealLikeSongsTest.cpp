// The real-like test songs read through our own reader and have what their
// names promise; the typical ones analyse and export as a style.
#include "engine/CSmfStyle.h"
#include "engine/VelbrookCore.h"
#include "model/CSmf.h"
#include "model/MidiBytes.h"
#include "support/RealLikeSongs.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace tess {
namespace {

using test::Bytes;
using test::RealLikeSong;
namespace realLike = test::realLike;

// What a read song holds, gathered over every track.
struct Scan {
    // The two tempo lists are filled together, so equal positions describe the same event.
    // Channels are counted from 0, which makes index 9 the drum channel 10. firstNoteOn keeps its
    // maximum value when a song has no notes.
    uint16_t format = 0;
    std::vector<uint32_t> tempoMicros;
    std::vector<uint32_t> tempoTicks;
    std::set<std::string> markers;
    uint32_t firstNoteOn = UINT32_MAX;
    bool bendBeforeFirstNote = false;
    bool bendWithLsb = false, bendWithoutLsb = false;
    std::set<uint8_t> controllers;
    bool programChange = false;
    std::set<uint8_t> channelsWithNotes, channelsWithEvents;
    std::set<uint8_t> drumNotesOn10;
    bool trackWithProgramButNoNotes = false;
    bool sameNoteOverlaps = false;
};

// Walks each track once and records traits as it meets them. Only the question of bends before the
// first note has to wait, because the earliest note may be in a later track than the bend.
Scan scan(const CSmf& smf)
{
    Scan s;
    s.format = smf.getHead().getFormat();
    std::vector<uint32_t> bendTicks;
    for (const CTrk* track : smf.getTracks()) {
        bool notes = false, program = false;
        // Made anew for each track, so only notes that overlap within one track count. The key
        // gives every channel and note its own slot: channel index 9 with note 36 is 9 * 128 + 36
        // = 1188.
        std::map<int, int> sounding; // channel * 128 + note: note-ons not yet ended
        for (const CEvnt* e : track->getEvents()) {
            const uint8_t status = e->status();
            if (status == midi::kMeta) {
                if (e->metaType() == midi::kMetaTempo && e->dataLength() == 3) {
                    const uint8_t* d = e->dataPtr();
                    // The tempo is three bytes, highest first: 07 A1 20 gives 500000 microseconds
                    // per quarter, or 120 BPM. The length check above keeps the reads inside the
                    // data.
                    s.tempoMicros.push_back(uint32_t(d[0]) << 16 | uint32_t(d[1]) << 8 | d[2]);
                    s.tempoTicks.push_back(e->time());
                } else if (e->metaType() == midi::kMetaMarker && e->dataPtr()) {
                    s.markers.insert(std::string(e->dataPtr(), e->dataPtr() + e->dataLength()));
                }
                continue;
            }
            // System messages carry no channel, so they must not reach the channel sets below.
            if (status < 0x80 || status >= 0xF0)
                continue;
            const uint8_t ch = e->channel();
            s.channelsWithEvents.insert(ch);
            const int key = ch * 128 + e->data1();
            // In MIDI a note-on with velocity 0 ends a note, so it must not count as a note here;
            // the next branch treats it as a note-off.
            if (status == midi::kNoteOn && e->data2() > 0) {
                notes = true;
                s.channelsWithNotes.insert(ch);
                s.firstNoteOn = std::min(s.firstNoteOn, e->time());
                if (ch == 9)
                    s.drumNotesOn10.insert(e->data1());
                // The old count is tested before it goes up, so a second note-on for a key still
                // sounding marks an overlap. On, on, off, off takes the count through 1, 2, 1, 0.
                if (sounding[key]++ > 0)
                    s.sameNoteOverlaps = true;
            } else if (status == midi::kNoteOn || status == 0x80) {
                // A note-off with nothing sounding is ignored. If the count fell below zero, the
                // next real overlap on that key would go unnoticed.
                if (sounding[key] > 0)
                    --sounding[key];
            } else if (status == midi::kPitchBend) {
                bendTicks.push_back(e->time());
                (e->data1() ? s.bendWithLsb : s.bendWithoutLsb) = true;
            } else if (status == 0xB0) {
                s.controllers.insert(e->data1());
            } else if (status == 0xC0) {
                program = true;
                s.programChange = true;
            }
        }
        if (program && !notes)
            s.trackWithProgramButNoNotes = true;
    }
    // Runs after all tracks, when firstNoteOn is final. One bend earlier than that tick is enough,
    // and a bend on the same tick does not count.
    for (uint32_t t : bendTicks)
        s.bendBeforeFirstNote = s.bendBeforeFirstNote || t < s.firstNoteOn;
    return s;
}

// True when the period divides a minute exactly: 500000 gives 120 with no remainder, while 631048
// leaves 50440 and is not whole. The zero test comes first because a remainder by zero is
// undefined.
bool wholeBpm(uint32_t micros)
{
    return micros != 0 && 60'000'000u % micros == 0;
}

// Returns a reference into the shared list, so no song is copied. An unknown name throws, and the
// test that asked for it fails with that name.
const RealLikeSong& song(std::string_view name)
{
    for (const RealLikeSong& s : test::realLikeSongs())
        if (s.name == name)
            return s;
    throw std::out_of_range(std::string(name));
}

TEST(RealLikeSongs, EverySongReadsAndHasTheCommonTraits)
{
    const auto& songs = test::realLikeSongs();
    ASSERT_EQ(songs.size(), 11u);
    std::set<std::string> names;
    for (const RealLikeSong& s : songs) {
        SCOPED_TRACE(s.name);
        // The insert reports false for a name already in the set, so two songs with the same name
        // fail here.
        EXPECT_TRUE(names.insert(s.name).second);
        // Compares addresses, not contents: looking a song up by name must give the very bytes
        // held in the list, not a copy.
        EXPECT_EQ(&test::realLikeSong(s.name), &s.smf);
        std::printf("[ song ] %-18s %7zu bytes  %s\n", s.name.c_str(), s.smf.size(), s.traits.c_str());

        CSmf smf;
        ASSERT_EQ(smf.readFromBytes(s.smf), kOk);
        EXPECT_EQ(smf.getTrackCount(), smf.getHead().getTrackCount());
        const Scan k = scan(smf);
        EXPECT_EQ(k.format, s.name == realLike::kFormat0 ? 0 : 1);
        // These start playing at tick 0, where the setup stands too.
        const bool atZero = s.name == realLike::kStartAtZero || s.name == realLike::kStartAtZeroTwice;

        // Must stop the test if it fails, because front and max_element below need a list that is
        // not empty.
        ASSERT_GE(k.tempoMicros.size(), 3u);
        for (size_t i = 0; i < k.tempoMicros.size(); ++i) {
            if (s.name == realLike::kStartAtZeroTwice && i == 0)
                EXPECT_EQ(500000u, k.tempoMicros[i]); // the default-looking 120 BPM first
            else
                EXPECT_FALSE(wholeBpm(k.tempoMicros[i])) << k.tempoMicros[i];
        }
        EXPECT_EQ(k.tempoTicks.front(), 0u);
        EXPECT_GT(*std::max_element(k.tempoTicks.begin(), k.tempoTicks.end()), 0u) << "no change in the middle";

        EXPECT_TRUE(k.bendWithLsb);
        EXPECT_TRUE(k.bendWithoutLsb);
        // Songs that start at tick 0 have no room for anything earlier, so for them both this
        // check and the next one turn round.
        EXPECT_EQ(k.bendBeforeFirstNote, !atZero);
        EXPECT_EQ(k.firstNoteOn > 0u, !atZero);
        for (int cc : {0, 32, 7, 10, 91, 93, 64, 11})
            EXPECT_TRUE(k.controllers.count(uint8_t(cc))) << cc;
        EXPECT_TRUE(k.programChange);
        // A set counts 0 or 1. Every marker is expected except Intro A in the songs that start at
        // tick 0, where it must be absent.
        for (const char* m : {"Intro A", "Main A", "Fill In AA", "Main B", "Ending A"})
            EXPECT_EQ(k.markers.count(m), atZero && m == std::string("Intro A") ? 0u : 1u) << m;
        EXPECT_TRUE(k.channelsWithNotes.count(9)) << "drums on channel 10";
        EXPECT_TRUE(k.drumNotesOn10.count(36) && k.drumNotesOn10.count(38));
    }
    EXPECT_THROW(test::realLikeSong("no such song"), std::out_of_range);
}

TEST(RealLikeSongs, EachSongHasWhatItsNamePromises)
{
    auto read = [](std::string_view name) {
        CSmf smf;
        EXPECT_EQ(smf.readFromBytes(song(name).smf), kOk);
        return scan(smf);
    };
    for (std::string_view name : {realLike::kSixteenChannels, realLike::kNear600k, realLike::kDenseLarge}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read(name).channelsWithNotes.size(), 16u);
    }

    const Scan empty = read(realLike::kEmptyChannels);
    EXPECT_TRUE(empty.trackWithProgramButNoNotes);
    // Channel indexes start at 0, so 3 is channel 4. Index 5 is the opposite case: it has events
    // but no note, which is what the program-only track leaves.
    EXPECT_FALSE(empty.channelsWithEvents.count(3)); // no arpeggio on channel 4
    EXPECT_TRUE(empty.channelsWithEvents.count(5));
    EXPECT_FALSE(empty.channelsWithNotes.count(5));
    EXPECT_EQ(empty.channelsWithEvents.size(), 5u);

    EXPECT_TRUE(read(realLike::kOverlappingNotes).sameNoteOverlaps);
    // The counterpart of the check above: a scan that reported overlaps everywhere would pass that
    // one but fail here.
    for (std::string_view name : {realLike::kTypicalSmall, realLike::kTypicalLarge, realLike::kFormat0,
                                  realLike::kSixteenChannels, realLike::kEmptyChannels, realLike::kDenseSmall,
                                  realLike::kDenseLarge}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(read(name).sameNoteOverlaps);
    }

    struct Size {
        std::string_view name;
        size_t low, high;
    };
    // Both limits are allowed sizes in bytes. The ranges leave room for small changes to the songs
    // while keeping each in the size class its name gives.
    for (const Size& z : {Size{realLike::kTypicalSmall, 24'000, 28'000},
                          Size{realLike::kTypicalLarge, 175'000, 195'000},
                          Size{realLike::kNear600k, 580'000, 620'000},
                          Size{realLike::kDenseSmall, 24'000, 28'000},
                          Size{realLike::kDenseLarge, 160'000, 200'000}}) {
        SCOPED_TRACE(z.name);
        EXPECT_GE(song(z.name).smf.size(), z.low);
        EXPECT_LE(song(z.name).smf.size(), z.high);
    }
}

// Load, analyse and export as the window does, every song; the style reads
// back with the sections the analysis named.
TEST(RealLikeSongs, SongsAnalyseAndExportAStyle)
{
    const test::TempFolder folder("tess-real-like");
    for (const RealLikeSong& s : test::realLikeSongs()) {
        SCOPED_TRACE(s.name);
        // A new core for each song, so neither an analysis nor an error text from the song before
        // can affect this one.
        auto core = std::make_unique<VelbrookCore>();
        ASSERT_EQ(core->loadSmfBytes(s.smf, u"song.mid"), kOk) << core->getErrorString();
        ASSERT_EQ(core->analyze(0, true), kOk) << core->getErrorString();
        std::set<std::string> named;
        bool main = false;
        for (const CSecInfo& sec : core->getAnadInfo()->fabriSec.sections) {
            named.insert(sec.name);
            // Searching backwards from position 0 can only match at the start, so this asks
            // whether the name begins with Main. One such section is enough.
            main = main || sec.name.rfind("Main", 0) == 0;
        }
        EXPECT_TRUE(main);
        const auto path = folder.path() / "out.sty";
        ASSERT_EQ(core->exportStyle(path.u16string()), kOk) << core->getErrorString();
        std::ifstream in(path, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
        CSmfStyle back;
        ASSERT_EQ(back.readFromBytes(bytes), kOk);
        // A section can carry several names, so all of them are gathered into one set before the
        // comparison.
        std::set<std::string> markers;
        for (const CSection* sec : back.getSections())
            for (const std::string& n : sec->names())
                markers.insert(n);
        // Checked in one direction only: each section the analysis named must be in the exported
        // style, and names the style has beyond those are accepted.
        for (const std::string& n : named)
            EXPECT_TRUE(markers.count(n)) << n;
        std::string list;
        for (const std::string& n : named)
            list += n + "; ";
        std::printf("[ style ] %-18s %zu bytes: %s\n", s.name.c_str(), bytes.size(), list.c_str());
    }
}

} // namespace
} // namespace tess
