/*
 * Checks the channel conversion record, which gathers recommended parts, enabled channels, part
 * assignments and insertion blocks per channel. Assignments are collected from the sections and
 * blocks from the setup; the insertion pairs need both, and the uniqueness checks then combine
 * pairs with assignments. After a change to the sections the assignments must be updated again.
 * The last tests write the record as XML lines and read it back, including text that the reader
 * must drop or fail on.
 */
#include "document/CFabricateSec.h"
#include "document/chConv.h"
#include "model/CSetupData.h"
#include "model/NameTables.h"

#include "XmlTestText.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

using testxml::joined;
using testxml::parseOne;

// One section per (kind, channel -> part) list.
CSecInfo section(uint32_t kind, std::initializer_list<std::pair<uint8_t, uint8_t>> parts)
{
    // The kind is carried by the section's name, taken from the table. All 16 channels get a
    // record, and part 16 marks those without a part.
    CSecInfo s;
    s.name = std::string(kSecKindNames[kind]);
    s.trkInfo.resize(16);
    for (auto& t : s.trkInfo)
        t.asgn.part = 16;
    for (auto [ch, part] : parts)
        s.trkInfo[ch].asgn.part = part;
    return s;
}

// Two values stand for nothing set: 16 where a part is returned, 255 where a channel or block
// number is.
TEST(ChannelConversion, NewConversionIsCleared)
{
    chConv c;
    for (uint32_t ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(c.getRecommendPart(ch, false), 16);
        EXPECT_EQ(c.isEnable(ch), 0);
        EXPECT_FALSE(c.hasPartAssgn(ch));
    }
    EXPECT_EQ(c.getVarPart(), 255);
    EXPECT_EQ(c.getInsTarget(0), 255);
    EXPECT_EQ(c.findChByRecommendPart(10, false), 255);
}

TEST(ChannelConversion, SoftFirstRecommendation)
{
    struct Case {
        uint8_t soft, hard, expected;
    };
    // The soft part wins at 11, but 8, 9 and 16 give way to the hard one. With 16 on both sides
    // the answer stays 16.
    for (const Case& k : {Case{9, 10, 10}, Case{8, 10, 10}, Case{11, 10, 11}, Case{16, 16, 16}, Case{16, 12, 12}}) {
        chConv c;
        c.recommendPartSoft[4] = k.soft;
        c.recommendPartHard[4] = k.hard;
        EXPECT_EQ(c.getRecommendPartSoftFirst(4), k.expected) << int(k.soft) << "/" << int(k.hard);
    }
    chConv c;
    EXPECT_EQ(c.getRecommendPartSoftFirst(16), 16);
    EXPECT_EQ(c.getRecommendPart(16, false), 16);
}

TEST(ChannelConversion, HardRecommendationTakesThePartFromSoftOnes)
{
    chConv c;
    // The last argument selects the hard list when true and the soft list when false, in the
    // setter, the getter and the search alike.
    c.setRecommendPart(5, 10, false);
    EXPECT_EQ(c.getRecommendPart(5, false), 10);
    EXPECT_EQ(c.getRecommendPart(5, true), 16);
    // Making part 10 hard on channel 2 takes it away from channel 5, which held it as a soft
    // recommendation.
    c.setRecommendPart(2, 10, true);
    EXPECT_EQ(c.recommendPartSoft[5], 16);
    EXPECT_EQ(c.getRecommendPart(2, true), 10);
    // A soft request is dropped while another channel holds the part as hard, so channel 7 stays
    // at 16.
    c.setRecommendPart(7, 10, false); // already hard elsewhere
    EXPECT_EQ(c.recommendPartSoft[7], 16);

    c.setRecommendPart(9, 12, false);
    EXPECT_EQ(c.findChByRecommendPart(12, false), 9);
    EXPECT_EQ(c.findChByRecommendPart(12, true), 255);
    // Out-of-range channel still clears the soft ones.
    c.setRecommendPart(40, 12, true);
    EXPECT_EQ(c.recommendPartSoft[9], 16);
}

