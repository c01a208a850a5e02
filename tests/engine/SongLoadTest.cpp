/*
 * Builds MIDI files in memory, loads them and compares the result code, the error text and the
 * state left in the engine with what each case expects. One table made by loadCases feeds three
 * users: the run through VelbrookCore, the run that loads a bad song over a good one, and the
 * writer of the fuzz seeds. The SongFile tests go through files on disk instead. The last test
 * loads a composed song and reads tempo, key, bars, channels and progress back. The progress list
 * is global and has to be cleared by hand; the engines are made new for each case.
 */
#include "engine/VelbrookCore.h"
#include "engine/parts/estimateMelodyPart.h"
#include "model/CEvntAccessor.h"
#include "support/SmfBuilder.h"
#include "support/SongComposer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tess {
namespace {

using test::Bytes;
using test::SmfBuilder;
using test::TrackBuilder;

constexpr uint8_t kMetaTimeSig = 0x58;
constexpr uint8_t kMetaKeySig = 0x59;
constexpr uint8_t kMetaMarker = 0x06;
// The arrays hold what follows the F0 status byte of a SysEx message, with the closing F7
// included.
const Bytes kGmOn = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
const Bytes kXgOn = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};

// Nested codes as the load reports them: the scan inside the preparation
// (step 3) inside the builder's read (step 3) inside the engine's parse (6).
constexpr Result loadScanCode(Result scan)
{
    // The innermost nest is the deepest step, so the numbers read from the inside out. Cases that
    // fail outside the scan can't use this helper and spell out their own chain: a missing
    // note-off is found by the preparation itself and has only the levels 3 and 6.
    return nest(nest(nest(scan, 3), 3), 6);
}

// A one-track song: tempo, 4/4, one note from 0 to `noteEnd`, end-of-track.
Bytes plainSong(uint16_t division = 480, uint32_t noteEnd = 480)
{
    // The signature's second byte is a power of two, so {4, 2} means 4/4, and 500000 microseconds
    // per quarter note are 120 BPM. The division goes into the header unchecked, which lets the
    // cases pass 0 or a time-code value. All earlier events lie at tick 0, so the delta `noteEnd`
    // is also the absolute time of the note-off.
    return SmfBuilder()
        .header(0, 1, division)
        .track(TrackBuilder()
                   .tempo(0, 500000)
                   .meta(0, kMetaTimeSig, {4, 2, 24, 8})
                   .noteOn(0, 0, 60, 100)
                   .noteOff(noteEnd, 0, 60)
                   .endOfTrack())
        .bytes();
}

// Wraps one track in a format 0 file. The callers close the track with endOfTrack themselves;
// withNote does it for the short cases.
Bytes songWith(const TrackBuilder& track, uint16_t division = 480)
{
    return SmfBuilder().header(0, 1, division).track(track).bytes();
}

// Takes the builder by value and finishes that copy. The note-on has delta 0, so it shares the
// tick of the caller's last event but follows it in the track: a tempo or signature given by the
// caller is read before the first note.
TrackBuilder withNote(TrackBuilder t)
{
    return t.noteOn(0, 0, 60, 100).noteOff(480, 0, 60).endOfTrack();
}

// Every event of every track of an image, in track order.
std::vector<CEvnt*> eventsOf(const CSmf& image)
{
    // Only the pointers are copied. The list must not be used once the image has dropped its
    // events.
    std::vector<CEvnt*> out;
    for (const CTrk* t : image.getTracks())
        for (CEvnt* e : t->getEvents())
            out.push_back(e);
    return out;
}

bool hasBankSelect(const CSmf& image, uint8_t channel)
{
    for (CEvnt* e : eventsOf(image))
        if (CEvntAccessor(e).isBankSelect() && e->channel() == channel)
            return true;
    return false;
}

// The list is in track order, not in time order, so the minimum has to be taken over all note-ons.
// An image without a note-on gives UINT32_MAX.
uint32_t firstNoteOnTime(const CSmf& image)
{
    uint32_t t = UINT32_MAX;
    for (CEvnt* e : eventsOf(image))
        if (CEvntAccessor(e).isNoteOn())
            t = std::min(t, e->time());
    return t;
}

