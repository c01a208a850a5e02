/*
 * Keeps the registered topics, walks them in the order of their keys, and turns the problems of
 * each journey into one ok or FAIL line. Topic and BeforeStart objects enter themselves into two
 * lists when constructed; topics with a negative key run before the song is opened, the others
 * after it, and those must leave the edit screen up. Inside a walk, Run finds and works the page's
 * items, while Scene opens songs, changes screens and sets up devices, mostly by waiting on the
 * state they show. The rest reads sections and meters from the core, splits a MIDI track into
 * events and writes test songs.
 */
#include "JourneyRun.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstdio>

#include "../PageTestSupport.h"
#include "app/MainWindow.h"
#include "app/MidiDeviceWindow.h"
#include "devices/DeviceFactory.h"
#include "devices/backends/LoopbackMidi.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "document/timeSigMngr.h"
#include "engine/VelbrookCore.h"
#include "model/CEvntAccessor.h"
#include "support/RealLikeSongs.h"
#include "support/SongComposer.h"
#include "devices/audio/SoftSynthHolder.h"
#include "devices/audio/ToneGeneratorIF.h"
#include "viewmodels/AreaSelectorViewModel.h"
#include "viewmodels/ScreenArrangement.h"

namespace tess::journey {

namespace {

// Stands in for the synthesizer: it accepts all MIDI and settings and ignores them.
class SilentToneGenerator final : public ToneGeneratorIF {
public:
    void reset() override {}
    void setSampleRate(float) override {}
    void sendMidi(const uint8_t*, int32_t) override {}
    void render(float* left, float* right, int32_t frames) override
    {
        // The buffers must be filled even for silence, since otherwise the caller would play
        // whatever they held before.
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
    }
};

} // namespace

// The maker is set before the table is loaded, so that it is in place when the load asks for a
// generator. It ignores the table's bytes, which is why one byte will do. The result is that of
// the load; the rescan's is not used.
bool useSilentSynth(DeviceFactory& factory)
{
    factory.setToneGeneratorMaker(
        [](std::vector<uint8_t>&) -> std::unique_ptr<ToneGeneratorIF> { return std::make_unique<SilentToneGenerator>(); });
    const bool loaded = SoftSynthHolder::get()->loadWaveTable(std::vector<uint8_t>{'W'});
    (void)rescanMidiDevices();
    return loaded;
}

// Returns the first of the given kinds that the style lacks, so the order of the list is the order
// of preference; -1 means that all are there.
int kindNotInStyle(std::initializer_list<int> kinds)
{
    for (int kind : kinds)
        if (range(kind).second == 0)
            return kind;
    return -1;
}

// Drags from one measure to another and returns the area that is then selected. Without a ruler
// the result is {0, 0}, and need() has already noted the problem.
std::pair<int, int> Scene::dragOnRuler(int from, int to)
{
    QQuickItem* ruler = run.need(QStringLiteral("rulerBand"));
    if (!ruler)
        return {0, 0};
    // Six pixels past the measure's start keeps the pointer inside that measure and off its line.
    const int x0 = run.measureToX(from) + 6, x1 = run.measureToX(to) + 6;
    run.hands.drag(run.hands.at(ruler, {double(x0), 14}), run.hands.at(ruler, {double(x1), 14}));
    return {area->begTime, area->endTime};
}

// Runs one walk and reports it. The walk only collects problems, so it goes on after a failed
// expectation, and a single journey can list several.
void Run::journey(const char* name, const std::function<void()>& walk)
{
    // With a filter set, the first journey still runs whatever its name, because both counts are 0
    // then; after that only names containing the filter do.
    if (!only.isEmpty() && passes + failures > 0 && !QString::fromLatin1(name).contains(only))
        return;
    problems.clear();
    walk();
    // Warnings from QML count as problems, so a walk whose expectations all held can still fail
    // here.
    for (const QString& warning : record.take())
        problems << QStringLiteral("QML warning: ") + warning;
    if (problems.isEmpty()) {
        ++passes;
        std::printf("ok   %s\n", name);
    } else {
        ++failures;
        std::printf("FAIL %s\n", name);
        for (const QString& p : problems)
            std::printf("     %s\n", qPrintable(p));
    }
    // Flushed at once, so the lines already printed are not lost if a later journey crashes.
    std::fflush(stdout);
}

void Run::grab(const QString& name)
{
    Hands::settle(200);
    window.quickWidget->grabFramebuffer().save(out.filePath(name + QStringLiteral(".png")));
}

// Null when the root context has no property of that name or when it holds no QObject.
QObject* Run::published(const char* name) const
{
    return window.quickWidget->engine()->rootContext()->contextProperty(QString::fromLatin1(name)).value<QObject*>();
}

// The method must take one int and return an int, or the call does not go through and the result
// stays 0.
int Run::call(const char* object, const char* method, int a) const
{
    int r = 0;
    QMetaObject::invokeMethod(published(object), method, Q_RETURN_ARG(int, r), Q_ARG(int, a));
    return r;
}

// Notes a missing item as a problem but still returns null, so the caller has to check before
// using it.
QQuickItem* Run::need(const QString& name)
{
    QQuickItem* item = hands.named(name);
    expect(item != nullptr, QStringLiteral("no visible ") + name);
    return item;
}

// Searches below the lane only and asks for a selected property besides the sectionId, so other
// items that carry a sectionId are not taken for the label. Null if there is none, with the
// problem noted.
QQuickItem* Run::label(int kind)
{
    QQuickItem* lane = hands.named(QStringLiteral("sectionLane"));
    QQuickItem* found = lane ? hands.find(
                                   [&](QQuickItem* i) {
                                       return i->property("sectionId").isValid() &&
                                              i->property("sectionId").toInt() == kind &&
                                              i->property("selected").isValid();
                                   },
                                   lane)
                             : nullptr;
    expect(found != nullptr, QStringLiteral("no label of section %1").arg(kind));
    return found;
}

// Opens the menu by a right click, which works whether or not the label is selected, then clicks
// the entry with exactly this text. False means that the label or the entry was missing.
bool Run::fromLabelMenu(int kind, const QString& entry)
{
    QQuickItem* l = label(kind);
    if (!l)
        return false;
    hands.click(l, Qt::RightButton);
    QQuickItem* item = hands.find([&](QQuickItem* i) { return i->property("text").toString() == entry; });
    expect(item != nullptr, QStringLiteral("no %1 in the label menu").arg(entry));
    if (item)
        hands.click(item);
    return item != nullptr;
}

// Returns the entry without clicking it, so the caller can look at its state first.
QQuickItem* Run::changeKindEntry(int kind, const QString& entry)
{
    if (!fromLabelMenu(kind, QStringLiteral("Change kind")))
        return nullptr;
    QQuickItem* to = nullptr;
    Hands::waitFor([&] {
        // The submenu takes time to appear, hence the wait. The type is checked too, because other
        // items on the page may show the same text as the entry.
        to = hands.find([&](QQuickItem* i) { return i->inherits("QQuickMenuItem") && i->property("text").toString() == entry; });
        return to != nullptr;
    }, 2000);
    expect(to != nullptr, QStringLiteral("no %1 in Change kind").arg(entry));
    return to;
}

QObject* Run::alert() const
{
    return MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("alertDialog"));
}

