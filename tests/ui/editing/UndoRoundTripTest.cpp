// Undo on songs that look like users' songs, through the window: every edit
// kind and every developer command gives, after do, undo and redo, the
// exported style and the saved project of before and after, byte for byte;
// failing edits leave the document as it was and say so; the two roads to a
// two-Main style give the same bytes; a seeded chain of edits, undos and
// redos finds at every step the document of that place in the history; the
// developer time line's commands act on the lane clicked. Each case of the
// tables is a test of its own, so that they run side by side.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/QMLDialog.h"
#include "devui/tables/mainUiCtrl.h"
#include "devui/timeline/KvSyncScrollBox.h"
#include "devui/timeline/TrackView.h"
#include "document/CSecInfo.h"
#include "document/timeSigMngr.h"
#include "editing/DetailColumns.h"
#include "editing/DetailEditProtocol.h"
#include "editing/DetailEditWindow.h"
#include "editing/DetailParameterModel.h"
#include "editing/DetailParameterWindow.h"
#include "editing/PartChSettingModel.h"
#include "editing/ReanalyzeSettingWindow.h"
#include "editing/SectionEditor.h"
#include "editing/modelModeEditor.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"
#include "support/RealLikeSongs.h"
#include "ui/devui/DevuiFixtures.h"
#include "ui/shell/ShellTestSupport.h"

namespace tess {
namespace {

constexpr int kMainA = 0, kMainB = 1, kMainC = 2, kMainD = 3, kFillAA = 4, kFillBB = 5, kIntroA = 8, kEndingA = 12;
constexpr int kFillAB = 16;
constexpr int kBass = 10, kPhrase2 = 15, kNoPart = 16;

using Bytes = std::vector<uint8_t>;

// What a user keeps of a document: the style exported from it and the
// project saved from it.
struct Saved {
    uint32_t styleResult = 0;
    Bytes style;
    std::string project;
    bool operator==(const Saved&) const = default;
};

std::string projectOf(VelbrookCore& core)
{
    tXmlLines lines;
    discard(core.engine.writeProjectXml(false, lines), "compared");
    std::string text;
    for (const std::string& l : lines)
        text += l;
    return text;
}

Saved saved(VelbrookCore& core)
{
    Saved s;
    s.styleResult = core.buildStyleImage(true, s.style).code;
    s.project = projectOf(core);
    return s;
}

// Where two saved documents first differ, for the failure message.
std::string difference(const Saved& a, const Saved& b)
{
    if (a.styleResult != b.styleResult)
        return "style build result " + std::to_string(a.styleResult) + " vs " + std::to_string(b.styleResult);
    if (a.style != b.style) {
        size_t i = 0;
        while (i < a.style.size() && i < b.style.size() && a.style[i] == b.style[i])
            ++i;
        return "style differs at byte " + std::to_string(i) + " (sizes " + std::to_string(a.style.size()) + ", " +
               std::to_string(b.style.size()) + ")";
    }
    if (a.project != b.project) {
        size_t i = 0;
        while (i < a.project.size() && i < b.project.size() && a.project[i] == b.project[i])
            ++i;
        const size_t from = a.project.rfind('\n', i) == std::string::npos ? 0 : a.project.rfind('\n', i) + 1;
        return "project differs at " + std::to_string(i) + ": " + a.project.substr(from, 120) + " | " +
               b.project.substr(from, 120);
    }
    return {};
}

// Developer dialogs answered by the test.
class ScriptedDialogs : public DeveloperDialogs {
public:
    std::function<bool(tess::chConv&)> onChConv = [](tess::chConv&) { return false; };
    std::function<bool(mixerMngr&)> onMixer = [](mixerMngr&) { return false; };
    std::function<bool(SectionTrackRequest&)> onSectionTrack = [](SectionTrackRequest&) { return false; };
    std::function<bool(tTrkCfgPrm*)> onConfigTrk = [](tTrkCfgPrm*) { return false; };

    bool configSys(tOrvathOptions::Bytes&) override { return false; }
    bool chConv(tess::chConv& c) override { return onChConv(c); }
    bool styleMixer(mixerMngr& m, const MixerEdit&) override { return onMixer(m); }
    bool sectionTrack(SectionTrackRequest& r) override { return onSectionTrack(r); }
    bool configTrk(tTrkCfgPrm* records, int) override { return onConfigTrk(records); }
    bool configAll(tConfigAll&) override { return false; }
    void info(const std::vector<std::string>&) override {}
    void bulkDevelopInfo(const QString&, const StyleEnvPrm*) override {}
    void bulkCompareLidwenExport(const QString&) override {}
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

class UndoRoundTrip : public ::testing::Test {
public:
    void SetUp() override
    {
        test::freshSettings();
        clearRecordedUsageEvents();
        QMLDialog::setAnswerHook([this](const QMLDialog::Request& r) {
            asked.append(r);
            return answer;
        });
    }
    void TearDown() override
    {
        window.reset();
        QMLDialog::setAnswerHook({});
        DetailEdit::snapshotWriter() = m_writer;
        VelbrookCore::instance().clear();
    }

    void open(const test::Bytes& song)
    {
        window.reset();
        VelbrookCore& c = core();
        ASSERT_EQ(c.loadSmfBytes(song, u"song.mid"), kOk) << c.getErrorString();
        ASSERT_EQ(c.analyze(0, true), kOk) << c.getErrorString();
        window = std::make_unique<MainWindow>();
        window->setFileChooser([](const QString&, const QString&, const QString&) { return QString(); });
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        window->setDeveloperDialogs(std::move(scripted));
        window->undoStack()->clear();
        asked.clear();
        answer = QStringLiteral("YES");
    }

