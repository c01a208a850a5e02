// The setup measure that opens every style track: its head events, the
// ticks of its setup blocks and its length.
#include "engine/parseSMF.h"
#include "model/CSmfUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tess::test {
namespace {

using Block = CSetupMeasureMixerIF::EffectBlock;

// Records every call and writes one marker-like event per call where asked,
// so the ticks show where the measure put each block.
class FakeMixer : public CSetupMeasureMixerIF {
public:
    FakeMixer() : smf(true), setup(true) {}

    // The measure receives a copy of smf, so a time signature that a test sets on smf before the
    // call decides the bar length and with it the end of track.
    Result buildSmfSetup(CSetupData& out) const override
    {
        out.copyFrom(smf);
        return kOk;
    }
    const CSetupData& getSetup() const override { return setup; }
    // A channel with no entry reports false and part 16. The parts test expects that 16 to reach
    // the voice writer as it is; cut to its low three bits it would be 0.
    bool getUniquePartAssgn(uint8_t ch, uint8_t* part) const override
    {
        const auto it = uniqueParts.find(ch);
        *part = it == uniqueParts.end() ? 16 : it->second;
        return it != uniqueParts.end();
    }
    Result addVoiceSelectEvents(bool exportFlag, uint8_t kind, const CSetupData&, const CSetupData& target,
                                uint8_t ch, uint32_t step, uint8_t part, CTrk* track, CSetupData* written,
                                uint32_t* cursor) const override
    {
        // The last field compares addresses, not contents, so it is true only if the measure
        // passes on the very object that getSetup returned and not a copy of it.
        voiceCalls.push_back({ch, part, kind, exportFlag, &target == &setup});
        // A failing call is still recorded, but it writes no event and leaves the cursor where it
        // was.
        if (voiceFailure)
            return voiceFailure;
        // A single channel writes, which keeps the expected lists short and still shows the step:
        // a step of 0 leaves all three controllers on tick 96, a step of 2 puts them on 96, 98 and
        // 100.
        if (ch == voiceChannel)
            for (const uint8_t cc : std::initializer_list<uint8_t>{0, 32, 33}) {
                EXPECT_EQ(CSmfUtil::addChannelEvent(0xB0, ch, cc, 1, *cursor, track), tess::kOk);
                *cursor += step;
            }
        (void)written;
        return kOk;
    }
    Result addEffectParams(Block block, uint32_t step, CTrk* track, CSetupData* written,
                           uint32_t* cursor) const override
    {
        // Each block is recorded but only Reverb writes an event, so the order is checked through
        // this list and the tick through that one event.
        blocks.push_back(block);
        if (block == Block::Reverb) {
            const uint8_t reverb[] = {0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x10, 0xF7};
            EXPECT_EQ(CSmfUtil::addSysExEvent(reverb, sizeof reverb, *cursor, track, written), tess::kOk);
            *cursor += step;
        }
        return kOk;
    }
    Result addChannelSetupEvents(bool, uint8_t kind, const CSetupData&, const CSetupData&, uint8_t ch, uint32_t step,
                                 uint8_t part, uint8_t mixerKind, CTrk* track, CSetupData*,
                                 uint32_t* cursor) const override
    {
        // Here flag means that the mixer section kind was 20, while in voiceCalls it holds the
        // export flag. The target field is merely filled in.
        setupCalls.push_back({ch, part, kind, mixerKind == 20, true});
        if (ch == 0) {
            EXPECT_EQ(CSmfUtil::addChannelEvent(0xB0, 0, 7, 90, *cursor, track), tess::kOk);
            *cursor += step;
        }
        return kOk;
    }

