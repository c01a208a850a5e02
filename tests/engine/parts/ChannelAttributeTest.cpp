/*
 * Checks which attribute (drum, bass, pad, chord, melody, effect or none) judgeImage gives a
 * channel, and the note statistics behind it. The tests build a synthetic 4/4 song in memory, add
 * notes and sometimes a program change to one channel, run judgeImage and read the CTrkInfo at
 * that channel's index. Nothing is shared between tests: each builds its own Image, config, setup
 * and result list. The later tests cover the note counts, the like-predicates on sparse input, and
 * the return codes for the mode argument and for too many tracks.
 */
#include "engine/parts/estimateMelodyPart.h"

#include "engine/parts/PartsFixtures.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

using test::addNote;
using test::newEvent;

constexpr uint16_t kDiv = 480;
// One 4/4 bar in ticks: 480 * 4 = 1920. The bar lines and repeatBars both step by it, so notes
// stay aligned with the bars.
constexpr uint32_t kBar = kDiv * 4;

// A song image of `tracks` channels and `bars` bars of 4/4.
struct Image {
    CSmf smf;
    CInfoSmf info;

    // Division is set both in the song header and in info, and the two must agree with kBar. The
    // loop runs to b <= bars, so the closing bar line is stored too: 8 bars give nine entries, 0
    // to 15360.
    explicit Image(int tracks = 1, uint32_t bars = 8)
    {
        smf.getHead().setDivision(kDiv);
        for (int i = 0; i < tracks; ++i)
            EXPECT_EQ(smf.push(new CTrk), kOk);
        info.division = kDiv;
        info.TS = {tTimeSig{0, 4, 4}};
        for (uint32_t b = 0; b <= bars; ++b)
            info.BarLine.push_back(b * kBar);
    }
    // Dereferences the track without a check, so i must be below the track count passed to the
    // constructor.
    CTrk& trk(uint32_t i) { return *smf.getTrack(i); }
};

struct Note {
    uint32_t on, length;
    uint8_t pitch;
};

// Only the onset is shifted, so a note may reach past its bar. The pad case's length of 3830
// ticks, struck every 1920, makes neighbouring notes overlap by 1910.
std::vector<Note> repeatBars(const std::vector<Note>& bar, uint32_t bars)
{
    std::vector<Note> out;
    for (uint32_t b = 0; b < bars; ++b)
        for (const Note& n : bar)
            out.push_back({n.on + b * kBar, n.length, n.pitch});
    return out;
}

TEST(ChannelAttribute, EstimatedFromSmallSongs)
{
    struct Case {
        const char* what;
        uint8_t channel;
        int program; // -1 none
        std::vector<Note> notes;
        uint8_t atri;
    };
    // Onset plus length never reaches the next onset (400 < 480, 680 < 720, 920 < 960), so one
    // note sounds at a time.
    const std::vector<Note> melodyBar = {{0, 400, 64}, {480, 200, 67}, {720, 200, 65}, {960, 900, 72}};
    const Case cases[] = {
        {"drum bank on channel 10", 9, -1, repeatBars({{0, 100, 36}, {480, 100, 38}}, 8), kAtriDrum},
        {"program 117", 0, 117, repeatBars({{0, 100, 60}, {480, 100, 62}}, 8), kAtriDrum},
        {"low notes", 1, 33, repeatBars({{0, 400, 36}, {480, 400, 43}, {960, 400, 40}, {1440, 400, 60}}, 8),
         kAtriBass},
        {"long held notes", 2, 89, repeatBars({{0, kBar * 2 - 10, 64}}, 4), kAtriPad},
        {"block chords", 3, 0,
         repeatBars({{0, 400, 60}, {0, 400, 64}, {0, 400, 67}, {960, 400, 62}, {960, 400, 65}, {960, 400, 69}}, 8),
         kAtriChord},
        {"monophonic line", 4, 80, repeatBars(melodyBar, 8), kAtriMelody},
    };
    for (const Case& c : cases) {
        Image img(16);
        // The cast to uint8_t would turn -1 into 255, so the no-program marker has to be filtered
        // out first.
        if (c.program >= 0) {
            EXPECT_EQ(img.trk(c.channel).insertEvent(newEvent(0, 0xC0, c.channel, uint8_t(c.program))), kOk);
        }
        for (const Note& n : c.notes)
            addNote(img.trk(c.channel), n.on, n.on + n.length, n.pitch, c.channel);
        OrvathConfig config;
        CSetupData setup(true);
        std::vector<CTrkInfo> list;
        ASSERT_EQ(estimateMelodyPart(&config).judgeImage(img.smf, 1, setup, img.info, 0,
                                                         estimateMelodyPart::kAnalyze, list),
                  kOk)
            << c.what;
        // Must be an ASSERT: the checks below index the list by channel and would read out of
        // bounds if it were short.
        ASSERT_EQ(list.size(), 16u) << c.what;
        EXPECT_EQ(list[c.channel].asgn.atri, c.atri) << c.what;
        // Channels without notes stay "-" and disabled.
        EXPECT_EQ(list[c.channel == 0 ? 5 : 0].asgn.atri, kAtriNone) << c.what;
        // Looks at channel 0, or at channel 5 when channel 0 is the one under test. No case puts
        // notes on 5, so the inspected channel is always empty.
        EXPECT_FALSE(list[c.channel == 0 ? 5 : 0].isEnable()) << c.what;
    }
}

