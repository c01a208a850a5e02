// RPN / NRPN and data entry, voice choice with its bank fallbacks, stealing,
// master tune, tick timers and the GS translator's output.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ToneGeneratorTestSupport.h"
#include "synth/control/ControlTables.h"
#include "synth/control/ElementPool.h"
#include "synth/control/GsParameterMirror.h"
#include "synth/control/TickTimer.h"
#include "synth/drivers/ElementDriverSet.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::PART_C;

TEST(PartControlTest, RpnAndNrpn)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    PART_C& p = g.control().part(0);
    g.send({0xB0, 101, 0});
    g.send({0xB0, 100, 0});
    g.send({0xB0, 6, 12});
    EXPECT_EQ(p.get(PART_C::BendRange), 12);
    EXPECT_EQ(p.get(45), 76); // the XG bend pitch depth is the same byte
    g.send({0xE0, 0x7F, 0x7F});
    (void)g.render(500); // a control tick recomputes the sums
    EXPECT_EQ(p.modulation().pitchSum(), 1200);
    g.send({0xB0, 96, 0}); // increment
    EXPECT_EQ(p.get(PART_C::BendRange), 13);

    g.send({0xB0, 100, 2}); // coarse tune
    g.send({0xB0, 6, 66});
    EXPECT_EQ(p.get(PART_C::Coarse), 66);
    EXPECT_EQ(p.modulation().tuning(), 200);
    g.send({0xB0, 6, 127});
    g.send({0xB0, 96, 0}); // increment at 127: nothing
    EXPECT_EQ(p.get(PART_C::Coarse), 88);

    g.send({0xB0, 101, 127});
    g.send({0xB0, 100, 127}); // null RPN
    g.send({0xB0, 6, 70});
    EXPECT_EQ(p.get(PART_C::Coarse), 88);

    g.send({0xB0, 99, 1});
    g.send({0xB0, 98, 0x08}); // NRPN vibrato rate
    g.send({0xB0, 6, 80});
    EXPECT_EQ(p.get(31), 80);
    EXPECT_EQ(p.get(PART_C::Coarse), 88); // the NRPN took the data entry
    g.send({0xB0, 121, 0});
    g.send({0xB0, 6, 20});
    EXPECT_EQ(p.get(31), 80); // reset controllers: nothing selected
}

TEST(PartControlTest, VoiceChoiceFallsBackToBankZeroAndKitsComeFromMsb127)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    PART_C& p = g.control().part(0);
    g.send({0xB0, 0, 100});
    g.send({0xC0, 0});
    EXPECT_EQ(p.get(PART_C::BankMsb), 100);
    EXPECT_EQ(p.voiceSelect().foundMsb(), 0);
    EXPECT_NE(p.voiceSelect().voice(), nullptr);
    EXPECT_EQ(g.control().part(9).get(PART_C::BankMsb), 127);
    EXPECT_EQ(g.control().part(9).activeManager(), &g.control().part(9).manager(1));
    EXPECT_EQ(p.activeManager(), &p.manager(0));
}

TEST(PartControlTest, OldestOfEqualScoresIsStolen)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    for (int n = 40; n < 72; ++n)
        g.send({0x90, n, 100});
    auto& keys = g.control().part(0).manager(0);
    ASSERT_EQ(keys.keyCount(), 32);
    EXPECT_EQ(keys.firstKey()->note(), 40);
    g.send({0x90, 80, 100});
    EXPECT_EQ(keys.keyCount(), 32);
    EXPECT_EQ(keys.firstKey()->note(), 41);
    g.send({0x80, 50, 0}); // a released element goes first
    g.send({0x90, 81, 100});
    for (auto* k = keys.firstKey(); k; k = k->next)
        EXPECT_NE(k->note(), 50);
}

