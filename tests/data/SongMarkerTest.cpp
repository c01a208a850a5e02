/*
 * Checks how marker texts turn into section and part codes, and how a list of section markers
 * turns into named time ranges. A text is looked up to a code, the code gives a slot, and the slot
 * gives both the name and the bit that is tested against the mask of a variation count. The range
 * tests rest on that whole chain, because a range exists only where the slot of its marker is
 * allowed. Codes, slots and masks stand here as literal numbers, so reordering the name tables
 * makes these tests fail.
 */
#include "model/CPartMarkerList.h"
#include "model/CSectionMarkerList.h"
#include "model/CSmfUtil.h"
#include "model/NameTables.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using tess::CPartMarker;
using tess::CPartMarkerList;
using tess::CSectionMarker;
using tess::CSectionMarkerList;
using tess::CSmfUtil;

namespace {

TEST(SongMarker, SectionTextsAreRecognisedThroughTheirSynonyms)
{
    struct Case {
        const char* text;
        int32_t code;
    };
    // Letter case and spaces do not count, so "FillInAA" and "fill aa" both give 5, but a tab or a
    // hyphen breaks the match. The whole text has to fit: "Main A2" is not Main A, and "Ending"
    // without a number gives 0 although "End" alone gives 16.
    const Case cases[] = {
        {"Main A", 1}, {"Main B", 2}, {"Main C", 3}, {"Main D", 4},
        {"Fill A", 5}, {"Fill In AA", 5}, {"Fill AA", 5}, {"FILL IN AA", 5}, {"fill aa", 5},
        {"FillInAA", 5}, {"Fill B", 6}, {"Fill In CC", 7}, {"Fill DD", 8},
        {"Break", 9}, {"Fill In BA", 9}, {"Fill BA", 9},
        {"Intro I", 10}, {"Intro 1", 10}, {"Intro A", 10}, {"intro1", 10}, {"INTRO 1", 10},
        {"Intro  1", 10}, {"Intro II", 11}, {"Intro 3", 12}, {"Intro C", 12},
        {"Ending I", 13}, {"Ending 2", 14}, {"Ending III", 15}, {"ending c", 15},
        {"End of Section", 16}, {"EOS", 16}, {"End", 16}, {"endofsection", 16},
        // Not synonyms of anything.
        {"Fill In AB", 0}, {"Ending", 0}, {"Intro-1", 0}, {"Main A2", 0}, {"Intro D", 0},
        {"Main\tA", 0}, {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSmfUtil::getSectionCodeFromMarker(c.text), c.code) << c.text;
        // The constructor has to store the same code as the direct lookup, since getSectionSlot
        // works from the stored field.
        EXPECT_EQ(CSectionMarker(0, c.text).code, c.code) << c.text;
    }
}

TEST(SongMarker, SectionCodesStandForTheirSlots)
{
    // Code n (1..15) -> section kind; the slot's name is the section-kind name.
    const int32_t slots[16] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 17, 8, 9, 10, 12, 13, 14};
    // Codes 0, 16 and 17 lie outside 1..15 and must give false with slot 0, so entry 0 of the
    // table is never compared. A slot is not simply the code minus one: code 9 goes to slot 17,
    // codes 10 to 12 go to 8 to 10, and codes 13 to 15 go to 12 to 14, which leaves slot 11 out.
    for (int32_t code = 0; code <= 17; ++code) {
        CSectionMarker m(0, "");
        // Overwriting the field after construction shows that the slot follows code and not the
        // text.
        m.code = code;
        const auto [isSection, slot] = m.getSectionSlot();
        const bool want = code >= 1 && code <= 15;
        EXPECT_EQ(isSection, want) << code;
        EXPECT_EQ(slot, want ? slots[code] : 0) << code;
    }
    EXPECT_EQ(tess::kSecKindNames[CSectionMarker(0, "Break").getSectionSlot().second], "Fill In BA");
    EXPECT_EQ(tess::kSecKindNames[CSectionMarker(0, "Intro 1").getSectionSlot().second], "Intro A");
}