// Drops the song on the window, answers the question over an edited song with Return if one comes
// within 1500 ms, and waits for the app to be idle. True means that the edit screen is up; which
// song is open is not compared here.
bool Scene::openOnEditScreen(const QString& path)
{
    QObject* question = run.alert();
    window.setFocus(); // the keys sit on the window, as after a file dialog
    Hands::during([&] { run.hands.drop(path); },
                  [&] {
                      if (Hands::waitFor([&] { return question->property("visible").toBool(); }, 1500))
                          run.hands.key(Qt::Key_Return);
                  });
    if (!Hands::waitFor([&] { return screen->uiStatus() == 0 && !screen->showEditViewProgress(); }))
        return false;
    toEditScreen();
    Hands::settle(300);
    return screen->ftMode() == 1;
}

// The timer is started just before trigger() and stopped just after it, so it can only fire from
// an event loop running inside that call. That is how the questions are answered while the action
// is still waiting for them.
void Scene::switchFamily(QAction* action)
{
    QTimer answer;
    // Gives at most one answer per tick, so a section popup that follows the save question is met
    // by a later tick.
    QObject::connect(&answer, &QTimer::timeout, &window, [&] {
        if (QQuickItem* dont = run.hands.find(
                [](QQuickItem* i) { return i->property("text").toString() == QStringLiteral("Don't Save"); }))
            run.hands.click(dont);
        else if (run.hands.named(QStringLiteral("selectSectionPopup")))
            run.hands.key(Qt::Key_Return);
    });
    answer.start(400);
    action->trigger();
    answer.stop();
    Hands::waitFor([&] { return screen->uiStatus() == 0 && !screen->showEditViewProgress(); });
    Hands::settle(300);
}