TEST(PartControlTest, StealScoreFollowsLevelEnvelopeAndWeight)
{
    using kvsyn::pelmar::ElementPool;
    const std::int32_t full = kvsyn::pelmar::levelAttenuation(255); // volume 127
    struct Case {
        const char* name;
        ElementPool::ScoreInput in;
        std::int32_t cap;
        std::int32_t e; // expected capped level; -1: stopped
    };
    const Case cases[] = {
        // No envelope query (not sounding, or still in the attack): the level alone.
        {"unqueried level", {40, false, 100, false, 64, 127}, 200, 40},
        {"unqueried zero becomes 1", {0, false, 0, false, 0, 127}, 200, 1},
        {"negative level taken as 0", {-30, false, 0, false, 0, 127}, 200, 1},
        {"negative level taken as 0 before the envelope", {-30, true, 100, false, 0, 127}, 254, 100},
        {"unqueried above cap", {230, false, 0, false, 0, 127}, 200, -1},
        // Sounding: the envelope adds, the weight pulls towards or away from 256.
        {"queried w 0", {40, true, 100, false, 0, 127}, 254, 140},
        {"queried w negative", {40, true, 100, false, -64, 127}, 254, 169},
        {"queried w positive", {40, true, 100, false, 16, 127}, 254, 82},
        {"queried w large gives 1", {40, true, 100, false, 127, 127}, 254, 1},
        // Without the query's flag the level is held at the cap; with it, it may pass and stop.
        {"queried capped", {100, true, 150, false, 0, 127}, 200, 200},
        {"queried flag passes cap", {100, true, 150, true, 0, 127}, 200, -1},
        {"queried flag below cap", {10, true, 20, true, 0, 127}, 200, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ElementPool::ScoreResult r = ElementPool::computeScore(c.in, c.cap);
        if (c.e < 0) {
            EXPECT_TRUE(r.stop);
            EXPECT_EQ(r.score, 0xFFFF);
        } else {
            EXPECT_FALSE(r.stop);
            EXPECT_EQ(r.score, c.e + full);
        }
    }
    // A quieter part's elements are better victims; volume 0 counts as 1.
    ElementPool::ScoreInput quiet{40, false, 0, false, 0, 0};
    ElementPool::ScoreInput one{40, false, 0, false, 0, 1};
    EXPECT_EQ(ElementPool::computeScore(quiet, 254).score, ElementPool::computeScore(one, 254).score);
    EXPECT_GT(ElementPool::computeScore(one, 254).score, 40 + full);
    // The cap falls with more parts and elements.
    EXPECT_EQ(ElementPool::scoreCap(0, 32), 254);
    EXPECT_EQ(ElementPool::scoreCap(2, 16), 242);
    EXPECT_EQ(ElementPool::scoreCap(4, 32), 121);
    EXPECT_EQ(ElementPool::scoreCap(9, 32), 121);
}

TEST(PartControlTest, StealCapTableAtItsBoundaries)
{
    // 254 through entry 26, 253 from 27 to 31, then falling through the
    // anchors 242 (64), 204 (128), 158 (192) and 121 (256).
    struct Row {
        int index, cap;
    };
    for (const Row r : {Row{0, 254}, Row{26, 254}, Row{27, 253}, Row{29, 253}, Row{31, 253}, Row{64, 242},
                        Row{128, 204}, Row{192, 158}, Row{256, 121}})
        EXPECT_EQ(kvsyn::pelmar::stealCap(r.index), r.cap) << r.index;
    for (int i = 1; i <= 256; ++i)
        EXPECT_LE(kvsyn::pelmar::stealCap(i), kvsyn::pelmar::stealCap(i - 1)) << i;
}

TEST(PartControlTest, PoolListsKeepTheirOrderWhenTheSecondNodeLeaves)
{
    // Element 0 stands before the element that leaves, in the free list and
    // then in the active list: it must stay first in both.
    using kvsyn::pelmar::ElementDriverSet;
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& pool = g.control().pool();
    ElementDriverSet* e[kvsyn::pelmar::ElementPool::kCapacity];
    ASSERT_EQ(pool.takeFree(e, 32), 32);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(e[i]->index(), i);
    auto freeOrder = [&] {
        ElementDriverSet* f[kvsyn::pelmar::ElementPool::kCapacity];
        std::vector<int> order;
        for (int i = 0, n = pool.takeFree(f, 32); i < n; ++i)
            order.push_back(f[i]->index());
        return order;
    };
    pool.activate(e[1], nullptr);
    std::vector<int> expected{0};
    for (int i = 2; i < 32; ++i)
        expected.push_back(i);
    EXPECT_EQ(freeOrder(), expected);
    pool.activate(e[0], nullptr);
    pool.activate(e[2], nullptr); // active: 1, 0, 2
    pool.release(e[2], nullptr);
    EXPECT_EQ(pool.activeCount(), 2);
    EXPECT_EQ(pool.chooseVictim(0), e[1]); // without keys the oldest active element
    pool.release(e[1], nullptr);
    EXPECT_EQ(pool.chooseVictim(0), e[0]);
    expected.erase(expected.begin(), expected.begin() + 2); // 3 ... 31
    expected.push_back(2);
    expected.push_back(1);
    EXPECT_EQ(freeOrder(), expected);
}

TEST(PartControlTest, ScoreUpdateScoresEverySoundingElement)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    for (int n = 60; n < 64; ++n)
        g.send({0x90, n, 100});
    g.send({0x80, 61, 0});
    auto& pool = g.control().pool();
    kvsyn::pelmar::ElementDriverSet* toStop[kvsyn::pelmar::ElementPool::kCapacity];
    EXPECT_EQ(pool.updateScores(pool.activePartCount(), toStop), 0);
    int scored = 0;
    for (int i = 0; i < kvsyn::pelmar::ElementPool::kCapacity; ++i)
        if (pool.isActive(i)) {
            EXPECT_GE(pool.score(i), 1);
            EXPECT_LT(pool.score(i), 0xFFFF);
            ++scored;
        }
    EXPECT_GE(scored, 4);
}

