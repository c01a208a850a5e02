// The voice bank's piano data and note-off layers: every offset and count is
// checked when the bank is made, and the lookups answer from our layout.

#include <gtest/gtest.h>

#include <functional>

#include "KeyImage.h"
#include "synth/control/PVD_C.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::ElementChoice;
using kvsyn::pelmar::PVD_C;
namespace lay = kvsyn::pelmar::layout;

// Builds small voice bank images in memory and checks what the bank makes of them. One test
// damages a fresh image in a single place per case and looks only at whether init accepts it.
// Another opens the undamaged image and follows a voice to its piano data and to the waves picked
// for note-on and note-off queries. The last needs no piano data: it initialises a bank from
// default options and feeds hand-written records to describe.
KeyImageOptions pianoWithNoise()
{
    KeyImageOptions o;
    o.voiceKind = 2;
    KeyElement noise;
    noise.keyOffLayer = true;
    noise.waves = {KeyWave{0x0101, 1}, KeyWave{0x0101, 2}, KeyWave{0x0201, 0}};
    o.elements.push_back(noise);
    o.piano = plainPianoRecord();
    return o;
}

bool bankAccepts(const KeyImage& k)
{
    PVD_C bank;
    return bank.init(k.bank.data(), static_cast<std::uint32_t>(k.bank.size()), k.samples.data(),
                     static_cast<std::uint32_t>(k.samples.size()));
}

TEST(VoiceBankPianoDataTest, EveryPianoOffsetAndCountIsChecked)
{
    struct Case {
        const char* name;
        std::function<void(KeyImage&)> damage;
        bool accepted;
    };
    // Gives the position in the bank of the directory's count word; the first record's offset
    // follows 4 bytes later. It is read from the image at hand, so it must run before a case
    // overwrites the header field.
    const auto directory = [](const KeyImage& k) { return static_cast<std::size_t>(lay::u32(k.bank.data() + lay::kHPianoDirectory)); };
    const std::vector<Case> cases = {
        {"intact", [](KeyImage&) {}, true},
        {"directory outside the bank",
         [](KeyImage& k) { put32(k.bank, lay::kHPianoDirectory, static_cast<std::uint32_t>(k.bank.size() - 2)); }, false},
        {"count beyond the bank", [&](KeyImage& k) { put32(k.bank, directory(k), 100000); }, false},
        {"record running past the end",
         [&](KeyImage& k) { put32(k.bank, directory(k) + 4, static_cast<std::uint32_t>(k.bank.size() - 100)); }, false},
        {"voice names a record that is not there", [&](KeyImage& k) { put32(k.bank, directory(k), 0); }, false},
        {"pair wave beyond the waves",
         [](KeyImage& k) {
             // Two steps: the header holds the group table's offset, and the table's first word
             // holds the offset of group 0.
             const std::size_t group = lay::u32(k.bank.data() + lay::u32(k.bank.data() + lay::kHGroupTable));
             put16(k.bank, group + lay::kGroupHeader + lay::kWPairWave, 3);
         },
         false},
        {"no piano data at all",
         [](KeyImage& k) {
             // Clearing the directory alone would leave the voice naming a record, which an
             // earlier case shows is refused, so the voice's own field is cleared too.
             put32(k.bank, lay::kHPianoDirectory, 0);
             const std::size_t voice = lay::u32(k.bank.data() + lay::u32(k.bank.data() + lay::kHVoiceTable));
             k.bank[voice + lay::kVPianoData] = 0;
         },
         true},
    };
    for (const Case& c : cases) {
        // A new image per case keeps one case's damage out of the next.
        KeyImage k = buildKeyImage(pianoWithNoise());
        c.damage(k);
        EXPECT_EQ(bankAccepts(k), c.accepted) << c.name;
    }
}

