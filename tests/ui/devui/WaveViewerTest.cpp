// The waveform viewer's slots: steps, zooms, scroll bars, thresholds,
// section markers, the section picker and the play toggle.
#include "devui/dialogs/wavViewer.h"
#include "engine/analysis/CAnadInfo.h"

#include "DevuiFixtures.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tess {
namespace {

// Drives the waveform viewer through its slots and reads the result back from the dialog, the
// plots and its signals. The fixture builds the dialog over an analysis, a player and a row of
// plots that the test owns, so a test can change these and see what the dialog passes on. Views
// and thresholds are set directly before the slot or spin box under test acts on them. The picker
// opens a modal dialog, so its answer has to be arranged before the call.
struct Viewer {
    CAnadInfo analysis;
    wavPlayer player;
    // The dialog gets pointers to these elements, so the vector must not be resized once it is
    // built.
    std::vector<wavPlot> plots = std::vector<wavPlot>(11);
    std::unique_ptr<wavViewer> dlg;

    // A plotCount below 11 hands over fewer plots, while the remaining ones stay here to be
    // checked for changes; above 11 the index would leave the vector.
    explicit Viewer(size_t valueLists = 100, size_t plotCount = 11)
    {
        analysis.anadValues.valueLists64.resize(valueLists);
        std::vector<wavPlot*> ptrs;
        for (size_t i = 0; i < plotCount; ++i)
            ptrs.push_back(&plots[i]);
        dlg = std::make_unique<wavViewer>(&analysis, &player, ptrs);
    }
};

struct ViewCase {
    const char* name;
    // A pointer to the slot lets one loop run both the steps and the zooms.
    void (wavViewer::*slot)();
    int mag;
    double pos;
    int magAfter;
    double posAfter;
    size_t valueLists;
};

TEST(WaveViewer, StepsAndZooms)
{
    using W = wavViewer;
    // A step moves the position by 0.02, and steps and zooming out keep it between 0 and the
    // magnification minus 1. A zoom scales the position with the magnification: from 4 to 2, 3.0
    // becomes 1.5 and is cut to 1.0. Zooming in from 64 stops at 100 instead of 128, so 32.0
    // becomes 32 * 100 / 64 = 50. Without value lists the magnification drops to 1, and 2.0 / 4
    // gives 0.5.
    const ViewCase cases[] = {
        {"next at 1", &W::releasedBtnHorViewNext, 1, 0.0, 1, 0.0, 100},
        {"out at 1", &W::releasedBtnHorZoomOut, 1, 0.0, 1, 0.0, 100},
        {"prev below 0", &W::releasedBtnHorViewPrev, 2, 0.01, 2, 0.0, 100},
        {"next", &W::releasedBtnHorViewNext, 2, 0.5, 2, 0.52, 100},
        {"next to the end", &W::releasedBtnHorViewNext, 2, 0.99, 2, 1.0, 100},
        {"in", &W::releasedBtnHorZoomIn, 4, 1.5, 8, 3.0, 100},
        {"out", &W::releasedBtnHorZoomOut, 4, 1.5, 2, 0.75, 100},
        {"out to the last page", &W::releasedBtnHorZoomOut, 4, 3.0, 2, 1.0, 100},
        {"out from 3", &W::releasedBtnHorZoomOut, 3, 2.0, 1, 0.0, 100},
        {"in capped", &W::releasedBtnHorZoomIn, 64, 32.0, 100, 50.0, 100},
        {"in with no value lists", &W::releasedBtnHorZoomIn, 4, 2.0, 1, 0.5, 0},
    };
    for (const ViewCase& c : cases) {
        Viewer v(c.valueLists);
        v.dlg->setView(c.mag, c.pos, 1, 0.0);
        (v.dlg.get()->*c.slot)();
        EXPECT_EQ(v.dlg->horizontalMagnification(), c.magAfter) << c.name;
        EXPECT_DOUBLE_EQ(v.dlg->horizontalPosition(), c.posAfter) << c.name;
        // Setting the view and calling the slot count as one update together, even where the step
        // is stopped at a limit and nothing moves.
        EXPECT_EQ(v.dlg->viewUpdates(), 1) << c.name;
    }
    // The vertical axis behaves alike.
    Viewer v;
    v.dlg->setView(1, 0.0, 4, 1.5);
    v.dlg->releasedBtnY1ZoomIn();
    EXPECT_EQ(v.dlg->verticalMagnification(), 8);
    EXPECT_DOUBLE_EQ(v.dlg->verticalPosition(), 3.0);
    v.dlg->releasedBtnY1ViewUp();
    EXPECT_DOUBLE_EQ(v.dlg->verticalPosition(), 2.98);
    EXPECT_EQ(v.dlg->horizontalMagnification(), 1);
}

TEST(WaveViewer, ScrollBarsSetThePosition)
{
    Viewer v;
    v.dlg->setView(4, 0.0, 4, 0.0);
    // One unit of the scroll bar is 0.02 of position, so 25 gives 0.5 and 50 gives 1.0.
    v.dlg->valueChangeScrollBarX(25);
    EXPECT_DOUBLE_EQ(v.dlg->horizontalPosition(), 0.5);
    v.dlg->valueChangeScrollBarY1(50);
    EXPECT_DOUBLE_EQ(v.dlg->verticalPosition(), 1.0);
    const int updates = v.dlg->viewUpdates();
    // While the updating flag is set, a scroll bar change is ignored: 100 would otherwise move the
    // position to 2.0 and count an update.
    v.dlg->setUpdating(true);
    v.dlg->valueChangeScrollBarX(100);
    EXPECT_DOUBLE_EQ(v.dlg->horizontalPosition(), 0.5);
    EXPECT_EQ(v.dlg->viewUpdates(), updates);
}

TEST(WaveViewer, ThresholdsStayOrdered)
{
    struct Case {
        int k;
        double value;
        double kept;
    };
    // A value that reaches past a neighbour is held 0.001 away from it: the third threshold stays
    // between 0.201 and 0.399. The first has no lower limit and the eighth no upper one, so -2.0
    // and 40.0 are kept.
    const Case cases[] = {{3, 0.25, 0.25}, {3, 0.15, 0.201}, {3, 0.45, 0.399}, {1, 5.0, 0.199}, {8, 40.0, 40.0},
                          {1, -2.0, -2.0}};
    for (const Case& c : cases) {
        Viewer v;
        v.dlg->setThresholds({0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8});
        v.dlg->thresholdBox(c.k)->setValue(c.value);
        EXPECT_NEAR(v.dlg->threshold(c.k), c.kept, 1e-9) << c.k << " " << c.value;
        EXPECT_NEAR(v.dlg->thresholdBox(c.k)->value(), c.kept, 1e-9) << c.k << " " << c.value;
        // Thresholds are numbered from 1 in the dialog but stored from 0 in the plot.
        EXPECT_NEAR(v.plots[0].thresholds[static_cast<size_t>(c.k - 1)], c.kept, 1e-9);
    }
}

TEST(WaveViewer, SectionMarkers)
{
    Viewer v;
    v.analysis.fabriSec.sections.resize(2);
    v.analysis.fabriSec.sections[0].name = "Main A";
    v.analysis.fabriSec.sections[0].timeS = 0;
    v.analysis.fabriSec.sections[0].timeE = 1920;
    v.analysis.fabriSec.sections[1].name = "Fill In AA";
    v.analysis.fabriSec.sections[1].timeS = 1920;
    v.analysis.fabriSec.sections[1].timeE = 2400;
    v.plots[10].markers = {{7, "old"}};
    v.dlg->onUpdateContents();
    using M = std::vector<std::pair<int32_t, std::string>>;
    // Each section gives its start with the name and its end with an empty text. Sections that
    // touch therefore leave two markers on the same tick, the end first, and the old marker is
    // replaced.
    EXPECT_EQ(v.plots[10].markers, (M{{0, "Main A"}, {1920, ""}, {1920, "Fill In AA"}, {2400, ""}}));

    // With ten plots the dialog never receives the eleventh, so the update must do without it and
    // the old marker stays.
    Viewer ten(100, 10);
    ten.analysis.fabriSec.sections = v.analysis.fabriSec.sections;
    ten.plots[10].markers = {{7, "old"}};
    ten.dlg->onUpdateContents();
    EXPECT_EQ(ten.plots[10].markers, (M{{7, "old"}}));
}

TEST(WaveViewer, SectionPickerAndPlay)
{
    Viewer v;
    v.dlg->setPlayRange(480, 960);
    QSignalSpy updates(v.dlg.get(), &wavViewer::signalUpdateSec);
    QSignalSpy clears(v.dlg.get(), &wavViewer::signalClearSec);
    // The modal dialog blocks the slot until it is closed, so the handler has to be in place
    // before the call.
    test::onNextModal([](QDialog& d) { d.reject(); });
    v.dlg->onUpdateSection();
    EXPECT_EQ(updates.count(), 0);
    test::onNextModal([](QDialog& d) { d.accept(); }); // "Main A"
    v.dlg->onClearSection();
    EXPECT_EQ(clears.count(), 1);
    std::string updatedName;
    // The section arrives by reference, so its name is copied while the signal is being delivered.
    QObject::connect(v.dlg.get(), &wavViewer::signalUpdateSec, [&](CSecInfo& sec) { updatedName = sec.name; });
    test::onNextModal([](QDialog& d) {
        d.findChild<QComboBox*>("cmbSec1")->setCurrentIndex(4);
        d.accept();
    });
    v.dlg->onUpdateSection();
    EXPECT_EQ(updatedName, "Fill In AA");

    QSignalSpy play(v.dlg.get(), &wavViewer::signalToggledBtnPlay);
    v.dlg->playButton()->setChecked(true);
    ASSERT_EQ(play.count(), 1);
    EXPECT_EQ(play.at(0), (QList<QVariant>{true, 480, 960}));
    // The player's stop signal has to release the button, or the next setChecked(true) would
    // change nothing and send no toggle.
    emit v.player.signalStop(true);
    EXPECT_FALSE(v.dlg->playButton()->isChecked());
    v.dlg->playButton()->setChecked(true);
    emit v.player.signalStop(true); // still connected after the first stop
    EXPECT_FALSE(v.dlg->playButton()->isChecked());
    v.dlg->onSelectAll();

    // Closing ends in the ordinary close.
    v.dlg->show();
    EXPECT_TRUE(v.dlg->close());
    EXPECT_FALSE(v.dlg->isVisible());
}

} // namespace
} // namespace tess
