// The setup measure written from a real mixer manager: its voices, effect
// blocks and channel setups, the mixer's edits, and a style file that opens
// with it and reads back in both formats.
#include "CasmBuildFixtures.h"
#include "data/TrackDump.h"
#include "document/mixerMngr.h"
#include "engine/CMixerSetupMeasure.h"
#include "engine/CSmfStyle.h"
#include "engine/CasmCombiner.h"
#include "engine/CasmCombinerV2_0ForV2_0.h"
#include "engine/CasmSectionBuilders.h"
#include "engine/parseSMF.h"
#include "model/CEvntAccessor.h"
#include "model/CSmfUtil.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tess::test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kXg = CEvntAccessor::kXgManufacturerId;
constexpr uint32_t kBar = 1920; // 4/4 at 480 per quarter

Ev xg(uint32_t t, uint8_t hh, uint8_t mm, uint8_t ll, uint8_t v)
{
    return {t, 0xF0, 0, 0, 0, {kXg, 0x10, 0x4C, hh, mm, ll, v, 0xF7}};
}

Ev xg2(uint32_t t, uint8_t hh, uint8_t mm, uint8_t ll, uint8_t v1, uint8_t v2)
{
    return {t, 0xF0, 0, 0, 0, {kXg, 0x10, 0x4C, hh, mm, ll, v1, v2, 0xF7}};
}

Ev cc(uint32_t t, uint8_t ch, uint8_t controller, uint8_t value)
{
    return {t, 0xB0, ch, controller, value, {}};
}

Ev program(uint32_t t, uint8_t ch, uint8_t prog)
{
    return {t, 0xC0, ch, prog, 0, {}};
}

Ev text(uint32_t t, uint8_t type, const std::string& s)
{
    return metaEv(t, type, std::vector<uint8_t>(s.begin(), s.end()));
}

CInfoSmf info480()
{
    CInfoSmf i;
    i.division = 480;
    return i;
}

// Song-side XG parameter changes, applied to a setup the way a song would.
void apply(CSetupData& s, uint8_t hh, uint8_t mm, uint8_t ll, uint8_t v)
{
    CTrk scratch;
    ASSERT_EQ(CSmfUtil::addXgParam(hh, mm, ll, v, 0, &scratch, s), kOk);
}

void apply2(CSetupData& s, uint8_t hh, uint8_t mm, uint8_t ll, uint8_t v1, uint8_t v2)
{
    CTrk scratch;
    ASSERT_EQ(CSmfUtil::addXgParam2(hh, mm, ll, v1, v2, 0, &scratch, s), kOk);
}

// Main A: bass (part 10) on channel 0, chord 1 (11) on channel 1, rhythm 1
// (8) on channel 9. The song's setup differs from the defaults in a few
// places; its insertion block 1 sits on channel 1, which the conversion
// numbers as the style's block 0. The song mixer lowers channel 0's volume
// and gives channel 1 another voice. One parameter of every other effect
// block is set.
struct MixerSetupMeasure : ::testing::Test {
    CFabricateSec sections;
    mixerMngr mixer{&sections};

    void SetUp() override
    {
        CSecInfo main = casmSection("Main A", 9);
        for (auto& t : main.trkInfo)
            t.asgn.part = 16;
        put(main, 0, assign(10, 0, 13), true);
        put(main, 1, assign(11, 2, 1));
        put(main, 9, assign(8, 6));
        main.timeS = static_cast<int32_t>(kBar);
        main.timeE = static_cast<int32_t>(2 * kBar);
        sections.addSecInfo(main);

        CSetupData& song = mixer.getSetup();
        song.setVoice(0, 0, 0, 33);
        song.setControlChange(0, 7, 90);
        song.setControlChange(0, 10, 40);
        song.setControlChange(0, 101, 0);
        song.setControlChange(0, 100, 0);
        song.applyDataEntry(0, 12); // pitch-bend range 12
        song.setVoice(1, 0, 1, 4);
        song.setControlChange(1, 91, 70);
        song.setVoice(9, 127, 0, 25);
        apply2(song, 0x02, 0x01, 0x40, 0x05, 0x00); // variation type
        apply(song, 0x02, 0x01, 0x5B, 0x00);        // variation on song channel 0
        apply(song, 0x02, 0x01, 0x0C, 0x50);        // reverb return
        apply(song, 0x02, 0x01, 0x2C, 0x48);        // chorus return
        apply(song, 0x30, 36, 0x01, 0x44);          // drum setup 1, note 36, level
        apply2(song, 0x03, 0x01, 0x00, 0x20, 0x01);
        apply(song, 0x03, 0x01, 0x0C, 0x01); // on song channel 1
        apply(song, 0x03, 0x01, 0x02, 0x33);

        mixerEditorForSmf& smf = mixer.getSmfMixer();
        smf.editedVolume[0] = 1;
        smf.mixEdit[0].volume = 70;
        smf.editedPro[1] = 1;
        smf.mixEdit[1].msb = 0;
        smf.mixEdit[1].lsb = 0;
        smf.mixEdit[1].pro = 80;

        ASSERT_EQ(mixer.initChConv(), kOk);
        ASSERT_EQ(mixer.getChConv().buildEnableAndIns(song, sections), kOk);
        ASSERT_EQ(mixer.updateChConvPartAssgn(), kOk);
    }