TEST(VoiceBankPianoDataTest, PianoDataAndLayerQueries)
{
    const KeyImage k = buildKeyImage(pianoWithNoise());
    PVD_C bank;
    ASSERT_TRUE(bank.init(k.bank.data(), static_cast<std::uint32_t>(k.bank.size()), k.samples.data(),
                          static_cast<std::uint32_t>(k.samples.size())));
    const std::uint8_t* voice = bank.voice(0, 0, 0);
    ASSERT_NE(voice, nullptr);
    const auto piano = bank.pianoData(voice);
    ASSERT_TRUE(static_cast<bool>(piano));
    EXPECT_EQ(piano.shortKeyLimit(), 10);
    EXPECT_EQ(piano.releaseVelocityLevel(100), 50);
    EXPECT_EQ(piano.resonanceOffset(-12), -12);
    EXPECT_EQ(piano.pedalNoiseVelocity(99), 70); // clamped to the last of 31 entries
    EXPECT_EQ(bank.voiceFlags(voice), 0x0202);   // kind 2, a wave with the element flag

    struct Query {
        const char* name;
        bool keyOff;
        std::uint16_t mask;
        std::uint8_t value;
        int count;
        int wave; // index of the chosen wave in the noise group, -1 for the first element
    };
    // The noise element must stay out of the note-on result, and a note-off query with an empty
    // mask must find nothing. The two key-off queries share a mask, so only the value, 1 or 2,
    // decides between waves 0 and 1.
    for (const Query q : {Query{"note-on layers", false, 0, 0, 1, -1}, Query{"key-off noise", true, lay::kSelectKeyOffNoise, 1, 1, 0},
                          Query{"short key-off noise", true, lay::kSelectKeyOffNoise, 2, 1, 1},
                          Query{"pedal noise", true, lay::kSelectPedalNoise, 1, 1, 2},
                          Query{"plain note-off query", true, 0, 0, 0, 0}}) {
        ElementChoice out[PVD_C::kMaxChoices];
        const int n = bank.selectElements(voice, 60, 100, q.mask, q.value, out, q.keyOff);
        ASSERT_EQ(n, q.count) << q.name;
        if (n == 0 || q.wave < 0)
            continue;
        // Table words are 4 bytes, so + 4 reads the offset of group 1, the noise element's.
        // Comparing addresses also proves that the choice points into the image, which must
        // therefore outlive it.
        const std::uint8_t* group = k.bank.data() + lay::u32(k.bank.data() + lay::u32(k.bank.data() + lay::kHGroupTable) + 4);
        EXPECT_EQ(out[0].waveEntry, group + lay::kGroupHeader + q.wave * lay::kWaveEntrySize) << q.name;
    }
}

TEST(VoiceBankPianoDataTest, DescribeToneGroupRecords)
{
    KeyImageOptions o;
    const KeyImage k = buildKeyImage(o);
    kvsyn::pelmar::VoiceDataSet bank;
    ASSERT_TRUE(bank.init(k.bank.data(), static_cast<std::uint32_t>(k.bank.size()), k.samples.data(),
                          static_cast<std::uint32_t>(k.samples.size())));
    struct Case {
        std::uint8_t record[8];
        int code, value;
    };
    // The code is mostly the first byte plus 2, as in 1 to 3 or 6 to 8. The exceptions are 4,
    // which gives 5 or 6 depending on the second byte, 8, which shares code 9 with 7, and 9, which
    // gives 1.
    for (const Case c : {Case{{1, 0}, 3, 0}, Case{{2, 0}, 4, 0}, Case{{6, 0}, 8, 0}, Case{{4, 0}, 5, 0},
                         Case{{4, 1}, 6, 0}, Case{{9, 0}, 1, 0}, Case{{0, 1}, 2, 0},
                         Case{{5, 0, 0, 0x05, 3}, 7, 0x0800 | 0x0200 | 0x0103}, // no curves: top nibble 0
                         Case{{5, 0, 0, 0x08, 9}, 7, 0x0108 | 0x0007},
                         Case{{7, 0, 0, 0, 127, 0, 127, 0}, 9, 0}, Case{{8, 0, 0, 0, 100, 0, 127, 10}, 9, 3}}) {
        const auto d = bank.describe(c.record);
        // The cast makes a failure print the byte as a number, not as a character.
        EXPECT_EQ(d.code, c.code) << int(c.record[0]);
        EXPECT_EQ(d.value, c.value) << int(c.record[0]);
    }
}

} // namespace
} // namespace tess::synthtest