// Does nothing when the edit screen is already up, which lets callers use it without checking. It
// does not wait after the click.
void Scene::toEditScreen()
{
    if (screen->ftMode() != 1)
        if (QQuickItem* edit = run.hands.named(QStringLiteral("editSwitch")))
            run.hands.click(edit);
}

// Looks at the popup of each of the three boxes; a box that is not there counts as closed.
bool Scene::anyDevicesListOpen() const
{
    for (const char* name : {"midiInBox", "midiOutBox", "audioOutBox"}) {
        QObject* box = MainWindow::findQmlObject(window.quickWidget->rootObject(), QString::fromLatin1(name));
        QObject* popup = box ? box->property("popup").value<QObject*>() : nullptr;
        if (popup && popup->property("visible").toBool())
            return true;
    }
    return false;
}

// Works a combo box as a user would and returns whether it then shows the entry. The list must be
// open before the search, as its delegates are looked up among the items on the page.
bool Scene::chooseInSheet(const QString& box, const QString& entry)
{
    QQuickItem* combo = run.need(box);
    if (!combo)
        return false;
    run.hands.click(combo);
    QObject* popup = combo->property("popup").value<QObject*>();
    run.expect(popup && Hands::waitFor([&] { return popup->property("opened").toBool(); }), box + " did not open");
    QQuickItem* item = run.hands.find([&](QQuickItem* i) {
        return i->inherits("QQuickItemDelegate") && i->property("text").toString() == entry;
    });
    // The message lists the box's whole model, to show whether the entry is absent or only named
    // differently.
    run.expect(item != nullptr, QStringLiteral("no entry %1 in %2: %3")
                                    .arg(entry, box, combo->property("model").toStringList().join(QStringLiteral(", "))));
    if (!item)
        return false;
    run.hands.click(item);
    Hands::waitFor([&] { return !popup->property("visible").toBool(); });
    return combo->property("currentText").toString() == entry;
}

// True once uiStatus is 3, the state in which the sheet is up.
bool Scene::openDevicesSheet()
{
    if (QQuickItem* menu = run.need(QStringLiteral("sideMenuButton")))
        run.hands.click(menu);
    QQuickItem* entry =
        run.hands.find([](QQuickItem* i) { return i->property("label").toString() == "MIDI Devices"; });
    run.expect(entry != nullptr, "no MIDI Devices entry");
    if (entry)
        run.hands.click(entry);
    return entry && Hands::waitFor([&] { return screen->uiStatus() == 3; });
}

