// Ticks to pixels and back at every zoom level, the fit level, the ruler's
// label spacing and the snaps, on a core whose song facts the tests set.
#include "viewmodels/PositionConverter.h"

#include "devices/sequencer/SongTransport.h"
#include "document/CInfoSmf.h"
#include "ui/viewmodels/ViewModelTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tess {
namespace {

// The distance between the bar lines that setSong writes; expected snap results below are
// multiples of it.
constexpr uint32_t kBar = 1920; // 4/4 at 480 ticks per quarter

// Song facts of `bars` whole bars of 4/4 plus `extra` ticks.
void setSong(VelbrookCore& core, uint32_t bars, uint32_t extra = 0)
{
    // A song of n bars gets n + 1 bar lines, the last one at the end of the last whole bar. With
    // extra ticks the song runs past that line into a bar that has no closing line.
    CInfoSmf& info = *core.getSmfInfo();
    info.division = 480;
    info.TS = {tTimeSig{0, 4, 4}};
    info.BarLine.clear();
    for (uint32_t b = 0; b <= bars; ++b)
        info.BarLine.push_back(b * kBar);
    info.SongLength = static_cast<int32_t>(bars * kBar + extra);
}

TEST(PositionConverter, BeforeAnySongPixelsAreHundredthsOfTicks)
{
    VelbrookCore core;
    PositionConverter conv(&core);
    // Without a song 100 ticks make a pixel, so 12345 gives 123 with the rest cut off.
    EXPECT_EQ(conv.timeToX(12345), 123);
    EXPECT_EQ(conv.xToTime(500), 0) << "no song: every x is tick 0";
    EXPECT_EQ(conv.maxXPosition(), 0);
    EXPECT_EQ(conv.getMaxXPos(), 0);
    EXPECT_EQ(conv.pianoRollWidth(), 1252);
    EXPECT_EQ(conv.contentPianoRollWidth(), 0);
}

TEST(PositionConverter, TicksPerPixelFitTheWholeSongIntoTheView)
{
    struct Case {
        int length;
        int tpp;
    };
    // Ticks per pixel are length / 1252 + 1 in whole numbers. 1251 gives 0 + 1 = 1 and 1252 gives
    // 1 + 1 = 2, so the song never comes out wider than the view, and length 0 still gives a
    // usable divisor of 1.
    for (const Case c : {Case{1'252'000, 1001}, Case{1000, 1}, Case{0, 1}, Case{1251, 1}, Case{1252, 2}}) {
        VelbrookCore core;
        PositionConverter conv(&core);
        conv.setSongLength(c.length);
        EXPECT_EQ(conv.ticksPerPixel(), c.tpp) << c.length;
        EXPECT_LE(conv.timeToX(c.length), 1252) << c.length;
    }
}

TEST(PositionConverter, ZoomLevelsAndTheFitLevel)
{
    VelbrookCore core;
    setSong(core, 6); // 11520 ticks: ten ticks per pixel
    PositionConverter conv(&core);
    conv.updateForSmf();
    ASSERT_EQ(conv.ticksPerPixel(), 10);
    // The factor that stretches the first bar to the view: 1252 x 10 / 1920 = 6.5208333.
    EXPECT_NEAR(conv.fitFactor(), 6.5208333, 1e-6);

    struct Case {
        int asked;
        int zoom;
        int pianoRollWidth;
        int content;
    };
    // Levels double the width from 1252 on, and level 8 uses the fit factor instead: 1252 x 6.5208
    // = 8164. The content width is the roll less one view, 5008 - 1252 = 3756, except at level 0,
    // where it stays 1252. Requests outside 0 to 8 are pulled to the nearer end.
    for (const Case c : {Case{0, 0, 1252, 1252}, Case{1, 1, 2504, 1252}, Case{2, 2, 5008, 3756},
                         Case{-1, 0, 1252, 1252}, Case{9, 8, 8164, 6912}, Case{8, 8, 8164, 6912}}) {
        conv.setZoom(c.asked);
        EXPECT_EQ(conv.zoom(), c.zoom) << c.asked;
        EXPECT_EQ(conv.pianoRollWidth(), c.pianoRollWidth) << c.asked;
        EXPECT_EQ(conv.contentPianoRollWidth(), c.content) << c.asked;
    }
    conv.setZoom(9);
    EXPECT_DOUBLE_EQ(conv.zoomFactor(), conv.fitFactor());
    EXPECT_EQ(conv.timeToX(1920), 1252) << "one bar fills the view at the fit level";
    EXPECT_EQ(conv.xToTime(1252), 1920);
    conv.setZoom(-1);
    EXPECT_DOUBLE_EQ(conv.zoomFactor(), 1.0);
}

TEST(PositionConverter, ZoomChangeSignalsInOrder)
{
    VelbrookCore core;
    setSong(core, 6);
    PositionConverter conv(&core);
    test::SignalRecorder rec(&conv);
    // Set up before the first update, because the count checked below includes the signal from
    // that update as well as the one from setZoom.
    QSignalSpy zoomSpy(&conv, &PositionConverter::zoomChanged);
    conv.updateForSmf();
    // A load emits the four signals of a zoom change and then measureCountChanged once more.
    EXPECT_EQ(rec.names, (QStringList{"zoomChanged", "measureCountChanged", "pianoRollWidthChanged",
                                      "maxXPositionChanged", "measureCountChanged"}));
    rec.clear();
    conv.setZoom(3);
    EXPECT_EQ(rec.names,
              (QStringList{"zoomChanged", "measureCountChanged", "pianoRollWidthChanged", "maxXPositionChanged"}));
    EXPECT_EQ(zoomSpy.count(), 2);
    EXPECT_EQ(conv.measureCount(), 7) << "bar lines of six bars and the end";

    // A page write stores and signals, and recomputes nothing.
    rec.clear();
    // The roll keeps the width of level 3, 1252 x 8, although the stored zoom is now 5. Callers
    // that need the widths to follow have to use setZoom.
    conv.setProperty("zoom", 5);
    EXPECT_EQ(rec.names, QStringList{"zoomChanged"});
    EXPECT_EQ(conv.pianoRollWidth(), 1252 * 8);
    conv.setProperty("zoom", 5);
    EXPECT_EQ(rec.names, QStringList{"zoomChanged"}) << "same value: no signal";
}

TEST(PositionConverter, FirstBarOfLengthZeroOrMissingCountsAs480)
{
    VelbrookCore core;
    PositionConverter conv(&core);
    CInfoSmf& info = *core.getSmfInfo();
    info.SongLength = 4800; // four ticks per pixel
    // No bar line, one, or two at the same tick all leave the first bar without a length. It then
    // counts as 480 ticks, which keeps the fit factor finite.
    for (const auto& bars : {std::vector<uint32_t>{}, std::vector<uint32_t>{0}, std::vector<uint32_t>{0, 0}}) {
        info.BarLine = bars;
        conv.updateForSmf();
        EXPECT_DOUBLE_EQ(conv.fitFactor(), 1252.0 * 4 / 480) << bars.size();
        EXPECT_EQ(conv.measureToX(-1), 0);
        // The count is one past the last valid index; like -1 it gives 0 instead of reading
        // outside the list.
        EXPECT_EQ(conv.measureToX(conv.measureCount()), 0);
    }
}

TEST(PositionConverter, MeasureStepLabelsAtMostSixteenBarsPerView)
{
    struct Case {
        uint32_t bars; // whole bars, plus a little of the next
        int step;
    };
    // The step is the smallest power of two that leaves at most 16 labels in view. For a little
    // over 39 bars a step of 2 would still give 19 or more, so it becomes 4; a little over 16 bars
    // already needs 2.
    for (const Case c : {Case{1, 1}, Case{15, 1}, Case{16, 2}, Case{39, 4}, Case{70, 8}}) {
        VelbrookCore core;
        setSong(core, c.bars, 100);
        PositionConverter conv(&core);
        conv.updateForSmf();
        EXPECT_EQ(conv.measureStep(), c.step) << c.bars;
    }
    VelbrookCore core;
    setSong(core, 39, 100);
    PositionConverter conv(&core);
    conv.updateForSmf();
    conv.setZoom(2); // a quarter of the song in view
    EXPECT_EQ(conv.measureStep(), 1);
    // Bars and beats count from one. Three whole bars and 5 ticks lie in bar 4, and 967 ticks into
    // that bar is past two quarters, so beat 3.
    EXPECT_EQ(conv.timeToMeasure(kBar * 3 + 5), 4);
    EXPECT_EQ(conv.timeToBarBeatText(kBar * 3 + 480 * 2 + 7), QStringLiteral("4.3"));
}

TEST(PositionConverter, WideSongsNeverOverflow)
{
    VelbrookCore core;
    CInfoSmf& info = *core.getSmfInfo();
    info.SongLength = 2'000'000'000;
    info.BarLine = {0, 480};
    PositionConverter conv(&core);
    conv.updateForSmf();
    // 1597445 ticks per pixel times 1252 passes 2^31.
    EXPECT_EQ(conv.xToTime(1252), 2'000'000'000);
    EXPECT_EQ(conv.xToTime(-3), 0);
    conv.setZoom(8);
    // One bar of 480 ticks filling the view makes the roll about 5.2 billion pixels wide, more
    // than an int holds.
    EXPECT_EQ(conv.pianoRollWidth(), std::numeric_limits<int>::max()) << "clamped, not wrapped";
    EXPECT_GE(conv.timeToX(2'000'000'000), 0);
    EXPECT_GE(conv.maxXPosition(), 0);
}

// The song facts handed to the transport, which keeps their address: taken
// back before the core goes (the results say nothing here).
struct SongFacts {
    // Ties the transport's pointers to a scope. An instance must be declared after its core, so
    // that its destructor clears the pointers before the core is destroyed.
    explicit SongFacts(VelbrookCore& core) { (void)LF_Smf_Init(core.getSmf(), core.getSmfMixer(), core.getSmfInfo()); }
    ~SongFacts() { (void)LF_Smf_Init(nullptr, nullptr, nullptr); }
    // Not copyable, because the destructor of a copy would clear the pointers while the first
    // instance still relies on them.
    SongFacts(const SongFacts&) = delete;
    SongFacts& operator=(const SongFacts&) = delete;
};

TEST(PositionConverter, SnapsStopAtTheSongEnd)
{
    VelbrookCore core;
    // The length is 6 x 1920 + 300 = 11820, and the last bar line is at 11520.
    setSong(core, 6, 300); // ends 300 ticks into bar 7
    // Only the song facts matter to the snaps; the empty song has no player.
    const SongFacts facts(core);
    PositionConverter conv(&core);
    conv.updateForSmf();
    const int end = conv.getMaxTick();
    // Half a bar is 960 ticks: 900 past the line goes back to it and 1000 goes on to the next.
    EXPECT_EQ(conv.getSnapTimeNear(kBar + 900), static_cast<int>(kBar));
    EXPECT_EQ(conv.getSnapTimeNear(kBar + 1000), static_cast<int>(2 * kBar));
    // The second argument picks the side: 0 gives the line before the tick, 1 the line after it.
    EXPECT_EQ(conv.getSnapTime(kBar + 5, 0, 0), static_cast<int>(kBar));
    EXPECT_EQ(conv.getSnapTime(kBar + 5, 1, 0), static_cast<int>(2 * kBar));
    EXPECT_EQ(conv.getSnapTimeNear(end + 5000), end);
    EXPECT_EQ(conv.getSnapTime(end - 10, 1, 0), end) << "the next bar line lies past the end";
    // A drag from bar 1 to inside bar 3 to the right ends on bar 3's end.
    EXPECT_EQ(conv.getDragUpdateSnapTime(0, static_cast<int>(kBar), static_cast<int>(2 * kBar + 10), 0, 0),
              static_cast<int>(3 * kBar));
    // With 2 as the last argument the length is fixed, so a pointer at tick 10 still gives two
    // whole bars from the start.
    EXPECT_EQ(conv.getDragUpdateSnapTime(0, 0, 10, 0, 2), static_cast<int>(2 * kBar)) << "exactly two bars";
    EXPECT_EQ(conv.getDragUpdateSnapTimeNear(0, 0, static_cast<int>(kBar + 100), 1, 0), static_cast<int>(kBar));
    EXPECT_EQ(conv.getDragUpdateSnapTime(0, 0, end + 9000, 0, 0), end);
}

// A handle dragged dx pixels moves its boundary by the whole bars nearest
// the distance, from the boundary, at every zoom.
TEST(PositionConverter, DraggedBoundaryMovesByTheBarsDragged)
{
    VelbrookCore core;
    setSong(core, 40);
    // Declared after the core, so the transport lets go of the song facts before they are
    // destroyed.
    const SongFacts facts(core);
    PositionConverter conv(&core);
    conv.updateForSmf();
    const int from = static_cast<int>(10 * kBar);
    for (int zoom : {0, 3, 8}) {
        conv.setZoom(zoom);
        // Measured through the converter, so the pixel distances below suit each zoom.
        const double barPx = conv.timeToX(from + static_cast<int>(kBar)) - conv.timeToX(from);
        struct Case {
            double bars; // dragged, in bars
            int moved;   // bars the boundary moves
        };
        // At zoom 0 a pixel is 62 ticks and a bar about 31 pixels. Dragging 0.4 bars is 12 pixels
        // or 744 ticks, under half a bar, so nothing moves; 0.6 bars is 19 pixels or 1178 ticks
        // and moves one. Negative distances mirror this.
        for (const Case c : {Case{1, 1}, Case{-1, -1}, Case{0.4, 0}, Case{-0.4, 0}, Case{0.6, 1}, Case{-0.6, -1},
                             Case{2.45, 2}, Case{-3, -3}}) {
            const int dx = static_cast<int>(std::lround(c.bars * barPx));
            EXPECT_EQ(conv.dragBoundary(0, from, dx), from + c.moved * static_cast<int>(kBar))
                << "zoom " << zoom << ", " << c.bars << " bars (" << dx << " px)";
        }
        // Starting one bar in, a drag of five bars to the left would pass the start and stops at
        // tick 0.
        EXPECT_EQ(conv.dragBoundary(0, static_cast<int>(kBar), static_cast<int>(-5 * barPx)), 0) << "not before the song";
        EXPECT_EQ(conv.dragBoundary(0, from, 0), from);
    }
}

TEST(PositionConverter, LabelWidthAndScratchList)
{
    VelbrookCore core;
    PositionConverter conv(&core);
    // A lower bound rather than an exact width, because the text's advance depends on the font of
    // the machine.
    EXPECT_GT(conv.sectionLabelMinWidth(), 16 + 30) << "the text plus 16";
    const QList<int> list = conv.getList();
    ASSERT_EQ(list.size(), 100);
    EXPECT_EQ(list.front(), 0);
    EXPECT_EQ(list.back(), 99);
    EXPECT_DOUBLE_EQ(conv.scrollContentCoef(), 0.0);

    TrackInfoViewModel track;
    EXPECT_EQ(track.zoom(), 3);
    track.onZoomChanged(4);
    EXPECT_EQ(track.zoom(), 4);
    // The scale is two to the power of the zoom: level 4 gives 16.
    EXPECT_EQ(track.zoomScale(), 16);
}

} // namespace
} // namespace tess