// The two program options: 95 and above is an effect, exactly 117 a drum.
TEST(ChannelAttribute, ProgramOptionsAtTheirBoundaries)
{
    struct Case {
        int program;
        uint8_t progSfx;
        uint8_t progSynthDrum;
        uint8_t atri;
    };
    // Each threshold is tried on both sides and with its option off. The rows around 117 switch
    // progSfx off because 117 also satisfies the 95-and-above rule; which rule wins when both are
    // on is not covered here.
    const Case cases[] = {
        {94, 1, 1, kAtriMelody}, {95, 1, 1, kAtriSfx},    {95, 0, 1, kAtriMelody}, {127, 1, 0, kAtriSfx},
        {116, 0, 1, kAtriMelody}, {117, 0, 1, kAtriDrum}, {118, 0, 1, kAtriMelody}, {117, 0, 0, kAtriMelody},
    };
    // The same melodic line is used for every row, so kAtriMelody is the result when neither
    // option applies, and a different result comes from the program number.
    const std::vector<Note> melodyBar = {{0, 400, 64}, {480, 200, 67}, {720, 200, 65}, {960, 900, 72}};
    for (const Case& c : cases) {
        Image img(16);
        EXPECT_EQ(img.trk(4).insertEvent(newEvent(0, 0xC0, 4, uint8_t(c.program))), kOk);
        for (const Note& n : repeatBars(melodyBar, 8))
            addNote(img.trk(4), n.on, n.on + n.length, n.pitch, 4);
        OrvathConfig config;
        config.progSfx = c.progSfx;
        config.progSynthDrum = c.progSynthDrum;
        CSetupData setup(true);
        std::vector<CTrkInfo> list;
        ASSERT_EQ(estimateMelodyPart(&config).judgeImage(img.smf, 1, setup, img.info, 0,
                                                         estimateMelodyPart::kAnalyze, list),
                  kOk);
        EXPECT_EQ(list[4].asgn.atri, c.atri) << c.program << " sfx " << int{c.progSfx} << " drum "
                                             << int{c.progSynthDrum};
    }
}