// Connects a loopback instrument through the device window and returns whether a MIDI output is
// selected afterwards. It can be called again: the ports are added only if the output is not yet
// listed.
bool Scene::useInstrument()
{
    MidiDeviceWindow* devices = window.midiDeviceWindow();
    devices->open();
    if (!devices->midiOutDeviceList().contains(QStringLiteral("Tavo Out"))) {
        factory->loopbackMidi()->addInputPort("Tavo In");
        factory->loopbackMidi()->addOutputPort("Tavo Out");
        factory->loopbackMidi()->attachInstrument("Tavo Out", "Tavo In", identityReply());
        (void)rescanMidiDevices();
        // The window is opened a second time after the rescan so that the lists read below contain
        // the new ports.
        devices->open();
    }
    const int in = int(devices->midiInDeviceList().indexOf(QStringLiteral("Tavo In")));
    const int out = int(devices->midiOutDeviceList().indexOf(QStringLiteral("Tavo Out")));
    // The instrument's question, if it asks, is declined.
    QObject* dialog = MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("deviceConnectionDialog"));
    // The audio output is passed on as it stands, so only the MIDI ports change.
    Hands::during([&] { devices->onTapOKButton(in, out, devices->audioOutListCurrentIndex()); },
                  [&] {
                      if (Hands::waitFor([&] { return dialog->property("visible").toBool(); }, 1500))
                          run.hands.key(Qt::Key_Escape);
                  });
    // Its last word (connected or failed) is taken with Escape, its OK.
    for (int i = 0; i < 3 && Hands::waitFor([&] {
                                 // From stage 3 on the dialog shows a result. Up to three of these
                                 // are taken, and the loop ends sooner if none shows within 3000
                                 // ms.
                                 return dialog->property("visible").toBool() && dialog->property("stage").toInt() >= 3;
                             }, 3000);
         ++i)
        run.hands.key(Qt::Key_Escape);
    Hands::waitFor([&] { return !dialog->property("visible").toBool(); });
    Hands::settle(300);
    return isMidiOutSelected();
}

namespace {

struct TopicEntry {
    // Sets the order of the walks; a negative key places the topic before the song is opened.
    int key;
    QString file; // the topic's source file name without its folder and .cpp
    std::function<void(Scene&)> walk;
};

// The list is a local static, built at the first call. Topics are constructed as globals in
// several source files, whose order of initialization is not fixed, so a plain global list might
// not exist yet when the first one registers.
std::vector<TopicEntry>& topics()
{
    static std::vector<TopicEntry> all;
    return all;
}

// A topic's file: its source file's name without the folder and .cpp.
QString topicFile(const std::source_location& where)
{
    QString file = QString::fromUtf8(where.file_name());
    // With no slash in the path, lastIndexOf gives -1 and the whole name is kept.
    // "tests/qml/journeys/EditKeysJourneys.cpp" becomes "EditKeysJourneys".
    file = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
    if (file.endsWith(QLatin1String(".cpp")))
        file.chop(4);
    return file;
}

// The callbacks to run before the start, with their file names. They have no key and run in the
// order in which they registered. A local static for the same reason as topics().
std::vector<std::pair<QString, std::function<void()>>>& kept()
{
    static std::vector<std::pair<QString, std::function<void()>>> all;
    return all;
}

// The topics this run takes, in the order of their keys.
std::vector<const TopicEntry*> chosen(const Scene& scene, bool beforeSong)
{
    auto& all = topics();
    // Topics with equal keys keep the order in which they registered. The sort works on the shared
    // list itself, and the result points into it, so no topic may be added while the pointers are
    // in use.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    std::vector<const TopicEntry*> out;
    for (const auto& topic : all)
        if ((topic.key < 0) == beforeSong && (scene.run.topic.isEmpty() || topic.file == scene.run.topic))
            out.push_back(&topic);
    return out;
}

} // namespace

