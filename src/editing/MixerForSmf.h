#pragma once
// Writes single voice and volume changes into the engine's song mixer and
// announces each with signalEdit (channel, kind, three values: kind 0 voice
// as bank MSB, LSB and program from 0; kinds 1-5 volume, pan, reverb, chorus
// and variation send), so that playback follows at once. Every channel
// argument is 0..15; the model guarantees it. GUI thread; the writes hold the
// song sequencer's state lock, which reads the mixer while a song plays.
#include <QObject>

#include <cstdint>
#include <vector>

namespace tess {

class CTrkInfo;
class mixerEditorForSmf;

namespace DetailEdit {

class MixerForSmf : public QObject {
    Q_OBJECT
public:
    // Neither is owned; both belong to the core.
    MixerForSmf(mixerEditorForSmf* mixer, const std::vector<CTrkInfo>* tracks);

    void setVoice(int ch, int msb, int lsb, int program1); // program from 1
    void setVolume(int ch, int value);
    // Both announce every value whose edit flag was set, restored.
    void resetChannel(int ch);
    void resetAllChannels();

    bool isVoiceEdited(int ch) const;
    bool isVolumeEdited(int ch) const;
    bool hasVoiceMultipleValue(int ch) const;
    bool hasVolumeMultipleValue(int ch) const;

signals:
    void signalEdit(char ch, char kind, char val1, char val2, char val3);
    // Declared for the developer mixer; never emitted here.
    void signalDoubleClicked(int row, int column);
    void updateCtrl(mixerEditorForSmf& mixer);

private:
    const CTrkInfo* track(int ch) const;
    // The restored values of the noted flags, in the order voice, volume,
    // pan, reverb, chorus, variation.
    void announceRestored(int ch, const std::vector<bool>& flags);

    mixerEditorForSmf* m_mixer;
    const std::vector<CTrkInfo>* m_tracks;
};

} // namespace DetailEdit
} // namespace tess
