/*
 * Keeps the published playback and mixer state in step with appPlayer_. Commands such as a seek, a
 * volume or a solo go to appPlayer_, and the mixer lists are then rebuilt from what it reports.
 * The song output's callbacks find the controller through an atomic pointer and queue their list
 * changes to its thread. updateForSmf sets up the state for a new song, while resetTransport and
 * returnTransportTo form a pair: the second restores the texts that the first clears.
 */
#include "viewmodels/PlayerController.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>

#include <atomic>
#include <cmath>

#include "devices/sequencer/PlayerCallbacks.h"
#include "viewmodels/AppSeams.h"

namespace tess {

namespace {
// The controller the song output's callbacks report to; set while it exists.
std::atomic<PlayerController*> g_controller{nullptr};

constexpr int kWholeNoteStyleTicks = 1920;

bool isChannel(int ch)
{
    return ch >= 0 && ch < PlayerController::kChannels;
}

// The equality test keeps a write of the same value silent, so two properties bound to each other
// do not signal back and forth.
template <typename T, typename Signal>
void assign(PlayerController* self, T& member, const T& value, Signal signal)
{
    if (member == value)
        return;
    member = value;
    emit(self->*signal)();
}
} // namespace

PlayerController::PlayerController(PlayerViews* views, PlayerHost* host, VelbrookCore* core, QObject* parent)
    : QObject(parent), appPlayer_(host, core), views_(views)
{
    // Both lists get their sixteen entries before the callbacks are registered, because later
    // updates write to them by channel index.
    for (int i = 0; i < kChannels; ++i) {
        voiceCategoryList_.append(int{AppPlayer::kOthers});
        trackOnOffList_.append(false);
    }
    // The pointer is stored before the callbacks are registered, so that a callback arriving at
    // once already finds the controller.
    g_controller.store(this);
    connect(&trackOffTimer_, &TrackOffTimer::trackOffSignal, this, [this](int trkNo) { setTrackOnOff(trkNo, false); });
    setPlayerCallbacks(&PlayerController::trackOnCallback, &PlayerController::changeSoundCallback);
}

// The exchange succeeds only while this controller is still the registered one. If a later
// controller has taken its place, the pointer and the callbacks are left to that one.
PlayerController::~PlayerController()
{
    PlayerController* self = this;
    if (g_controller.compare_exchange_strong(self, nullptr))
        setPlayerCallbacks(nullptr, nullptr);
}

// Returns a copy made under the lock, so the caller can read it while the lamps go on changing.
QList<bool> PlayerController::trackOnOffList() const
{
    QMutexLocker lock(&listMutex_);
    return trackOnOffList_;
}

// Like the other list setters below, this replaces only the published value and does not reach
// appPlayer_; the next refresh overwrites it.
void PlayerController::setStyleVolumeList(const QVariantList& v)
{
    assign(this, styleVolumeList_, v, &PlayerController::styleVolumeListChanged);
}

void PlayerController::setHasStyleVolumeMultiValueList(const QVariantList& v)
{
    assign(this, hasStyleVolumeMultiValueList_, v, &PlayerController::hasStyleVolumeMultiValueListChanged);
}

void PlayerController::setStyleSoloMuteList(const QVariantList& v)
{
    assign(this, styleSoloMuteList_, v, &PlayerController::styleSoloMuteListChanged);
}

void PlayerController::setSmfSoloMuteList(const QVariantList& v)
{
    assign(this, smfSoloMuteList_, v, &PlayerController::smfSoloMuteListChanged);
}

void PlayerController::setVoiceCategoryList(const QVariantList& v)
{
    assign(this, voiceCategoryList_, v, &PlayerController::voiceCategoryListChanged);
}

// The lock ends before the signal goes out: a directly connected slot that reads trackOnOffList
// takes the same non-recursive mutex and would otherwise deadlock.
void PlayerController::setTrackOnOffList(const QList<bool>& v)
{
    {
        QMutexLocker lock(&listMutex_);
        if (trackOnOffList_ == v)
            return;
        trackOnOffList_ = v;
    }
    emit trackOnOffListChanged();
}

void PlayerController::setCurSeqPlayTimeProperty(int v)
{
    assign(this, curSeqPlayTime_, v, &PlayerController::curSeqPlayTimeChanged);
}

void PlayerController::setCurStylePlayTimeProperty(int v)
{
    assign(this, curStylePlayTime_, v, &PlayerController::curStylePlayTimeChanged);
}

// Keeps the tick and its bar and beat text together; without views the text is empty.
void PlayerController::setPosition(int tick)
{
    transport_.setPosition(tick);
    transport_.setPositionString(views_ ? views_->timeToBarBeatText(static_cast<uint32_t>(tick)) : QString());
}

void PlayerController::seekToNormalizedPosition(double x)
{
    qDebug() << "seekToNormalizedPosition: " << x;
    // The slider gives 0..1; anything else (NaN included) is clamped.
    if (!(x >= 0.0))
        x = 0.0;
    if (x > 1.0)
        x = 1.0;
    // The fraction is cut off, so a length of 7681 ticks at 0.25 gives 1920. An empty song gives
    // 0.
    const int t = static_cast<int>(std::trunc(static_cast<double>(transport_.maxPosition()) * x));
    appPlayer_.setPlayPosition(static_cast<uint32_t>(std::max(t, 0)));
    // During playback only the player is moved here; the shown position and the line are left as
    // they are. When stopped, they are set at once.
    if (!transport_.isPlaying()) {
        setPosition(t);
        curSeqPlayTime_ = t;
        emit curSeqPlayTimeChanged();
    }
    logUsageEventKeyValue(QStringLiteral("smf_play_change_position_with_easy"), QStringLiteral("Method"),
                          QStringLiteral("PlayerControlelr::seekToNormalizedPosition"));
}

// Unlike the setters of the two area properties, which only store a value, this hands the area to
// the player and moves the shown position to its start. Negative times are refused first, since
// the casts to unsigned would turn them into huge ticks.
void PlayerController::setSequencePlayArea(int begTime, int endTime)
{
    if (begTime < 0 || endTime < 0)
        return;
    seqPlayBegTime_ = begTime;
    seqPlayEndTime_ = endTime;
    appPlayer_.setSequencePlayArea(static_cast<uint32_t>(begTime), static_cast<uint32_t>(endTime));
    setPosition(begTime);
    curSeqPlayTime_ = begTime;
    emit curSeqPlayTimeChanged();
}

// Signals even when the time is unchanged, unlike the property setter, and moves only the line,
// not the transport position.
void PlayerController::setCurSequencePlayTime(int curTime)
{
    curSeqPlayTime_ = curTime;
    emit curSeqPlayTimeChanged();
}

void PlayerController::updateCurSeqPlayTime(unsigned tick)
{
    // Ticks are unsigned but the properties are int, so anything above INT32_MAX stays at that
    // limit instead of turning negative.
    const int t = static_cast<int>(std::min<unsigned>(tick, INT32_MAX));
    setPosition(t);
    setCurSequencePlayTime(t);
}

void PlayerController::updateCurStylePlayTime(int styleTick)
{
    const int section = views_ ? views_->playSectionNo() : -1;
    // Before the first section report the line keeps its place.
    if (section < 0)
        return;
    // Song ticks from style ticks (1920 per whole note) in 64 bits, so that
    // divisions above 1920 or not dividing it keep their precision.
    const int64_t division = division_ ? division_ : kStyleTicksPerQuarter;
    const int64_t songTicks = int64_t{std::max(styleTick, 0)} * division / kWholeNoteStyleTicks;
    const int64_t t = songTicks + views_->sectionStartTime(section);
    // The sum with the section start is held in 64 bits and limited before it is narrowed, so a
    // very late position cannot wrap to a negative one.
    curStylePlayTime_ = static_cast<int>(std::min<int64_t>(t, INT32_MAX));
    emit curStylePlayTimeChanged();
}

void PlayerController::setPlaying(bool on)
{
    transport_.setIsPlaying(on);
}

void PlayerController::stylePlayStop()
{
    appPlayer_.stylePlayStop();
}

int PlayerController::getStyleVolume(int part)
{
    return appPlayer_.getStyleVolume(part);
}

// With updateModel false the player gets the new volume but the published lists keep their old
// values until the next refreshStyleVolumes.
void PlayerController::setStyleVolume(int part, int volume, bool updateModel)
{
    if (part < 0 || part > 15 || volume < 0 || volume > 127)
        return;
    appPlayer_.setStyleVolume(part, volume);
    if (updateModel)
        refreshStyleVolumes();
}

void PlayerController::resetStyleVolume(int inSectionID, int part)
{
    if (part < 0 || part > 15)
        return;
    appPlayer_.resetStyleVolume(inSectionID, part);
    refreshStyleVolumes();
}

// Both lists are complete before either signal goes out, so a listener to the first signal does
// not meet a half-built second list.
void PlayerController::refreshStyleVolumes()
{
    styleVolumeList_.clear();
    hasStyleVolumeMultiValueList_.clear();
    for (int part = 0; part < 16; ++part) {
        styleVolumeList_.append(appPlayer_.getStyleVolume(part));
        hasStyleVolumeMultiValueList_.append(appPlayer_.hasStyleVolumeMultiValue(part));
    }
    emit styleVolumeListChanged();
    emit hasStyleVolumeMultiValueListChanged();
}

// All style part switches end here and differ only in mode. The whole mute list is rebuilt, not
// one entry, because the solo state enters the value of every enabled part.
void PlayerController::switchStylePart(int part, int enabled, int mode)
{
    if (part < 0 || part > 15)
        return;
    appPlayer_.setStylePart(part, enabled != 0, mode);
    updateStyleSoloMuteList();
}

void PlayerController::switchSequenceCh(int trkNo, int enabled, int mode)
{
    if (!isChannel(trkNo))
        return;
    appPlayer_.setSequenceCh(trkNo, enabled != 0, mode);
    updateSmfSoloMuteList();
}

void PlayerController::setStylePartEnabled(int part, int enabled)
{
    switchStylePart(part, enabled, AppPlayer::kModeEnable);
}

void PlayerController::setStylePartEnabledAll(int part, int enabled)
{
    switchStylePart(part, enabled, AppPlayer::kModeAll);
}

void PlayerController::setStylePartSolo(int part, int enabled)
{
    switchStylePart(part, enabled, AppPlayer::kModeSolo);
}

void PlayerController::setSequenceChEnabled(int trkNo, int enabled)
{
    switchSequenceCh(trkNo, enabled, AppPlayer::kModeEnable);
}

void PlayerController::setSequenceChEnabledAll(int trkNo, int enabled)
{
    switchSequenceCh(trkNo, enabled, AppPlayer::kModeAll);
}

void PlayerController::setSequenceChSolo(int trkNo, int enabled)
{
    switchSequenceCh(trkNo, enabled, AppPlayer::kModeSolo);
}

// Codes each part as 1 when disabled, 2 when enabled during a solo and 0 when enabled without one.
// With a solo on and only part 3 enabled, entry 3 is 2 and the others are 1.
void PlayerController::updateStyleSoloMuteList()
{
    styleSoloMuteList_.clear();
    for (int i = 0; i < 16; ++i)
        styleSoloMuteList_.append(!appPlayer_.isStylePartEnabled(i) ? 1 : appPlayer_.isStyleSolo() ? 2 : 0);
    emit styleSoloMuteListChanged();
}

// Uses the same codes as the style list, but with the song's own solo state, so a style solo does
// not show here.
void PlayerController::updateSmfSoloMuteList()
{
    smfSoloMuteList_.clear();
    for (int i = 0; i < 16; ++i)
        smfSoloMuteList_.append(!appPlayer_.isSequenceChEnabled(i) ? 1 : appPlayer_.isSequenceSolo() ? 2 : 0);
    emit smfSoloMuteListChanged();
}

// Takes over a new song: length and position first, then the values asked of appPlayer_. Those are
// read after updateForSong, so that the player has been told of the song before its voice
// categories and timebase are used.
void PlayerController::updateForSmf(const QString& filename, unsigned endTick)
{
    const int end = static_cast<int>(std::min<unsigned>(endTick, INT32_MAX));
    transport_.setFilename(filename);
    transport_.setMaxPosition(end);
    transport_.setMaxPositionString(views_ ? views_->timeToBarBeatText(static_cast<uint32_t>(end)) : QString());
    setPosition(0);
    curSeqPlayTime_ = 0;
    emit curSeqPlayTimeChanged();
    appPlayer_.updateForSong();
    for (int ch = 0; ch < kChannels; ++ch) {
        voiceCategoryList_[ch] = int{appPlayer_.voiceCategory(ch)};
        emit voiceCategoryListChanged();
    }
    division_ = appPlayer_.getTimebase();
    // A timebase of 480 gives 4, as does 0, which stands for 480; 960 gives 2. Above 1920 the
    // division yields 0, which is raised to 1.
    styleTickFactor_ = division_ == 0 ? 4 : std::max(kWholeNoteStyleTicks / division_, 1);
    refreshStyleVolumes();
}

// Clears the texts but keeps the file name and the numeric length, from which returnTransportTo
// builds the length text again.
void PlayerController::resetTransport()
{
    appPlayer_.stopAndRewind();
    transport_.setPosition(0);
    transport_.setPositionString(QString());
    transport_.setMaxPositionString(QString());
}

void PlayerController::returnTransportTo(unsigned tick)
{
    appPlayer_.setPlayPosition(tick);
    // A negative length would become a huge tick in the cast, so it counts as 0.
    const auto end = static_cast<uint32_t>(std::max(transport_.maxPosition(), 0));
    transport_.setMaxPositionString(views_ ? views_->timeToBarBeatText(end) : QString());
    updateCurSeqPlayTime(tick);
}

// A lamp already in the wanted state returns early, so repeated notes on a lit channel cause no
// further signals. As in setTrackOnOffList, the signal is sent after the lock is released.
void PlayerController::setTrackOnOff(int channel, bool on)
{
    if (!isChannel(channel))
        return;
    {
        QMutexLocker lock(&listMutex_);
        if (trackOnOffList_[channel] == on)
            return;
        trackOnOffList_[channel] = on;
    }
    emit trackOnOffListChanged();
}

// Expects a channel from 0 to 15, which changeSoundCallback has checked before queuing the call.
// The player works out the category first, and the list then copies its result.
void PlayerController::applyVoiceCategory(int channel, int msb, int lsb, int program)
{
    appPlayer_.updateVoiceCategory(channel, msb, lsb, program);
    voiceCategoryList_[channel] = int{appPlayer_.voiceCategory(channel)};
    emit voiceCategoryListChanged();
}

// The channel is checked here, before anything is queued. The numbers are captured by value
// because the lambda runs after this call has returned. With the controller as context object, Qt
// drops calls still queued when it is destroyed.
void PlayerController::changeSoundCallback(int32_t channel, int32_t msb, int32_t lsb, int32_t program)
{
    qDebug() << "changeSoundCallback" << channel << msb << lsb << program;
    PlayerController* c = g_controller.load();
    if (!c || !isChannel(channel))
        return;
    // The category byte and the list belong to the GUI thread.
    QMetaObject::invokeMethod(
        c, [c, channel, msb, lsb, program] { c->applyVoiceCategory(channel, msb, lsb, program); },
        Qt::QueuedConnection);
}

void PlayerController::trackOnCallback(int32_t channel)
{
    PlayerController* c = g_controller.load();
    if (!c || !isChannel(channel))
        return;
    // The stop goes before the start, so that a further note begins the channel's off timing anew;
    // in the reverse order the stop would follow the new start.
    emit c->trackOffTimer_.stopSignal(channel);
    emit c->trackOffTimer_.startSignal(channel);
    QMetaObject::invokeMethod(c, [c, channel] { c->setTrackOnOff(channel, true); }, Qt::QueuedConnection);
}

} // namespace tess