// The file name is taken from where the topic was constructed, and that is the name a run for a
// single topic is matched against.
Topic::Topic(int key, std::function<void(Scene&)> walk, std::source_location where)
{
    topics().push_back({key, topicFile(where), std::move(walk)});
}

BeforeStart::BeforeStart(std::function<void()> keep, std::source_location where)
{
    kept().push_back({topicFile(where), std::move(keep)});
}

// An empty topic runs all the callbacks; otherwise only those from the file of that name.
void BeforeStart::runAll(const QString& topic)
{
    for (const auto& [file, keep] : kept())
        if (topic.isEmpty() || file == topic)
            keep();
}

void Topic::runBeforeSong(Scene& scene)
{
    for (const TopicEntry* topic : chosen(scene, true))
        topic->walk(scene);
}

void Topic::runAll(Scene& scene)
{
    const auto run = chosen(scene, false);
    // A name that matches nothing would pass having checked nothing.
    if (run.empty() && !scene.run.topic.isEmpty()) {
        // Counted and printed directly, because no journey is running that could collect it as a
        // problem.
        ++scene.run.failures;
        std::printf("FAIL no topic in a file named %s\n", qPrintable(scene.run.topic));
        std::fflush(stdout);
    }
    for (const TopicEntry* topic : run) {
        topic->walk(scene);
        // The next topic starts where this one left the window.
        if (scene.screen->ftMode() != 1) {
            ++scene.run.failures;
            std::printf("FAIL the topic %s left screen %d up, not the edit screen\n", qPrintable(topic->file),
                        scene.screen->ftMode());
            std::fflush(stdout);
        }
    }
}

// Reads only the first track chunk and calls each once per event, with the tick counted from the
// track's start. The same event object is reused, so a receiver that wants to keep one must copy
// it.
void forEachTrackEvent(const QByteArray& file, const std::function<void(const TrackEvent&)>& each)
{
    const qsizetype trk = file.indexOf("MTrk");
    if (trk < 0 || trk + 8 > file.size())
        return;
    // The length given in the chunk is cut to the end of the file, so a truncated track is read as
    // far as it goes.
    const qsizetype end =
        std::min<qsizetype>(file.size(), trk + 8 + qFromBigEndian<quint32>(file.constData() + trk + 4));
    qsizetype i = trk + 8;
    // Reads a variable-length number, seven bits per byte, until a byte without the top bit. The
    // bytes 0x81 0x48 give 1 * 128 + 72 = 200.
    const auto varLen = [&] {
        quint32 v = 0;
        while (i < end) {
            const auto c = uint8_t(file[i++]);
            v = (v << 7) | (c & 0x7F);
            if (!(c & 0x80))
                break;
        }
        return v;
    };
    TrackEvent event;
    uint8_t running = 0;
    while (i < end) {
        event.tick += varLen();
        if (i >= end)
            break;
        const qsizetype at = i;
        const auto first = uint8_t(file[i]);
        // Must be cleared because the event is reused; a note after a meta event would otherwise
        // carry that event's type.
        event.type = 0;
        if (first == 0xFF) {
            event.status = first;
            event.type = i + 1 < end ? uint8_t(file[i + 1]) : 0;
            i += 2;
            const quint32 len = varLen();
            // The data is cut at the track's end, but i moves on by the full length, which ends
            // the loop after this event.
            event.data = file.mid(i, std::min<qsizetype>(len, std::max<qsizetype>(0, end - i)));
            i += len;
            // Begins at the status byte, so the delta time is left out while the type and length
            // bytes are included.
            event.bytes = file.mid(at, std::min(i, end) - at);
        } else if (first == 0xF0 || first == 0xF7) {
            event.status = first;
            ++i;
            const quint32 len = varLen();
            event.data = file.mid(i, std::min<qsizetype>(len, std::max<qsizetype>(0, end - i)));
            i += len;
            event.bytes = file.mid(at, std::min(i, end) - at);
        } else {
            // A byte below 0x80 is already data, and the last channel status still applies. The
            // position must then stay where it is.
            if (first & 0x80) {
                running = first;
                ++i;
            }
            event.status = running;
            // The mask picks out 0xC0 to 0xDF, program change and channel pressure, which have one
            // data byte: 0xD2 & 0xE0 is 0xC0. For 0x90 it gives 0x80, so two bytes are read.
            const qsizetype len = (running & 0xE0) == 0xC0 ? 1 : 2;
            event.data = file.mid(i, std::min<qsizetype>(len, std::max<qsizetype>(0, end - i)));
            // The status is put in front even where the file left it out, so each channel event
            // comes out complete.
            event.bytes = char(running) + event.data;
            i += len;
        }
        each(event);
    }
}

