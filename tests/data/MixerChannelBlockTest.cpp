/*
 * Checks the mixer values kept for one channel: mixerChMngr holds a setup record, a maximum and a
 * minimum, fed by addControlChange and addVoice and read back through getters. The tests cover a
 * new block against a cleared one, how the first value fills all three records and later ones
 * widen the range, and feeding from the events of a track. The rest covers copying sixteen records
 * and writing and reading the XML form, which holds only bank, program and volume.
 */
#include "XmlTestText.h"
#include "document/CXmlTree.h"
#include "document/mixerChMngr.h"
#include "model/CEvnt.h"
#include "model/CTrk.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

using testxml::joined;

// Returns an empty node when nothing was parsed, because the EXPECT above does not stop and
// front() needs an element.
CXmlNode parseOne(const std::string& text)
{
    CXmlTree tree;
    EXPECT_EQ(tree.parse(text), kOk);
    EXPECT_EQ(tree.nodes.size(), 1u);
    return tree.nodes.empty() ? CXmlNode{} : tree.nodes.front();
}

TEST(MixerChannelBlock, NewBlockAnswersDefaults)
{
    // A new block answers with defaults, volume 100 and reverb 40; only clear() brings it into the
    // empty state. Controller 64 is not kept and answers 0.
    mixerChMngr m;
    EXPECT_EQ(m.getValue(7), 100);
    EXPECT_EQ(m.getValue(91), 40);
    EXPECT_EQ(m.getValue(64), 0);
    uint8_t mx = 0, mn = 0;
    m.getMaxMin(7, mx, mn);
    EXPECT_EQ(mx, 100);
    EXPECT_EQ(mn, 100);
    m.getMaxMin(10, mx, mn);
    EXPECT_EQ(mx, 255);
    EXPECT_EQ(mn, 255);
    // Starting at 9 shows that getVoice writes all three outputs.
    uint8_t a = 9, b = 9, c = 9;
    m.getVoice(a, b, c);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
}

TEST(MixerChannelBlock, FirstValueAfterClearSetsAllThenRangeWidens)
{
    mixerChMngr m;
    m.clear();
    // After clear() the value bytes are 255, which stands for no value yet. This is what lets the
    // next value count as the first.
    EXPECT_EQ(m.mixSetup, (mixerChSetting{0, 255, 255, 255, 255, 255, 255, 255, 255}));
    // 90 is the first value and goes into setup, maximum and minimum. 70 then lowers only the
    // minimum, and the setup keeps the first value.
    m.addControlChange(false, 7, 90);
    m.addControlChange(false, 7, 70);
    EXPECT_EQ(m.mixSetup.volume, 90);
    EXPECT_EQ(m.mixMax.volume, 90);
    EXPECT_EQ(m.mixMin.volume, 70);
    EXPECT_EQ(m.getSetupValue(7), 90);

    // With true the value replaces all three records, so the range seen so far is lost.
    m.addControlChange(true, 7, 110);
    EXPECT_EQ(m.mixSetup.volume, 110);
    EXPECT_EQ(m.mixMax.volume, 110);
    EXPECT_EQ(m.mixMin.volume, 110);

    // Bank selects 0 and 32 change nothing through this call, as the bank is taken in by addVoice
    // together with its program. Controller 64 is not tracked at all.
    const mixerChMngr before = m;
    m.addControlChange(false, 0, 5);
    m.addControlChange(false, 32, 5);
    m.addControlChange(false, 64, 5);
    EXPECT_EQ(m.mixSetup, before.mixSetup);
    EXPECT_EQ(m.mixMax, before.mixMax);
    EXPECT_EQ(m.mixMin, before.mixMin);
}

// Part assignment walks one channel's events in time order and feeds each
// program change (with the bank selects before it) and controller.
TEST(MixerChannelBlock, FedFromChannelEvents)
{
    struct Row {
        uint32_t time;
        uint8_t status, channel, d1, d2;
    };
    // The channel 3 rows, one with the quiet volume 10 and one with program 99, would spoil the
    // ranges if the filter on the channel let them through.
    const Row rows[] = {
        {0, 0xB0, 2, 0, 127}, {0, 0xB0, 2, 32, 0},  {0, 0xC0, 2, 25, 0},  {0, 0xB0, 2, 7, 80},
        {0, 0xB0, 3, 7, 10},  {0, 0xB0, 2, 10, 64}, {0, 0xB0, 2, 91, 30}, {480, 0xB0, 2, 7, 100},
        {960, 0xB0, 2, 7, 60}, {960, 0x90, 2, 60, 100}, {1440, 0xB0, 2, 0, 0}, {1440, 0xC0, 2, 3, 0},
        {1440, 0xC0, 3, 99, 0},
    };
    CTrk trk;
    for (const Row& r : rows) {
        auto* e = new CEvnt;
        EXPECT_EQ(e->setTime(r.time), tess::kOk);
        EXPECT_EQ(e->setStatus(r.status), tess::kOk);
        EXPECT_EQ(e->setChannel(r.channel), tess::kOk);
        EXPECT_EQ(e->setDataBytes(r.d1, r.d2, 0, 0), tess::kOk);
        EXPECT_EQ(trk.insertEvent(e), tess::kOk);
    }
    mixerChMngr m;
    m.clear();
    // The last bank bytes stay in force until they are sent again. At 1440 only the MSB arrives,
    // so program 3 is fed with bank 0 and the earlier LSB.
    uint8_t msb = 0, lsb = 0;
    for (const CEvnt* e : trk.getEvents()) {
        if (e->channel() != 2)
            continue;
        if (e->status() == 0xB0 && e->data1() == 0)
            msb = e->data2();
        else if (e->status() == 0xB0 && e->data1() == 32)
            lsb = e->data2();
        else if (e->status() == 0xB0)
            m.addControlChange(false, e->data1(), e->data2());
        else if (e->status() == 0xC0)
            m.addVoice(false, msb, lsb, e->data1());
    }
    uint8_t a, b, c;
    m.getVoice(a, b, c);
    // The voice is the first one fed, 127/0/25. The later 0/0/3 only widens the ranges below.
    EXPECT_EQ(a, 127);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 25);
    uint8_t mx, mn;
    m.getProgramMaxMin(mx, mn);
    EXPECT_EQ(mx, 25);
    EXPECT_EQ(mn, 3);
    m.getMaxMin(0, mx, mn);
    EXPECT_EQ(mx, 127);
    EXPECT_EQ(mn, 0);
    m.getMaxMin(7, mx, mn);
    // Fed 80, 100 and 60: the range is 60..100, while getSetupValue stays at the first value, 80.
    EXPECT_EQ(mx, 100);
    EXPECT_EQ(mn, 60);
    EXPECT_EQ(m.getSetupValue(7), 80);
    EXPECT_EQ(m.getValue(7), 100); // the loudest volume, not the first
    EXPECT_EQ(m.getValue(10), 64);
    EXPECT_EQ(m.getValue(91), 30);
    EXPECT_EQ(m.getValue(93), 255); // never fed
}