    static VelbrookCore& core() { return VelbrookCore::instance(); }
    QUndoStack& stack() const { return *window->undoStack(); }
    SectionEditor& editor() const
    {
        return *qobject_cast<SectionEditor*>(
            window->quickWidget->engine()->rootContext()->contextProperty("sectionEditor").value<QObject*>());
    }
    static bool present(int kind)
    {
        uint32_t s = 0, e = 0;
        return core().getSectionRange(static_cast<uint32_t>(kind), s, e) && s < e;
    }
    static std::pair<int, int> range(int kind)
    {
        uint32_t s = 0, e = 0;
        discard(core().getSectionRange(static_cast<uint32_t>(kind), s, e), "absent");
        return {static_cast<int>(s), static_cast<int>(e)};
    }
    static int bar() { return core().getSmfInfo()->division * 4; }
    // The channel of a section holding the part, -1 none.
    static int holder(int kind, int part)
    {
        const CSecInfo* sec = core().getAnadInfo()->fabriSec.findSecInfo(static_cast<uint32_t>(kind));
        for (size_t ch = 0; sec && ch < sec->trkInfo.size(); ++ch)
            if (sec->trkInfo[ch].asgn.part == part)
                return static_cast<int>(ch);
        return -1;
    }
    // A channel of the section that has a track and no part or another part.
    static int channelWithTrack(int kind, int notPart)
    {
        const CSecInfo* sec = core().getAnadInfo()->fabriSec.findSecInfo(static_cast<uint32_t>(kind));
        for (size_t ch = 0; sec && ch < sec->trkInfo.size(); ++ch)
            if (core().getTrackCount() > static_cast<int>(ch) && sec->trkInfo[ch].asgn.part != notPart &&
                SectionChecker(&core()).hasTrackAttribute(kind, static_cast<int>(ch)))
                return static_cast<int>(ch);
        return -1;
    }
    int errorsShown() const
    {
        int n = 0;
        for (const QMLDialog::Request& r : asked)
            n += r.kind == QMLDialog::kError || r.kind == QMLDialog::kNotice ? 1 : 0;
        return n;
    }

    Saved before;
    int baseline = 0; // the stack index the edit starts from
    int requestsShown() const { return static_cast<int>(asked.size()); }

