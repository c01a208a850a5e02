// The developer time line's costs: one track-lane paint of a dense 16-track
// song (the lane repaints on every 100 ms position report), the manager's
// rescale, and a 100-bar ruler paint.
#include "app/ui/Ui_MainWindow.h"
#include "devui/tables/mainUiCtrl.h"
#include "devui/timeline/KvSyncScrollBox.h"
#include "devui/timeline/RulerView.h"
#include "devui/timeline/TrackView.h"
#include "devui/timeline/scroolAreaMngr.h"
#include "engine/VelbrookCore.h"
#include "model/CSmf.h"
#include "model/CTrk.h"
#include "support/EventBuilders.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMainWindow>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace tess {
namespace {

constexpr int32_t kDivision = 480;
constexpr uint32_t kTracks = 16;

// A song near the 768000-byte limit: 16 tracks of sixteenth notes with
// chords and sections over its whole length. Returns the written size.
size_t fillDenseSong(VelbrookCore& core, uint32_t notesPerTrack)
{
    CInfoSmf& info = *core.getSmfInfo();
    info.division = kDivision;
    info.TS = {tTimeSig{0, 4, 4}};
    core.getMixer()->getSetup().setTimeSig(tTimeSig{0, 4, 4});
    // A sixteenth, 120 ticks at this division.
    const uint32_t step = kDivision / 4;
    for (uint32_t t = 0; t < kTracks; ++t) {
        auto* trk = new CTrk;
        for (uint32_t i = 0; i < notesPerTrack; ++i) {
            const uint32_t on = i * step;
            // Note 10 of track 3 gives (70 + 15) % 60 = 25, so 61. The range is 36 to 95.
            const auto note = static_cast<uint8_t>(36 + (i * 7 + t * 5) % 60);
            // Appending puts the time order in the caller's hands: each note ends at on + 110,
            // ahead of the next one at on + 120. Keep it so when adding events.
            discard(trk->appendEvent(test::newEvent(on, 0x90, static_cast<uint8_t>(t), note, 100)), "bench");
            discard(trk->appendEvent(test::newEvent(on + step - 10, 0x80, static_cast<uint8_t>(t), note, 0)), "bench");
        }
        discard(core.getSmf()->push(trk), "bench");
    }
    // With 5990 notes this is 718800 ticks, a little over 374 bars of 1920.
    const uint32_t length = notesPerTrack * step;
    info.SongLength = static_cast<int32_t>(length);
    for (uint32_t b = 0; b < length; b += 4 * kDivision)
        info.BarLine.push_back(b);
    // Eight-bar sections, every track given a part.
    const char* names[] = {"Main A", "Main B", "Main C", "Main D"};
    // Sections start at ticks 0, 15360, 30720 and 46080. A shorter song stops at the first start
    // that isn't inside it.
    for (uint32_t s = 0; s * 8 * 4 * kDivision < length && s < 4; ++s) {
        CSecInfo sec;
        sec.name = names[s];
        sec.timeS = static_cast<int32_t>(s * 8 * 4 * kDivision);
        sec.timeE = sec.timeS + 8 * 4 * kDivision;
        sec.trkInfo.resize(16);
        // Parts run from 8 to 15 twice, so tracks 3 and 11 both get part 11.
        for (uint32_t c = 0; c < 16; ++c)
            sec.trkInfo[c].asgn.part = static_cast<uint8_t>(8 + c % 8);
        core.getAnadInfo()->fabriSec.sections.push_back(sec);
    }
    // Written out to learn its size, which the paint benchmark reports; the bytes are then
    // dropped.
    std::vector<uint8_t> bytes;
    discard(core.getSmf()->writeToBytes(bytes), "bench");
    return bytes.size();
}

// The initialiser of bytes fills the core, so core has to stay declared before it.
struct DenseSong {
    std::unique_ptr<VelbrookCore> core = std::make_unique<VelbrookCore>();
    size_t bytes = fillDenseSong(*core, 5990);
};

// Shared by the track paint and the rescale, neither of which changes the sections. Surface fills
// a core of its own because it replaces them.
DenseSong& song()
{
    static DenseSong s;
    return s;
}

// One paint of the visible page (1000 x 485 pixels, as the box shows it) at
// the given magnification, scrolled to the middle of the song.
void BM_TrackViewPaint(benchmark::State& state)
{
    DenseSong& s = song();
    const int magnification = static_cast<int>(state.range(0));
    TrackView view;
    // Scale and magnification are set before contentWidth() is asked for, since the widget's size
    // and the page position are both taken from it.
    view.setCore(s.core.get());
    view.setRowHeight(30);
    view.setTimeScale(static_cast<uint32_t>(s.core->getSmfInfo()->SongLength));
    view.setMagnification(magnification);
    view.rebuildItems();
    view.resize(view.contentWidth(), static_cast<int>(kTracks) * 30);
    // Centres the 1000-pixel page: a width of 6000 starts it at 2500. A width of 800 would give
    // -100, so it is held at 0.
    const int left = std::max(0, view.contentWidth() / 2 - 500);
    const QRect page(left, 0, 1000, 485);
    QImage img(page.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // DrawChildren on its own leaves out the window background, so this fill supplies it and
        // wipes the previous pass. It is part of the timing.
        img.fill(Qt::white);
        // The region limits painting to the page, and its top left corner lands on the image's
        // origin.
        view.render(&img, QPoint(), QRegion(page), QWidget::DrawChildren);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["song_bytes"] = static_cast<double>(s.bytes);
}
// One run for each magnification, 1 and 13; the argument arrives through state.range(0).
BENCHMARK(BM_TrackViewPaint)->Arg(1)->Arg(13)->Unit(benchmark::kMillisecond);

void BM_Rescale(benchmark::State& state)
{
    DenseSong& s = song();
    KvSyncScrollBox box;
    box.resize(1000, 640);
    box.show(); // a hidden lane does not repaint
    // Declared ahead of the manager, as is the box, so both are still alive when the manager is
    // destroyed.
    QComboBox sections;
    scroolAreaMngr mngr(&box, s.core.get(), &sections);
    // The views are built before they are connected.
    mngr.buildViews();
    mngr.connectViews();
    // The window must be exposed before a repaint draws anything.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    const auto end = static_cast<unsigned>(s.core->getSmfInfo()->SongLength);
    for (auto _ : state)
        mngr.rescale(end, kDivision);
}
BENCHMARK(BM_Rescale)->Unit(benchmark::kMillisecond);

void BM_RulerPaint100Bars(benchmark::State& state)
{
    auto core = std::make_unique<VelbrookCore>();
    core->getSmfInfo()->division = kDivision;
    // The change to 3/4 comes at tick 92160, after 48 bars of 1920 ticks. From there a bar is 1440
    // ticks, so the ruler has to draw two bar widths.
    core->getSmfInfo()->TS = {tTimeSig{0, 4, 4}, tTimeSig{48 * 1920, 3, 4}};
    RulerView ruler;
    ruler.setCore(core.get());
    const uint32_t length = 100 * 4 * kDivision;
    ruler.setTimeScale(length);
    ruler.setMagnification(4);
    // tickToX() depends on the scale and magnification, so the width is worked out after both are
    // set.
    ruler.resize(ruler.tickToX(length) + 10, 23);
    QImage img(ruler.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        img.fill(Qt::white);
        // An empty region makes Qt render the whole widget.
        ruler.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_RulerPaint100Bars)->Unit(benchmark::kMillisecond);

// The developer surface over a 16-track song with 20 sections (every kind)
// and 500 section candidates.
struct Surface {
    // Members are destroyed in reverse order: the controller goes first, while the form, window
    // and core it was built on still exist. Keep it last.
    std::unique_ptr<VelbrookCore> core = std::make_unique<VelbrookCore>();
    QMainWindow window;
    Ui_MainWindow form;
    std::unique_ptr<mainUiCtrl> ctrl;

    Surface()
    {
        fillDenseSong(*core, 5990);
        core->getSmfInfo()->trkInfo.resize(16);
        auto& sections = core->getAnadInfo()->fabriSec.sections;
        // A copy, not a reference, because clear() destroys the element it is taken from.
        const CSecInfo model = sections.front();
        sections.clear();
        const char* kinds[] = {"Main A", "Main B", "Main C", "Main D", "Fill In AA", "Fill In BB", "Fill In CC",
                               "Fill In DD", "Intro A", "Intro B", "Intro C", "Intro D", "Ending A", "Ending B",
                               "Ending C", "Ending D", "Fill In AB", "Fill In BA", "Fill In CD", "Fill In DC"};
        // Every kind spans four bars, 7680 ticks, so the last of the 20 ends at tick 153600, well
        // inside the song.
        for (int k = 0; k < 20; ++k) {
            CSecInfo sec = model;
            sec.name = kinds[k];
            sec.timeS = k * 4 * 1920;
            sec.timeE = sec.timeS + 4 * 1920;
            sections.push_back(sec);
        }
        // Candidates start a bar apart and last four, so neighbours overlap. Number 25 runs from
        // 48000 to 55680, with 3 and 1 as its last two values.
        for (uint32_t i = 0; i < 500; ++i)
            core->getSectionCandidates()->push_back({i * 1920, (i + 4) * 1920, "cand", i % 11, int32_t(i % 4)});
        // The form's widgets have to exist before the controller is given the form.
        form.setupUi(&window);
        ctrl = std::make_unique<mainUiCtrl>(&form, core.get());
        window.show();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
};

// The surface is built ahead of the loop, so filling the song and laying out the window aren't
// timed.
void BM_RefreshAll(benchmark::State& state)
{
    Surface s;
    for (auto _ : state)
        s.ctrl->refreshAll(true);
}
BENCHMARK(BM_RefreshAll)->Unit(benchmark::kMillisecond);

// Takes a new surface of its own, so its 500 candidates don't depend on which benchmarks ran
// before.
void BM_CandidateTableUpdate(benchmark::State& state)
{
    Surface s;
    for (auto _ : state)
        s.ctrl->candidateTable().updateTable();
}
BENCHMARK(BM_CandidateTableUpdate)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tess

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is built, so this has to come
    // first. A value already set by the user is kept, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The benchmarks create widgets, so the application object must exist before they run and stay
    // alive until they have finished.
    QApplication app(argc, argv);
    // Takes the flags it knows out of argv, so whatever is left over makes the next check print it
    // and end with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
