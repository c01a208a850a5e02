#pragma once
// The view-model of the song transport and of the style player's mixer and
// part switches ("playerController"): song position and file name (through
// its TransportInfo), style volumes, mute and solo of the style parts and
// song channels, each channel's voice category and activity lamp, and the two
// play-position lines. GUI thread, except the two plain callbacks, which the
// song output thread calls and which hand their work to the GUI thread.
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <cstdint>

#include "viewmodels/AppPlayer.h"
#include "viewmodels/TrackOffTimer.h"
#include "viewmodels/TransportInfo.h"

namespace tess {

class VelbrookCore;

// What the controller reads of the other view-models: bar and beat texts,
// section start times and the section the audition plays.
class PlayerViews {
public:
    virtual ~PlayerViews() = default;
    virtual QString timeToBarBeatText(uint32_t tick) const = 0;
    // Start tick of a present section kind; 0 otherwise.
    virtual int sectionStartTime(int kind) const = 0;
    // The section kind the audition plays, -1 when none.
    virtual int playSectionNo() const = 0;
};

class PlayerController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList styleVolumeList READ styleVolumeList WRITE setStyleVolumeList NOTIFY styleVolumeListChanged)
    Q_PROPERTY(QVariantList hasStyleVolumeMultiValueList READ hasStyleVolumeMultiValueList WRITE
                   setHasStyleVolumeMultiValueList NOTIFY hasStyleVolumeMultiValueListChanged)
    Q_PROPERTY(QVariantList styleSoloMuteList READ styleSoloMuteList WRITE setStyleSoloMuteList NOTIFY
                   styleSoloMuteListChanged)
    Q_PROPERTY(QVariantList smfSoloMuteList READ smfSoloMuteList WRITE setSmfSoloMuteList NOTIFY smfSoloMuteListChanged)
    Q_PROPERTY(QVariantList voiceCategoryList READ voiceCategoryList WRITE setVoiceCategoryList NOTIFY
                   voiceCategoryListChanged)
    Q_PROPERTY(QList<bool> trackOnOffList READ trackOnOffList WRITE setTrackOnOffList NOTIFY trackOnOffListChanged)
    Q_PROPERTY(int seqPlayBegTime READ seqPlayBegTime WRITE setSeqPlayBegTime)
    Q_PROPERTY(int seqPlayEndTime READ seqPlayEndTime WRITE setSeqPlayEndTime)
    Q_PROPERTY(int curSeqPlayTime READ curSeqPlayTime WRITE setCurSeqPlayTimeProperty NOTIFY curSeqPlayTimeChanged)
    Q_PROPERTY(int curStylePlayTime READ curStylePlayTime WRITE setCurStylePlayTimeProperty NOTIFY
                   curStylePlayTimeChanged)

