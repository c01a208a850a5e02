// Converting composed songs section by section and laying them out as the
// style's track: order, bar alignment, chords, keys, refused sections, and a
// whole song through the analysis driver into a style file read back.
#include "document/CodeMaps.h"
#include "engine/CSmfStyle.h"
#include "engine/CSection.h"
#include "engine/CasmCombiner.h"
#include "engine/VelbrookCore.h"
#include "engine/analysis/analyzeSMF.h"
#include "engine/orvath.h"
#include "engine/parts/partAssigner.h"
#include "engine/seqBuildUtil.h"
#include "model/CEvntAccessor.h"
#include "model/CTrk.h"
#include "support/SongComposer.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tess::test {
namespace {

// Time and text of one marker, copied out of the events, so a list of them can outlive the track
// and be compared whole.
struct Marker {
    uint32_t time;
    std::string text;
    // The defaulted comparison covers both fields, so an EXPECT_EQ on two marker lists fails on a
    // shifted time as well as on a wrong name.
    bool operator==(const Marker&) const = default;
};

std::vector<Marker> markersOf(const CTrk& track)
{
    // Markers come out in the order of the track's events. Callers compare the list as it stands
    // or take neighbours as neighbouring sections, so sorting or filtering here would change what
    // they test.
    std::vector<Marker> out;
    // 0xFF with type 0x06 is the marker meta event of a Standard MIDI File. Its text is built from
    // pointer and length because the data need not end in a zero byte.
    for (const CEvnt* e : track.getEvents())
        if (e->status() == 0xFF && e->metaType() == 0x06)
            out.push_back({e->time(), std::string(reinterpret_cast<const char*>(e->dataPtr()), e->dataLength())});
    return out;
}

// A loaded song whose section list is filled from the composer (or, with
// `driver`, by the analysis driver), converted as the engine's analysis does.
struct Converted {
    // The engine, its section list, the images and the build values live together here: convert()
    // fills them, and the tests then read them from the same object.
    std::unique_ptr<orvath> engine = std::make_unique<orvath>();
    std::unique_ptr<CSmf[]> images{new CSmf[20]};
    tStyleBuildPrm prm;
    tTempoPrm tempo;

    // The constructor can only use EXPECT, since a fatal gtest assertion needs a function
    // returning void. A song that fails to load is therefore recorded as a failure, and the set-up
    // carries on.
    Converted(const SongComposer& c, bool driver)
    {
        orvath& e = *engine;
        EXPECT_EQ(kOk, e.loadSmfBytes(c.smf(), u"composed"));
        // Emptied first, so that the list holds just what one of the two branches below puts
        // there.
        e.anadInfo.fabriSec.clear();
        if (driver) {
            // The composer knows which channel has the melody, so the flag is set from it, and
            // cleared on the other channels, before the driver runs.
            for (int32_t ch = 0; ch < e.smfInfo.getTrkInfoCount(); ++ch)
                e.smfInfo.setTrkMelo(ch, ch == c.bandChannels().melody);
            // Half of the quantise step, worked out from the song's own division, so it scales
            // with songs of another resolution.
            const auto step = int32_t(quantizeStepTicks(uint16_t(e.smfInfo.division), e.config.qntData.qntLen) / 2);
            const tTimeSig sig{0, c.numerator(), c.denominator()};
            analyzeSMF run(&e.smf, &e.smfInfo, &e.anadInfo, nullptr, &e.secCandidates, &e.config, &sig,
                           analyzeSMF::kFromMarkers, step, e.StyleEnvPrm);
        } else {
            // The composer's exact ranges become the list, all with the song's one time signature.
            // Chords and keys are not filled in here; the tests look for them after the
            // conversion.
            for (const ComposedSection& s : c.sections()) {
                CSecInfo sec;
                sec.name = s.name;
                sec.timeS = int32_t(s.startTick);
                sec.timeE = int32_t(s.endTick);
                sec.tsNumerator = c.numerator();
                sec.tsDenominator = c.denominator();
                e.anadInfo.fabriSec.addSecInfo(sec);
            }
        }
    }