TEST(PartControlTest, MasterTuneAndResets)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0xF7});
    EXPECT_EQ(g.control().system(0).masterTuning(), 25);
    EXPECT_EQ(g.control().system(1).masterTuning(), 25);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}); // XG system on keeps it
    EXPECT_EQ(g.control().system(1).masterTuning(), 25);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7F, 0x00, 0xF7}); // all parameter reset centres it
    EXPECT_EQ(g.control().system(0).masterTuning(), 0);
    g.send({0xF0, 0x7F, 0x7F, 0x04, 0x04, 0x00, 0x42, 0xF7}); // GM coarse tuning +2
    EXPECT_EQ(g.control().system(0).masterTuning(), 200);
}

TEST(PartControlTest, GmMasterFineTuningDetunesEveryPart)
{
    struct Case {
        uint8_t lsb, msb;
        int cents;
    };
    const Case cases[] = {{0x00, 0x40, 0}, {0x00, 0x60, 50}, {0x7F, 0x7F, 99}, {0x00, 0x00, -100}, {0x7F, 0x3F, 0}};
    for (const Case& c : cases) {
        ToneGenerator g;
        ASSERT_TRUE(g.tg);
        const int before = g.control().part(0).modulation().query(2, 60);
        g.send({0xF0, 0x7F, 0x7F, 0x04, 0x03, c.lsb, c.msb, 0xF7});
        EXPECT_EQ(g.control().system(0).masterTuning(), c.cents) << int(c.msb) << " " << int(c.lsb);
        for (int part : {0, 15})
            EXPECT_EQ(g.control().part(part).modulation().query(2, 60) - before, c.cents)
                << "part " << part << ": " << int(c.msb) << " " << int(c.lsb);
        EXPECT_EQ(g.control().system(0).get(1, 0), c.msb);
        EXPECT_EQ(g.control().system(0).get(1, 1), c.lsb);
    }
}

TEST(PartControlTest, SystemParameterMapping)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& s = g.control().system(0);
    s.set(0, 4, 90);
    EXPECT_EQ(s.get(0, 4), 90);
    s.set(0, 40, 5); // index 17: missing
    EXPECT_EQ(s.get(0, 40), 0);
    s.set(1, 6, 66);
    EXPECT_EQ(s.get(3, 14), 200);
    EXPECT_EQ(s.get(1, 6), 66);
}

