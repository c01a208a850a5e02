// A small section list goes through the combiner of each style format into a
// style file, which is read back as a style image.
#include "CasmBuildFixtures.h"
#include "engine/CSmfStyle.h"
#include "engine/CasmCombiner.h"
#include "engine/CasmCombinerV2_0ForV2_0.h"
#include "model/CEvntAccessor.h"
#include "model/CTrk.h"
#include "support/SmfBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

using namespace tess::test;

constexpr uint32_t kBar = 1920; // 4/4 at 480 per quarter

// Main A and Fill In AA: drums on channel 9 (R1), a split bass on channel 1,
// a chord part on channel 2 (C1) and a channel 4 that has no part in Main A
// but keeps R2 in every later section.
CFabricateSec sectionList()
{
    CFabricateSec f;
    for (const char* name : {"Main A", "Fill In AA"}) {
        // The first letter is enough to tell the two names apart, and picks the values that differ
        // between the sections.
        const bool fill = name[0] == 'F';
        CSecInfo s = casmSection(name, fill ? 21 : 9);
        tTrkAssign bass = assign(10, 0, 13);
        // The split is at 40 and the low part's upper limit at 39. The newer format must give
        // these back as the table's midLow and as the end of its first range.
        bass.split = 40;
        bass.prmLo.conv = 14;
        bass.prmLo.HiLim = 39;
        put(s, 1, bass, true);
        tTrkAssign chord = assign(11, 2, 1);
        chord.prmMain.LoLim = 48;
        chord.prmMain.HiLim = 84;
        // Asks for a separate high part, which the newer format shows as a midHigh of 95 and a
        // third range of its own.
        chord.prmHi.ctab = 1;
        put(s, 2, chord);
        put(s, 4, fill ? assign(9, 7) : assign(16, 13));
        put(s, 9, assign(8, 6));
        // Bar 0 belongs to the setup measure, so Main A runs from 1920 to 3840 and the fill from
        // 3840 to 5760. These are the ticks at which the track bytes place the two markers.
        s.timeS = static_cast<int32_t>(fill ? 2 * kBar : kBar);
        s.timeE = s.timeS + static_cast<int32_t>(kBar);
        f.addSecInfo(s);
    }
    return f;
}