VelbrookCore& core()
{
    return VelbrookCore::instance();
}

// A section that the core does not have gives {0, 0}, so callers test the second value against 0
// to see whether it is there.
std::pair<uint32_t, uint32_t> range(int kind)
{
    uint32_t s = 0, e = 0;
    if (!core().getSectionRange(static_cast<uint32_t>(kind), s, e))
        return {0, 0};
    return {s, e};
}

std::pair<int, int> songMeter()
{
    // Made anew at each call, so it works from the section data and setup of the song that is open
    // now.
    const timeSigMngr meters(&core().getAnadInfo()->fabriSec, &core().getMixer()->getSetup());
    const tTimeSig ts = meters.getSongTimeSignature();
    return {ts.numerator, ts.denominator};
}

std::pair<int, int> sectionMeter(int kind)
{
    const timeSigMngr meters(&core().getAnadInfo()->fabriSec, &core().getMixer()->getSetup());
    const tTimeSig ts = meters.getSecTimeSignature(static_cast<uint32_t>(kind));
    return {ts.numerator, ts.denominator};
}

// Returns -1 when the published list has no entry for the section or the channel, which differs
// from the 16 of an empty channel.
int partOf(Run& run, int kind, int channel)
{
    const QVariantList lists = run.published("sectionLabelViewModel")->property("sectionPartList").toList();
    if (kind >= lists.size())
        return -1;
    const QVariantList parts = lists.at(kind).toList();
    return channel < parts.size() ? parts.at(channel).toInt() : -1;
}

std::vector<uint8_t> identityReply()
{
    // A lower-family model: with a song loaded the check offers the switch.
    return {0xF0, 0x7E, 0x7F, 0x06, 0x02, CEvntAccessor::kMakerManufacturerId, 0x00, 0x45, 0x0A, 0x00,
            0x00, 0x01, 0x00, 0x00, 0xF7};
}

// Replaces a file of the same name. The path is returned even if the file could not be opened, so
// a failed write first shows when the song is opened.
QString writeFile(const QString& folder, const QString& name, const std::vector<uint8_t>& bytes)
{
    const QString path = folder + QStringLiteral("/") + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
}

QString writeSong(const QString& folder)
{
    return writeFile(folder, QStringLiteral("journey song.mid"), test::realLikeSong(test::realLike::kTypicalSmall));
}

// The charts are matched to the sections by position: two charts make an Intro A and a Main A.
// Those after the fourth are ignored, and the intro and ending get the sparse groove.
QString writeSongIn(const QString& folder, const QString& name, int8_t sharpsOrFlats,
                    const std::vector<std::vector<std::string>>& charts)
{
    test::SongComposer composer;
    composer.keySignature(sharpsOrFlats, false);
    const char* kinds[] = {"Intro A", "Main A", "Main B", "Ending A"};
    for (size_t i = 0; i < charts.size() && i < std::size(kinds); ++i)
        composer.section(kinds[i], charts[i], i == 0 || i == 3 ? test::Groove::Sparse : test::Groove::Normal);
    return writeFile(folder, name, composer.smf());
}

} // namespace tess::journey
