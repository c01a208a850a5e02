// Loading a song gives the same result as the recorded one, byte for byte:
// song information, track records with their statistics and distributions,
// the melody marks, the three song images, the grid choice and the mixers.
// Guards the load path's speed-ups, which must never change what it makes.
// TESS_PRINT_LOAD_DIGESTS=1 prints the digests to record new ones.
#include "engine/orvath.h"
#include "support/SongComposer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tess {
namespace {

class Digest {
public:
    void bytes(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            m_h ^= b[i];
            m_h *= 0x100000001B3ull;
        }
    }
    void num(int64_t v) { bytes(&v, sizeof v); }
    void lines(const tXmlLines& ls)
    {
        num(static_cast<int64_t>(ls.size()));
        for (const std::string& l : ls)
            bytes(l.data(), l.size());
    }
    uint64_t value() const { return m_h; }

private:
    uint64_t m_h = 0xCBF29CE484222325ull;
};

void addImage(Digest& d, const CSmf& image)
{
    std::vector<uint8_t> out;
    d.num(image.writeToBytes(out));
    d.num(static_cast<int64_t>(out.size()));
    d.bytes(out.data(), out.size());
}

void addTrack(Digest& d, const CTrkInfo& t)
{
    const CTrkAgregate& a = t.agregate;
    d.num(t.role);
    d.num(t.enable);
    d.num(t.melo);
    // Working values the document does not store.
    for (int64_t v : {int64_t{a.monoMelo}, int64_t{a.multiMeloCount}, int64_t{a.meloSeq}, int64_t{a.meloSeqCount},
                      int64_t{a.hasLowNote}, int64_t{a.minNote}, int64_t{a.maxNote}})
        d.num(v);
    d.num(static_cast<int64_t>(a.usedNotes.size()));
    d.bytes(a.usedNotes.data(), a.usedNotes.size());
    d.num(static_cast<int64_t>(a.CountNote.size()));
    for (const tCountNote& c : a.CountNote) {
        d.num(c.numNote);
        d.bytes(c.NoteNo.data(), sizeof c.NoteNo);
        d.num(c.area);
        d.num(static_cast<int64_t>(c.rhythm.size()));
        d.bytes(c.rhythm.data(), c.rhythm.size() * sizeof(uint16_t));
    }
    d.num(static_cast<int64_t>(a.DBC.size()));
    for (const tNoteBar& n : a.DBC) {
        d.num(n.note);
        d.num(n.bar);
    }
    d.num(static_cast<int64_t>(t.distribute.bars.size()));
    for (const CDistributeInfo::tBar& bar : t.distribute.bars) {
        d.num(static_cast<int64_t>(bar.size()));
        for (const CDistributeInfo::tStepRow& row : bar)
            d.bytes(row.data(), row.size());
    }
    d.num(static_cast<int64_t>(t.labels.size()));
    for (const CNoteAlncLabel& l : t.labels) {
        d.num(l.label);
        d.num(l.subLabel);
        d.num(l.pattern);
        d.num(static_cast<int64_t>(l.members.size()));
    }
}

// Digest of everything a load leaves in the engine, and the load's result.
uint64_t loadDigest(const test::Bytes& song, Result& loaded)
{
    orvath engine;
    Digest d;
    loaded = engine.loadSmfBytes(song, u"digest");
    d.num(loaded);
    tXmlLines info, mix;
    d.num(engine.smfInfo.writeXml(info));
    d.lines(info);
    d.num(engine.mixer.writeXml(mix));
    d.lines(mix);
    for (const CTrkInfo& t : engine.smfInfo.trkInfo)
        addTrack(d, t);
    addImage(d, engine.srcImage);
    addImage(d, engine.smf);
    addImage(d, engine.smfQnt);
    const tQntData& q = engine.config.qntData;
    for (int64_t v : {int64_t{q.qntEnable}, int64_t{q.qntLen}, int64_t{q.qntSlitRatio}, int64_t{q.qntOffsetRatio},
                      int64_t{engine.config.songKey}, int64_t{engine.editTempo}, int64_t{engine.tempoMainA}})
        d.num(v);
    return d.value();
}

test::SongComposer band(uint16_t division)
{
    return test::SongComposer(division);
}

// A long song of every groove: `times` rounds of a 16-bar chart.
test::Bytes longSong(int times, bool swing, uint16_t division)
{
    test::SongComposer s(division);
    s.tempo(128).swing(swing);
    s.repeat("Main A", {"C", "Am", "F", "G7"}, times, test::Groove::Busy)
        .repeat("Main B", {"Dm7", "G7", "Em", "A7"}, times, test::Groove::Normal)
        .repeat("Main C", {"F", "Fm", "C", "G"}, times, test::Groove::Busy)
        .repeat("Main D", {"Bb", "F", "Gm", "C7"}, times, test::Groove::Sparse);
    return s.smf();
}

// Every channel busy, with its own step, length and spread off the grid:
// `bars` bars of a band played on all 16 channels on top of a composed song.
test::Bytes denseSong(uint32_t bars, uint16_t division)
{
    test::SongComposer s(division);
    s.tempo(120).repeat("Main A", {"C", "F"}, 1);
    const uint32_t bar = 4u * division;
    for (uint8_t ch = 0; ch < 16; ++ch) {
        const uint32_t step = ch == 9 ? division / 4u : division / 2u;
        for (uint32_t t = 0, i = 0; t < bars * bar; t += step, ++i) {
            // Small spreads around the grid, as a played part has.
            const uint32_t spread = (i * 37u + ch * 11u) % 23u;
            const uint32_t at = t + (i % 3 == 0 ? spread : 0);
            const uint8_t note = ch == 9 ? static_cast<uint8_t>(35 + i % 12)
                                         : static_cast<uint8_t>(36 + (i * 7u + ch * 5u) % 48u);
            s.note({at, step - step / 8 - spread / 2, ch, note, static_cast<uint8_t>(60 + i % 50)});
        }
    }
    return s.smf();
}

