// The section label menu's dialogs on a song of four Mains in one meter:
// Meter… edits the section it was opened from (the exported style's other
// sections stay as they were), a part chip on a channel without notes, the
// section panel over a selection a Break cannot take whole, and the
// two-Main family's dock and top bar.
#include <QAction>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtEndian>

#include <algorithm>
#include <map>

#include "JourneyRun.h"
#include "app/MainWindow.h"
#include "app/STYUiLogicExport.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "model/NameTables.h"
#include "support/SongComposer.h"
#include "viewmodels/AreaSelectorViewModel.h"
#include "viewmodels/ScreenArrangement.h"

namespace tess::journey {
namespace {

// The exported style cut into its sections: each section's events, as
// (ticks from its marker, status and data), and each CASM segment by the
// names it is for. Note-offs on a marker's tick end the section before it.
// Meter events are left out (a style whose sections differ in meter states
// each section's own; the journeys read meters from the document), and
// events on one tick are compared in a fixed order.
std::map<QString, QByteArray> styleBySection(const QByteArray& file)
{
    // Events are gathered per section first and turned into text only after sorting; the ordered
    // map keeps the result independent of where a section stands in the file.
    std::map<QString, std::vector<std::pair<quint32, QByteArray>>> events;
    std::map<QString, QByteArray> parts;
    // Events ahead of the first marker are filed under "(head)". Both names start out equal, so
    // the test for a section change cannot succeed before a marker has been met.
    QString current = QStringLiteral("(head)"), before = current;
    quint32 markerAt = 0;
    forEachTrackEvent(file, [&](const TrackEvent& e) {
        // A marker meta event (FF 06) starts a new section. It is not skipped: it falls through
        // and is stored in the section it opens, at offset 0.
        if (e.status == 0xFF && e.type == 0x06) {
            before = current;
            current = QString::fromLatin1(e.data);
            markerAt = e.tick;
        }
        if (e.status == 0xFF && e.type == 0x58)
            return;
        // The low four bits are the channel, so 0x93 and 0x90 both count as note-on here.
        const uint8_t kind = e.status & 0xF0;
        // MIDI allows a note-on with velocity 0 to end a note, so it is treated like a note-off.
        const bool ends = kind == 0x80 || (kind == 0x90 && e.data.size() == 2 && e.data[1] == 0);
        // Only a note-off that comes after the marker, on the marker's own tick, goes back a
        // section. With Main B's marker at 7680, a note-off at 7680 read after it closes a note of
        // Main A.
        const bool previous = ends && e.tick == markerAt && before != current;
        // Offsets count from the marker, so a section that merely moves compares equal: a note 480
        // ticks in is stored as 480 whether the marker is at 7680 or 5760. Note-offs sent back to
        // the previous section get the largest tick value, which sorts them behind its other
        // events.
        events[previous ? before : current].emplace_back(previous ? 0xFFFFFFFFu : e.tick - markerAt, e.bytes);
    });
    for (auto& [name, list] : events) {
        // Pairs sort by tick and then by bytes, which removes the file's order within one tick. An
        // event at 480 with the bytes 90 3C 64 then reads "480:903c64 ".
        std::sort(list.begin(), list.end());
        for (const auto& [tick, event] : list)
            parts[name] += QByteArray::number(tick) + ':' + event.toHex() + ' ';
    }
    // The CASM segments are found by their tag and run up to the next tag or the end of the file;
    // indexOf gives -1 after the last one, which ends the loop.
    for (qsizetype at = file.indexOf("CSEG"); at >= 0;) {
        const qsizetype next = file.indexOf("CSEG", at + 4);
        const QByteArray seg = file.mid(at, next < 0 ? -1 : next - at);
        const qsizetype sdec = seg.indexOf("Sdec");
        // A chunk is a four-byte tag, a big-endian 32-bit length and then the content, hence the
        // offsets 4 and 8. For "Main A,Main B" the length reads 13. A segment without Sdec is
        // filed under "?".
        const QString names = sdec < 0 ? QStringLiteral("?")
                                       : QString::fromLatin1(seg.mid(sdec + 8, qFromBigEndian<quint32>(seg.constData() + sdec + 4)));
        // Segments naming the same sections are appended in file order, so a change in their order
        // or number counts as a difference.
        parts[QStringLiteral("CASM ") + names] += seg;
        at = next;
    }
    return parts;
}

// Exports the current document to one fixed path in the folder and returns the file's bytes, or an
// empty array if the export or the opening fails. The old file is removed first, so a failed
// export cannot be mistaken for the previous result.
QByteArray exportedStyle(const QString& folder)
{
    const QString path = folder + QStringLiteral("/journey style.sty");
    QFile::remove(path);
    if (STYUiLogic_ExportSty(core(), path.toStdU16String()) != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The journeys build on each other and need this order: the first opens the song that the chip and
// Break journeys go on with, and those undo or refuse their edits so the next one finds the song
// as it was. Kinds 0, 1 and 2 are Main A, B and C throughout.
void sectionMenuJourneys(Scene& scene)
{
    Run& run = scene.run;
    MainWindow& window = scene.window;
    AreaSelectorViewModel* area = scene.area;
    const QTemporaryDir& home = scene.home;

    // A song whose sections share one meter, with a Main C and an intro.
    auto meterFromMenu = [&](int kind, const QString& kindName) {
        const auto song0 = songMeter();
        // Only sections that exist are recorded; range gives the first and the end tick, and an
        // end of 0 means the section is absent. The second call records Main B with the meter the
        // first call gave it, so editing Main C must leave that alone too.
        std::map<int, std::pair<int, int>> meters0;
        for (int k = 0; k < 20; ++k)
            if (range(k).second > 0)
                meters0[k] = sectionMeter(k);
        const uint8_t key0 = core().getSectionKey(uint32_t(kind));
        // The style must be exported before the menu is touched, since it is the reference for the
        // comparison at the end.
        const auto style0 = styleBySection(exportedStyle(home.path()));
        run.expect(!style0.empty(), "the style did not export before the change");
        if (!run.fromLabelMenu(kind, QStringLiteral("Meter…")))
            return;
        QQuickItem* allSwitch = run.need(QStringLiteral("allSwitch"));
        QQuickItem* chooser = run.need(QStringLiteral("sectionChooser"));
        QQuickItem* numerator = run.need(QStringLiteral("numerator"));
        if (!allSwitch || !chooser || !numerator)
            return;
        // With All on, the edit would reach every section, so the switch has to be off when the
        // editor is opened from a label.
        run.expect(!allSwitch->property("checked").toBool(), kindName + QStringLiteral(": the editor opened in All"));
        run.expect(chooser->property("displayText").toString() == kindName,
                   QStringLiteral("the chooser shows %1, not %2").arg(chooser->property("displayText").toString(), kindName));
        run.grab(QStringLiteral("journey_meter_from_menu_") + QString(kindName).remove(QLatin1Char(' ')));
        // The spin box exposes its down button as a grouped object with an indicator item inside.
        // Both steps may give null, and then nothing is clicked and the meter check below fails.
        auto* down = numerator->property("down").value<QObject*>();
        if (auto* indicator = down ? down->property("indicator").value<QQuickItem*>() : nullptr)
            run.hands.click(indicator);
        if (QQuickItem* ok = run.need(QStringLiteral("okButton")))
            run.hands.click(ok);
        // One click on the down button lowers the numerator by one, so 4/4 is expected to become
        // 3/4.
        const int n = meters0[kind].first - 1;
        run.expect(sectionMeter(kind).first == n, QStringLiteral("%1 is %2/%3, not %4/%5").arg(kindName).arg(sectionMeter(kind).first)
                                                      .arg(sectionMeter(kind).second).arg(n).arg(meters0[kind].second));
        run.expect(songMeter() == song0, "the song's meter changed");
        for (const auto& [k, m] : meters0)
            if (k != kind)
                run.expect(sectionMeter(k) == m, QStringLiteral("section %1 changed its meter").arg(k));
        run.expect(run.published("sectionViewModel")->property("selectedSectionId").toInt() == kind,
                   QStringLiteral("the selection is on %1").arg(run.published("sectionViewModel")->property("selectedSectionId").toInt()));
        run.expect(core().getSectionKey(uint32_t(kind)) == key0,
                   QStringLiteral("the key %1 became %2").arg(key0).arg(core().getSectionKey(uint32_t(kind))));
        // The song's other sections export as before; fills the style makes
        // from a section's last bar follow that section.
        const auto style1 = styleBySection(exportedStyle(home.path()));
        // Names of the sections that exist apart from the edited one; a part of the style is
        // compared only if it belongs wholly to these.
        QStringList others;
        for (const auto& [k, m] : meters0)
            if (k != kind)
                others << QString::fromLatin1(kSecKindNames[size_t(k)].data(), qsizetype(kSecKindNames[size_t(k)].size()));
        int same = 0;
        for (const auto& [name, bytes] : style0) {
            const QStringList names = name.startsWith(QStringLiteral("CASM ")) ? name.mid(5).split(QLatin1Char(','))
                                                                               : QStringList{name};
            // One foreign name is enough to leave a part out. With Main B edited, "CASM Main
            // A,Main B" is skipped and "CASM Intro A,Main A" is compared; "(head)" and fills
            // absent from the song are skipped as well.
            if (!std::all_of(names.begin(), names.end(), [&](const QString& one) { return others.contains(one); }))
                continue;
            // find is used so that a section missing from the second export counts as changed, not
            // as empty.
            const auto after = style1.find(name);
            const bool kept = after != style1.end() && after->second == bytes;
            same += kept;
            run.expect(kept, QStringLiteral("the exported %1 changed").arg(name));
        }
        // Guards against an empty comparison: if no names matched, the loop would check nothing
        // and still report no change.
        run.expect(same >= 2, QStringLiteral("only %1 unchanged parts of the style to compare").arg(same));
    };
    run.journey("meter from a section's menu: Main B, then Main C alone; the rest of the style is kept", [&] {
        const tess::test::Bytes bytes = tess::test::SongComposer()
                                            .tempo(119)
                                            .section("Intro A", {"C", "G"}, tess::test::Groove::Sparse)
                                            .section("Main A", {"C", "Am", "F", "G7"})
                                            .section("Main B", {"F", "G7", "C", "C"}, tess::test::Groove::Busy)
                                            .section("Main C", {"Am", "F", "G7", "C"})
                                            .section("Ending A", {"C", "G", "C"}, tess::test::Groove::Sparse)
                                            .smf();
        run.expect(scene.openOnEditScreen(writeFile(home.path(), QStringLiteral("four mains.mid"), bytes)),
                   "the four-main song did not open on the edit screen");
        Hands::settle(300);
        for (int k : {0, 1, 2})
            run.expect(range(k).second > 0, QStringLiteral("the song has no section %1").arg(k));
        // The user sets Main C's key (D major) through its menu.
        if (QQuickItem* l = run.label(2)) {
            run.hands.click(l, Qt::RightButton);
            // The steps are clicked in this order because the Major entry belongs to the Key
            // submenu, and each click is given time to open the next level.
            for (const char* step : {"Key", "Major"}) {
                QQuickItem* it = run.hands.find([&](QQuickItem* i) { return i->property("text").toString() == QLatin1String(step); });
                run.expect(it != nullptr, QStringLiteral("no %1 in the menu").arg(QLatin1String(step)));
                if (it)
                    run.hands.click(it);
                Hands::settle(200);
            }
            if (QQuickItem* d = run.need(QStringLiteral("majorKey2")))
                run.hands.click(d);
        }
        // Main C now has a key of its own, so the key check in meterFromMenu would notice if the
        // meter edit put it back to another value.
        run.expect(core().getSectionKey(2) == 2, QStringLiteral("Main C's key is %1, not D").arg(core().getSectionKey(2)));
        // Taken after the key was set, so the undo loop below stops there: both meter edits go,
        // the D major stays.
        const int steps = window.undoStack()->index();
        meterFromMenu(1, QStringLiteral("Main B"));
        meterFromMenu(2, QStringLiteral("Main C"));
        // Undoing runs until the index is back, so it does not matter how many steps a meter edit
        // takes.
        while (window.undoStack()->index() > steps)
            run.hands.key(Qt::Key_Z, Qt::ControlModifier);
        run.expect(sectionMeter(1) == std::pair(4, 4) && sectionMeter(2) == std::pair(4, 4), "undo left a meter changed");
    });

    run.journey("dimmed chip: a channel without notes in Main C says why it takes no part", [&] {
        if (QQuickItem* l = run.label(2))
            run.hands.click(l);
        Hands::settle(200);
        // The outer list is indexed by section and the inner one by channel, with 0 for a channel
        // without notes.
        const QVariantList valid = run.published("sectionLabelViewModel")->property("sectionValidTrackList").toList();
        int silent = -1;
        // Counting down leaves the lowest silent channel in the variable: with 4 and 9 silent the
        // result is 4. The size test protects at(2), and value() gives 0 for a missing entry, so
        // such a channel counts as silent.
        for (int ch = 15; ch >= 0 && valid.size() > 2; --ch)
            if (valid.at(2).toList().value(ch).toInt() == 0)
                silent = ch;
        run.expect(silent >= 0, "every channel has notes in Main C");
        // Without a silent channel no chip is looked up, since its name would end in -1.
        QQuickItem* chip = silent >= 0 ? run.need(QStringLiteral("partChip%1").arg(silent)) : nullptr;
        if (!chip)
            return;
        const int before = partOf(run, 2, silent);
        const int steps = window.undoStack()->index();
        run.hands.click(chip);
        QQuickItem* refusal = run.need(QStringLiteral("partRefusal"));
        // Channels are counted from 0 in the code and from 1 in the text, so index 4 must read
        // "Channel 5".
        const QString want = QStringLiteral("Channel %1 has no notes in Main C, so it cannot play a part there.").arg(silent + 1);
        run.expect(refusal && refusal->property("text").toString() == want,
                   QStringLiteral("the panel says \"%1\"").arg(refusal ? refusal->property("text").toString() : QString()));
        // The refusal has to replace the choice of parts, not stand beside it, so this cell must
        // be absent.
        run.expect(run.hands.named(QStringLiteral("partCell10")) == nullptr, "the panel still offers parts");
        run.grab(QStringLiteral("journey_dimmed_chip"));
        run.hands.key(Qt::Key_Escape);
        run.expect(!run.published("partPanelViewModel")->property("visible").toBool(), "Esc left the panel open");
        // Neither the part nor the undo index may move: opening and leaving the panel is not an
        // edit.
        run.expect(partOf(run, 2, silent) == before && window.undoStack()->index() == steps, "the silent channel changed");
    });

    run.journey("break over an 8-bar selection: the panel says it is one bar, the shading follows", [&] {
        QQuickItem* ruler = run.need(QStringLiteral("rulerBand"));
        if (!ruler)
            return;
        // The six pixels put both ends of the drag just inside their bars, clear of the bar lines,
        // so that bars 1 and 8 are both taken whole.
        const int from = run.measureToX(1) + 6, to = run.measureToX(8) + 6;
        run.hands.drag(run.hands.at(ruler, {double(from), 14}), run.hands.at(ruler, {double(to), 14}));
        // The selection is read after the drag and kept, because OK later moves the area to the
        // Break. Eight bars of 1920 ticks make 15360.
        const int b = area->begTime, e = area->endTime;
        run.expect(e - b == 8 * 1920, QStringLiteral("selection %1..%2 is not 8 bars").arg(b).arg(e));
        QQuickItem* chip = run.need(QStringLiteral("sectionEditChip"));
        if (!chip)
            return;
        run.hands.click(chip);
        if (QQuickItem* kind = run.need(QStringLiteral("kind17")))
            run.hands.click(kind);
        QQuickItem* note = run.need(QStringLiteral("sectionPanelNote"));
        run.expect(note && note->property("text").toString() ==
                               QStringLiteral("Break is one bar long: OK makes it the bar that ends with the selection."),
                   QStringLiteral("the panel says \"%1\"").arg(note ? note->property("text").toString() : QString()));
        run.grab(QStringLiteral("journey_break_panel"));
        // The index is taken just before OK, so the loop at the end undoes what OK did and nothing
        // earlier.
        const int steps = window.undoStack()->index();
        if (QQuickItem* ok = run.need(QStringLiteral("sectionPanelOk")))
            run.hands.click(ok);
        // The Break takes the last bar of the selection: for a selection of 0..15360 it must be
        // 13440..15360.
        run.expect(range(17) == std::pair<uint32_t, uint32_t>(uint32_t(e - 1920), uint32_t(e)),
                   QStringLiteral("the Break is %1..%2").arg(range(17).first).arg(range(17).second));
        // The area must shrink to the section that was really made; left at eight bars, it would
        // shade music the Break does not cover.
        run.expect(area->begTime == int(range(17).first) && area->endTime == int(range(17).second),
                   QStringLiteral("the shading is %1..%2").arg(area->begTime).arg(area->endTime));
        run.grab(QStringLiteral("journey_break_done"));
        while (window.undoStack()->index() > steps)
            run.hands.key(Qt::Key_Z, Qt::ControlModifier);
    });

    run.journey("two-Main family: the dock's tempo is the top bar's, Detail is not offered, Loop shows its state", [&] {
        // The switch asks to save first ("Don't Save") and, going down, which
        // sections stay (the chooser's OK by Return).
        const auto family = [&](QAction* action) { scene.switchFamily(action); };
        family(window.actionLidwenMode);
        run.expect(ModelModeList::instance().isLidwenMode(), "the family did not switch");
        QQuickItem* dockTempo = run.need(QStringLiteral("dockTempo"));
        QQuickItem* topTempo = run.need(QStringLiteral("topTempo"));
        if (dockTempo && topTempo) {
            // The dock's text loses its first two characters and the top bar's is cut at the first
            // space. What remains is compared as text, so "119" and "119.0" would count as
            // different.
            const QString dock = dockTempo->property("text").toString().mid(2);
            const QString top = topTempo->property("text").toString().section(QLatin1Char(' '), 0, 0);
            run.expect(dock == top, QStringLiteral("the dock says %1, the top bar %2").arg(dock, top));
        }
        run.expect(run.hands.named(QStringLiteral("detailButton")) == nullptr, "Detail is offered in the two-Main family");
        if (QQuickItem* loop = run.need(QStringLiteral("dockLoopButton"))) {
            // A point 4 pixels in from the left edge at mid-height: for a button 60 wide, 26
            // pixels left of its centre. Both samples must use the same point, or the colours
            // could differ for other reasons.
            const QPoint at = run.hands.centre(loop) - QPoint(int(loop->width() / 2) - 4, 0);
            const auto face = [&] {
                Hands::settle(200);
                const QImage shot = window.quickWidget->grabFramebuffer();
                // The grabbed image is in device pixels, so the widget position is scaled: at a
                // ratio of 2, (100, 50) is read at (200, 100).
                const QPoint p = window.quickWidget->mapFrom(&window, at) * shot.devicePixelRatio();
                return shot.pixelColor(p);
            };
            // Read before the click, so the picture taken after it is named for the opposite
            // state, the one it shows.
            const bool wasOn = run.published("sectionPlayInfo")->property("loopMode").toBool();
            const QColor before = face();
            run.hands.click(loop);
            const QColor after = face();
            run.grab(QStringLiteral("journey_two_main_loop_") + (wasOn ? QStringLiteral("off") : QStringLiteral("on")));
            // The second click puts Loop back as it was before the colours are judged, whatever
            // the outcome.
            run.hands.click(loop);
            run.expect(before != after, QStringLiteral("Loop looks the same on and off (%1)").arg(after.name()));
        }
        // Switching back restores the family the run had before, so that what runs next does not
        // start in the two-Main one.
        family(window.actionHoxleyMode);
        run.expect(ModelModeList::instance().isHoxleyMode(), "the family did not switch back");
    });

}

// Nothing here calls the function by name; it is handed over through this namespace-scope object.
const Topic kSectionMenu(40, sectionMenuJourneys);

} // namespace
} // namespace tess::journey