    std::unique_ptr<MainWindow> window;
    ScriptedDialogs* dialogs = nullptr;
    QString answer = QStringLiteral("YES");
    QList<QMLDialog::Request> asked;

private:
    DetailEdit::SnapshotWriter m_writer = DetailEdit::snapshotWriter();
};

// One kind of edit and its gesture; it returns false when the song offers
// nothing to apply it to.
struct EditKind {
    const char* name;
    std::function<bool(UndoRoundTrip&)> run;
};

// A Main the song has, and one it lacks.
int presentMain()
{
    for (int k = kMainA; k <= 3; ++k)
        if (UndoRoundTrip::present(k))
            return k;
    return -1;
}

int absentKind(std::initializer_list<int> kinds)
{
    for (int k : kinds)
        if (!UndoRoundTrip::present(k))
            return k;
    return -1;
}

const std::vector<EditKind>& windowEdits()
{
    static const std::vector<EditKind> edits = {
        {"section area",
         [](UndoRoundTrip& t) {
             const int m = presentMain();
             const auto [s, e] = t.range(m);
             if (m < 0 || e - s < 2 * t.bar())
                 return false;
             t.editor().beginEdit(SectionEditor::kEditBoundary, m);
             t.editor().updateSectionArea(m, s, e - t.bar());
             return true;
         }},
        {"assign new",
         [](UndoRoundTrip& t) {
             const int k = absentKind({kIntroA, kMainC, kEndingA, 13});
             if (k < 0)
                 return false;
             t.editor().assignSection(k, presentMain(), 0, 2 * t.bar());
             return true;
         }},
        {"assign existing",
         [](UndoRoundTrip& t) {
             const int m = presentMain();
             const auto [s, e] = t.range(m);
             if (m < 0)
                 return false;
             t.editor().assignSection(m, m, s + t.bar(), e + t.bar());
             return true;
         }},
        {"assign Fill",
         [](UndoRoundTrip& t) {
             const int m = presentMain();
             if (m < 0)
                 return false;
             const auto [s, e] = t.range(m);
             t.editor().assignSection(m + kFillAA, m, e - t.bar(), e);
             return true;
         }},
        {"swap",
         [](UndoRoundTrip& t) {
             if (!t.present(kMainA) || !t.present(kMainB))
                 return false;
             t.editor().swapSection(kMainB, kMainA);
             return true;
         }},
        {"remove",
         [](UndoRoundTrip& t) {
             const int m = presentMain();
             if (m < 0)
                 return false;
             t.editor().removeSection(m); // "YES" to the Fill question
             return true;
         }},
        {"part assign",
         [](UndoRoundTrip& t) {
             const int m = presentMain();
             const int ch = t.channelWithTrack(m, kPhrase2);
             if (ch < 0)
                 return false;
             t.editor().assignPart(m, ch, kPhrase2);
             return true;
         }},
        {"part remove",
         [](UndoRoundTrip& t) {
             const int m = presentMain();
             const int ch = t.holder(m, kBass);
             if (ch < 0)
                 return false;
             t.editor().removePart(m, ch);
             return true;
         }},
        {"part swap",
         [](UndoRoundTrip& t) {
             const int m = presentMain();
             const int a = t.holder(m, kBass);
             const int b = t.channelWithTrack(m, kBass);
             if (a < 0 || b < 0)
                 return false;
             t.editor().swapPart(m, a, b);
             return true;
         }},
        {"key",
         [](UndoRoundTrip& t) {
             t.editor().editSetctionKeySignature(presentMain(), 9, false);
             return true;
         }},
        {"all-beat",
         [](UndoRoundTrip& t) {
             t.editor().editAllBeat(SectionEditor::kWholeStyle, 3, 4);
             return true;
         }},
        {"section-beat",
         [](UndoRoundTrip& t) {
             t.editor().editSectionBeat({{6, 8, presentMain()}}, presentMain());
             return true;
         }},
        {"beat editor",
         [](UndoRoundTrip& t) {
             // The beat editor's song entry with a Fill In whose Main is absent.
             const int k = absentKind({kMainC, 3});
             if (k < 0)
                 return false;
             t.editor().editSectionBeat({{2, 4, k + kFillAA}, {4, 4, SectionEditor::kWholeStyle}}, k + kFillAA);
             return true;
         }},
        {"volume",
         [](UndoRoundTrip& t) {
             t.editor().beginEdit(SectionEditor::kEditVolume, kBass);
             t.window->playerController()->setStyleVolume(kBass, 30, false); // live, while dragging
             t.editor().editStyleVolume(kBass, 42);
             return true;
         }},
        {"reset",
         [](UndoRoundTrip& t) {
             t.editor().beginEdit(SectionEditor::kEditVolume, kBass);
             t.editor().editStyleVolume(kBass, 42);
             // The edited volume is where this case starts.
             t.baseline = t.stack().index();
             t.before = saved(t.core());
             t.editor().resetStyleVolume(kBass);
             return true;
         }},
        {"re-analysis",
         [](UndoRoundTrip& t) {
             DetailEdit::ReanalyzeSettingWindow* w = t.window->reanalyzeSettingWindow();
             if (!w)
                 return false;
             w->update();
             w->onTapReanalyeButton();
             return true;
         }},
        {"detail edit",
         [](UndoRoundTrip& t) {
             DetailEdit::DetailEditWindow* w = t.window->detailEditWindow();
             if (!w)
                 return false;
             w->open();
             const int ch = t.channelWithTrack(presentMain(), kPhrase2);
             if (ch < 0)
                 return false;
             w->partModel()->setChPartList(ch, 1);
             w->onTapOkButton();
             return true;
         }},
        {"detail parameters",
         [](UndoRoundTrip& t) {
             DetailEdit::DetailParameterWindow* w = t.window->detailParameterWindow();
             if (!w)
                 return false;
             const int m = presentMain();
             const int ch = t.holder(m, kBass);
             if (ch < 0)
                 return false;
             w->openCell(ch * DetailEdit::kColumns + DetailEdit::columnOfKind(m));
             w->model()->mainZone_hiLimsUpdate(70);
             w->onTapOKButton();
             return true;
         }},
        {"model mode",
         [](UndoRoundTrip& t) {
             const int mode = ModelModeList::instance().current == 1 ? 0 : 1;
             t.window->modelModeEditorObject()->changeModelMode(mode);
             return true;
         }},
        // The developer commands.
        {"developer update section",
         [](UndoRoundTrip& t) {
             const int m = presentMain();
             const auto [s, e] = t.range(m);
             return m >= 0 && t.window->updateSection(m, s, e - t.bar()) == kOk;
         }},
        {"developer swap section",
         [](UndoRoundTrip& t) { return t.present(kMainB) && t.window->swapSection(kMainA, kMainB) == kOk; }},
        {"developer swap parts",
         [](UndoRoundTrip& t) {
             const int m = presentMain();
             const int a = t.holder(m, kBass);
             const int b = t.channelWithTrack(m, kBass);
             return a >= 0 && b >= 0 && t.window->swapPartAssign(m, a, b) == kOk;
         }},
        {"developer change part",
         [](UndoRoundTrip& t) {
             const int m = presentMain();
             const int ch = t.channelWithTrack(m, kBass);
             return ch >= 0 && t.window->changePartAssign(m, ch, kBass) == kOk; // "YES" moves it
         }},
        {"developer remove part",
         [](UndoRoundTrip& t) {
             const int m = presentMain();
             const int ch = t.holder(m, kBass);
             return ch >= 0 && t.window->changePartAssign(m, ch, kNoPart) == kOk;
         }},
        {"developer clear section",
         [](UndoRoundTrip& t) { return t.present(kFillAA) && t.window->clearSection(kFillAA) == kOk; }},
        {"developer fixed tempo",
         [](UndoRoundTrip& t) {
             t.window->checkedFixTempo(!t.core().getFixTempo());
             return true;
         }},
        {"developer tempo",
         [](UndoRoundTrip& t) {
             const int tempo = static_cast<int>(t.core().getEditTempo()) + 7;
             test::onNextModal([tempo](QDialog& d) {
                 d.findChild<QSpinBox*>(QStringLiteral("spinTempo"))->setValue(tempo);
                 d.accept();
             });
             t.window->doubleClickedEditTempo(t.window->mEditTempo);
             return true;
         }},
        {"developer meter",
         [](UndoRoundTrip& t) {
             test::onNextModal([](QDialog& d) {
                 auto* numerator = d.findChild<QSpinBox*>(QStringLiteral("spinNumeric"));
                 numerator->setValue(numerator->value() == 3 ? 4 : 3);
                 d.accept();
             });
             t.window->doubleClickedEditMeter(t.window->mEditMeter);
             return true;
         }},
        {"developer section key",
         [](UndoRoundTrip& t) {
             t.window->currentIndexChangedCmbSecKeySig(14);
             return true;
         }},
        {"developer track marks",
         [](UndoRoundTrip& t) {
             t.window->onItemChanged_TblTrk(1, 1, !t.core().isTrackMelody(1));
             return true;
         }},
        {"developer track settings",
         [](UndoRoundTrip& t) {
             t.dialogs->onConfigTrk = [](tTrkCfgPrm* records) {
                 records[0].qntEnable = records[0].qntEnable ? 0 : 1;
                 return true;
             };
             t.window->onDoubleClicked_TblTrk(0, 0);
             return true;
         }},
        {"developer channel conversion",
         [](UndoRoundTrip& t) {
             t.dialogs->onChConv = [](tess::chConv& c) {
                 c = tess::chConv();
                 return true;
             };
             t.window->releasedBtnChConv();
             return true;
         }},
        {"developer section dialog",
         [](UndoRoundTrip& t) {
             t.dialogs->onSectionTrack = [](SectionTrackRequest& r) {
                 CSecInfo& s = (*r.sections)[static_cast<size_t>(*r.currentSection)];
                 s.keySigMan = static_cast<uint8_t>((s.keySigMan + 2) % 24);
                 return true;
             };
             t.window->onDoubleClicked_TblSec(0, 0);
             return true;
         }},
    };
    return edits;
}

// Do, undo, redo: the saved forms of before and after each time. `known`,
// when set, is what the document saves as now; it leaves as the saved form
// after the last undo, the next edit's before.
void roundTrip(UndoRoundTrip& t, const EditKind& edit, std::string_view song, std::optional<Saved>& known)
{
    SCOPED_TRACE(std::string(song) + ": " + edit.name);
    t.before = known ? *known : saved(t.core());
    known = t.before;
    t.baseline = t.stack().index();
    if (!edit.run(t))
        return;
    known.reset();
    ASSERT_EQ(t.stack().index(), t.baseline + 1) << "one undo step";
    ASSERT_EQ(t.stack().count(), t.baseline + 1);
    const Saved after = saved(t.core());
    EXPECT_NE(difference(after, t.before), "") << "the edit changed nothing";
    t.stack().undo();
    EXPECT_EQ(difference(saved(t.core()), t.before), "") << "after undo";
    t.stack().redo();
    EXPECT_EQ(difference(saved(t.core()), after), "") << "after redo";
    t.stack().undo();
    known = saved(t.core());
    EXPECT_EQ(difference(*known, t.before), "") << "after the second undo";
}

// The songs of the tables by name, so that listing the tests composes none.
constexpr std::string_view kOtherSongs[] = {test::realLike::kTypicalLarge,    test::realLike::kSixteenChannels,
                                            test::realLike::kEmptyChannels,   test::realLike::kOverlappingNotes,
                                            test::realLike::kFormat0,         test::realLike::kNear600k,
                                            test::realLike::kDenseSmall,      test::realLike::kDenseLarge,
                                            test::realLike::kStartAtZero,     test::realLike::kStartAtZeroTwice};

std::vector<std::string_view> tableSongs()
{
    std::vector<std::string_view> songs{test::realLike::kTypicalSmall};
    songs.insert(songs.end(), std::begin(kOtherSongs), std::end(kOtherSongs));
    return songs;
}

// A test's name from text: letters and digits, the rest '_'.
std::string testName(std::string_view text)
{
    std::string name(text);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

TEST(UndoRoundTripTables, CoverEverySong)
{
    std::vector<std::string_view> all;
    for (const test::RealLikeSong& song : test::realLikeSongs())
        all.push_back(song.name);
    std::vector<std::string_view> covered = tableSongs();
    std::sort(all.begin(), all.end());
    std::sort(covered.begin(), covered.end());
    EXPECT_EQ(covered, all);
}

// The tables' cases are tests of their own, which run side by side.
template <class Param>
class UndoRoundTripOf : public UndoRoundTrip, public ::testing::WithParamInterface<Param> {};

// A share of the edit table: a song and a run of its edits.
struct EditShare {
    std::string_view song;
    size_t first;
    size_t count;
};

void PrintTo(const EditShare& s, std::ostream* out)
{
    *out << s.song << " edits " << s.first << " to " << s.first + s.count - 1;
}

// Every song takes every edit, a few to a share; the larger songs fewer to
// a share, so that each share stays short.
std::vector<EditShare> editShares()
{
    std::vector<EditShare> shares;
    const size_t edits = windowEdits().size();
    for (std::string_view song : tableSongs()) {
        const size_t size = song == test::realLike::kNear600k ? 2 : song == test::realLike::kTypicalLarge ? 4 : 6;
        for (size_t first = 0; first < edits; first += size)
            shares.push_back({song, first, std::min(size, edits - first)});
    }
    return shares;
}

using EveryEditKind = UndoRoundTripOf<EditShare>;

TEST_P(EveryEditKind, GivesBackBothDocuments)
{
    const EditShare& share = GetParam();
    open(test::realLikeSong(share.song));
    if (HasFatalFailure())
        return;
    std::optional<Saved> known;
    for (size_t i = share.first; i < share.first + share.count; ++i) {
        roundTrip(*this, windowEdits()[i], share.song, known);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(UndoRoundTrip, EveryEditKind, ::testing::ValuesIn(editShares()),
                         [](const ::testing::TestParamInfo<EditShare>& p) {
                             return testName(p.param.song) + "_from_" + std::to_string(p.param.first);
                         });

// Every section's part of every channel, by section kind and channel.
std::map<std::pair<int, int>, int> partsOfSections()
{
    std::map<std::pair<int, int>, int> parts;
    const CFabricateSec& list = VelbrookCore::instance().getAnadInfo()->fabriSec;
    for (int kind = 0; kind < 20; ++kind)
        if (const CSecInfo* sec = list.findSecInfo(static_cast<uint32_t>(kind)))
            for (size_t ch = 0; ch < sec->trkInfo.size(); ++ch)
                parts[{kind, static_cast<int>(ch)}] = sec->trkInfo[ch].asgn.part;
    return parts;
}

// A right click at `at` in the lane, then a left click on `action` in the
// menu it opens; false when the menu offered the action dimmed.
bool clickMenuCommand(SectionAssignView& lane, QPoint at, const QString& action)
{
    QTest::mousePress(&lane, Qt::RightButton, {}, at);
    QTest::mouseRelease(&lane, Qt::RightButton, {}, at);
    bool enabled = false;
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action, &enabled] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction* a : menu->actions())
            if (a->text() == action) {
                enabled = a->isEnabled();
                if (enabled) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            }
        menu->close();
    });
    timer->start();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, lane.mapToGlobal(at));
    QApplication::sendEvent(&lane, &menuEvent);
    return enabled;
}

// The developer time line's lanes on a song of many channels: a command
// picked from the menu of the track lane of channel c, in a section, changes
// that section's channel c and nothing else, and undo and redo give both
// documents back; the section lane, which has no channels, offers no part
// command and still clears the section under the click.
TEST_F(UndoRoundTrip, TimeLineCommandsActOnTheLaneClicked)
{
    open(test::realLikeSong(test::realLike::kSixteenChannels));
    if (HasFatalFailure())
        return;
    window->buildDeveloperViews();
    window->developerViews()->refreshAll(true);
    auto* sectionLane = qobject_cast<SectionAssignView*>(window->syncScrollBox->cell(0, 0)->widget());
    auto* trackLanes = qobject_cast<TrackView*>(window->syncScrollBox->cell(2, 0)->widget());
    ASSERT_TRUE(sectionLane && trackLanes);
    const int m = presentMain();
    ASSERT_GE(m, 0);
    const int mid = (range(m).first + range(m).second) / 2;
    auto laneOf = [&](int channel) { return QPoint(trackLanes->tickToX(static_cast<uint32_t>(mid)), channel * 30 + 15); };
    const int bass = holder(m, kBass);
    ASSERT_GE(bass, 1) << "a channel other than the first";
    std::vector<int> tracked; // other channels of the section with a track and no style part
    for (int ch = 0; ch < 16; ++ch) {
        const int part = partsOfSections().at({m, ch});
        if (ch != bass && SectionChecker(&core()).hasTrackAttribute(m, ch) && (part < 8 || part > 15))
            tracked.push_back(ch);
    }
    ASSERT_GE(tracked.size(), 2u);

    struct Case {
        const char* name;
        SectionAssignView* lane;
        QPoint at;
        const char* action;
        std::function<void(QDialog&)> picker; // null: the command asks through the page
        int channel;                          // whose part changes
        int part;
        bool keep;                            // the edit stays for the next cases
    };
    const auto pickPart = [](int part) {
        return [part](QDialog& d) {
            d.findChild<QComboBox*>(QStringLiteral("cmbPart1"))->setCurrentIndex(part + 1);
            d.accept();
        };
    };
    // The Bass leaves its channel first, so that giving it to another asks nothing.
    const std::vector<Case> cases = {
        {"remove", trackLanes, laneOf(bass), "Remove Part Assign", nullptr, bass, kNoPart, true},
        {"change, a low channel", trackLanes, laneOf(tracked.front()), "Change Part Assign", pickPart(kBass),
         tracked.front(), kBass, false},
        {"change, a high channel", trackLanes, laneOf(tracked.back()), "Change Part Assign", pickPart(kBass),
         tracked.back(), kBass, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto partsBefore = partsOfSections();
        const std::string projectBefore = projectOf(core());
        const int steps = stack().index();
        answer = QStringLiteral("OK");
        if (c.picker)
            test::onNextModal(c.picker);
        ASSERT_TRUE(clickMenuCommand(*c.lane, c.at, QString::fromLatin1(c.action)));
        auto partsAfter = partsOfSections();
        EXPECT_EQ((partsAfter[{m, c.channel}]), c.part);
        partsAfter[{m, c.channel}] = partsBefore.at({m, c.channel});
        EXPECT_EQ(partsAfter, partsBefore) << "no other section or channel changed";
        ASSERT_EQ(stack().index(), steps + 1);
        ASSERT_EQ(stack().count(), steps + 1);
        const std::string projectAfter = projectOf(core());
        stack().undo();
        EXPECT_EQ(projectOf(core()), projectBefore) << "after undo";
        stack().redo();
        EXPECT_EQ(projectOf(core()), projectAfter) << "after redo";
        if (!c.keep)
            stack().undo();
        EXPECT_EQ(requestsShown(), c.picker ? 0 : 1) << "no takeover question";
        asked.clear();
    }

    // The section lane: no channel under the click, so no part command.
    const QPoint inSection(sectionLane->tickToX(static_cast<uint32_t>(mid)), 10);
    const auto partsBefore = partsOfSections();
    const int steps = stack().index();
    asked.clear();
    int pickers = 0; // a picker opened here is turned down and counted
    QTimer refuse;
    QObject::connect(&refuse, &QTimer::timeout, [&pickers] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++pickers;
            d->reject();
        }
    });
    refuse.start(5);
    for (const char* action : {"Change Part Assign", "Remove Part Assign"}) {
        EXPECT_FALSE(clickMenuCommand(*sectionLane, inSection, QString::fromLatin1(action))) << action;
        EXPECT_EQ(sectionLane->menuRow(), -1);
        sectionLane->onChangePartAssign(); // reached without the menu: still nothing
        sectionLane->onRemovePartAssign();
    }
    refuse.stop();
    EXPECT_EQ(pickers, 0);
    EXPECT_EQ(partsOfSections(), partsBefore);
    EXPECT_EQ(stack().index(), steps);
    EXPECT_EQ(requestsShown(), 0);

