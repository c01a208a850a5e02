// The section settings dialog's audition and chord palette, with receivers
// that record in place of the main window's.
#include "SectionSettingsFixture.h"

#include "devui/ChordPalette.h"

#include <QPushButton>

namespace tess::test {
namespace {

// The window's handlers, by the names the palette is wired to.
class PaletteOwner : public QWidget {
    Q_OBJECT
public:
    std::vector<int> roots;
    int closes = 0;

public slots:
    void onChordRootSelected(int r) { roots.push_back(r); }
    void onCloseChordPalette() { ++closes; }
};

QStringList g_warnings;
// A Qt message handler is a plain function pointer and cannot capture, hence the global list. Only
// warnings are kept.
void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}

TEST_F(SectionSettings, ExternalModeNeverStarts)
{
    seqMode = 2;
    auto dlg = open(0, 0);
    auto* play = dlg->control<QPushButton>("btnPlay");
    // Three clicks cover the button going on, off and on again: each one sends a stop and none
    // starts an audition.
    for (int i = 0; i < 3; ++i) {
        const int before = stops;
        play->click();
        EXPECT_EQ(stops, before + 1);
        EXPECT_TRUE(paletteOf(*dlg)->isHidden());
    }
    EXPECT_TRUE(auditions.empty());
}

TEST_F(SectionSettings, PlayThenPlayStartsAndStops)
{
    auto dlg = open(0, 0);
    auto* play = dlg->control<QPushButton>("btnPlay");
    play->click();
    ASSERT_EQ(auditions.size(), 1u);
    // The receiver gets all 20 sections, not just the open slot.
    EXPECT_EQ(auditions[0].size(), 20u);
    EXPECT_TRUE(running);
    EXPECT_FALSE(paletteOf(*dlg)->isHidden());
    const int before = stops;
    play->click();
    EXPECT_EQ(stops, before + 1);
    EXPECT_EQ(auditions.size(), 1u);
    EXPECT_FALSE(play->isChecked());
    EXPECT_TRUE(paletteOf(*dlg)->isHidden());
}

TEST_F(SectionSettings, FailedStartStaysCheckedAndTriesAgain)
{
    // After a failed start nothing is running, so the second click unchecks the button and yet
    // asks for a start again. Whether something runs decides, not the button's state.
    startSucceeds = false;
    auto dlg = open(0, 0);
    auto* play = dlg->control<QPushButton>("btnPlay");
    play->click();
    EXPECT_TRUE(play->isChecked());
    play->click();
    EXPECT_FALSE(play->isChecked());
    EXPECT_EQ(auditions.size(), 2u);
}

TEST_F(SectionSettings, AuditionPlaysUnsavedEdits)
{
    auto dlg = open(3, 6);
    combo(*dlg, "cmbPart")->setCurrentText("PAD");
    // Changed behind the dialog, in the list it works on. The audition carries this and the part
    // chosen above, 13 for PAD, without any OK.
    sections[3].timeE = 7680;
    dlg->control<QPushButton>("btnPlay")->click();
    ASSERT_EQ(auditions.size(), 1u);
    EXPECT_EQ(auditions[0][3].trkInfo[6].asgn.part, 13);
    EXPECT_EQ(auditions[0][3].timeE, 7680);
}

TEST_F(SectionSettings, EveryWayOutStopsTheAudition)
{
    auto dlg = open(0, 0);
    const int before = stops;
    // Accepting, rejecting and destroying each send one stop, even though nothing is playing,
    // which makes three.
    dlg->accept();
    dlg->reject();
    dlg.reset();
    EXPECT_EQ(stops, before + 3);
}

TEST_F(SectionSettings, PaletteConnectsOnlyToHandlersThatExist)
{
    PaletteOwner owner;
    g_warnings.clear();
    // Qt reports a connect to a missing slot as a warning, so the handler has to cover both
    // openings. The previous one is restored before the checks.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    auto dlg = open(0, 0, &owner);
    QWidget plain;
    auto other = open(0, 0, &plain);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('\n').toStdString();

    RecordingPalette* palette = paletteOf(*dlg);
    emit palette->signalsChordRootSelected(0x23);
    emit palette->signalsChordTypeSelected(5); // the owner has no handler for it
    emit palette->signalsClose();
    EXPECT_EQ(owner.roots, std::vector<int>{0x23});
    EXPECT_EQ(owner.closes, 1);
    emit dlg->signalsChordType(17);
    // 10 was set on opening, 17 arrived through the dialog's signal.
    EXPECT_EQ(palette->types, (std::vector<int>{10, 17}));
}

TEST_F(SectionSettings, DefaultPaletteShowsTheCurrentChord)
{
    // Without a factory the dialog builds a real ChordPalette; the cast below yields null for an
    // unrelated type.
    dlgConfigSecTrk::setPaletteFactory(nullptr);
    auto dlg = open(0, 0);
    auto* palette = qobject_cast<ChordPalette*>(dlg->palette());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->root(), 0x41);
    EXPECT_EQ(palette->type(), 10);
    EXPECT_TRUE(palette->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(palette->parentWidget(), dlg.get());
}

} // namespace
} // namespace tess::test

#include "SectionAuditionTest.moc"
