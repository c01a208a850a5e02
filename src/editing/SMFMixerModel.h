#pragma once
// The detail-edit window's song mixer ("smfMixerModel"): per channel the
// voice (bank MSB, LSB, program from 1) and the volume with their edited and
// multiple-value marks, the voice list with its display names, and the copy
// of the whole mixer that Cancel puts back. Every change goes straight into
// the engine's song mixer through MixerForSmf. GUI thread.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "document/CFabricateSec.h"
#include "document/mixerMngr.h"
#include "editing/VoiceListReader.h"

namespace tess {

class VelbrookCore;
class mixerEditorForSmf;

namespace DetailEdit {

class MixerForSmf;

class SMFMixerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<int> voiceMsbList_ READ voiceMsbList WRITE setVoiceMsbList NOTIFY voiceMsbChanged)
    Q_PROPERTY(QList<int> voiceLsbList_ READ voiceLsbList WRITE setVoiceLsbList NOTIFY voiceLsbChanged)
    Q_PROPERTY(QList<int> voiceProList_ READ voiceProList WRITE setVoiceProList NOTIFY voiceProChanged)
    Q_PROPERTY(QList<bool> haveVoiceMultipleValue_ READ haveVoiceMultipleValue WRITE setHaveVoiceMultipleValue
                   NOTIFY haveVoiceMultipleValueChanged)
    Q_PROPERTY(QList<int> volumeList_ READ volumeList WRITE setVolumeList NOTIFY volumesChanged)
    Q_PROPERTY(QList<bool> haveVolumeMultipleValue_ READ haveVolumeMultipleValue WRITE setHaveVolumeMultipleValue
                   NOTIFY haveVolumeMultipleValueChanged)
    Q_PROPERTY(QList<bool> isVoiceEditedList_ READ isVoiceEditedList WRITE setIsVoiceEditedList NOTIFY
                   voiceEditedChanged)
    Q_PROPERTY(QList<bool> isVolumeEditedList_ READ isVolumeEditedList WRITE setIsVolumeEditedList NOTIFY
                   volumeEditedChanged)
    Q_PROPERTY(QStringList allVoiceListStr READ allVoiceListStr WRITE setAllVoiceListStr NOTIFY
                   allVoiceListStrChanged)
    Q_PROPERTY(QStringList allCategoryListStr READ allCategoryListStr WRITE setAllCategoryListStr NOTIFY
                   allVoiceListStrChanged)
    Q_PROPERTY(QList<int> chVoiceIndexList READ chVoiceIndexList WRITE setChVoiceIndexList NOTIFY
                   chVoiceIndexListChanged)

public:
    static constexpr const char* kBuiltInVoiceList = ":/voice/Korvane Tavo H6.txt";
    // A larger file is refused unread.
    static constexpr qint64 kMaxVoiceListBytes = 8 * 1024 * 1024;

    explicit SMFMixerModel(VelbrookCore* core);
    ~SMFMixerModel() override;

    const QList<int>& voiceMsbList() const { return m_msb; }
    const QList<int>& voiceLsbList() const { return m_lsb; }
    const QList<int>& voiceProList() const { return m_pro; }
    const QList<bool>& haveVoiceMultipleValue() const { return m_voiceMulti; }
    const QList<int>& volumeList() const { return m_volume; }
    const QList<bool>& haveVolumeMultipleValue() const { return m_volumeMulti; }
    const QList<bool>& isVoiceEditedList() const { return m_voiceEdited; }
    const QList<bool>& isVolumeEditedList() const { return m_volumeEdited; }
    const QStringList& allVoiceListStr() const { return m_voiceNames; }
    const QStringList& allCategoryListStr() const { return m_categories; }
    const QList<int>& chVoiceIndexList() const { return m_voiceIndexes; }
    void setVoiceMsbList(const QList<int>& v);
    void setVoiceLsbList(const QList<int>& v);
    void setVoiceProList(const QList<int>& v);
    void setHaveVoiceMultipleValue(const QList<bool>& v);
    void setVolumeList(const QList<int>& v);
    void setHaveVolumeMultipleValue(const QList<bool>& v);
    void setIsVoiceEditedList(const QList<bool>& v);
    void setIsVolumeEditedList(const QList<bool>& v);
    void setAllVoiceListStr(const QStringList& v);
    void setAllCategoryListStr(const QStringList& v);
    void setChVoiceIndexList(const QList<int>& v);

    // New mixer object and mixer copy, then the lists.
    Q_INVOKABLE void update();
    Q_INVOKABLE void updateReset(int32_t index);
    // Values outside 0..127 (the program 1..128) are ignored: no write, no
    // announcement, no usage event.
    Q_INVOKABLE void updateMsb(int32_t index, int32_t value);
    Q_INVOKABLE void updateLsb(int32_t index, int32_t value);
    Q_INVOKABLE void updatePro(int32_t index, int32_t value);
    Q_INVOKABLE void updateVoiceName(int32_t ch, int32_t index);
    Q_INVOKABLE void updateVolume(int32_t index, int32_t value);
    Q_INVOKABLE void onTapOKButton();
    Q_INVOKABLE void onTapCancelButton();
    Q_INVOKABLE void resetAllCh();
    Q_INVOKABLE int allVoiceListSize() const { return static_cast<int>(m_voiceNames.size()); }

    // 0 when the file became the voice list, 1 otherwise (the list stays).
    int loadVoiceList(const QString& path);
    // OK and Cancel act only while the window is open: a second Return after
    // the window closed must not drop style-mixer edits or put back an old mixer.
    void setWindowOpen(bool open) { m_windowOpen = open; }
    MixerForSmf* mixer() const { return m_mixer.get(); }
    const VoiceList& voiceList() const { return m_voiceList; }

public slots:
    void updateAllUI(mixerEditorForSmf& mixer);

signals:
    void voiceMsbChanged();
    void voiceLsbChanged();
    void voiceProChanged();
    void haveVoiceMultipleValueChanged();
    void volumesChanged();
    void haveVolumeMultipleValueChanged();
    void voiceEditedChanged();
    void volumeEditedChanged();
    void allVoiceListStrChanged();
    void chVoiceIndexListChanged();
    void signalOnTapOKButton();
    void signalOnTapCancelButton();

private:
    bool isListIndex(int32_t index, const QList<int>& list) const;
    void setVoiceEdited(int index);
    void updateVoiceIndex(int ch);
    void updateAllVoiceIndexes();

    VelbrookCore* m_core; // not owned
    std::shared_ptr<MixerForSmf> m_mixer;
    QList<int> m_msb;
    QList<int> m_lsb;
    QList<int> m_pro;
    QList<bool> m_voiceMulti;
    QList<int> m_volume;
    QList<bool> m_volumeMulti;
    QList<bool> m_voiceEdited;
    QList<bool> m_volumeEdited;
    QStringList m_voiceNames;
    QStringList m_categories;
    QList<int> m_voiceIndexes;
    VoiceList m_voiceList;
    // The engine's mixer as it was at the last update, over a copy of the
    // sections: what Cancel puts back.
    CFabricateSec m_savedSections;
    std::unique_ptr<mixerMngr> m_savedMixer;
    bool m_windowOpen = false;
};

} // namespace DetailEdit
} // namespace tess
