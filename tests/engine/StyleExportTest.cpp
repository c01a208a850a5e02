// Style builds and exports: the size limit, the combiner of each format, the
// refusals, a failed export leaving the target alone and the analysis's
// failures clearing the engine.
#include "engine/CSmfStyle.h"
#include "engine/CasmCombinerV2_0ForV2_0.h"
#include "engine/VelbrookCore.h"
#include "engine/orvath.h"
#include "support/SmfBuilder.h"
#include "support/SongComposer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace tess {
namespace {

using test::Bytes;

// Checks style building at two levels. The narrow tests pass a section list and a padded one-track
// image straight to finishStyleImage or a combiner, so size, table form and refusals can be set up
// without an analysis. The wide ones load a composed song, analyse it and build from the sections
// that leaves in anadInfo.fabriSec. Outcomes are read from the result code, the error text and
// chunk names searched for in the output bytes. The error text, size limit, format version and
// pickup ticks live in the engine between calls, so the order of steps inside a test matters.
CSecInfo mainA()
{
    CSecInfo s;
    s.name = "Main A";
    s.timeE = 1920;
    // The index is the channel. Entry 9 is the one filled in because styleTrack puts its single
    // note on channel 9.
    s.trkInfo.resize(16);
    s.trkInfo[9].asgn.part = 8;
    s.trkInfo[9].asgn.prmMain.ctab = 7;
    return s;
}

// A style track padded by a text event of `pad` bytes.
Bytes styleTrack(uint32_t pad)
{
    test::TrackBuilder t;
    // The second marker has to match the section name in mainA. The text event's length field is
    // variable-length, growing from one byte to two at 128 and to three at 16384, so the file size
    // is not simply a constant plus pad.
    t.text(0, 0x06, "SFF2").text(0, 0x06, "Main A").meta(0, 0x01, Bytes(pad, 'a'));
    t.noteOn(0, 9, 36, 100).noteOff(1920, 9, 36).endOfTrack();
    return test::SmfBuilder().header(0, 1, 1920).track(t).bytes();
}

// The padding that makes the finished style exactly `size` bytes.
uint32_t padFor(orvath& e, const CFabricateSec& list, int64_t size)
{
    // Leaps to about 200 bytes short of the target, then steps by one. If pad 0 gave 400 bytes and
    // the target is 51200, pad becomes 51200 - 200 - 400 - 1 = 50599 and the loop's own step makes
    // it 50600. The image is then 51002 bytes, two more than planned for the longer length field,
    // and single steps end at pad 50798.
    for (uint32_t pad = 0; pad < 60000; pad += 1) {
        Bytes b = styleTrack(pad);
        // The huge limit keeps the size check out of the search. A failed build gives 0, the same
        // answer as a size never met, which is why the caller asserts a non-zero pad.
        if (failed(e.finishStyleImage(2, list, b, INT32_MAX, 0)))
            return 0;
        if (static_cast<int64_t>(b.size()) == size)
            return pad;
        if (static_cast<int64_t>(b.size()) < size - 200)
            pad += static_cast<uint32_t>(size - 200 - static_cast<int64_t>(b.size())) - 1;
    }
    return 0;
}

TEST(StyleExport, SizeLimitRefusesAStyleAtTheLimit)
{
    orvath e;
    CFabricateSec list;
    list.addSecInfo(mainA());
    // The limit is exclusive: 50 KB is 50 * 1024 = 51200 bytes, so 51199 passes and 51200 is
    // refused.
    struct {
        int64_t size;
        uint32_t code;
    } cases[] = {{51199, 0}, {51200, 0x80000009u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const uint32_t pad = padFor(e, list, c.size);
        ASSERT_NE(pad, 0u);
        // finishStyleImage turns the track into the finished image in place, so each build needs a
        // fresh track.
        Bytes b = styleTrack(pad);
        e.errorString.clear();
        EXPECT_EQ(uint32_t(e.finishStyleImage(2, list, b, 51200, 0)), c.code);
        if (c.code) {
            // A refused image is emptied, so a caller that ignores the code has no oversized bytes
            // left to write.
            EXPECT_TRUE(b.empty());
            EXPECT_EQ(e.errorString, "File size of the created Style (50KB) exceeds the limit (50KB). Reduce the "
                                     "size (for example, reduce the number of measures).");
        } else {
            EXPECT_EQ(b.size(), 51199u);
            // Reading the accepted image back shows that it is still a whole file with its one
            // section at the largest permitted size.
            CSmfStyle back;
            ASSERT_EQ(back.readFromBytes(b), kOk);
            ASSERT_EQ(back.getSections().size(), 1u);
        }
    }
    const uint32_t pad = padFor(e, list, 51200);
    Bytes b = styleTrack(pad);
    // The last argument changes the wording and not the verdict: the code is again 0x80000009.
    EXPECT_EQ(e.finishStyleImage(2, list, b, 51200, 1), 0x80000009u);
    EXPECT_EQ(e.errorString, "Style file size (50KB) exceeds the limit (50KB). Please reduce the size (e.g., "
                             "reduce the number of measures).");
}

TEST(StyleExport, CombinerOfEachFormat)
{
    EXPECT_EQ(orvath::combinerSelector(0, true), 0) << "older format export: Ctab";
    EXPECT_EQ(orvath::combinerSelector(0, false), 1) << "older format audition";
    EXPECT_EQ(orvath::combinerSelector(1, true), 2);
    EXPECT_EQ(orvath::combinerSelector(1, false), 2);
    // Format 2 has no combiner, which is reported as -1; the selectors above are 0, 1 and 2.
    EXPECT_EQ(orvath::combinerSelector(2, true), -1);
    // The export combiner writes "Ctab" tables, the newer one "Ctb2".
    orvath e;
    CFabricateSec list;
    list.addSecInfo(mainA());
    for (const auto& [selector, id] : {std::pair{0, "Ctab"}, std::pair{2, "Ctb2"}}) {
        Bytes b = styleTrack(10);
        ASSERT_EQ(e.finishStyleImage(selector, list, b, INT32_MAX, 0), kOk);
        const std::string text(b.begin(), b.end());
        EXPECT_NE(text.find(id), std::string::npos) << id;
        // Searching backwards from position 0 can match at index 0 alone, so this checks that the
        // image begins with the header chunk.
        EXPECT_EQ(text.rfind("MThd", 0), 0u);
        EXPECT_EQ(text.find("MTrk"), text.rfind("MTrk")) << "one track";
        EXPECT_NE(text.find("CASM"), std::string::npos);
    }
}

// A channel table that cannot be made fails the build instead of leaving a
// section without it.
TEST(StyleExport, ASectionWhoseTablesFailFailsTheCombine)
{
    // Replaces just the step that fills a section's tables, so the rest of combine runs as usual
    // and meets the failure midway.
    struct Failing : CasmCombinerV2_0ForV2_0 {
        Result fillSection(const CFabricateSec&, CSection&, int32_t, uint8_t) override { return fail(3); }
    } combiner;
    CFabricateSec list;
    list.addSecInfo(mainA());
    Bytes b = styleTrack(10);
    // combine answers with a bool, so the reason has to be fetched from getMessage afterwards.
    EXPECT_FALSE(combiner.combine(list, b));
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(combiner.getMessage(), "create CASM failed!");
}

TEST(StyleExport, AuditionWithoutReferenceIsRefused)
{
    orvath e;
    // The stale text and the three bytes in out are there to be wiped: a refusal for a null
    // reference resets both and leaves its code as the sole explanation.
    e.errorString = "old";
    Bytes out{1, 2, 3};
    EXPECT_EQ(e.buildAuditionStyleImage(nullptr, out), 0x80000006u);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(e.errorString, "");
}

TEST(StyleExport, OnlyTheSequenceExportTellsTheBuildersOwnText)
{
    // The builder's text gets through when it is non-empty and sequence is set. The other three
    // combinations share one fixed sentence, even where sequence is false.
    struct Case {
        std::string builder;
        bool sequence;
        std::string text;
    } cases[] = {{"ilegal : format 0!", true, "ilegal : format 0!"},
                 {"", true, "export sequence file failed!"},
                 {"ilegal : format 0!", false, "export sequence file failed!"},
                 {"", false, "export sequence file failed!"}};
    for (const Case& c : cases)
        EXPECT_EQ(orvath::buildFailureText(c.builder, c.sequence), c.text) << c.builder << " " << c.sequence;
}

// Through the build itself: a song with no sections makes the builder fail,
// and the build frame, not a caller, gives the sequence export its text.
TEST(StyleExport, AFailedSequenceBuildSaysSoThroughTheBuildFrame)
{
    const test::TempFolder folder("tess-sequence-export");
    orvath e;
    // Loading alone does not fill the section list; that is the analysis's work, and leaving it
    // out is what makes the builder fail.
    ASSERT_EQ(e.loadSmfBytes(test::SongComposer().repeat("Main A", {"C", "G"}, 2).smf(), u"s.mid"), kOk);
    ASSERT_TRUE(e.anadInfo.fabriSec.sections.empty()) << "not analysed";
    const auto target = folder.path() / "seq.mid";
    e.errorString = "old";
    // A failed build gives 0x80000001 here, while a failed write of a built sequence gives
    // 0x80000003, as the analysed-song test shows.
    EXPECT_EQ(e.exportSequence(target.u16string()), 0x80000001u);
    EXPECT_EQ(e.errorString, "export sequence file failed!");
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(StyleExport, FailedExportLeavesTheTargetAndSaysWhy)
{
    const test::TempFolder folder("tess-style-export");
    const auto& dir = folder.path();
    const auto target = dir / "kept.sty";
    // The unnamed stream is destroyed at the end of this statement, so the content is flushed and
    // the file closed before the export runs.
    std::ofstream(target, std::ios::binary) << "previous";
    orvath e; // nothing analysed: the build cannot succeed
    const Result r = e.exportStyle(target.u16string());
    EXPECT_TRUE(failed(r));
    EXPECT_FALSE(e.errorString.empty());
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "previous");
    // The old content surviving is not enough: no partial file may stay beside the target either.
    EXPECT_FALSE(std::filesystem::exists(dir / "kept.sty.part"));
    std::filesystem::remove_all(dir);
}

TEST(StyleExport, StyleTimeToSectionTime)
{
    orvath e;
    e.secPickupTicks[0] = 480;
    // The pickup is subtracted from the style time: 2000 - 480 = 1520, and a time equal to the
    // pickup maps to 0.
    EXPECT_EQ(e.styleTimeToSectionTime(0, 2000), 1520u);
    EXPECT_EQ(e.styleTimeToSectionTime(0, 480), 0u);
    // Section 20 yields 0 instead of an error, so a caller cannot tell this answer from a time at
    // a section's start.
    EXPECT_EQ(e.styleTimeToSectionTime(20, 2000), 0u);
}

TEST(StyleExport, FailedAnalysisClearsTheEngine)
{
    VelbrookCore core;
    EXPECT_EQ(core.analyze(0, false), 0x80000001u);
    EXPECT_EQ(core.getErrorString(), "no file is specified!");
    const Bytes song = test::SongComposer().section("Main A", {"C", "G"}).smf();
    ASSERT_EQ(core.loadSmfBytes(song, u"a.mid"), kOk);
    // Plants a section so that the emptiness checked after the failed analysis proves a clearing
    // and not a list that was never filled.
    core.engine.anadInfo.fabriSec.addSecInfo(mainA());
    discard(core.engine.smf.clear(), "fixture"); // the working image lost: the analysis has nothing to read
    EXPECT_EQ(core.analyze(16, false), 0x80000001u);
    // The loaded state goes too, so after a failed analysis the song must be loaded again before
    // another try.
    EXPECT_FALSE(core.isSmfLoaded());
    EXPECT_TRUE(core.engine.anadInfo.fabriSec.sections.empty());
    EXPECT_EQ(core.getErrorString(), "no file is specified!");
}

// Builds and exports of an analysed song.
TEST(StyleExport, AnalysedSongBuildsInEveryFormat)
{
    auto core = std::make_unique<VelbrookCore>();
    const Bytes song = test::SongComposer()
                           .section("Intro A", {"C", "G"}, test::Groove::Sparse)
                           .repeat("Main A", {"C", "Am", "F", "G"}, 2)
                           .section("Fill In AA", {"G7"}, test::Groove::Fill)
                           .repeat("Main B", {"F", "G", "Em", "Am"}, 2, test::Groove::Busy)
                           .smf();
    ASSERT_EQ(core->loadSmfBytes(song, u"song.mid"), kOk);
    ASSERT_EQ(core->analyze(0, true), kOk) << core->getErrorString();
    orvath& e = core->engine;
    // A copy taken before the builds, to compare the section count with afterwards.
    const CFabricateSec before = e.anadInfo.fabriSec;

    // The rows follow combinerSelector: version 1 uses selector 2 either way, version 0 uses
    // selector 0 for an export and 1 for an audition. Version 0 therefore writes "Ctab" when
    // exporting but "Ctb2" when auditioning.
    struct Case {
        uint8_t sff;
        bool exportFlag;
        const char* table;
    } cases[] = {{1, true, "Ctb2"}, {1, false, "Ctb2"}, {0, true, "Ctab"}, {0, false, "Ctb2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.exportFlag ? " export" : " audition"));
        e.StyleEnvPrm.SffVersion = c.sff;
        Bytes out;
        ASSERT_EQ(core->buildStyleImage(c.exportFlag, out), kOk) << core->getErrorString();
        EXPECT_FALSE(core->isStyleDirty());
        const std::string text(out.begin(), out.end());
        EXPECT_NE(text.find(c.table), std::string::npos);
    }
    // The last row left version 0 in the engine; the exports below must run with version 1 again.
    e.StyleEnvPrm.SffVersion = 1;
    EXPECT_EQ(e.anadInfo.fabriSec.sections.size(), before.sections.size()) << "builds work on copies";

    // After a build, times of the style track count from each section's start.
    const uint32_t lead = e.secPickupTicks[0];
    EXPECT_EQ(core->styleTimeToSectionTime(0, lead + 100), 100u);

    // The lower family's format from the variation pairs.
    Bytes lower;
    ASSERT_EQ(e.buildStyleImageAs(true, e.getVariConvertInfo(), lower, 131072), kOk) << e.errorString;
    EXPECT_NE(std::string(lower.begin(), lower.end()).find("Ctab"), std::string::npos);
    // The limit is an argument here, separate from styleSizeLimit, and going over it gives the
    // same 0x80000009 as finishStyleImage.
    EXPECT_EQ(e.buildStyleImageAs(true, e.getVariConvertInfo(), lower, 1024), 0x80000009u);

    // A target that cannot be written: the message says so.
    const auto nowhere = std::filesystem::temp_directory_path() / "tess-no-such-folder" / "x.sty";
    // The text is the same for both exports, so the code tells them apart: 2 for the style and 3
    // for the sequence.
    EXPECT_EQ(core->exportStyle(nowhere.u16string()), 0x80000002u);
    EXPECT_EQ(core->getErrorString(), "write SMF error! (no such folder)");
    EXPECT_EQ(core->exportSequence(nowhere.u16string()), 0x80000003u);
    EXPECT_EQ(core->getErrorString(), "write SMF error! (no such folder)");
    e.styleSizeLimit = 1024;
    // With a 1 KB limit the build fails before the unwritable target matters. The build's code is
    // shifted under the export's own: 0x80000009 << 4 keeps 0x90 in 32 bits, and or-ing 0x80000001
    // gives 0x80000091.
    EXPECT_EQ(core->exportStyle(nowhere.u16string()), (0x80000009u << 4) | 0x80000001u);
    EXPECT_NE(core->getErrorString().find("exceeds the limit (1KB)"), std::string::npos);
}

// A section's table that came from a style is copied from the reference
// list the caller gives, not from the song's own image (which, after a
// sequence import, holds no tables at all).
TEST(StyleExport, AuditionCopiesStyleTablesFromTheGivenReference)
{
    auto core = std::make_unique<VelbrookCore>();
    const Bytes song = test::SongComposer().repeat("Main A", {"C", "Am", "F", "G"}, 2).smf();
    ASSERT_EQ(core->loadSmfBytes(song, u"song.mid"), kOk);
    ASSERT_EQ(core->analyze(0, true), kOk) << core->getErrorString();
    orvath& e = core->engine;
    ASSERT_FALSE(e.anadInfo.fabriSec.sections.empty());
    // A reference into the engine's live list, so the table number changed below is what the build
    // sees.
    CSecInfo& first = e.anadInfo.fabriSec.sections[0];
    // 16 means nothing found yet. The loop stops at the first channel whose part is at most 15 and
    // whose table number is at most 12, and the assertion after it rejects a song without one.
    uint8_t channel = 16;
    for (uint8_t c = 0; c < first.trkInfo.size() && channel == 16; ++c)
        if (first.trkInfo[c].asgn.part <= 15 && first.trkInfo[c].asgn.prmMain.ctab <= 12)
            channel = c;
    ASSERT_LT(channel, 16);
    first.trkInfo[channel].asgn.prmMain.ctab = 14; // "StyOriginated"
    e.referSty = true;

    // The section's name and the table's source channel repeat those of the entry just changed, so
    // the reference holds a table for exactly that section and channel.
    CSection section;
    ASSERT_EQ(section.setNames({first.name}), kOk);
    auto table = std::make_unique<CCtabData>();
    ASSERT_EQ(table->setChunkId(reinterpret_cast<const uint8_t*>("Ctb2"), 4), kOk);
    ASSERT_EQ(table->setSrcCh(channel), kOk);
    const std::string name = "RefTable";
    ASSERT_EQ(table->setName(reinterpret_cast<const uint8_t*>(name.data()), uint32_t(name.size())), kOk);
    // release hands the table to the section; until here the unique_ptr frees it if an assertion
    // ends the test early.
    ASSERT_EQ(section.addCtab(table.release()), kOk);
    // The list borrows a section on the stack, so it must stay in scope until the build returns.
    const std::vector<CSection*> reference{&section};

    Bytes out;
    ASSERT_EQ(core->buildAuditionStyle(&reference, out), kOk) << core->getErrorString();
    // The name is set on the reference table and nowhere else in this test, so finding it in the
    // output shows that the table was copied from there.
    EXPECT_NE(std::string(out.begin(), out.end()).find("RefTable"), std::string::npos);
}

} // namespace
} // namespace tess
