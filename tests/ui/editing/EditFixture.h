#pragma once
// A small real core with a composed song, an undo stack, the section editor
// and the player controller over recording views, a recording host and
// recording seams (song player calls, channel switches, usage events,
// scripted dialog answers).
#include <QString>
#include <QStringList>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "editing/SectionEditViews.h"
#include "editing/SectionEditor.h"
#include "engine/VelbrookCore.h"
#include "support/ProjectState.h"
#include "viewmodels/AppSeams.h"
#include "viewmodels/PlayerController.h"

namespace tess::test {

struct Message {
    int kind;
    QString text;
    QString first;
    QString second;
};

struct UsageEvent {
    QString name;
    QStringList keys;
    QStringList values;
};

// What the seams saw; one per test (reset by RecordingSeams).
struct SeamLog {
    QStringList calls;            // song player calls in order, "stop", "position 960", ...
    std::vector<std::pair<int, bool>> channelSwitches;
    std::vector<UsageEvent> events;
    std::vector<Message> messages;
    std::deque<int> answers;      // scripted answers to questions; "NO" (1) when empty
    uint32_t playPosition = 0;
    uint32_t endTime = 0;

    int eventCount(const QString& name) const;
    const UsageEvent* lastEvent(const QString& name) const;
};

SeamLog& seamLog();

// Installs the recorders for its lifetime.
class RecordingSeams {
public:
    RecordingSeams();
    ~RecordingSeams();
    RecordingSeams(const RecordingSeams&) = delete;
    RecordingSeams& operator=(const RecordingSeams&) = delete;

private:
    AppSeams m_saved;
};

class RecordingViews : public SectionEditViews {
public:
    QStringList calls;
    void selectSection(int kind) override { calls << QStringLiteral("select %1").arg(kind); }
    void updateAndSelectSection(int kind) override { calls << QStringLiteral("updateAndSelect %1").arg(kind); }
    void updateAndSelectFirstSection() override { calls << QStringLiteral("updateAndSelectFirst"); }
    void updateTimeSignature() override { calls << QStringLiteral("updateTimeSignature"); }
    void updatePartAndTrackLists() override { calls << QStringLiteral("L"); }
    void resetHoverAndLists() override { calls << QStringLiteral("resetHover"); }
    void hideSectionPanel() override { calls << QStringLiteral("P"); }
    void setSelectRange(int b, int e) override { calls << QStringLiteral("range %1 %2").arg(b).arg(e); }
    void resetAreaSelection() override { calls << QStringLiteral("A"); }
    void refreshDetailEditWindow() override { calls << QStringLiteral("D"); }
    void closeDetailParameterWindow() override { calls << QStringLiteral("C"); }
    // The selection calls only.
    QStringList selections() const;
};

class RecordingHost : public PlayerHost {
public:
    PlayerEnableState state;
    int stops = 0;
    int resets = 0;
    std::vector<std::array<int, 5>> mixerEdits;
    PlayerEnableState& enableState() override { return state; }
    std::function<void()> onStop; // runs inside stopStylePlay
    void resetStylePlay() override { ++resets; }
    void stopStylePlay() override
    {
        ++stops;
        if (onStop)
            onStop();
    }
    void slotEditFromStyleMixerToStylePlay(char part, char kind, char a, char b, char c) override
    {
        mixerEdits.push_back({part, kind, static_cast<uint8_t>(a), b, c});
    }
    void setPartEnableButton(int, bool) override {}
};

class FixedPlayerViews : public PlayerViews {
public:
    int playSection = -1;
    int sectionStart = 0;
    QString timeToBarBeatText(uint32_t tick) const override { return QStringLiteral("t%1").arg(tick); }
    int sectionStartTime(int) const override { return sectionStart; }
    int playSectionNo() const override { return playSection; }
};

// The typical test document: Main A (4 bars), Fill In AA (1 bar), Main B (2
// bars), Ending A (2 bars), 4/4 at 480 ticks per quarter.
SongComposer editSong();

class EditFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // The whole document as the core writes it.
    std::string document() const;
    bool present(int kind) const;
    std::pair<uint32_t, uint32_t> range(int kind) const;
    void load(const SongComposer& song);

    RecordingSeams seams;
    VelbrookCore core;
    QUndoStack stack;
    RecordingViews views;
    RecordingHost host;
    FixedPlayerViews playerViews;
    PlayerController player{&playerViews, &host, &core};
    SectionEditor editor{&core, &stack, &views, &player};
};

} // namespace tess::test
