// The play page's section pad as the one that sounds: after an open, after
// a file that failed to open over the song, and while the song plays. Each
// tap goes in by mouse; the audition must really run (the style player moves
// on), the pad must say so in its drawn pixels (the gradient reversed, a
// 2-px border in the start colour) and the transport must show the song
// stopped. Leaves the play page with nothing playing.
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>

#include <cmath>

#include "JourneyRun.h"
#include "app/MainWindow.h"
#include "devices/sequencer/CMidiAccessor.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "engine/VelbrookCore.h"
#include "viewmodels/PlayerController.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/SectionPlayInfo.h"
#include "viewmodels/TransportInfo.h"

namespace tess::journey {
namespace {

double luma(QRgb c)
{
    return 0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c);
}

int distance(QRgb a, QColor b)
{
    return std::max({std::abs(qRed(a) - b.red()), std::abs(qGreen(a) - b.green()), std::abs(qBlue(a) - b.blue())});
}

// What a pad's pixels in the window's frame say: a gradient that darkens
// downwards (as drawn) or lightens (reversed), and whether its sides carry
// the start colour as a border.
struct PadLook {
    bool reversed = false;
    bool bordered = false;
    QString seen;
};

PadLook lookOf(const QImage& frame, QQuickItem* pad)
{
    const QPointF origin = pad->mapToScene({0, 0});
    const QPointF far = pad->mapToScene({pad->width(), pad->height()});
    const double w = far.x() - origin.x(), h = far.y() - origin.y();
    const auto at = [&](double fx, double fy) {
        return frame.pixel(int(origin.x() + fx * w), int(origin.y() + fy * h));
    };
    // A quarter in from the left, clear of the name and the play mark.
    const QRgb top = at(0.25, 0.1), bottom = at(0.25, 0.9);
    const QColor start = pad->property("startColor").value<QColor>();
    // The middle of each side's border, half way down, where no name is drawn.
    const double border = w / pad->width(); // 1 of the pad's 2 px
    const QRgb left = frame.pixel(int(origin.x() + border), int(origin.y() + h / 2));
    const QRgb right = frame.pixel(int(far.x() - border * 2), int(origin.y() + h / 2));
    PadLook look;
    look.reversed = luma(top) + 8 < luma(bottom);
    // Within the hover veil of a pad the mouse still rests on.
    look.bordered = distance(left, start) <= 24 && distance(right, start) <= 24;
    look.seen = QStringLiteral("top %1, bottom %2, sides %3 %4, start %5")
                    .arg(QColor(top).name(), QColor(bottom).name(), QColor(left).name(), QColor(right).name(),
                         start.name());
    return look;
}

void playPadJourneys(Scene& s)
{
    MainWindow& window = s.window;
    Run& run = s.run;
    ScreenArrangement* screen = s.screen;
    SectionPlayInfo* info = window.sectionPlayInfo();
    TransportInfo* transport = window.playerController()->transportInfo();
    QObject* alert = run.alert();

    // The pad plays on an output; a run of these journeys alone chooses one.
    const auto haveOutput = [&] { return isMidiOutSelected() || s.useInstrument(); };
    // The play page at its design size, so that a pad's 2-px border is two
    // pixels of the frame.
    const auto toPlayPage = [&] {
        if (screen->ftMode() != 0)
            if (QQuickItem* easy = run.hands.named(QStringLiteral("easySwitch")))
                run.hands.click(easy);
        Hands::settle(300);
        window.resize(640, window.height());
        Hands::waitFor([&] { return std::abs(screen->easyScale() - 1.0) < 0.01; }, 2000);
        return screen->ftMode() == 0 && screen->easyPageNo() == 3;
    };
    const auto padOf = [&](int kind) {
        QQuickItem* pad = run.hands.named(QStringLiteral("sectionPad"));
        return pad ? run.hands.named(QStringLiteral("section_%1").arg(kind), pad) : nullptr;
    };
    // A drop on the play page, the question taken with Return; then the
    // failure's message, if one comes, with Return too.
    const auto dropAndAnswer = [&](const QString& path, bool failureExpected) {
        window.setFocus();
        // A song is always open here, so the drop always asks first; on a
        // checked build the question can come long after the drop.
        Hands::during([&] { run.hands.drop(path); },
                      [&] {
                          const bool asked = Hands::waitFor([&] { return alert->property("visible").toBool(); }, 60000);
                          run.expect(asked, "no question before the open");
                          if (asked)
                              run.hands.key(Qt::Key_Return);
                      });
        if (failureExpected) {
            const bool told = Hands::waitFor([&] { return alert->property("visible").toBool(); });
            run.expect(told, "no message on the failed open");
            if (told)
                run.hands.key(Qt::Key_Return);
        }
        run.expect(Hands::waitFor([&] { return screen->uiStatus() == 0 && screen->easyPageNo() == 3; }),
                   QStringLiteral("the play page did not come back (page %1, uiStatus %2)")
                       .arg(screen->easyPageNo())
                       .arg(screen->uiStatus()));
    };
    // A tap on Main B: the audition runs, the pad shows it, the transport
    // shows the song stopped; a second tap stops it and the pad goes back.
    const auto tapMainB = [&](const QString& shot) {
        QQuickItem* pad = padOf(kMainB);
        run.expect(pad != nullptr, "no Main B on the play page's pad");
        if (!pad)
            return;
        const PadLook before = lookOf(window.quickWidget->grabFramebuffer(), pad);
        run.expect(!before.reversed && !before.bordered, "Main B looks played before the tap: " + before.seen);
        run.hands.click(pad);
        run.expect(Hands::waitFor([&] { return info->isPlaying && info->playSectionNo == kMainB; }, 5000),
                   QStringLiteral("the tap did not start Main B (playing %1, section %2)")
                       .arg(info->isPlaying)
                       .arg(info->playSectionNo));
        // The style player itself moves on.
        const int from = window.playerController()->curStylePlayTime();
        run.expect(Hands::waitFor([&] {
                       return CMidiAccessor::instance().isSequencerRunning() &&
                              window.playerController()->curStylePlayTime() != from;
                   }, 5000),
                   "the style player does not run after the tap");
        Hands::settle(300);
        run.expect(pad->property("playing").toBool(), "the pad is not marked playing");
        run.grab(shot);
        const PadLook playing = lookOf(window.quickWidget->grabFramebuffer(), pad);
        run.expect(playing.reversed, "the sounding pad's gradient is not reversed: " + playing.seen);
        run.expect(playing.bordered, "the sounding pad has no border in its start colour: " + playing.seen);
        run.expect(!transport->isPlaying(), "the transport shows the song playing beside the audition");
        run.hands.click(pad); // loop on: the same pad again stops
        run.expect(Hands::waitFor([&] { return !info->isPlaying; }, 5000), "a second tap did not stop Main B");
        Hands::settle(300);
        const PadLook after = lookOf(window.quickWidget->grabFramebuffer(), pad);
        run.expect(!after.reversed && !after.bordered, "Main B still looks played after the stop: " + after.seen);
    };

    run.journey("play pad: open a song, tap Main B: it sounds, the pad shows it reversed with its border", [&] {
        if (!haveOutput())
            return run.expect(false, "no output to play on");
        if (!toPlayPage())
            return run.expect(false, "not on the play page");
        info->setLoopMode(true);
        tapMainB(QStringLiteral("journey_play_pad_as_found"));
        dropAndAnswer(s.song, false);
        tapMainB(QStringLiteral("journey_play_pad_main_b"));
    });

    run.journey("play pad after a failed open: the kept song's Main B sounds and the pad shows it", [&] {
        // A broken song and a broken project, each dropped on either screen,
        // straight after a fresh open or after an audition.
        struct Case {
            const char* screen;
            const char* file;
            bool fresh;
            int leftPlaying = -1; // a pad left sounding through the drop
        };
        for (const Case& c : {Case{"easySwitch", "broken pad.mid", true}, Case{"editSwitch", "broken pad.mid", true},
                              Case{"easySwitch", "broken pad.mid", false}, Case{"editSwitch", "broken pad.zqp", false},
                              Case{"easySwitch", "broken pad.zqp", true},
                              Case{"easySwitch", "broken pad.mid", false, kMainA},
                              Case{"editSwitch", "broken pad.mid", false, kMainB},
                              Case{"easySwitch", "broken pad.mid", false, kMainB}}) {
            if (!haveOutput() || !toPlayPage())
                return run.expect(false, "no output or not on the play page");
            if (c.fresh) {
                dropAndAnswer(s.song, false);
            } else if (QQuickItem* a = padOf(c.leftPlaying >= 0 ? c.leftPlaying : kMainA)) {
                run.hands.click(a);
                Hands::waitFor([&] { return info->isPlaying && info->playSectionNo >= 0; }, 5000);
                if (c.leftPlaying < 0) {
                    run.hands.click(a);
                    Hands::waitFor([&] { return !info->isPlaying; }, 5000);
                }
            }
            if (QLatin1String(c.screen) == QLatin1String("editSwitch"))
                if (QQuickItem* edit = run.hands.named(QStringLiteral("editSwitch")))
                    run.hands.click(edit);
            Hands::settle(300);
            const QString broken = s.home.path() + QStringLiteral("/") + QLatin1String(c.file);
            QFile file(broken);
            if (file.open(QIODevice::WriteOnly))
                file.write("MThd\x00\x00junk", 10);
            file.close();
            dropAndAnswer(broken, true);
            run.expect(core().isSmfLoaded(), "the song went with the failed open");
            if (!toPlayPage())
                return run.expect(false, "not on the play page after the failed open");
            tapMainB(QStringLiteral("journey_play_pad_after_failed_open_") + QLatin1String(c.screen));
        }
    });

    run.journey("play pad during song play: the tap stops the song, Main B sounds, the pad shows it", [&] {
        if (!haveOutput() || !toPlayPage())
            return run.expect(false, "no output or not on the play page");
        QQuickItem* play = run.need(QStringLiteral("transport_play"));
        if (!play)
            return;
        run.hands.click(play);
        run.expect(Hands::waitFor([&] { return transport->isPlaying(); }, 5000), "the play key did not play the song");
        tapMainB(QStringLiteral("journey_play_pad_during_song"));
        run.hands.key(Qt::Key_Home);
    });

    run.journey("play pad with Loop off: Main B sounds once and the pad shows it while it does", [&] {
        if (!haveOutput() || !toPlayPage())
            return run.expect(false, "no output or not on the play page");
        QQuickItem* loop = run.need(QStringLiteral("loopButton"));
        QQuickItem* pad = padOf(kMainB);
        if (!loop || !pad)
            return;
        if (info->loopMode)
            run.hands.click(loop);
        run.hands.click(pad);
        run.expect(Hands::waitFor([&] { return info->isPlaying && info->playSectionNo == kMainB; }, 5000),
                   QStringLiteral("Loop off: the tap did not start Main B (playing %1, section %2)")
                       .arg(info->isPlaying)
                       .arg(info->playSectionNo));
        Hands::settle(300);
        const PadLook look = lookOf(window.quickWidget->grabFramebuffer(), pad);
        run.expect(info->playSectionNo != kMainB || (look.reversed && look.bordered),
                   "Loop off: the sounding pad does not show it: " + look.seen);
        run.grab(QStringLiteral("journey_play_pad_loop_off"));
        window.playerController()->stylePlayStop();
        run.hands.click(loop);
        run.expect(info->loopMode, "Loop stayed off");
    });

    // The topics after this one start on the edit screen.
    s.toEditScreen();
}

const Topic kPlayPad(55, playPadJourneys);

} // namespace
} // namespace tess::journey