    // Clear Section from the section lane: the picker comes preset to the section under the click.
    const std::string projectBefore = projectOf(core());
    int preset = -1;
    test::onNextModal([&preset](QDialog& d) {
        preset = d.findChild<QComboBox*>(QStringLiteral("cmbSec1"))->currentIndex();
        d.accept();
    });
    ASSERT_TRUE(clickMenuCommand(*sectionLane, inSection, QStringLiteral("Clear Section")));
    EXPECT_EQ(preset, m);
    EXPECT_FALSE(present(m));
    ASSERT_EQ(stack().index(), steps + 1);
    const std::string projectAfter = projectOf(core());
    stack().undo();
    EXPECT_EQ(projectOf(core()), projectBefore);
    EXPECT_TRUE(present(m));
    stack().redo();
    EXPECT_EQ(projectOf(core()), projectAfter);
}

// A failing path: the song, the set-up and the gesture.
struct FailingEdit {
    const char* name;
    std::function<void(UndoRoundTrip&)> setUp;
    std::function<void(UndoRoundTrip&)> run;
};

// A channel of Main A that has no track of its own: no part can go there.
int tracklessChannel()
{
    const CSecInfo* sec = VelbrookCore::instance().getAnadInfo()->fabriSec.findSecInfo(kMainA);
    for (int ch = 15; sec && ch >= 0; --ch)
        if (!SectionChecker(&VelbrookCore::instance()).hasTrackAttribute(kMainA, ch) &&
            sec->trkInfo[static_cast<size_t>(ch)].asgn.part == kNoPart)
            return ch;
    return -1;
}