TEST(PartControlTest, TickTimersRunByPeriod)
{
    kvsyn::pelmar::TickList list;
    kvsyn::pelmar::TickTimer every10, every1, none;
    int a = 0, b = 0, c = 0;
    list.start(every10, [](void* u) { ++*static_cast<int*>(u); }, &a, 10);
    list.start(every1, [](void* u) { ++*static_cast<int*>(u); }, &b, 1);
    list.start(none, [](void* u) { ++*static_cast<int*>(u); }, &c, 0);
    for (int i = 0; i < 35; ++i)
        list.tickAll();
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 35);
    EXPECT_EQ(c, 0);
    list.stop(every1);
    list.tickAll();
    EXPECT_EQ(b, 35);
}

TEST(PartControlTest, GsTranslatorOutput)
{
    std::vector<std::vector<std::uint8_t>> out;
    kvsyn::pelmar::GsParameterMirror m;
    m.attach([](void* u, const std::uint8_t* b, int n) {
        static_cast<std::vector<std::vector<std::uint8_t>>*>(u)->emplace_back(b, b + n);
    }, &out);
    const auto xg = [](int mid, int low, int v) {
        return std::vector<std::uint8_t>{0xF0, 0x43, 0x10, 0x4C, 0x08, static_cast<std::uint8_t>(mid),
                                         static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(v), 0xF7};
    };
    const std::uint8_t pc10[2] = {0xC9, 0x21};
    m.input(pc10, 2);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], xg(9, 1, 0x76));
    EXPECT_EQ(out[1], xg(9, 2, 0));
    EXPECT_EQ(out[2], xg(9, 3, 0x21));
    out.clear();
    const std::uint8_t bank[3] = {0xB0, 0, 8};
    const std::uint8_t pc1[2] = {0xC0, 25};
    m.input(bank, 3);
    m.input(pc1, 2);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], xg(0, 1, 0x77));
    EXPECT_EQ(out[1], xg(0, 2, 8));
    EXPECT_EQ(out[2], xg(0, 3, 25));
    out.clear();
    // Receive channel 16 switches the block off: program changes skip it.
    const std::uint8_t rx[11] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x02, 16, 0x00, 0xF7};
    m.input(rx, 11);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], xg(0, 4, 127));
    out.clear();
    m.input(pc1, 2);
    EXPECT_TRUE(out.empty());
    // Part parameters and controllers by the table (block 1 is part 0).
    struct Gs {
        int mid, low, value, xgLow, xgValue;
    };
    for (const Gs c : {Gs{0x11, 0x19, 90, 0x0B, 90}, Gs{0x11, 0x1C, 20, 0x0E, 20}, Gs{0x11, 0x14, 2, 0x06, 1},
                       Gs{0x11, 0x32, 70, 0x18, 70}, Gs{0x21, 0x04, 33, 0x20, 33}, Gs{0x21, 0x56, 12, 0x66, 12}}) {
        out.clear();
        std::uint8_t msg[11] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, static_cast<std::uint8_t>(c.mid),
                                static_cast<std::uint8_t>(c.low), static_cast<std::uint8_t>(c.value), 0x00, 0xF7};
        m.input(msg, 11);
        ASSERT_EQ(out.size(), 1u) << c.low;
        EXPECT_EQ(out[0], xg(0, c.xgLow, c.xgValue)) << c.low;
    }
    out.clear();
    // Model byte 0x41 is not GS.
    const std::uint8_t wrong[11] = {0xF0, 0x41, 0x10, 0x41, 0x12, 0x40, 0x11, 0x02, 3, 0x00, 0xF7};
    m.input(wrong, 11);
    EXPECT_TRUE(out.empty());
    // GS reset: XG system on, then the part and effect set-up.
    const std::uint8_t reset[11] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    m.input(reset, 11);
    ASSERT_GT(out.size(), 60u);
    EXPECT_EQ(out[0], (std::vector<std::uint8_t>{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}));
    EXPECT_EQ(out[1], xg(0, 0, 2));
    EXPECT_EQ(out[1 + 4 * 9], xg(9, 0, 6));
    EXPECT_EQ(out[2 + 4 * 9], xg(9, 1, 0x76));
    EXPECT_EQ(m.receiveChannel(1), 0); // the mirror is back at its defaults
}