    struct Call {
        uint8_t ch, part, kind;
        bool flag, target;
    };
    CSetupData smf;
    CSetupData setup;
    std::map<uint8_t, uint8_t> uniqueParts;
    uint8_t voiceChannel = 2;
    Result voiceFailure = kOk;
    // The writers of the interface are const, so the records they add to must be mutable.
    mutable std::vector<Call> voiceCalls;
    mutable std::vector<Block> blocks;
    mutable std::vector<Call> setupCalls;
};

struct Ev {
    uint32_t time;
    uint8_t status, type;
    std::vector<uint8_t> data;
    bool operator==(const Ev&) const = default;
};

std::vector<Ev> events(const CSmf& smf)
{
    std::vector<Ev> out;
    for (const CEvnt* e : smf.getTrack(0)->getEvents()) {
        std::vector<uint8_t> data;
        // Channel events carry no data block, so their two bytes are read one by one. A meta event
        // without data, such as the end of track, takes neither branch and keeps an empty list.
        if (e->dataLength())
            data.assign(e->dataPtr(), e->dataPtr() + e->dataLength());
        else if (e->status() < 0xF0)
            data = {e->data1(), e->data2()};
        out.push_back({e->time(), e->status(), e->metaType(), data});
    }
    return out;
}

CInfoSmf info(int32_t division)
{
    CInfoSmf i;
    i.division = division;
    return i;
}

// Takes the characters without the terminating zero, because the text events are expected to hold
// none.
std::vector<uint8_t> text(const char* s)
{
    return std::vector<uint8_t>(s, s + std::char_traits<char>::length(s));
}

TEST(SetupMeasure, StyleImageAt480And120Bpm)
{
    FakeMixer mixer;
    StyleEnvPrm env;
    parseSMF parser(&env);
    tStyleBuildPrm options;
    CSmf out;
    ASSERT_EQ(parser.writeSetupMeasure(true, false, options, info(480), 120, mixer, &out), kOk);
    EXPECT_EQ(out.getHead().getFormat(), 0);
    EXPECT_EQ(out.getHead().getTrackCount(), 1);
    EXPECT_EQ(out.getHead().getDivision(), 480);
    ASSERT_EQ(out.getTrackCount(), 1u);

    // The ticks follow the cursor. The second SysEx and the voices come a tenth of a quarter
    // apart, at 480 / 10 = 48 and 96. The setup step is 0 here, so the three controllers share
    // tick 96. A fixed 10 ticks then lead to 106 for the effects and channel setup, and the end of
    // track lies on the bar line at 4 * 480 = 1920. The tempo bytes 07 A1 20 are 500000
    // microseconds per quarter.
    const std::vector<Ev> expected = {
        {0, 0xFF, 0x58, {4, 2, 24, 8}},
        {0, 0xFF, 0x51, {0x07, 0xA1, 0x20}},
        {0, 0xFF, 0x02, text("made by Velbrook")},
        {0, 0xFF, 0x06, text("SFF2")},
        {0, 0xFF, 0x03, text("Sequence Name")},
        {0, 0xFF, 0x06, text("SInt")},
        {0, 0xF0, 0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}},
        {48, 0xF0, 0, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}},
        {96, 0xB0, 0, {0, 1}},
        {96, 0xB0, 0, {32, 1}},
        {96, 0xB0, 0, {33, 1}},
        {106, 0xF0, 0, {0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x10, 0xF7}},
        {106, 0xB0, 0, {7, 90}},
        {1920, 0xFF, 0x2F, {}},
    };
    EXPECT_EQ(events(out), expected);
    EXPECT_EQ(mixer.blocks, (std::vector<Block>{Block::Variation, Block::Insertion, Block::Reverb, Block::Chorus,
                                                Block::MultiPart, Block::DrumSetup}));
}

