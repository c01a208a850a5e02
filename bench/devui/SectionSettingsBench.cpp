// The section settings dialog's costs: building it (about a thousand
// selector entries, its palette, both views) and one redisplay of a section
// and channel, as the section and channel selectors cause.
#include "devui/dialogs/dlgConfigSecTrk.h"
#include "engine/VelbrookCore.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace tess {
namespace {

struct Fixture {
    // Lays 20 sections of 7680 ticks, four bars of 4/4, end to end. They reach tick 153600, within
    // the song's 192000. Tracks 8 to 15 get a part equal to their own index; the lower eight keep
    // the default.
    Fixture()
    {
        CInfoSmf& info = *core.getSmfInfo();
        info.division = 480;
        info.SongLength = 192000;
        info.TS = {tTimeSig{0, 4, 4}};
        sections.resize(20);
        for (size_t i = 0; i < sections.size(); ++i) {
            CSecInfo& s = sections[i];
            s.trkInfo.resize(16);
            s.timeS = static_cast<int32_t>(i * 7680);
            s.timeE = s.timeS + 7680;
            for (size_t c = 0; c < 8; ++c)
                s.trkInfo[c + 8].asgn.part = static_cast<uint8_t>(8 + c);
        }
    }
    // The dialog receives the addresses of this fixture's members, so the fixture must outlive it.
    // Both benchmarks declare the fixture first for that reason.
    std::unique_ptr<dlgConfigSecTrk> make()
    {
        return std::make_unique<dlgConfigSecTrk>(&core, core.getSmfInfo(), &core.engine.config, &slot, &channel,
                                                 &sections, dlgConfigSecTrk::AuditionLink{}, &root, &type, &bass,
                                                 &bass);
    }
    VelbrookCore core;
    std::vector<CSecInfo> sections;
    int slot = 3;
    uint8_t channel = 9;
    uint8_t root = 0x31, type = 0, bass = 127;
};

// The dialog goes out of scope in every pass, so its destruction is timed along with its
// construction.
void BM_SectionSettingsConstruct(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        auto dlg = f.make();
        benchmark::DoNotOptimize(dlg.get());
    }
}
BENCHMARK(BM_SectionSettingsConstruct)->Unit(benchmark::kMillisecond);

// Reuses one dialog built ahead of the loop. Slot and channel don't change, so each pass
// redisplays the same selection.
void BM_SectionSettingsRefresh(benchmark::State& state)
{
    Fixture f;
    auto dlg = f.make();
    for (auto _ : state)
        dlg->refreshSectionTrack();
}
BENCHMARK(BM_SectionSettingsRefresh)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tess
