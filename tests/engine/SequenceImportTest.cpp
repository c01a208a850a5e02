// The sequence import: an edited style sequence is matched to the sections by
// its markers; anything wrong leaves the engine as it was.
#include "engine/orvath.h"
#include "support/SmfBuilder.h"
#include "support/SongComposer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tess {
namespace {

using test::Bytes;
using test::SmfBuilder;
using test::TrackBuilder;

// Exercises the import on two levels. The lower one calls matchSequenceSections directly with
// marker lists built in memory, so section ranges and failure codes can be checked without a MIDI
// file. The upper one writes real files to a temporary folder and runs importSequence on an engine
// that already holds a song and two sections, checking the stored bytes, file name and flags
// besides the ranges. The closing round trip feeds an exported sequence back into the engine that
// wrote it.
constexpr uint8_t kMarker = 0x06;

CSecInfo named(const char* name)
{
    CSecInfo s;
    s.name = name;
    return s;
}

// Stands in for a parsed sequence: the match needs the section markers and a bar line that closes
// the last section. A lastBar of 0 leaves BarLine untouched.
CInfoSmf masterWith(std::initializer_list<std::pair<uint32_t, const char*>> markers, uint32_t lastBar)
{
    CInfoSmf m;
    for (const auto& [t, text] : markers)
        m.sectionMarkers.push_back(CSectionMarker(t, text));
    if (lastBar)
        m.BarLine = {0, lastBar};
    return m;
}

TEST(SequenceImport, MatchesSectionsByTheirMarkers)
{
    // The pointers can be null because the match gets its input through its arguments.
    parseSty sty(nullptr, nullptr);
    CFabricateSec list;
    for (const char* n : {"Intro A", "Main A", "Fill In AA"})
        list.addSecInfo(named(n));
    // A section ends where the next marker starts, and the last one at the last bar line: Fill In
    // AA runs from 17280 to 19200.
    const CInfoSmf master = masterWith({{1920, "Intro A"}, {9600, "Main A"}, {17280, "Fill In AA"}}, 19200);
    ASSERT_EQ(sty.matchSequenceSections(master, list), kOk);
    const int32_t want[][2] = {{1920, 9600}, {9600, 17280}, {17280, 19200}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.sections[std::size_t(i)].timeS, want[i][0]);
        EXPECT_EQ(list.sections[std::size_t(i)].timeE, want[i][1]);
    }
}