    // Results are spread over several places: the images in their slots, the pickup ticks in prm,
    // and the chords and keys in the engine's own section list. A test that changes a section must
    // do so before this call.
    Result convert(uint32_t options = 0x21)
    {
        orvath& e = *engine;
        return e.parser.analyzeSections(1, e.smf, 1, e.smfInfo, options, std::span<CSmf>(images.get(), 20),
                                        e.mixer, e.anadInfo.fabriSec, prm, tempo);
    }
    // Goes from name to kind to sequence order, which is the slot number. The index is not checked
    // here, so pass names of known kinds. The image can be changed even through a const Converted,
    // because the constness stops at the pointer.
    CSmf& imageOf(const char* name) const { return images[secKindToOrder(CSecInfo::kindOfName(name))]; }
};

SongComposer shortSong()
{
    // One chord makes one bar of 1920 ticks, so the bounds are: Intro A 0 to 3840, Main A to
    // 19200, Fill In AA to 21120, Main B to 36480, Ending A to 40320. Other tests rely on this
    // order and on these lengths.
    SongComposer c(480);
    c.section("Intro A", {"C", "G"}, Groove::Sparse)
        .repeat("Main A", {"C", "Am", "F", "G"}, 2)
        .section("Fill In AA", {"G7"}, Groove::Fill)
        .repeat("Main B", {"F", "G", "Em", "Am"}, 2, Groove::Busy)
        .section("Ending A", {"C", "C"}, Groove::Sparse);
    return c;
}

TEST(SectionConversion, EverySectionGetsItsImageChordsAndKey)
{
    const SongComposer c = shortSong();
    Converted run(c, false);
    ASSERT_EQ(kOk, run.convert());
    const CFabricateSec& list = run.engine->anadInfo.fabriSec;
    for (const ComposedSection& s : c.sections()) {
        SCOPED_TRACE(s.name);
        const CSmf& image = run.imageOf(s.name.c_str());
        // Fatal, because the next line reads track 0 and would have nothing to read in an empty
        // image.
        ASSERT_EQ(16u, image.getTrackCount());
        // Comparing the whole list also proves that no marker of a neighbouring section, and none
        // from the song, was carried into the cut.
        EXPECT_EQ((std::vector<Marker>{{0, s.name}}), markersOf(*image.getTrack(0)));
        const CSecInfo* sec = list.findSecInfo(CSecInfo::kindOfName(s.name));
        ASSERT_NE(nullptr, sec);
        ASSERT_FALSE(sec->chord.empty());
        // One chord per bar in the chart; the first bar's root is found.
        EXPECT_EQ(s.chords.front().root, rootCodeToPitchClass(sec->chord.front().root)) << int(sec->chord.front().root);
        EXPECT_EQ(0, sec->keySigEst); // everything is in C major
        uint32_t notes = 0;
        for (const CTrk* t : image.getTracks())
            for (const CEvnt* e : t->getEvents()) {
                // A note-on with velocity 0 is a note-off in MIDI, so it is not counted.
                notes += e->status() == 0x90 && e->data2() > 0;
                // The end itself is allowed: closing note-offs and the end of track lie exactly at
                // the section's length.
                EXPECT_LE(e->time(), uint32_t(s.endTick - s.startTick));
            }
        EXPECT_GT(notes, 0u);
    }
    // Kinds the list does not have stay empty.
    EXPECT_EQ(0u, run.imageOf("Main C").getTrackCount());
}

TEST(SectionConversion, QuantisingOncePerWindowSetGivesTheSameImages)
{
    const SongComposer c = shortSong();
    Converted shared(c, false);
    ASSERT_EQ(kOk, shared.convert());
    orvath& e = *shared.engine;
    CFabricateSec list = e.anadInfo.fabriSec;
    for (const ComposedSection& s : c.sections()) {
        SCOPED_TRACE(s.name);
        // Converted on its own, quantising the whole song again.
        Converted single(c, false);
        // This image is made without a cache and is the reference for the comparison below.
        CSmf image;
        const int32_t index = single.engine->anadInfo.fabriSec.findSecIndex(CSecInfo::kindOfName(s.name));
        ASSERT_EQ(kOk, single.engine->parser.convertSection(1, single.engine->smf, 1, single.engine->smfInfo, 0x21,
                                                             single.engine->mixer, index,
                                                             single.engine->anadInfo.fabriSec, image, single.prm,
                                                             single.tempo));
        std::vector<uint8_t> a;
        std::vector<uint8_t> b;
        // Compare before the second pass: convert the shared run's section again with a fresh cache.
        CSmf again;
        // Declared inside the loop, so each section starts with an empty cache and the call for
        // section 0 is the one that fills it.
        parseSMF::tQuantCache cache;
        Converted fresh(c, false);
        // Section 0 goes first merely to fill the cache. Its image is not looked at: the next call
        // writes into the same object and has to replace it completely.
        ASSERT_EQ(kOk, fresh.engine->parser.convertSection(1, fresh.engine->smf, 1, fresh.engine->smfInfo, 0x21,
                                                            fresh.engine->mixer, 0, fresh.engine->anadInfo.fabriSec,
                                                            again, fresh.prm, fresh.tempo, &cache));
        // The conversion under test: it finds the cache as section 0 left it. For the first
        // section, index is 0 and the same section is converted twice.
        ASSERT_EQ(kOk, fresh.engine->parser.convertSection(1, fresh.engine->smf, 1, fresh.engine->smfInfo, 0x21,
                                                            fresh.engine->mixer, index,
                                                            fresh.engine->anadInfo.fabriSec, again, fresh.prm,
                                                            fresh.tempo, &cache));
        // Written out as bytes, so that a difference in any track, time or data byte shows. The
        // chords are compared separately, as they are kept in the section list.
        ASSERT_EQ(kOk, image.writeToBytes(a));
        ASSERT_EQ(kOk, again.writeToBytes(b));
        EXPECT_EQ(a, b);
        EXPECT_EQ(single.engine->anadInfo.fabriSec.getSecInfo(index)->chord,
                  fresh.engine->anadInfo.fabriSec.getSecInfo(index)->chord);
    }
}

TEST(SectionConversion, ShortSectionsArePaddedToWholeBars)
{
    // 3.5 bars of 4/4; the pickup is counted at 1920 ticks a bar whatever
    // the song's division.
    struct Row {
        uint16_t division;
        const char* name;
        // Counted in bars of the row's own division: bar 2 begins at tick 3840 at 480, but at 1536
        // at 192.
        int32_t startBar;
        // True when the missing half bar goes in front of the notes, false when it is added after
        // them. In these rows the front is padded for a main at the song's first bar and for
        // intros and fills further in, but not for a main from bar 1.
        bool padded;
    };
    const std::vector<Row> rows = {{480, "Main A", 0, true},      {480, "Main B", 1, false},
                                   {480, "Intro A", 1, true},     {480, "Fill In AA", 2, true},
                                   {192, "Main A", 0, true},      {192, "Main B", 1, false},
                                   {192, "Fill In BB", 2, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " at division " + std::to_string(r.division));
        SongComposer c(r.division);
        c.repeat("Main A", {"C", "F", "G", "C"}, 2);
        const int32_t bar = 4 * r.division;
        Converted run(c, false);
        CFabricateSec& list = run.engine->anadInfo.fabriSec;
        // The composed song is only material here. Its own section is dropped and a single range
        // takes its place, named after the kind under test.
        list.clear();
        CSecInfo sec;
        sec.name = r.name;
        sec.timeS = r.startBar * bar;
        // Three bars and two beats: 6720 ticks at division 480, which must become 7680, and 2688
        // at 192, which must become 3072.
        sec.timeE = sec.timeS + 3 * bar + 2 * r.division;
        list.addSecInfo(sec);
        ASSERT_EQ(kOk, run.convert());
        const CSmf& image = run.imageOf(r.name);
        uint32_t end = 0;
        for (const CTrk* t : image.getTracks())
            end = std::max(end, t->getEvents().back()->time());
        EXPECT_EQ(uint32_t(4 * bar), end);
        // The same 3840 is expected at both divisions, although the silence put in front is 960
        // ticks at 480 and 384 at 192. Do not derive one from the other.
        EXPECT_EQ(r.padded ? 3840u : 0u, run.prm.pickupTicks[CSecInfo::kindOfName(r.name)]);
        // The notes moved by the padding; so did the chords, even on a
        // first track without notes.
        uint32_t firstNote = UINT32_MAX;
        // Starts at the largest value, so an image without any chord event fails the comparison
        // instead of passing as tick 0.
        uint32_t firstChord = UINT32_MAX;
        for (const CTrk* t : image.getTracks())
            for (const CEvnt* e : t->getEvents()) {
                if (e->status() == 0x90 && e->data2() > 0)
                    firstNote = std::min(firstNote, e->time());
                if (e->status() == 0xFF && e->metaType() == 0x7F)
                    firstChord = std::min(firstChord, e->time());
            }
        const uint32_t padding = r.padded ? 2u * r.division : 0u;
        EXPECT_EQ(padding, firstNote);
        EXPECT_EQ(padding, firstChord);
    }
}

TEST(SectionConversion, SongChordEventsAreTakenInsteadOfDetected)
{
    // Chords no detector would find in the composed song: the converted
    // sections carry the song's own, the one in force first at tick 0.
    const SongComposer c = shortSong();
    Converted run(c, false);
    // Main A starts at 3840 and the fill at 19200, so the chords below lie at 0, 4800 and 19300 in
    // the song.
    const uint32_t mainA = c.sections()[1].startTick;
    const uint32_t fill = c.sections()[2].startTick;
    run.engine->smfInfo.chord = {{0, 0x32, 3, 0x7F, 0x7F}, {mainA + 960, 0x35, 1, 0x7F, 0x7F},
                                 {fill + 100, 0x36, 2, 0x7F, 0x7F}};
    ASSERT_EQ(kOk, run.convert());
    const CFabricateSec& list = run.engine->anadInfo.fabriSec;
    const auto chordsOf = [&](const char* name) {
        return list.getSecInfo(list.findSecIndex(uint32_t(CSecInfo::kindOfName(name))))->chord;
    };
    EXPECT_EQ((std::vector<tChordInfo>{{0, 0x32, 3, 0x7F, 0x7F}}), chordsOf("Intro A"));
    // The chord from tick 0 still holds when Main A starts and is moved to its tick 0; the one at
    // 4800 becomes 4800 - 3840 = 960. The fill in turn opens with the chord that Main A ended on.
    EXPECT_EQ((std::vector<tChordInfo>{{0, 0x32, 3, 0x7F, 0x7F}, {960, 0x35, 1, 0x7F, 0x7F}}), chordsOf("Main A"));
    EXPECT_EQ((std::vector<tChordInfo>{{0, 0x35, 1, 0x7F, 0x7F}, {100, 0x36, 2, 0x7F, 0x7F}}), chordsOf("Fill In AA"));
}

TEST(SectionConversion, GivenChordsAreCopiedWithTheOneInForceAtTheStart)
{
    // The chords lie at 0, 2880 and 3940. The second row starts exactly on one, which then stands
    // alone at tick 0 without the chord before it. The third row ends exactly on one, and since
    // the end is exclusive it gets nothing, not even the chord in force.
    const std::vector<tChordInfo> song = {{0, 0x31, 0, 0x7F, 0x7F}, {1920 + 960, 0x35, 0, 0x7F, 0x7F},
                                          {3840 + 100, 0x33, 1, 0x7F, 0x7F}};
    struct Row {
        int32_t s;
        int32_t e;
        std::vector<tChordInfo> expected;
    };
    const std::vector<Row> rows = {
        {1920, 3840, {{0, 0x31, 0, 0x7F, 0x7F}, {960, 0x35, 0, 0x7F, 0x7F}}},
        {2880, 3840, {{0, 0x35, 0, 0x7F, 0x7F}}},
        {3840, 3940, {}}, // no chord event falls in it
        {0, 1920, {{0, 0x31, 0, 0x7F, 0x7F}}},
    };
    for (const Row& r : rows) {
        CSecInfo sec;
        sec.timeS = r.s;
        sec.timeE = r.e;
        // A leftover chord that must be gone afterwards, also in the row that expects an empty
        // list.
        sec.chord = {{5, 1, 1, 1, 1}};
        ASSERT_EQ(kOk, seqBuildUtil::copyGivenChords(song, sec));
        EXPECT_EQ(r.expected, sec.chord) << r.s;
    }
}

TEST(SectionConversion, ManualKeyModeChoosesTheKeyMode)
{
    SongComposer c(480);
    // One flat, major: the signature of F major, which D minor shares. The mode is therefore what
    // tells the manual choice from the song's own key.
    c.keySignature(-1, false).repeat("Main A", {"F", "C", "Dm", "Bb"}, 2);
    Converted run(c, false);
    CSecInfo* sec = run.engine->anadInfo.fabriSec.getSecInfo(0);
    // Mode and key are set before convert(), which reads them from the list and writes its results
    // to the same entry.
    sec->keySigMode = 2;
    sec->keySigMan = 14; // D minor
    ASSERT_EQ(kOk, run.convert());
    const CSecInfo* done = run.engine->anadInfo.fabriSec.getSecInfo(0);
    EXPECT_EQ(5, done->keyRoot);
    EXPECT_EQ(1, done->keyMode);
    EXPECT_EQ(5, done->keySigSmf);
}

TEST(SectionConversion, RangesThatCannotBeCutAreRefusedOverlapsAreNot)
{
    const SongComposer c = shortSong();
    struct Row {
        int32_t s;
        int32_t e;
        uint32_t code;
    };
    const uint32_t end = c.endTick();
    // The intro ends at 3840, so the last row's 5760 reaches one bar into Main A and is still
    // accepted. The refused rows are an empty range, a reversed one and one that starts four bars
    // after the song's end.
    const std::vector<Row> rows = {
        {1920, 1920, nest(fail(0xF), 3)},
        {3840, 1920, nest(fail(0xF), 3)},
        {int32_t(end + 1920 * 4), int32_t(end + 1920 * 5), nest(fail(0xF), 3)},
        {0, 1920 * 3, kOk}, // runs into the next section, as a fill inside its own main does
    };
    for (const Row& r : rows) {
        // A new engine for each row, because the row overwrites the first section's range and a
        // conversion writes to the list.
        Converted run(c, false);
        CSecInfo* sec = run.engine->anadInfo.fabriSec.getSecInfo(0);
        sec->timeS = r.s;
        sec->timeE = r.e;
        CSmf image;
        orvath& e = *run.engine;
        EXPECT_EQ(r.code, uint32_t(e.parser.convertSection(1, e.smf, 1, e.smfInfo, 0x21, e.mixer, 0, e.anadInfo.fabriSec,
                                                          image, run.prm, run.tempo)))
            << r.s << ".." << r.e;
        // Compares to 0 when the start was left as given: a conversion, refused or not, must not
        // move the section in the song.
        EXPECT_EQ(int32_t(0), e.anadInfo.fabriSec.getSecInfo(0)->timeS == r.s ? 0 : 1);
    }
}

// The style file of a converted song: setup measure, then the sections in
// sequence order, read back with their notes inside their ranges and their
// channel tables.
void checkStyle(Converted& run, size_t expectedSections)
{
    // A fatal assertion in this function ends only this function, not the test that called it, so
    // callers keep it as their last step.
    orvath& e = *run.engine;
    CFabricateSec& list = e.anadInfo.fabriSec;
    const partAssigner assigner(&e.config, false, false);
    ASSERT_EQ(kOk, assigner.assignStyleParts(e.smfInfo, list, e.mixer));
    // Copied after the parts are assigned, so that the copy carries them. The mixer keeps a
    // pointer to this copy, so the copy must outlive it and be the same list that buildStyle gets.
    CFabricateSec sections = list;
    mixerMngr mixer(e.mixer, &sections);
    tStyleBuildPrm prm;
    tTempoPrm tempo;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(kOk, e.parser.buildStyle(1, 0, e.smf, mixer, bytes, sections, e.smfInfo, tempo, prm));
    // Combining comes between building and reading back: the channel tables looked for at the end
    // are read from these bytes.
    auto combiner = CasmCombiner::create(2);
    ASSERT_TRUE(combiner->combine(sections, bytes)) << combiner->getMessage();
    CSmfStyle style;
    ASSERT_EQ(kOk, style.readFromBytes(bytes));
    ASSERT_EQ(1u, style.getTracks().size());
    const CTrk& track = *style.getTracks()[0];

    // Section markers in sequence order, each at the end of the previous one.
    std::vector<Marker> sectionMarkers;
    // Markers that name no section kind, such as any in the setup measure, are left out. Otherwise
    // they would count as sections and split the ranges below.
    for (const Marker& m : markersOf(track))
        if (CSecInfo::kindOfName(m.text) < CSecInfo::kNoKind)
            sectionMarkers.push_back(m);
    ASSERT_EQ(expectedSections, sectionMarkers.size());
    // Strictly rising, so a kind that is written twice fails as well as a wrong order.
    for (size_t i = 1; i < sectionMarkers.size(); ++i)
        EXPECT_LT(secKindToOrder(CSecInfo::kindOfName(sectionMarkers[i - 1].text)),
                  secKindToOrder(CSecInfo::kindOfName(sectionMarkers[i].text)));
    const uint32_t trackEnd = track.getEvents().back()->time();
    for (size_t i = 0; i < sectionMarkers.size(); ++i) {
        const uint32_t from = sectionMarkers[i].time;
        // The last section has no marker after it and runs to the last event of the track.
        const uint32_t to = i + 1 < sectionMarkers.size() ? sectionMarkers[i + 1].time : trackEnd;
        const CSecInfo* sec = sections.findSecInfo(CSecInfo::kindOfName(sectionMarkers[i].text));
        ASSERT_NE(nullptr, sec);
        const uint32_t bar = 1920;
        // Rounds the source length up to whole bars of 4/4: 6720 gives (6720 + 1919) / 1920 = 4
        // bars, or 7680, while an exact 1920 stays one bar. It holds for songs at 480 ticks a
        // quarter in 4/4.
        EXPECT_EQ((uint32_t(sec->timeE - sec->timeS) + bar - 1) / bar * bar, to - from) << sectionMarkers[i].text;
        uint32_t notes = 0;
        // The range includes its start and excludes its end, so a note on a border counts for the
        // later section alone.
        for (const CEvnt* ev : track.getEvents())
            if (ev->status() == 0x90 && ev->data2() > 0 && ev->time() >= from && ev->time() < to)
                ++notes;
        EXPECT_GT(notes, 0u) << sectionMarkers[i].text;
    }
    ASSERT_EQ(expectedSections, style.getSections().size());
    for (const CSection* s : style.getSections())
        EXPECT_FALSE(s->getCtabList().empty()) << s->names().front();
}

// The style track of a song with Main A and Fill In AA, as a style (1) and as
// the exported sequence (0).
TEST(SectionConversion, StyleTrackLaysSectionsOutInSequenceOrderAfterTheSetupMeasure)
{
    SongComposer c(480);
    // In the song the main comes first, four bars, then the one-bar fill. The style has to turn
    // them round, so a track that merely kept the song's order would fail.
    c.repeat("Main A", {"C", "Am", "F", "G"}, 1).section("Fill In AA", {"G7"}, Groove::Fill);
    for (uint8_t styleMode : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(styleMode));
        Converted run(c, false);
        ASSERT_EQ(kOk, run.convert());
        orvath& e = *run.engine;
        ASSERT_EQ(kOk, partAssigner(&e.config, false, false).assignStyleParts(e.smfInfo, e.anadInfo.fabriSec, e.mixer));
        CFabricateSec sections = e.anadInfo.fabriSec;
        mixerMngr mixer(e.mixer, &sections);
        tStyleBuildPrm prm;
        tTempoPrm tempo;
        std::vector<uint8_t> bytes;
        ASSERT_EQ(kOk, e.parser.buildStyle(styleMode, 0, e.smf, mixer, bytes, sections, e.smfInfo, tempo, prm));
        CSmf style;
        ASSERT_EQ(kOk, style.readFromBytes(bytes));
        ASSERT_EQ(1u, style.getTrackCount());
        const CTrk& track = *style.getTrack(0);
        std::vector<Marker> named;
        for (const Marker& m : markersOf(track))
            if (CSecInfo::kindOfName(m.text) < CSecInfo::kNoKind)
                named.push_back(m);
        // The setup measure ends on a whole bar; the fill comes first.
        ASSERT_EQ(2u, named.size());
        const uint32_t setupEnd = named[0].time;
        EXPECT_GT(setupEnd, 0u);
        EXPECT_EQ(0u, setupEnd % 1920);
        EXPECT_EQ((std::vector<Marker>{{setupEnd, "Fill In AA"}, {setupEnd + 1920, "Main A"}}), named);
        // One bar of fill and four bars of main after the setup measure.
        EXPECT_EQ(setupEnd + 1920 * 5, track.getEvents().back()->time());
        // Only the exported sequence carries each section's grid code.
        std::vector<std::pair<uint32_t, uint8_t>> grid;
        // Controller 3 on the first channel is the grid code. It is expected on the tick of each
        // section's marker: kind 4 beside Fill In AA and kind 0 beside Main A.
        for (const CEvnt* ev : track.getEvents())
            if (ev->status() == 0xB0 && ev->data1() == 3 && ev->channel() == 0)
                grid.emplace_back(ev->time(), ev->data2());
        if (styleMode == 0)
            EXPECT_EQ((std::vector<std::pair<uint32_t, uint8_t>>{{setupEnd, secKindToGrid(4)},
                                                                {setupEnd + 1920, secKindToGrid(0)}}),
                      grid);
        else
            EXPECT_TRUE(grid.empty());
    }
}

