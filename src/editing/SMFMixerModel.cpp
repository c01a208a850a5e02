/*
 * Presents the engine's song mixer to QML as parallel lists with one entry per channel, and writes
 * user changes back to it. update() has to run first: it makes the MixerForSmf that edits go
 * through and the copy that Cancel restores, and until then the edit methods return without
 * effect. A single edit writes to the mixer, patches its own list entries and reads the edited
 * mark back, while a reset refills all lists through updateAllUI(). The voice list, loaded in the
 * constructor, links bank and program numbers to names in both directions.
 */
#include "editing/SMFMixerModel.h"

#include <QDebug>
#include <QFile>

#include "devices/sequencer/MidiMngrApi.h"
#include "editing/DetailColumns.h"
#include "editing/MixerForSmf.h"
#include "engine/VelbrookCore.h"
#include "viewmodels/AppSeams.h"

namespace tess::DetailEdit {

namespace {
// Channels count from 0 here, so this is MIDI channel 10, the usual drum channel.
constexpr int kRhythmChannel = 9;
// Lies outside the MIDI data range 0..127, so it cannot be mistaken for a real value.
constexpr uint8_t kUnset = 255;

bool isDataByte(int32_t v)
{
    return v >= 0 && v <= 127;
}


QString text(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
} // namespace

// The names are there from the start, but the channel voice indexes stay empty: the bank and
// program lists have no rows before update().
SMFMixerModel::SMFMixerModel(VelbrookCore* core) : m_core(core)
{
    loadVoiceList(QString::fromLatin1(kBuiltInVoiceList));
}

SMFMixerModel::~SMFMixerModel() = default;

// This and the list setters below change only what is shown and announce it; nothing is written to
// the engine's mixer.
void SMFMixerModel::setVoiceMsbList(const QList<int>& v)
{
    m_msb = v;
    emit voiceMsbChanged();
}
void SMFMixerModel::setVoiceLsbList(const QList<int>& v)
{
    m_lsb = v;
    emit voiceLsbChanged();
}
void SMFMixerModel::setVoiceProList(const QList<int>& v)
{
    m_pro = v;
    emit voiceProChanged();
}
void SMFMixerModel::setHaveVoiceMultipleValue(const QList<bool>& v)
{
    m_voiceMulti = v;
    emit haveVoiceMultipleValueChanged();
}
void SMFMixerModel::setVolumeList(const QList<int>& v)
{
    m_volume = v;
    emit volumesChanged();
}
void SMFMixerModel::setHaveVolumeMultipleValue(const QList<bool>& v)
{
    m_volumeMulti = v;
    emit haveVolumeMultipleValueChanged();
}
void SMFMixerModel::setIsVoiceEditedList(const QList<bool>& v)
{
    m_voiceEdited = v;
    emit voiceEditedChanged();
}
void SMFMixerModel::setIsVolumeEditedList(const QList<bool>& v)
{
    m_volumeEdited = v;
    emit volumeEditedChanged();
}
// An equal list is dropped without a signal, unlike in the setters above.
void SMFMixerModel::setAllVoiceListStr(const QStringList& v)
{
    if (v == m_voiceNames)
        return;
    m_voiceNames = v;
    emit allVoiceListStrChanged();
}
void SMFMixerModel::setAllCategoryListStr(const QStringList& v)
{
    if (v == m_categories)
        return;
    // Categories have no signal of their own; their property is declared with the one for the
    // names.
    m_categories = v;
    emit allVoiceListStrChanged();
}
void SMFMixerModel::setChVoiceIndexList(const QList<int>& v)
{
    if (v == m_voiceIndexes)
        return;
    m_voiceIndexes = v;
    emit chVoiceIndexListChanged();
}

void SMFMixerModel::update()
{
    m_mixer.reset();
    // The sections are copied before the mixer because the saved mixer is built over a pointer to
    // this member. The member must therefore live at least as long as m_savedMixer, which its
    // earlier declaration in the class ensures.
    m_savedSections = m_core->getAnadInfo()->fabriSec;
    m_savedMixer = std::make_unique<mixerMngr>(m_core->copyMixer(), &m_savedSections);
    m_mixer = std::make_shared<MixerForSmf>(m_core->getSmfMixer(), &m_core->getSmfInfo()->trkInfo);
    updateAllUI(*m_core->getSmfMixer());
}

// The values come from the passed mixer but the marks from m_mixer, so both must stand for the
// same song mixer.
void SMFMixerModel::updateAllUI(mixerEditorForSmf& mixer)
{
    if (!m_mixer)
        return;
    m_msb.clear();
    m_lsb.clear();
    m_pro.clear();
    m_voiceMulti.clear();
    m_voiceEdited.clear();
    m_volume.clear();
    m_volumeMulti.clear();
    m_volumeEdited.clear();
    const tMixTable table = mixer.mixEdit;
    for (int ch = 0; ch < kRows; ++ch) {
        const mixerChSetting& r = table[static_cast<size_t>(ch)];
        // Unset entries get display defaults: bank MSB 127 on the rhythm channel and 0 elsewhere,
        // LSB 0, program 1, volume 100. Programs are stored from 0 and shown from 1, so a stored 5
        // appears as 6.
        m_msb.append(r.msb == kUnset ? (ch == kRhythmChannel ? 127 : 0) : r.msb);
        m_lsb.append(r.lsb == kUnset ? 0 : r.lsb);
        m_pro.append(r.pro == kUnset ? 1 : r.pro + 1);
        m_voiceMulti.append(m_mixer->hasVoiceMultipleValue(ch));
        m_voiceEdited.append(m_mixer->isVoiceEdited(ch));
        m_volume.append(r.volume == kUnset ? 100 : r.volume);
        m_volumeMulti.append(m_mixer->hasVolumeMultipleValue(ch));
        m_volumeEdited.append(m_mixer->isVolumeEdited(ch));
    }
    // Signals start only once all rows are filled, so a handler that reads another list never
    // meets a half-built one.
    updateAllVoiceIndexes();
    emit voiceMsbChanged();
    emit voiceLsbChanged();
    emit voiceProChanged();
    emit haveVoiceMultipleValueChanged();
    emit volumesChanged();
    emit haveVolumeMultipleValueChanged();
    emit voiceEditedChanged();
    emit volumeEditedChanged();
}

// Also false before the first update(), when there is no mixer and the lists are empty.
bool SMFMixerModel::isListIndex(int32_t index, const QList<int>& list) const
{
    return m_mixer && index >= 0 && index < list.size();
}

// The mark is asked from the mixer rather than just set to true, so this has to follow the write.
// The caller has already checked the index.
void SMFMixerModel::setVoiceEdited(int index)
{
    m_voiceEdited[index] = m_mixer->isVoiceEdited(index);
    emit voiceEditedChanged();
}

void SMFMixerModel::updateMsb(int32_t index, int32_t value)
{
    if (!isListIndex(index, m_msb) || !isDataByte(value))
        return;
    // setVoice() takes the whole voice, so the two unchanged parts come from the shown lists. If
    // they held display defaults for unset values, those are passed along too.
    m_mixer->setVoice(index, value, m_lsb.at(index), m_pro.at(index));
    m_msb[index] = value;
    emit voiceMsbChanged();
    setVoiceEdited(index);
    updateVoiceIndex(index);
}

void SMFMixerModel::updateLsb(int32_t index, int32_t value)
{
    if (!isListIndex(index, m_lsb) || !isDataByte(value))
        return;
    m_mixer->setVoice(index, m_msb.at(index), value, m_pro.at(index));
    m_lsb[index] = value;
    emit voiceLsbChanged();
    setVoiceEdited(index);
    updateVoiceIndex(index);
}

void SMFMixerModel::updatePro(int32_t index, int32_t value)
{
    // The program counts from 1 here: 128 is tested as 127 and passes, 0 is tested as -1 and is
    // refused.
    if (!isListIndex(index, m_pro) || !isDataByte(value - 1))
        return;
    m_mixer->setVoice(index, m_msb.at(index), m_lsb.at(index), value);
    m_pro[index] = value;
    emit voiceProChanged();
    setVoiceEdited(index);
    updateVoiceIndex(index);
    logUsageEvent(QStringLiteral("detail_edit_update_pro"),
                  {QStringLiteral("Method"), QStringLiteral("TrkNo"), QStringLiteral("MSB"), QStringLiteral("LSB"),
                   QStringLiteral("PC")},
                  {QStringLiteral("SMFMixerModel::updatePro"), QString::number(index),
                   QString::number(m_msb.at(index)), QString::number(m_lsb.at(index)), QString::number(value)});
}

void SMFMixerModel::updateVoiceName(int32_t ch, int32_t index)
{
    // A drop-down reports -1 while it has no current item: that picks no voice.
    if (!m_mixer || !isChannel(ch) || ch >= m_msb.size() || index < 0 ||
        static_cast<size_t>(index) >= m_voiceList.size())
        return;
    const VoiceListEntry& voice = m_voiceList[static_cast<size_t>(index)];
    // An entry with any number outside the MIDI data range is refused as a whole, before anything
    // is written.
    if (!isDataByte(voice.bankMsb) || !isDataByte(voice.bankLsb) || !isDataByte(voice.program))
        return;
    // The voice list counts programs from 0, the mixer call and the shown list from 1.
    m_mixer->setVoice(ch, voice.bankMsb, voice.bankLsb, voice.program + 1);
    m_msb[ch] = voice.bankMsb;
    m_lsb[ch] = voice.bankLsb;
    m_pro[ch] = voice.program + 1;
    emit voiceMsbChanged();
    emit voiceLsbChanged();
    emit voiceProChanged();
    setVoiceEdited(ch);
    // The shown index comes from a lookup by bank and program, not directly from the picked index.
    updateVoiceIndex(ch);
}

void SMFMixerModel::updateVolume(int32_t index, int32_t value)
{
    if (!isListIndex(index, m_volume) || !isDataByte(value))
        return;
    m_mixer->setVolume(index, value);
    m_volume[index] = value;
    emit volumesChanged();
    m_volumeEdited[index] = m_mixer->isVolumeEdited(index);
    emit volumeEditedChanged();
}

void SMFMixerModel::updateReset(int32_t index)
{
    if (!m_mixer || !isChannel(index))
        return;
    m_mixer->resetChannel(index);
    // The values after a reset are known only to the engine's mixer, so all lists are refilled
    // from it.
    updateAllUI(*m_core->getSmfMixer());
}

void SMFMixerModel::resetAllCh()
{
    if (!m_mixer)
        return;
    m_mixer->resetAllChannels();
    updateAllUI(*m_core->getSmfMixer());
}

void SMFMixerModel::onTapOKButton()
{
    if (!m_windowOpen)
        return;
    {
        // The lock ends with the inner block, so the listeners of the signal below run without it.
        const auto lock = midiMngrLockState();
        // The parts take the edited voices and volumes; the part volumes the
        // user set on the edit screen stay.
        m_core->recalcStyleMixer();
    }
    emit signalOnTapOKButton();
}

void SMFMixerModel::onTapCancelButton()
{
    if (!m_windowOpen)
        return;
    // Empty if update() never ran; then nothing is put back, but the signal is still sent.
    if (m_savedMixer) {
        const auto lock = midiMngrLockState();
        m_core->setMixer(*m_savedMixer);
    }
    emit signalOnTapCancelButton();
}

void SMFMixerModel::updateVoiceIndex(int ch)
{
    if (ch < 0 || ch >= m_voiceIndexes.size())
        return;
    m_voiceIndexes[ch] = VoiceListReader::findVoice(m_voiceList, m_msb.at(ch), m_lsb.at(ch), m_pro.at(ch) - 1);
    emit chVoiceIndexListChanged();
}

void SMFMixerModel::updateAllVoiceIndexes()
{
    // All three lists need a full set of rows, as the lookup takes them side by side. This returns
    // early when the voice list is loaded before the first update().
    if (m_msb.size() != kRows || m_lsb.size() != kRows || m_pro.size() != kRows)
        return;
    std::vector<int32_t> msb(m_msb.begin(), m_msb.end());
    std::vector<int32_t> lsb(m_lsb.begin(), m_lsb.end());
    std::vector<int32_t> pro;
    for (int p : m_pro)
        pro.push_back(p - 1);
    const std::vector<int32_t> found = VoiceListReader::findVoices(m_voiceList, msb, lsb, pro);
    m_voiceIndexes = QList<int>(found.begin(), found.end());
    emit chVoiceIndexListChanged();
}

int SMFMixerModel::loadVoiceList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "error" << path;
        return 1;
    }
    if (file.size() > kMaxVoiceListBytes) {
        qDebug() << "error: voice list too large" << path;
        return 1;
    }
    // Reads one byte more than allowed, so a file that turns out longer than size() reported is
    // still caught by the next check.
    const QByteArray bytes = file.read(kMaxVoiceListBytes + 1);
    if (bytes.size() > kMaxVoiceListBytes)
        return 1;
    VoiceList list = VoiceListReader::parse(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (list.empty())
        return 1;
    // From here on nothing can fail. Names and categories are built in the order of the entries,
    // so a drop-down index picks the same entry in m_voiceList.
    m_voiceList = std::move(list);
    m_voiceNames.clear();
    m_categories.clear();
    for (const VoiceListEntry& e : m_voiceList) {
        m_voiceNames.append(text(e.name));
        m_categories.append(text(e.group1) + QLatin1Char(' ') + text(e.group2));
    }
    emit allVoiceListStrChanged();
    // The old indexes pointed into the previous list and must be looked up again.
    updateAllVoiceIndexes();
    return 0;
}

} // namespace tess::DetailEdit