TEST(PartControlTest, ImageLoaderRefusesDamagedImages)
{
    const auto good = buildTinyImage();
    struct Case {
        const char* what;
        std::size_t length;
        int at;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"shorter than the header", 200, -1, 0},
        {"wrong magic", good.size(), 0, 'X'},
        {"wrong version", good.size(), 8, 9},
        {"sample area past the end", good.size(), 19, 0x40},
    };
    for (const Case& c : cases) {
        auto img = good;
        img.resize(c.length);
        if (c.at >= 0)
            img[static_cast<std::size_t>(c.at)] = c.value;
        kvsyn::WaveTableInfo info;
        EXPECT_FALSE(kvsyn::prepareWaveTable(img.data(), static_cast<std::uint32_t>(img.size()), &info)) << c.what;
        EXPECT_EQ(kvsyn::createToneGenerator(nullptr), nullptr);
    }
    // A voice bank whose counts or offsets exceed the image: creation fails.
    const std::uint32_t sampleLength = good[16] | good[17] << 8 | good[18] << 16;
    const std::size_t bank = 256 + sampleLength;
    for (int field : {kvsyn::pelmar::layout::kHVoiceCount, kvsyn::pelmar::layout::kHWaveData,
                      kvsyn::pelmar::layout::kHGroupTable, kvsyn::pelmar::layout::kHMagic}) {
        auto img = good;
        img[bank + static_cast<std::size_t>(field) + 2] = 0x7F;
        kvsyn::WaveTableInfo info;
        ASSERT_TRUE(kvsyn::prepareWaveTable(img.data(), static_cast<std::uint32_t>(img.size()), &info));
        std::unique_ptr<kvsyn::CKvsynIF> tg(kvsyn::createToneGenerator(&info));
        EXPECT_EQ(tg, nullptr) << field;
    }
    // A wave whose sample range runs past the sample area.
    auto img = good;
    const std::size_t waveData = bank + (img[bank + 24] | img[bank + 25] << 8 | img[bank + 26] << 16);
    img[waveData + kvsyn::pelmar::layout::kRLength + 2] = 0x10;
    kvsyn::WaveTableInfo info;
    ASSERT_TRUE(kvsyn::prepareWaveTable(img.data(), static_cast<std::uint32_t>(img.size()), &info));
    std::unique_ptr<kvsyn::CKvsynIF> tg(kvsyn::createToneGenerator(&info));
    EXPECT_EQ(tg, nullptr);
}

} // namespace
} // namespace tess::synthtest

namespace tess::synthtest {
namespace {

TEST(PartControlTest, ReleasedFirstStealTakesAKeyLetGoUnderThePedal)
{
    // With the pedal down a note let go keeps its element sounding, but its
    // key's state (note-off received, pedal held: 0xC0) makes it the one
    // candidate of the released-first steal; without the note-off the oldest
    // sounding note goes.
    for (const bool letGo : {true, false}) {
        ToneGenerator g;
        ASSERT_TRUE(g.tg);
        g.send({0xB0, 64, 127});
        for (int n = 40; n < 72; ++n)
            g.send({0x90, n, 100});
        auto& keys = g.control().part(0).manager(0);
        ASSERT_EQ(keys.keyCount(), 32);
        if (letGo) {
            g.send({0x80, 50, 0});
            const kvsyn::pelmar::NKEY_C* k = keys.firstKey();
            while (k && k->note() != 50)
                k = k->next;
            ASSERT_TRUE(k);
            ASSERT_EQ(k->state() & 0xC0, 0xC0);
            ASSERT_FALSE(k->element(0)->released()); // the pedal holds it
        }
        g.send({0x90, 81, 100});
        bool has40 = false, has50 = false;
        for (auto* k = keys.firstKey(); k; k = k->next) {
            has40 = has40 || k->note() == 40;
            has50 = has50 || k->note() == 50;
        }
        EXPECT_EQ(has40, letGo) << letGo;
        EXPECT_EQ(has50, !letGo) << letGo;
    }
}

} // namespace
} // namespace tess::synthtest