// Writes one snapshot, then fails every later one.
Result failAfterFirst(const VelbrookCore& core, std::string& text)
{
    static int calls = 0;
    if (calls++ == 0)
        return core.saveSnapshotText(text);
    calls = 0;
    return fail(7);
}

const std::vector<FailingEdit>& failingEdits()
{
    const auto none = [](UndoRoundTrip&) {};
    static const std::vector<FailingEdit> cases = {
        {"a part for a channel without a track", none,
         [](UndoRoundTrip& t) { t.editor().assignPart(kMainA, tracklessChannel(), 8); }},
        {"developer part for a channel without a track", none,
         [](UndoRoundTrip& t) { discard(t.window->changePartAssign(kMainA, tracklessChannel(), 8), "shown"); }},
        {"developer Change Section Area on an empty area", none,
         [](UndoRoundTrip& t) {
             const int s = t.range(kMainA).first + t.bar();
             discard(t.window->updateSection(kMainA, s, s), "shown");
         }},
        {"section area on an empty area", none,
         [](UndoRoundTrip& t) {
             const int s = t.range(kMainA).first + t.bar();
             t.editor().updateSectionArea(kMainA, s, s);
         }},
        {"a new cross fill on no area among mixed meters",
         [](UndoRoundTrip& t) {
             t.editor().editSectionBeat({{3, 4, kEndingA}, {3, 4, kMainB}}, kMainB); // meters now mixed
         },
         [](UndoRoundTrip& t) { t.editor().assignSection(kFillAB, kMainB, 0, 0); }},
        {"a move that removes a Fill, then is refused",
         [](UndoRoundTrip& t) {
             // The first style format refuses a Fill rhythm channel that is a
             // Main's non-rhythm part.
             CFabricateSec& list = t.core().getAnadInfo()->fabriSec;
             const int ch = t.holder(kMainB, kBass);
             list.setTrkPart(list.findSecIndex(kFillBB), static_cast<uint8_t>(ch), 8);
             t.core().engine.StyleEnvPrm.SffVersion = 0;
         },
         [](UndoRoundTrip& t) {
             t.editor().swapSection(kMainD, kMainA);
             // The refusal names its reason, not a failure of the program.
             QStringList said;
             for (const QMLDialog::Request& r : t.asked)
                 said << r.message;
             EXPECT_TRUE(said.contains(QStringLiteral("There are cross part assigning between Main and Fill sections.")))
                 << said.join(QStringLiteral(" | ")).toStdString();
         }},
        {"an edit whose after state cannot be written",
         [](UndoRoundTrip&) { DetailEdit::snapshotWriter() = &failAfterFirst; },
         [](UndoRoundTrip& t) { t.editor().editSetctionKeySignature(kMainA, 9, false); }},
        {"a model mode switch whose after state cannot be written",
         [](UndoRoundTrip&) { DetailEdit::snapshotWriter() = &failAfterFirst; },
         [](UndoRoundTrip& t) {
             t.window->modelModeEditorObject()->changeModelMode(ModelModeList::instance().current == 1 ? 0 : 1);
         }},
        {"a developer edit whose after state cannot be written",
         [](UndoRoundTrip&) { DetailEdit::snapshotWriter() = &failAfterFirst; },
         [](UndoRoundTrip& t) { t.window->checkedFixTempo(!t.core().getFixTempo()); }},
    };
    return cases;
}