// What the track builder would hand over: a setup measure track and a
// note track, not yet merged and without "CASM".
Bytes styleTrackBytes(const char* format)
{
    // Times are deltas from the event before. The two section markers therefore fall at 1920 and
    // 3840, and the track ends at 5760.
    TrackBuilder setup;
    setup.text(0, 0x02, "made by Velbrook")
        .text(0, 0x06, format)
        .text(0, 0x03, "Sequence Name")
        .text(0, 0x06, "SInt")
        .sysEx(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .text(kBar, 0x06, "Main A")
        .text(kBar, 0x06, "Fill In AA")
        .endOfTrack(kBar);
    // The first three notes start at 1920 and stop at 2400, and the last two start at 3840 and
    // stop at 4320. That makes five note-ons, the count checked after the merge, and the end is
    // again 5760.
    TrackBuilder notes;
    notes.noteOn(kBar, 9, 36, 100)
        .noteOn(0, 1, 36, 90)
        .noteOn(0, 2, 60, 80)
        .noteOff(480, 9, 36)
        .noteOff(0, 1, 36)
        .noteOff(0, 2, 60)
        .noteOn(1440, 9, 38, 100)
        .noteOn(0, 4, 42, 70)
        .noteOff(480, 9, 38)
        .noteOff(0, 4, 42)
        .endOfTrack(1440);
    // Two tracks in format 1 go in. The combiner has to turn them into format 0 with a single
    // track.
    return SmfBuilder().header(1, 2, 480).track(setup).track(notes).bytes();
}

std::vector<std::string> markers(const CSmfStyle& style)
{
    // Gives each marker as its tick, a space and its text, such as "1920 Main A", so one
    // comparison covers time, order and wording.
    std::vector<std::string> out;
    for (const CTrk* trk : style.getTracks()) {
        for (CEvnt* e : trk->getEvents()) {
            CEvntAccessor a(e);
            if (!a.isMarker())
                continue;
            uint8_t buf[64] = {};
            // Room in the buffer on the way in, length of the text on the way out. The string
            // below is built from that length because the text carries no terminator.
            uint32_t length = sizeof buf;
            uint32_t time = 0;
            uint8_t status = 0, type = 0;
            if (a.getMetaMessage(&time, &status, &type, buf, &length))
                out.push_back(std::to_string(time) + " " + std::string(buf, buf + length));
        }
    }
    return out;
}

Bytes serialised(const CCtabData& t)
{
    // The table's own id picks the writer, so two tables compare equal only if their written
    // chunks match, id included. A field that the chosen form does not write has no part in the
    // comparison.
    Bytes out;
    if (idOf(t) == "Ctab")
        EXPECT_EQ(CSmfStyle::writeCtabChunk(out, t), kOk);
    else
        EXPECT_EQ(CSmfStyle::writeCtb2Chunk(out, t), kOk);
    return out;
}

TEST(CasmStyleEndToEnd, BothFormatsReadBackWithTheirSectionsMarkersAndTables)
{
    const CFabricateSec sections = sectionList();
    const struct {
        int32_t selector;
        const char* marker;
        const char* id;
        size_t fillTables; // the older format's fill keeps only rhythm parts
    } formats[] = {{2, "SFF2", "Ctb2", 4}, {0, "SFF1", "Ctab", 2}, {1, "SFF2", "Ctb2", 4}};

    // Each selector gets a fresh combiner and fresh bytes, since combine() rewrites the bytes it
    // is given.
    for (const auto& fmt : formats) {
        SCOPED_TRACE(fmt.selector);
        auto combiner = CasmCombiner::create(fmt.selector);
        Bytes bytes = styleTrackBytes(fmt.marker);
        // The bytes are read back below, so a failed build ends the test here and prints the
        // combiner's own message.
        ASSERT_TRUE(combiner->combine(sections, bytes)) << combiner->getMessage();
        EXPECT_TRUE(combiner->getMessage().empty());

        CSmfStyle style;
        ASSERT_EQ(style.readFromBytes(bytes), kOk);
        EXPECT_EQ(style.getHead().getFormat(), 0);
        EXPECT_EQ(style.getHead().getDivision(), 480);
        ASSERT_EQ(style.getTracks().size(), 1u);
        EXPECT_EQ(markers(style), (std::vector<std::string>{std::string("0 ") + fmt.marker, "0 SInt", "1920 Main A",
                                                             "3840 Fill In AA"}));
        uint32_t noteOns = 0;
        for (CEvnt* e : style.getTracks()[0]->getEvents())
            noteOns += CEvntAccessor(e).isNoteOn() ? 1 : 0;
        EXPECT_EQ(noteOns, 5u);

        // The sections read back are the ones the combiner built.
        SectionList expected;
        // Each selector used here has to yield a combiner of this class or one derived from it,
        // because createSections() is called through it to get the expected sections.
        auto* builder = dynamic_cast<CasmCombinerV2_0ForV2_0*>(combiner.get());
        ASSERT_NE(builder, nullptr);
        // The same input is built a second time without going through a file, so any difference
        // below comes from writing or reading.
        ASSERT_EQ(builder->createSections(sections, expected.list), kOk);
        const auto& got = style.getSections();
        ASSERT_EQ(got.size(), 2u);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i]->names(), expected.list[i]->names());
            const auto& tables = got[i]->getCtabList();
            // Has to hold before the loop, which uses one index for both lists.
            ASSERT_EQ(tables.size(), expected.list[i]->getCtabList().size()) << i;
            for (size_t k = 0; k < tables.size(); ++k) {
                EXPECT_EQ(idOf(*tables[k]), fmt.id);
                EXPECT_EQ(serialised(*tables[k]), serialised(*expected.list[i]->getCtabList()[k])) << i << "/" << k;
            }
        }
        EXPECT_EQ(got[0]->names(), std::vector<std::string>{"Main A"});
        EXPECT_EQ(got[1]->names(), std::vector<std::string>{"Fill In AA"});
        EXPECT_EQ(got[0]->getCtabList().size(), 4u); // bass, chord, Dummy, drums
        // The fill has parts on channels 1, 2, 4 and 9. The older format drops bass and chord and
        // leaves the two rhythm channels.
        EXPECT_EQ(got[1]->getCtabList().size(), fmt.fillTables);
        // Channel 4 is unused in Main A but has a part in the fill, so a placeholder table must
        // stand here instead of a gap in the list.
        const CCtabData* dummy = got[0]->findCtabBySrcCh(4);
        ASSERT_NE(dummy, nullptr);
        EXPECT_EQ(nameOf(*dummy), "Dummy   ");
        EXPECT_EQ(byteOf(&CCtabData::getDstCh, *dummy), 9);
        // Channel 2 is the chord part, present in the fill for both newer selectors and absent for
        // selector 0.
        EXPECT_EQ(got[1]->findCtabBySrcCh(2) != nullptr, fmt.selector != 0);

        // Written again, the style is byte for byte the same.
        Bytes again;
        // Shows that reading loses nothing the writer needs, in the tracks as well as in the
        // sections.
        ASSERT_EQ(style.writeToBytes(again), kOk);
        EXPECT_EQ(again, bytes);
    }
}

