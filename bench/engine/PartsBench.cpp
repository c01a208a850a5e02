// Channel analysis, melody choice and part assignment over a 16-channel
// song of 150 bars (about three minutes), and quantisation of that song and
// of one of the largest size a song may have (768,000 bytes).
#include "engine/parts/estimateMelodyPart.h"
#include "engine/parts/partAssigner.h"
#include "engine/parts/quantize.h"
#include "model/CEvntAccessor.h"
#include "support/SongComposer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tess;
using test::SongComposer;

// The band on channels 0-3 and 9, its parts doubled on the other channels.
SongComposer composeSong(uint32_t sectionsOf8Bars, test::Groove groove)
{
    SongComposer song(480);
    song.tempo(200);
    // Eight chords at one per bar make the 8 bars of a section.
    const std::vector<std::string> chart = {"C", "Am", "F", "G7", "Em", "Am", "Dm7", "G7"};
    for (uint32_t s = 0; s < sectionsOf8Bars; ++s)
        song.section(s % 2 ? "Main B" : "Main A", chart, groove);
    // A copy taken before the doubling, because the loop adds notes to the song while it walks
    // this list.
    const std::vector<test::ComposedNote> band = song.notes();
    for (const auto& n : band) {
        // Leaves out the drums on channel 9, which are not doubled.
        if (n.channel > 3)
            continue;
        // Steps by four from the source channel: 0 goes to 4, 8 and 12, while 1 goes to 5 and 13,
        // as 9 is kept for the drums. With the band's own five channels this fills all 16.
        for (uint8_t ch = uint8_t(4 + n.channel); ch < 16; ch = uint8_t(ch + 4)) {
            if (ch == 9)
                continue;
            auto copy = n;
            copy.channel = ch;
            // Shifts by an octave down, none or an octave up: channel 6 gives -12, channel 4 gives
            // 0 and channel 5 gives +12. The band's notes have to lie between 12 and 115 to stay
            // within the MIDI range.
            copy.note = uint8_t(n.note + (ch % 3) * 12 - 12);
            song.note(copy);
        }
    }
    return song;
}

struct Prepared {
    std::unique_ptr<CSmf> song = std::make_unique<CSmf>();
    CInfoSmf info;
    size_t bytes = 0;

    // Fills in by hand the song facts the stages need, without an engine. A song that does not
    // read throws, since there is no flag here for the benchmarks to test.
    explicit Prepared(const SongComposer& composer)
    {
        const auto data = composer.smf();
        bytes = data.size();
        if (song->readFromBytes(data) != kOk)
            throw std::runtime_error("composed song does not read");
        info.division = composer.division();
        info.TS = {tTimeSig{0, 4, 4}};
        // Runs one past the last bar so that the list ends with a closing line: 152 bars give 153
        // entries. The section loops below count on this when they use size() - 1.
        for (uint32_t b = 0; b <= composer.bars(); ++b)
            info.BarLine.push_back(b * composer.barTicks());
        info.FirstNoteOnTime = 0;
        // Derived from the song's end, not read from the notes: a sixteenth of a bar earlier,
        // which is 120 ticks for a bar of 1920.
        info.LastNoteOnTime = int32_t(composer.endTick() - composer.barTicks() / 16);
    }
};

const Prepared& typicalSong()
{
    static const Prepared p(composeSong(19, test::Groove::Normal)); // 152 bars
    return p;
}

const Prepared& largestSong()
{
    static const Prepared p = [] {
        // Goes up in tens of sections until the file reaches 760000 bytes, then down one by one
        // while it is above 768000. The bound of 400 ends the climb even if the size is never
        // reached.
        uint32_t sections = 60;
        for (;;) {
            SongComposer c = composeSong(sections, test::Groove::Busy);
            if (c.smf().size() >= 760000 || sections > 400) {
                while (c.smf().size() > 768000)
                    c = composeSong(--sections, test::Groove::Busy);
                return Prepared(c);
            }
            sections += 10;
        }
    }();
    return p;
}

