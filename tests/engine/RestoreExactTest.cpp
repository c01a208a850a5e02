// A restore gives back exactly the document it was taken from, on songs that
// look like users' songs (tempos of no whole beat, tempo changes, bends with
// and without their low byte): the undo road (a snapshot restored over the
// same song) and the project road (a saved project opened afresh) both give
// the same snapshot, the same exported style and the same saved project.
#include "engine/orvath.h"
#include "model/SetupTables.h"
#include "support/RealLikeSongs.h"
#include "support/SongComposer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace tess {
namespace {

struct Kept {
    std::string snapshot;
    std::vector<uint8_t> style;
    std::string project;
};

Kept kept(orvath& engine)
{
    Kept k;
    CXmlTree tree;
    EXPECT_EQ(engine.saveSnapshot(tree), kOk);
    k.snapshot = tree.text;
    EXPECT_EQ(engine.buildStyleImage(true, k.style), kOk) << engine.errorString;
    tXmlLines lines;
    EXPECT_EQ(engine.writeProjectXml(false, lines), kOk);
    for (const std::string& l : lines)
        k.project += l;
    return k;
}

void expectSame(const Kept& a, const Kept& b)
{
    EXPECT_TRUE(a.snapshot == b.snapshot) << "snapshot";
    EXPECT_TRUE(a.style == b.style) << "exported style";
    EXPECT_TRUE(a.project == b.project) << "saved project";
}

TEST(RestoreExact, BothRoadsGiveBackTheSavedDocument)
{
    const test::TempFolder folder("tess-restore-exact");
    std::vector<test::RealLikeSong> songs = test::realLikeSongs();
    // 95.08 beats kept as 95 come back as 94.99..: the setup waits after the
    // setup SysEx would count one tick less.
    songs.push_back({"95.08 BPM",
                     test::SongComposer()
                         .tempo(95.08)
                         .repeat("Main A", {"C", "Am", "F", "G"}, 2)
                         .section("Fill In AA", {"G7"}, test::Groove::Fill)
                         .repeat("Main B", {"F", "G", "Em", "Am"}, 2, test::Groove::Busy)
                         .smf(),
                     ""});
    for (const test::RealLikeSong& song : songs) {
        SCOPED_TRACE(song.name);
        orvath engine;
        ASSERT_EQ(engine.loadSmfBytes(song.smf, u"song.mid"), kOk) << engine.errorString;
        ASSERT_EQ(engine.analyzeSmf(0, true), kOk) << engine.errorString;
        const Kept fresh = kept(engine);
        // The project road.
        const std::u16string path = folder.file("song.xml");
        ASSERT_EQ(engine.saveXmlProject(path), kOk);
        orvath reopened;
        ASSERT_EQ(reopened.openXmlProject(path), kOk) << reopened.errorString;
        expectSame(kept(reopened), fresh);
        // The undo road, over the reopened project and over the engine; a bend
        // whose low byte never came is one thing the document cannot say.
        engine.mixer.getSetup().setField(0, kFldPitchBend, 70);
        engine.mixer.getSetup().setField(0, kFldPbLsb, CSetupData::kUnset);
        for (orvath* e : {&reopened, &engine}) {
            const Kept before = kept(*e);
            for (int i = 0; i < 2; ++i) { // the second restore starts from a restored engine
                CXmlTree tree;
                ASSERT_EQ(tree.parse(std::string(before.snapshot)), kOk);
                ASSERT_EQ(e->restoreSnapshot(tree, true), kOk);
                expectSame(kept(*e), before);
            }
        }
    }
}

// The document keeps tempos in whole beats per minute; the song's own
// microseconds come back wherever the stored value is theirs, so that a
// reopened project or a restored step analyses the tempos the song has (a
// change from 97.3 to 97.4 is a change; both are stored as 97).
TEST(RestoreExact, TheSongsExactTemposComeBackOverTheirWholeBeats)
{
    const test::TempFolder folder("tess-exact-tempos");
    const std::vector<uint8_t> song = test::SongComposer()
                                          .tempo(97.3)
                                          .repeat("Main A", {"C", "Am", "F", "G"}, 2)
                                          .tempoChange(97.4)
                                          .repeat("Main B", {"F", "G", "Em", "Am"}, 2, test::Groove::Busy)
                                          .tempoChange(96.9)
                                          .section("Ending A", {"C"}, test::Groove::Sparse)
                                          .smf();
    orvath engine;
    ASSERT_EQ(engine.loadSmfBytes(song, u"song.mid"), kOk) << engine.errorString;
    ASSERT_EQ(engine.analyzeSmf(0, true), kOk) << engine.errorString;
    const std::vector<tTempoInfo> exact = engine.smfInfo.tempo;
    ASSERT_EQ(exact.size(), 3u);
    ASSERT_EQ(CInfoSmf::tempoToBpm(exact[0].tempo), CInfoSmf::tempoToBpm(exact[1].tempo));
    ASSERT_NE(exact[0].tempo, exact[1].tempo);
    // The project road.
    const std::u16string path = folder.file("song.xml");
    ASSERT_EQ(engine.saveXmlProject(path), kOk);
    orvath reopened;
    ASSERT_EQ(reopened.openXmlProject(path), kOk) << reopened.errorString;
    EXPECT_EQ(reopened.smfInfo.tempo, exact);
    // The undo road.
    CXmlTree tree;
    ASSERT_EQ(engine.saveSnapshot(tree), kOk);
    ASSERT_EQ(engine.restoreSnapshot(tree, true), kOk);
    EXPECT_EQ(engine.smfInfo.tempo, exact);
}

} // namespace
} // namespace tess