using FailingEdits = UndoRoundTripOf<size_t>;

TEST_P(FailingEdits, LeaveTheDocumentAsItWasAndSaySo)
{
    const DetailEdit::SnapshotWriter writer = DetailEdit::snapshotWriter();
    {
        const FailingEdit& c = failingEdits()[GetParam()];
        SCOPED_TRACE(c.name);
        open(test::realLikeSong(test::realLike::kEmptyChannels));
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(present(kMainA) && present(kMainB) && present(kFillAA) && present(kFillBB) && !present(kMainD));
        ASSERT_GE(tracklessChannel(), 0);
        c.setUp(*this);
        const int steps = stack().count();
        const int mode = ModelModeList::instance().current;
        before = saved(core());
        asked.clear();
        c.run(*this);
        DetailEdit::snapshotWriter() = writer;
        EXPECT_EQ(difference(saved(core()), before), "");
        EXPECT_EQ(stack().count(), steps);
        EXPECT_EQ(ModelModeList::instance().current, mode);
        EXPECT_GE(requestsShown(), 1) << "the user is told";
        core().engine.StyleEnvPrm.SffVersion = 1;
    }
}

INSTANTIATE_TEST_SUITE_P(UndoRoundTrip, FailingEdits, ::testing::Range<size_t>(0, failingEdits().size()),
                         [](const ::testing::TestParamInfo<size_t>& p) {
                             return testName(failingEdits()[p.param].name);
                         });

