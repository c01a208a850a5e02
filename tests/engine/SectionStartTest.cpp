// What a section holds at its first tick in the exported style: one tempo,
// key, meter and chord each, the song's own at that tick, also where the song
// sets them at the very tick the section starts; Main A's tempo is the one
// the window shows.
#include "engine/CSmfStyle.h"
#include "engine/ModelMode.h"
#include "engine/VelbrookCore.h"
#include "engine/analysis/analyzeSMF.h"
#include "model/CSmf.h"
#include "model/CTrk.h"
#include "model/MidiBytes.h"
#include "support/RealLikeSongs.h"
#include "support/SongComposer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

using test::Bytes;
using test::Groove;
using test::SongComposer;

// A section's first tick in the style, as read back.
struct FirstTick {
    std::vector<uint32_t> bpm;     // tempo events, whole BPM
    std::vector<int> keys;         // accidentals * 2 + minor
    std::vector<int> meters;       // numerator * 100 + denominator
    int chords = 0;
    std::map<uint8_t, std::vector<uint8_t>> banks; // channel: bank MSB values
};

int keyCode(int sharps, bool minor)
{
    return sharps * 2 + (minor ? 1 : 0);
}

std::string listed(const std::vector<int>& values)
{
    std::string s;
    for (int v : values)
        s += (s.empty() ? "" : ",") + std::to_string(v);
    return "[" + s + "]";
}

// One line per section, for the record of what a conversion gives.
void show(const char* what, const std::map<std::string, FirstTick>& sections, uint16_t tempoMainA)
{
    std::string line;
    for (const auto& [name, f] : sections)
        line += name + " " + listed(std::vector<int>(f.bpm.begin(), f.bpm.end())) + " key " + listed(f.keys) + "; ";
    std::printf("[ first ticks ] %s: Main A %u BPM; %s\n", what, tempoMainA, line.c_str());
}

std::map<std::string, FirstTick> firstTicks(const Bytes& style)
{
    CSmfStyle smf;
    EXPECT_EQ(smf.readFromBytes(style), kOk);
    std::map<std::string, FirstTick> out;
    const CTrk* track = smf.getTrack(0);
    if (!track)
        return out;
    std::map<uint32_t, std::string> starts;
    for (const CEvnt* e : track->getEvents())
        if (e->status() == midi::kMeta && e->metaType() == midi::kMetaMarker && e->time() > 0)
            starts[e->time()] = std::string(e->dataPtr(), e->dataPtr() + e->dataLength());
    for (const CEvnt* e : track->getEvents()) {
        const auto at = starts.find(e->time());
        if (at == starts.end())
            continue;
        FirstTick& f = out[at->second];
        const uint8_t* d = e->dataPtr();
        if (e->status() == 0xB0 && e->data1() == 0) {
            f.banks[e->channel()].push_back(e->data2());
        } else if (e->status() != midi::kMeta) {
            continue;
        } else if (e->metaType() == midi::kMetaTempo && e->dataLength() == 3) {
            f.bpm.push_back(uint32_t(std::lround(60e6 / double(d[0] << 16 | d[1] << 8 | d[2]))));
        } else if (e->metaType() == midi::kMetaKeySignature && e->dataLength() == 2) {
            f.keys.push_back(keyCode(int8_t(d[0]), d[1] == 1));
        } else if (e->metaType() == midi::kMetaTimeSignature && e->dataLength() == 4) {
            f.meters.push_back(d[0] * 100 + (1 << d[1]));
        } else if (e->metaType() == 0x7F) {
            ++f.chords;
        }
    }
    return out;
}

struct Converted {
    std::map<std::string, FirstTick> sections;
    std::map<std::string, int32_t> starts; // the section's first tick in the song
    uint16_t tempoMainA = 0;
};

// A family's whole environment: format, Main count, fills, meter rule.
struct Family {
    const char* name;
    StyleEnvPrm env;
};
const Family kFamilies[] = {
    {"upper family (SFF2, four Mains)", HoxleyModelMode().getStyleEnvPrm()},
    {"lower family (SFF1, two Mains)", LidwenModelMode().getStyleEnvPrm()},
};

Converted convert(const Bytes& song, const StyleEnvPrm& env)
{
    const test::TempFolder folder("tess-section-start");
    auto core = std::make_unique<VelbrookCore>();
    core->setStyleEnvPrm(env);
    Converted c;
    EXPECT_EQ(core->loadSmfBytes(song, u"song.mid"), kOk) << core->getErrorString();
    EXPECT_EQ(core->analyze(analyzeSMF::kFromMarkers, true), kOk) << core->getErrorString();
    c.tempoMainA = core->getTempoMainA();
    for (const CSecInfo& sec : core->getAnadInfo()->fabriSec.sections)
        c.starts[sec.name] = sec.timeS;
    const auto path = folder.path() / "out.sty";
    EXPECT_EQ(core->exportStyle(path.u16string()), kOk) << core->getErrorString();
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    c.sections = firstTicks(bytes);
    return c;
}

// The song's own values per section start, and how the tick-0 events come.
struct Case {
    const char* what;
    bool twiceAtZero;     // a default-looking 120 and C major first, then the song's, all at tick 0
    bool waltzAtMainB;    // Main B starts with its own tempo, key and 3/4 meter
};

constexpr int32_t kMainBStart = 9 * 1920;