namespace tess::synthtest {
namespace {

TEST(PartControlTest, PoolCountsPerPartAndInAll)
{
    // Element and part counts through activations and releases, a repeated
    // call of either changing nothing, and the part count never below 0.
    using kvsyn::pelmar::ElementDriverSet;
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& pool = g.control().pool();
    PART_C* a = &g.control().part(0);
    PART_C* b = &g.control().part(1);
    ElementDriverSet* e[kvsyn::pelmar::ElementPool::kCapacity];
    pool.setScore(0, 900);
    ASSERT_EQ(pool.takeFree(e, 32), 32);
    EXPECT_EQ(pool.score(0), 1); // what it hands out starts at 1
    struct Step {
        bool activate;
        int element;
        PART_C* part;
        int active, parts, countA, countB;
    };
    const Step steps[] = {
        {true, 0, a, 1, 1, 1, 0},        {true, 1, a, 2, 1, 2, 0},       {true, 2, b, 3, 2, 2, 1},
        {true, 0, a, 3, 2, 2, 1},        // already active
        {false, 0, a, 2, 2, 1, 1},       {false, 0, a, 2, 2, 1, 1},       // already free
        {false, 1, a, 1, 1, 0, 1},       // the part's last element
        {false, 2, a, 0, 0, 0, 1},       // a part already at 0 still ends one
        {true, 3, nullptr, 1, 0, 0, 1},  {false, 3, a, 0, 0, 0, 1}, // never below 0
    };
    for (const Step& s : steps) {
        if (s.activate)
            pool.activate(e[s.element], s.part);
        else
            pool.release(e[s.element], s.part);
        const std::string at = (s.activate ? "activate " : "release ") + std::to_string(s.element);
        EXPECT_EQ(pool.activeCount(), s.active) << at;
        EXPECT_EQ(pool.activePartCount(), s.parts) << at;
        EXPECT_EQ(a->poolCount, s.countA) << at;
        EXPECT_EQ(b->poolCount, s.countB) << at;
    }
}

TEST(PartControlTest, PoolResizeTakesOneToThirtyTwo)
{
    using kvsyn::pelmar::ElementDriverSet;
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& pool = g.control().pool();
    ElementDriverSet* e[kvsyn::pelmar::ElementPool::kCapacity];
    ElementDriverSet* all[kvsyn::pelmar::ElementPool::kCapacity];
    ASSERT_EQ(pool.takeFree(all, 32), 32);
    struct Case {
        int n;
        int free, active; // afterwards; before, 5 usable and element 0 active
    };
    for (const Case c : {Case{1, 1, 0}, Case{32, 32, 0}, Case{0, 4, 1}, Case{33, 4, 1}, Case{-1, 4, 1}}) {
        pool.resize(5);
        pool.activate(all[0], nullptr);
        pool.resize(c.n);
        EXPECT_EQ(pool.takeFree(e, 32), c.free) << c.n;
        EXPECT_EQ(pool.activeCount(), c.active) << c.n;
        // An element beyond the usable ones is never activated.
        const int beyond = c.free + c.active;
        if (beyond < 32) {
            pool.activate(all[beyond], nullptr);
            EXPECT_FALSE(pool.isActive(beyond)) << c.n;
        }
    }
}

} // namespace
} // namespace tess::synthtest

