/*
 * Checks mixerMngr, which joins a setup, a song mixer by channel, a style mixer by section and
 * part, and a channel conversion, all on top of a list of sections it points to. The tests fill
 * the sections, call reset() and then resetStyleMixer() to work out base values, make edits, and
 * ask what becomes of an event or a setup. Further tests cover bases recomputed after the sections
 * change, the different ways of copying, and the XML round trip with its error codes.
 */
#include "document/CFabricateSec.h"
#include "document/CXmlTree.h"
#include "document/mixerMngr.h"
#include "model/NameTables.h"

#include "XmlTestText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

namespace tess {
namespace {

using testxml::joined;
using testxml::parseOne;

// Part codes of the style start at 8, and the style mixer's columns are code - 8, so the bass is
// column 2. Code 16 means no part for a channel, and all parts in the edit queries.
constexpr uint8_t kBass = 10, kC1 = 11, kP1 = 14;

// One channel of a section: the part it plays, its volume and its voice. The voice is 0/0/0 unless
// given.
struct Track {
    uint8_t channel, part, volume;
    uint8_t msb = 0, lsb = 0, pro = 0;
};

// `kind` picks the section name and, in the tests, matches the mixer row that the section fills.
CSecInfo section(uint32_t kind, std::initializer_list<Track> tracks)
{
    CSecInfo s;
    s.name = std::string(kSecKindNames[kind]);
    s.trkInfo.resize(16);
    // Channels that are not listed must have no part; without this they would keep whatever part a
    // new CTrkInfo has.
    for (auto& t : s.trkInfo)
        t.asgn.part = 16;
    for (const Track& t : tracks) {
        CTrkInfo& r = s.trkInfo[t.channel];
        r.asgn.part = t.part;
        r.mixerChMngr.clear();
        // The `true` replaces setup, maximum and minimum at once, so the section has one definite
        // volume and no range.
        r.mixerChMngr.addControlChange(true, 7, t.volume);
        r.mixerChMngr.addVoice(true, t.msb, t.lsb, t.pro);
    }
    return s;
}

// The start values 99 and 12345 show whether the call wrote its outputs or left them alone.
struct Answer {
    bool result = false;
    uint8_t kind = 99;
    uint32_t value = 12345;
};

// In the answers, kind 1 drops the event, 2 replaces its value with `value`, and 0 leaves it as it
// is.
Answer eventOverride(const mixerMngr& m, uint32_t kind, uint8_t part, uint8_t status, uint8_t cc, bool want)
{
    Answer a;
    a.result = m.getEventOverride(kind, part, status, cc, want, a.kind, a.value);
    return a;
}

// Bass on channel 3 at 100 in Main A and 80 in Main B; R1 on channel 9 in Main A.
struct BassSong : ::testing::Test {
    // Declared before the mixer, which keeps a pointer to it: members are destroyed in reverse
    // order, so the mixer goes first.
    CFabricateSec secs;
    mixerMngr mixer{&secs};
    void SetUp() override
    {
        secs.addSecInfo(section(0, {{3, kBass, 100}, {9, 8, 110}}));
        secs.addSecInfo(section(1, {{3, kBass, 80}}));
        // The sections must be in place by now, because resetStyleMixer() takes the base volumes
        // from them.
        EXPECT_EQ(mixer.reset(), tess::kOk);
        mixer.resetStyleMixer();
    }
};

TEST_F(BassSong, PartWithoutChannelIsDroppedExceptWholeStyleAndRhythm)
{
    struct Case {
        uint32_t kind;
        uint8_t part;
        uint8_t expected;
    };
    // Section 1 has only the bass. A chord part there has no channel and is dropped, but not for
    // the whole style, kind 20. The rhythm parts 8 and 9 are kept even without a channel, and code
    // 16 is dropped.
    for (const Case& c : {Case{1, kC1, 1}, Case{20, kC1, 0}, Case{1, 8, 0}, Case{1, 9, 0}, Case{0, 16, 1}}) {
        const Answer a = eventOverride(mixer, c.kind, c.part, 0xB0, 7, true);
        EXPECT_TRUE(a.result);
        EXPECT_EQ(a.kind, c.expected) << c.kind << " " << int(c.part);
    }
}

TEST_F(BassSong, WholeStyleVolumeEditScalesSections)
{
    // The whole-style volume is the louder of 100 and 80, while row 1 keeps the section's own 80.
    EXPECT_EQ(mixer.getStyleVolume(kBass), 100);
    EXPECT_EQ(mixer.getStyleMixer().mixOrg[1][2].volume, 80);
    EXPECT_FALSE(eventOverride(mixer, 1, kBass, 0xB0, 7, true).result);
    // Code 16 asks whether any part at all was edited.
    EXPECT_EQ(mixer.isStylePartEdited(16), 0);

    mixer.setStyleVolume(kBass, 50);
    EXPECT_EQ(mixer.isStylePartEdited(kBass), 1);
    EXPECT_EQ(mixer.isStylePartEdited(16), 1);
    EXPECT_EQ(mixer.isStylePartEdited(kC1), 0);

    // The edit is a ratio to the whole-style base: 50 of 100 halves the section's 80 to 40.
    Answer a = eventOverride(mixer, 1, kBass, 0xB0, 7, true);
    EXPECT_TRUE(a.result);
    EXPECT_EQ(a.kind, 2);
    EXPECT_EQ(a.value, 40u);
    // The same edit asked with `want` false gives kind 1 instead of a replacement value.
    a = eventOverride(mixer, 1, kBass, 0xB0, 7, false);
    EXPECT_TRUE(a.result);
    EXPECT_EQ(a.kind, 1);
    EXPECT_EQ(mixer.getStyleVolumeForSection(1, kBass), 40);
    // Section 2 was not added, so the bass has no volume there.
    EXPECT_EQ(mixer.getStyleVolumeForSection(2, kBass), 0);

    CSetupData base(true);
    CSetupData out(true);
    // Channel 3 plays the bass in section 1 and gets the scaled volume. Channel 9 has a part only
    // in section 0, so its base value stays.
    mixer.buildSectionSetup(out, base, 1);
    EXPECT_EQ(out.getControlValue(3, 7), 40);
    EXPECT_EQ(out.getControlValue(9, 7), base.getControlValue(9, 7));

    // Code 16 resets all parts in one call, and the volume falls back to its base.
    mixer.resetStylePartVolume(16);
    EXPECT_EQ(mixer.isStylePartEdited(16), 0);
    EXPECT_EQ(mixer.getStyleVolume(kBass), 100);
}

TEST_F(BassSong, PartCodesOutsideTheStyleAreIgnored)
{
    // The codes just past the style, and the largest byte, must not write outside the part
    // columns. Queries with such codes answer 100 and not edited.
    mixer.setStyleVolume(17, 5);
    mixer.setStyleVolume(255, 5);
    EXPECT_EQ(mixer.isStylePartEdited(16), 0);
    EXPECT_EQ(mixer.getStyleVolume(200), 100);
    EXPECT_EQ(mixer.isStylePartEdited(200), 0);
}

TEST_F(BassSong, SongMixerEditsAnswerThroughTheStyleParts)
{
    // Edits are made on a copy of the table and handed to markChanged, which sets the edited marks
    // for what differs. Writing into mixEdit directly would leave no difference to find.
    tMixTable t = mixer.getSmfMixer().mixEdit;
    t[3].pro = 33;
    t[3].msb = 0;
    t[3].lsb = 0;
    t[3].pan = 20;
    mixer.getSmfMixer().markChanged(t);

    // The question names part and section, but the edit belongs to channel 3, which plays the bass
    // in section 1. The program comes back as the value.
    Answer a = eventOverride(mixer, 1, kBass, 0xC0, 0, true);
    EXPECT_TRUE(a.result);
    EXPECT_EQ(a.kind, 2);
    EXPECT_EQ(a.value, 33u);
    a = eventOverride(mixer, 1, kBass, 0xB0, 10, true);
    EXPECT_EQ(a.kind, 2);
    EXPECT_EQ(a.value, 20u);
    // Reverb was not edited: the answer is no override, with kind set to 0.
    a = eventOverride(mixer, 1, kBass, 0xB0, 91, true);
    EXPECT_FALSE(a.result);
    EXPECT_EQ(a.kind, 0);
    a = eventOverride(mixer, 1, kBass, 0xB0, 64, true);
    EXPECT_FALSE(a.result);
    EXPECT_EQ(a.kind, 99); // outs untouched
    a = eventOverride(mixer, 1, kBass, 0xE0, 0, true);
    EXPECT_FALSE(a.result);

    uint8_t kind = 0;
    uint32_t value = 0;
    // The song side is asked by channel, without going through a part.
    EXPECT_TRUE(mixer.getSmfOverride(3, 0xB0, 10, true, kind, value));
    EXPECT_EQ(value, 20u);

    CSetupData out(true);
    mixer.buildSmfSetup(out);
    EXPECT_EQ(out.getVoice(3).prog, 33);
    EXPECT_EQ(out.getControlValue(3, 10), 20);
}

TEST(MixerManager, UnsetSongEditsNeverReachTheSetup)
{
    CFabricateSec secs;
    mixerMngr mixer(&secs);
    EXPECT_EQ(mixer.reset(), tess::kOk); // song mixer values all 255
    // The marks are set by hand while the values are still 255. An edit counts only if it has a
    // value, otherwise 255 would end up in the setup.
    mixer.getSmfMixer().editedPan[2] = 1;
    mixer.getSmfMixer().editedPro[2] = 1;
    mixer.getSmfMixer().editedVolume[2] = 1;
    CSetupData out(true);
    mixer.buildSmfSetup(out);
    CSetupData plain(true);
    // The untouched setup to compare with, copied the same way but without the song edits.
    plain.copyFrom(mixer.getSetup());
    EXPECT_EQ(out.getControlValue(2, 10), plain.getControlValue(2, 10));
    EXPECT_EQ(out.getControlValue(2, 7), plain.getControlValue(2, 7));
    EXPECT_EQ(out.getVoice(2), plain.getVoice(2));
}

TEST(MixerManager, WholeStyleBaseIsTheLoudestSection)
{
    CFabricateSec secs;
    secs.addSecInfo(section(0, {{3, kBass, 90}}));
    secs.addSecInfo(section(1, {{3, kBass, 90}}));
    secs.addSecInfo(section(2, {{4, kBass, 110}}));
    mixerMngr mixer(&secs);
    EXPECT_EQ(mixer.reset(), tess::kOk);
    mixer.resetStyleMixer();
    // The bass sits on channel 4 in the loudest section and on channel 3 in the others: the base
    // is found by part, not by channel.
    EXPECT_EQ(mixer.getStyleVolume(kBass), 110);
    EXPECT_EQ(mixer.getStyleMixer().mixOrg[2][2].volume, 110);
    EXPECT_EQ(mixer.getStyleMixer().mixOrg[3][2].volume, 100); // untouched default
}

TEST(MixerManager, SongEditsBecomeStyleBaseValues)
{
    CFabricateSec secs;
    secs.addSecInfo(section(0, {{5, kC1, 100}, {6, kP1, 100, 0, 0, 1}}));
    secs.addSecInfo(section(3, {{5, kC1, 110}, {6, kP1, 100, 0, 0, 1}}));
    mixerMngr mixer(&secs);
    EXPECT_EQ(mixer.reset(), tess::kOk);
    // Gives the channels known original values in place of the 255 left by reset(), so that the
    // changes below are the only differences.
    for (uint32_t c = 0; c < 16; ++c) {
        for (uint8_t cc : std::initializer_list<uint8_t>{0, 32, 7, 10, 91, 93, 94})
            mixer.getSmfMixer().setOrgValue(c, cc, cc == 7 ? 100 : 0);
        mixer.getSmfMixer().setOrgProgram(c, 0);
    }
    tMixTable t = mixer.getSmfMixer().mixEdit;
    t[5].volume = 70;
    t[6].msb = 8;
    t[6].pro = 48;
    mixer.getSmfMixer().markChanged(t);
    // Must follow markChanged: the song edits are worked into the base values at this point.
    mixer.resetStyleMixer();
    const mixerEditor& sm = mixer.getStyleMixer();
    for (uint32_t k : {0u, 3u})
        EXPECT_EQ(sm.mixOrg[k][kC1 - 8].volume, 70);
    // The edited 70 replaces both 100 and 110 in the sections and also the whole-style row, which
    // would otherwise be 110.
    EXPECT_EQ(sm.mixOrg[20][kC1 - 8].volume, 70);
    for (uint32_t k : {0u, 3u}) {
        EXPECT_EQ(sm.mixOrg[k][kP1 - 8].msb, 8);
        EXPECT_EQ(sm.mixOrg[k][kP1 - 8].pro, 48);
        // The working copy starts equal to the base, so the new program is not taken for a style
        // edit.
        EXPECT_EQ(sm.mixEdit[k][kP1 - 8].pro, 48);
    }
}

// The base values recomputed after the sections or their parts changed: an
// edited part volume keeps its ratio to the part's base (exactly as set where
// the base stayed), an unedited one follows the base; the voice, pan and send
// edits stay as set.
TEST(MixerManager, RecalcKeepsTheUsersEdits)
{
    // `oldBase` is the bass volume in the section at first, `edit` the volume the user sets, and
    // `change` what then happens to the sections. `expected` and `edited` are the bass state after
    // the recalculation.
    struct Case {
        const char* what;
        uint8_t oldBase;
        int edit; // -1: not edited
        std::function<void(CFabricateSec&)> change;
        uint8_t expected;
        uint8_t edited;
    };
    // Builds a change that sets the bass volume of the first section, replacing its range.
    const auto bassVolume = [](uint8_t v) {
        return [v](CFabricateSec& s) { s.sections[0].trkInfo[3].mixerChMngr.addControlChange(true, 7, v); };
    };
    // The new volume is edit * new base / old base: 80 * 90 / 100 = 72, and 50 * 60 / 100 = 30
    // after the channel move. With an old base of 0 there is no ratio, so the edit is kept as a
    // plain value. 127 * 120 / 50 = 304 no longer fits and is held at 127.
    const Case cases[] = {
        {"base kept: another part changed", 100, 30,
         [](CFabricateSec& s) { s.sections[0].trkInfo[4].mixerChMngr.addControlChange(true, 7, 50); }, 30, 1},
        {"base falls: the ratio stays", 100, 80, bassVolume(90), 72, 1},
        {"not edited: follows the base", 100, -1, bassVolume(90), 90, 0},
        {"edited back to its base: follows it", 100, 100, bassVolume(90), 90, 0},
        {"source channel changed", 100, 50,
         [](CFabricateSec& s) {
             // Takes the bass away from channel 3 before giving it to channel 5, so that one
             // channel alone supplies the new base of 60.
             s.sections[0].trkInfo[3].asgn.part = 16;
             s.sections[0].trkInfo[5].asgn.part = kBass;
             s.sections[0].trkInfo[5].mixerChMngr.addControlChange(true, 7, 60);
         },
         30, 1},
        {"analysed 0, edited: kept as set", 0, 60, bassVolume(90), 60, 1},
        {"analysed 0 and still 0, edited", 0, 60, [](CFabricateSec&) {}, 60, 1},
        {"analysed 0, not edited: follows the base", 0, -1, bassVolume(90), 90, 0},
        {"a ratio past the MIDI range stops at 127", 50, 127, bassVolume(120), 127, 1}, // 304 would wrap to 48
        {"a ratio one past the MIDI range stops at 127", 99, 127, bassVolume(100), 127, 1}, // 128
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFabricateSec secs;
        secs.addSecInfo(section(0, {{3, kBass, c.oldBase}, {4, kC1, 90}}));
        mixerMngr mixer(&secs);
        EXPECT_EQ(mixer.reset(), tess::kOk);
        mixer.resetStyleMixer();
        ASSERT_EQ(mixer.getStyleVolume(kBass), c.oldBase);
        if (c.edit >= 0)
            mixer.setStyleVolume(kBass, static_cast<uint8_t>(c.edit));
        mixerEditor& sm = mixer.getStyleMixer();
        // Column 6 is a part that no channel plays here. Its edits must survive the recalculation
        // all the same.
        sm.setPartPan(6, 20);
        sm.setPartVoice(6, 1, 2, 3);
        sm.setPartReverb(6, 70);
        // Comes after the edits and before the recalculation, which still needs the old base to
        // work out the ratio.
        c.change(secs);
        mixer.recalcStyleMixerKeepRatio();
        EXPECT_EQ(mixer.getStyleVolume(kBass), c.expected);
        EXPECT_EQ(mixer.isStylePartEdited(kBass), c.edited);
        // Holds even in the first case, where the volume of this part's channel changes: a moved
        // base is not an edit.
        EXPECT_EQ(mixer.isStylePartEdited(kC1), 0);
        const mixerChSetting& p1 = sm.mixEdit[kStyleMixWholeRow][6];
        // The three marks are counted together: 3 means that pan, voice and reverb are all still
        // marked.
        EXPECT_EQ(sm.editedPan[6] + sm.editedPro[6] + sm.editedRevSend[6], 3);
        EXPECT_EQ(std::make_tuple(p1.pan, p1.msb, p1.lsb, p1.pro, p1.revSend),
                  std::make_tuple(uint8_t{20}, uint8_t{1}, uint8_t{2}, uint8_t{3}, uint8_t{70}));
        EXPECT_EQ(sm.editedChoSend[6] + sm.editedVarSend[6], 0);
        // The edits of column 6 keep the overall mark set even in the cases where the bass counts
        // as unedited.
        EXPECT_EQ(sm.edited, 1);
    }
}

TEST(MixerManager, CopiesAndAssignment)
{
    CFabricateSec secsA, secsB;
    secsA.addSecInfo(section(0, {{3, kBass, 100}}));
    mixerMngr a(&secsA);
    EXPECT_EQ(a.reset(), tess::kOk);
    a.resetStyleMixer();
    a.setStyleVolume(kBass, 60);
    a.getChConv().setRecommendPart(3, kBass, true);

    // The copy shares the sections of its source, while the constructor below takes over the
    // mixers but points to the sections it is given.
    mixerMngr copy(a);
    EXPECT_EQ(copy.getSections(), &secsA);
    mixerMngr other(a, &secsB);
    EXPECT_EQ(other.getSections(), &secsB);
    EXPECT_EQ(other.getStyleVolume(kBass), 60);

    mixerMngr b(&secsB);
    EXPECT_EQ(b.reset(), tess::kOk);
    // Assignment keeps pointing to the target's own section list and copies the contents into it,
    // so secsB now has the one section of secsA. The channel conversion comes along too.
    b = a;
    EXPECT_EQ(secsB.sections.size(), 1u);
    EXPECT_EQ(b.getChConv().getRecommendPart(3, true), kBass);

    mixerMngr c(&secsB);
    EXPECT_EQ(c.reset(), tess::kOk);
    // Takes the mixer edits only. The recommended part stays at 16, which is none.
    c.copyMixers(a);
    EXPECT_EQ(c.getStyleVolume(kBass), 60);
    EXPECT_EQ(c.getChConv().getRecommendPart(3, true), 16);
}

std::string mixerText(const mixerMngr& m)
{
    tXmlLines lines;
    EXPECT_EQ(m.writeXml(lines), kOk);
    return joined(lines);
}

TEST(MixerManager, ElementRoundTripsToIdenticalText)
{
    CFabricateSec secs;
    secs.addSecInfo(section(0, {{3, kBass, 100}}));
    secs.addSecInfo(section(1, {{3, kBass, 80}, {4, kC1, 90}}));
    mixerMngr m(&secs);
    EXPECT_EQ(m.reset(), tess::kOk);
    // Gives the parts of the manager something to write that differs from the defaults, so a lost
    // block would change the text.
    m.getSetup().setControlChange(2, 7, 77);
    m.getSetup().effectPart().varPart = 4;
    m.getSetup().effectPart().ins = {uint16_t(1 | 4 << 8)};
    EXPECT_EQ(m.initChConv(), tess::kOk);
    m.getChConv().setRecommendPart(3, kBass, true);
    m.getChConv().setRecommendPart(4, kC1, false);
    // Works from the insertion list of the setup and from the sections, so both are filled before
    // this call.
    EXPECT_EQ(m.getChConv().buildEnableAndIns(m.getSetup(), secs), tess::kOk);
    EXPECT_EQ(m.updateChConvPartAssgn(), tess::kOk);
    m.resetStyleMixer();
    m.setStyleVolume(kC1, 64);
    tMixTable t = m.getSmfMixer().mixEdit;
    t[3].pan = 30;
    m.getSmfMixer().markChanged(t);

    const std::string first = mixerText(m);
    const CXmlNode root = parseOne(first);
    ASSERT_EQ(root.name, "Mixer");
    ASSERT_EQ(root.children.size(), 4u);
    EXPECT_EQ(root.children[0].name, "InitialSetup");
    EXPECT_EQ(root.children[1].name, "SmfMixer");
    EXPECT_EQ(root.children[2].name, "StyleMixer");
    EXPECT_EQ(root.children[3].name, "chConv");

    CFabricateSec secs2;
    mixerMngr back(&secs2);
    // The reader starts from a reset manager with an empty section list: what it knows afterwards
    // comes from the text alone.
    EXPECT_EQ(back.reset(), tess::kOk);
    EXPECT_EQ(back.readXml(root.children), kOk);
    // Comparing the text covers the fields that have no getter check below.
    EXPECT_EQ(mixerText(back), first);
    EXPECT_EQ(back.getSetup().getControlValue(2, 7), 77);
    EXPECT_EQ(back.getStyleVolume(kC1), 64);
    uint8_t kind = 0;
    uint32_t value = 0;
    // The mark of the song edit has to survive along with its value, or this would report no
    // override.
    EXPECT_TRUE(back.getSmfOverride(3, 0xB0, 10, true, kind, value));
    EXPECT_EQ(value, 30u);
}

TEST(MixerManager, ReaderSkipsEmptyChildrenAndNestsCodes)
{
    CFabricateSec secs;
    mixerMngr m(&secs);
    EXPECT_EQ(m.reset(), tess::kOk);
    m.getChConv().setRecommendPart(1, kBass, true);
    // An empty chConv is passed over, not taken as an order to clear, so the part recommended
    // above stays. An unknown element is ignored even when it has children.
    EXPECT_EQ(m.readXml(parseOne("<Mixer>\n<chConv>\n</chConv>\n<Other>\n<x>1</x>\n</Other>\n</Mixer>\n").children),
              kOk);
    EXPECT_EQ(m.getChConv().getRecommendPart(1, true), kBass);

    struct Case {
        const char* body;
        Result code;
    };
    // None of these inner elements carries a number attribute. The three blocks fail with
    // different codes, and readXml of the manager must hand the inner code back unchanged.
    const Case cases[] = {
        {"<SmfMixer>\n<mixEdit>\n<ch><msb>1</msb></ch>\n</mixEdit>\n</SmfMixer>\n", 0x80000182},
        {"<StyleMixer>\n<editedPan>1</editedPan>\n</StyleMixer>\n", 0x80000033},
        {"<chConv>\n<ins>1</ins>\n</chConv>\n", 0x80000014},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.readXml(parseOne(std::string("<Mixer>\n") + c.body + "</Mixer>\n").children), c.code) << c.body;
}

} // namespace
} // namespace tess
