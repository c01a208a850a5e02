#include "engine/OrvathConfig.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

TEST(EngineConfig, FreshOptionBytesInBlockOrder)
{
    const OrvathConfig c;
    const tOrvathOptions::Bytes expected = {1, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 1, 0,
                                            0, 1, 0, 2, 1, 0, 2, 4, 1, 12, 8, 1, 0, 0};
    EXPECT_EQ(c.toBytes(), expected);
}

TEST(EngineConfig, FreshValuesBeyondTheBlock)
{
    const OrvathConfig c;
    EXPECT_EQ(c.qntData, (tQntData{0, 4, 1, 1}));
    EXPECT_EQ(c.songKey, 0);
    EXPECT_EQ(c.lowNoteLimit, 48);
    const double ratios[] = {c.meloRatio1, c.meloRatio2, c.meloRatio3, c.meloRatio4,
                             c.meloRatio5, c.meloRatio6, c.meloRatio7};
    const double expected[] = {0.6, 0.1, 0.6, 2.65, 0.6, 0.9, 0.9};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_DOUBLE_EQ(ratios[i], expected[i]) << "meloRatio" << i + 1;
    EXPECT_EQ(c.MaxSumDeltaTime, 6912000);
}

// Each byte lands in its own field and reads back in place; the rest of the
// configuration is untouched by a block write.
TEST(EngineConfig, BlockWriteReachesEachFieldAndNothingElse)
{
    OrvathConfig c;
    c.songKey = 7;
    tOrvathOptions::Bytes b{};
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(100 + i);
    c.fromBytes(b);
    EXPECT_EQ(c.toBytes(), b);
    EXPECT_EQ(c.qnt, 100);
    EXPECT_EQ(c.estimateSplit, 117);
    EXPECT_EQ(c.maxLenMain, 121);
    EXPECT_EQ(c.nextLocationMode, 127);
    EXPECT_EQ(c.songKey, 7);
    EXPECT_EQ(c.MaxSumDeltaTime, OrvathConfig::kDefaultMaxSumDeltaTime);
}

// The key pass: a temporary configuration with every default except the block.
TEST(EngineConfig, TemporaryConfigTakesOnlyTheBlock)
{
    OrvathConfig live;
    live.keySigAffect = 0;
    live.maxLenIntro = 3;
    live.songKey = 14;
    live.qntData.qntEnable = 1;
    OrvathConfig temp;
    temp.options() = live.options();
    EXPECT_EQ(temp.options(), live.options());
    EXPECT_EQ(temp.songKey, 0);
    EXPECT_EQ(temp.qntData.qntEnable, 0);
}

} // namespace
} // namespace tess