namespace tess::synthtest {
namespace {

bool sounds(ToneGenerator& g, int note)
{
    for (auto* k = g.control().part(0).manager(0).firstKey(); k; k = k->next)
        if (k->note() == note)
            return true;
    return false;
}

TEST(PartControlTest, ReleasedFirstStealPassesOverHigherScores)
{
    // The first note's element is let go while a sounding one has a far
    // higher score: the released one is taken; with none released, the
    // highest score is.
    for (const bool letGo : {true, false}) {
        ToneGenerator g;
        ASSERT_TRUE(g.tg);
        for (int n = 40; n < 72; ++n)
            g.send({0x90, n, 100});
        ASSERT_EQ(g.control().element(0).key()->note(), 40);
        ASSERT_EQ(g.control().element(5).key()->note(), 45);
        if (letGo)
            g.send({0x80, 40, 0});
        g.control().pool().setScore(5, 500);
        g.send({0x90, 81, 100});
        EXPECT_EQ(sounds(g, 40), !letGo) << letGo;
        EXPECT_EQ(sounds(g, 45), letGo) << letGo;
    }
}

TEST(PartControlTest, ScoreUpdateStopsElementsAboveTheCap)
{
    // Four parts of eight quiet notes: the cap for 4 parts and 32 elements is
    // 121, and every element whose level passes it is listed to stop with
    // score FFFF.
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    for (int p = 0; p < 4; ++p)
        for (int n = 0; n < 8; ++n)
            g.send({0x90 | p, 40 + n, 1 + 16 * p});
    auto& pool = g.control().pool();
    ASSERT_EQ(pool.activeCount(), 32);
    ASSERT_EQ(pool.activePartCount(), 4);
    kvsyn::pelmar::ElementDriverSet* toStop[kvsyn::pelmar::ElementPool::kCapacity];
    const int stops = pool.updateScores(pool.activePartCount(), toStop);
    int over = 0;
    for (int i = 0; i < 32; ++i) {
        const auto& e = g.control().element(i);
        const bool listed = std::find(toStop, toStop + std::max(stops, 0), &e) != toStop + std::max(stops, 0);
        EXPECT_EQ(listed, e.amp().level() > 121) << i;
        EXPECT_EQ(pool.score(i) == 0xFFFF, listed) << i;
        over += listed ? 1 : 0;
    }
    EXPECT_EQ(stops, over);
    EXPECT_GT(over, 0);
    EXPECT_LT(over, 32);
}

} // namespace
} // namespace tess::synthtest

namespace tess::synthtest {
namespace {

TEST(PartControlTest, PoolListsStayWholeWhenTheNodeBeforeElementZeroLeaves)
{
    // Active order 1, 0: element 1 leaves, so element 0 must become both ends
    // of the list, and an element activated next follows it.
    using kvsyn::pelmar::ElementDriverSet;
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& pool = g.control().pool();
    ElementDriverSet* e[kvsyn::pelmar::ElementPool::kCapacity];
    ASSERT_EQ(pool.takeFree(e, 32), 32);
    pool.activate(e[1], nullptr);
    pool.activate(e[0], nullptr);
    pool.release(e[1], nullptr);
    pool.activate(e[3], nullptr); // active: 0, 3
    EXPECT_EQ(pool.chooseVictim(0), e[0]);
    pool.release(e[0], nullptr);
    EXPECT_EQ(pool.chooseVictim(0), e[3]);
    pool.release(e[3], nullptr);
    EXPECT_EQ(pool.chooseVictim(0), nullptr);
    EXPECT_EQ(pool.activeCount(), 0);
}

} // namespace
} // namespace tess::synthtest

namespace tess::synthtest {
namespace {

TEST(PartControlTest, ScoreUpdateAddsTheEnvelopeOfSoundingElements)
{
    // Part 0 plays at velocity 12, a level a little under the cap of 121 for
    // four parts of eight elements. Once its elements sound past the attack,
    // the envelope's level query is added and, with the query's flag, the sum
    // is not held at the cap: those eight are listed to stop, the loud parts'
    // elements are not.
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    for (int p = 0; p < 4; ++p)
        for (int n = 0; n < 8; ++n)
            g.send({0x90 | p, 40 + n, p == 0 ? 12 : 100});
    (void)g.render(441); // one control tick: sounding, no score update yet
    auto& pool = g.control().pool();
    ASSERT_EQ(pool.activeCount(), 32);
    ASSERT_EQ(pool.activePartCount(), 4);
    kvsyn::pelmar::ElementDriverSet* toStop[kvsyn::pelmar::ElementPool::kCapacity];
    const int stops = pool.updateScores(pool.activePartCount(), toStop);
    ASSERT_EQ(stops, 8);
    for (int i = 0; i < stops; ++i) {
        EXPECT_EQ(toStop[i]->part(), &g.control().part(0)) << i;
        EXPECT_LE(toStop[i]->amp().level(), 121) << i; // the level alone is under the cap
    }
}

} // namespace
} // namespace tess::synthtest