TEST(MixerChannelBlock, CopyMixerChSettingsCopiesSixteenRecords)
{
    mixerChSetting src[16];
    mixerChSetting dst[16];
    // The records differ by index, so a copy that is shifted or repeats one record fails.
    for (int i = 0; i < 16; ++i)
        src[i] = mixerChSetting{0, uint8_t(i), 1, 2, 3, 4, 5, 6, uint8_t(i + 1)};
    EXPECT_EQ(copyMixerChSettings(dst, src), dst);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(dst[i], src[i]);
}

TEST(MixerChannelBlock, WritesRecordElements)
{
    tXmlLines out;
    // A number of 0 or more becomes the `no` attribute; -1 below leaves the attribute out.
    EXPECT_EQ(writeMixChXml(mixerChSetting{}, "ch", 3, out), kOk);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), "<ch no=\"3\">\n");
    out.clear();
    EXPECT_EQ(writeMixChXml(mixerChSetting{}, "ch", -1, out), tess::kOk);
    EXPECT_EQ(joined(out), "<ch>\n  <msb>0</msb>\n  <lsb>0</lsb>\n  <pro>0</pro>\n"
                           "  <volume>100</volume>\n</ch>\n");

    // Cleared records are written with their 255s, not skipped, so the empty state survives in the
    // text.
    mixerChMngr m;
    m.clear();
    out.clear();
    EXPECT_EQ(m.writeXml(out), kOk);
    const std::string rec = "    <msb>255</msb>\n    <lsb>255</lsb>\n    <pro>255</pro>\n"
                            "    <volume>255</volume>\n";
    EXPECT_EQ(joined(out), "<mixChMngr>\n  <mixSetup>\n" + rec + "  </mixSetup>\n  <mixMax>\n" +
                               rec + "  </mixMax>\n  <mixMin>\n" + rec + "  </mixMin>\n</mixChMngr>\n");
}

TEST(MixerChannelBlock, ReadKeepsRangeAndSkipsEmptyRecords)
{
    mixerChMngr m;
    const CXmlNode e = parseOne("<mixChMngr>\n"
                                "  <mixSetup>\n"
                                "    <volume>300</volume>\n"
                                "    <msb>-1</msb>\n"
                                "    <pro>12abc</pro>\n"
                                "    <lsb>  +7</lsb>\n"
                                "    <pan>5</pan>\n"
                                "  </mixSetup>\n"
                                "  <mixMax>\n"
                                "  </mixMax>\n"
                                "  <mixMin>\n"
                                "    <volume>1</volume>\n"
                                "  </mixMin>\n"
                                "  <mixMin>\n"
                                "    <volume>2</volume>\n"
                                "  </mixMin>\n"
                                "</mixChMngr>\n");
    // 300 and -1 do not fit a byte and leave the defaults 100 and 0. "12abc" reads as 12 and "
    // +7" as 7, and pan is no element of this record. The empty mixMax keeps its defaults, and of
    // two mixMin elements the last wins.
    EXPECT_EQ(m.readXml(e), kOk);
    EXPECT_EQ(m.mixSetup, (mixerChSetting{0, 0, 7, 12, 100, 0, 40, 0, 0}));
    EXPECT_EQ(m.mixMax, mixerChSetting{});
    EXPECT_EQ(m.mixMin.volume, 2);
}

TEST(MixerChannelBlock, RoundTrip)
{
    mixerChMngr m;
    m.clear();
    m.addVoice(false, 127, 0, 117);
    m.addControlChange(false, 7, 90);
    m.addControlChange(false, 7, 30);
    tXmlLines out;
    EXPECT_EQ(m.writeXml(out), tess::kOk);
    mixerChMngr back;
    // Needed for the comparison: the text carries no pan or sends, so a new block would keep its
    // default reverb of 40 where the source has 255.
    back.clear();
    EXPECT_EQ(back.readXml(parseOne(joined(out))), kOk);
    EXPECT_EQ(back.mixSetup, m.mixSetup);
    EXPECT_EQ(back.mixMax, m.mixMax);
    EXPECT_EQ(back.mixMin, m.mixMin);
}

} // namespace
} // namespace tess
