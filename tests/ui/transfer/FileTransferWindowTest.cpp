// Save to Instrument end to end: the window, its worker and dialog models,
// over the loopback MIDI devices and the simulated instrument.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/QMLDialog.h"
#include "app/transfer/FileTransferWindow.h"
#include "app/transfer/ProgressBarDialogModel.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "services/UsageEventClient.h"
#include "services/UsageLog.h"
#include "support/SongComposer.h"
#include "transfer/FileTransferOperations.h"
#include "transfer/InstrumentInfo.h"
#include "transfer/TransferChannel.h"
#include "transfer/support/SimInstrument.h"
#include "editing/DialogModel.h"
#include "viewmodels/PositionConverter.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/SectionViewModel.h"

namespace tess::test {
namespace {

constexpr char kStylePath[] = "1:\\STYLE\\song.sty";

class FileTransferWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VelbrookCore& core = VelbrookCore::instance();
        const Bytes song = SongComposer()
                               .section("Intro A", {"C", "G"}, Groove::Sparse)
                               .repeat("Main A", {"C", "Am", "F", "G"}, 2)
                               .section("Ending A", {"C", "C"}, Groove::Sparse)
                               .smf();
        ASSERT_EQ(core.loadSmfBytes(song, u"song.mid"), kOk);
        ASSERT_EQ(core.analyze(0x200, true), kOk);
        ModelModeList::instance().current = ModelModeList::kHoxley;
        QMLDialog::clearRecordedRequests();
        QMLDialog::setAnswerHook([](const QMLDialog::Request&) { return QStringLiteral("OK"); });
        clearRecordedUsageEvents();
        UsageEventClient::getInstance()->setEnabled(true);
        sim.addFolder("1:\\STYLE");
        sim.replyTimeoutMs = 100;
        window = std::make_unique<FileTransferWindow>(nullptr, nullptr, &arrangement);
        QObject::connect(window->progress(), &ProgressBarDialogModel::progressChanged, window->progress(),
                         [this] { steps.push_back(window->progress()->progress()); });
        QObject::connect(&arrangement, &ScreenArrangement::uiStatusChanged, &arrangement,
                         [this] { statuses.push_back(arrangement.uiStatus()); });
        QObject::connect(window->progress(), &ProgressBarDialogModel::listedChanged, window->progress(), [this] {
            listed.push_back(window->progress()->listed());
            listedWhileShown = listedWhileShown && window->progress()->visible();
        });
    }
    void TearDown() override
    {
        FileTransferWindow::setStepHookForTesting({});
        QMLDialog::setAnswerHook({});
        window.reset();
        sim.detach();
        UsageEventClient::getInstance()->setEnabled(false);
        VelbrookCore::instance().clear();
        resetTransferStateForTesting();
    }
    void attach()
    {
        sim.attach();
        resetTransferStateForTesting();
        setReplyTimeoutForTesting(100);
    }
    // Runs the GUI thread until the worker is done and its changes are in.
    void finish(qint64 capMs = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (window->isTransferRunning() && clock.elapsed() < capMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(20);
        QCoreApplication::processEvents();
        sim.waitIdle();
    }
    // Once the transfer is done: it ended as the user's Cancel ends it, with
    // no dialog, no error shown or reported, and the page free again.
    void expectEndedAsCancelled()
    {
        finish();
        EXPECT_FALSE(window->progress()->visible());
        EXPECT_FALSE(window->generalError()->visible()) << window->generalError()->message().toStdString();
        for (const UsageEvent& e : recordedUsageEvents())
            EXPECT_NE(e.name, "file_transfer_error");
        EXPECT_EQ(statuses, (std::vector<int>{1, 0}));
    }
    // Sends the style with the transfer held where its connection starts,
    // until something cancels it; true once it waits there.
    bool sendHeldAtTheConnection()
    {
        FileTransferWindow::setStepHookForTesting([this](int s) {
            if (s != 1)
                return;
            atStep1 = true;
            QElapsedTimer wait;
            wait.start();
            while (!transferCancelled() && wait.elapsed() < 20000)
                QThread::msleep(1);
        });
        window->exportStyleToInstrument("song.sty");
        QElapsedTimer clock;
        clock.start();
        while (!atStep1 && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return atStep1;
    }
    static Bytes styleImage()
    {
        std::vector<uint8_t> image;
        EXPECT_EQ(VelbrookCore::instance().buildStyleImage(true, image), kOk);
        return image;
    }
    bool reported(const std::string& result) const
    {
        int n = 0;
        for (const UsageEvent& e : recordedUsageEvents())
            n += e.name == "file_transfer_error" && e.values == std::vector<std::string>{"exportStyleToInstrumentProcess", result};
        return n == 1;
    }

    SimInstrument sim;
    PositionConverter converter{&VelbrookCore::instance()};
    SectionViewModel sections{&VelbrookCore::instance()};
    ScreenArrangement arrangement{&converter, &sections, nullptr};
    std::unique_ptr<FileTransferWindow> window;
    std::vector<int> steps;
    std::vector<int> statuses;
    std::vector<int> listed; // the dialog's count of the folder's entries, each change
    bool listedWhileShown = true;
    std::atomic<bool> atStep1{false};
};

TEST_F(FileTransferWindowTest, SendsTheStyleImageInThreeSteps)
{
    attach();
    window->exportStyleToInstrument("song.sty");
    EXPECT_TRUE(window->progress()->visible());
    finish();
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(statuses, (std::vector<int>{1, 0}));
    EXPECT_TRUE(window->progress()->visible()); // "finished", until OK
    EXPECT_FALSE(window->generalError()->visible());
    const auto stored = sim.file(kStylePath);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(*stored == styleImage());
    EXPECT_FALSE(sim.inTransferMode());
    window->closeFileTransferWindow();
    EXPECT_FALSE(window->progress()->visible());
}

TEST_F(FileTransferWindowTest, SameNameAsksAndKeepsTheInstrumentInTransferMode)
{
    sim.addFile(kStylePath, {1, 2, 3});
    attach();
    window->exportStyleToInstrument("song.sty");
    finish();
    EXPECT_TRUE(window->sameFileNotice()->visible());
    EXPECT_FALSE(window->progress()->visible());
    EXPECT_TRUE(sim.inTransferMode());
    EXPECT_EQ(arrangement.uiStatus(), 0);

    // OK: a second connection and an overwrite.
    window->sameFileNotice()->setVisible(false);
    steps.clear();
    window->exportStyleToInstrumentSameFileOK("song.sty");
    finish();
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(*sim.file(kStylePath) == styleImage());
    EXPECT_FALSE(sim.inTransferMode());

    // Again, and Cancel: mode off.
    window->exportStyleToInstrument("song.sty");
    finish();
    ASSERT_TRUE(window->sameFileNotice()->visible());
    EXPECT_TRUE(sim.inTransferMode());
    window->cancelStyleToInstrumentSameFile();
    sim.waitIdle();
    EXPECT_FALSE(sim.inTransferMode());
    EXPECT_TRUE(recordedUsageEvents().empty() || !reported(""));
}

TEST_F(FileTransferWindowTest, WithoutAnInstrumentPortTheMidiPortDialogShows)
{
    window->exportStyleToInstrument("song.sty");
    finish();
    EXPECT_TRUE(window->midiPortError()->visible());
    EXPECT_FALSE(window->progress()->visible());
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(arrangement.uiStatus(), 0);
}

TEST_F(FileTransferWindowTest, WithoutAMainSectionNothingStarts)
{
    attach();
    VelbrookCore::instance().clear();
    window->exportStyleToInstrument("song.sty");
    EXPECT_FALSE(window->isTransferRunning());
    EXPECT_FALSE(window->progress()->visible());
    const auto shown = QMLDialog::recordedRequests();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, 3u);
    EXPECT_EQ(shown[0].title, "Tessaline");
    EXPECT_EQ(shown[0].message,
              "The current data cannot be saved to a Style file, since it does not contain any Main sections.");
    EXPECT_TRUE(sim.requests().empty());
}

TEST_F(FileTransferWindowTest, AnUnansweredModelNameIsAnUnsupportedInstrument)
{
    sim.modelName.reset();
    attach();
    window->exportStyleToInstrument("song.sty");
    finish();
    EXPECT_TRUE(window->generalError()->visible());
    EXPECT_EQ(window->generalError()->message(), "This instrument is not supported.");
    EXPECT_FALSE(window->progress()->visible());
    EXPECT_TRUE(reported("This instrument is not supported."));
    EXPECT_FALSE(sim.inTransferMode());
    EXPECT_EQ(statuses, (std::vector<int>{1, 0}));
}

TEST_F(FileTransferWindowTest, SendFailuresShowTheirText)
{
    const struct {
        const char* what;
        const char* name;
        std::function<void(SimInstrument&)> setup;
        std::string text;
    } cases[] = {
        {"no room", "song.sty", [](SimInstrument& s) { s.drives[1].freeBytes = 10; }, "over memory size"},
        {"not a style name", "song.txt", {}, "filename must include .sty"},
        {"a forbidden character", "so:ng.sty", {}, "/, \\, :, *, ?, <, >, |, \xC2\xA5 are forbidden for file name"},
        {"an empty name", "", {}, ""},
        {"the header acknowledged with 0", "song.sty",
         [](SimInstrument& s) {
             s.script = [](const Bytes& r, const std::vector<Bytes>&) -> std::optional<std::vector<Bytes>> {
                 if (r.size() > 5 && r[3] == 0x00 && r[4] == 0x06)
                     return std::vector<Bytes>{SimInstrument::acknowledgement(0)};
                 return std::nullopt;
             };
         },
         "send error"},
        {"end of data acknowledged with 0", "song.sty",
         [](SimInstrument& s) {
             s.script = [](const Bytes& r, const std::vector<Bytes>&) -> std::optional<std::vector<Bytes>> {
                 if (r.size() > 5 && r[3] == 0x00 && r[4] == 0x03 && r[5] == 0x02)
                     return std::vector<Bytes>{SimInstrument::acknowledgement(0)};
                 return std::nullopt;
             };
         },
         "send error"},
    };
    attach();
    for (const auto& c : cases) {
        if (c.setup)
            c.setup(sim);
        clearRecordedUsageEvents();
        window->generalError()->setVisible(false);
        window->exportStyleToInstrument(c.name);
        finish();
        EXPECT_EQ(window->generalError()->visible(), !c.text.empty()) << c.what;
        if (!c.text.empty()) {
            EXPECT_EQ(window->generalError()->message().toStdString(), c.text) << c.what;
            EXPECT_TRUE(reported(c.text)) << c.what;
        }
        sim.drives[1].freeBytes = 1u << 24;
        sim.script = {};
    }
    EXPECT_TRUE(sim.file("1:\\STYLE\\your_style_name.sty").has_value());
}

TEST_F(FileTransferWindowTest, AnExceptionInTheBodyGivesTheStatusBack)
{
    attach();
    FileTransferWindow::setStepHookForTesting([](int s) {
        if (s == 2)
            throw std::runtime_error("injected");
    });
    window->exportStyleToInstrument("song.sty");
    finish();
    EXPECT_EQ(statuses, (std::vector<int>{1, 0}));
    EXPECT_EQ(arrangement.uiStatus(), 0);
    EXPECT_FALSE(window->isTransferRunning());
}

TEST_F(FileTransferWindowTest, ASecondStartWhileATransferRunsChangesNothing)
{
    sim.latency = std::chrono::milliseconds(2);
    attach();
    window->exportStyleToInstrument("song.sty");
    ASSERT_TRUE(window->isTransferRunning());
    window->progress()->setVisible(false);
    window->exportStyleToInstrument("other.sty");
    window->exportStyleToInstrumentSameFileOK("other.sty");
    EXPECT_FALSE(window->progress()->visible());
    finish();
    EXPECT_TRUE(sim.file(kStylePath).has_value());
    EXPECT_FALSE(sim.file("1:\\STYLE\\other.sty").has_value());
}

// The instrument falls silent at one request, with a reply time-out of 20 s:
// a close that slept through the waits would take 20 to 40 s; the cancel
// wakes them (about 20 ms here, over 1.5 s seen on a loaded machine: the
// bound stays far under the shortest wait the fault would show).
TEST_F(FileTransferWindowTest, ClosingDuringATransferReturnsAtOnce)
{
    const struct {
        const char* what;
        uint8_t group; // of the request left unanswered (0x01: a data block)
        uint8_t command;
    } cases[] = {
        {"status query, on the connection's thread", 0x00, 0x00},
        {"find first", 0x05, 0x04},
        {"write header", 0x06, 0x01},
        {"a data block", 0x01, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> asked{false};
        sim.replyTimeoutMs = 20000;
        sim.script = [&c, &asked](const Bytes& r, const std::vector<Bytes>&) -> std::optional<std::vector<Bytes>> {
            const bool match = r.size() > 5 && (c.group == 0x01 ? r[3] == 0x01
                                                                 : r[3] == 0x00 && r[4] == c.group && r[5] == c.command);
            if (!match)
                return std::nullopt;
            asked = true;
            return std::vector<Bytes>{};
        };
        attach();
        setReplyTimeoutForTesting(20000);
        window = std::make_unique<FileTransferWindow>(nullptr, nullptr, &arrangement);
        QObject::connect(window->progress(), &ProgressBarDialogModel::progressChanged, window->progress(),
                         [this] { steps.push_back(window->progress()->progress()); });
        steps.clear();
        window->exportStyleToInstrument("song.sty");
        QElapsedTimer clock;
        clock.start();
        while (!asked && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(asked);
        QThread::msleep(50); // inside the wait
        clock.restart();
        window.reset();
        const qint64 ms = clock.elapsed();
        std::printf("close during the %s: %lld ms\n", c.what, static_cast<long long>(ms));
        EXPECT_LT(ms, 8000);
        EXPECT_FALSE(sim.file(kStylePath).has_value());
        EXPECT_TRUE(std::find(steps.begin(), steps.end(), 3) == steps.end()); // never "finished"
        sim.detach();
    }
}

// A style folder of 1000 files at MIDI speed, each reply 20 ms after its
// request (about 20 s of listing): listed whole and the style saved. A bound
// on the listing's time refused it at 15 s with "instrument path error".
// No bound on time here: a loaded machine only makes it slower.
TEST_F(FileTransferWindowTest, AThousandFileFolderAtMidiSpeedIsListedWholeAndSaved)
{
    for (int n = 0; n < 1000; ++n)
        sim.addFile("1:\\STYLE\\s" + std::to_string(n) + ".sty", Bytes(5000));
    sim.latency = std::chrono::milliseconds(20);
    attach();
    QElapsedTimer clock;
    clock.start();
    window->exportStyleToInstrument("song.sty");
    finish(600000);
    const qint64 ms = clock.elapsed();
    std::printf("a folder of 1000 files at 20 ms a reply: saved after %lld ms\n", static_cast<long long>(ms));
    EXPECT_GE(ms, 1000 * 20);
    EXPECT_FALSE(window->generalError()->visible()) << window->generalError()->message().toStdString();
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(sim.countRequests(0x05, 0x05), 1002u); // "..", the files and the folder's end
    EXPECT_TRUE(sim.file(kStylePath) == styleImage());
    EXPECT_TRUE(sim.file("1:\\STYLE\\s999.sty").has_value());
    EXPECT_FALSE(sim.inTransferMode());
    // The dialog counted the files as they came, and stopped counting as the listing ended.
    ASSERT_GE(listed.size(), 3u);
    EXPECT_EQ(listed.front(), 0);
    EXPECT_EQ(listed[listed.size() - 2], 1000);
    EXPECT_EQ(listed.back(), -1);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end() - 1));
}

// An instrument that names a new entry every 100 ms and never ends its
// folder (the cap is 7 minutes away): while the transfer waits, the dialog
// counts the entries up, so the user sees it still answering, and Cancel
// ends it. Before, the dialog stood at step 2 with nothing moving.
TEST_F(FileTransferWindowTest, ALongListingCountsItsEntriesUntilTheUserCancels)
{
    std::atomic<int> finds{0};
    sim.script = [this, &finds](const Bytes& r, const std::vector<Bytes>&) -> std::optional<std::vector<Bytes>> {
        if (!(r.size() > 5 && r[3] == 0x00 && r[4] == 0x05 && r[5] == 0x05))
            return std::nullopt;
        sim.sendLater(std::chrono::milliseconds(100), SimInstrument::folderEntry("n" + std::to_string(++finds), 1));
        return std::vector<Bytes>{};
    };
    attach();
    window->exportStyleToInstrument("song.sty");
    QElapsedTimer clock;
    clock.start();
    while (window->progress()->listed() < 8 && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_GE(window->progress()->listed(), 8);
    EXPECT_TRUE(window->isTransferRunning());
    EXPECT_EQ(window->progress()->progress(), 2);
    EXPECT_TRUE(listedWhileShown);
    EXPECT_EQ(listed.front(), 0);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    window->progress()->cancel();
    expectEndedAsCancelled();
    EXPECT_EQ(window->progress()->listed(), -1);
    EXPECT_EQ(sim.countRequests(0x06, 0x01), 0u); // nothing written
    sim.dropPending();
}

// A style folder as full as a listing takes (4096 files, besides ".", ".."
// and the log folder, which do not count) is listed whole and the style
// saved; one file more is refused with a text that says the folder holds
// too many. Before, 4094 files were the most, and more gave the bare
// "instrument path error".
TEST_F(FileTransferWindowTest, AFullFolderIsSavedToAndOneEntryMoreIsTooMany)
{
    const struct {
        const char* what;
        int files; // the new style not counted
        bool saved;
    } cases[] = {
        {"4096 files and the log folder", 4096, true},
        {"4097 files and the log folder", 4097, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim.detach();
        sim.removeFiles();
        sim.addFolder("1:\\STYLE");
        sim.addFolder("1:\\STYLE\\msdinfo.log");
        for (int n = 0; n < c.files; ++n)
            sim.addFile("1:\\STYLE\\s" + std::to_string(n) + ".sty", Bytes(10));
        attach();
        steps.clear();
        statuses.clear();
        window->generalError()->setVisible(false);
        window->exportStyleToInstrument("song.sty");
        finish(120000);
        EXPECT_EQ(sim.file(kStylePath).has_value(), c.saved);
        EXPECT_FALSE(sim.inTransferMode());
        EXPECT_EQ(statuses, (std::vector<int>{1, 0}));
        if (c.saved) {
            EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));
            EXPECT_FALSE(window->generalError()->visible()) << window->generalError()->message().toStdString();
        } else {
            const QString tooMany = QStringLiteral(
                "instrument path error: the style folder on the instrument holds too many entries to list. "
                "Delete some of them on the instrument and try again.");
            EXPECT_TRUE(window->generalError()->visible());
            EXPECT_EQ(window->generalError()->message(), tooMany);
            EXPECT_FALSE(window->progress()->visible());
            EXPECT_TRUE(reported(tooMany.toStdString()));
        }
    }
}

// After its last entry the folder names that entry again, every 250 ms,
// instead of ending (a listing bounded by time went on for 15 s): the
// listing ends at the first repeat, the send shows its error, and the next
// transfer to an instrument that ends its folder goes through.
TEST_F(FileTransferWindowTest, AFolderThatRepeatsAnEntryShowsItsErrorAtOnce)
{
    sim.replyTimeoutMs = 300;
    auto entry = std::make_shared<Bytes>();
    sim.script = [this, entry](const Bytes& r, const std::vector<Bytes>& usual) -> std::optional<std::vector<Bytes>> {
        if (!(r.size() > 5 && r[3] == 0x00 && r[4] == 0x05 && r[5] == 0x05))
            return std::nullopt;
        if (usual.at(0).size() > 23 && usual[0][5] == 0x05)
            *entry = usual[0];
        sim.sendLater(std::chrono::milliseconds(250), *entry);
        return std::vector<Bytes>{};
    };
    sim.addFile("1:\\STYLE\\old.sty", {1, 2, 3});
    attach();
    QElapsedTimer clock;
    clock.start();
    window->exportStyleToInstrument("song.sty");
    finish();
    std::printf("a folder that repeats its last entry: its error after %lld ms\n",
                static_cast<long long>(clock.elapsed()));
    EXPECT_EQ(window->generalError()->message(), "instrument path error");
    EXPECT_EQ(sim.countRequests(0x05, 0x05), 3u); // "..", old.sty, old.sty again
    EXPECT_FALSE(window->progress()->visible());
    EXPECT_TRUE(reported("instrument path error"));
    EXPECT_EQ(statuses, (std::vector<int>{1, 0}));
    EXPECT_FALSE(sim.file(kStylePath).has_value());
    EXPECT_FALSE(sim.inTransferMode());

    sim.script = {};
    window->generalError()->setVisible(false);
    steps.clear();
    window->exportStyleToInstrument("song.sty");
    finish();
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(sim.file(kStylePath) == styleImage());
}

// The progress dialog's Cancel, a close of the dialogs, or the window's end
// while the folder is being listed: the listing's next entry is not waited
// for. A large folder at MIDI speed; new entries forever, 250 ms apart (the
// entry cap is 17 minutes away); entries 8 s apart, where a wait that slept
// on takes 8 s. About 20 ms idle; the bound stays well under the faults.
// A Cancel or a close shows no error and leaves file-transfer mode, and the
// next transfer goes through.
TEST_F(FileTransferWindowTest, ACancelOrACloseEndsAListingAtOnce)
{
    enum How { kCancel, kCloseDialogs, kEndWindow };
    const struct {
        const char* what;
        int apartMs;        // 0: a folder of 1000 files, 20 ms a reply
        uint32_t timeoutMs;
        int closeAtFind;    // the close comes in the wait for this find next's entry
    } pacings[] = {
        {"1000 files at MIDI speed", 0, 300, 20},
        {"new entries 250 ms apart", 250, 300, 3},
        {"new entries 8 s apart", 8000, 10000, 1},
    };
    for (const How how : {kCancel, kCloseDialogs, kEndWindow}) {
        for (const auto& c : pacings) {
            const char* howText = how == kCancel ? "Cancel" : how == kCloseDialogs ? "closing the dialogs" : "ending the window";
            SCOPED_TRACE(std::string(howText) + ", " + c.what);
            sim.detach();
            sim.replyTimeoutMs = c.timeoutMs;
            sim.latency = std::chrono::milliseconds(c.apartMs == 0 ? 20 : 0);
            if (c.apartMs == 0)
                for (int n = 0; n < 1000; ++n)
                    sim.addFile("1:\\STYLE\\s" + std::to_string(n) + ".sty", Bytes(5000));
            std::atomic<int> finds{0};
            sim.script = [this, &c, &finds](const Bytes& r, const std::vector<Bytes>&) -> std::optional<std::vector<Bytes>> {
                if (!(r.size() > 5 && r[3] == 0x00 && r[4] == 0x05 && r[5] == 0x05))
                    return std::nullopt;
                const int n = ++finds;
                if (c.apartMs == 0)
                    return std::nullopt;
                sim.sendLater(std::chrono::milliseconds(c.apartMs), SimInstrument::folderEntry("n" + std::to_string(n), 1));
                return std::vector<Bytes>{};
            };
            attach();
            setReplyTimeoutForTesting(c.timeoutMs);
            window = std::make_unique<FileTransferWindow>(nullptr, nullptr, &arrangement);
            statuses.clear();
            clearRecordedUsageEvents();
            window->exportStyleToInstrument("song.sty");
            QElapsedTimer clock;
            clock.start();
            while (finds < c.closeAtFind && clock.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ASSERT_GE(finds, c.closeAtFind);
            QThread::msleep(50); // inside the wait
            const size_t headers = sim.countRequests(0x06, 0x01);
            int findsAtClose = finds;
            clock.restart();
            qint64 hiddenMs = -1; // the listing's end: the transfer hides its dialog, then leaves the mode
            if (how == kEndWindow) {
                window.reset();
            } else {
                if (how == kCancel)
                    window->progress()->cancel(); // what the dialog's Cancel calls
                else
                    window->closeFileTransferWindow();
                findsAtClose = finds; // from here at most the request already on its way
                while (window->isTransferRunning() && clock.elapsed() < 60000) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                    if (hiddenMs < 0 && how == kCancel && !window->progress()->visible())
                        hiddenMs = clock.elapsed();
                }
            }
            const qint64 ms = clock.elapsed();
            std::printf("%s during a listing, %s: transfer ended after %lld ms", howText, c.what,
                        static_cast<long long>(ms));
            std::printf(hiddenMs < 0 ? "\n" : ", its dialog hidden after %lld ms\n", static_cast<long long>(hiddenMs));
            EXPECT_LT(ms, 3000);
            if (how == kEndWindow && c.apartMs == 0) {
                EXPECT_LT(finds, 1002); // stopped before the folder's end: a stall may come before the close
            } else {
                EXPECT_LE(finds, findsAtClose + 1);
            }
            EXPECT_EQ(sim.countRequests(0x06, 0x01), headers); // nothing written
            sim.dropPending();
            if (how != kEndWindow) {
                expectEndedAsCancelled();
                EXPECT_FALSE(sim.inTransferMode());
            }
            sim.waitIdle();
            EXPECT_FALSE(sim.inTransferMode());
            if (how == kCancel) {
                sim.script = {};
                sim.latency = std::chrono::milliseconds(0);
                steps.clear();
                QObject::connect(window->progress(), &ProgressBarDialogModel::progressChanged, window.get(),
                                 [this] { steps.push_back(window->progress()->progress()); });
                window->exportStyleToInstrument("song.sty");
                finish();
                EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));
                EXPECT_TRUE(sim.file(kStylePath) == styleImage());
            }
            sim.script = {};
            sim.detach();
            sim.removeFiles();
            sim.addFolder("1:\\STYLE");
        }
    }
}

