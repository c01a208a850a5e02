// Reading a style file as a song: the style image keeps its sections, the
// song image and the master block come from the same bytes, and bad bytes
// fail at the read.
#include "engine/orvath.h"
#include "support/SmfBuilder.h"
#include "support/SongComposer.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

using test::Bytes;

Bytes builtStyle(orvath& e)
{
    test::TrackBuilder t;
    t.tempo(0, 500000).text(0, 0x06, "SFF2").text(0, 0x06, "Main A");
    t.noteOn(0, 9, 36, 100).noteOff(1920, 9, 36).noteOn(0, 1, 40, 100).noteOff(1920, 1, 40).endOfTrack();
    Bytes b = test::SmfBuilder().header(0, 1, 1920).track(t).bytes();
    CFabricateSec list;
    CSecInfo s;
    s.name = "Main A";
    s.trkInfo.resize(16);
    s.trkInfo[9].asgn.part = 8;
    s.trkInfo[9].asgn.prmMain.ctab = 7;
    list.addSecInfo(s);
    EXPECT_EQ(e.finishStyleImage(2, list, b, INT32_MAX, 0), kOk);
    return b;
}

TEST(StyleReadAsSong, ReadsTheStyleAndTheSongFromTheSameBytes)
{
    orvath e;
    const Bytes style = builtStyle(e);
    CSmfStyle styleImage;
    CSmf songImage;
    CInfoSmf info;
    ASSERT_EQ(e.styParser.readStyle(style, styleImage, songImage, info, e.mixer), kOk);
    EXPECT_EQ(styleImage.getSections().size(), 1u);
    EXPECT_EQ(info.division, 1920);
    EXPECT_EQ(styleImage.getTrackCount(), 16u);
    EXPECT_EQ(songImage.getTrackCount(), 16u);
    EXPECT_EQ(info.getTrkInfoCount(), 16);
}

TEST(StyleReadAsSong, BadBytesFailAtTheRead)
{
    orvath e;
    CSmfStyle styleImage;
    CSmf songImage;
    CInfoSmf info;
    const Bytes cases[] = {{}, Bytes(40, 'x'), {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0}};
    for (const Bytes& b : cases) {
        const Result r = e.styParser.readStyle(b, styleImage, songImage, info, e.mixer);
        EXPECT_TRUE(failed(r));
        EXPECT_EQ(r & 0xFu, 2u) << "fails at reading the style";
    }
}

// The style's sections cut out of the song in the sequence order: the cuts
// leave their setup and last kinds in the record; a section outside the song
// stops the run.
TEST(StyleReadAsSong, CutsTheSectionsOfTheList)
{
    orvath e;
    const Bytes song = test::SongComposer().repeat("Main A", {"C", "G"}, 2).section("Fill In AA", {"G7"}).smf();
    ASSERT_EQ(e.loadSmfBytes(song, u"song.mid"), kOk);
    const uint32_t bar = 4 * static_cast<uint32_t>(e.smfInfo.division);
    CFabricateSec list;
    CSecInfo a, f;
    a.name = "Main A";
    a.timeE = static_cast<int32_t>(4 * bar);
    a.trkInfo.resize(16);
    f.name = "Fill In AA";
    f.timeS = a.timeE;
    f.timeE = static_cast<int32_t>(5 * bar);
    f.trkInfo.resize(16);
    list.addSecInfo(a);
    list.addSecInfo(f);
    tStyleBuildPrm build;
    tTempoPrm tempo;
    ASSERT_EQ(e.styParser.buildFromStyleSections(1, e.smf, e.smfInfo, e.mixer, list, build, tempo), kOk);
    bool anyKind = false;
    for (const uint8_t k : build.lastKind)
        anyKind = anyKind || k != 20;
    EXPECT_TRUE(anyKind) << "the cuts wrote channel setups";
    list.sections[1].timeS = list.sections[1].timeE; // empty range
    tStyleBuildPrm again;
    const Result r = e.styParser.buildFromStyleSections(1, e.smf, e.smfInfo, e.mixer, list, again, tempo);
    EXPECT_EQ(r & 0xFu, 1u);
    EXPECT_TRUE(failed(r));
}

} // namespace
} // namespace tess
