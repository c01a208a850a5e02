// Tick/pixel mapping of the lanes and the bar ruler, with meters that have no length.
#include "devui/timeline/RulerView.h"

#include "DevuiFixtures.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

TEST(TimelineMapping, TimeScaleFromSongLength)
{
    const std::pair<uint32_t, int> cases[] = {{0, 4}, {1000, 4}, {1919, 4}, {2400, 5}, {48000, 100}};
    for (const auto& [length, scale] : cases) {
        SmfView v;
        v.setTimeScale(length);
        EXPECT_EQ(v.timeScale(), scale) << length;
    }
}

TEST(TimelineMapping, TicksAndPixels)
{
    SmfView v;
    v.setTimeScale(48000);
    struct Case {
        int magnification;
        uint32_t tick;
        int x;
    };
    const Case cases[] = {{1, 0, 2}, {1, 9800, 102}, {1, 97, 2}, {1, 98, 3}, {2, 9800, 202}, {13, 98, 15}};
    for (const Case& c : cases) {
        v.setMagnification(c.magnification);
        EXPECT_EQ(v.tickToX(c.tick), c.x) << c.tick << " at " << c.magnification;
    }
    v.setMagnification(1);
    EXPECT_EQ(v.xToTick(102), 9800u);
    EXPECT_EQ(v.xToTick(1), 0u);
    EXPECT_EQ(v.xToTick(-40), 0u);
    v.setMagnification(0); // kept at 1: the inverse divides by it
    EXPECT_EQ(v.xToTick(102), 9800u);

    // Without a core the content is the margin alone.
    EXPECT_EQ(v.contentWidth(), 2);
    v.setLocation(9800);
    EXPECT_EQ(v.locationX(), 102);
}

// Columns holding a full-height bar line (tick marks of beats reach y 5 only,
// numbers sit at the bottom).
std::vector<int> barLineColumns(RulerView& ruler)
{
    const QImage img = test::renderWidget(ruler);
    std::vector<int> xs;
    for (int x = 0; x < img.width() - 1; ++x)
        if (test::isDark(img, x, 20))
            xs.push_back(x);
    return xs;
}

TEST(TimelineRuler, BarsFollowTheMeterList)
{
    auto core = test::makeCore(9600);
    RulerView ruler;
    ruler.setCore(core.get());
    ruler.resize(120, 60);
    ruler.setTimeScale(9600); // 18 ticks per pixel at magnification 1
    // No list: 4/4 of one division a beat.
    core->getSmfInfo()->TS.clear();
    EXPECT_EQ(barLineColumns(ruler), (std::vector<int>{2, 108}));
    // A change inside bar 1 takes effect at bar 2: bars at 0, 1920, 3360, 4800.
    core->getSmfInfo()->TS = {{0, 4, 4}, {1000, 3, 4}};
    ruler.resize(300, 60);
    const std::vector<int> expected = {ruler.tickToX(0), ruler.tickToX(1920), ruler.tickToX(3360),
                                       ruler.tickToX(4800)};
    EXPECT_EQ(barLineColumns(ruler), expected);
}

TEST(TimelineRuler, MetersWithoutLengthAreSkipped)
{
    struct Case {
        const char* name;
        std::vector<tTimeSig> sigs;
        int32_t division;
    };
    const std::vector<Case> cases = {
        {"numerator 0", {{0, 0, 4}}, 480},
        {"denominator 0", {{0, 4, 0}, {1920, 0, 0}}, 480},
        {"beat under a tick", {{0, 4, 64}}, 8},
        {"division 0", {{0, 4, 4}}, 0},
    };
    for (const Case& c : cases) {
        auto core = test::makeCore(9600, c.division);
        core->getSmfInfo()->TS = c.sigs;
        RulerView ruler;
        ruler.setCore(core.get());
        ruler.resize(120, 60);
        ruler.setTimeScale(9600);
        // Painting ends (no endless 0-tick bars) and draws the first bar line.
        const std::vector<int> xs = barLineColumns(ruler);
        ASSERT_FALSE(xs.empty()) << c.name;
        EXPECT_EQ(xs.front(), 2) << c.name;
    }
}

TEST(TimelineRuler, TrackHeaderNamesRows)
{
    auto core = test::makeCore();
    CTrk* trk = test::addTrack(*core);
    discard(trk->appendEvent(test::newTextMeta(0, 0x03, "Bass")), "fixture");
    test::addTrack(*core);
    TrackHeaderView header;
    header.setCore(core.get());
    header.resize(120, 60);
    const QImage img = test::renderWidget(header);
    // The divider at x 30 and the row bottoms at 29 and 59.
    EXPECT_TRUE(test::isDark(img, 30, 10));
    EXPECT_TRUE(test::isDark(img, 60, 29));
    EXPECT_TRUE(test::isDark(img, 60, 59));
}

} // namespace
} // namespace tess