TEST(SectionConversion, ComposedSectionsBecomeAStyleFileReadBackWhole)
{
    const SongComposer c = shortSong();
    Converted run(c, false);
    ASSERT_EQ(kOk, run.convert());
    checkStyle(run, c.sections().size());
}

TEST(SectionConversion, DrivenAnalysisBecomesAStyleFileReadBackWhole)
{
    const SongComposer c = shortSong();
    Converted run(c, true);
    const size_t named = run.engine->anadInfo.fabriSec.sections.size();
    // Without this an analysis that found no section at all would expect zero sections and could
    // pass.
    ASSERT_GT(named, 0u);
    ASSERT_EQ(kOk, run.convert());
    size_t kinds = 0;
    for (const CSecInfo& s : run.engine->anadInfo.fabriSec.sections)
        kinds += s.getSecKind() < CSecInfo::kNoKind;
    checkStyle(run, kinds);
}

} // namespace
// A fill may lie inside a main (its own, after the naming): both are cut
// from the song on their own, and the style builds.
TEST(StyleExport, AFillInsideAMainBuilds)
{
    auto core = std::make_unique<VelbrookCore>();
    const Bytes song = SongComposer()
                           .repeat("Main A", {"C", "Am", "F", "G"}, 2)
                           .section("Fill In AA", {"G7"}, Groove::Fill)
                           .repeat("Main B", {"F", "G", "Em", "Am"}, 2, Groove::Busy)
                           .smf();
    ASSERT_EQ(core->loadSmfBytes(song, u"song.mid"), kOk);
    ASSERT_EQ(core->analyze(0, true), kOk) << core->getErrorString();
    // A reference to the engine's own list, not a copy: the ranges changed below are the ones the
    // style is built from.
    CFabricateSec& list = core->engine.anadInfo.fabriSec;
    CSecInfo* main = nullptr;
    CSecInfo* fill = nullptr;
    // Stops at the first main directly followed by a fill. Writing i + 1 < size() rather than i <
    // size() - 1 matters for an empty list, where the unsigned subtraction would wrap round.
    for (size_t i = 0; i + 1 < list.sections.size() && !fill; ++i) {
        if (list.sections[i].name.starts_with("Main") && list.sections[i + 1].name.starts_with("Fill In")) {
            // Both pointers lead into the vector, so no section may be added or removed while they
            // are in use.
            main = &list.sections[i];
            fill = &list.sections[i + 1];
        }
    }
    // Collected for the failure message alone, to show what the analysis listed when no such pair
    // was found.
    std::string names;
    for (const CSecInfo& sec : list.sections)
        names += sec.name + " " + std::to_string(sec.timeS) + ".." + std::to_string(sec.timeE) + "; ";
    ASSERT_TRUE(main && fill) << "the analysis lists a fill right after a main: " << names;
    // The fill now covers the main's last bar: for a main that ends at 15360 it runs from 13440 to
    // 15360. Both ends coincide, and the main keeps its full range.
    fill->timeS = main->timeE - 1920;
    fill->timeE = main->timeE;
    Bytes out;
    ASSERT_EQ(core->buildStyleImage(true, out), kOk) << core->getErrorString();
    // The string takes its length from the iterators, so zero bytes in the image do not cut it
    // short and the section names can be searched for in the raw file.
    const std::string text(out.begin(), out.end());
    EXPECT_NE(text.find(fill->name), std::string::npos);
    EXPECT_NE(text.find(main->name), std::string::npos);
}

} // namespace tess::test