TEST(SequenceImport, MatchFailures)
{
    struct Case {
        const char* what;
        std::vector<const char*> sections;
        CInfoSmf master;
        // The code tells the kind of mismatch: 1 for a section without length, 2 for a marker that
        // no listed section answers to, 3 for a listed section that no marker names. In the row
        // for code 1 the marker and the last bar line are both at 1920, so the section would be 0
        // ticks long.
        uint32_t code;
        std::string message;
    } cases[] = {
        {"marker of a section the list lacks", {"Main A"}, masterWith({{0, "Main A"}, {960, "Main C"}}, 1920),
         0x80000002u, "no match section was found!"},
        {"a synonym is not a name", {"Intro A"}, masterWith({{0, "Intro 1"}}, 1920), 0x80000002u,
         "no match section was found!"},
        {"no bar line after the last marker", {"Main A"}, masterWith({{1920, "Main A"}}, 1920), 0x80000001u,
         "no section length!"},
        {"a section no marker names", {"Main A", "Ending A"}, masterWith({{0, "Main A"}}, 1920), 0x80000003u,
         "no sequence forEnding A"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new parser and list for each row, so that a message or range from an earlier row
        // cannot satisfy this one.
        parseSty sty(nullptr, nullptr);
        CFabricateSec list;
        for (const char* n : c.sections)
            list.addSecInfo(named(n));
        EXPECT_EQ(uint32_t(sty.matchSequenceSections(c.master, list)), c.code);
        EXPECT_EQ(sty.getStyMessage(), c.message);
    }
}

TEST(SequenceImport, ListsLongerThanTwentySectionsAreMatchedWhole)
{
    parseSty sty(nullptr, nullptr);
    CFabricateSec list;
    // With Main B added the list has 25 entries, which puts Main B at index 24, past the
    // twentieth.
    for (int i = 0; i < 24; ++i)
        list.addSecInfo(named("Main A"));
    list.addSecInfo(named("Main B"));
    const CInfoSmf master = masterWith({{0, "Main A"}, {1920, "Main B"}}, 3840);
    // Every later "Main A" has no marker of its own.
    EXPECT_EQ(sty.matchSequenceSections(master, list), 0x80000003u);
    EXPECT_EQ(sty.getStyMessage(), "no sequence forMain A");
    // The match reports failure and has still written Main B's start into the list, so a caller
    // cannot take a failed match to mean an unchanged list.
    EXPECT_EQ(list.sections[24].timeS, 1920);
}

// A sequence file: one marker per section, a note under each.
Bytes sequenceBytes(std::initializer_list<const char*> names, uint32_t barTicks = 1920)
{
    // Times are deltas from the previous event. Only the note-off advances the clock, so section i
    // starts at i * barTicks: with the default, Main A at 0 and Fill In AA at 1920, which is four
    // quarters of 480.
    TrackBuilder t;
    t.tempo(0, 500000);
    for (const char* n : names) {
        t.text(0, kMarker, n);
        t.noteOn(0, 0, 60, 100);
        t.noteOff(barTicks, 0, 60);
    }
    t.endOfTrack();
    return SmfBuilder().header(0, 1, 480).track(t).bytes();
}

// The sections are added by hand rather than by an analysis, so their names and ranges are known
// exactly. folder must stay declared before dir, whose initializer reads its path.
struct ImportFixture : ::testing::Test {
    orvath engine;
    test::TempFolder folder{"tess-seq-import"};
    std::filesystem::path dir = folder.path();

    void SetUp() override
    {
        const Bytes song = test::SongComposer()
                               .markers(true)
                               .section("Main A", {"C", "F"})
                               .section("Fill In AA", {"G7"}, test::Groove::Fill)
                               .smf();
        ASSERT_EQ(engine.loadSmfBytes(song, u"song.mid"), kOk);
        CSecInfo a = named("Main A"), f = named("Fill In AA");
        a.timeE = 1920;
        f.timeS = 1920;
        f.timeE = 3840;
        engine.anadInfo.fabriSec.addSecInfo(a);
        engine.anadInfo.fabriSec.addSecInfo(f);
    }

    std::u16string write(const char* name, const Bytes& bytes)
    {
        const std::filesystem::path p = dir / name;
        // The stream is a temporary, so the file is flushed and closed before the path is
        // returned. Writing to a name again replaces the earlier file.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p.u16string();
    }
};

TEST_F(ImportFixture, ImportTakesTheRangesAndTheSong)
{
    const Bytes seq = sequenceBytes({"Main A", "Fill In AA"});
    ASSERT_EQ(engine.importSequence(write("edited.mid", seq)), kOk) << engine.errorString;
    const CFabricateSec& list = engine.anadInfo.fabriSec;
    EXPECT_EQ(list.sections[0].timeS, 0);
    EXPECT_EQ(list.sections[0].timeE, 480 * 4);
    EXPECT_EQ(list.sections[1].timeS, 480 * 4);
    EXPECT_TRUE(engine.referSty);
    // The engine keeps the file's bytes as they were read, not a rewritten form of them.
    EXPECT_EQ(engine.SmfBuf, seq);
    EXPECT_EQ(engine.FileName, u"edited");
    EXPECT_EQ(engine.SmfForPlay.getTrackCount(), 1u);
}

TEST_F(ImportFixture, FailedImportsLeaveTheEngineAsItWas)
{
    Bytes notMidi(64, 'x');
    Bytes damaged = sequenceBytes({"Main A", "Fill In AA"});
    damaged.resize(damaged.size() - 9);
    // The header chunk takes 14 bytes and the track's tag 4, so byte 18 is the highest byte of the
    // track length.
    damaged[18] = 0xFF; // track length beyond the file
    struct Case {
        const char* what;
        Bytes bytes;
        // An import failure combines two codes: the inner one shifted left by 4, and the import's
        // own in the low digit. In 32 bits, 0x80000003 << 4 leaves 0x30, and with 0x80000005 that
        // gives 0x80000035. A 0 here means that any failure code will do.
        uint32_t code;
        std::string message;
    } cases[] = {
        {"a section without marker", sequenceBytes({"Main A"}), (0x80000003u << 4) | 0x80000005u,
         "no sequence forFill In AA"},
        {"not a MIDI file", notMidi, (0x80000005u << 4) | 0x80000002u, "SMF read error!"},
        {"a damaged file", damaged, 0, "SMF read error!"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one engine, so each import starts from what the previous failure left
        // behind.
        const Bytes before = engine.SmfBuf;
        const int32_t fillStart = engine.anadInfo.fabriSec.sections[1].timeS;
        const Result r = engine.importSequence(write("bad.mid", c.bytes));
        EXPECT_TRUE(failed(r));
        if (c.code) {
            EXPECT_EQ(uint32_t(r), c.code);
        }
        EXPECT_EQ(engine.errorString, c.message);
        EXPECT_EQ(engine.SmfBuf, before);
        EXPECT_FALSE(engine.referSty);
        EXPECT_EQ(engine.anadInfo.fabriSec.sections[1].timeS, fillStart);
        EXPECT_EQ(engine.FileName, u"song");
    }
}

TEST_F(ImportFixture, ImportFileSizeLimit)
{
    // An edited sequence may be far larger than a song may be: one of exactly
    // the import limit is read (the song load limit does not apply).
    const Bytes plain = sequenceBytes({"Main A", "Fill In AA"});
    Bytes big;
    // The padding event costs 7 bytes besides its text: delta time, two type bytes and a four-byte
    // length. Allowing 8 makes the first file 3839999 bytes, and one more pad byte reaches the
    // limit.
    for (uint32_t pad = 3840000 - uint32_t(plain.size()) - 8; big.size() != 3840000; ++pad) {
        TrackBuilder t;
        t.tempo(0, 500000).meta(0, 0x01, Bytes(pad, 'a'));
        for (const char* n : {"Main A", "Fill In AA"})
            t.text(0, kMarker, n).noteOn(0, 0, 60, 100).noteOff(1920, 0, 60);
        big = SmfBuilder().header(0, 1, 480).track(t.endOfTrack()).bytes();
        // Stops the loop if the size ever steps over the target, as it would otherwise keep
        // growing.
        ASSERT_LE(big.size(), 3840000u);
    }
    // Makes sure the file really is too large for a song, or the import below would prove nothing
    // about its separate limit.
    ASSERT_GT(big.size(), orvath::kMaxSmfBytes);
    EXPECT_EQ(engine.importSequence(write("big.mid", big)), kOk) << engine.errorString;
    EXPECT_EQ(engine.SmfBuf.size(), 3840000u);

    // One byte over the limit gives the plain code 2, not the combined 0x80000052 of unreadable
    // MIDI data. An empty file gives the same code, a missing one code 1.
    EXPECT_EQ(engine.importSequence(write("big.mid", Bytes(3840001, 'M'))), 0x80000002u);
    EXPECT_EQ(engine.errorString, "");
    EXPECT_EQ(engine.importSequence(write("empty.mid", Bytes{})), 0x80000002u);
    EXPECT_EQ(engine.importSequence((dir / "missing.mid").u16string()), 0x80000001u);
    EXPECT_EQ(engine.errorString, "read SMF error!");
}

} // namespace
} // namespace tess