TEST(ChannelConversion, PartAssignmentOverSections)
{
    CFabricateSec secs;
    // Channel 2 has part 11 in the first section and 10 in the second; channels 5 and 6 share 12.
    // These overlaps feed the uniqueness checks below.
    secs.addSecInfo(section(0, {{2, 11}, {3, 10}}));
    secs.addSecInfo(section(1, {{2, 10}, {5, 12}}));
    secs.addSecInfo(section(4, {{5, 12}, {6, 12}}));
    chConv c;
    EXPECT_EQ(c.updatePartAssgn(secs), tess::kOk);
    // The 99 must vanish: the list is replaced, with parts in ascending order rather than section
    // order. A channel out of range empties it.
    std::vector<uint8_t> list{99};
    c.getPartAssgn(2, list);
    EXPECT_EQ(list, (std::vector<uint8_t>{10, 11}));
    c.getPartAssgn(16, list);
    EXPECT_TRUE(list.empty());

    uint8_t part = 0;
    // Unique means that the channel has one part and no other channel has that part. On failure
    // the output is set to 16.
    EXPECT_FALSE(c.getUniquePartAssgn(2, part)); // two parts
    EXPECT_EQ(part, 16);
    EXPECT_FALSE(c.getUniquePartAssgn(5, part)); // 12 shared with channel 6
    EXPECT_EQ(part, 16);
    EXPECT_FALSE(c.getUniquePartAssgn(3, part)); // 10 also on channel 2
    EXPECT_FALSE(c.getUniquePartAssgn(0, part));
    EXPECT_FALSE(c.getUniquePartAssgn(16, part));

    // With 11 in both sections, channel 2 holds one part. The second update must drop the old 10
    // and list 11 just once.
    secs.sections[1].trkInfo[2].asgn.part = 11;
    EXPECT_EQ(c.updatePartAssgn(secs), tess::kOk);
    EXPECT_TRUE(c.getUniquePartAssgn(2, part));
    EXPECT_EQ(part, 11);
}

TEST(ChannelConversion, InsertionBlocksRenumberedInChannelOrder)
{
    CSetupData setup(true);
    // Each entry packs the block number in the low byte and the channel in the high byte: block 0
    // on channel 4, block 1 on channel 2, block 2 on channel 4.
    setup.effectPart().ins = {uint16_t(0 | 4 << 8), uint16_t(1 | 2 << 8), uint16_t(2 | 4 << 8)};
    setup.effectPart().varPart = 7;
    setup.effectPart().multi[3] = 1;
    CFabricateSec secs;
    secs.addSecInfo(section(0, {{4, 10}}));
    secs.addSecInfo(section(1, {{2, 11}}));

    chConv c;
    EXPECT_EQ(c.initFromSetup(setup), tess::kOk);
    EXPECT_EQ(c.getVarPart(), 7);
    EXPECT_EQ(c.isMulti(3), 1);
    // Channel 7 counts through varPart and channel 4 through its blocks. 255, the value for no
    // channel, must not count.
    EXPECT_TRUE(c.isInsertionPart(7));
    EXPECT_TRUE(c.isInsertionPart(4));
    EXPECT_FALSE(c.isInsertionPart(5));
    EXPECT_FALSE(c.isInsertionPart(255));

    EXPECT_EQ(c.buildEnableAndIns(setup, secs), tess::kOk);
    // New numbers follow channel order. Channel 2 comes first, so its block 1 becomes 0; channel 4
    // is next and its block 0 becomes 1. Block 2, also on channel 4, gets no pair, which is why
    // looking it up below gives 255.
    EXPECT_EQ(c.ins, (std::vector<tInsPair>{{1, 0}, {0, 1}}));
    EXPECT_EQ(c.isEnable(2), 1);
    EXPECT_EQ(c.isEnable(4), 1);
    EXPECT_EQ(c.isEnable(3), 0);
    // The two lookups after this go from old number to new, and the next two go back from new to
    // old.
    EXPECT_EQ(c.getInsTarget(1), 0);
    EXPECT_EQ(c.getInsByCh(0), 1);
    EXPECT_EQ(c.getInsByCh(2), 255);
    EXPECT_EQ(c.getInsSource(1), 0);
    EXPECT_EQ(c.getChByIns(0), 1);

    std::vector<int32_t> blocks{9};
    c.getInsBlocksOfCh(4, blocks);
    EXPECT_EQ(blocks, (std::vector<int32_t>{0, 2}));
    c.getInsAssgnChannels(5, blocks);
    EXPECT_TRUE(blocks.empty());

    // Block 0 (target 1) belongs to channel 4 which has Bass alone.
    EXPECT_EQ(c.updatePartAssgn(secs), tess::kOk);
    // The argument is the new number: 1 leads back to block 0, then to channel 4 and its single
    // part 10. There is no new number 2, so that gives false.
    EXPECT_TRUE(c.isInsPartUniquelyAssigned(1));
    EXPECT_TRUE(c.isInsPartUniquelyAssigned(0));
    EXPECT_FALSE(c.isInsPartUniquelyAssigned(2));
    c.partAssgn[2].push_back(10); // channel 2 now shares Bass
    // One added part breaks both: channel 2 now has two parts, and part 10 of channel 4 is no
    // longer its own.
    EXPECT_FALSE(c.isInsPartUniquelyAssigned(0));
    EXPECT_FALSE(c.isInsPartUniquelyAssigned(1));
}