TEST(SongMarker, AllowedSectionsFollowTheVariationCountMasks)
{
    // Bit n stands for slot n. 0x2233 sets bits 0, 1, 4, 5, 9 and 13: Main A and B, Fill A and B,
    // and the second intro and ending. 0x277FF sets every slot that a section code can reach.
    EXPECT_EQ(CSmfUtil::allowedSectionMask(0), 0x2233u);
    EXPECT_EQ(CSmfUtil::allowedSectionMask(1), 0x277FFu);
    EXPECT_EQ(CSmfUtil::allowedSectionMask(2), 0u);
    EXPECT_EQ(CSmfUtil::allowedSectionMask(-1), 0u);

    struct Case {
        const char* text;
        bool two, four;
    };
    // Intro A has slot 8, which is not in the mask for two variations, and is still allowed there:
    // all three intros count as slot 9 and all three endings as slot 13.
    const Case cases[] = {
        {"Main A", true, true}, {"Main B", true, true}, {"Main C", false, true},
        {"Main D", false, true}, {"Fill A", true, true}, {"Fill BB", true, true},
        {"Fill C", false, true}, {"Fill D", false, true}, {"Intro A", true, true},
        {"Intro B", true, true}, {"Intro C", true, true}, {"Ending A", true, true},
        {"Ending B", true, true}, {"Ending C", true, true}, {"Break", false, true},
        {"End of Section", false, false}, {"EOS", false, false},
    };
    for (const auto& c : cases) {
        CSectionMarkerList list;
        list.push_back(CSectionMarker(0, c.text));
        EXPECT_EQ(list.hasAllowedSection(0), c.two) << c.text;
        EXPECT_EQ(list.hasAllowedSection(1), c.four) << c.text;
        EXPECT_FALSE(list.hasAllowedSection(2)) << c.text;
    }
    EXPECT_FALSE(CSectionMarkerList().hasAllowedSection(1));
    CSectionMarkerList mixed;
    // The end marker has no slot, so the search must go on past it to Main C, whose bit 2 is set
    // only for four variations.
    mixed.push_back(CSectionMarker(0, "End"));
    mixed.push_back(CSectionMarker(10, "Main C"));
    EXPECT_FALSE(mixed.hasAllowedSection(0));
    EXPECT_TRUE(mixed.hasAllowedSection(1));
}

TEST(SongMarker, PartTextsAndTheirStyleParts)
{
    struct Case {
        const char* text;
        int32_t code, part;
    };
    // The part slot is the code plus 7, so code 1 gives 8 and code 8 gives 15. Code 0, a text that
    // names no part, gives 16.
    const Case cases[] = {
        {"Rhy1", 1, 8}, {"Rhythm1", 1, 8}, {"AddDrum", 1, 8}, {"add drum", 1, 8},
        {"Rhy2", 2, 9}, {"MainDrum", 2, 9}, {"Bass", 3, 10}, {"Chd1", 4, 11},
        {"Chord2", 5, 12}, {"PAD", 6, 13}, {"Phrase1", 7, 14}, {"Phr2", 8, 15},
        {"Drum", 0, 16}, {"Rhythm 3", 0, 16}, {"", 0, 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSmfUtil::getPartCodeFromMarker(c.text), c.code) << c.text;
        const CPartMarker m(3, c.text);
        EXPECT_EQ(m.code, c.code) << c.text;
        EXPECT_EQ(m.getPartSlot(), c.part) << c.text;
        EXPECT_EQ(std::string(tess::kStylePartNames[static_cast<std::size_t>(c.part)]),
                  std::string(tess::kStylePartNames[static_cast<std::size_t>(m.getPartSlot())]));
    }
}

TEST(SongMarker, PartMarkerListKeepsOnePerChannelAndPart)
{
    CPartMarkerList list;
    EXPECT_FALSE(list.hasPartMarker());
    EXPECT_TRUE(list.add(CPartMarker(2, "Rhythm1")));
    EXPECT_TRUE(list.add(CPartMarker(0, "Bass")));

    EXPECT_FALSE(list.canAdd(CPartMarker(16, "Pad")));  // no such channel
    EXPECT_FALSE(list.canAdd(CPartMarker(-1, "Pad")));
    EXPECT_FALSE(list.canAdd(CPartMarker(5, "Drum")));  // names no part
    EXPECT_FALSE(list.canAdd(CPartMarker(2, "Pad")));   // channel taken
    EXPECT_FALSE(list.canAdd(CPartMarker(7, "Rhy1")));  // part taken
    EXPECT_TRUE(list.canAdd(CPartMarker(15, "Pad")));
    // A refused add leaves the list as it was. The size of 2 also shows that the canAdd calls
    // above inserted nothing, not even the one that answered true.
    EXPECT_FALSE(list.add(CPartMarker(7, "Rhy1")));
    EXPECT_EQ(list.size(), 2u);

    EXPECT_TRUE(list.hasPartMarker());
    EXPECT_EQ(list.getPartSlotOfChannel(2), 8);
    EXPECT_EQ(list.getPartSlotOfChannel(0), 10);
    EXPECT_EQ(list.getPartSlotOfChannel(5), 16);
    EXPECT_EQ(list.getPartSlotOfChannel(99), 16);
}

} // namespace