    // The setup measure as the style builder writes it.
    Result write(bool styleFlag, bool formatFlag, uint8_t exportMode, CSmf& out) const
    {
        StyleEnvPrm env;
        parseSMF parser(&env);
        tStyleBuildPrm options;
        options.exportMode = exportMode;
        const CMixerSetupMeasure view(mixer);
        return parser.writeSetupMeasure(styleFlag, formatFlag, options, info480(), 120, view, &out);
    }
};

// The multi-part block: part mode, dry level and EQ of each mapped channel,
// parameter by parameter, under its style part.
std::vector<Ev> multiPart(const CSetupData& song, uint32_t& t, uint32_t step)
{
    const struct {
        uint8_t ch, part;
    } mapped[] = {{0, 10}, {1, 11}, {9, 8}};
    std::vector<Ev> out;
    for (const uint8_t ll : std::initializer_list<uint8_t>{0x07, 0x11, 0x72, 0x73, 0x76, 0x77})
        for (const auto& m : mapped) {
            out.push_back(xg(t, 0x08, m.part, ll, song.getXgParam(0x08, m.ch, ll)));
            t += step;
        }
    return out;
}

TEST_F(MixerSetupMeasure, StyleImageFromTheMixer)
{
    CSmf out;
    ASSERT_EQ(write(true, false, 0, out), kOk);
    EXPECT_EQ(out.getHead().getFormat(), 0);
    EXPECT_EQ(out.getHead().getTrackCount(), 1);
    EXPECT_EQ(out.getHead().getDivision(), 480);
    ASSERT_EQ(out.getTrackCount(), 1u);

    std::vector<Ev> expected = {
        metaEv(0, 0x58, {4, 2, 24, 8}),
        metaEv(0, 0x51, {0x07, 0xA1, 0x20}),
        text(0, 0x02, "made by Velbrook"),
        text(0, 0x06, "SFF2"),
        text(0, 0x03, "Sequence Name"),
        text(0, 0x06, "SInt"),
        {0, 0xF0, 0, 0, 0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}},
        xg(48, 0x00, 0x00, 0x7E, 0x00),
        cc(96, 0, 0, 0), cc(96, 0, 32, 0), program(96, 0, 33),
        cc(96, 1, 0, 0), cc(96, 1, 32, 1), program(96, 1, 4), // no export: the song's voice
        cc(96, 9, 0, 127), cc(96, 9, 32, 0), program(96, 9, 25),
        xg2(106, 0x02, 0x01, 0x40, 0x05, 0x00),
        xg(106, 0x02, 0x01, 0x5B, 10), // song channel 0 carries part 10
        // Song block 1 becomes the style's block 0, its part channel 1 part 11.
        xg2(106, 0x03, 0x00, 0x00, 0x20, 0x01),
        xg(106, 0x03, 0x00, 0x0C, 11),
        xg(106, 0x03, 0x00, 0x02, 0x33),
        xg(106, 0x02, 0x01, 0x0C, 0x50),
        xg(106, 0x02, 0x01, 0x2C, 0x48),
    };
    uint32_t t = 106;
    for (const Ev& e : multiPart(mixer.getSetup(), t, 0))
        expected.push_back(e);
    expected.push_back(xg(106, 0x30, 36, 0x01, 0x44));
    // Channel setups carry no part, so the song mixer's volume, in force in
    // the edited song setup, is not looked up here: the song's 90 stands.
    CSetupData edited(true);
    EXPECT_EQ(mixer.buildSmfSetup(edited).getControlValue(0, 7), 70);
    for (const Ev& e : {cc(106, 0, 7, 90), cc(106, 0, 10, 40), cc(106, 0, 101, 0), cc(106, 0, 100, 0),
                        cc(106, 0, 6, 12), cc(106, 1, 91, 70), eot(1920)})
        expected.push_back(e);
    EXPECT_EQ(dump(*out.getTrack(0)), expected);
}