SongComposer compose(const Case& c)
{
    SongComposer s;
    if (c.twiceAtZero)
        s.tempo(120).keySignature(0, false);
    s.tempo(140).timeSignature(4, 4).keySignature(-3, true); // C minor
    s.repeat("Main A", {"Cm", "Fm", "G7", "Cm"}, 2).section("Fill In AA", {"G7"}, Groove::Fill);
    if (c.waltzAtMainB)
        s.tempo(96).keySignature(2, false).timeSignature(3, 4);
    s.repeat("Main B", {"D", "G", "A7", "D"}, 2, Groove::Busy).section("Ending A", {"D", "A7", "D", "D"});
    return s;
}

// The song's own tempo, key and meter events at one tick, as read back.
FirstTick songMetaAt(const Bytes& song, uint32_t tick)
{
    CSmf smf;
    EXPECT_EQ(smf.readFromBytes(song), kOk);
    FirstTick f;
    const CTrk* track = smf.getTrack(0);
    if (!track)
        return f;
    for (const CEvnt* e : track->getEvents()) {
        if (e->time() != tick || e->status() != midi::kMeta)
            continue;
        const uint8_t* d = e->dataPtr();
        if (e->metaType() == midi::kMetaTempo && e->dataLength() == 3)
            f.bpm.push_back(uint32_t(std::lround(60e6 / double(d[0] << 16 | d[1] << 8 | d[2]))));
        else if (e->metaType() == midi::kMetaKeySignature && e->dataLength() == 2)
            f.keys.push_back(keyCode(int8_t(d[0]), d[1] == 1));
        else if (e->metaType() == midi::kMetaTimeSignature && e->dataLength() == 4)
            f.meters.push_back(d[0] * 100 + (1 << d[1]));
    }
    return f;
}

TEST(SectionStart, EverySectionStartsWithTheSongsOwnTempoKeyAndMeterOnce)
{
    const Case cases[] = {
        {"tempo and key once at tick 0", false, false},
        {"a default-looking tempo and key before the song's at tick 0", true, false},
        {"once at tick 0, and a new tempo, key and meter where Main B starts", false, true},
        {"twice at tick 0, and a new tempo, key and meter where Main B starts", true, true},
    };
    for (const Case& c : cases) {
        const SongComposer composed = compose(c);
        const Bytes song = composed.smf();
        // The song holds what the row names: Main B's first tick carries the
        // new tempo, key and meter together, or none of them.
        ASSERT_EQ(composed.sections().at(2).name, "Main B");
        ASSERT_EQ(composed.sections().at(2).startTick, uint32_t(kMainBStart));
        const FirstTick atMainB = songMetaAt(song, kMainBStart);
        EXPECT_EQ(atMainB.bpm, c.waltzAtMainB ? std::vector<uint32_t>{96} : std::vector<uint32_t>{});
        EXPECT_EQ(atMainB.keys, c.waltzAtMainB ? std::vector<int>{keyCode(2, false)} : std::vector<int>{});
        EXPECT_EQ(atMainB.meters, c.waltzAtMainB ? std::vector<int>{304} : std::vector<int>{});
        for (const Family& family : kFamilies) {
            SCOPED_TRACE(std::string(c.what) + ", " + family.name);
            const Converted got = convert(song, family.env);
            show((std::string(c.what) + " (" + family.name + ")").c_str(), got.sections, got.tempoMainA);
            EXPECT_EQ(140, got.tempoMainA);
            ASSERT_TRUE(got.sections.count("Main A"));
            ASSERT_TRUE(got.sections.count("Main B"));
            EXPECT_EQ(kMainBStart, got.starts.at("Main B"));
            for (const auto& [name, f] : got.sections) {
                SCOPED_TRACE(name);
                ASSERT_TRUE(got.starts.count(name));
                const bool waltz = c.waltzAtMainB && got.starts.at(name) >= kMainBStart;
                // A fill whose first track plays a rhythm part keeps no meta
                // events of its own; every other section has one of each.
                const bool fill = name.rfind("Fill", 0) == 0;
                const std::vector<uint32_t> bpm{waltz ? 96u : 140u};
                const std::vector<int> key{waltz ? keyCode(2, false) : keyCode(-3, true)};
                if (!fill || !f.bpm.empty()) {
                    EXPECT_EQ(bpm, f.bpm);
                }
                if (!fill || !f.keys.empty()) {
                    EXPECT_EQ(key, f.keys);
                }
                // Every section has the song's meter (the setup measure holds
                // it), so no header writes one, and the song's own meter
                // event at Main B's first tick stays out.
                EXPECT_TRUE(f.meters.empty());
                EXPECT_LE(f.chords, 1);
            }
        }
    }
}

// The real-like songs whose first section starts at the first tick: the
// song's tempo and key at every section start, its voice in every channel
// start, and Main A's tempo as the song has it there.
TEST(SectionStart, RealLikeSongsStartingAtTheFirstTick)
{
    for (std::string_view name : {test::realLike::kStartAtZero, test::realLike::kStartAtZeroTwice}) {
        SCOPED_TRACE(name);
        const Converted got = convert(test::realLikeSong(name), kFamilies[0].env);
        show(std::string(name).c_str(), got.sections, got.tempoMainA);
        EXPECT_EQ(std::lround(test::realLike::kStartBpm), got.tempoMainA);
        ASSERT_TRUE(got.sections.count("Main A"));
        EXPECT_EQ(0, got.starts.at("Main A"));
        for (const auto& [section, f] : got.sections) {
            SCOPED_TRACE(section);
            ASSERT_EQ(1u, f.bpm.size());
            ASSERT_EQ(1u, f.keys.size());
            EXPECT_EQ(keyCode(-1, false), f.keys[0]); // F major
            // The song's kit is what the drums play from the first tick on.
            if (f.banks.count(9)) {
                EXPECT_EQ(127, f.banks.at(9).back());
            }
        }
    }
}

} // namespace
} // namespace tess
