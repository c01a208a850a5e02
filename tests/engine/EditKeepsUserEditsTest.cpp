// A user's edits outlive the section and part edits after them: the style
// part volumes (as set where the part's analysed volume stayed, in ratio to
// it where it changed), the song mixer's channel settings, a section's key
// and a section's meter. A new analysis still drops the volume edits.
#include "document/CXmlTree.h"
#include "engine/orvath.h"
#include "engine/parts/partAssigner.h"
#include "model/NameTables.h"
#include "support/RealLikeSongs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace tess {
namespace {

// These are section kinds. They stay the same wherever a section stands in the list, so the edits
// below address sections by kind and look positions up.
constexpr uint32_t kMainA = 0, kMainB = 1, kFillAA = 4, kIntroA = 8;
constexpr uint8_t kBass = 10;
// Rhythm1 30 ... Phrase2 110, as a user sets them.
constexpr std::array<uint8_t, 8> kSet = {30, 40, 50, 60, 70, 90, 100, 110};

// Holds the analysed volumes, not the user's. Index j stands for part j + 8, as in kSet, so the
// bass, part 10, is whole[2].
struct Bases {
    std::array<uint8_t, 8> whole{};
};

// Copies the volumes out of the mixer's whole-style row, so the values read before an edit survive
// whatever the edit does to that row.
Bases basesOf(orvath& e)
{
    Bases b;
    for (uint32_t j = 0; j < 8; ++j)
        b.whole[j] = e.mixer.getStyleMixer().mixOrg[kStyleMixWholeRow][j].volume;
    return b;
}

uint8_t channelOf(orvath& e, uint32_t kind, uint8_t part)
{
    return e.anadInfo.fabriSec.findChOfPart(kind, part);
}

// Joins the volumes of parts 8 to 15 with single blanks. One test prints the text, the other
// compares it, so one differing volume makes the texts unequal.
std::string volumesText(orvath& e)
{
    std::string t;
    for (uint8_t p = 8; p < 16; ++p)
        t += std::to_string(e.getStylePartVolume(p)) + (p < 15 ? " " : "");
    return t;
}

// One later edit that runs on an engine already holding the user's edits. It has to report a
// Result, so the steps built on void setters return kOk themselves.
struct Edit {
    const char* what;
    std::function<Result(orvath&)> run;
    // Where Main A's section is afterwards; -1: the sections are made anew
    // from the variation pairs (a family's format), its key and meter with them.
    int mainA = kMainA;
};

// Each edit gets a newly loaded and analysed engine, so the edits do not add up and a failure
// belongs to the one named in the trace.
TEST(EditKeepsUserEdits, LaterSectionAndPartEditsKeepVolumesKeysMetersAndSongMixer)
{
    const Edit edits[] = {
        {"part chosen on a chip",
         [](orvath& e) {
             uint8_t reason = 0;
             return e.assignPart(kMainA, channelOf(e, kMainA, kBass), 15, 1, reason);
         }},
        {"part taken off a channel",
         [](orvath& e) {
             uint8_t reason = 0;
             return e.assignPart(kMainA, channelOf(e, kMainA, kBass), kPartNone, 1, reason);
         }},
        {"parts of two channels swapped",
         [](orvath& e) {
             uint8_t reason = 0;
             return e.swapParts(kMainA, channelOf(e, kMainA, kBass), channelOf(e, kMainA, 11), reason);
         }},
        {"label edge dragged",
         [](orvath& e) {
             uint32_t s = 0, t = 0;
             e.getSectionRange(kMainA, s, t);
             // Pulls the end back by four quarter notes, one 4/4 bar, and leaves the start. With a
             // division of 480 that is 1920 ticks.
             return e.updateSection(kMainA, s, t - 4 * static_cast<uint32_t>(e.smfInfo.division));
         }},
        {"another section removed", [](orvath& e) { return e.clearSection(kFillAA); }},
        {"two sections swapped",
         [](orvath& e) {
             uint8_t reason = 0;
             // The section's key and meter travel with it, so after the swap the values set on
             // Main A are looked up under Main B.
             return e.swapSections(kMainA, kMainB, reason);
         },
         kMainB},
        {"new section made",
         [](orvath& e) {
             uint32_t s = 0, t = 0;
             e.getSectionRange(kMainA, s, t);
             return e.updateSection(kIntroA, s, s + 8 * static_cast<uint32_t>(e.smfInfo.division));
         }},
        {"key changed",
         [](orvath& e) {
             // Changes Main B's key, not Main A's, so the later check for key 21 on Main A shows
             // that one section's key leaves the other's alone.
             e.setSectionKey(kMainB, 7);
             return kOk;
         }},
        {"lower family's environment",
         [](orvath& e) {
             e.setStyleEnvPrm(StyleEnvPrm{0, 0, 1, 1});
             return kOk;
         },
         -1},
        {"detail edit window's OK", [](orvath& e) {
             e.recalcStyleMixer();
             return kOk;
         }},
    };
    const test::Bytes& song = test::realLikeSong(test::realLike::kTypicalSmall);
    std::printf("[ mixer ] %-30s %-32s %-32s %s\n", "later edit", "volumes before (R1..P2)", "volumes after",
                "Bass in Main B before -> after");
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        auto e = std::make_unique<orvath>();
        ASSERT_EQ(e->loadSmfBytes(song, u"song.mid"), kOk);
        ASSERT_EQ(e->analyzeSmf(0, true), kOk) << e->errorString;
        // The volumes go in after the analysis because analysing drops them.
        for (uint8_t p = 8; p < 16; ++p)
            e->setStylePartVolume(p, kSet[p - 8u]);
        // The Detail Edit window's channel setting, Main A's key and meter.
        mixerEditorForSmf& songMixer = e->mixer.getSmfMixer();
        // The reference is taken before the edit and read again after it, so the engine has to
        // keep this same mixer object through every edit.
        songMixer.edited = 1;
        songMixer.editedPan[2] = 1;
        songMixer.mixEdit[2].pan = 20;
        e->setSectionKey(kMainA, 21);
        ASSERT_GE(e->anadInfo.fabriSec.setSecTimeSignature(tTimeSig{0, 6, 8}, kMainA), 0);
        // Read after the user's volumes are set and right before the edit, so a difference in the
        // base afterwards comes from the edit alone.
        const Bases before = basesOf(*e);
        const std::string volumesBefore = volumesText(*e);
        const uint8_t sectionBefore = e->mixer.getStyleVolumeForSection(kMainB, kBass);

        ASSERT_EQ(edit.run(*e), kOk);

        const Bases after = basesOf(*e);
        for (uint32_t j = 0; j < 8; ++j) {
            const uint8_t part = static_cast<uint8_t>(j + 8);
            const uint32_t o = before.whole[j], n = after.whole[j];
            // A base that is unchanged or was 0 keeps the user's number, which also avoids a
            // division by zero. Otherwise the number scales with the base, rounded down and capped
            // at 127. A bass set to 50 whose base goes from 100 to 80 gives 80 * 50 / 100 = 40. A
            // part set to 110 whose base goes from 50 to 100 gives 220, so 127.
            const uint32_t want = o == n || o == 0 ? kSet[j] : std::min<uint32_t>(127, n * kSet[j] / o);
            EXPECT_EQ(e->getStylePartVolume(part), want) << "part " << int(part) << " base " << o << " -> " << n;
            // A volume counts as edited just when it differs from the current base, so a scaled
            // value that happens to equal the new base reads as unedited.
            EXPECT_EQ(e->isStylePartVolumeEdited(part), want != n ? 1 : 0) << "part " << int(part);
        }
        EXPECT_EQ(songMixer.editedPan[2], 1);
        EXPECT_EQ(songMixer.mixEdit[2].pan, 20);
        // With -1 the key and meter checks are left out, while the volume and song mixer checks
        // above still apply.
        if (edit.mainA >= 0) {
            const uint32_t mainA = static_cast<uint32_t>(edit.mainA);
            EXPECT_EQ(e->anadInfo.fabriSec.getSecKeySig(mainA), 21);
            const CSecInfo* a = e->anadInfo.fabriSec.findSecInfo(mainA);
            ASSERT_NE(a, nullptr);
            // Puts both halves of the meter into one number: 6/8 gives 6 * 100 + 8 = 608.
            EXPECT_EQ(a->tsNumerator * 100 + a->tsDenominator, 608);
        }
        // Main B's section: where Main A's went when the two swapped.
        const uint32_t mainB = edit.mainA == static_cast<int>(kMainB) ? kMainA : kMainB;
        std::printf("[ mixer ] %-30s %-32s %-32s %d -> %d\n", edit.what, volumesBefore.c_str(),
                    volumesText(*e).c_str(), sectionBefore, e->mixer.getStyleVolumeForSection(mainB, kBass));
    }
}