// File -> Save Style File as 2 Main from the upper family, and the switch to
// the lower family with the same choice followed by an export.
using BothRoadsToATwoMainStyle = UndoRoundTripOf<std::string_view>;

TEST_P(BothRoadsToATwoMainStyle, GiveTheSameBytes)
{
    {
        open(test::realLikeSong(GetParam()));
        if (HasFatalFailure())
            return;
        window->modelModeEditorObject()->changeModelMode(1);
        stack().clear();
        variConverterInfoLst pairs = core().getVariConvertInfo();
        Bytes saveAs;
        ASSERT_EQ(core().engine.buildStyleImageAs(true, pairs, saveAs, 1 << 30), kOk) << core().getErrorString();
        ASSERT_TRUE(window->modelModeEditorObject()->changeModelMode(0, pairs));
        Bytes switched;
        ASSERT_EQ(core().buildStyleImage(true, switched), kOk) << core().getErrorString();
        EXPECT_EQ(difference(Saved{0, switched, {}}, Saved{0, saveAs, {}}), "");
    }
}

const auto songName = [](const ::testing::TestParamInfo<std::string_view>& p) { return testName(p.param); };

INSTANTIATE_TEST_SUITE_P(UndoRoundTrip, BothRoadsToATwoMainStyle, ::testing::ValuesIn(tableSongs()), songName);

// A seeded chain of edits, undos and redos: after every step the exported
// style and the saved project are the ones recorded for that place in the
// history. A song, the seed of its chain and the chain's length.
struct Chain {
    std::string_view song;
    unsigned seed;
    int steps;
};

void PrintTo(const Chain& c, std::ostream* out)
{
    *out << c.song << " seed " << c.seed << ", " << c.steps << " steps";
}

// Every song, the larger ones with shorter chains.
std::vector<Chain> chains()
{
    std::vector<Chain> out;
    unsigned seed = 5301;
    for (std::string_view song : tableSongs()) {
        const int steps = song == test::realLike::kNear600k      ? 16
                          : song == test::realLike::kTypicalLarge ? 40
                          : song == test::realLike::kTypicalSmall ? 160
                                                                  : 80;
        out.push_back({song, seed++, steps});
    }
    return out;
}

using ARandomChain = UndoRoundTripOf<Chain>;