// The export flag lets the mixer's voice replace the song's; the exported
// sequence spaces every setup event by the 2-tick step.
TEST_F(MixerSetupMeasure, StepAndMixerVoiceByFlags)
{
    struct Case {
        bool styleFlag;
        uint8_t exportMode;
        uint8_t ch1Lsb, ch1Program;
        std::vector<uint32_t> voiceTicks; // of the nine voice events
        uint32_t firstEffect, firstVolume;
    };
    const Case cases[] = {
        {true, 0, 1, 4, std::vector<uint32_t>(9, 96), 106, 106},
        {true, 1, 0, 80, std::vector<uint32_t>(9, 96), 106, 106},
        // Voices 96..112, cursor 114 + 10, then 26 effect messages.
        {false, 0, 1, 4, {96, 98, 100, 102, 104, 106, 108, 110, 112}, 124, 176},
        {false, 1, 0, 80, {96, 98, 100, 102, 104, 106, 108, 110, 112}, 124, 176},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.styleFlag) + " export " + std::to_string(c.exportMode));
        CSmf out;
        ASSERT_EQ(write(c.styleFlag, false, c.exportMode, out), kOk);
        const std::vector<Ev> got = dump(*out.getTrack(0));
        // Head, XG System On, voices, effects, channel setups, end-of-track.
        constexpr size_t kFirstEffect = 7 + 1 + 9, kFirstSetup = kFirstEffect + 26;
        ASSERT_EQ(got.size(), kFirstSetup + 6 + 1);
        EXPECT_EQ(got[7], xg(48, 0x00, 0x00, 0x7E, 0x00));
        std::vector<uint32_t> voiceTicks;
        for (size_t i = 8; i < 17; ++i)
            voiceTicks.push_back(got[i].time);
        EXPECT_EQ(voiceTicks, c.voiceTicks);
        EXPECT_EQ(got[12].data1, 32);
        EXPECT_EQ(got[12].data2, c.ch1Lsb);
        EXPECT_EQ(got[13], program(c.voiceTicks[5], 1, c.ch1Program));
        EXPECT_EQ(got[kFirstEffect].time, c.firstEffect);
        EXPECT_EQ(got[kFirstSetup], cc(c.firstVolume, 0, 7, 90));
        EXPECT_EQ(got.back(), eot(kBar));
    }
}

// A channel at its defaults writes nothing, so a mixer without edits or parts
// gives only the head, the two resets and the end of the first bar.
TEST(MixerSetupMeasureDefaults, NothingButTheHeadAndTheResets)
{
    CFabricateSec sections;
    const mixerMngr mixer(&sections);
    StyleEnvPrm env;
    parseSMF parser(&env);
    const CMixerSetupMeasure view(mixer);
    CSmf out;
    ASSERT_EQ(parser.writeSetupMeasure(true, false, tStyleBuildPrm(), info480(), 120, view, &out), kOk);
    const std::vector<Ev> got = dump(*out.getTrack(0));
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[7], xg(48, 0x00, 0x00, 0x7E, 0x00));
    EXPECT_EQ(got[8], eot(kBar));
}

std::vector<std::string> markers(const CTrk& track)
{
    std::vector<std::string> out;
    for (const Ev& e : dump(track))
        if (e.status == 0xFF && e.data1 == 0x06)
            out.push_back(std::to_string(e.time) + " " + std::string(e.data.begin(), e.data.end()));
    return out;
}

Bytes serialised(const CCtabData& t)
{
    Bytes out;
    if (idOf(t) == "Ctab")
        EXPECT_EQ(CSmfStyle::writeCtabChunk(out, t), kOk);
    else
        EXPECT_EQ(CSmfStyle::writeCtb2Chunk(out, t), kOk);
    return out;
}