public:
    static constexpr int kStyleTicksPerQuarter = 480; // 1920 per whole note
    static constexpr int kChannels = 16;

    PlayerController(PlayerViews* views, PlayerHost* host, VelbrookCore* core, QObject* parent = nullptr);
    ~PlayerController() override;

    TransportInfo* transportInfo() { return &transport_; }
    AppPlayer& appPlayer() { return appPlayer_; }
    int styleTickFactor() const { return styleTickFactor_; }

    QVariantList styleVolumeList() const { return styleVolumeList_; }
    QVariantList hasStyleVolumeMultiValueList() const { return hasStyleVolumeMultiValueList_; }
    QVariantList styleSoloMuteList() const { return styleSoloMuteList_; }
    QVariantList smfSoloMuteList() const { return smfSoloMuteList_; }
    QVariantList voiceCategoryList() const { return voiceCategoryList_; }
    QList<bool> trackOnOffList() const;
    int seqPlayBegTime() const { return seqPlayBegTime_; }
    int seqPlayEndTime() const { return seqPlayEndTime_; }
    int curSeqPlayTime() const { return curSeqPlayTime_; }
    int curStylePlayTime() const { return curStylePlayTime_; }

    void setStyleVolumeList(const QVariantList& v);
    void setHasStyleVolumeMultiValueList(const QVariantList& v);
    void setStyleSoloMuteList(const QVariantList& v);
    void setSmfSoloMuteList(const QVariantList& v);
    void setVoiceCategoryList(const QVariantList& v);
    void setTrackOnOffList(const QList<bool>& v);
    void setSeqPlayBegTime(int v) { seqPlayBegTime_ = v; }
    void setSeqPlayEndTime(int v) { seqPlayEndTime_ = v; }
    void setCurSeqPlayTimeProperty(int v);
    void setCurStylePlayTimeProperty(int v);

    // The transport buttons use the main window's command instead.
    Q_INVOKABLE void playStart() {}
    Q_INVOKABLE void playStop() {}
    Q_INVOKABLE void rewind() {}
    Q_INVOKABLE void fastForward() {}
    Q_INVOKABLE void seekToTop() {}
    Q_INVOKABLE void seekToTime(int inTime) { Q_UNUSED(inTime) }
    Q_INVOKABLE void stylePlayStart(int inSectionID) { Q_UNUSED(inSectionID) }
    Q_INVOKABLE void seekToNormalizedPosition(double inNormalizedPosition);
    Q_INVOKABLE void setSequencePlayArea(int begTime, int endTime);
    Q_INVOKABLE void setCurSequencePlayTime(int curTime);
    Q_INVOKABLE void stylePlayStop();
    Q_INVOKABLE void setStyleVolume(int part, int volume, bool updateModel);
    Q_INVOKABLE void resetStyleVolume(int inSectionID, int part);
    Q_INVOKABLE int getStyleVolume(int part);
    Q_INVOKABLE void setStylePartEnabled(int part, int enabled);
    Q_INVOKABLE void setStylePartEnabledAll(int part, int enabled);
    Q_INVOKABLE void setStylePartSolo(int part, int enabled);
    Q_INVOKABLE void setSequenceChEnabled(int trkNo, int enabled);
    Q_INVOKABLE void setSequenceChEnabledAll(int trkNo, int enabled);
    Q_INVOKABLE void setSequenceChSolo(int trkNo, int enabled);

    void updateForSmf(const QString& filename, unsigned endTick);
    void resetTransport();
    // After resetTransport, when the song stays: the player back at tick and
    // the position and length shown again.
    void returnTransportTo(unsigned tick);
    void setPlaying(bool on);
    void updateCurSeqPlayTime(unsigned tick);
    void updateCurStylePlayTime(int styleTick);
    void updateSmfSoloMuteList();
    void updateStyleSoloMuteList();
    void refreshStyleVolumes();
    void setTrackOnOff(int channel, bool on);

    // Registered with the song output (any thread).
    static void changeSoundCallback(int32_t channel, int32_t msb, int32_t lsb, int32_t program);
    static void trackOnCallback(int32_t channel);

signals:
    void styleVolumeListChanged();
    void hasStyleVolumeMultiValueListChanged();
    void styleSoloMuteListChanged();
    void smfSoloMuteListChanged();
    void voiceCategoryListChanged();
    void trackOnOffListChanged();
    void curSeqPlayTimeChanged();
    void curStylePlayTimeChanged();

private:
    void setPosition(int tick);
    void switchStylePart(int part, int enabled, int mode);
    void switchSequenceCh(int trkNo, int enabled, int mode);
    void applyVoiceCategory(int channel, int msb, int lsb, int program);

    AppPlayer appPlayer_;
    PlayerViews* views_;
    TransportInfo transport_;
    QVariantList styleVolumeList_;
    QVariantList hasStyleVolumeMultiValueList_;
    QVariantList styleSoloMuteList_;
    QVariantList smfSoloMuteList_;
    QVariantList voiceCategoryList_;
    QList<bool> trackOnOffList_; // guarded by listMutex_
    int seqPlayBegTime_ = 0;
    int seqPlayEndTime_ = 0;
    int curSeqPlayTime_ = 0;
    int curStylePlayTime_ = 0;
    int styleTickFactor_ = 4;
    uint16_t division_ = 0; // song ticks per quarter; 0 counts as 480
    TrackOffTimer trackOffTimer_;
    mutable QMutex listMutex_;
};

} // namespace tess