TEST(SetupMeasure, ExportedSequenceSpacesSetupEventsTwoTicksApart)
{
    FakeMixer mixer;
    StyleEnvPrm env;
    parseSMF parser(&env);
    CSmf out;
    ASSERT_EQ(parser.writeSetupMeasure(false, false, tStyleBuildPrm(), info(480), 120, mixer, &out), kOk);
    std::vector<uint32_t> ticks;
    // Leaves out the head events and the first SysEx, which all stand on tick 0.
    for (const Ev& e : events(out))
        if (e.time > 0)
            ticks.push_back(e.time);
    // The voices on 96, 98 and 100 leave the cursor at 102. The 10 tick gap gives 112 for the
    // reverb, and one more step gives 114 for the controller of channel 0.
    EXPECT_EQ(ticks, (std::vector<uint32_t>{48, 96, 98, 100, 112, 114, 1920}));
}

TEST(SetupMeasure, FormatMarkerRule)
{
    struct Case {
        bool formatFlag;
        uint8_t sffVersion;
        uint8_t exportMode;
        const char* marker;
    };
    // In these rows formatFlag alone is enough for SFF1. Without it, SFF1 needs version 0 and
    // export mode 1 together; either of them on its own gives SFF2.
    const Case cases[] = {
        {true, 1, 0, "SFF1"},  {false, 0, 1, "SFF1"}, {false, 0, 0, "SFF2"},
        {false, 1, 1, "SFF2"}, {true, 0, 0, "SFF1"},
    };
    for (const auto& c : cases) {
        FakeMixer mixer;
        StyleEnvPrm env;
        env.SffVersion = c.sffVersion;
        parseSMF parser(&env);
        tStyleBuildPrm options;
        options.exportMode = c.exportMode;
        CSmf out;
        ASSERT_EQ(parser.writeSetupMeasure(true, c.formatFlag, options, info(480), 120, mixer, &out), kOk);
        EXPECT_EQ(events(out).at(3).data, text(c.marker))
            << c.formatFlag << " " << int(c.sffVersion) << " " << int(c.exportMode);
    }
}

TEST(SetupMeasure, TempoIsRoundedHalfUp)
{
    EXPECT_EQ(parseSMF::tempoMicros(120), 500000u);
    // 60000000 / 7 is 8571428.57, which cutting off would turn into 8571428. A tempo of 0 gives 0
    // instead of a division by zero.
    EXPECT_EQ(parseSMF::tempoMicros(7), 8571429u);
    EXPECT_EQ(parseSMF::tempoMicros(0), 0u);

    FakeMixer mixer;
    StyleEnvPrm env;
    parseSMF parser(&env);
    CSmf out;
    ASSERT_EQ(parser.writeSetupMeasure(true, false, tStyleBuildPrm(), info(480), 7, mixer, &out), kOk);
    // The same 8571429 as three bytes, highest first: 0x82CA25.
    EXPECT_EQ(events(out).at(1).data, (std::vector<uint8_t>{0x82, 0xCA, 0x25}));
}

TEST(SetupMeasure, EndOfTrackOnTheFirstBarLineAfterTheCursor)
{
    struct Case {
        uint16_t division;
        uint8_t num, den;
        uint32_t eot;
    };
    // At 48 per quarter the style-image cursor ends at 4 + 4 + 10 = 18.
    const Case cases[] = {
        {480, 3, 4, 1440},
        {48, 3, 32, 36}, // a bar of 18 ticks: the cursor on a bar line adds a whole bar
        {48, 1, 16, 24}, // a bar of 12 ticks
        {1920, 4, 4, 7680},
    };
    for (const auto& c : cases) {
        FakeMixer mixer;
        mixer.smf.setTimeSig(c.num, c.den);
        StyleEnvPrm env;
        parseSMF parser(&env);
        CSmf out;
        ASSERT_EQ(parser.writeSetupMeasure(true, false, tStyleBuildPrm(), info(c.division), 120, mixer, &out), kOk);
        const auto evs = events(out);
        EXPECT_EQ(evs.back().type, 0x2F);
        EXPECT_EQ(evs.back().time, c.eot) << c.division << " " << int(c.num) << "/" << int(c.den);
    }
}

