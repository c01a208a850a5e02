// Every style file our own writer makes loads, and the loaded sections,
// channel tables and notes agree with what was written.
#include "StyleLoadFixtures.h"
#include "engine/CasmBuildFixtures.h"
#include "engine/CSmfStyle.h"
#include "engine/CasmCombiner.h"
#include "model/CEvnt.h"
#include "model/CEvntAccessor.h"
#include "model/CTrk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace tess {
namespace {

using namespace tess::test;

constexpr uint32_t kBar = 1920; // 4/4 at 480 per quarter

// The section times must match the markers of writerTrackBytes: Main A runs from 1920 to 3840 and
// the fill from 3840 to 5760, with the first bar left for setup.
CFabricateSec writerSections()
{
    CFabricateSec f;
    for (const char* name : {"Main A", "Fill In AA"}) {
        const bool fill = name[0] == 'F';
        CSecInfo s = casmSection(name, fill ? 21 : 9);
        tTrkAssign bass = assign(10, 0, 13);
        // The lower part ends at key 39, one below the split, so the two parts meet without
        // overlapping.
        bass.split = 40;
        bass.prmLo.conv = 14;
        bass.prmLo.HiLim = 39;
        put(s, 1, bass, true);
        tTrkAssign chord = assign(11, 2, 1);
        chord.prmMain.LoLim = 48;
        chord.prmMain.HiLim = 84;
        put(s, 2, chord);
        put(s, 9, assign(8, 6));
        s.timeS = static_cast<int32_t>(fill ? 2 * kBar : kBar);
        s.timeE = s.timeS + static_cast<int32_t>(kBar);
        f.addSecInfo(s);
    }
    return f;
}

// The markers and the notes sit in separate tracks whose deltas must add up to the same bars. In
// the notes track 1920 + 480 + 1440 = 3840, which puts the second group right on the fill's
// marker.
Bytes writerTrackBytes(const char* format)
{
    TrackBuilder setup;
    setup.text(0, 0x06, format)
        .text(0, 0x06, "SInt")
        .program(0, 1, 33)
        .control(0, 2, 7, 77)
        .text(kBar, 0x06, "Main A")
        .text(kBar, 0x06, "Fill In AA")
        .endOfTrack(kBar);
    TrackBuilder notes;
    notes.noteOn(kBar, 9, 36, 100)
        .noteOn(0, 1, 36, 90)
        .noteOn(0, 2, 60, 80)
        .noteOff(480, 9, 36)
        .noteOff(0, 1, 36)
        .noteOff(0, 2, 60)
        .noteOn(1440, 9, 38, 100)
        .noteOn(0, 2, 64, 70)
        .noteOff(480, 9, 38)
        .noteOff(0, 2, 64)
        .endOfTrack(1440);
    return SmfBuilder().header(1, 2, 480).track(setup).track(notes).bytes();
}

// Writes the table out again in the form its own id asks for, so the test can compare raw bytes.
// The result includes the 8-byte chunk head.
Bytes tableChunk(const CCtabData& t)
{
    Bytes out;
    uint8_t id[4] = {};
    uint32_t n = 4;
    EXPECT_EQ(t.getChunkId(id, &n), kOk);
    if (std::string(id, id + 4) == "Ctab")
        EXPECT_EQ(CSmfStyle::writeCtabChunk(out, t), kOk);
    else
        EXPECT_EQ(CSmfStyle::writeCtb2Chunk(out, t), kOk);
    return out;
}

// Note-ons of the written style per section, at 1920 per quarter from the
// section's marker.
std::map<std::string, std::vector<std::string>> writtenNotes(const CSmfStyle& style)
{
    std::map<std::string, std::vector<std::string>> out;
    std::string current;
    uint32_t start = 0;
    // Only the first track is read, so markers and notes are both looked for there. Notes before
    // the first section marker are left out.
    for (CEvnt* e : style.getTracks().at(0)->getEvents()) {
        CEvntAccessor a(e);
        if (a.isMarkerText("Main A") || a.isMarkerText("Fill In AA")) {
            current = a.isMarkerText("Main A") ? "Main A" : "Fill In AA";
            start = e->time();
            continue;
        }
        if (current.empty() || !a.isNoteOn())
            continue;
        uint8_t st = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        EXPECT_EQ(e->getStatus(&st), kOk);
        EXPECT_EQ(e->getDataBytes(&d1, &d2, &d3, &d4), kOk);
        char buf[48];
        // Same layout as noteLines, so the two lists compare as strings. Times are counted from
        // the marker and multiplied by 4 to go from 480 to 1920 per quarter; the channel is added
        // to the status.
        std::snprintf(buf, sizeof buf, "%u %02X %u %u", (e->time() - start) * 4, st | e->channel(), d1, d2);
        out[current].emplace_back(buf);
    }
    return out;
}

TEST(StyleWriterLoad, WriterStylesOfBothFormsLoadWithTheirTablesAndNotes)
{
    // Each selector goes with the format marker that is put in the track, and both the older and
    // the newer table form are compared below.
    const struct {
        int32_t selector;
        const char* marker;
    } formats[] = {{2, "SFF2"}, {0, "SFF1"}, {1, "SFF2"}};
    for (const auto& fmt : formats) {
        SCOPED_TRACE(fmt.selector);
        auto combiner = CasmCombiner::create(fmt.selector);
        Bytes bytes = writerTrackBytes(fmt.marker);
        ASSERT_TRUE(combiner->combine(writerSections(), bytes)) << combiner->getMessage();
        CSmfStyle style;
        // The combined bytes are read twice, here by the style class and below by the loader, and
        // the two results are checked against each other.
        ASSERT_EQ(style.readFromBytes(bytes), kOk);

        WorkArea area;
        ASSERT_EQ(loadStyle(area, bytes), kAccLoadOk);
        const StyleHeader& h = area.header();
        EXPECT_EQ(h.dwSectPresent, (1u << 0) | (1u << 4));
        EXPECT_EQ(h.abSectBars[0], 1);
        EXPECT_EQ(h.abSectBars[4], 1);
        EXPECT_EQ(area.data()[h.dwSetupOfs + accChannelSetupOffset(1) + acs::kProgram], 33);
        EXPECT_EQ(area.data()[h.dwSetupOfs + accChannelSetupOffset(2) + acs::kVolume], 77);

        // Tables: every written one is in its section's list, the rest default.
        const uint32_t sectionOf[2] = {0, 4};
        for (size_t i = 0; i < style.getSections().size(); ++i) {
            const CSection& sec = *style.getSections()[i];
            const uint8_t* list = area.data() + h.adwSectCtabOfs[sectionOf[i]];
            ASSERT_NE(h.adwSectCtabOfs[sectionOf[i]], 0u);
            std::vector<bool> given(16, false);
            for (const CCtabData* t : sec.getCtabList()) {
                const Bytes written = tableChunk(*t);
                // Data starts after the 8-byte head, so index 8 is data byte 0, the source
                // channel. It picks the record, as the list holds one record per source channel in
                // order.
                const uint8_t src = written[8];
                given[src] = true;
                const uint8_t* rec = list + src * kCtb2RecordSize;
                EXPECT_EQ(rec[ctb::kSrcCh], src);
                // The stored byte has bit 7 set on top of the written value, so 0 becomes 0x80 and
                // 1 becomes 0x81.
                EXPECT_EQ(rec[ctb::kEditable], written[8 + 10] | 0x80);
                EXPECT_TRUE(std::equal(written.begin() + 9, written.begin() + 17, rec + ctb::kName));
                EXPECT_EQ(rec[ctb::kDstCh], written[17]);
                if (std::string(written.begin(), written.begin() + 4) == "Ctb2") {
                    // The record keeps these 29 bytes at the same offset, 19, that they have in
                    // the chunk with its head counted.
                    EXPECT_TRUE(std::equal(written.begin() + 19, written.begin() + 48, rec + 19)) << int(src);
                } else {
                    // Older form: one range block copied into all three.
                    for (int r = 0; r < 3; ++r)
                        EXPECT_TRUE(std::equal(written.begin() + 28, written.begin() + 34,
                                               rec + ctb::kRange0 + 6 * r))
                            << int(src);
                }
            }
            // Channels without a written table must hold the default record for that channel, byte
            // for byte.
            for (uint32_t ch = 0; ch < 16; ++ch)
                if (!given[ch]) {
                    uint8_t def[kCtb2RecordSize];
                    accDefaultCtb2Record(ch, def);
                    EXPECT_TRUE(std::equal(def, def + kCtb2RecordSize, list + ch * kCtb2RecordSize)) << ch;
                }
        }

        // Notes: the written note-ons at 1920 per quarter.
        const auto written = writtenNotes(style);
        const std::pair<const char*, uint32_t> sections[] = {{"Main A", 0}, {"Fill In AA", 4}};
        for (const auto& [name, s] : sections) {
            std::vector<std::string> loaded;
            // Drops lines with velocity 0, as the written list has note-ons only. "960 89 36 0"
            // ends in a blank and a 0 and goes; "0 99 36 100" also ends in 0, but the character
            // before it is no blank, so it stays.
            for (const std::string& line : noteLines(blockEvents(area, h.adwSectTrackOfs[s])))
                if (line.back() != '0' || line[line.size() - 2] != ' ')
                    loaded.push_back(line);
            const auto it = written.find(name);
            // A section with no written notes is absent from the map and counts as an empty list,
            // so the loader must not have added notes to it.
            EXPECT_EQ(loaded, it == written.end() ? std::vector<std::string>{} : it->second) << name;
        }
    }
}

} // namespace
} // namespace tess
