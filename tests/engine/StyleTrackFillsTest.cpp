// Fills of the style track take their accompaniment from the Main their name
// says, and what cannot be laid out is reported instead of dropped.
#include "document/CodeMaps.h"
#include "engine/VelbrookCore.h"
#include "engine/parts/partAssigner.h"
#include "engine/seqBuildUtil.h"
#include "support/EventBuilders.h"
#include "support/SongComposer.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <span>

namespace tess {
namespace {

// Checks how a fill section gets its accompaniment when the style images are filled in, and which
// failures reach the caller. Lists made with sec() name the sections and their channel parts,
// Images supplies the matching tracks, and fillAccompanimentFromMain copies between them. Channel
// 0 is the shared thread: it is the bass in the sections, and the one note on in the Main A image
// lies on its track. The last test takes the long way instead, from loading a song through
// analysis to the exported style.
CSecInfo sec(const char* name, int32_t start, int32_t end, uint8_t ch0Part)
{
    CSecInfo s;
    s.name = name;
    s.timeS = start;
    s.timeE = end;
    s.trkInfo.resize(16);
    s.trkInfo[0].asgn.part = ch0Part;
    s.trkInfo[9].asgn.part = kPartR1;
    return s;
}

// Twenty images of 16 tracks; the Main A image holds one bass note.
struct Images {
    std::array<CSmf, 20> list;
    Images()
    {
        for (CSmf& image : list) {
            for (int n = 0; n < 16; ++n)
                EXPECT_EQ(image.push(new CTrk), kOk);
        }
        CTrk* bass = list[secKindToOrder(0)].getTrack(0);
        EXPECT_EQ(bass->appendEvent(test::newEvent(0, 0x90, 0, 40, 100)), kOk);
        EXPECT_EQ(bass->appendEvent(test::newEvent(240, 0x80, 0, 40, 0)), kOk);
    }
    bool hasNotes(uint8_t kind, uint32_t track) const
    {
        // The image is looked up by order, not by kind, so a kind must go through secKindToOrder
        // first, as it does where the bass is written.
        const CTrk* t = list[secKindToOrder(kind)].getTrack(track);
        for (const CEvnt* e : t->getEvents())
            if ((e->status() & 0xF0) == 0x90)
                return true;
        return false;
    }
};

TEST(StyleTrackFills, TransitionFillsPlayOutOfTheMainTheirNameSays)
{
    struct Case {
        const char* fill;
        // AA is kind 4 and AB is kind 16. Main A is the one main in the list, so the bass can
        // reach either image only if the first letter of the fill picks the source.
        uint8_t kind;
    } cases[] = {{"Fill In AA", 4}, {"Fill In AB", 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        CFabricateSec list;
        list.addSecInfo(sec("Main A", 0, 1920, kPartBass));
        list.addSecInfo(sec(c.fill, 1920, 2400, kPartBass));
        Images images;
        ASSERT_EQ(seqBuildUtil::fillAccompanimentFromMain(list, std::span<CSmf>(images.list)), kOk);
        EXPECT_TRUE(images.hasNotes(c.kind, 0)) << "the fill carries Main A's bass";
    }
}

TEST(StyleTrackFills, AFillWithoutItsMainIsReported)
{
    CFabricateSec list;
    list.addSecInfo(sec("Main B", 0, 1920, kPartBass));
    // Main B is present, yet the call must fail: the second letter of "Fill In AB" is no
    // substitute source.
    list.addSecInfo(sec("Fill In AB", 1920, 2400, kPartBass)); // no Main A
    Images images;
    EXPECT_TRUE(failed(seqBuildUtil::fillAccompanimentFromMain(list, std::span<CSmf>(images.list))));
}

TEST(StyleTrackFills, AppendingAnotherTrackLayoutIsReported)
{
    CSmf src, dst;
    for (int n = 0; n < 16; ++n)
        ASSERT_EQ(src.push(new CTrk), kOk);
    for (int n = 0; n < 3; ++n)
        ASSERT_EQ(dst.push(new CTrk), kOk);
    // Sixteen source tracks do not fit a destination that already has three, so the append returns
    // an error code.
    EXPECT_EQ(seqBuildUtil::appendSequence(src, chConv(), false, dst), 0x80000002u);
}

TEST(StyleTrackFills, SmallFillExportFailsWhenAFillLostItsMain)
{
    auto core = std::make_unique<VelbrookCore>();
    const test::Bytes song = test::SongComposer()
                                 .repeat("Main A", {"C", "Am", "F", "G"}, 2)
                                 .section("Fill In AA", {"G7"}, test::Groove::Fill)
                                 .repeat("Main B", {"F", "G", "Em", "Am"}, 2, test::Groove::Busy)
                                 .section("Fill In BB", {"G7"}, test::Groove::Fill)
                                 .smf();
    core->setStyleEnvPrm(StyleEnvPrm{0, 0, 1, 1});
    ASSERT_EQ(core->loadSmfBytes(song, u"song.mid"), kOk);
    ASSERT_EQ(core->analyze(0, true), kOk) << core->getErrorString();
    std::vector<uint8_t> out;
    ASSERT_EQ(core->buildStyleImage(true, out), kOk) << core->getErrorString();
    // The first export succeeds and kind 4, the AA fill, is known to exist. The later failure
    // therefore comes from clearing section 0, its main.
    ASSERT_NE(core->engine.anadInfo.fabriSec.findSecInfo(4), nullptr);
    ASSERT_EQ(core->clearSection(0), kOk);
    EXPECT_EQ(core->buildStyleImage(true, out), 0x80000001u);
    // The buffer still held the first export when the second began, so a failed build has to empty
    // it.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(core->getErrorString().empty());
}

} // namespace
} // namespace tess