// One input with its expected outcome. Only the run through the facade uses `check` and `message`;
// the run over a loaded song uses `bytes`, `code` and `name`.
struct LoadCase {
    const char* name;
    Bytes bytes;
    // The full nested code for a failure, not just its last step.
    Result code;
    // Runs after the common checks, for failed loads as well as good ones, so it must not assume a
    // loaded song unless `code` is kOk.
    std::function<void(const orvath&)> check = nullptr;
    // Null means the error text isn't compared, not that it has to be empty.
    const char* message = nullptr;
};

// Builds the whole table anew on each call, including two images of about 768000 bytes, so a
// caller should loop over one result rather than call it per case.
std::vector<LoadCase> loadCases()
{
    std::vector<LoadCase> cases;
    cases.push_back({"empty input", {}, 0x80000003, nullptr, "read SMF error! (invalid file size)"});
    {
        Bytes big = plainSong();
        // The front is still a valid song, so the size alone is the reason for the refusal. This
        // is one byte more than the largest size accepted below.
        big.resize(768001, 0);
        cases.push_back({"768001 bytes", big, 0x80000003, nullptr, "read SMF error! (invalid file size)"});
    }
    {
        // A song padded to the limit with a chunk the reader keeps raw.
        Bytes song = plainSong();
        // The 8 stands for the padding chunk's own header, a four-byte name and a four-byte
        // length. A song of 100 bytes would get 767892 bytes of padding: 100 + 8 + 767892 =
        // 768000.
        const uint32_t pad = 768000 - static_cast<uint32_t>(song.size()) - 8;
        song = SmfBuilder().raw(song).chunk("XPAD", Bytes(pad, 0)).bytes();
        cases.push_back({"exactly 768000 bytes", song, kOk,
                         [](const orvath& e) { EXPECT_EQ(e.SmfBuf.size(), 768000u); }});
    }
    // The length passes the size check, so this case reaches the test of the leading bytes and
    // gets a code of its own.
    cases.push_back({"RIFF file", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'R', 'M', 'I', 'D'}, 0x80000005, nullptr,
                     "SMF read error!"});
    cases.push_back({"33/4", songWith(withNote(TrackBuilder().meta(0, kMetaTimeSig, {33, 2, 24, 8}))),
                     0x80000037, nullptr, "SMF read error!( invalid timeSignature )"});
    // The second number is the power of two: {3, 2} is 3/4, {7, 3} is 7/8 and {32, 4} is 32/16. A
    // numerator of 32 is the largest accepted, as 33 is refused above. All three share one trace
    // name, so a failure doesn't tell which of them it was.
    for (const auto& [num, den] : {std::pair<uint8_t, uint8_t>{3, 2}, {7, 3}, {32, 4}})
        cases.push_back({"3/4 7/8 32/16", songWith(withNote(TrackBuilder().meta(0, kMetaTimeSig, {num, den, 24, 8}))),
                         kOk});
    // 60000000 / 15000000 gives 4 BPM. A valid tempo stands before it on the same tick, so a check
    // of the first tempo event alone would miss the bad one.
    cases.push_back({"4 BPM", songWith(withNote(TrackBuilder().tempo(0, 500000).tempo(0, 15000000))), 0x80000027,
                     nullptr, "SMF read error! ( invalid tempo )"});
    // 60000000 / 120000 is exactly 500, the highest tempo accepted here. The next case, 60000000 /
    // 119760, comes to just over 501 and is refused.
    cases.push_back({"500 BPM", songWith(withNote(TrackBuilder().tempo(0, 120000))), kOk,
                     [](const orvath& e) { EXPECT_EQ(e.editTempo, 500); }});
    cases.push_back({"501 BPM", songWith(withNote(TrackBuilder().tempo(0, 119760))), 0x80000027});
    // Before the first note as after it, the header check names the fault.
    cases.push_back({"tempo 0 at the start", songWith(withNote(TrackBuilder().tempo(0, 0))), 0x80000027, nullptr,
                     "SMF read error! ( invalid tempo )"});
    cases.push_back({"numerator 0", songWith(withNote(TrackBuilder().meta(0, kMetaTimeSig, {0, 2, 24, 8}))),
                     0x80000037, nullptr, "SMF read error!( invalid timeSignature )"});
    // The power 8 gives a denominator of 2 to the 8th, 256. The numerator is valid, so the
    // denominator alone causes the refusal.
    cases.push_back({"1/256", songWith(withNote(TrackBuilder().meta(0, kMetaTimeSig, {1, 8, 24, 8}))), 0x80000037,
                     nullptr, "SMF read error!( invalid timeSignature )"});
    // The bad signature comes at tick 10, after the first note-on, and has to give the same code
    // as one at the start. The note-off delta of 470 keeps the note's end at tick 480.
    cases.push_back({"numerator 0 later",
                     songWith(TrackBuilder().noteOn(0, 0, 60, 100).meta(10, kMetaTimeSig, {0, 2, 24, 8})
                                  .noteOff(470, 0, 60).endOfTrack()),
                     0x80000037, nullptr, "SMF read error!( invalid timeSignature )"});
    cases.push_back({"tempo 0 later",
                     songWith(TrackBuilder().noteOn(0, 0, 60, 100).tempo(10, 0).noteOff(470, 0, 60).endOfTrack()),
                     0x80000027});
    // A song that sets no tempo has to come out at 120 BPM in both tempo fields.
    cases.push_back({"no tempo event", songWith(withNote(TrackBuilder())), kOk, [](const orvath& e) {
                         EXPECT_EQ(e.editTempo, 120);
                         EXPECT_EQ(e.tempoMainA, 120);
                     }});
    // 60000000 / 128 is 468750 without a remainder, so converting back gives exactly 128 and no
    // rounding can hide an error.
    cases.push_back({"tempo 128", songWith(withNote(TrackBuilder().tempo(0, 60000000 / 128))), kOk,
                     [](const orvath& e) {
                         EXPECT_EQ(e.editTempo, 128);
                         EXPECT_EQ(e.tempoMainA, 128);
                     }});
    // A division below 48 is raised to 48 and the event times grow by the same factor: the
    // note-off at 24 moves to 24 * 48 / 24 = 48 and is still one quarter note long.
    cases.push_back({"division 24", plainSong(24, 24), kOk, [](const orvath& e) {
                         EXPECT_EQ(e.smfInfo.division, 48);
                         EXPECT_EQ(e.smfInfo.LastNoteOffTime, 48);
                         EXPECT_EQ(e.smf.getHead().getDivision(), 48);
                     }});
    // The upper bound works the same way: 3840 comes down to 1920, and the note-off is halved from
    // 3840 to 1920.
    cases.push_back({"division 3840", plainSong(3840, 3840), kOk, [](const orvath& e) {
                         EXPECT_EQ(e.smfInfo.division, 1920);
                         EXPECT_EQ(e.smfInfo.LastNoteOffTime, 1920);
                     }});
    // The clamp has nothing to scale from: the parse step fails.
    cases.push_back({"division 0", plainSong(0), nest(nest(fail(2), 6), 6), nullptr, "SMF read error!"});
    // The top bit of 0xE728 marks a division counted in frames instead of ticks per quarter note.
    // It fails with the same code as division 0.
    cases.push_back({"time-code division", plainSong(0xE728), nest(nest(fail(2), 6), 6)});
    // endOfTrack takes a delta like the other events, so the note-off's 480 ticks are subtracted
    // to place the end at 7000.
    cases.push_back({"end-of-track at 7000", songWith(TrackBuilder()
                                                          .meta(0, kMetaTimeSig, {4, 2, 24, 8})
                                                          .noteOn(0, 0, 60, 100)
                                                          .noteOff(480, 0, 60)
                                                          .endOfTrack(7000 - 480)),
                     kOk, [](const orvath& e) {
                         // Bars of 4/4 are 4 * 480 = 1920 ticks long. Tick 7000 lies in the bar
                         // that starts at 5760; two more lines follow, 7680 and 9600, and the last
                         // one is the song length.
                         const std::vector<uint32_t> bars = {0, 1920, 3840, 5760, 7680, 9600};
                         EXPECT_EQ(e.smfInfo.BarLine, bars);
                         EXPECT_EQ(e.smfInfo.SongLength, 9600);
                     }});
    // End-of-track far beyond the last note: the length stops at the bound.
    cases.push_back({"end-of-track at 4000000000",
                     songWith(TrackBuilder().noteOn(0, 0, 60, 100).noteOff(480, 0, 60).endOfTrack(4000000000u)),
                     kOk, [](const orvath& e) {
                         // The track has no signature and gets bars of 1920 ticks. 6912000 / 1920
                         // is 3600, and the two lines after it put the greatest length at 6915840.
                         EXPECT_LE(e.smfInfo.SongLength, 6912000 + 2 * 1920);
                         EXPECT_EQ(e.smfInfo.BarLine.size(), 3603u); // bars 0..3600 and two more
                     }});
    // A meter of 1/16 at division 48 has a bar every 12 ticks: too many bars.
    cases.push_back({"too many bars", songWith(TrackBuilder()
                                                   .meta(0, kMetaTimeSig, {1, 4, 24, 8})
                                                   .noteOn(0, 0, 60, 100)
                                                   .noteOff(6000000, 0, 60)
                                                   .endOfTrack(),
                                               48),
                     loadScanCode(nest(fail(2), 5))});
    // The only note is never released, so the song has no last note-off at all. Compare the later
    // case where a second note is released and the load succeeds.
    cases.push_back({"note without a note-off", songWith(TrackBuilder().noteOn(0, 0, 60, 100).endOfTrack(480)),
                     nest(nest(0x80000029, 3), 6)});
    // 6912000 is the first tick refused for the last note-off. The next case, one tick earlier,
    // has to load, so the pair fixes the bound exactly.
    cases.push_back({"last note-off at 6912000",
                     songWith(TrackBuilder().noteOn(0, 0, 60, 100).noteOff(6912000, 0, 60).endOfTrack()),
                     nest(nest(nest(fail(1), 9), 3), 6)});
    cases.push_back({"last note-off at 6911999",
                     songWith(TrackBuilder().noteOn(0, 0, 60, 100).noteOff(6911999, 0, 60).endOfTrack()), kOk});
    // The key byte is signed: 0xFD is -3, three flats. With mode 1 that is C minor, so the tonic
    // is 0.
    cases.push_back({"3 flats minor", songWith(withNote(TrackBuilder().meta(0, kMetaKeySig, {0xFD, 1}))), kOk,
                     [](const orvath& e) {
                         ASSERT_EQ(e.smfInfo.KS.size(), 1u);
                         EXPECT_EQ(e.smfInfo.KS[0].key, 0);
                         EXPECT_EQ(e.smfInfo.KS[0].mode, 1);
                         // The number is the tonic in semitones above C, plus 12 for minor: C
                         // minor is 0 + 12. The two major cases below give E flat as 3 and D as 2.
                         EXPECT_EQ(e.config.songKey, 12);
                     }});
    cases.push_back({"3 flats major", songWith(withNote(TrackBuilder().meta(0, kMetaKeySig, {0xFD, 0}))), kOk,
                     [](const orvath& e) { EXPECT_EQ(e.config.songKey, 3); }});
    cases.push_back({"2 sharps major", songWith(withNote(TrackBuilder().meta(0, kMetaKeySig, {2, 0}))), kOk,
                     [](const orvath& e) { EXPECT_EQ(e.config.songKey, 2); }});
    // After the first note (before it the setup refuses them first).
    cases.push_back({"8 sharps", songWith(TrackBuilder().noteOn(0, 0, 60, 100).meta(0, kMetaKeySig, {8, 0})
                                              .noteOff(480, 0, 60).endOfTrack()),
                     loadScanCode(fail(0x58))});
    // Channel 0 selects its bank after the GM message and channel 1 after the XG message. The
    // first selection has to go and the second has to stay, so the filter depends on the mode in
    // force at that point of the track.
    cases.push_back({"GM-mode bank selects", songWith(TrackBuilder()
                                                          .sysEx(0, kGmOn)
                                                          .control(0, 0, 0, 1)
                                                          .control(0, 0, 32, 2)
                                                          .sysEx(0, kXgOn)
                                                          .control(0, 1, 0, 3)
                                                          .noteOn(0, 0, 60, 100)
                                                          .noteOn(0, 1, 60, 100)
                                                          .noteOff(480, 0, 60)
                                                          .noteOff(0, 1, 60)
                                                          .endOfTrack()),
                     kOk, [](const orvath& e) {
                         // A braced list in a range-for needs one element type, hence the cast.
                         // All three images are checked because the removal has to reach the
                         // source as well as the copies.
                         for (const CSmf* image : {static_cast<const CSmf*>(&e.srcImage), &e.smf, &e.smfQnt}) {
                             EXPECT_FALSE(hasBankSelect(*image, 0));
                             EXPECT_TRUE(hasBankSelect(*image, 1));
                         }
                     }});
    // How real files end and hold their notes.
    cases.push_back({"velocity-0 note-offs under running status",
                     songWith(TrackBuilder().noteOn(0, 0, 60, 100).running(480, {60, 0}).running(0, {62, 90})
                                  .running(480, {62, 0}).endOfTrack()),
                     kOk, [](const orvath& e) {
                         // The note-on for key 62 is at 480. The event at 960 has velocity 0 and
                         // counts as a note-off, or this time would be 960.
                         EXPECT_EQ(e.smfInfo.LastNoteOnTime, 480);
                         EXPECT_EQ(e.smfInfo.LastNoteOffTime, 960);
                     }});
    // Key 60 starts at 0 and again at 240, with note-offs at 480 and 720. Two overlapping notes on
    // one key are no reason to refuse a song.
    cases.push_back({"note struck again while sounding",
                     songWith(TrackBuilder().noteOn(0, 0, 60, 100).noteOn(240, 0, 60, 90).noteOff(240, 0, 60)
                                  .noteOff(240, 0, 60).endOfTrack()),
                     kOk});
    // Key 64 stays open to the end of the track. One released note is enough for the song to have
    // a last note-off.
    cases.push_back({"a note never released",
                     songWith(TrackBuilder().noteOn(0, 0, 60, 100).noteOn(0, 0, 64, 100).noteOff(480, 0, 60)
                                  .endOfTrack(480)),
                     kOk, [](const orvath& e) { EXPECT_EQ(e.smfInfo.LastNoteOnTime, 0); }});
    // The bare data bytes after the marker and after the SysEx still use the note-on status from
    // the start of the track. A reader that dropped the status there could not read the notes that
    // follow.
    cases.push_back({"running status across meta and SysEx",
                     songWith(TrackBuilder()
                                  .noteOn(0, 0, 60, 100)
                                  .text(240, kMetaMarker, "x")
                                  .running(0, {60, 0})
                                  .sysEx(0, kGmOn)
                                  .running(240, {62, 100})
                                  .running(240, {62, 0})
                                  .endOfTrack()),
                     kOk, [](const orvath& e) {
                         // The deltas add up to 240 for the first release, 480 for key 62 and 720
                         // for its release.
                         EXPECT_EQ(e.smfInfo.LastNoteOnTime, 480);
                         EXPECT_EQ(e.smfInfo.LastNoteOffTime, 720);
                     }});
    return cases;
}

