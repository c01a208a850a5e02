/*
 * Changes one channel's voice or volume in the song mixer, tells whether a channel was edited or
 * holds several values, and takes edits back. A write runs under the sequencer's state lock: a
 * copy of the table is altered and handed to markChanged, then the edited mark is set. signalEdit
 * follows once the lock is free. A reset first notes the edit flags, then clears, then announces
 * the values now in the table for the flags noted.
 */
#include "editing/MixerForSmf.h"

#include "devices/sequencer/MidiMngrApi.h"
#include "document/CTrkInfo.h"
#include "document/mixerEditorForSmf.h"

namespace tess::DetailEdit {

namespace {
constexpr int kGroups = 6; // voice, volume, pan, reverb, chorus, variation
constexpr int kRhythmChannel = 9;

char byte(int v)
{
    return static_cast<char>(static_cast<uint8_t>(v));
}

uint8_t orDefault(uint8_t v, uint8_t fallback)
{
    return v == kMixUnset ? fallback : v;
}

// An unset end of the range counts as no difference: 100 and 90 differ, 100 and unset do not.
bool differs(uint8_t max, uint8_t min)
{
    return max != kMixUnset && min != kMixUnset && max != min;
}
} // namespace

MixerForSmf::MixerForSmf(mixerEditorForSmf* mixer, const std::vector<CTrkInfo>* tracks)
    : m_mixer(mixer), m_tracks(tracks)
{
}

// Null past the end of the track list, so a channel without a track reads below as neither edited
// nor holding several values.
const CTrkInfo* MixerForSmf::track(int ch) const
{
    if (!m_tracks || ch < 0 || static_cast<size_t>(ch) >= m_tracks->size())
        return nullptr;
    return &(*m_tracks)[static_cast<size_t>(ch)];
}

void MixerForSmf::setVoice(int ch, int msb, int lsb, int program1)
{
    {
        const auto lock = midiMngrLockState();
        tMixTable table = m_mixer->mixEdit;
        mixerChSetting& r = table[static_cast<size_t>(ch)];
        r.msb = static_cast<uint8_t>(msb);
        r.lsb = static_cast<uint8_t>(lsb);
        r.pro = static_cast<uint8_t>(program1 - 1);
        m_mixer->markChanged(table);
        m_mixer->edited = 1;
    }
    // Sent after the block has released the lock, so a directly connected slot does not run while
    // it is held. Program 1 goes out as 0.
    emit signalEdit(byte(ch), 0, byte(msb), byte(lsb), byte(program1 - 1));
}

void MixerForSmf::setVolume(int ch, int value)
{
    {
        const auto lock = midiMngrLockState();
        tMixTable table = m_mixer->mixEdit;
        table[static_cast<size_t>(ch)].volume = static_cast<uint8_t>(value);
        m_mixer->markChanged(table);
        m_mixer->edited = 1;
    }
    emit signalEdit(byte(ch), 1, byte(value), 0, 0);
}

bool MixerForSmf::isVoiceEdited(int ch) const
{
    return track(ch) && m_mixer->editedPro[static_cast<size_t>(ch)] != 0;
}

bool MixerForSmf::isVolumeEdited(int ch) const
{
    return track(ch) && m_mixer->editedVolume[static_cast<size_t>(ch)] != 0;
}

bool MixerForSmf::hasVoiceMultipleValue(int ch) const
{
    const CTrkInfo* t = track(ch);
    if (!t)
        return false;
    const mixerChMngr& m = t->mixerChMngr;
    return differs(m.mixMax.msb, m.mixMin.msb) || differs(m.mixMax.lsb, m.mixMin.lsb) ||
           differs(m.mixMax.pro, m.mixMin.pro);
}

bool MixerForSmf::hasVolumeMultipleValue(int ch) const
{
    const CTrkInfo* t = track(ch);
    return t && differs(t->mixerChMngr.mixMax.volume, t->mixerChMngr.mixMin.volume);
}

// Call it after the reset, as the values are read from the table here. An unset value goes out as
// its default: with no voice set, channel 9 announces bank 127, 0 and program 0, the other
// channels 0, 0, 0.
void MixerForSmf::announceRestored(int ch, const std::vector<bool>& flags)
{
    const mixerChSetting r = m_mixer->mixEdit[static_cast<size_t>(ch)];
    const char c = byte(ch);
    if (flags[0])
        emit signalEdit(c, 0, byte(orDefault(r.msb, ch == kRhythmChannel ? 127 : 0)), byte(orDefault(r.lsb, 0)),
                        byte(orDefault(r.pro, 0)));
    // Indexed by kind. Entry 0 only fills the place of the voice, which has three values and is
    // sent above.
    const uint8_t values[kGroups] = {0, orDefault(r.volume, 100), orDefault(r.pan, 64), orDefault(r.revSend, 40),
                                     orDefault(r.choSend, 0), orDefault(r.varSend, 0)};
    for (int kind = 1; kind < kGroups; ++kind)
        if (flags[static_cast<size_t>(kind)])
            emit signalEdit(c, byte(kind), byte(values[kind]), 0, 0);
}

namespace {
std::vector<bool> editFlags(const mixerEditorForSmf& m, int ch)
{
    const auto i = static_cast<size_t>(ch);
    return {m.editedPro[i] != 0,     m.editedVolume[i] != 0,  m.editedPan[i] != 0,
            m.editedRevSend[i] != 0, m.editedChoSend[i] != 0, m.editedVarSend[i] != 0};
}
} // namespace

void MixerForSmf::resetChannel(int ch)
{
    if (ch < 0 || ch >= kMixChannels)
        return;
    // Taken before the reset, since afterwards the flags no longer tell which values had been
    // edited.
    const std::vector<bool> flags = editFlags(*m_mixer, ch);
    {
        const auto lock = midiMngrLockState();
        m_mixer->resetChannel(static_cast<uint32_t>(ch));
    }
    announceRestored(ch, flags);
}

void MixerForSmf::resetAllChannels()
{
    std::vector<std::vector<bool>> flags;
    // clearEdits covers all channels at once, so the flags of all of them are noted before it
    // runs.
    for (int ch = 0; ch < kMixChannels; ++ch)
        flags.push_back(editFlags(*m_mixer, ch));
    {
        const auto lock = midiMngrLockState();
        m_mixer->clearEdits();
    }
    for (int ch = 0; ch < kMixChannels; ++ch)
        announceRestored(ch, flags[static_cast<size_t>(ch)]);
}

} // namespace tess::DetailEdit