// A new analysis and the mixer's own reset are where the user is told the
// edits go.
TEST(EditKeepsUserEdits, AnalysisAndMixerResetDropTheVolumeEdits)
{
    auto e = std::make_unique<orvath>();
    ASSERT_EQ(e->loadSmfBytes(test::realLikeSong(test::realLike::kTypicalSmall), u"song.mid"), kOk);
    ASSERT_EQ(e->analyzeSmf(0, true), kOk) << e->errorString;
    const std::string analysed = volumesText(*e);
    // The steps are void functions because ASSERT_EQ returns from the function it stands in. A
    // failed analysis therefore ends only the step, and the checks after it still run.
    for (const auto& drop : {std::function<void(orvath&)>([](orvath& x) { ASSERT_EQ(x.analyzeSmf(16, false), kOk); }),
                             std::function<void(orvath&)>([](orvath& x) { x.resetMixerEdits(); })}) {
        // Set anew for each step, since the step before has already dropped the volumes and would
        // leave the next one nothing to prove.
        for (uint8_t p = 8; p < 16; ++p)
            e->setStylePartVolume(p, kSet[p - 8u]);
        drop(*e);
        EXPECT_EQ(volumesText(*e), analysed);
        EXPECT_EQ(e->isStylePartVolumeEdited(16), 0);
    }
}

} // namespace
} // namespace tess
