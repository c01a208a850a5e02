// The live chord: notes from a MIDI keyboard arriving on another thread
// through the port mapper, the GUI poll, palette settings against detector
// reports, the engine hand-over, the chord text and the key of a section.
#include <thread>
#include <vector>

#include "LiveChordFixture.h"
#include "devices/DeviceFactory.h"
#include "devices/backends/LoopbackMidi.h"
#include "devices/midi/MidiDevice.h"
#include "devices/sequencer/MidiPortMapper.h"
#include "engine/VelbrookCore.h"
#include "support/ProjectState.h"

namespace tess::test {
namespace {

// Tests the live chord from a note on a loopback MIDI port to the chord word held by the style
// engine. This fixture adds the input route: an injected message passes the MIDI device and the
// port mapper to the sink, which hands it to LiveChord_ReceiveMidiIn, and the chord changes when
// LiveChord_Poll on the test thread finds a new report. Later tests skip the MIDI part and feed
// the detector through report(), set the chord directly or derive it from a section's key.
class LiveChordInput : public LiveChordFixture {
protected:
    void SetUp() override
    {
        LiveChordFixture::SetUp();
        loopback = LoopbackMidi::create();
        loopback->addInputPort("Keys");
        DeviceFactory::instance()->setMidiBackends({loopback});
        discard(MidiDevice::createInstance(), "once");
        auto holder = MidiDevice::instance();
        discard(holder->closeAll(), "cleanup");
        ASSERT_EQ(holder->init(), kOk);
        (void)midiPortMapperInit(5);
        std::vector<int32_t> ports{-1, 0, -1, -1, -1}; // the keyboard on port 1 only
        ASSERT_EQ(changeMidiInPorts(5, ports.data()), 0);
        setChordInputSink([](uint8_t s, uint8_t d1, uint8_t d2, uint64_t t) {
            (void)LiveChord_ReceiveMidiIn(s, d1, d2, t);
        });
    }
    void TearDown() override
    {
        // The route is cut at the receiving end first: with no sink, a message cannot reach
        // LiveChord while the ports are unmapped and closed and the base puts the chord back.
        setChordInputSink(nullptr);
        std::vector<int32_t> none(5, -1);
        (void)changeMidiInPorts(5, none.data());
        if (auto holder = MidiDevice::instance())
            discard(holder->closeAll(), "cleanup");
        auto factory = DeviceFactory::instance();
        factory->setMidiBackends({factory->loopbackMidi()});
        LiveChordFixture::TearDown();
    }
    // Plays the messages on a thread of its own, as a driver would.
    void play(const std::vector<std::vector<uint8_t>>& messages)
    {
        std::thread input([&] {
            for (const auto& m : messages)
                EXPECT_TRUE(loopback->inject("Keys", m));
        });
        // Joined before returning, which ends the use of the captured references and puts the
        // injected notes before the caller's next poll.
        input.join();
    }

