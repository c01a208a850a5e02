// The part volumes a user sets with the dock's typed values outlive the
// part, section and key edits after them: the dials keep them (as set where
// the part's analysed volume stayed), the exported style's sections carry
// them, and one undo of the later edit gives the document back byte for byte.
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "JourneyRun.h"
#include "app/MainWindow.h"
#include "app/STYUiLogicExport.h"
#include "document/mixerMngr.h"
#include "engine/VelbrookCore.h"

namespace tess::journey {
namespace {

// Types a volume for each of the eight style parts, then makes a series of later edits and
// compares the dials and the exported channel volumes before and after each. The core supplies the
// dial values, the analysed values and the edited flags, while the exported file is parsed
// separately, so the two views check each other. Each later edit is taken back by one undo before
// the next begins, so all of them start from the same typed volumes. The typed volumes are
// themselves undone at the end, for the topics that follow.
constexpr int kFillAA = 4;
constexpr int kBass = 10;
// Rhythm1 30 ... Phrase2 110.
constexpr int kSet[8] = {30, 40, 50, 60, 70, 90, 100, 110};

// The snapshot as one string, so that the equality test after an undo covers everything the
// snapshot writes, not just the volumes.
std::string document()
{
    std::string text;
    (void)core().saveSnapshotText(text);
    return text;
}

// The eight style parts at one moment, index 0 to 7 standing for parts 8 to 15. The base is kept
// beside the volume because an edit may change the analysed value, and a dial can only be judged
// against the base of its own moment.
struct Mix {
    int volume[8]{};
    int base[8]{};
    bool edited[8]{};
};

Mix mixNow()
{
    Mix m;
    const mixerEditor& sm = core().getMixer()->getStyleMixer();
    for (int j = 0; j < 8; ++j) {
        m.volume[j] = core().getStylePartVolume(uint8_t(j + 8));
        // Taken from the whole-style row, the one the dials are compared with; the rows of single
        // sections are used only for the export check.
        m.base[j] = sm.mixOrg[kStyleMixWholeRow][size_t(j)].volume;
        m.edited[j] = core().isStylePartVolumeEdited(uint8_t(j + 8)) != 0;
    }
    return m;
}

QString volumesText(const Mix& m)
{
    QStringList t;
    for (int v : m.volume)
        t << QString::number(v);
    return t.join(QLatin1Char(' '));
}

// The first volume of each channel after each section's marker in the
// exported style: [section name][channel]. The style keeps the song's channels.
std::map<QString, std::map<int, int>> exportedVolumes(const QString& folder)
{
    // One path serves every export, so the old file goes first. A failed export returns an empty
    // map, which the caller tests for.
    const QString path = folder + QStringLiteral("/mixer journey.sty");
    QFile::remove(path);
    std::map<QString, std::map<int, int>> out;
    if (STYUiLogic_ExportSty(core(), path.toStdU16String()) != 0)
        return out;
    QFile file(path);
    const QByteArray b = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QString marker;
    forEachTrackEvent(b, [&](const TrackEvent& e) {
        // A marker event (type 6) names the section that the following events belong to.
        // Controller 7 is MIDI channel volume, so the bytes B9 07 50 under the marker Main B store
        // 80 for channel 9. The count test keeps the first value, and volumes before any marker
        // are skipped.
        if (e.status == 0xFF && e.type == 0x06)
            marker = QString::fromLatin1(e.data);
        else if ((e.status & 0xF0) == 0xB0 && e.bytes.size() >= 3 && e.bytes[1] == 7 && !marker.isEmpty() &&
                 !out[marker].count(e.status & 0x0F))
            out[marker][e.status & 0x0F] = uint8_t(e.bytes[2]);
    });
    return out;
}

void mixerKeepJourneys(Scene& s)
{
    Run& run = s.run;
    MainWindow& window = s.window;
    QObject* sections = run.published("sectionViewModel");
    // Does nothing when the section is already selected, so the edits can call it without adding a
    // click.
    const auto select = [&](int kind) {
        if (sections->property("selectedSectionId").toInt() == kind)
            return;
        if (QQuickItem* l = run.label(kind))
            run.hands.click(l);
        Hands::settle(200);
    };
    // A gesture that may ask (a part another channel plays, a Main with its
    // fill): YES by Return.
    const auto answeringYes = [&](const std::function<void()>& gesture) {
        QObject* alert = run.alert();
        // Waits up to 1500 ms for the question. If none appears, no key is sent, so the same
        // helper serves gestures that ask only in some songs.
        Hands::during(gesture, [&] {
            if (Hands::waitFor([&] { return alert->property("visible").toBool(); }, 1500))
                run.hands.key(Qt::Key_Return);
        });
        Hands::settle(200);
    };
    // Selects the section first, because the chips are then those of the section to be edited.
    // Part 16, past the style parts 8 to 15, is the cell that takes the channel's part away.
    const auto chooseOnChip = [&](int kind, int channel, int part) {
        select(kind);
        QQuickItem* chip = run.need(QStringLiteral("partChip%1").arg(channel));
        if (!chip)
            return;
        run.hands.click(chip);
        if (QQuickItem* cell = run.need(QStringLiteral("partCell%1").arg(part)))
            answeringYes([&] { run.hands.click(cell); });
    };
    // Returns the lowest channel, 0 to 15, that plays the part in this section, or -1 when none
    // does.
    const auto channelOf = [&](int kind, int part) {
        for (int ch = 0; ch < 16; ++ch)
            if (partOf(run, kind, ch) == part)
                return ch;
        return -1;
    };

    // Sets the volumes once, then puts every later edit through the same checks. A missing volume
    // field ends the journey early, since the comparisons need all eight values.
    run.journey("mixer: part volumes typed in the dock outlive each later part, section and key edit", [&] {
        if (s.screen->ftMode() != 1)
            s.toEditScreen();
        for (int p = 8; p < 16; ++p) {
            QQuickItem* field = run.need(QStringLiteral("volumeField%1").arg(p));
            if (!field)
                return;
            run.hands.click(field);
            // Qt's digit keys are consecutive, so 110 is sent as Key_1, Key_1, Key_0. The Return
            // after the loop ends the entry before the next field is clicked.
            for (QChar c : QString::number(kSet[p - 8]))
                run.hands.key(Qt::Key_0 + c.digitValue());
            run.hands.key(Qt::Key_Return);
        }
        Hands::settle(200);
        const Mix set = mixNow();
        // A part counts as edited only if the typed value differs from the analysed one: typing 70
        // over an analysed 70 must leave the flag off.
        for (int j = 0; j < 8; ++j)
            run.expect(set.volume[j] == kSet[j] && set.edited[j] == (kSet[j] != set.base[j]),
                       QStringLiteral("part %1 is %2 after typing %3").arg(j + 8).arg(set.volume[j]).arg(kSet[j]));
        run.grab(QStringLiteral("journey_mixer_volumes_set"));
        // The export carries them: Main B's part channels at the part's
        // analysed volume scaled by the user's.
        {
            auto style = exportedVolumes(s.home.path());
            const mixerEditor& sm = core().getMixer()->getStyleMixer();
            // Counts the parts whose exported volume differs from the section's analysed one.
            int scaled = 0;
            for (int ch = 0; ch < 16; ++ch) {
                const int part = partOf(run, kMainB, ch);
                // Passes over channels that play no style part in Main B and those with no volume
                // in the export. If the section is missing altogether, the lookup gives an empty
                // map and the count below fails.
                if (part < 8 || part > 15 || !style[QStringLiteral("Main B")].count(ch))
                    continue;
                const int v = style[QStringLiteral("Main B")][ch];
                const int want = core().getMixer()->getStyleVolumeForSection(kMainB, uint8_t(part));
                run.expect(v == want, QStringLiteral("Main B's channel %1 (part %2) exports volume %3, not %4")
                                          .arg(ch + 1).arg(part).arg(v).arg(want));
                scaled += v != sm.mixOrg[kMainB][size_t(part - 8)].volume;
            }
            // Matching the mixer's own figure is not enough, as it would also hold if the typed
            // volumes had no effect; at least three parts must export something other than their
            // analysed volume.
            run.expect(scaled >= 3, QStringLiteral("only %1 of Main B's parts export a volume the user changed").arg(scaled));
        }
        // Looked up once, before the edits move the parts. The numbers stay right for the whole
        // table because each edit is undone before the next.
        const int bassA = channelOf(kMainA, kBass);
        const int chordA = channelOf(kMainA, 11);
        run.expect(bassA >= 0 && chordA >= 0, "Main A has no Bass or no Chord1");
        // The first of these four kinds that the song lacks, or -1, which the edit that makes a
        // section reports as a problem.
        const int fresh = kindNotInStyle({9, 13, 10, 14});

        // One later edit: its name for the messages, the gesture and the section to compare in the
        // exports. -1 marks the swap, where the section's name changes and the comparison crosses
        // over.
        struct Later {
            const char* what;
            std::function<void()> gesture;
            int untouched; // a section the edit leaves alone, whose exported volumes stay
        };
        const Later laters[] = {
            {"part chosen on a chip", [&] { chooseOnChip(kMainA, bassA, 15); }, kMainB},
            {"part taken off a channel", [&] { chooseOnChip(kMainA, chordA, 16); }, kMainB},
            {"label edge dragged",
             [&] {
                 select(kMainB);
                 const auto before = range(kMainB);
                 QQuickItem* l = run.label(kMainB);
                 // The handles are 6 wide, and a positive x picks the one at the label's right
                 // end.
                 QQuickItem* handle = l ? run.hands.find([&](QQuickItem* i) { return i->width() == 6 && i->x() > 0; }, l) : nullptr;
                 if (!handle)
                     return run.expect(false, "no right handle on Main B's label");
                 // Measures the bar that ends at the old edge, 1920 ticks or four quarters at 480,
                 // to get its width in pixels at the present zoom.
                 const int bar = run.timeToX(int(before.second)) - run.timeToX(int(before.second) - 1920);
                 // The target is given in the handle's own coordinates: 3 is the middle of its
                 // width of 6, so 3 + bar lies exactly one bar to the right of where the drag
                 // starts.
                 run.hands.drag(run.hands.centre(handle), run.hands.at(handle, {3.0 + bar, 11}));
                 run.expect(range(kMainB).second == before.second + 1920, "Main B's end did not move a bar on");
             },
             kMainA},
            {"another section removed",
             [&] {
                 answeringYes([&] { run.fromLabelMenu(kFillAA, QStringLiteral("Remove")); });
                 run.expect(range(kFillAA).second == 0, "Fill In AA still there");
             },
             kMainB},
            {"two sections swapped",
             [&] {
                 // Main A's range is kept before the change, because afterwards Main B must be
                 // found at those same ticks.
                 const auto a = range(kMainA);
                 QQuickItem* to = run.changeKindEntry(kMainA, QStringLiteral("Main B"));
                 if (!to)
                     return;
                 answeringYes([&] { run.hands.click(to); });
                 run.expect(range(kMainB) == a, "Main A did not become Main B");
             },
             -1},
            {"new section made",
             [&] {
                 if (fresh < 0)
                     return run.expect(false, "the song has every kind of section");
                 // The new section is made from a selection, so the order matters: the range on
                 // the ruler, then the chip, the kind and OK, whose question is answered if one
                 // comes.
                 s.dragOnRuler(1, 3);
                 if (QQuickItem* chip = run.need(QStringLiteral("sectionEditChip")))
                     run.hands.click(chip);
                 if (QQuickItem* kind = run.need(QStringLiteral("kind%1").arg(fresh)))
                     run.hands.click(kind);
                 if (QQuickItem* ok = run.need(QStringLiteral("sectionPanelOk")))
                     answeringYes([&] { run.hands.click(ok); });
                 run.expect(range(fresh).second > 0, QStringLiteral("no section %1 made").arg(fresh));
             },
             kMainB},
            {"key changed",
             [&] {
                 QQuickItem* l = run.label(kMainA);
                 if (!l)
                     return;
                 run.hands.click(l, Qt::RightButton);
                 // The menu is walked level by level; the wait after each click lets the next
                 // level appear before its entry is searched for.
                 for (const char* step : {"Key", "Major"}) {
                     QQuickItem* it = run.hands.find([&](QQuickItem* i) { return i->property("text").toString() == QLatin1String(step); });
                     if (!it)
                         return run.expect(false, QStringLiteral("no %1 in the menu").arg(QLatin1String(step)));
                     run.hands.click(it);
                     Hands::settle(200);
                 }
                 if (QQuickItem* d = run.need(QStringLiteral("majorKey7")))
                     run.hands.click(d);
                 // The key is held as a number, and 7 is G, seven semitones above C.
                 run.expect(core().getSectionKey(kMainA) == 7, "Main A's key is not G");
             },
             kMainB},
        };
        std::printf("[ mixer ] %-26s %-28s %-28s %s\n", "later edit", "volumes before (R1..P2)", "volumes after",
                    "exported Bass volume: section, before -> after");
        // For each edit, records the document, dials, export and undo index, makes the gesture,
        // compares, then undoes it and compares again.
        for (const Later& later : laters) {
            const QString what = QLatin1String(later.what);
            const std::string before = document();
            const Mix m0 = mixNow();
            auto style0 = exportedVolumes(s.home.path());
            const int steps = window.undoStack()->index();
            later.gesture();
            Hands::settle(300);
            // Exactly one step is required, since the single Ctrl+Z below has to take back the
            // whole edit, including anything a question added to it.
            run.expect(window.undoStack()->index() == steps + 1,
                       what + QStringLiteral(": %1 undo steps").arg(window.undoStack()->index() - steps));
            const Mix m1 = mixNow();
            for (int j = 0; j < 8; ++j) {
                // Three rules for each part. A volume that differs from its analysed value must
                // still be flagged as edited; if the analysed value stayed, the volume must stay
                // too; and a volume may equal the analysed value only if it did before. With base
                // 100 and volume 30, a new base of 90 may come with 27, but a volume of 90 means
                // the user's setting was lost.
                const bool baseKept = m1.base[j] == m0.base[j];
                run.expect(m1.edited[j] || m1.volume[j] == m1.base[j],
                           what + QStringLiteral(": part %1 is no longer edited").arg(j + 8));
                run.expect(!baseKept || m1.volume[j] == m0.volume[j],
                           what + QStringLiteral(": part %1 went from %2 to %3").arg(j + 8).arg(m0.volume[j]).arg(m1.volume[j]));
                run.expect(m1.volume[j] != m1.base[j] || m0.volume[j] == m0.base[j],
                           what + QStringLiteral(": part %1 went back to its analysed %2").arg(j + 8).arg(m1.base[j]));
            }
            auto style1 = exportedVolumes(s.home.path());
            run.expect(!style1.empty(), what + QStringLiteral(": the style did not export"));
            // The sections the edit left alone export the volumes they did;
            // a part whose analysed volume changed may round by one.
            const int untouched = later.untouched < 0 ? kMainB : later.untouched;
            const QString name = untouched == kMainA ? QStringLiteral("Main A") : QStringLiteral("Main B");
            const QString name0 = later.untouched < 0 ? QStringLiteral("Main A") : name;
            const int bassB = channelOf(untouched, kBass);
            for (const auto& [ch, v0] : style0[name0]) {
                // The part is read after the edit, and only channels that play a style part in the
                // compared section are checked.
                const int part = partOf(run, untouched, ch);
                if (part < 8 || part > 15)
                    continue;
                const auto at = style1[name].find(ch);
                // A channel whose volume is gone from the new export becomes -1, a value no
                // exported volume has.
                const int v1 = at == style1[name].end() ? -1 : at->second;
                // With a slack of 1, an old volume of 64 accepts 63 to 65; with 0 it must be 64
                // again.
                const int slack = m1.base[part - 8] == m0.base[part - 8] ? 0 : 1;
                run.expect(v1 >= v0 - slack && v1 <= v0 + slack,
                           what + QStringLiteral(": the exported %1 volume of channel %2 (part %3) went from %4 to %5")
                                      .arg(name).arg(ch + 1).arg(part).arg(v0).arg(v1));
            }
            std::printf("[ mixer ] %-26s %-28s %-28s %s, %d -> %d\n", later.what, qPrintable(volumesText(m0)),
                        qPrintable(volumesText(m1)), qPrintable(name), style0[name0].count(bassB) ? style0[name0][bassB] : -1,
                        style1[name].count(bassB) ? style1[name][bassB] : -1);
            // The picture is taken before the undo below, while the edit still shows.
            if (QLatin1String(later.what) == QLatin1String("part chosen on a chip"))
                run.grab(QStringLiteral("journey_mixer_after_chip"));
            // Besides testing the undo, this restores the state the next edit relies on: the same
            // ranges, the same channels and the typed volumes.
            run.hands.key(Qt::Key_Z, Qt::ControlModifier);
            Hands::settle(300);
            run.expect(document() == before, what + QStringLiteral(": one undo did not give the document back"));
            // The dials are read again as well, because an equal snapshot says nothing about the
            // values the core now reports for the parts.
            const Mix m2 = mixNow();
            for (int j = 0; j < 8; ++j)
                run.expect(m2.volume[j] == m0.volume[j], what + QStringLiteral(": after undo part %1 is %2").arg(j + 8).arg(m2.volume[j]));
        }
        // The dials as the user left them, then back to the analysed values.
        std::fflush(stdout);
        run.grab(QStringLiteral("journey_mixer_kept"));
        // Steps back through the typed volumes until the core reports none edited. The index test
        // ends the loop at the bottom of the stack, where another Ctrl+Z would change nothing.
        while (window.undoStack()->index() > 0 && core().isStylePartVolumeEdited(16))
            run.hands.key(Qt::Key_Z, Qt::ControlModifier);
        run.expect(core().isStylePartVolumeEdited(16) == 0, "undo left a part volume edited");
    });
}

// Key 45 runs this before the lane gestures keyed 47, which open a song of their own.
const Topic kMixerKeep(45, mixerKeepJourneys);

} // namespace
} // namespace tess::journey
