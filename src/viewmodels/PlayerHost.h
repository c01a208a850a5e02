#pragma once
// What the transport and mixer view-model needs of the main window: the
// enable flags of the eight style parts and sixteen song channels (the engine
// hook reads the part flags), the style player's stop and reset, the live
// volume forwarding and the developer part button.
#include <array>
#include <atomic>
#include <cstddef>

namespace tess {

// Eight on/off flags that the GUI thread writes and the engine threads read
// (each flag on its own, no lock): copies go to and from plain arrays.
class AtomicPartFlags {
public:
    AtomicPartFlags() { fill(true); }
    AtomicPartFlags(const AtomicPartFlags& other) { *this = other.load(); }
    AtomicPartFlags& operator=(const AtomicPartFlags& other) { return *this = other.load(); }
    AtomicPartFlags& operator=(const std::array<bool, 8>& values)
    {
        for (size_t i = 0; i < 8; ++i)
            m_flags[i].store(values[i], std::memory_order_relaxed);
        return *this;
    }
    operator std::array<bool, 8>() const { return load(); } // NOLINT: copies into the saved set
    std::array<bool, 8> load() const
    {
        std::array<bool, 8> values{};
        for (size_t i = 0; i < 8; ++i)
            values[i] = m_flags[i].load(std::memory_order_relaxed);
        return values;
    }
    void fill(bool on)
    {
        for (auto& f : m_flags)
            f.store(on, std::memory_order_relaxed);
    }
    std::atomic<bool>& operator[](size_t i) { return m_flags[i]; }
    bool operator[](size_t i) const { return m_flags[i].load(std::memory_order_relaxed); }
    auto begin() const { return m_flags.begin(); }
    auto end() const { return m_flags.end(); }

private:
    std::array<std::atomic<bool>, 8> m_flags;
};

struct PlayerEnableState {
    AtomicPartFlags stylePartEnabled;
    std::array<bool, 8> stylePartEnabledSaved{true, true, true, true, true, true, true, true};
    bool styleSolo = false;
    std::array<bool, 16> sequenceChEnabled = allOn();
    std::array<bool, 16> sequenceChEnabledSaved = allOn();
    bool sequenceSolo = false;

private:
    static constexpr std::array<bool, 16> allOn()
    {
        std::array<bool, 16> a{};
        a.fill(true);
        return a;
    }
};

class PlayerHost {
public:
    virtual ~PlayerHost() = default;
    virtual PlayerEnableState& enableState() = 0;
    // Ends the audition and forgets the style position.
    virtual void resetStylePlay() = 0;
    // Ends the audition.
    virtual void stopStylePlay() = 0;
    // Sends one mixer value of a style part (0-7) to the playing style:
    // kind 1 is the volume.
    virtual void slotEditFromStyleMixerToStylePlay(char part, char kind, char value1, char value2, char value3) = 0;
    // Shows a style part's enable state on the developer button (the flag is
    // already set).
    virtual void setPartEnableButton(int part, bool on) = 0;
};

} // namespace tess