TEST(SetupMeasure, PartsAndSectionKindsHandedToTheWriters)
{
    FakeMixer mixer;
    mixer.uniqueParts = {{0, 10}, {9, 8}, {3, 5}};
    StyleEnvPrm env;
    parseSMF parser(&env);
    tStyleBuildPrm options;
    options.exportMode = 1;
    CSmf out;
    ASSERT_EQ(parser.writeSetupMeasure(true, false, options, info(480), 120, mixer, &out), kOk);
    // The loop below indexes both lists by channel, so it needs exactly one call per channel, in
    // rising order.
    ASSERT_EQ(mixer.voiceCalls.size(), 16u);
    ASSERT_EQ(mixer.setupCalls.size(), 16u);
    for (uint8_t ch = 0; ch < 16; ++ch) {
        const auto& v = mixer.voiceCalls[ch];
        EXPECT_EQ(v.ch, ch);
        // Part 10 becomes 2, part 8 becomes 0 and part 5 stays 5.
        const uint8_t want = ch == 0 ? 2 : ch == 9 ? 0 : ch == 3 ? 5 : 16; // low three bits of the unique part
        EXPECT_EQ(v.part, want) << int(ch);
        EXPECT_EQ(v.kind, 20);
        EXPECT_TRUE(v.flag) << "export flag passed on";
        EXPECT_TRUE(v.target) << "the mixer's setup is the target";
        // The channel setup gets 16 on all channels, even on 0, 3 and 9, whose unique parts went
        // to the voice writer.
        EXPECT_EQ(mixer.setupCalls[ch].part, 16);
        EXPECT_TRUE(mixer.setupCalls[ch].flag) << "section kind 20 for the mixer edits";
    }
}

TEST(SetupMeasure, FailuresNestTheirStep)
{
    StyleEnvPrm env;
    parseSMF parser(&env);
    {
        FakeMixer mixer;
        mixer.voiceFailure = 0x80000011;
        CSmf out;
        // The inner nest is applied first: step 2 wraps the writer's own code, then step 3 wraps
        // that result.
        EXPECT_EQ(parser.writeSetupMeasure(true, false, tStyleBuildPrm(), info(480), 120, mixer, &out),
                  nest(nest(0x80000011, 2), 3));
        EXPECT_EQ(out.getTrackCount(), 1u) << "what was written stays";
    }
    {
        FakeMixer mixer;
        CSmf out;
        const Result r = parser.writeSetupMeasure(true, false, tStyleBuildPrm(), info(480), 0, mixer, &out);
        // Only the low byte is compared, which leaves the rest of the code open.
        EXPECT_EQ(r & 0xFF, 0x32u) << std::hex << r << ": no tempo fails the tempo event";
    }
    {
        FakeMixer mixer;
        // At 48 per quarter a whole note has 192 ticks, so one 255th of it is shorter than a tick.
        mixer.smf.setTimeSig(4, 255); // no whole tick per bar: refused, not divided by
        CSmf out;
        const Result r = parser.writeSetupMeasure(true, false, tStyleBuildPrm(), info(48), 120, mixer, &out);
        EXPECT_EQ(r, fail(5));
        EXPECT_EQ(parser.writeSetupMeasure(true, false, tStyleBuildPrm(), info(0), 120, mixer, &out), fail(5));
    }
    FakeMixer mixer;
    // A null argument gives the plain code, with no step nested around it.
    EXPECT_EQ(parser.writeSetupMeasure(true, false, tStyleBuildPrm(), info(480), 120, mixer, nullptr), 0x80000001u);
    EXPECT_EQ(parser.writeSetupHeadEvents(false, false, 500000, mixer.smf, nullptr, nullptr), 0x80000001u);
    uint32_t cursor = 0;
    // The cursor is valid here, so the refusal comes from the null pointers before it.
    EXPECT_EQ(parser.writeSetupChannelEvents(false, 0, 480, mixer, nullptr, nullptr, &cursor), 0x80000001u);
}

} // namespace
} // namespace tess::test