TEST(ChannelConversion, SetAndRemoveInsertionPairs)
{
    chConv c;
    c.setIns(1, 0);
    // The first number is the key, so a second call with 1 replaces its target. Targets may
    // repeat, as 2 also gets 3 below.
    c.setIns(1, 3);
    EXPECT_EQ(c.ins, (std::vector<tInsPair>{{1, 3}}));
    c.setIns(2, 3);
    c.setIns(5, 6);
    // Removal needs both numbers to match; {2, 3} stays until the next call.
    c.removeIns(2, 4); // not there
    c.removeIns(2, 3);
    EXPECT_EQ(c.ins, (std::vector<tInsPair>{{1, 3}, {5, 6}}));
}

TEST(ChannelConversion, ElementWritesItsLines)
{
    chConv c;
    c.recommendPartHard[3] = 10;
    c.recommendPartSoft[4] = 13;
    c.enable[3] = 1;
    c.varPart = 9;
    c.InsAssgn = {{0, 4}, {0, 4}};
    c.multi[6] = 1;
    c.ins = {{0, 1}};
    c.partAssgn[3] = {10, 12};
    tXmlLines lines;
    EXPECT_EQ(c.writeXml(lines), kOk);
    // Entries still at their cleared value produce no line. Recommended parts are written by name,
    // 10 as Bass and 13 as PAD, but assigned parts as numbers. Equal InsAssgn entries are each
    // written.
    EXPECT_EQ(joined(lines), "<chConv>\n"
                             "  <recommendPartHard>3-Bass</recommendPartHard>\n"
                             "  <recommendPartSoft>4-PAD</recommendPartSoft>\n"
                             "  <enable>3-OK</enable>\n"
                             "  <varPart>9</varPart>\n"
                             "  <InsAssgn>0-4</InsAssgn>\n"
                             "  <InsAssgn>0-4</InsAssgn>\n"
                             "  <multi>6</multi>\n"
                             "  <ins ch=\"0\">1</ins>\n"
                             "  <partAssgn ch=\"3\">10</partAssgn>\n"
                             "  <partAssgn ch=\"3\">12</partAssgn>\n"
                             "</chConv>\n");
    chConv back;
    EXPECT_EQ(back.readXml(parseOne(joined(lines)).children), kOk);
    tXmlLines again;
    EXPECT_EQ(back.writeXml(again), tess::kOk);
    // Writing the record read back must give the same lines, so the repeated InsAssgn entry has to
    // survive the reader too.
    EXPECT_EQ(again, lines);
}