    std::shared_ptr<LoopbackMidi> loopback;
};

TEST_F(LiveChordInput, KeyboardChordReachesTheChordAndTheEngineOnce)
{
    // Second channel: ignored, so the poll finds nothing new.
    play({{0x91, 57, 100}, {0x91, 60, 100}, {0x91, 64, 100}});
    EXPECT_EQ(LiveChord_Poll(), 0);
    EXPECT_EQ(s_callbacks, 0);
    EXPECT_EQ(current(), (LiveChordValue{0, 0, 0, 0}));

    // A minor: three reports on the input thread, one change for the poll.
    play({{0x90, 57, 100}, {0x90, 60, 100}, {0x90, 64, 100}});
    // Poll returns 0 with or without news, so the callback count is what tells a change. Notes 57,
    // 60 and 64 are A, C and E, giving root 9 and type 8.
    EXPECT_EQ(LiveChord_Poll(), 0);
    EXPECT_EQ(s_callbacks, 1);
    EXPECT_EQ(name(), "Amin");
    EXPECT_EQ(engine(), (LiveChordValue{9, 8, 9, 8})) << "on-bass off: the root as bass, the chord's own type";
    EXPECT_EQ(LiveChord_Poll(), 0);
    EXPECT_EQ(s_callbacks, 1) << "nothing new, no second call";

    // A note-off reports nothing; the chord shown stays.
    play({{0x80, 57, 0}, {0x80, 60, 0}, {0x80, 64, 0}});
    EXPECT_EQ(LiveChord_Poll(), 0);
    EXPECT_EQ(s_callbacks, 1);
    EXPECT_EQ(name(), "Amin");
}

TEST_F(LiveChordInput, RepeatedReportKeepsThePaletteChordADifferentOneWins)
{
    play({{0x90, 57, 100}, {0x90, 60, 100}, {0x90, 64, 100}, {0x80, 57, 0}, {0x80, 60, 0}, {0x80, 64, 0}});
    (void)LiveChord_Poll();
    ASSERT_EQ(name(), "Amin");

    (void)LiveChord_SetChord(5, 0, 5, 0); // a palette click: F
    EXPECT_EQ(engine(), (LiveChordValue{5, 0, 5, 0}));
    // A report is compared with the previous report, not with the chord on show, so replaying A
    // minor counts as nothing new and F stays. The palette click did not call back either, hence
    // the count of 1.
    play({{0x90, 57, 100}, {0x90, 60, 100}, {0x90, 64, 100}, {0x80, 57, 0}, {0x80, 60, 0}, {0x80, 64, 0}});
    (void)LiveChord_Poll();
    EXPECT_EQ(name(), "FMaj") << "the same report as last time does not override the palette";
    EXPECT_EQ(s_callbacks, 1);

    play({{0x90, 62, 100}, {0x90, 65, 100}, {0x90, 69, 100}});
    (void)LiveChord_Poll();
    EXPECT_EQ(name(), "Dmin");
    EXPECT_EQ(s_callbacks, 2);
}

TEST_F(LiveChordFixture, DetectorReportsTable)
{
    // Each row: on-bass, the report, then the chord kept and what the engine got.
    struct Case {
        bool onBass;
        LiveChordValue report;
        LiveChordValue kept;
        LiveChordValue sent;
        const char* text;
    };
    // The chord type is mapped to a palette type before it is kept: 38 and 53 both become 8. With
    // on-bass off the reported bass is dropped, so the kept bass stays 0, 0 and the engine gets
    // the chord's root and type again. With it on, the bass is kept as reported, 53 included, but
    // is sent with type 30.
    const Case cases[] = {
        {false, {2, 38, 2, 38}, {2, 8, 0, 0}, {2, 8, 2, 8}, "Dmin"},
        {false, {0, 35, 4, 35}, {0, 3, 0, 0}, {0, 3, 0, 3}, "CM7(#11)"},
        {false, {9, 10, 7, 10}, {9, 10, 0, 0}, {9, 10, 9, 10}, "Am7"},
        {true, {9, 10, 7, 10}, {9, 10, 7, 10}, {9, 10, 7, 30}, "Am7/G"},
        {true, {6, 53, 1, 53}, {6, 8, 1, 53}, {6, 8, 1, 30}, "F#min/C#"},
    };
    for (const Case& c : cases) {
        // Run again for each row, or the previous report and callback count would carry over. The
        // chord is set once more after SetOnBass because switching on-bass on changes the stored
        // bass.
        SetUp();
        (void)LiveChord_SetOnBass(c.onBass);
        (void)LiveChord_SetChord(0, 0, 0, 0);
        report(static_cast<uint8_t>(c.report.root), static_cast<uint8_t>(c.report.type),
               static_cast<uint8_t>(c.report.bassRoot), static_cast<uint8_t>(c.report.bassType));
        EXPECT_EQ(LiveChord_Poll(), 0);
        EXPECT_EQ(current(), c.kept) << c.text;
        EXPECT_EQ(engine(), c.sent) << c.text;
        EXPECT_EQ(name(), c.text);
        EXPECT_EQ(s_callbacks, 1) << c.text;
        report(static_cast<uint8_t>(c.report.root), static_cast<uint8_t>(c.report.type),
               static_cast<uint8_t>(c.report.bassRoot), static_cast<uint8_t>(c.report.bassType));
        (void)LiveChord_Poll();
        EXPECT_EQ(s_callbacks, 1) << "a repeated report: " << c.text;
    }
}

TEST_F(LiveChordFixture, OnBassAndTheEngineHandOver)
{
    (void)LiveChord_SetChord(9, 10, 4, 0);
    EXPECT_EQ(engine(), (LiveChordValue{9, 10, 9, 10}));
    (void)LiveChord_SetOnBass(true);
    // The bass root 4 stored before is replaced by root 9; the bass type 0 stays in the chord, and
    // the engine is sent 30 in its place.
    EXPECT_EQ(current(), (LiveChordValue{9, 10, 9, 0})) << "on: the bass starts at the root";
    EXPECT_EQ(engine(), (LiveChordValue{9, 10, 9, 30}));
    (void)LiveChord_SetChord(9, 10, 7, 0);
    EXPECT_EQ(engine(), (LiveChordValue{9, 10, 7, 30}));
    uint8_t on = 0;
    EXPECT_EQ(LiveChord_GetOnBass(&on), 0);
    EXPECT_EQ(on, 1);
    (void)LiveChord_SetOnBass(false);
    EXPECT_EQ(current().bassRoot, 7) << "off keeps the bass root";
    EXPECT_EQ(engine(), (LiveChordValue{9, 10, 9, 10})) << "but no longer sends it";

    // Without an audition style the chord is only stored.
    STYUiLogic_AuditionStyle().clear();
    (void)LiveChord_SetChord(2, 8, 2, 8);
    EXPECT_EQ(current(), (LiveChordValue{2, 8, 2, 8}));
    // The engine still holds the previous hand-over, because the emptied image counts as no style.
    EXPECT_EQ(engine(), (LiveChordValue{9, 10, 9, 10}));
}

TEST_F(LiveChordFixture, ChordTextFitsOrLeavesTheBuffer)
{
    (void)LiveChord_SetChord(1, 3, 1, 3);
    (void)LiveChord_SetOnBass(true);
    char small[4] = {'a', 'b', 'c', '\0'};
    EXPECT_EQ(LiveChord_GetChordName(small, 4), 1);
    EXPECT_STREQ(small, "abc");
    // C#, M7(#11) and /C# make 2 + 7 + 3 = 12 characters, and the terminator takes one byte more.
    // A short buffer is refused whole rather than filled with a cut name.
    char twelve[12] = "untouched";
    EXPECT_EQ(LiveChord_GetChordName(twelve, 12), 1) << "12 characters need 13 bytes";
    EXPECT_STREQ(twelve, "untouched");
    char exact[13] = {};
    EXPECT_EQ(LiveChord_GetChordName(exact, 13), 0);
    EXPECT_STREQ(exact, "C#M7(#11)/C#");
    EXPECT_EQ(LiveChord_GetChordName(nullptr, 20), 1);

    // A buffer that holds text already is written from its start.
    (void)LiveChord_SetOnBass(false);
    // The new name has 9 characters against 13 in the old text, so the comparison would also fail
    // if its terminator were left out.
    char used[20] = "leftover text";
    EXPECT_EQ(LiveChord_GetChordName(used, 20), 0);
    EXPECT_STREQ(used, "C#M7(#11)");

    uint8_t r = 0, t = 0, b = 0;
    EXPECT_EQ(LiveChord_GetChord(&r, &t, &b, nullptr), 1);
    // The two bass outputs may share one variable; a null output is refused.
    EXPECT_EQ(LiveChord_GetChord(&r, &t, &b, &b), 0);
}

class LiveChordSectionKey : public LiveChordFixture {
protected:
    void TearDown() override
    {
        VelbrookCore::instance().clear();
        LiveChordFixture::TearDown();
    }
    static void load(std::initializer_list<const char*> sections)
    {
        SongComposer song(480);
        song.tempo(120).timeSignature(4, 4).keySignature(0, false);
        for (const char* name : sections)
            song.section(name, {"C", "G"});
        VelbrookCore& core = VelbrookCore::instance();
        // A failed ASSERT leaves load alone, not the test that called it. The analysis comes after
        // loading because it is filled into the engine that holds the loaded song.
        ASSERT_EQ(core.loadSmfBytes(song.smf(), u"keys"), kOk);
        ASSERT_EQ(fillAnalysis(core.engine, song), kOk);
    }
};

TEST_F(LiveChordSectionKey, IntroBFirstThenTheFirstSection)
{
    VelbrookCore& core = VelbrookCore::instance();
    core.clear();
    (void)LiveChord_SetChord(4, 10, 4, 10);
    EXPECT_EQ(LiveChord_SetFromSectionKey(), 1) << "no section";
    EXPECT_EQ(current(), (LiveChordValue{4, 10, 4, 10}));

    load({"Main A", "Intro B"});
    // Slot 0 is Main A, 1 is Main B and 9 is Intro B. Keys 0 to 11 read as major on that root and
    // 12 to 23 as minor on the key less 12, so 7 is G major and 21 is A minor, 21 - 12 = 9.
    core.setSectionKey(0, 7);
    core.setSectionKey(9, 21);
    EXPECT_EQ(LiveChord_SetFromSectionKey(), 0);
    EXPECT_EQ(current(), (LiveChordValue{9, 8, 9, 127})) << "Intro B's A minor, though Main A comes first";
    EXPECT_EQ(name(), "Amin");

    // The song has Main B first, but the slots decide: were Main B taken, its key 24 would give
    // root 0 and type 8. Intro B has gone with the old song, or it would still win.
    load({"Main B", "Main A"});
    core.setSectionKey(0, 7);
    core.setSectionKey(1, 24);
    EXPECT_EQ(LiveChord_SetFromSectionKey(), 0);
    EXPECT_EQ(current(), (LiveChordValue{7, 0, 7, 127})) << "the first slot present: Main A";
    core.setSectionKey(0, 24);
    EXPECT_EQ(LiveChord_SetFromSectionKey(), 0);
    EXPECT_EQ(current(), (LiveChordValue{0, 8, 0, 127})) << "no key reads as C minor";
    const struct {
        uint8_t key;
        // Both ends of the minor range and the last major key, 11, where a split that is off by
        // one would show.
        LiveChordValue chord;
    } edges[] = {{12, {0, 8, 0, 127}}, {11, {11, 0, 11, 127}}, {23, {11, 8, 11, 127}}};
    for (const auto& e : edges) {
        core.setSectionKey(0, e.key);
        EXPECT_EQ(LiveChord_SetFromSectionKey(), 0);
        EXPECT_EQ(current(), e.chord) << "key " << int(e.key);
    }
}

} // namespace
} // namespace tess::test
