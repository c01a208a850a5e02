// The instrument check against a simulated instrument on the loopback ports:
// what the device-connection dialog shows, the mode offer and its answers,
// the usage events, and the reply handler's hand-over between threads.
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/MidiDeviceConnectionDialog.h"
#include "devices/audio/SoftSynthHolder.h"
#include "devices/midi/IdentityChecker.h"
#include "devices/sequencer/MidiPortMapper.h"
#include "engine/ModelModeList.h"
#include "model/CEvntAccessor.h"
#include "devices/DeviceTestSupport.h"
#include "ui/audition/AuditionFixture.h"

namespace tess {
namespace {

using test::AuditionFixture;

// Starts instrument checks against a loopback instrument and reads back what the user would have
// been shown. A test connects the instrument with connectInstrument(), runs check() and compares
// stages(), which is built from the dialog requests gathered in `asked`; `answer` is the reply
// given to the mode offer. Requests and usage events pile up over several checks, so a test clears
// them in between or expects the joined list. The plain tests at the end need no window: they use
// the model table and the IdentityChecker singleton directly, once with a second thread.
constexpr const char* kTavoOut = "Tavo Out";
constexpr const char* kTavoIn = "Tavo In";

// The identity reply with the given family and model code bytes.
std::vector<uint8_t> reply(uint8_t familyHigh, uint8_t modelLow, uint8_t modelHigh, uint8_t deviceId = 0x7F)
{
    // Bytes 7 to 9 hold the family and then the model, low byte first: reply(0x45, 0x0A, 0x00) is
    // shown as Tavo A10, reply(0x45, 0x05, 0x01) as Tavo H5.
    return {0xF0, 0x7E, deviceId, 0x06, 0x02, CEvntAccessor::kMakerManufacturerId, 0x00, familyHigh, modelLow,
            modelHigh, 0x00, 0x01, 0x00, 0x00, 0xF7};
}

class IdentityCheck : public AuditionFixture {
protected:
    void SetUp() override
    {
        AuditionFixture::SetUp();
        loopback->addOutputPort(kTavoOut);
        loopback->addInputPort(kTavoIn);
        // Starting in Hoxley mode is what makes a listed lower-family model bring up the mode
        // offer; a test for the other mode has to select it itself.
        ASSERT_EQ(ModelModeList::instance().select(ModelModeList::kHoxley), kOk);
    }
    // The instrument on both ports, answering with `answerBytes` (none: silent).
    void connectInstrument(const std::vector<uint8_t>& answerBytes)
    {
        // Empty bytes leave an instrument attached earlier as it is, so a test can attach its own
        // first and then call this with {} just to connect the ports.
        if (!answerBytes.empty())
            loopback->attachInstrument(kTavoOut, kTavoIn, answerBytes);
        // A window the test opened already is kept. That is how a test gets a loaded song: it
        // calls openWindow(true) before this.
        if (!window)
            openWindow(false);
        (void)rescanMidiDevices();
        const std::u16string out(u"Tavo Out"), in(u"Tavo In");
        ASSERT_EQ(changeMidiOutPort(midiDeviceFindByName(kMidiOut, out.c_str())), 0);
        std::vector<int32_t> ports(5, midiDeviceFindByName(kMidiIn, in.c_str()));
        ASSERT_EQ(changeMidiInPorts(5, ports.data()), 0);
        // Opening the window and changing ports may have left requests behind; dropping them here
        // lets stages() begin with the check's own stage 0.
        asked.clear();
        clearRecordedUsageEvents(); // the start-up's own mode report
    }
    // The stages the check showed, with their names.
    QStringList stages() const
    {
        // Stage and message are joined by a space, so a stage without a name keeps a trailing one:
        // "0 " and "4 " are complete entries.
        QStringList shown;
        for (const QMLDialog::Request& r : asked)
            if (r.form == QMLDialog::Request::Form::DeviceConnection)
                shown << QStringLiteral("%1 %2").arg(r.stage).arg(r.message);
        return shown;
    }
    // The start call returns only when the check is over, so the finish signal must have come
    // exactly once by then and stages() can be read straight away.
    void check()
    {
        QSignalSpy finished(window->midiConnectionDialog(), &MidiDeviceConnectionDialog::finishMIDIConnection);
        window->midiConnectionDialog()->onStartMIDIConnection();
        EXPECT_EQ(finished.count(), 1);
    }
};

TEST_F(IdentityCheck, SilentInstrumentFailsAfterOneSecond)
{
    connectInstrument({});
    QElapsedTimer waited;
    waited.start();
    check();
    EXPECT_GE(waited.elapsed(), 1000);
    EXPECT_EQ(stages(), (QStringList{"0 ", "4 "}));
}

TEST_F(IdentityCheck, RepliesThatDoNotCount)
{
    // Each entry departs from a reply that would count. 0x40 and 0x4D lie just outside the
    // accepted families 0x41 to 0x4C, and the short ones end before the model bytes are complete.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"device ID 10", reply(0x45, 0x03, 0x00, 0x10)},
        {"another family", reply(0x4D, 0x03, 0x00)},
        {"below the families", reply(0x40, 0x03, 0x00)},
        // Family and model bytes would be read past its end.
        {"9 bytes", {0xF0, 0x7E, 0x7F, 0x06, 0x02, CEvntAccessor::kMakerManufacturerId, 0x00, 0x45, 0xF7}},
        {"shorter than 10 bytes", {0xF0, 0x7E, 0x7F, 0x06, 0x02, CEvntAccessor::kMakerManufacturerId, 0x00, 0xF7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        loopback->attachInstrument(kTavoOut, kTavoIn, c.bytes);
        // Called again for each case because it also empties `asked`; otherwise the stages of the
        // case before would still be in the list.
        connectInstrument({});
        check();
        EXPECT_EQ(stages(), (QStringList{"0 ", "4 "}));
    }
}

TEST_F(IdentityCheck, LowerFamilyInTheLowerModeIsOnlyReported)
{
    connectInstrument(reply(0x45, 0x03, 0x00));
    // With the lower mode already selected there is nothing to offer, so the same kind of reply
    // that leads to stage 1 or 2 in Hoxley mode ends in stage 3.
    ASSERT_EQ(ModelModeList::instance().select(ModelModeList::kLidwen), kOk);
    check();
    EXPECT_EQ(stages(), (QStringList{"0 ", "3 Tavo A3"}));
    ASSERT_NE(lastEvent("model_name"), nullptr);
    EXPECT_EQ(lastEvent("model_name")->values, (std::vector<std::string>{"openMidiConnectDialog", "Tavo A3"}));
    EXPECT_EQ(window->screenArrangement()->property("modelName").toString(), QStringLiteral("Tavo A3"));
}

TEST_F(IdentityCheck, UpperFamilyAndUnknownModelsAreOnlyReported)
{
    connectInstrument(reply(0x45, 0x05, 0x01));
    check();
    EXPECT_EQ(stages(), (QStringList{"0 ", "3 Tavo H5"}));
    loopback->attachInstrument(kTavoOut, kTavoIn, reply(0x45, 0x30, 0x00));
    asked.clear();
    // Without this the model_name event of the Tavo H5 check would still be found, and the
    // expectation below that an unlisted model sends none would fail.
    clearRecordedUsageEvents();
    check();
    EXPECT_EQ(stages(), (QStringList{"0 ", "3 "})) << "a known family, a model we do not list";
    EXPECT_EQ(lastEvent("model_name"), nullptr);
    // Both ends are accepted as replies, yet the model bytes that mean Tavo H5 under family 0x45
    // have no name here: the lookup takes the family into account.
    for (const uint8_t family : {uint8_t{0x41}, uint8_t{0x4C}}) { // the ends of the family range
        loopback->attachInstrument(kTavoOut, kTavoIn, reply(family, 0x05, 0x01));
        asked.clear();
        check();
        EXPECT_EQ(stages(), (QStringList{"0 ", "3 "})) << int(family);
    }
}

TEST_F(IdentityCheck, EscapeKeepsTheModeWithASongLoaded)
{
    openWindow(true);
    connectInstrument(reply(0x45, 0x0A, 0x00));
    answer = QStringLiteral("1"); // Escape presses "Keep 4 Main Sections"
    check();
    // With a song loaded the offer is stage 2; without one, as in the next test, it is stage 1.
    EXPECT_EQ(stages(), (QStringList{"0 ", "2 Tavo A10"}));
    EXPECT_FALSE(ModelModeList::instance().isLidwenMode());
    EXPECT_EQ(lastEvent("model_mode_change"), nullptr);
}

TEST_F(IdentityCheck, ChangeSwitchesToTheLowerFamily)
{
    connectInstrument(reply(0x45, 0x01, 0x00));
    answer = QStringLiteral("0");
    check();
    EXPECT_EQ(stages(), (QStringList{"0 ", "1 Tavo A1"}));
    EXPECT_TRUE(ModelModeList::instance().isLidwenMode());
    ASSERT_NE(lastEvent("model_mode_change"), nullptr);
    EXPECT_EQ(lastEvent("model_mode_change")->values, (std::vector<std::string>{"ChangeByMIDISetting", "Lidwen"}));
}

// The instrument answers 300 ms after the request while a second check is
// asked for at 100 ms: the first check keeps its reply and the second runs
// after it (nested, the first showed "0 | 0 | 3 Tavo H5 | 4").
TEST_F(IdentityCheck, OneCheckAtATime)
{
    loopback->attachInstrument(kTavoOut, kTavoIn, {}); // answers only as below
    connectInstrument({});
    std::thread instrument([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (void)loopback->inject(kTavoIn, reply(0x45, 0x05, 0x01));
    });
    MidiDeviceConnectionDialog* dialog = window->midiConnectionDialog();
    // The timer can fire only while check() below processes events, which puts the second request
    // in the middle of the first check's wait.
    QTimer::singleShot(100, dialog, &MidiDeviceConnectionDialog::onStartMIDIConnection);
    check();
    instrument.join();
    EXPECT_EQ(stages(), (QStringList{"0 ", "3 Tavo H5"}));
    // Created after the first check has finished, so it can count only the second one, which runs
    // once wait() turns the event loop.
    QSignalSpy second(dialog, &MidiDeviceConnectionDialog::finishMIDIConnection);
    ASSERT_TRUE(second.wait(500));
    QElapsedTimer clock;
    clock.start();
    // The limit turns a missing stage into a failed comparison below instead of an endless loop.
    while (stages().size() < 4 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(stages(), (QStringList{"0 ", "3 Tavo H5", "0 ", "4 "}));
    // And that was all: the kept start runs once, not again and again.
    QTest::qWait(300);
    EXPECT_EQ(stages().size(), 4);
}

// The analysis's progress runs timers: a check due then waits for its end,
// so the mode offer never switches the family under the analysis.
TEST_F(IdentityCheck, NeverInsideAnAnalysis)
{
    openWindow(true);
    connectInstrument(reply(0x45, 0x01, 0x00));
    answer = QStringLiteral("1");
    bool askedInside = false;
    // This hook takes over the answering, so it has to append to `asked` itself: stages() reads
    // nothing else.
    QMLDialog::setAnswerHook([&](const QMLDialog::Request& r) {
        asked.append(r);
        askedInside |= MainWindow::isInsideEngineWork();
        return answer;
    });
    bool timerRanInside = false;
    QTimer::singleShot(0, window->midiConnectionDialog(), &MidiDeviceConnectionDialog::onStartMIDIConnection);
    // Proves that timers fire during the analysis. If none did, the empty stage list after it
    // would say nothing about the check being held back.
    QTimer::singleShot(0, window.get(), [&] { timerRanInside = MainWindow::isInsideEngineWork(); });
    ASSERT_EQ(VelbrookCore::instance().analyze(0, true), kOk);
    EXPECT_TRUE(timerRanInside) << "the analysis ran no timers: nothing shown";
    EXPECT_TRUE(stages().isEmpty());
    QElapsedTimer clock;
    clock.start();
    while (stages().size() < 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(stages(), (QStringList{"0 ", "2 Tavo A1"}));
    EXPECT_FALSE(askedInside);
}

TEST_F(IdentityCheck, NothingToCheckShowsNothing)
{
    connectInstrument(reply(0x45, 0x01, 0x00));
    // -1 in all five places closes every input, while the output stays on the instrument.
    std::vector<int32_t> none(5, -1);
    (void)changeMidiInPorts(5, none.data()); // reports the device it closed
    ASSERT_TRUE(isNoInstrumentPort());
    check();
    EXPECT_TRUE(stages().isEmpty()) << "no instrument port";

    auto tg = std::make_shared<test::FakeToneGenerator::Shared>();
    DeviceFactory::instance()->setToneGeneratorMaker(
        [tg](std::vector<uint8_t>&) { return std::make_unique<test::FakeToneGenerator>(tg); });
    ASSERT_TRUE(SoftSynthHolder::get()->loadWaveTable(std::vector<uint8_t>{'W'}));
    // Reconnects the inputs closed above, so that the next empty result is due to the output port
    // alone.
    connectInstrument(reply(0x45, 0x01, 0x00));
    ASSERT_EQ(changeMidiOutPort(midiDeviceGetCount(kMidiOut) - 1), 0); // the synthesizer's port
    ASSERT_TRUE(isMidiOutSoftSynth());
    check();
    EXPECT_TRUE(stages().isEmpty()) << "only our own synthesizer";

    ASSERT_EQ(changeMidiOutPort(-1), 0);
    check();
    EXPECT_TRUE(stages().isEmpty()) << "no output";
}

TEST_F(IdentityCheck, ModelNamesBreakAtSlashes)
{
    EXPECT_EQ(MidiDeviceConnectionDialog::displayName(QStringLiteral("Tavo A1/A2/A3")),
              QStringLiteral("Tavo A1\nA2\nA3"));
    EXPECT_EQ(MidiDeviceConnectionDialog::displayName(QString()), QString());
}

TEST(SupportedModels, TwentyRowsInTwoFamilies)
{
    const SupportedModelTable& table = supportedModelTable();
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(table[i].family, i < 12 ? 0 : 1);
        // The names count from 1 again in the second family: row 11 is Tavo A12, row 12 is Tavo
        // H1.
        EXPECT_EQ(table[i].name, (i < 12 ? "Tavo A" : "Tavo H") + std::to_string(i < 12 ? i + 1 : i - 11));
        EXPECT_TRUE(IdentityReplyWaiter::isKnownFamily(table[i].identity));
        // Compares addresses, not contents: the lookup must return this very row, so two rows
        // sharing an identity would fail.
        EXPECT_EQ(MidiDeviceConnectionDialog::findModel(table[i].identity), &table[i]);
    }
    EXPECT_EQ(MidiDeviceConnectionDialog::findModel({0x01, 0x45, 0x01, 0x00}), nullptr);
}

TEST(IdentityReplies, OnlyReplyHeadersReachTheHandler)
{
    IdentityChecker& checker = IdentityChecker::instance();
    int calls = 0;
    // The handler refers to a local of this test while the checker is a singleton that outlives
    // it, so it must be removed before the test returns.
    checker.setReplyHandler([&calls](const uint8_t*, uint32_t) { ++calls; });
    const std::vector<uint8_t> good = reply(0x45, 1, 0);
    checker.onSysEx(good.data(), static_cast<uint32_t>(good.size()));
    checker.onSysEx(good.data(), 5); // too short for the header
    // Differs from a reply in its fifth byte, 0x01 instead of 0x02, and must not be passed on.
    const std::vector<uint8_t> request{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    checker.onSysEx(request.data(), static_cast<uint32_t>(request.size()));
    checker.onSysEx(nullptr, 20);
    checker.setReplyHandler({});
    checker.onSysEx(good.data(), static_cast<uint32_t>(good.size()));
    EXPECT_EQ(calls, 1);
}

TEST(IdentityReplies, RemovingTheHandlerWaitsForACallInProgress)
{
    IdentityChecker& checker = IdentityChecker::instance();
    std::atomic<bool> inside{false}, finished{false};
    checker.setReplyHandler([&](const uint8_t*, uint32_t) {
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    });
    const std::vector<uint8_t> good = reply(0x45, 1, 0);
    std::thread driver([&] { checker.onSysEx(good.data(), static_cast<uint32_t>(good.size())); });
    // Removing the handler before the driver thread has entered it would leave `finished` false
    // and test nothing, so wait until the call is in progress.
    while (!inside)
        std::this_thread::yield();
    // Has to block until the running call returns; the handler's 100 ms sleep makes an early
    // return show up as `finished` still being false.
    checker.setReplyHandler({});
    EXPECT_TRUE(finished) << "the handler's owner could have gone while it ran";
    driver.join();
}

} // namespace
} // namespace tess
