// A whole setup measure written in the builder's calling order for a small
// song setup: every message at its tick, and a second pass over the result
// (as at a section change against the same state) adds nothing.
#include "model/CEvntAccessor.h"
#include "model/CSmfUtil.h"
#include "FakeMixer.h"
#include "TrackDump.h"
#include "XgEv.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

Ev cc(uint32_t t, uint8_t ch, uint8_t c, uint8_t v)
{
    return {t, 0xB0, ch, c, v, {}};
}

void songEvent(CSetupData& s, std::vector<uint8_t> xgData)
{
    CTrk scratch;
    std::vector<uint8_t> d = {kXg, 0x10, 0x4C};
    d.insert(d.end(), xgData.begin(), xgData.end());
    d.push_back(0xF7);
    ASSERT_EQ(CSmfUtil::addSysExEvent(d.data(), uint32_t(d.size()), 0, &scratch, &s), kOk);
}

TEST(SetupMeasureOrder, BuilderCallingOrder)
{
    FakeMixer m;
    CSetupData& song = m.setup;
    song.setVoice(0, 0, 0, 48);        // strings on channel 0
    song.setControlChange(0, 7, 90);
    song.setControlChange(0, 91, 60);
    songEvent(song, {0x02, 0x01, 0x00, 0x02, 0x00}); // reverb type
    songEvent(song, {0x02, 0x01, 0x0C, 0x50});       // reverb return
    m.conv.partAssgn[0] = {13};                      // channel 0 -> PAD only

    const uint32_t step = 1;
    uint32_t cursor = 0;
    CTrk trk;
    CSetupData out(true);
    const CSetupData defaults(true);
    ASSERT_EQ(CSmfUtil::addXgSystemOn(cursor, &trk, out), kOk);
    cursor += 50; // the builder's pause
    for (uint8_t ch = 0; ch < 16; ++ch) {
        const uint8_t part = ch == 0 ? 13 : 16;
        ASSERT_EQ(CSmfUtil::addVoiceSelectEvents(true, 20, defaults, song, ch, step, part, m, &trk, out, cursor), kOk);
    }
    cursor += 10;
    ASSERT_EQ(CSmfUtil::addXgVariationParams(step, m, &trk, out, cursor), kOk);
    ASSERT_EQ(CSmfUtil::addXgInsertionParams(step, m, &trk, out, cursor), kOk);
    ASSERT_EQ(CSmfUtil::addXgReverbParams(song, step, &trk, out, cursor), kOk);
    ASSERT_EQ(CSmfUtil::addXgChorusParams(song, step, &trk, out, cursor), kOk);
    const uint32_t beforeMulti = cursor;
    ASSERT_EQ(CSmfUtil::addXgMultiPartParams(step, m, &trk, out, cursor), kOk);
    const uint32_t multiCount = cursor - beforeMulti;
    ASSERT_EQ(CSmfUtil::addXgDrumSetupParams(song, step, &trk, out, cursor), kOk);
    for (uint8_t ch = 0; ch < 16; ++ch)
        ASSERT_EQ(CSmfUtil::addChannelSetupEvents(true, 20, defaults, song, ch, step, 16, 20, m, &trk, out, cursor),
                  kOk);

    std::vector<Ev> expected = {xg(0, 0x00, 0x00, 0x7E, 0x00), cc(50, 0, 0, 0), cc(51, 0, 32, 0),
                                {52, 0xC0, 0, 48, 0, {}}, xg2(63, 0x02, 0x01, 0x00, 0x02, 0x00),
                                xg(64, 0x02, 0x01, 0x0C, 0x50)};
    // Multi part: the song's part parameters of channel 0 as PAD (13).
    const std::vector<Ev> got = dump(trk);
    ASSERT_EQ(got.size(), expected.size() + multiCount + 2);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << i;
    for (size_t i = expected.size(); i < expected.size() + multiCount; ++i) {
        EXPECT_EQ(got[i].data[3], 0x08);
        EXPECT_EQ(got[i].data[4], 13);
    }
    EXPECT_EQ(got[got.size() - 2], cc(cursor - 2, 0, 7, 90));
    EXPECT_EQ(got.back(), cc(cursor - 1, 0, 91, 60));

    // The output setup now holds the song's voice and controllers.
    EXPECT_EQ(out.getVoice(0), (tVoice{0, 0, 48}));
    EXPECT_EQ(out.getControlValue(0, 7), 90);
    EXPECT_EQ(out.getXgParam(0x02, 0x01, 0x0C), 0x50);

    // A section change to the same song state, as the section-change writer
    // calls them: nothing is left to write.
    CTrk change;
    uint32_t at = 1000;
    CSetupData held(true);
    held.copyFrom(out);
    for (uint8_t ch = 0; ch < 16; ++ch) {
        const uint8_t part = ch == 0 ? 13 : 16;
        ASSERT_EQ(CSmfUtil::addVoiceSelectEvents(true, 1, held, song, ch, 0, part, m, &change, out, at), kOk);
        if (ch == 0) {
            ASSERT_EQ(CSmfUtil::addChangedXgVariationParams(held, song, 0, &change, out, at), kOk);
            ASSERT_EQ(CSmfUtil::addChangedXgInsertionParams(held, song, 0, &change, out, at), kOk);
            ASSERT_EQ(CSmfUtil::addChangedXgMultiPartParams(held, song, 0, m.conv, &change, out, at), kOk);
        }
        ASSERT_EQ(CSmfUtil::addChannelSetupEvents(true, 1, held, song, ch, 0, part, 20, m, &change, out, at), kOk);
    }
    EXPECT_EQ(dump(change), std::vector<Ev>{});
}

} // namespace
} // namespace tess::test
