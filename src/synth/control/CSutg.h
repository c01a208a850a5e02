#pragma once

#include <memory>

#include "synth/control/CCore.h"
#include "synth/control/MidiReceiver.h"
#include "synth/control/ToneGeneratorControl.h"

namespace tess::kvsyn::pelmar::Sorrel032 {

// The tone generator over the core: the control object and the MIDI receiver.
class CSutg : public CCore {
public:
    std::uint32_t sendMidi(const std::uint8_t* bytes, int length) override;
    bool initialize(const WaveTableInfo* info);

    ToneGeneratorControl* control() { return m_control.get(); }
    MidiReceiver* receiver() { return m_receiver.get(); }

protected:
    CSvtgIF* createRenderer(float* buses) override;
    CSuefIF* createEffects(float* buses) override;
    void controlTick() override;

    std::unique_ptr<ToneGeneratorControl> m_control;
    std::unique_ptr<MidiReceiver> m_receiver;
};

// The model: master volume as last set, and the parameter entries.
class CSutgModel : public CSutg {
public:
    ~CSutgModel() override;
    std::uint32_t setMasterVolume(int selector, int unused, float volume) override;
    std::uint32_t getMasterVolume(int selector, int unused, float* volume) override;
    std::uint32_t setParameter(int kind, void* data, int size) override;
    std::uint32_t exchangeParameter(int kind, void* data, int size) override;

private:
    float m_masterVolume = 1.0f;
};

} // namespace tess::kvsyn::pelmar::Sorrel032