TEST(CasmStyleEndToEnd, NewerFormatKeepsTheSplitAndHighRanges)
{
    auto combiner = CasmCombiner::create(2);
    Bytes bytes = styleTrackBytes("SFF2");
    ASSERT_TRUE(combiner->combine(sectionList(), bytes));
    CSmfStyle style;
    ASSERT_EQ(style.readFromBytes(bytes), kOk);
    const CCtabData* bass = style.getSections().at(0)->findCtabBySrcCh(1);
    ASSERT_NE(bass, nullptr);
    EXPECT_EQ(byteOf(&CCtabData::getMidLow, *bass), 40);
    // The order is transposition rule, table, highest key, low limit, high limit and retrigger
    // rule. The 39 is the limit set for the low part, one below the split.
    EXPECT_EQ(rangeOf(*bass, 0), (std::vector<uint8_t>{0, 0x81, 7, 0, 39, 2}));
    EXPECT_EQ(byteOf(&CCtabData::getSrcType, *bass), 2);
    const CCtabData* chord = style.getSections().at(0)->findCtabBySrcCh(2);
    ASSERT_NE(chord, nullptr);
    EXPECT_EQ(byteOf(&CCtabData::getMidHigh, *chord), 95);
    // Index 1 is the middle range. It keeps the limits 48 and 84 given to the main part, while the
    // high range below has the full 0 to 127.
    EXPECT_EQ(rangeOf(*chord, 1), (std::vector<uint8_t>{1, 2, 7, 48, 84, 1}));
    EXPECT_EQ(rangeOf(*chord, 2), (std::vector<uint8_t>{1, 0, 7, 0, 127, 1}));
}

// An unnamed gap between sections gets a section in the build but no CSEG.
TEST(CasmStyleEndToEnd, UnnamedSectionLeavesNoTrace)
{
    CFabricateSec sections = sectionList();
    CSecInfo gap = casmSection("");
    put(gap, 9, assign(8, 6));
    // Placed between the two named sections, so a builder that stopped at the unnamed one would
    // lose the fill.
    sections.sections.insert(sections.sections.begin() + 1, gap);
    SectionList built;
    ASSERT_EQ(CasmCombinerV2_0ForV2_0().createSections(sections, built.list), kOk);
    EXPECT_EQ(built.list.size(), 3u);

    auto combiner = CasmCombiner::create(2);
    Bytes bytes = styleTrackBytes("SFF2");
    ASSERT_TRUE(combiner->combine(sections, bytes));
    CSmfStyle style;
    ASSERT_EQ(style.readFromBytes(bytes), kOk);
    // Three sections were built and two come back. The second being the fill shows that it was the
    // unnamed one that was left out.
    ASSERT_EQ(style.getSections().size(), 2u);
    EXPECT_EQ(style.getSections()[1]->names(), std::vector<std::string>{"Fill In AA"});
}

} // namespace
} // namespace tess