void BM_ChannelAnalysisAndPartAssignment(benchmark::State& state)
{
    const Prepared& p = typicalSong();
    OrvathConfig config;
    CSmf image;
    // Quantised once, outside the timing; the analysis in the loop reads this image.
    if (quantize().quantizeSong(*p.song, image, p.info, tQntData{}) != kOk)
        state.SkipWithError("quantise");
    CSetupData setup(true);
    for (auto _ : state) {
        // The analysis writes its findings into info.trkInfo, so each iteration takes a fresh copy
        // of the song's info.
        CInfoSmf info = p.info;
        const estimateMelodyPart est(&config);
        // judgeSong works on the channel records judgeImage has just filled, and is not reached if
        // that call fails.
        if (est.judgeImage(image, 1, setup, info, 0, estimateMelodyPart::kAnalyze, info.trkInfo) != kOk ||
            est.judgeSong(info.trkInfo) != kOk)
            state.SkipWithError("analysis");
        // Section records as the section analysis makes them: the song's
        // decisions without the whole song's distribution (not timed).
        state.PauseTiming();
        CFabricateSec list;
        const uint32_t barTicks = 1920;
        std::vector<CTrkInfo> records = info.trkInfo;
        for (CTrkInfo& t : records) {
            t.distribute.clear();
            t.agregate.CountNote.clear();
        }
        // Takes whole groups of 8 bars: with 153 bar lines the last start is 144, which gives 19
        // sections. The list must not be empty, or size() - 1 would wrap round.
        for (uint32_t s = 0; s + 8 <= info.BarLine.size() - 1; s += 8) {
            CSecInfo sec;
            // Alternates the names in the same order as composeSong.
            sec.name = (s / 8) % 2 ? "Main B" : "Main A";
            sec.timeS = int32_t(s * barTicks);
            sec.timeE = int32_t((s + 8) * barTicks);
            sec.trkInfo = records;
            list.addSecInfo(sec);
        }
        state.ResumeTiming();
        // Here the mixer's construction is timed along with the assignment; BM_PartAssignmentOnly
        // builds it while the clock is stopped.
        mixerMngr mixer(&list);
        if (partAssigner(&config, false, false).assignStyleParts(info, list, mixer) != kOk)
            state.SkipWithError("assignment");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_ChannelAnalysisAndPartAssignment)->Unit(benchmark::kMillisecond);

// The two halves apart: channel analysis with melody choice, and part
// assignment on the analysed song.
void BM_ChannelAnalysisOnly(benchmark::State& state)
{
    const Prepared& p = typicalSong();
    OrvathConfig config;
    CSmf image;
    if (quantize([] {}).quantizeSong(*p.song, image, p.info, tQntData{}) != kOk)
        state.SkipWithError("quantise");
    CSetupData setup(true);
    for (auto _ : state) {
        CInfoSmf info = p.info;
        const estimateMelodyPart est(&config);
        if (est.judgeImage(image, 1, setup, info, 0, estimateMelodyPart::kAnalyze, info.trkInfo) != kOk ||
            est.judgeSong(info.trkInfo) != kOk)
            state.SkipWithError("analysis");
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_ChannelAnalysisOnly)->Unit(benchmark::kMillisecond);

void BM_PartAssignmentOnly(benchmark::State& state)
{
    const Prepared& p = typicalSong();
    OrvathConfig config;
    CSmf image;
    if (quantize([] {}).quantizeSong(*p.song, image, p.info, tQntData{}) != kOk)
        state.SkipWithError("quantise");
    CSetupData setup(true);
    // Analysed once before the loop; the iterations share this info and these records, and just
    // the section list is made anew.
    CInfoSmf info = p.info;
    const estimateMelodyPart est(&config);
    if (est.judgeImage(image, 1, setup, info, 0, estimateMelodyPart::kAnalyze, info.trkInfo) != kOk ||
        est.judgeSong(info.trkInfo) != kOk)
        state.SkipWithError("analysis");
    std::vector<CTrkInfo> records = info.trkInfo;
    for (CTrkInfo& t : records) {
        t.distribute.clear();
        t.agregate.CountNote.clear();
    }
    for (auto _ : state) {
        state.PauseTiming();
        CFabricateSec list;
        for (uint32_t s = 0; s + 8 <= info.BarLine.size() - 1; s += 8) {
            CSecInfo sec;
            sec.name = (s / 8) % 2 ? "Main B" : "Main A";
            sec.timeS = int32_t(s * 1920);
            sec.timeE = int32_t((s + 8) * 1920);
            sec.trkInfo = records;
            list.addSecInfo(sec);
        }
        mixerMngr mixer(&list);
        state.ResumeTiming();
        if (partAssigner(&config, false, false).assignStyleParts(info, list, mixer) != kOk)
            state.SkipWithError("assignment");
        benchmark::DoNotOptimize(list);
        // Freeing the section records is kept out of the time by emptying the list before it goes
        // out of scope.
        state.PauseTiming();
        list.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PartAssignmentOnly)->Unit(benchmark::kMillisecond);

void quantizeBench(benchmark::State& state, const Prepared& p)
{
    state.counters["bytes"] = double(p.bytes);
    for (auto _ : state) {
        uint8_t offset = 0;
        const tQntData setting{1, 4, 1, 1};
        tQntData chosen = setting;
        // chooseGrid returns the grid length and hands back the offset through its last argument,
        // so the offset can be stored only after the call. Both replace the values in a copy of
        // the setting, and the song is then quantised with that copy.
        chosen.qntLen = quantize([] {}).chooseGrid(*p.song, p.info, setting, offset);
        chosen.qntOffsetRatio = offset;
        CSmf out;
        if (quantize([] {}).quantizeSong(*p.song, out, p.info, chosen) != kOk)
            state.SkipWithError("quantise");
        benchmark::DoNotOptimize(out);
    }
}

void BM_QuantizeTypicalSong(benchmark::State& state)
{
    quantizeBench(state, typicalSong());
}
BENCHMARK(BM_QuantizeTypicalSong)->Unit(benchmark::kMillisecond);

void BM_QuantizeLargestSong(benchmark::State& state)
{
    // The search for the largest song runs while this argument is evaluated, before the timed loop
    // starts.
    quantizeBench(state, largestSong());
}
BENCHMARK(BM_QuantizeLargestSong)->Unit(benchmark::kMillisecond);

} // namespace