// A style file whose track opens with the real setup measure, then Main A,
// gets its CASM and reads back as a style image with the measure intact.
TEST_F(MixerSetupMeasure, StyleFileWithTheSetupMeasureReadsBack)
{
    enum class Casm { OlderExport, Newer, Audition };
    const struct {
        Casm casm;
        bool formatFlag;
        const char* marker;
        const char* tableId;
    } formats[] = {
        {Casm::OlderExport, true, "SFF1", "Ctab"},
        {Casm::Newer, false, "SFF2", "Ctb2"},
        {Casm::Audition, false, "SFF2", "Ctb2"},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.marker + std::to_string(int(f.casm)));
        CSmf smf;
        ASSERT_EQ(write(true, f.formatFlag, 0, smf), kOk);
        const std::vector<Ev> measure = dump(*smf.getTrack(0));

        // The section the track builder would append, as a second track.
        auto* section = new CTrk;
        ASSERT_EQ(smf.push(section), kOk);
        ASSERT_EQ(CSmfUtil::addMarkerMeta("Main A", kBar, section, nullptr), kOk);
        ASSERT_EQ(CSmfUtil::addChannelEvent(0x90, 0, 36, 90, kBar, section), kOk);
        ASSERT_EQ(CSmfUtil::addChannelEvent(0x90, 1, 60, 80, kBar, section), kOk);
        ASSERT_EQ(CSmfUtil::addChannelEvent(0x90, 9, 36, 100, kBar, section), kOk);
        ASSERT_EQ(CSmfUtil::addChannelEvent(0x80, 0, 36, 0, kBar + 480, section), kOk);
        ASSERT_EQ(CSmfUtil::addChannelEvent(0x80, 1, 60, 0, kBar + 480, section), kOk);
        ASSERT_EQ(CSmfUtil::addChannelEvent(0x80, 9, 36, 0, kBar + 480, section), kOk);
        ASSERT_EQ(CSmfUtil::addEndOfTrackMeta(2 * kBar, section, nullptr), kOk);
        ASSERT_EQ(smf.setHead(CHead(1, 2, 480)), kOk);
        Bytes bytes;
        ASSERT_EQ(smf.writeToBytes(bytes), kOk);

        SectionList expected;
        if (f.casm == Casm::Audition) {
            ASSERT_EQ(createCasmSections(sections, expected.list), kOk);
            ASSERT_EQ(spliceCasmIntoStyle(bytes, expected.list), kOk);
        } else {
            auto combiner = CasmCombiner::create(f.casm == Casm::Newer ? 2 : 0);
            ASSERT_TRUE(combiner->combine(sections, bytes)) << combiner->getMessage();
            auto* builder = dynamic_cast<CasmCombinerV2_0ForV2_0*>(combiner.get());
            ASSERT_NE(builder, nullptr);
            ASSERT_EQ(builder->createSections(sections, expected.list), kOk);
        }

        CSmfStyle style;
        ASSERT_EQ(style.readFromBytes(bytes), kOk);
        EXPECT_EQ(style.getHead().getFormat(), 0);
        EXPECT_EQ(style.getHead().getTrackCount(), 1);
        EXPECT_EQ(style.getHead().getDivision(), 480);
        ASSERT_EQ(style.getTrackCount(), 1u);
        const CTrk& track = *style.getTrack(0);
        const std::vector<Ev> got = dump(track);

        // Everything before the section is the measure, its end-of-track gone.
        ASSERT_GE(got.size(), measure.size());
        EXPECT_EQ(std::vector<Ev>(got.begin(), got.begin() + std::ptrdiff_t(measure.size() - 1)),
                  std::vector<Ev>(measure.begin(), measure.end() - 1));
        EXPECT_EQ(got[measure.size() - 1].time, kBar);
        EXPECT_EQ(got.back(), eot(2 * kBar));
        EXPECT_EQ(markers(track), (std::vector<std::string>{std::string("0 ") + f.marker, "0 SInt", "1920 Main A"}));

        ASSERT_EQ(style.getSections().size(), 1u);
        const CSection& read = *style.getSections()[0];
        EXPECT_EQ(read.names(), std::vector<std::string>{"Main A"});
        const auto& tables = read.getCtabList();
        ASSERT_EQ(tables.size(), 3u); // bass, chord, drums
        ASSERT_EQ(tables.size(), expected.list[0]->getCtabList().size());
        for (size_t k = 0; k < tables.size(); ++k) {
            EXPECT_EQ(idOf(*tables[k]), f.tableId);
            EXPECT_EQ(serialised(*tables[k]), serialised(*expected.list[0]->getCtabList()[k])) << k;
        }
        for (const uint8_t ch : std::initializer_list<uint8_t>{0, 1, 9})
            EXPECT_NE(read.findCtabBySrcCh(ch), nullptr) << int(ch);

        Bytes again;
        ASSERT_EQ(style.writeToBytes(again), kOk);
        EXPECT_EQ(again, bytes);
    }
}

} // namespace
} // namespace tess::test