TEST(ChannelConversion, ReaderTextCases)
{
    auto read = [](const std::string& body) {
        chConv c;
        // Channel 3 starts enabled, so a 0 must come from the element read. The channel 17 case
        // shows that an element out of range leaves this value in place.
        c.enable[3] = 1;
        const Result r = c.readXml(parseOne("<chConv>\n" + body + "</chConv>\n").children);
        EXPECT_EQ(r, kOk) << body;
        return c;
    };
    EXPECT_EQ(read("<enable>3-OK</enable>\n").enable[3], 1);
    EXPECT_EQ(read("<enable>3-OKAY</enable>\n").enable[3], 0);
    EXPECT_EQ(read("<enable>3-ok</enable>\n").enable[3], 0);
    EXPECT_EQ(read("<enable>3-</enable>\n").enable[3], 1);
    EXPECT_EQ(read("<enable>17-OK</enable>\n").enable, (std::array<uint8_t, 16>{0, 0, 0, 1}));

    EXPECT_EQ(read("<recommendPartSoft>4-PAD</recommendPartSoft>\n").recommendPartSoft[4], 13);
    // Part names are matched with their case, so Pad is unknown and reads as 16.
    EXPECT_EQ(read("<recommendPartSoft>4-Pad</recommendPartSoft>\n").recommendPartSoft[4], 16);
    EXPECT_EQ(read("<recommendPartSoft>4--</recommendPartSoft>\n").recommendPartSoft[4], 16);
    EXPECT_EQ(read("<recommendPartHard>15-ch1</recommendPartHard>\n").recommendPartHard[15], 0);
    // Parts above 15 are refused and varPart keeps its cleared value 255.
    EXPECT_EQ(read("<varPart>16</varPart>\n").varPart, 255);
    EXPECT_EQ(read("<varPart>15</varPart>\n").varPart, 15);
    EXPECT_EQ(read("<InsAssgn>256-1</InsAssgn>\n<InsAssgn>3-16</InsAssgn>\n").InsAssgn.size(), 0u);
    EXPECT_EQ(read("<multi>-1</multi>\n<multi>16</multi>\n").multi, (std::array<uint8_t, 16>{}));
    // A repeated pair is stored once, and a ch that does not fit in a byte is dropped.
    EXPECT_EQ(read("<ins ch=\"2\">5</ins>\n<ins ch=\"2\">5</ins>\n<ins ch=\"256\">5</ins>\n").ins,
              (std::vector<tInsPair>{{2, 5}}));
    // Parts stay in file order and repeats are kept, unlike the sorted list built from sections.
    // Channel 16 and part 16 are dropped.
    EXPECT_EQ(read("<partAssgn ch=\"1\">12</partAssgn>\n<partAssgn ch=\"1\">9</partAssgn>\n"
                   "<partAssgn ch=\"1\">12</partAssgn>\n<partAssgn ch=\"16\">1</partAssgn>\n"
                   "<partAssgn ch=\"1\">16</partAssgn>\n")
                  .partAssgn[1],
              (std::vector<uint8_t>{12, 9, 12}));
}

TEST(ChannelConversion, ReaderFailsOnMissingAttribute)
{
    chConv c;
    EXPECT_EQ(c.readXml(parseOne("<chConv>\n<varPart>4</varPart>\n<ins></ins>\n<varPart>5</varPart>\n</chConv>\n").children),
              0x80000001u);
    // Reading stops at the failing element: the 4 before it is kept and the 5 after it is not
    // reached.
    EXPECT_EQ(c.varPart, 4);
    // A missing ch on partAssgn has its own error code, distinct from the one for ins.
    EXPECT_EQ(c.readXml(parseOne("<chConv>\n<partAssgn>3</partAssgn>\n</chConv>\n").children), 0x80000002u);
}

} // namespace
} // namespace tess
