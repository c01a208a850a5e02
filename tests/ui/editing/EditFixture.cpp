/*
 * Stands in for the song player, the usage log and the message dialog, and prepares the song the
 * editing tests work on. Constructing RecordingSeams puts plain functions into the application's
 * seam table; they all write to one file-level log, which tests read and script through seamLog().
 * SetUp runs after the fixture's members are built, so the end time that load stores survives the
 * log reset made by RecordingSeams.
 */
#include "EditFixture.h"

namespace tess::test {

namespace {
SeamLog g_log;

int32_t recStop()
{
    g_log.calls << QStringLiteral("stop");
    return 0;
}
int32_t recPosition(uint32_t t)
{
    g_log.calls << QStringLiteral("position %1").arg(t);
    g_log.playPosition = t;
    return 0;
}
// The position moves to the lower bound whichever way round the area is given: 1920, 960 leaves it
// at 960.
int32_t recArea(uint32_t b, uint32_t e)
{
    g_log.calls << QStringLiteral("area %1 %2").arg(b).arg(e);
    g_log.playPosition = std::min(b, e);
    return 0;
}
int32_t recClearArea()
{
    g_log.calls << QStringLiteral("clearArea");
    return 0;
}
int32_t recGetPosition(uint32_t* t)
{
    *t = g_log.playPosition;
    return 0;
}
int32_t recGetEnd(uint32_t* t)
{
    *t = g_log.endTime;
    return 0;
}
void recChannel(int32_t ch, bool on)
{
    g_log.channelSwitches.emplace_back(ch, on);
}
void recEvent(const QString& name, const QStringList& keys, const QStringList& values)
{
    g_log.events.push_back({name, keys, values});
}
// Only kind 0 takes a scripted answer, in order; other kinds return 1 and leave the queue as it
// was.
int recMessage(int kind, const QString&, const QString& text, const QString& first, const QString& second)
{
    g_log.messages.push_back({kind, text, first, second});
    if (kind != 0 || g_log.answers.empty())
        return 1;
    const int a = g_log.answers.front();
    g_log.answers.pop_front();
    return a;
}
} // namespace

SeamLog& seamLog()
{
    return g_log;
}

int SeamLog::eventCount(const QString& name) const
{
    int n = 0;
    for (const UsageEvent& e : events)
        n += e.name == name ? 1 : 0;
    return n;
}

// The pointer goes into the events vector, so a further logged event or a log reset can invalidate
// it.
const UsageEvent* SeamLog::lastEvent(const QString& name) const
{
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->name == name)
            return &*it;
    return nullptr;
}

RecordingSeams::RecordingSeams() : m_saved(appSeams())
{
    g_log = SeamLog{};
    AppSeams& s = appSeams();
    s.smfStop = &recStop;
    s.smfSetPlayPosition = &recPosition;
    s.smfSetPlayArea = &recArea;
    s.smfClearPlayArea = &recClearArea;
    s.smfGetPlayPosition = &recGetPosition;
    s.smfGetEndTime = &recGetEnd;
    s.setChannelEnabled = &recChannel;
    s.logEvent = &recEvent;
    s.showMessage = &recMessage;
}

RecordingSeams::~RecordingSeams()
{
    appSeams() = m_saved;
}

QStringList RecordingViews::selections() const
{
    QStringList out;
    // The missing first letter lets one test match both "select 1" and "updateAndSelect 1".
    for (const QString& c : calls)
        if (c.contains(QStringLiteral("elect")))
            out << c;
    return out;
}

// One chord fills a bar of 1920 ticks, so Main B starts after five bars, at 9600.
SongComposer editSong()
{
    SongComposer song(480);
    song.tempo(120).timeSignature(4, 4).keySignature(0, false);
    song.section("Main A", {"C", "Am", "F", "G7"});
    song.section("Fill In AA", {"G7"}, Groove::Fill);
    song.section("Main B", {"F", "G"});
    song.section("Ending A", {"C", "C"}, Groove::Sparse);
    return song;
}

void EditFixture::SetUp()
{
    load(editSong());
}

void EditFixture::load(const SongComposer& song)
{
    ASSERT_EQ(core.loadSmfBytes(song.smf(), u"edit"), kOk) << core.getErrorString();
    ASSERT_EQ(fillAnalysis(core.engine, song), kOk);
    seamLog().endTime = song.endTick();
    stack.clear();
    // QUndoStack takes a new limit only while empty, so the clear must come first.
    stack.setUndoLimit(50);
    views.calls.clear();
}

std::string EditFixture::document() const
{
    CXmlTree tree;
    EXPECT_EQ(core.saveSnapshot(tree), kOk);
    return tree.text;
}

bool EditFixture::present(int kind) const
{
    uint32_t s = 0, e = 0;
    return core.getSectionRange(static_cast<uint32_t>(kind), s, e);
}

std::pair<uint32_t, uint32_t> EditFixture::range(int kind) const
{
    uint32_t s = 0, e = 0;
    EXPECT_TRUE(core.getSectionRange(static_cast<uint32_t>(kind), s, e)) << kind;
    return {s, e};
}

} // namespace tess::test