namespace {

struct Range {
    uint32_t start, end;
    std::string name;
    bool operator==(const Range&) const = default;
};

// GoogleTest finds this operator through the namespace of Range and prints a failing range as
// "Main A 0..1920".
std::ostream& operator<<(std::ostream& os, const Range& r)
{
    return os << r.name << " " << r.start << ".." << r.end;
}

// The codes come from the CSectionMarker constructor, so the tables below run through the synonym
// lookup too.
CSectionMarkerList markers(std::initializer_list<std::pair<uint32_t, const char*>> list)
{
    CSectionMarkerList out;
    for (const auto& [time, text] : list)
        out.push_back(CSectionMarker(time, text));
    return out;
}

TEST(SongMarker, SectionMarkersBecomeNamedRanges)
{
    struct Case {
        int32_t variCount;
        CSectionMarkerList list;
        std::vector<Range> want;
    };
    // A marker first closes the open range at its own time, then opens a new one if its slot is
    // allowed. With two variations, Main C at 1920 closes Main A as 0..1920 and opens nothing, so
    // the time up to Main B at 3840 belongs to no range. A dropped repeat still closes its
    // predecessor: the second Main A at 3840 ends Main B there.
    const Case cases[] = {
        {1, markers({{0, "Intro A"}, {3840, "Main A"}, {7680, "End"}}),
         {{0, 3840, "Intro A"}, {3840, 7680, "Main A"}}},
        // Without a closing marker the last range is not made.
        {1, markers({{0, "Intro A"}, {3840, "Main A"}}), {{0, 3840, "Intro A"}}},
        // Two variations have one intro and one ending: any number is that one.
        {0, markers({{0, "Intro A"}, {3840, "Main A"}, {7680, "End"}}),
         {{0, 3840, "Intro B"}, {3840, 7680, "Main A"}}},
        {0, markers({{0, "Intro I"}, {1920, "Main A"}, {3840, "Ending I"}, {5760, "EOS"}}),
         {{0, 1920, "Intro B"}, {1920, 3840, "Main A"}, {3840, 5760, "Ending B"}}},
        {0, markers({{0, "Intro III"}, {1920, "Ending 3"}, {3840, "Intro II"}, {5760, "Ending II"}, {7680, "End"}}),
         {{0, 1920, "Intro B"}, {1920, 3840, "Ending B"}}},
        // A kind the two variations lack acts as an end marker.
        {0, markers({{0, "Main A"}, {1920, "Main C"}, {3840, "Main B"}, {5760, "Break"}}),
         {{0, 1920, "Main A"}, {3840, 5760, "Main B"}}},
        // The first range of a name wins.
        {1, markers({{0, "Main A"}, {1920, "Main B"}, {3840, "Main A"}, {7680, "End"}}),
         {{0, 1920, "Main A"}, {1920, 3840, "Main B"}}},
        // Two markers at one time leave the later one.
        {1, markers({{0, "Main A"}, {0, "Fill In AA"}, {1920, "End"}}), {{0, 1920, "Fill In AA"}}},
        // Synonyms take the name of their slot.
        {1, markers({{0, "Intro 2"}, {960, "Break"}, {1920, "Ending III"}, {3840, "End of Section"}}),
         {{0, 960, "Intro B"}, {960, 1920, "Fill In BA"}, {1920, 3840, "Ending C"}}},
        {2, markers({{0, "Main A"}, {1920, "End"}}), {}},
        {1, markers({{0, "End"}}), {}},
        {1, CSectionMarkerList(), {}},
    };
    for (const auto& c : cases) {
        // The stale entry must be gone afterwards even when no range is made, so the output is
        // replaced and not appended to.
        std::vector<tess::tSecCandidate> out{{5, 6, "stale", 3, 9}};
        EXPECT_EQ(c.list.buildSectionRanges(c.variCount, out), !c.want.empty());
        std::vector<Range> got;
        for (const auto& r : out) {
            got.push_back({r.timeS, r.timeE, r.name});
            // Kind and rule are the same for each range, whatever slot its name came from.
            EXPECT_EQ(r.kind, 11u);
            EXPECT_EQ(r.rule, 0);
        }
        EXPECT_EQ(got, c.want) << "variation count " << c.variCount;
    }
}

TEST(SongMarker, LastSectionRunsToTheSongEnd)
{
    struct Case {
        CSectionMarkerList list;
        uint32_t songEnd;
        std::vector<Range> want;
    };
    // With the song end given, the range still open after the last marker is closed there: Ending
    // A from 3840 runs to 7680. At a song end of 3840 it would have no length and is left out.
    const Case cases[] = {
        {markers({{0, "Main A"}, {3840, "Ending A"}}), 7680, {{0, 3840, "Main A"}, {3840, 7680, "Ending A"}}},
        // A song end at or before the last marker closes nothing.
        {markers({{0, "Main A"}, {3840, "Ending A"}}), 3840, {{0, 3840, "Main A"}}},
        // An end marker last leaves nothing open.
        {markers({{0, "Main A"}, {3840, "End"}}), 7680, {{0, 3840, "Main A"}}},
        // A name seen before is not made twice.
        {markers({{0, "Main A"}, {1920, "Main B"}, {3840, "Main A"}}), 7680, {{0, 1920, "Main A"}, {1920, 3840, "Main B"}}},
    };
    for (const auto& c : cases) {
        std::vector<tess::tSecCandidate> out;
        EXPECT_EQ(c.list.buildSectionRanges(1, c.songEnd, out), !c.want.empty());
        std::vector<Range> got;
        for (const auto& r : out)
            got.push_back({r.timeS, r.timeE, r.name});
        EXPECT_EQ(got, c.want) << c.songEnd;
    }
}

} // namespace