// A Cancel that comes just before the connection, to an instrument that
// does not answer it (20 s time-out): the connection clears the cancel as
// it starts, so the Cancel is raised again until the connection has given
// up; raised once, the connection slept through both waits (40 s).
TEST_F(FileTransferWindowTest, ACancelJustBeforeTheConnectionStillEndsIt)
{
    sim.replyTimeoutMs = 20000;
    sim.script = [](const Bytes& r, const std::vector<Bytes>&) -> std::optional<std::vector<Bytes>> {
        if (r.size() > 5 && r[3] == 0x00 && r[4] == 0x00 && r[5] == 0x00)
            return std::vector<Bytes>{}; // the status query
        return std::nullopt;
    };
    attach();
    setReplyTimeoutForTesting(20000);
    ASSERT_TRUE(sendHeldAtTheConnection());
    QElapsedTimer clock;
    clock.start();
    window->progress()->cancel();
    while (window->isTransferRunning() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const qint64 ms = clock.elapsed();
    std::printf("Cancel before the connection: transfer ended after %lld ms\n", static_cast<long long>(ms));
    EXPECT_LT(ms, 8000);
    expectEndedAsCancelled();
    EXPECT_EQ(sim.countRequests(0x05, 0x04), 0u); // no listing
}

// A close that finds the transfer before its connection: the connection
// clears the cancel flag as it starts, so the close raises it again until
// the transfer has stopped; raised once, the transfer would go on and
// write the file while the program closes.
TEST_F(FileTransferWindowTest, AClosingWindowStopsATransferWhoseConnectionClearsTheCancel)
{
    attach();
    // Its steps are recorded while it closes.
    window = std::make_unique<FileTransferWindow>(nullptr, nullptr, &arrangement);
    QObject::connect(window->progress(), &ProgressBarDialogModel::progressChanged, window->progress(),
                     [this, progress = window->progress()] { steps.push_back(progress->progress()); });
    ASSERT_TRUE(sendHeldAtTheConnection());
    QElapsedTimer clock;
    clock.start();
    window.reset();
    std::printf("close before the connection: %lld ms\n", static_cast<long long>(clock.elapsed()));
    sim.waitIdle();
    EXPECT_EQ(sim.countRequests(0x06, 0x01), 0u);
    EXPECT_FALSE(sim.file(kStylePath).has_value());
    EXPECT_TRUE(std::find(steps.begin(), steps.end(), 3) == steps.end());
}

} // namespace
} // namespace tess::test
