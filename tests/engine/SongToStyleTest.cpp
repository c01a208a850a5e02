// Song to style end to end through the facade, as the window drives it: load,
// analyse, export; the file reads back with the sections the analysis named.
// The songs: the composer's forms and a few written byte by byte.
#include "document/CodeMaps.h"
#include "document/timeSigMngr.h"
#include "engine/VelbrookCore.h"
#include "engine/analysis/analyzeSMF.h"
#include "support/SmfBuilder.h"
#include "support/SongComposer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

namespace tess {
namespace {

using test::Bytes;
using test::Groove;
using test::SongComposer;

struct RoadSong {
    const char* name;
    Bytes bytes;
};

// A four-bar pattern of melody, bass and drums, written as raw events.
Bytes handWrittenSong(uint8_t numerator, uint32_t bars)
{
    // The numerator sets both the signature and the number of beats, and a beat is a quarter note
    // of 480 ticks.
    const uint32_t beat = 480, bar = beat * numerator;
    test::TrackBuilder t;
    t.tempo(0, 500000).meta(0, 0x58, {numerator, 2, 24, 8}).program(0, 0, 0).program(0, 1, 33);
    // One root per bar, taken with b % 4, so the pattern starts over every fourth bar.
    const uint8_t roots[] = {48, 53, 55, 48};
    for (uint32_t b = 0; b < bars; ++b) {
        const uint8_t root = roots[b % 4];
        // Bass and low drum start with the bar and are released after the beat loop. Those
        // releases have delta 0, so the notes last the whole bar.
        t.noteOn(0, 1, root, 90).noteOn(0, 9, 36, 100);
        for (uint32_t i = 0; i < numerator; ++i) {
            // The melody lies 24 to 30 semitones above the root. In bar 1, beat 2 the offset is (4
            // + 1) % 7 = 5, which gives 53 + 24 + 5 = 82. The note-off repeats the same expression
            // and has to change with it, or the note would never be released.
            t.noteOn(0, 0, static_cast<uint8_t>(root + 24 + (i * 2 + b) % 7), 100);
            t.noteOff(beat / 2, 0, static_cast<uint8_t>(root + 24 + (i * 2 + b) % 7));
            // Starts where the melody note ends and fills the second half of the beat, so each
            // pass of the loop moves the track on by exactly 480 ticks.
            t.noteOn(0, 9, 42, 80).noteOff(beat / 2, 9, 42);
        }
        t.noteOff(0, 1, root).noteOff(0, 9, 36);
    }
    t.endOfTrack();
    (void)bar;
    return test::SmfBuilder().header(0, 1, 480).track(t).bytes();
}

// The forms vary what the analysis has to cope with: meter, key mode, markers, swing and a tempo
// that changes midway. Each has at least one part that returns several times.
std::vector<RoadSong> roadSongs()
{
    std::vector<RoadSong> songs;
    songs.push_back({"pop form", SongComposer()
                                     .tempo(120)
                                     .section("Intro A", {"C", "G", "Am", "F"}, Groove::Sparse)
                                     .repeat("Main A", {"C", "Am", "F", "G"}, 3)
                                     .section("Fill In AA", {"G7"}, Groove::Fill)
                                     .repeat("Main B", {"F", "G", "Em", "Am"}, 3, Groove::Busy)
                                     .section("Fill In BB", {"G7"}, Groove::Fill)
                                     .repeat("Main A", {"C", "Am", "F", "G"}, 2)
                                     .section("Ending A", {"C", "G", "C", "C"}, Groove::Sparse)
                                     .smf()});
    songs.push_back({"waltz in a minor key", SongComposer()
                                                 .tempo(150)
                                                 .timeSignature(3, 4)
                                                 .keySignature(0, true)
                                                 .repeat("Main A", {"Am", "Dm", "E7", "Am"}, 4)
                                                 .section("Fill In AA", {"E7"}, Groove::Fill)
                                                 .repeat("Main B", {"F", "G", "C", "E7"}, 4, Groove::Busy)
                                                 .smf()});
    songs.push_back({"section markers", SongComposer()
                                            .markers(true)
                                            .section("Intro A", {"C", "F"}, Groove::Sparse)
                                            .repeat("Main A", {"C", "F", "G", "C"}, 3)
                                            .section("Fill In AA", {"G7"}, Groove::Fill)
                                            .repeat("Main B", {"Am", "F", "G", "C"}, 3, Groove::Busy)
                                            .section("Ending A", {"C", "C"}, Groove::Sparse)
                                            .smf()});
    songs.push_back({"swing with a tempo change", SongComposer()
                                                      .swing(true)
                                                      .repeat("Main A", {"Dm7", "G7", "C", "C"}, 3)
                                                      .tempoChange(140)
                                                      .repeat("Main B", {"Fmaj7", "Bb", "Am", "D7"}, 3, Groove::Busy)
                                                      .smf()});
    // The bar counts are multiples of the four-bar pattern: eight rounds in 4/4 and six in 3/4.
    // These two songs contain no marker events, so a section name can't come from a text in the
    // file.
    songs.push_back({"hand written 4/4", handWrittenSong(4, 32)});
    songs.push_back({"hand written 3/4", handWrittenSong(3, 24)});
    return songs;
}

// The names the section analysis gives each song (the driver alone).
TEST(SongToStyle, TheAnalysisNamesMainSectionsInEverySong)
{
    for (const RoadSong& s : roadSongs()) {
        SCOPED_TRACE(s.name);
        auto core = std::make_unique<VelbrookCore>();
        ASSERT_EQ(core->loadSmfBytes(s.bytes, u"song.mid"), kOk) << core->getErrorString();
        orvath& e = core->engine;
        // Half of one quantising step in ticks, worked out from the division after loading, which
        // may differ from the one in the file.
        const int32_t half =
            quantizeStepTicks(static_cast<uint16_t>(e.smfInfo.division), e.config.qntData.qntLen) / 2;
        // Kept in a variable because the analysis gets its address.
        const tTimeSig ts = timeSigMngr(&e.anadInfo.fabriSec, &e.mixer.getSetup()).getSongTimeSignature();
        // The constructor does the whole analysis and leaves its result in fabriSec, which is why
        // `run` isn't used again.
        const analyzeSMF run(&e.smf, &e.smfInfo, &e.anadInfo, &e.prjBlock, &e.secCandidates, &e.config, &ts, 0,
                             half, e.StyleEnvPrm);
        std::string names;
        bool hasMain = false;
        for (const CSecInfo& sec : e.anadInfo.fabriSec.sections) {
            names += sec.name + "; ";
            // rfind with position 0 can match only at the front, so this accepts "Main A" and
            // "Main B" but not a name with "Main" further in.
            hasMain = hasMain || sec.name.rfind("Main", 0) == 0;
        }
        // Printed for songs that pass too, so a change in the names can be seen even when the
        // check still holds.
        std::printf("[ sections ] %s: %s\n", s.name, names.c_str());
        EXPECT_TRUE(hasMain) << names;
    }
}

TEST(SongToStyle, EverySongConvertsAndReadsBack)
{
    // The skip returns from the test, so nothing below runs while the flag is set.
    if (kStyleBuilderPending)
        GTEST_SKIP() << "the style sequence builder is still a placeholder";
    const test::TempFolder folder("tess-song-to-style");
    const auto& dir = folder.path();
    for (const RoadSong& s : roadSongs()) {
        SCOPED_TRACE(s.name);
        auto core = std::make_unique<VelbrookCore>();
        ASSERT_EQ(core->loadSmfBytes(s.bytes, u"song.mid"), kOk) << core->getErrorString();
        ASSERT_EQ(core->analyze(0, true), kOk) << core->getErrorString();
        // A set, since a name may occur more than once among the sections and one match in the
        // file is enough.
        std::set<std::string> named;
        for (const CSecInfo& sec : core->getAnadInfo()->fabriSec.sections)
            named.insert(sec.name);
        // The same file for each song. The stream that reads it is local to the loop body and
        // closed before the next export.
        const auto path = dir / "out.sty";
        ASSERT_EQ(core->exportStyle(path.u16string()), kOk) << core->getErrorString();
        std::ifstream in(path, std::ios::binary);
        // The empty braces make the end-of-stream iterator, so the whole file is read.
        const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.rfind("MThd", 0), 0u);
        // The first and the last match are at the same place only when there is no second track
        // chunk.
        EXPECT_EQ(text.find("MTrk"), text.rfind("MTrk"));
        EXPECT_NE(text.find("CASM"), std::string::npos);
        CSmfStyle back;
        ASSERT_EQ(back.readFromBytes(bytes), kOk);
        std::set<std::string> markers;
        // A section read back can carry several names, so all of them are gathered before
        // comparing.
        for (const CSection* sec : back.getSections())
            for (const std::string& n : sec->names())
                markers.insert(n);
        // Checked in one direction: each name from the analysis has to be in the file, while the
        // file may hold further ones.
        for (const std::string& n : named)
            EXPECT_TRUE(markers.count(n)) << n;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace tess