TEST(ChannelAttribute, NoteCounts)
{
    // C C# D D# E counts four chromatic steps, F a fifth; the highest note
    // starts from 0, not from the lowest's 127.
    Image img(1);
    const uint8_t run[] = {60, 61, 62, 63, 64, 65};
    for (size_t i = 0; i < 6; ++i)
        addNote(img.trk(0), uint32_t(i) * 480, uint32_t(i) * 480 + 100, run[i]);
    OrvathConfig config;
    CSetupData setup(true);
    std::vector<CTrkInfo> list;
    ASSERT_EQ(estimateMelodyPart(&config).judgeImage(img.smf, 1, setup, img.info, 0, 1, list), kOk);
    EXPECT_EQ(list[0].agregate.sumCroma, 5);
    EXPECT_EQ(list[0].agregate.minNote, 60);
    EXPECT_EQ(list[0].agregate.maxNote, 65);
    // All six notes last 100 ticks, and each one is counted as too short.
    EXPECT_EQ(list[0].agregate.sumTooShortNote, 6);
    EXPECT_EQ(list[0].agregate.usedNotes, std::vector<uint8_t>(run, run + 6));

    // Same run without the F: 60 to 64 has four semitone steps, which separates the chromatic
    // count from the extra one the fifth adds.
    Image four(1);
    for (size_t i = 0; i < 5; ++i)
        addNote(four.trk(0), uint32_t(i) * 480, uint32_t(i) * 480 + 100, run[i]);
    // Emptied before reuse so that list[0] cannot be a leftover from the previous image.
    list.clear();
    ASSERT_EQ(estimateMelodyPart(&config).judgeImage(four.smf, 1, setup, four.info, 0, 1, list), kOk);
    EXPECT_EQ(list[0].agregate.sumCroma, 4);

    // A channel without notes keeps 0 as its highest note.
    Image none(1);
    list.clear();
    ASSERT_EQ(estimateMelodyPart(&config).judgeImage(none.smf, 1, setup, none.info, 0, 1, list), kOk);
    EXPECT_EQ(list[0].agregate.maxNote, 0);
    EXPECT_EQ(list[0].asgn.atri, kAtriNone);
}

TEST(ChannelAttribute, DistributionTestsNeverDivideByZero)
{
    // One note per bar: no gap below 32 steps, so the gap ratio has no
    // denominator; nothing between the split and 94: no bar is counted.
    Image img(1);
    for (uint32_t b = 0; b < 8; ++b)
        addNote(img.trk(0), b * kBar, b * kBar + 100, 60);
    OrvathConfig config;
    CSetupData setup(true);
    std::vector<CTrkInfo> list;
    // The predicates take an analysed CTrkInfo, so judgeImage has to fill list[0] before they are
    // called.
    const estimateMelodyPart est(&config);
    ASSERT_EQ(est.judgeImage(img.smf, 1, setup, img.info, 0, 1, list), kOk);
    EXPECT_FALSE(est.isArpeggioLike(list[0], 0));
    // With the split at 90, the only pitch, 60, lies below it, leaving no notes in the tested
    // range.
    EXPECT_FALSE(est.isChordLike(list[0], 90));
    EXPECT_FALSE(est.isMelodyLike(list[0], 90, false));
    EXPECT_FALSE(est.isArpeggioLike(list[0], 95)); // split above 94
}

TEST(ChannelAttribute, Modes)
{
    Image img(1);
    OrvathConfig config;
    CSetupData setup(true);
    std::vector<CTrkInfo> list;
    const estimateMelodyPart est(&config);
    // The second argument selects the mode: 0 is refused with fail(1), while 2 succeeds without
    // analysing. The list starts empty, so the check after both calls shows that neither added an
    // entry.
    EXPECT_EQ(est.judgeImage(img.smf, 0, setup, img.info, 0, 1, list), fail(1));
    EXPECT_EQ(est.judgeImage(img.smf, 2, setup, img.info, 0, 1, list), kOk);
    EXPECT_TRUE(list.empty());
    // Seventeen tracks is one more than the 16 used above. The expected code is fail(0xf) wrapped
    // by nest with 1 and then 2, so the test also fixes the order of wrapping, not just the
    // innermost error.
    Image many(17);
    EXPECT_EQ(est.judgeImage(many.smf, 1, setup, many.info, 0, 1, list), nest(nest(fail(0xf), 1), 2));
}

} // namespace
} // namespace tess
