// The detail windows on the project of a typical analysed song: the
// detail-edit OK (part choice, snapshot, push), the detail-parameter OK
// (write-back, section re-analysis, snapshot, push) and a whole re-analysis
// step; and the voice list: parsing a 3,000-entry list and one lookup of
// all 16 channels.
#include "app/BuiltInResources.h"
#include "editing/DetailEditWindow.h"
#include "editing/DetailParameterModel.h"
#include "editing/DetailParameterWindow.h"
#include "editing/PartChSettingModel.h"
#include "editing/ReanalyzeSettingWindow.h"
#include "editing/SMFMixerModel.h"
#include "NoViews.h"
#include "editing/SectionEditViews.h"
#include "editing/VoiceListReader.h"
#include "engine/VelbrookCore.h"
#include "support/ProjectState.h"
#include "viewmodels/PlayerController.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace tess;

using bench::NoViews;

struct Rig {
    VelbrookCore core;
    QUndoStack stack;
    NoViews views;
    PlayerController player{nullptr, nullptr, &core};
    std::shared_ptr<DetailEdit::DetailEditWindow> detail;
    std::unique_ptr<DetailEdit::DetailParameterWindow> parameter;
    std::unique_ptr<DetailEdit::ReanalyzeSettingWindow> reanalysis;
};

Rig* rigOf(benchmark::State& state)
{
    static std::unique_ptr<Rig> rig = [] {
        registerBuiltInResources();
        auto r = std::make_unique<Rig>();
        const test::SongComposer song = test::typicalSong();
        if (r->core.loadSmfBytes(song.smf(), u"typical") != kOk || test::fillAnalysis(r->core.engine, song) != kOk)
            return std::unique_ptr<Rig>();
        r->detail = std::make_shared<DetailEdit::DetailEditWindow>(nullptr, &r->stack, &r->player, &r->views, &r->core);
        r->parameter = std::make_unique<DetailEdit::DetailParameterWindow>(nullptr, &r->views, r->detail, &r->stack,
                                                                           &r->player, &r->core);
        r->reanalysis = std::make_unique<DetailEdit::ReanalyzeSettingWindow>(nullptr, &r->stack, &r->player, &r->core);
        return r;
    }();
    if (!rig)
        state.SkipWithError("song did not load");
    return rig.get();
}

// Open, choose Bass for another channel each time, OK.
void BM_DetailEditOk(benchmark::State& state)
{
    Rig* rig = rigOf(state);
    if (!rig)
        return;
    int channel = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig->detail->open();
        rig->detail->partModel()->setChPartList(channel, 2);
        channel = (channel + 1) % 4;
        state.ResumeTiming();
        rig->detail->mixerModel()->onTapOKButton();
    }
}
BENCHMARK(BM_DetailEditOk)->Unit(benchmark::kMillisecond);

// A cell opened (start document taken), one limit changed, OK.
void BM_DetailParameterOk(benchmark::State& state)
{
    Rig* rig = rigOf(state);
    if (!rig)
        return;
    int hiKey = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig->parameter->openCell(3 + 15 * 1); // Main A, the bass channel
        rig->parameter->model()->mainZone_hiKeysUpdate(hiKey);
        hiKey = (hiKey + 1) % 12;
        state.ResumeTiming();
        rig->parameter->onTapOKButton();
    }
}
BENCHMARK(BM_DetailParameterOk)->Unit(benchmark::kMillisecond);

// The whole song analysed again as one undo step.
void BM_Reanalysis(benchmark::State& state)
{
    Rig* rig = rigOf(state);
    if (!rig)
        return;
    rig->reanalysis->update();
    for (auto _ : state)
        rig->reanalysis->onTapReanalyeButton();
}
BENCHMARK(BM_Reanalysis)->Unit(benchmark::kMillisecond);

// 3,000 voices in groups of 50, each with its own bank and program.
std::string voiceListText()
{
    std::string text = "[tessaline parse file]\n[parser version 0001]\n[define patchnames]\n";
    for (int i = 0; i < 3000; ++i) {
        if (i % 50 == 0)
            text += "[g1]Group " + std::to_string(i / 50) + "\n[g2]Sub\n";
        text += "[p3," + std::to_string(i % 128) + "," + std::to_string(i / 128) + "," + std::to_string(i % 7) +
                "]Regular Voice number " + std::to_string(i) + "\n";
    }
    return text + "[end]\n";
}

void BM_ParseVoiceList(benchmark::State& state)
{
    const std::string text = voiceListText();
    size_t entries = 0;
    for (auto _ : state) {
        const VoiceList list = VoiceListReader::parse(text);
        entries = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_ParseVoiceList)->Unit(benchmark::kMicrosecond);

// Sixteen channels, half of them found late in the list and half not at all
// (the worst case: the whole list is scanned).
void BM_FindVoices(benchmark::State& state)
{
    const VoiceList list = VoiceListReader::parse(voiceListText());
    std::vector<int32_t> msb(16), lsb(16), pro(16);
    for (int ch = 0; ch < 16; ++ch) {
        const int i = ch < 8 ? 2900 + ch : 0;
        msb[static_cast<size_t>(ch)] = ch < 8 ? i / 128 : 99;
        lsb[static_cast<size_t>(ch)] = i % 7;
        pro[static_cast<size_t>(ch)] = i % 128;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(VoiceListReader::findVoices(list, msb, lsb, pro));
}
BENCHMARK(BM_FindVoices)->Unit(benchmark::kMicrosecond);

} // namespace
