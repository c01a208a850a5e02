/*
 * Checks how parseSMF prepares a song image: which tracks it leaves, and which signatures, bar
 * lines, markers, chords and note times it writes into the information block and the setup. The
 * Scanned struct does the usual sequence in its constructor, reading the bytes, copying the
 * division and running the preparation with the scan, so most tests only build bytes and look at
 * its members. The last two tests call the parser directly, once with the scan off and once
 * through the two remake functions for stored projects.
 */
#include "document/CFabricateSec.h"
#include "engine/parseSMF.h"
#include "model/CEvntAccessor.h"
#include "support/SmfBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

using test::Bytes;
using test::SmfBuilder;
using test::TrackBuilder;

constexpr uint8_t kMetaTrackName = 0x03;
constexpr uint8_t kMetaMarker = 0x06;
constexpr uint8_t kMetaTimeSig = 0x58;
constexpr uint8_t kMetaSeqSpecific = 0x7F;

// A song image prepared and scanned as the builder does it when it reads a song.
struct Scanned {
    // The parser gets pointers to config and env. It lives only inside the constructor, while the
    // members stay for the tests to read.
    OrvathConfig config;
    StyleEnvPrm env;
    CSmfStyle image;
    CInfoSmf info;
    CSetupData setup{true};
    Result code = kOk;

    explicit Scanned(const Bytes& bytes)
    {
        parseSMF parser(&config, &env);
        // The qualified name calls the CSmf reader even if the derived class has its own. EXPECT
        // is used because the ASSERT macros can't be used in a constructor.
        EXPECT_EQ(image.CSmf::readFromBytes(bytes), kOk);
        // Has to come before the preparation: the division is handed over in the information
        // block.
        info.division = image.getHead().getDivision();
        code = parser.prepareSongImage(true, image, info, setup);
    }
};

// The track count in the header comes from the list, so the two can't disagree. Each track has to
// be closed already.
Bytes format1(const std::vector<TrackBuilder>& tracks, uint16_t division = 480)
{
    SmfBuilder b;
    b.header(1, static_cast<uint16_t>(tracks.size()), division);
    for (const TrackBuilder& t : tracks)
        b.track(t);
    return b.bytes();
}

// Appends to a copy of `t` and returns it. Nested calls therefore read from the inside out:
// signature(2880, 4, 2, signature(0, 3, 2)) puts 3/4 at tick 0 and 4/4 2880 ticks later. The
// result still lacks its end-of-track.
TrackBuilder signature(uint32_t delta, uint8_t num, uint8_t denPower, TrackBuilder t = {})
{
    return t.meta(delta, kMetaTimeSig, {num, denPower, 24, 8});
}

