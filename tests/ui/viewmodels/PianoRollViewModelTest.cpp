// Note rectangles of the channel lanes at every zoom level, and the part
// panel's placement beside a section label.
#include "viewmodels/PianoRollViewModel.h"

#include "model/CEvnt.h"
#include "model/CSmf.h"
#include "model/CTrk.h"

#include "viewmodels/PartPanelViewModel.h"
#include "viewmodels/PositionConverter.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/SectionLabelViewModel.h"
#include "viewmodels/SectionViewModel.h"
#include "ui/viewmodels/ViewModelTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tess {
namespace {

// One event of a hand-built track (status type without channel).
struct Ev {
    uint32_t time;
    uint8_t status;
    uint8_t note;
    uint8_t velocity;
};

// A song image of 16 channel tracks, as the engine keeps a song; channel 0
// plays `events`, channel 2 one plain note, channel 1 nothing.
std::unique_ptr<CSmf> laneSong(const std::vector<Ev>& events)
{
    auto song = std::make_unique<CSmf>();
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_EQ(song->push(new CTrk), kOk);
    const auto add = [&](int ch, const Ev& e) {
        auto* ev = new CEvnt;
        (void)ev->setStatus(e.status); // setters cannot fail
        (void)ev->setChannel(static_cast<uint8_t>(ch));
        (void)ev->setTime(e.time);
        (void)ev->setDataBytes(e.note, e.velocity, 0, 0);
        EXPECT_EQ(song->getTrack(static_cast<uint32_t>(ch))->appendEvent(ev), kOk);
    };
    for (const Ev& e : events)
        add(0, e);
    add(2, {3500, 0x90, 48, 100});
    add(2, {5420, 0x80, 48, 0});
    return song;
}

TEST(PianoRollViewModel, NoteRectanglesOfEveryLevel)
{
    VelbrookCore core;
    core.getSmfInfo()->SongLength = 5420;
    core.getSmfInfo()->BarLine = {0, 1920};
    PositionConverter conv(&core);
    conv.updateForSmf();
    const auto song = laneSong({
        {0, 0x90, 127, 100},    {480, 0x80, 127, 0}, // top pitch
        {480, 0x90, 60, 100},   {960, 0x80, 60, 0},  // middle C
        {960, 0x90, 0, 100},    {1920, 0x90, 0, 0},  // bottom pitch, ended by velocity 0
        {2000, 0x90, 64, 100},  {2000, 0x80, 64, 0}, // starts and ends at one tick
        {2400, 0x90, 72, 100},  {2880, 0x90, 72, 90}, {3360, 0x80, 72, 0}, // restarted
        {3400, 0x80, 50, 0},                          // ends nothing
        {3500, 0x90, 40, 100},                        // never ends
        {3600, 0xB0, 7, 100},                         // not a note
    });
    PianoRollViewModel roll(&conv);
    QSignalSpy spy(&roll, &PianoRollViewModel::noteCoordinateListChanged);
    roll.updateForSmf(song.get());
    EXPECT_EQ(spy.count(), 1);
    ASSERT_EQ(roll.noteCoordinateList().size(), 9);
    for (const QVariant& level : roll.noteCoordinateList())
        EXPECT_EQ(level.toList().size(), 16);

    for (int level : {0, 3, 8}) {
        const double f = conv.factorOfLevel(level);
        const auto x = [&](int t) { return conv.tickToX(t, f); };
        const QList<int> expected{
            x(0),    0,  x(480) - x(0),     1, // note 127
            x(480),  9,  x(960) - x(480),   1, // note 60
            x(960),  18, x(1920) - x(960),  1, // note 0
            x(2000), 9,  1,                 1, // note 64: one tick, width 1
            x(2880), 8,  x(3360) - x(2880), 1, // note 72 from its second start
        };
        EXPECT_EQ(roll.lane(level, 0), expected) << "level " << level;
        EXPECT_TRUE(roll.lane(level, 1).isEmpty());
        EXPECT_EQ(roll.lane(level, 2), (QList<int>{x(3500), 11, x(5420) - x(3500), 1}));
    }
    EXPECT_GT(roll.lane(8, 0)[2], roll.lane(0, 0)[2]) << "the fit level is wider";
    EXPECT_TRUE(roll.lane(9, 0).isEmpty());
    EXPECT_TRUE(roll.lane(0, 16).isEmpty());

    roll.updateForSmf(nullptr);
    EXPECT_TRUE(roll.lane(0, 0).isEmpty()) << "no song: empty lanes";
}

TEST(PianoRollViewModel, LanesOfALoadedSong)
{
    auto core = test::analysedCore();
    ASSERT_TRUE(core);
    PositionConverter conv(core.get());
    conv.updateForSmf();
    PianoRollViewModel roll(&conv);
    roll.updateForSmf(core->getSmf());
    // The composer's band: melody 0, bass 1, chords 2, arpeggio 3, drums 9.
    for (int ch : {0, 1, 2, 3, 9})
        EXPECT_GT(roll.lane(0, ch).size(), 16) << ch;
    EXPECT_TRUE(roll.lane(0, 5).isEmpty());
    EXPECT_EQ(roll.lane(8, 1).size(), roll.lane(0, 1).size()) << "every level holds every note";
    EXPECT_LE(roll.lane(0, 1).back(), 1) << "one pixel high";
}

struct Panel {
    VelbrookCore core;
    PositionConverter conv{&core};
    SectionViewModel sections{&core};
    ScreenArrangement sa{&conv, &sections, nullptr};
    SectionLabelViewModel labels{&sections, &core, &conv, &sa, &panel};
    PartPanelViewModel panel{&labels, &conv};
    Panel()
    {
        core.getSmfInfo()->SongLength = 12000; // ten ticks per pixel
        test::addSection(core, "Main A", 0, 1920);         // label 0..192
        test::addSection(core, "Ending A", 10080, 12000);  // label 1008..1200, near the end
        conv.updateForSmf();
        sections.updateForSmf(0);
        labels.updateForSmf(0);
    }
};

TEST(PartPanelViewModel, OpensBesideTheLabelAndTogglesOnTheSameChannel)
{
    Panel p;
    test::SignalRecorder rec(&p.panel);
    p.panel.open(0, 15);
    EXPECT_EQ(rec.names, (QStringList{"sectionIDChanged", "xChanged", "yChanged", "visibleChanged"}));
    EXPECT_TRUE(p.panel.visible());
    EXPECT_EQ(p.panel.x(), 192) << "right of the label";
    EXPECT_EQ(p.panel.y(), 437);
    p.panel.open(0, 13);
    EXPECT_EQ(p.panel.y(), 416);
    EXPECT_TRUE(p.panel.visible());
    rec.clear();
    p.panel.open(0, 13);
    EXPECT_FALSE(p.panel.visible()) << "a second open hides it";
    EXPECT_EQ(rec.names, QStringList{"visibleChanged"});

    p.panel.open(12, 2);
    EXPECT_EQ(p.panel.x(), 1008 - 132) << "left of a label near the song end";
    EXPECT_EQ(p.panel.y(), 64);

    // Slots and channels from a stale page change nothing.
    rec.clear();
    for (auto [s, t] : {std::pair{-1, 0}, std::pair{20, 0}, std::pair{0, -1}, std::pair{0, 16}})
        p.panel.open(s, t);
    EXPECT_TRUE(rec.names.isEmpty());
    EXPECT_EQ(p.panel.sectionID(), 12);

    // These sections hold no tracks: the panel says so and assigns nothing.
    QList<QList<int>> assigned;
    p.panel.setPartAssigner([&](int s, int t, int part) { assigned.append({s, t, part}); });
    EXPECT_EQ(p.panel.refusal(), QStringLiteral("Channel 3 has no notes in Ending I, so it cannot play a part there."));
    p.panel.decidePart(10);
    EXPECT_TRUE(assigned.isEmpty());
    EXPECT_FALSE(p.panel.visible());
    QSignalSpy visible(&p.panel, &PartPanelViewModel::visibleChanged);
    p.panel.close();
    EXPECT_EQ(visible.count(), 0) << "closing a closed panel says nothing";
    p.panel.open(0, 1);
    p.labels.updatePartAndTrackLists();
    EXPECT_FALSE(p.panel.visible()) << "the label lane closes it when its lists change";
}

} // namespace
} // namespace tess
