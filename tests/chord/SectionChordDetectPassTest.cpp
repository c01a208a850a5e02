// The section chord detector's sampling clock and detection pass: which
// library calls it makes, with which beat, half-beat and timing arguments.
#include "ChordDetect/ChordDetect.h"
#include "SectionImages.h"
#include "document/CodeMaps.h"
#include "model/CSmf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tess;
using namespace tess::test;

// Stands in for the library: records every call and answers a scripted
// chord for the sample time it follows with its own clock.
class RecordingRecognizer : public PryneChordRecognizer {
public:
    struct Scripted {
        uint32_t from; // sample time from which this chord is read
        uint8_t root, type, bass;
    };
    explicit RecordingRecognizer(uint32_t division = 480, std::vector<Scripted> script = {})
        : m_script(std::move(script))
    {
        m_clock.division = division;
    }
    void reset() override
    {
        calls.push_back("reset");
        m_clock = tJudgeClock{m_clock.division, 0, tJudgeClock::kNextDelay};
    }
    void putNote(uint8_t note, uint8_t on) override
    {
        calls.push_back("put " + std::to_string(note) + (on ? " on" : " off"));
    }
    void process(uint8_t beat, uint8_t upBeat, uint8_t timing) override
    {
        m_clock.advance();
        calls.push_back("process " + std::to_string(beat) + " " + std::to_string(upBeat) + " " +
                        std::to_string(timing) + " @" + std::to_string(m_clock.time));
    }
    void getChord(uint8_t& root, uint8_t& type, uint8_t& bass) override
    {
        calls.push_back("get");
        root = 0;
        type = 34;
        bass = 0;
        for (const Scripted& s : m_script)
            if (s.from <= m_clock.time) {
                root = s.root;
                type = s.type;
                bass = s.bass;
            }
    }
    std::vector<std::string> calls;

private:
    tJudgeClock m_clock;
    std::vector<Scripted> m_script;
};

TEST(SectionChordDetectPass, SamplingClock)
{
    struct Case {
        uint32_t division;
        std::vector<uint32_t> times;
    };
    const Case cases[] = {
        {480, {40, 180, 240, 280, 420, 480, 520, 660, 720}},
        {96, {8, 36, 48, 56, 84, 96, 104}},
        {1920, {160, 720, 960, 1120, 1680, 1920}},
        {100, {8, 37, 50, 58, 87, 100}}, // not a multiple of 24: the rounding still lands on half beats
    };
    for (const auto& c : cases) {
        tJudgeClock clock;
        clock.division = c.division;
        std::vector<uint32_t> got;
        for (size_t i = 0; i < c.times.size(); ++i) {
            clock.advance();
            got.push_back(clock.time);
        }
        EXPECT_EQ(got, c.times) << "D = " << c.division;
    }
}

TEST(SectionChordDetectPass, CallSequence)
{
    // C and E struck at 0 and released at 480, G struck at 500 until 960.
    const auto image = oneTrackImage({{0, 60, 100}, {0, 64, 100}, {480, 60, 0}, {480, 64, 0}, {500, 67, 90}, {960, 67, 0}});
    RecordingRecognizer rec;
    std::vector<tChordInfo> chords;
    uint32_t lastRelease = 0;
    ASSERT_EQ(ChordDetect::detectChordChanges(rec, *image, 1, 480, {}, chords, lastRelease), kOk);
    const std::vector<std::string> expected = {
        "reset",
        "put 60 on", "put 64 on", "process 0 0 1 @40", "get", // Delay of the first grid point
        "process 0 0 2 @180", "get",                          // Pre
        "process 0 1 0 @240", "get",                          // Just of the second half of beat 0
        "process 0 1 1 @280", "get",
        "process 0 1 2 @420", "get",
        "put 60 off", "put 64 off", "process 1 0 0 @480", "get",
        "put 67 on", "process 1 0 1 @520", "get",
        "process 1 0 2 @660", "get",
        "process 1 1 0 @720", "get",
        "process 1 1 1 @760", "get",
        "process 1 1 2 @900", "get",
        "put 67 off", // the final batch is fed, but no reading follows it
    };
    EXPECT_EQ(rec.calls, expected);
    EXPECT_EQ(lastRelease, 960u);
}

TEST(SectionChordDetectPass, BadImagesAndEmptySections)
{
    RecordingRecognizer rec;
    std::vector<tChordInfo> chords{tChordInfo{}};
    uint32_t e = 7;
    CSmf noTracks;
    EXPECT_EQ(ChordDetect::detectChordChanges(rec, noTracks, 1, 480, {}, chords, e), ChordDetect::kNotOneTrack);
    EXPECT_TRUE(chords.empty());
    EXPECT_EQ(e, 0u);

    CSmf twoTracks;
    tess::discard(twoTracks.push(new CTrk), "fixture");
    tess::discard(twoTracks.push(new CTrk), "fixture");
    EXPECT_EQ(ChordDetect::detectChordChanges(rec, twoTracks, 1, 480, {}, chords, e), ChordDetect::kNotOneTrack);

    CSmf nullTrack;
    nullTrack.getTracks().push_back(nullptr);
    EXPECT_EQ(ChordDetect::detectChordChanges(rec, nullTrack, 1, 480, {}, chords, e), ChordDetect::kTrackMissing);

    // A division that could not move the clock is refused, not looped on.
    const auto one = oneTrackImage({{0, 60, 100}, {5000, 60, 0}});
    for (int d : {0, 1, 3})
        EXPECT_EQ(ChordDetect::detectChordChanges(rec, *one, 1, static_cast<uint16_t>(d), {}, chords, e), ChordDetect::kDivisionTooSmall);

    // No events, or events only up to the first sample point: no chord.
    for (const auto& events : {std::vector<NoteSpec>{}, std::vector<NoteSpec>{{0, 60, 100}, {40, 60, 0}}}) {
        const auto image = oneTrackImage(events);
        EXPECT_EQ(ChordDetect::detectChordChanges(rec, *image, 1, 480, {}, chords, e), kOk);
        EXPECT_TRUE(chords.empty());
    }

    // The constructor keeps the failure for its caller.
    std::vector<tChordInfo> out;
    const ChordDetect failing(twoTracks, {}, 480, {}, 1, out);
    EXPECT_EQ(failing.result(), nest(ChordDetect::kNotOneTrack, 2));
    const ChordDetect fine(*one, {}, 480, {}, 1, out);
    EXPECT_EQ(fine.result(), kOk);
}

TEST(SectionChordDetectPass, ClockPastTheLastTickEndsThePass)
{
    // Events near the top of the tick range must not make the clock wrap
    // round and sample forever.
    const auto image = oneTrackImage({{0, 60, 100}, {0xFFFFFFF0u, 60, 0}, {0xFFFFFFFFu, 62, 100}});
    struct Silent : PryneChordRecognizer {
        void reset() override {}
        void putNote(uint8_t, uint8_t) override {}
        void process(uint8_t, uint8_t, uint8_t) override {}
        void getChord(uint8_t& r, uint8_t& t, uint8_t& b) override { r = 0, t = 34, b = 0; }
    } rec;
    std::vector<tChordInfo> chords;
    uint32_t e = 0;
    EXPECT_EQ(ChordDetect::detectChordChanges(rec, *image, 1, 0x7FFF, {}, chords, e), kOk);
}

} // namespace