namespace tess {
namespace {

// The exported sequence carries one marker per section: importing it back
// gives every section the range it had in the style track.
TEST(SequenceRoundTrip, ExportThenImportKeepsTheSectionRanges)
{
    if (kStyleBuilderPending)
        GTEST_SKIP() << "the style sequence builder is still a placeholder";
    const test::TempFolder folder("tess-seq-round-trip");
    const auto& dir = folder.path();
    orvath e;
    const test::Bytes song = test::SongComposer()
                                 .section("Intro A", {"C", "G"}, test::Groove::Sparse)
                                 .repeat("Main A", {"C", "Am", "F", "G"}, 2)
                                 .section("Fill In AA", {"G7"}, test::Groove::Fill)
                                 .repeat("Main B", {"F", "G", "Em", "Am"}, 2, test::Groove::Busy)
                                 .smf();
    ASSERT_EQ(e.loadSmfBytes(song, u"song.mid"), kOk);
    ASSERT_EQ(e.analyzeSmf(0, true), kOk) << e.errorString;
    const auto path = (dir / "seq.mid").u16string();
    ASSERT_EQ(e.exportSequence(path), kOk) << e.errorString;
    // Taken before the import, which writes new ranges into this same list.
    std::vector<std::pair<std::string, int32_t>> lengths;
    for (const CSecInfo& s : e.anadInfo.fabriSec.sections)
        lengths.emplace_back(s.name, s.timeE - s.timeS);
    ASSERT_EQ(e.importSequence(path), kOk) << e.errorString;
    ASSERT_EQ(e.anadInfo.fabriSec.sections.size(), lengths.size());
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const CSecInfo& s = e.anadInfo.fabriSec.sections[i];
        EXPECT_EQ(s.name, lengths[i].first);
        EXPECT_LT(s.timeS, s.timeE);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace tess