// With TESS_WRITE_FUZZ_SEEDS=<folder> the small cases become the load fuzzer's seeds.
void writeFuzzSeeds()
{
    const char* dir = std::getenv("TESS_WRITE_FUZZ_SEEDS");
    if (!dir)
        return;
    int n = 0;
    for (const LoadCase& c : loadCases()) {
        // Leaves out the cases padded to the size limit.
        if (c.bytes.size() > 4096)
            continue;
        // The counter moves on only for files that are written, so the seed numbers have no gaps
        // but needn't match positions in the table. The folder has to exist: an ofstream creates
        // the file, not the directories above it.
        std::ofstream(std::string(dir) + "/seed_load_" + std::to_string(n++), std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    // A format-1 band song with markers and part names.
    const Bytes band = test::SongComposer().section("Main A", {"C", "G7"}).section("Fill In AA", {"G7"},
                                                                                    test::Groove::Fill).smf();
    std::ofstream(std::string(dir) + "/seed_load_band", std::ios::binary)
        .write(reinterpret_cast<const char*>(band.data()), static_cast<std::streamsize>(band.size()));
}

TEST(SongLoad, CasesThroughTheFacade)
{
    for (const LoadCase& c : loadCases()) {
        SCOPED_TRACE(c.name);
        VelbrookCore core;
        const Result r = core.loadSmfBytes(c.bytes, u"dir/Song.mid");
        // Compares the raw numbers so that a failure can print the code in hex, the form used in
        // the table.
        EXPECT_EQ(r.code, c.code.code) << std::hex << r.code;
        if (c.message) {
            EXPECT_EQ(core.getErrorString(), c.message);
        }
        const orvath& e = core.engine;
        if (r == kOk) {
            EXPECT_TRUE(e.isSmfLoaded());
            // The name is kept without folder and extension: "dir/Song.mid" becomes "Song".
            EXPECT_EQ(core.getFileName(), u"Song");
            // One track per MIDI channel in each image, although the inputs have a single track.
            EXPECT_EQ(e.smf.getTrackCount(), 16u);
            EXPECT_EQ(e.smfQnt.getTrackCount(), 16u);
            EXPECT_EQ(e.srcImage.getTrackCount(), 16u);
            EXPECT_EQ(e.srcImage.getHead().getFormat(), 1);
            EXPECT_EQ(core.getTrackCount(), 16);
            EXPECT_TRUE(e.errorString.empty());
        } else {
            // A refused load has to leave no name, no bar lines and no tracks.
            EXPECT_FALSE(e.isSmfLoaded());
            EXPECT_TRUE(core.getFileName().empty());
            EXPECT_TRUE(e.smfInfo.BarLine.empty());
            EXPECT_EQ(e.smf.getTrackCount(), 0u);
        }
        if (c.check)
            c.check(e);
    }
    writeFuzzSeeds();
}

// A failed load never leaves a half-loaded song behind, whatever was loaded.
TEST(SongLoad, FailureAfterASongLeavesTheEngineEmpty)
{
    for (const LoadCase& c : loadCases()) {
        if (c.code == kOk)
            continue;
        SCOPED_TRACE(c.name);
        orvath e;
        // A setting that doesn't belong to the song. It is changed here to show, at the end of the
        // loop, that clearing the song leaves it alone.
        e.styleSizeLimit = 51200;
        ASSERT_EQ(e.loadSmfBytes(plainSong(), u"first"), kOk);
        // The first song already has 120 BPM, the same as the value after a reset. Without the 99
        // the check below would pass even if nothing were reset.
        e.editTempo = 99;
        EXPECT_NE(e.loadSmfBytes(c.bytes, u"second"), kOk);
        EXPECT_FALSE(e.isSmfLoaded());
        EXPECT_TRUE(e.FileName.empty());
        EXPECT_EQ(e.editTempo, 120);
        EXPECT_TRUE(e.smfInfo.tempo.empty());
        EXPECT_TRUE(e.smfInfo.trkInfo.empty());
        EXPECT_EQ(e.srcImage.getTrackCount(), 0u);
        EXPECT_EQ(e.smfQnt.getTrackCount(), 0u);
        EXPECT_EQ(e.styleSizeLimit, 51200u);
    }
}

class SongFile : public ::testing::Test {
protected:

    std::u16string write(const std::string& name, const Bytes& bytes)
    {
        const std::filesystem::path p = m_dir / name;
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before its path is handed out.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p.u16string();
    }

    // Must stay above m_dir: members are initialised in the order of declaration, and m_dir takes
    // its path from this one.
    test::TempFolder m_folder{"tess-load"};
    std::filesystem::path m_dir = m_folder.path();
};

TEST_F(SongFile, OpenChecksTheFileBeforeReadingIt)
{
    struct Case {
        const char* name;
        Bytes bytes;
        Result code;
        const char* message;
    };
    // One byte over the limit, with a correct "MThd" at the front so that the size is the only
    // thing wrong.
    Bytes big(768001, 0);
    big[0] = 'M', big[1] = 'T', big[2] = 'h', big[3] = 'd';
    const Case cases[] = {
        {"empty.mid", {}, 0x80000003, "read SMF error! (invalid file size)"},
        {"big.mid", big, 0x80000003, "read SMF error! (invalid file size)"},
        {"wave.mid", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, 0x80000005, "SMF read error!"},
        {"song.mid", plainSong(), kOk, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VelbrookCore core;
        // A song is loaded first, so the checks below also prove that a refused file removes the
        // previous song and its name.
        ASSERT_EQ(core.loadSmfBytes(plainSong(), u"before"), kOk);
        EXPECT_EQ(core.loadSmf(write(c.name, c.bytes)), c.code);
        EXPECT_EQ(core.getErrorString(), c.message);
        EXPECT_EQ(core.isSmfLoaded(), c.code == kOk);
        EXPECT_EQ(core.getFileName(), c.code == kOk ? u"song" : u"");
    }
    VelbrookCore core;
    // A file that can't be found has its own code, 2, apart from the bad size (3) and the wrong
    // leading bytes (5).
    EXPECT_EQ(core.loadSmf((m_dir / "missing.mid").u16string()), 0x80000002u);
    EXPECT_EQ(core.getErrorString(), "read SMF error!");
}

// Global because the callback is a plain function pointer and gets only the two counts, with no
// place for a context.
std::vector<std::pair<int32_t, int32_t>> g_progress;
void recordProgress(int32_t done, int32_t total)
{
    g_progress.emplace_back(done, total);
}

// A composed band song through the facade: load, then the read-outs.
TEST(SongLoad, ComposedSongEndToEnd)
{
    const test::SongComposer song = test::SongComposer()
                                        .tempo(96)
                                        .timeSignature(3, 4)
                                        .keySignature(-2, false)
                                        .section("Intro A", {"Bb", "F"}, test::Groove::Sparse)
                                        .section("Main A", {"Bb", "Gm", "Eb", "F7"})
                                        .section("Fill In AA", {"F7"}, test::Groove::Fill)
                                        .section("Ending A", {"Bb"});
    g_progress.clear();
    VelbrookCore::setProgressCallback(&recordProgress);
    VelbrookCore core;
    EXPECT_EQ(core.loadSmfBytes(song.smf(), u"/songs/Band.mid"), kOk);
    // The callback belongs to the class, not to `core`. It is taken out again so that later loads
    // in this process don't add to the list.
    VelbrookCore::setProgressCallback(nullptr);
    EXPECT_EQ(core.getFileName(), u"Band");
    EXPECT_EQ(core.getEditTempo(), 96);
    EXPECT_EQ(core.getTempoMainA(), 96);
    EXPECT_FALSE(core.getFixTempo());
    const CInfoSmf& info = *core.getSmfInfo();
    EXPECT_EQ(info.division, song.division());
    ASSERT_FALSE(info.BarLine.empty());
    // The lines start at tick 0, so the second one equals the length of the first bar.
    EXPECT_EQ(info.BarLine[1], song.barTicks());
    // The song's bars plus the two after its end.
    EXPECT_GE(static_cast<uint32_t>(core.getSongLength()), song.endTick());
    // Two flats in major: the tonic is ten semitones above C.
    EXPECT_EQ(core.engine.config.songKey, 10); // B flat major
    EXPECT_EQ(core.engine.mixer.getSetup().timeSig().numerator, 3);
    EXPECT_EQ(firstNoteOnTime(*core.getSmf()), 0u);
    // Section markers were found by the scan.
    EXPECT_TRUE(core.engine.smfInfo.hasSectionMarker(1));
    // The channels were described: the band's drums read as drums.
    ASSERT_EQ(info.trkInfo.size(), 16u);
    EXPECT_EQ(info.trkInfo[9].asgn.atri, kAtriDrum);
    EXPECT_EQ(info.trkInfo[1].asgn.atri, kAtriBass);
    // The drum channel's song mixer answers the drum bank when the song sets none.
    EXPECT_EQ(core.getSmfMixer()->mixOrg[9].msb, 127);
    // Stops the test here if no progress came in, since front and back need at least one entry.
    ASSERT_FALSE(g_progress.empty());
    EXPECT_EQ(g_progress.front(), (std::pair<int32_t, int32_t>{0, 45}));
    EXPECT_LE(g_progress.back().first, 45);
}

} // namespace
} // namespace tess
