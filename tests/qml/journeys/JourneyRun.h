#pragma once
// What every journey file shares: the run that records each journey's
// problems, the scene it walks (the window, its view-models, the song), the
// document's state read back from the core, and the registry through which
// each file adds its journeys.
//
//   const tess::journey::Topic kMeter(40, [](tess::journey::Scene& s) {
//       s.run.journey("meter: ...", [&] { ... });
//   });
//
// Topics run in the order of their keys; each starts where the one before
// left the window (a song open, the edit screen up), and leaves it so. Each
// file is also a test of its own, run alone after the song's open, so a
// topic relies on nothing another file's topic did.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "../JourneySupport.h"

class QAction;
class QQuickItem;
class QTemporaryDir;

namespace tess {
class AreaSelectorViewModel;
class DeviceFactory;
class MainWindow;
class ScreenArrangement;
class VelbrookCore;
namespace pagetest {
class WarningRecord;
}
} // namespace tess

namespace tess::journey {

inline constexpr int kMainA = 0;
inline constexpr int kMainB = 1;

struct Run {
    MainWindow& window;
    Hands hands;
    pagetest::WarningRecord& record;
    QDir out;
    int failures = 0;
    int passes = 0;
    QStringList problems;
    QString only;  // runs only the journeys whose name holds it (and the open)
    QString topic; // runs only the topics of this file (its name without .cpp), all when empty

    void expect(bool ok, const QString& what)
    {
        if (!ok)
            problems << what;
    }
    void journey(const char* name, const std::function<void()>& walk);
    // The window's frame, saved as name.png in the output folder.
    void grab(const QString& name);

    QObject* published(const char* name) const;
    int call(const char* object, const char* method, int a) const;
    int timeToX(int t) const { return call("positionConveter", "timeToX", t); }
    int measureToX(int m) const { return call("positionConveter", "measureToX", m); }
    QQuickItem* need(const QString& name);
    // The section lane's label of a section kind.
    QQuickItem* label(int kind);
    // The label's menu by a right click, and its entry of that text clicked;
    // true once it was.
    bool fromLabelMenu(int kind, const QString& entry);
    // The label's menu, Change kind, and its entry of that text once shown;
    // null (with a problem noted) when one is missing.
    QQuickItem* changeKindEntry(int kind, const QString& entry);
    // The page's question, visible or not.
    QObject* alert() const;
};

struct Scene {
    MainWindow& window;
    Run& run;
    ScreenArrangement* screen;
    AreaSelectorViewModel* area;
    DeviceFactory* factory;
    const QTemporaryDir& home;
    QString song; // the real-like song the first journey opens

    // Opens path by a drop as a user does, answering a question with
    // Return, and comes back to the edit screen; false when it did not open.
    bool openOnEditScreen(const QString& path);
    // Triggers a family's menu command as a user answers it: "Don't Save" to
    // the save question and, going down, the section chooser's OK by Return.
    void switchFamily(QAction* action);
    // ☰ → MIDI Devices by mouse; true once the sheet is up.
    bool openDevicesSheet();
    // A device chosen in the open sheet by mouse, as a user does: the box
    // opens, the entry is clicked; true once the box shows it.
    bool chooseInSheet(const QString& box, const QString& entry);
    // Whether a list of the devices sheet is open, the sheet hidden or not.
    bool anyDevicesListOpen() const;
    // The Edit switch, when another screen is up.
    void toEditScreen();
    // The instrument plugged in as the base journeys plug it ("Tavo In" and
    // "Tavo Out") and chosen in and out by the sheet's OK, its question
    // declined; a file run alone starts from it. True once an output is chosen.
    bool useInstrument();
    // A drag on the ruler from bar `from` to bar `to` (as measureToX counts
    // them); the selection's ticks after it, {0, 0} without a ruler.
    std::pair<int, int> dragOnRuler(int from, int to);
};

// Adds a file's journeys; key orders the files (the base journeys are 10).
// Keys below 0 are gestures on the import page before the first song opens
// (no journey of their own: later journeys check what they left).
class Topic {
public:
    // A topic is named by its file, so a run can take one file's journeys alone.
    Topic(int key, std::function<void(Scene&)> walk,
          std::source_location where = std::source_location::current());
    static void runBeforeSong(Scene& scene);
    static void runAll(Scene& scene);
};

// What a file's journeys find kept by an earlier run (settings, the
// synthesizer), set before the window starts, so the run's start is a
// restart with it.
class BeforeStart {
public:
    BeforeStart(std::function<void()> keep, std::source_location where = std::source_location::current());
    // Those of the topic's file; every file's when topic is empty.
    static void runAll(const QString& topic);
};

VelbrookCore& core();
// A section kind's range in ticks; {0, 0} when the style has none.
std::pair<uint32_t, uint32_t> range(int kind);
// The first of kinds the style has no section of, for a new one; -1 when it
// has them all.
int kindNotInStyle(std::initializer_list<int> kinds);
// The built-in synthesizer with a stand-in that takes everything and sounds
// nothing, and the device lists scanned again; true once it loaded.
bool useSilentSynth(DeviceFactory& factory);
std::pair<int, int> songMeter();
std::pair<int, int> sectionMeter(int kind);
// The part a channel (0-15) plays in a section kind, as the lane holds it.
int partOf(Run& run, int kind, int channel);
// The instrument's identity answer: a lower-family model.
std::vector<uint8_t> identityReply();
// Writes bytes to folder/name; returns the path.
QString writeFile(const QString& folder, const QString& name, const std::vector<uint8_t>& bytes);
// One event of a style file's first track. status is 0xFF for a meta event
// (type its kind, data its payload), 0xF0 or 0xF7 for a system exclusive one,
// else the channel status in force (running status resolved). bytes is the
// event as a reader sees it: its own bytes for meta and system events, the
// status and data for a channel event.
struct TrackEvent {
    quint32 tick = 0;
    uint8_t status = 0;
    uint8_t type = 0;
    QByteArray data;
    QByteArray bytes;
};
// Each event of the first MTrk chunk of file, in order.
void forEachTrackEvent(const QByteArray& file, const std::function<void(const TrackEvent&)>& each);
// The small real-like song.
QString writeSong(const QString& folder);
// A small song in the given key whose every section stays in it.
QString writeSongIn(const QString& folder, const QString& name, int8_t sharpsOrFlats,
                    const std::vector<std::vector<std::string>>& charts);

} // namespace tess::journey