// Which signature the setup carries as the song's.
TEST(SongScan, SongTimeSignatureChoice)
{
    struct Case {
        const char* name;
        TrackBuilder conductor;
        uint32_t firstNote;
        // The time counts too: it is the tick of the chosen signature, so a song that passes over
        // its first one carries a time above 0.
        tTimeSig expected;
    };
    const Case cases[] = {
        // One bar of 2/4 as a pickup, 4/4 after it.
        {"pickup bar", signature(960, 4, 2, signature(0, 2, 1)), 0, {960, 4, 4}},
        // The signature at the first note lasts: it stays.
        {"lasting signature", signature(3840, 3, 2, signature(0, 4, 2)), 0, {0, 4, 4}},
        // A single signature: nothing to choose.
        {"single signature", signature(0, 6, 3), 0, {0, 6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackBuilder notes;
        // The note lasts 7680 ticks, so the later signatures at 960 and 3840 both fall inside the
        // song.
        notes.noteOn(c.firstNote, 0, 60, 100).noteOff(7680, 0, 60).endOfTrack();
        // The table is const, so the conductor track is copied before it is closed.
        Scanned s(format1({TrackBuilder(c.conductor).endOfTrack(), notes}));
        ASSERT_EQ(s.code, kOk);
        EXPECT_EQ(s.setup.timeSig().numerator, c.expected.numerator);
        EXPECT_EQ(s.setup.timeSig().denominator, c.expected.denominator);
        EXPECT_EQ(s.setup.timeSig().time, c.expected.time);
    }
}

TEST(SongScan, BarLinesFollowTheSignatures)
{
    // Two bars of 3/4 then 4/4 from tick 2880; the song ends at 4800.
    Scanned s(format1({signature(2880, 4, 2, signature(0, 3, 2)).endOfTrack(),
                       TrackBuilder().noteOn(0, 0, 60, 100).noteOff(4800, 0, 60).endOfTrack()}));
    ASSERT_EQ(s.code, kOk);
    // Two 3/4 bars of 3 * 480 = 1440 ticks reach 2880; from there the bars are 1920 long. The end
    // at 4800 falls on a line, and two more follow it, 6720 and 8640.
    const std::vector<uint32_t> bars = {0, 1440, 2880, 4800, 6720, 8640};
    EXPECT_EQ(s.info.BarLine, bars);
    EXPECT_EQ(s.info.SongLength, 8640);
    ASSERT_EQ(s.info.TS.size(), 2u);
    EXPECT_EQ(s.info.TS[1], (tTimeSig{2880, 4, 4}));
}

TEST(SongScan, ListsAndMarkers)
{
    // Only the empty marker has a delta, so that marker and the events after it all lie at 1920.
    // The two last data blocks differ in their third byte alone, and just the one with 0x01 may
    // end up as a chord.
    const TrackBuilder conductor = TrackBuilder()
                                       .tempo(0, 600000)
                                       .meta(0, 0x51, {1, 2}) // wrong length: passed over
                                       .text(0, kMetaMarker, "Main A")
                                       .text(1920, kMetaMarker, "")
                                       .text(0, kMetaMarker, "verse")
                                       .meta(0, kMetaSeqSpecific, {0x43, 0x7B, 0x01, 0x31, 0x00, 0x35, 0x00})
                                       .meta(0, kMetaSeqSpecific, {0x43, 0x7B, 0x02, 0x31, 0x00, 0x35, 0x00})
                                       .endOfTrack();
    const TrackBuilder bass = TrackBuilder()
                                  .text(0, kMetaTrackName, "Bass")
                                  .noteOn(0, 3, 40, 100)
                                  .noteOff(3840, 3, 40)
                                  .endOfTrack();
    const TrackBuilder twice = TrackBuilder()
                                   .text(0, kMetaTrackName, "Bass") // part taken: refused
                                   .noteOn(0, 4, 40, 100)
                                   .noteOff(480, 4, 40)
                                   .endOfTrack();
    Scanned s(format1({conductor, bass, twice}));
    ASSERT_EQ(s.code, kOk);
    ASSERT_EQ(s.info.tempo.size(), 1u);
    EXPECT_EQ(s.info.tempo[0], (tTempoInfo{0, 600000}));
    // The marker list keeps every marker text, even the empty one. The section list below takes
    // only texts that name a section.
    ASSERT_EQ(s.info.marker.size(), 3u);
    EXPECT_EQ(s.info.marker[1], (tMarkerInfo{1920, ""}));
    EXPECT_EQ(s.info.marker[2].text, "verse");
    ASSERT_EQ(s.info.sectionMarkers.size(), 1u); // "verse" names no section
    EXPECT_EQ(s.info.sectionMarkers[0].text, "Main A");
    ASSERT_EQ(s.info.chord.size(), 1u);
    EXPECT_EQ(s.info.chord[0], (tChordInfo{1920, 0x31, 0x00, 0x35, 0x00}));
    // The second track named "Bass" adds no entry. The one that is kept has channel 3, from the
    // first track.
    ASSERT_EQ(s.info.partMarkers.size(), 1u);
    EXPECT_EQ(s.info.partMarkers[0].channel, 3);
    EXPECT_EQ(s.info.FirstNoteOnTime, 0);
    EXPECT_EQ(s.info.LastNoteOnTime, 0);
    // The latest release over all tracks: 3840 from channel 3, not the 480 of the track read after
    // it.
    EXPECT_EQ(s.info.LastNoteOffTime, 3840);
}

TEST(SongScan, SixteenChannelTracksWithoutZeroLengthNotes)
{
    // One track with notes on channels 5 and 15. The preparation has to spread them over sixteen
    // tracks, with the channel number as the track index.
    Scanned s(format1({TrackBuilder()
                           .noteOn(0, 5, 60, 100)
                           .noteOff(0, 5, 60) // zero length
                           .noteOn(0, 5, 62, 100)
                           .noteOff(480, 5, 62)
                           .noteOn(0, 15, 64, 100)
                           .noteOff(480, 15, 64)
                           .endOfTrack()}));
    ASSERT_EQ(s.code, kOk);
    EXPECT_EQ(s.image.getHead().getFormat(), 1);
    EXPECT_EQ(s.image.getHead().getTrackCount(), 16);
    ASSERT_EQ(s.image.getTrackCount(), 16u);
    std::vector<uint8_t> channel5;
    for (CEvnt* e : s.image.getTrack(5)->getEvents())
        if (CEvntAccessor(e).isNoteOn())
            channel5.push_back(e->data1());
    // Key 60 starts and ends at tick 0 and is dropped. Key 62 starts at that same tick and has to
    // survive.
    EXPECT_EQ(channel5, std::vector<uint8_t>{62});
    EXPECT_FALSE(s.image.getTrack(15)->isEmpty());
}

// Without the scan the length check reads the master block as it stands.
TEST(SongScan, LengthCheckWithoutScanUsesTheStoredTimes)
{
    struct Case {
        int32_t lastOn, lastOff;
        Result code;
    };
    // -1 stands for a time that was never found. A missing release, a missing start and a start
    // that is too late each have their own code, and 6911999 is the last release accepted.
    const Case cases[] = {
        {100, 200, kOk},
        {100, -1, 0x80000029},
        {-1, 200, 0x80000039},
        {6912000, 200, 0x80000019},
        {100, 6911999, kOk},
    };
    for (const Case& c : cases) {
        OrvathConfig config;
        StyleEnvPrm env;
        parseSMF parser(&config, &env);
        CSmf image;
        // The image's own note runs from 0 to 10. None of the expected codes follow from it, which
        // shows that its events aren't consulted for the times.
        ASSERT_EQ(image.readFromBytes(SmfBuilder()
                                          .header(0, 1, 480)
                                          .track(TrackBuilder().noteOn(0, 0, 60, 1).noteOff(10, 0, 60).endOfTrack())
                                          .bytes()),
                  kOk);
        CInfoSmf info;
        info.LastNoteOnTime = c.lastOn;
        info.LastNoteOffTime = c.lastOff;
        CSetupData setup(true);
        EXPECT_EQ(parser.prepareSongImage(false, image, info, setup), c.code) << c.lastOn << " " << c.lastOff;
    }
}

// A song read again for a project keeps the division the sections were cut in.
TEST(SongScan, ProjectRemakesClampTheDivision)
{
    const Bytes song = SmfBuilder()
                           .header(0, 1, 3840)
                           .track(TrackBuilder().noteOn(0, 0, 60, 100).noteOff(3840, 0, 60).endOfTrack())
                           .bytes();
    OrvathConfig config;
    StyleEnvPrm env;
    parseSMF parser(&config, &env);
    {
        CSmfStyle src;
        CSmf smf, smfQnt;
        CInfoSmf info;
        // Declared before the mixer, which gets a pointer to it, so it is also destroyed after the
        // mixer.
        CFabricateSec sections;
        mixerMngr mixer(&sections);
        ASSERT_EQ(parser.remakeFromProject(song, src, smf, smfQnt, info, mixer), kOk);
        EXPECT_EQ(src.getHead().getDivision(), 1920);
        EXPECT_EQ(smf.getHead().getDivision(), 1920);
        EXPECT_EQ(info.division, 1920);
        // The note-off moves with the division: 3840 * 1920 / 3840 = 1920.
        EXPECT_EQ(info.LastNoteOffTime, 1920);
    }
    {
        CSmfStyle src;
        CSmf smf, smfQnt;
        CInfoSmf stored;
        stored.division = 1920;
        // Values that a new scan would not produce: at division 1920 the song's single quarter
        // note would need more than two lines, and the scan describes sixteen channels, not three.
        // If the remake scanned again, the checks below would notice.
        stored.BarLine = {0, 7680};
        stored.trkInfo.resize(3);
        CSetupData setup(true);
        setup.setTempo(400000);
        const CSetupData before(setup);
        ASSERT_EQ(parser.remakeFromXmlProject(song, stored, setup, src, smf, smfQnt), kOk);
        EXPECT_EQ(src.getHead().getDivision(), 1920);
        EXPECT_EQ(smfQnt.getHead().getDivision(), 1920);
        // The images are made again; the stored information and setup stay.
        EXPECT_EQ(smf.getTrackCount(), 16u);
        EXPECT_EQ(smfQnt.getTrackCount(), 16u);
        EXPECT_EQ(stored.BarLine, (std::vector<uint32_t>{0, 7680}));
        EXPECT_EQ(stored.trkInfo.size(), 3u);
        EXPECT_EQ(setup.tempo(), before.tempo());
    }
}

} // namespace
} // namespace tess
