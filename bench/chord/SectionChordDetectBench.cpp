// Section chord detection with consolidation over every section of a
// generated three-minute band song (90 bars at 120 bpm), and the live chord
// recogniser per note event.
#include "ChordDetect/ChordDetect.h"
#include "ChordDetect/Ctv0chdFacade.h"
#include "chord/SectionImages.h"
#include "document/CodeMaps.h"
#include "model/CSmf.h"
#include "model/CSmfUtil.h"
#include "support/SongComposer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace tess;
using namespace tess::test;

// Keeps a section's detector input together: prepare() fills both fields before timing starts, and
// the detector then reads them by reference on each pass, so the list has to outlive the timed
// loop.
struct PreparedSection {
    std::unique_ptr<CSmf> image; // one track, drums left out
    std::vector<uint32_t> judgeTimes;
};

// With one bar for each chord, the repeats add up to 90 bars: ten repeated groups of 4 chords
// played twice give 80, the two fills 2, the intro and the ending 4 each. At 120 bpm a bar of 4/4
// lasts two seconds, hence 180 seconds.
SongComposer threeMinuteSong()
{
    SongComposer song;
    song.tempo(120).keySignature(0, false);
    song.section("Intro A", {"C", "G", "Am", "F"}, Groove::Sparse)
        .repeat("Main A", {"C", "Am", "Dm", "G7"}, 2)
        .repeat("Main B", {"F", "G", "Em", "Am"}, 2, Groove::Busy)
        .section("Fill In BA", {"G7"}, Groove::Fill)
        .repeat("Main A", {"Fmaj7", "Dm7", "Gm7", "C7"}, 2)
        .repeat("Main B", {"Eb", "Cm", "Fm", "Bb"}, 2, Groove::Busy)
        .repeat("Main C", {"A", "F#m", "Bm", "E"}, 2)
        .repeat("Main D", {"D", "Bm", "G", "A7"}, 2, Groove::Busy)
        .repeat("Main A", {"C", "Am", "Dm", "G7"}, 2)
        .repeat("Main B", {"F", "G", "Em", "Am"}, 2)
        .repeat("Main C", {"Am", "Dm", "E7", "Am"}, 2, Groove::Busy)
        .repeat("Main D", {"G", "Em", "C", "D7"}, 2)
        .section("Fill In CA", {"E7"}, Groove::Fill)
        .section("Ending A", {"C", "G7", "C", "C"}, Groove::Sparse);
    return song;
}

std::vector<PreparedSection> prepare(const SongComposer& song)
{
    std::vector<PreparedSection> out;
    const uint16_t d = song.division();
    // A single default signature serves the whole song. The timed benchmark passes the same list
    // to the detector, so change both together.
    const std::vector<tTimeSig> sigs{tTimeSig{}};
    for (const ComposedSection& s : song.sections()) {
        const auto image = sectionImage(song, s.startTick, s.endTick);
        PreparedSection p;
        // The image must exist before the call below, which writes into it through a reference.
        p.image = std::make_unique<CSmf>();
        // A nonzero result drops the section, so the "sections" counter can be lower than the
        // number of sections composed. The mask 0xFDFF has bit 9 clear, which is how the drum
        // channel stays out.
        if (CSmfUtil::collectChordJudgeTimes(*image, 0xFDFF, quantizeStepTicks(d, 4), d, sigs, *p.image, p.judgeTimes))
            continue;
        out.push_back(std::move(p));
    }
    return out;
}

void BM_SectionChordDetectThreeMinuteSong(benchmark::State& state)
{
    const SongComposer song = threeMinuteSong();
    const auto sections = prepare(song);
    const std::vector<tTimeSig> sigs{tTimeSig{}};
    size_t chords = 0;
    for (auto _ : state) {
        // Starts again from zero so that the counter reports the chords of one pass and not a sum
        // that grows with the iteration count.
        chords = 0;
        for (const PreparedSection& p : sections) {
            // A fresh list for each section keeps list.size() below to that section's own chords.
            std::vector<tChordInfo> list;
            const ChordDetect detect(*p.image, p.judgeTimes, song.division(), sigs, 1, list);
            benchmark::DoNotOptimize(detect.result());
            chords += list.size();
        }
    }
    state.counters["bars"] = double(song.bars());
    state.counters["sections"] = double(sections.size());
    state.counters["chords"] = double(chords);
}
BENCHMARK(BM_SectionChordDetectThreeMinuteSong)->Unit(benchmark::kMillisecond);

class NullCallback : public ChordDetectExport::CchdCallbackIF {
public:
    void onChord(char root, char type, char bassRoot, char bassType) override
    {
        // Adding the four arguments makes one value that depends on them all, so the compiler
        // can't discard any of them.
        benchmark::DoNotOptimize(root + type + bassRoot + bassType);
    }
};

void BM_LiveChordPerNoteEvent(benchmark::State& state)
{
    // Declared before the facade, which holds its address, and therefore destroyed after it.
    NullCallback cb;
    ChordDetectExport::Ctv0chdFacade facade(&cb);
    static constexpr char kVoicings[4][4] = {{48, 52, 55, 59}, {45, 52, 57, 60}, {50, 53, 57, 60}, {43, 50, 53, 59}};
    int64_t events = 0;
    for (auto _ : state) {
        for (const auto& v : kVoicings) {
            for (char n : v)
                facade.receiveNoteOn(0, n, 100);
            for (char n : v)
                facade.receiveNoteOff(0, n);
            // Four notes on and four off for each voicing, so 32 events for one pass over the
            // table.
            events += 8;
        }
    }
    state.SetItemsProcessed(events);
    // The inverted rate is elapsed seconds divided by events: 1,000,000 events in 0.5 s give
    // 0.0000005, which the console prints as 500n.
    state.counters["ns_per_event"] =
        benchmark::Counter(double(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LiveChordPerNoteEvent);

} // namespace