TEST_P(ARandomChain, KeepsTheDocumentOfEachHistoryPlace)
{
    std::mt19937 random(GetParam().seed);
    // The cheaper gestures: each step stays short.
    const std::vector<const char*> picks = {"section area", "assign existing", "assign Fill", "part assign",
                                            "part swap",    "key",             "volume",      "section-beat",
                                            "swap",         "remove",          "developer section key",
                                            "developer track marks"};
    std::map<std::string, const EditKind*> byName;
    for (const EditKind& e : windowEdits())
        byName[e.name] = &e;
    const std::string_view name = GetParam().song;
    const int steps = GetParam().steps;
    open(test::realLikeSong(name));
    if (HasFatalFailure())
        return;
    std::vector<Saved> history{saved(core())}; // by stack index
    for (int step = 0; step < steps; ++step) {
        const int roll = static_cast<int>(random() % 10);
        std::string what;
        if (roll < 5) {
            const EditKind* e = byName.at(picks[random() % picks.size()]);
            what = e->name;
            const int index = stack().index();
            if (e->run(*this) && stack().index() == index + 1) {
                history.resize(static_cast<size_t>(index) + 1);
                history.push_back(saved(core()));
                continue;
            }
        } else if (roll < 8) {
            what = "undo";
            stack().undo();
        } else {
            what = "redo";
            stack().redo();
        }
        ASSERT_LT(stack().index(), static_cast<int>(history.size()));
        ASSERT_EQ(difference(saved(core()), history[static_cast<size_t>(stack().index())]), "")
            << name << " step " << step << " (" << what << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(UndoRoundTrip, ARandomChain, ::testing::ValuesIn(chains()),
                         [](const ::testing::TestParamInfo<Chain>& p) { return testName(p.param.song); });

// An edit that leaves the document as it was records no undo step, on every
// song: OK in a detail window with nothing altered, a meter set to the one
// in force, a re-analysis with the settings unchanged, and every other edit
// of the window to the value it has. `prime`, when set, first brings the
// document to that value (a step of its own when it changes something).
struct NoOpEdit {
    const char* name;
    std::function<bool(UndoRoundTrip&)> prime;
    std::function<bool(UndoRoundTrip&)> run;
};

tTimeSig meterOf(int kind)
{
    VelbrookCore& c = VelbrookCore::instance();
    const timeSigMngr meters(&c.getAnadInfo()->fabriSec, &c.getMixer()->getSetup());
    return kind == SectionEditor::kWholeStyle ? meters.getSongTimeSignature()
                                              : meters.getSecTimeSignature(static_cast<uint32_t>(kind));
}

const std::vector<NoOpEdit>& noOpEdits()
{
    const auto keyOfMain = [](UndoRoundTrip& t) {
        const int m = presentMain();
        const int key = t.core().getSectionKey(static_cast<uint32_t>(m));
        t.editor().editSetctionKeySignature(m, key % 12, key < 12);
        return m >= 0;
    };
    static const std::vector<NoOpEdit> edits = {
        {"detail edit OK", {},
         [](UndoRoundTrip& t) {
             DetailEdit::DetailEditWindow* w = t.window->detailEditWindow();
             w->open();
             w->onTapOkButton();
             EXPECT_FALSE(w->isOpen()) << "OK closes the window";
             return true;
         }},
        {"detail parameters OK", {},
         [](UndoRoundTrip& t) {
             DetailEdit::DetailParameterWindow* w = t.window->detailParameterWindow();
             const int m = presentMain();
             const int ch = t.holder(m, kBass);
             if (ch < 0)
                 return false;
             w->openCell(ch * DetailEdit::kColumns + DetailEdit::columnOfKind(m));
             w->onTapOKButton();
             EXPECT_FALSE(w->isOpen()) << "OK closes the window";
             return true;
         }},
        {"section-beat to its own meter", {},
         [](UndoRoundTrip& t) {
             const int m = presentMain();
             const tTimeSig ts = meterOf(m);
             t.editor().editSectionBeat({{ts.numerator, ts.denominator, m}}, m);
             return true;
         }},
        {"all-beat to the style's meter", {},
         [](UndoRoundTrip& t) {
             const tTimeSig ts = meterOf(SectionEditor::kWholeStyle);
             t.editor().editAllBeat(SectionEditor::kWholeStyle, ts.numerator, ts.denominator);
             return true;
         }},
        {"re-analysis with its settings", {},
         [](UndoRoundTrip& t) {
             DetailEdit::ReanalyzeSettingWindow* w = t.window->reanalyzeSettingWindow();
             w->update();
             w->onTapReanalyeButton();
             return true;
         }},
        {"section area to its range", {},
         [](UndoRoundTrip& t) {
             const int m = presentMain();
             const auto [s, e] = t.range(m);
             t.editor().beginEdit(SectionEditor::kEditBoundary, m);
             t.editor().updateSectionArea(m, s, e);
             return true;
         }},
        {"assign a section its range", {},
         [](UndoRoundTrip& t) {
             const int m = presentMain();
             const auto [s, e] = t.range(m);
             t.editor().assignSection(m, m, s, e);
             return true;
         }},
        {"part to the channel holding it", {},
         [](UndoRoundTrip& t) {
             const int m = presentMain();
             const int ch = t.holder(m, kBass);
             if (ch < 0)
                 return false;
             t.editor().assignPart(m, ch, kBass);
             return true;
         }},
        {"swap a section with itself", {},
         [](UndoRoundTrip& t) {
             t.editor().swapSection(presentMain(), presentMain());
             return true;
         }},
        {"key to its key", keyOfMain, keyOfMain},
        {"volume to its volume", {},
         [](UndoRoundTrip& t) {
             t.editor().beginEdit(SectionEditor::kEditVolume, kBass);
             t.editor().editStyleVolume(kBass, t.core().getStylePartVolume(kBass));
             return true;
         }},
        {"model mode to its mode", {},
         [](UndoRoundTrip& t) {
             t.window->modelModeEditorObject()->changeModelMode(ModelModeList::instance().current);
             return true;
         }},
    };
    return edits;
}

using NoEmptyUndoStep = UndoRoundTripOf<std::string_view>;

TEST_P(NoEmptyUndoStep, OnAnyEditThatChangesNothing)
{
    open(test::realLikeSong(GetParam()));
    if (HasFatalFailure())
        return;
    ASSERT_GE(presentMain(), 0);
    for (const NoOpEdit& edit : noOpEdits()) {
        SCOPED_TRACE(edit.name);
        if (edit.prime)
            (void)edit.prime(*this); // may be a step of its own
        const int count = stack().count();
        const int index = stack().index();
        const std::string document = projectOf(core());
        if (!edit.run(*this))
            continue;
        EXPECT_EQ(stack().count(), count) << "no undo step";
        EXPECT_EQ(stack().index(), index);
        EXPECT_EQ(projectOf(core()), document) << "the document is as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(UndoRoundTrip, NoEmptyUndoStep, ::testing::ValuesIn(tableSongs()),
                         [](const ::testing::TestParamInfo<std::string_view>& p) { return testName(p.param); });

} // namespace
} // namespace tess
