// The open road on a typical three-minute song of 16 channels and on the
// largest song file the engine takes (768,000 bytes): load, analysis and each
// refresh step of the time-axis models; the piano roll at about 100,000
// notes; the marker strip with 5,000 chords.
#include "../engine/BenchSongs.h"

#include "document/CInfoSmf.h"
#include "engine/VelbrookCore.h"
#include "model/CEvnt.h"
#include "model/CSmf.h"
#include "model/CTrk.h"
#include "viewmodels/MarkerViewModel.h"
#include "viewmodels/PartPanelViewModel.h"
#include "viewmodels/PianoRollViewModel.h"
#include "viewmodels/PositionConverter.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/SectionLabelViewModel.h"
#include "viewmodels/SectionViewModel.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace tess;

// Font metrics need a GUI application; the benchmark main makes none.
void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_ui";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals are gone before a static
    // application's destructor would run.
    static QGuiApplication* const app = new QGuiApplication(argc, argv);
    (void)app;
}

std::vector<uint8_t> songBytes(bool largest)
{
    static const std::vector<uint8_t> typical = bench::typicalSixteenChannelSong().smf();
    static const std::vector<uint8_t> large = bench::largestSong(true).smf();
    return largest ? large : typical;
}

std::unique_ptr<VelbrookCore> analysed(bool largest)
{
    auto core = std::make_unique<VelbrookCore>();
    if (core->loadSmfBytes(songBytes(largest), u"bench.mid") != kOk || core->analyze(0, true) != kOk)
        return nullptr;
    return core;
}

// The time-axis models as the window holds them.
struct Models {
    bool gui = (ensureGuiApplication(), true);
    VelbrookCore* core;
    PositionConverter conv{core};
    SectionViewModel sections{core};
    ScreenArrangement arrangement{&conv, &sections, nullptr};
    PartPanelViewModel panel{&labels, &conv};
    SectionLabelViewModel labels{&sections, core, &conv, &arrangement, &panel};
    MarkerViewModel markers{core, &conv};
    PianoRollViewModel roll{&conv};
    explicit Models(VelbrookCore* c) : core(c) {}
};

void BM_SongLoad(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = songBytes(state.range(0) != 0);
    for (auto _ : state) {
        VelbrookCore core;
        if (core.loadSmfBytes(bytes, u"bench.mid") != kOk)
            state.SkipWithError("load failed");
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_SongLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SongAnalysis(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = songBytes(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto core = std::make_unique<VelbrookCore>();
        if (core->loadSmfBytes(bytes, u"bench.mid") != kOk)
            state.SkipWithError("load failed");
        state.ResumeTiming();
        if (core->analyze(0, true) != kOk)
            state.SkipWithError("analysis failed");
    }
}
BENCHMARK(BM_SongAnalysis)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each refresh step of the time axis after a load, in the window's order.
void BM_RefreshSteps(benchmark::State& state)
{
    static const std::unique_ptr<VelbrookCore> typical = analysed(false);
    static const std::unique_ptr<VelbrookCore> large = analysed(true);
    VelbrookCore* core = state.range(0) != 0 ? large.get() : typical.get();
    if (!core) {
        state.SkipWithError("no song");
        return;
    }
    Models m(core);
    (void)m.markers.setDisplayMode(MarkerViewModel::kChord); // in range
    const int step = static_cast<int>(state.range(1));
    for (auto _ : state) {
        switch (step) {
        case 0: m.conv.updateForSmf(); break;
        case 1: m.roll.updateForSmf(core->getSmf()); break;
        case 2: m.sections.updateForSmf(core->findFirstSection()); break;
        case 3: m.labels.updateForSmf(core->findFirstSection()); break;
        default: m.markers.updateForSmf(); break;
        }
    }
    static const char* const kNames[] = {"converter", "piano roll", "sections", "section labels", "markers"};
    state.SetLabel(std::string(state.range(0) ? "768000 bytes: " : "typical: ") + kNames[step]);
    if (step == 1) {
        qsizetype ints = 0;
        for (int ch = 0; ch < 16; ++ch)
            ints += m.roll.lane(0, ch).size();
        state.counters["notes"] = static_cast<double>(ints / 4);
    }
}
BENCHMARK(BM_RefreshSteps)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond);

// A song image of `notes` notes spread over the 16 channels, a quarter note
// each, four sounding at a time per channel.
std::unique_ptr<CSmf> manyNotes(int notes)
{
    auto song = std::make_unique<CSmf>();
    for (int ch = 0; ch < 16; ++ch)
        (void)song->push(new CTrk); // takes ownership
    for (int i = 0; i < notes; ++i) {
        const auto ch = static_cast<uint32_t>(i % 16);
        const auto start = static_cast<uint32_t>(i / 16) * 120;
        const auto note = static_cast<uint8_t>(36 + (i * 7) % 60);
        for (const auto& [time, vel] : {std::pair{start, 100}, std::pair{start + 480, 0}}) {
            auto* e = new CEvnt;
            (void)e->setStatus(0x90); // setters cannot fail
            (void)e->setTime(time);
            (void)e->setDataBytes(note, static_cast<uint8_t>(vel), 0, 0);
            (void)song->getTrack(ch)->insertEvent(e);
        }
    }
    return song;
}

void BM_PianoRollBuild(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    const std::unique_ptr<CSmf> song = manyNotes(notes);
    VelbrookCore core;
    core.getSmfInfo()->SongLength = notes / 16 * 120 + 480;
    core.getSmfInfo()->BarLine = {0, 1920};
    PositionConverter conv(&core);
    conv.updateForSmf();
    PianoRollViewModel roll(&conv);
    for (auto _ : state)
        roll.updateForSmf(song.get());
    // Nine levels of four ints per note.
    state.counters["list_MB"] = 9.0 * 4 * sizeof(int) * notes / 1e6;
}
BENCHMARK(BM_PianoRollBuild)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MarkerRebuildChords(benchmark::State& state)
{
    ensureGuiApplication();
    VelbrookCore core;
    CInfoSmf& info = *core.getSmfInfo();
    info.SongLength = 5000 * 480;
    for (uint32_t i = 0; i < 5000; ++i)
        info.chord.push_back({i * 480, static_cast<uint8_t>(0x31 + i % 7), static_cast<uint8_t>(i % 59),
                              static_cast<uint8_t>(0x31 + (i + 3) % 7), 0});
    PositionConverter conv(&core);
    conv.updateForSmf();
    MarkerViewModel markers(&core, &conv);
    (void)markers.setDisplayMode(MarkerViewModel::kChord); // in range
    for (auto _ : state)
        markers.updateMarkers();
}
BENCHMARK(BM_MarkerRebuildChords)->Unit(benchmark::kMillisecond);

} // namespace