struct DigestCase {
    const char* name;
    test::Bytes song;
};

std::vector<DigestCase> cases()
{
    using test::Groove;
    std::vector<DigestCase> c;
    c.push_back({"pop 4/4 at 480",
                 band(480)
                     .tempo(120)
                     .section("Intro A", {"C", "G"}, Groove::Sparse)
                     .section("Main A", {"C", "Am", "F", "G7"})
                     .section("Fill In AA", {"G7"}, Groove::Fill)
                     .section("Main B", {"F", "G", "Em", "Am"}, Groove::Busy)
                     .section("Ending A", {"C"})
                     .smf()});
    c.push_back({"waltz 3/4 at 96, flats",
                 band(96)
                     .tempo(96)
                     .timeSignature(3, 4)
                     .keySignature(-2, false)
                     .section("Intro A", {"Bb", "F"}, Groove::Sparse)
                     .section("Main A", {"Bb", "Gm", "Eb", "F7"})
                     .section("Fill In AA", {"F7"}, Groove::Fill)
                     .section("Ending A", {"Bb"})
                     .smf()});
    c.push_back({"swing 4/4 at 480",
                 band(480)
                     .tempo(140)
                     .swing(true)
                     .section("Main A", {"Dm7", "G7", "Cmaj7", "A7"})
                     .section("Main B", {"Dm7", "G7", "Cmaj7", "Cmaj7"}, Groove::Busy)
                     .smf()});
    c.push_back({"6/8 at 384, minor",
                 band(384)
                     .tempo(100)
                     .timeSignature(6, 8)
                     .keySignature(3, true)
                     .section("Main A", {"F#m", "D", "A", "E"})
                     .section("Main B", {"Bm", "F#m", "E", "E"}, Groove::Sparse)
                     .smf()});
    c.push_back({"5/4 at 1920, no markers, tempo change",
                 band(1920)
                     .tempo(110)
                     .timeSignature(5, 4)
                     .markers(false)
                     .section("Main A", {"E", "A", "B7"})
                     .tempoChange(90)
                     .section("Main B", {"C#m", "A", "B"}, Groove::Busy)
                     .smf()});
    c.push_back({"format 0 at 240, note-offs, release gap",
                 band(240)
                     .zeroVelocityNoteOffs(false)
                     .releaseGap(-30)
                     .section("Main A", {"G", "C", "D7", "G"})
                     .section("Fill In AA", {"D7"}, Groove::Fill)
                     .smf0()});
    c.push_back({"swing at 256", band(256).swing(true).section("Main A", {"C", "F", "G", "C"}, Groove::Busy).smf()});
    c.push_back({"long straight song", longSong(12, false, 480)});
    c.push_back({"long swung song", longSong(12, true, 480)});
    c.push_back({"long song at 96", longSong(30, false, 96)});
    c.push_back({"three minutes on 16 channels", denseSong(90, 480)});
    c.push_back({"largest song on 16 channels", denseSong(800, 480)});
    return c;
}

// Recorded from the load before its speed-ups, in the order of cases().
const uint64_t kRecorded[] = {
    0x63B5539F91EC6D90ull, // pop 4/4 at 480 (2774 bytes)
    0x698BB3BBABB982E5ull, // waltz 3/4 at 96, flats (1140 bytes)
    0xEA00024C70F72FB8ull, // swing 4/4 at 480 (2478 bytes)
    0xB5F8B993FA643A98ull, // 6/8 at 384, minor (1670 bytes)
    0xF7EF95ED700878FBull, // 5/4 at 1920, no markers, tempo change (2288 bytes)
    0x4D01E21D96A45C5Full, // format 0 at 240, note-offs, release gap (1206 bytes)
    0xE62EBB943DBAECF5ull, // swing at 256 (1373 bytes)
    0x50CC1FA4DF1DB975ull, // long straight song (45409 bytes)
    0x39BDA4E3B34C8783ull, // long swung song (48097 bytes)
    0x01F83B9C7CA031A9ull, // long song at 96 (107428 bytes)
    0x32D5F7BEDFDE34A0ull, // three minutes on 16 channels (84891 bytes)
    0xF272EEAE09896B28ull, // largest song on 16 channels (749451 bytes)
};

TEST(SongLoadDigest, LoadResultsStayAsRecorded)
{
    const std::vector<DigestCase> all = cases();
    ASSERT_EQ(all.size(), std::size(kRecorded));
    const bool print = std::getenv("TESS_PRINT_LOAD_DIGESTS") != nullptr;
    for (std::size_t i = 0; i < all.size(); ++i) {
        Result loaded = kOk;
        const uint64_t got = loadDigest(all[i].song, loaded);
        EXPECT_EQ(loaded, kOk) << all[i].name;
        if (print)
            std::printf("    0x%016llXull, // %s (%zu bytes)\n", static_cast<unsigned long long>(got), all[i].name,
                        all[i].song.size());
        else
            EXPECT_EQ(got, kRecorded[i]) << all[i].name;
    }
}

} // namespace
} // namespace tess
