// A start after a run that kept the built-in synthesizer as the output and no
// audio output: the dock and the play page say it is silent from the first
// moment, not only once the devices sheet has been opened; an audio output
// chosen in the sheet takes the hints away.
#include <QQuickItem>

#include "JourneyRun.h"
#include "app/MainWindow.h"
#include "app/OrvathSettings.h"
#include "devices/DeviceFactory.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "viewmodels/ScreenArrangement.h"

namespace tess::journey {
namespace {

const QString kSynth = QStringLiteral("Tessaline Synth");

// What the last run kept: the synthesizer chosen, no audio output.
const BeforeStart kKept([] {
    (void)useSilentSynth(*DeviceFactory::instance());
    OrvathSettings settings;
    (void)settings.setString(QStringLiteral("midi_out_dev_name"), kSynth);
    (void)settings.setString(QStringLiteral("audio_out_dev_name"), QString());
});

void restartJourneys(Scene& s)
{
    Run& run = s.run;
    ScreenArrangement* screen = s.screen;
    const auto toScreen = [&](int ftMode) {
        if (screen->ftMode() != ftMode)
            if (QQuickItem* to = run.hands.named(QLatin1String(ftMode == 1 ? "editSwitch" : "easySwitch")))
                run.hands.click(to);
        Hands::settle(300);
        return screen->ftMode() == ftMode;
    };
    const auto shown = [&](const char* name) { return run.hands.named(QLatin1String(name)) != nullptr; };

    run.journey("restart with the synthesizer kept and no audio output: the dock and the play page say it is "
                "silent before the devices sheet is opened; an audio output chosen there takes the hints away",
                [&] {
                    run.expect(isMidiOutSelected(), "the kept synthesizer was not opened at the start");
                    run.expect(toScreen(1), "the edit screen did not come");
                    run.grab(QStringLiteral("journey_restart_synth_kept_dock"));
                    run.expect(shown("dockNoAudioHint"), "the dock does not say the synthesizer is silent");
                    run.expect(toScreen(0), "the play page did not come");
                    run.grab(QStringLiteral("journey_restart_synth_kept_play_page"));
                    run.expect(shown("playNoAudioHint"), "the play page does not say the synthesizer is silent");

                    if (!s.openDevicesSheet())
                        return run.expect(false, "the devices sheet did not open");
                    run.expect(s.chooseInSheet(QStringLiteral("audioOutBox"), QStringLiteral("Null: Speakers")),
                               "the audio output box does not show Speakers");
                    QQuickItem* sheet = run.need(QStringLiteral("devicesSheet"));
                    if (QQuickItem* ok = sheet ? run.hands.named(QStringLiteral("okButton"), sheet) : nullptr)
                        run.hands.click(ok);
                    run.expect(Hands::waitFor([&] { return screen->uiStatus() == 0; }), "OK left the sheet open");
                    run.expect(Hands::waitFor([&] { return !shown("playNoAudioHint"); }),
                               "the play page still says the synthesizer is silent with Speakers chosen");
                    run.expect(toScreen(1), "the edit screen did not come back");
                    run.expect(!shown("dockNoAudioHint"), "the dock still says the synthesizer is silent");
                    run.grab(QStringLiteral("journey_restart_audio_chosen_dock"));
                });
}

const Topic kRestart(95, restartJourneys);

} // namespace
} // namespace tess::journey
