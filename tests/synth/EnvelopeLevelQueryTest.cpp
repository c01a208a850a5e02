// The amplitude envelope's level queries for the element pool: the envelope
// level (A) and the output level (B). B counts levels that no longer fall only
// once the envelope has spent the renderer's quiet time in its phase.

#include <gtest/gtest.h>

#include "ElementStartSupport.h"
#include "synth/control/RenderLink.h"

namespace tess::synthtest {
namespace {

constexpr int kBlock = 64;
constexpr int kElement = 30;

// Attack at once, then a slow decay 1 from level 1 (200) toward level 2 (50),
// then toward level 3.
TinyImageOptions slowDecayOptions(int level3)
{
    auto sections = plainSections();
    setSection(sections, lay::kSAmpRates + 1, 10);
    setSection(sections, lay::kSAmpLevels + 1, 200);
    setSection(sections, lay::kSAmpLevels + 2, 50);
    setSection(sections, lay::kSAmpLevels + 3, level3);
    TinyImageOptions o;
    o.sections = sections;
    return o;
}

TEST(EnvelopeLevelQueryTest, TheDriverTakesTheQuietTimeTheRendererPublishes)
{
    for (const float rate : {44100.0f, 96000.0f, 22050.0f}) {
        Started s(slowDecayOptions(100));
        ASSERT_TRUE(s.g.tg);
        ASSERT_EQ(s.g.tg->setSampleRate(rate), 0u);
        const auto& link = *s.g.control().link();
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        (void)s.g.render(kBlock);
        // The peak window, 4096 frames at 44.1 kHz, in hundredths: the same time at every rate.
        EXPECT_EQ(link.quietTime(kElement), 9u) << rate;
        EXPECT_EQ(e->aeg().quietTime(), 9u) << rate;
        e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->aeg().quietTime(), link.quietTime(kElement)) << rate;
    }
}

TEST(EnvelopeLevelQueryTest, OutputLevelQueryWaitsOutTheQuietTime)
{
    struct Case {
        int level3;  // 100: no level falls after decay 1; 20: level 3 falls below level 2
        int blocks;  // rendered in decay 1 (one block is about 0.15 hundredths)
        int variant; // 0: envelope level, 1: output level
        bool out;
    };
    for (const Case c : {Case{100, 1, 0, true}, Case{100, 1, 1, false}, Case{100, 40, 1, false},
                         Case{100, 120, 1, true}, Case{100, 120, 0, true}, Case{20, 120, 0, false},
                         Case{20, 120, 1, false}}) {
        Started s(slowDecayOptions(c.level3));
        ASSERT_TRUE(s.g.tg);
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        (void)s.g.render(c.blocks * kBlock);
        ASSERT_EQ(e->status().envelopePhase, 1) << "still in decay 1";
        ASSERT_FALSE(e->aeg().rising());
        bool out = !c.out;
        const std::int32_t level = e->envelopeLevelQuery(out, c.variant);
        EXPECT_EQ(out, c.out) << c.level3 << "/" << c.blocks << "/" << c.variant;
        const auto live = e->liveStatus();
        EXPECT_EQ(level, c.variant == 0 ? e->status().envelopeLevel : live.outputLevel);
        EXPECT_GT(level, 0);
        EXPECT_LT(level, 255);
        EXPECT_EQ(live.envelopeTime > e->aeg().quietTime(), c.blocks == 120);
    }
}

TEST(EnvelopeLevelQueryTest, EnvelopeLevelQueryLooksAtTheLevelsStillAhead)
{
    struct Case {
        int decay1, level3;
        int blocks, phase;
        bool out;
    };
    // Levels 200, 50, then level 3; decay 2 is slow. In decay 1 the levels
    // ahead are 50 and level 3: equal levels do not fall. In decay 2 only
    // level 3 is ahead, and a single level cannot fall.
    for (const Case c : {Case{10, 50, 1, 1, true}, Case{10, 49, 1, 1, false}, Case{127, 20, 40, 2, true}}) {
        auto options = slowDecayOptions(c.level3);
        setSection(options.sections, lay::kSAmpRates + 1, c.decay1);
        setSection(options.sections, lay::kSAmpRates + 2, 10);
        Started s(options);
        ASSERT_TRUE(s.g.tg);
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        (void)s.g.render(c.blocks * kBlock);
        ASSERT_EQ(e->status().envelopePhase, c.phase) << c.decay1 << "/" << c.level3;
        ASSERT_FALSE(e->aeg().rising());
        bool out = !c.out;
        (void)e->envelopeLevelQuery(out, 0);
        EXPECT_EQ(out, c.out) << c.decay1 << "/" << c.level3;
    }
}

} // namespace
} // namespace tess::synthtest
